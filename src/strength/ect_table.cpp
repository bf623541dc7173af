#include "strength/ect_table.h"

#include "core/number_rules.h"
#include "costing/board_choices.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "settings/line_file.h"
#include "settings/message_table.h"

#include <QLocale>
#include <cmath>

namespace kvorlan {
namespace {

// Typical ECT per three-layer grade, kN/m (see the header).
constexpr std::array<double, EctTable::Grades> kTypicalEct = { 2.2, 3.0, 3.8, 4.6 };

// Splits at runs of spaces and tabs.
QStringList fields(const QString& line)
{
    QStringList out;
    QString current;
    for (const QChar ch : line) {
        if (ch == u' ' || ch == u'\t') {
            if (!current.isEmpty())
                out.append(current);
            current.clear();
        } else {
            current.append(ch);
        }
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

// Latin letters that look like the Cyrillic ones of the item texts, as they
// get typed on an English keyboard layout.
QString cyrillicLookAlikes(QString text)
{
    text = text.toUpper();
    for (QChar& ch : text) {
        if (ch == u'B')
            ch = u'В';
        else if (ch == u'C')
            ch = u'С';
        else if (ch == u'T')
            ch = u'Т';
    }
    return text;
}

std::optional<double> ectFigure(QString text)
{
    text.replace(u',', u'.');
    try {
        // Judged as the double it is kept as: a figure too small for a double
        // (6.5e-908) would otherwise pass as positive and be kept as 0.
        const double v = double(ParseNumber(text));
        if (std::isfinite(v) && v > 0 && v <= kMaxEct)
            return v;
    } catch (const Failure&) {
    }
    return std::nullopt;
}

QString badLineMessage(const QString& path, int lineNumber, const QString& line, const QString& reason)
{
    QString shown = line.trimmed();
    if (shown.size() > 60)
        shown = shown.left(60) + QStringLiteral("…");
    return msg(MsgEctBadLine).arg(path, QString::number(lineNumber), shown, reason);
}

} // namespace

QString ectTablePath() { return programDirFile(QString::fromUtf16(kEctTableFileName)); }

EctTable EctTable::defaults()
{
    EctTable t;
    for (auto& profile : t.ect)
        profile = kTypicalEct;
    return t;
}

std::optional<double> EctTable::at(int profile, int grade) const
{
    if (profile < 0 || profile >= Profiles || grade < 0 || grade >= Grades)
        return std::nullopt;
    return ect[size_t(profile)][size_t(grade)];
}

EctTableReading parseEctTable(const QByteArray& bytes, const QString& path)
{
    EctTableReading reading;
    EctTable table = EctTable::defaults();
    std::array<std::array<bool, EctTable::Grades>, EctTable::Profiles> seen {};
    try {
        checkLineLimits(path, bytes);
    } catch (const Failure& failure) {
        reading.message = msg(MsgEctFileUnread).arg(failure.message());
        return reading;
    }
    const QStringList lines = splitLines(decodeAnsi(bytes));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        const int lineNumber = int(i + 1);
        const QStringList f = fields(trimmed);
        if (f.size() != 3) {
            reading.message = badLineMessage(path, lineNumber, line, msg(MsgEctNotThreeFields));
            return reading;
        }
        const int profile = int(profileItems().indexOf(cyrillicLookAlikes(f[0])));
        if (profile < 0) {
            reading.message = badLineMessage(path, lineNumber, line, msg(MsgEctBadProfile));
            return reading;
        }
        QString gradeText = cyrillicLookAlikes(f[1]);
        if (gradeText.size() > 1 && gradeText.at(1) == u'-')
            gradeText.remove(1, 1);
        const int grade = int(gradeItems().indexOf(gradeText));
        if (grade < 0) {
            reading.message = badLineMessage(path, lineNumber, line, msg(MsgEctBadGrade));
            return reading;
        }
        const auto value = ectFigure(f[2]);
        if (!value) {
            reading.message = badLineMessage(path, lineNumber, line, msg(MsgEctBadFigure).arg(kMaxEct));
            return reading;
        }
        bool& already = seen[size_t(profile)][size_t(grade)];
        if (!already)
            table.ect[size_t(profile)][size_t(grade)] = *value;
        already = true;
    }
    reading.table = table;
    reading.fromFile = true;
    return reading;
}

EctTableReading readEctTable(const QString& path)
{
    try {
        const auto bytes = readFileBytes(path);
        if (!bytes)
            return {};
        return parseEctTable(*bytes, path);
    } catch (const Failure& failure) {
        EctTableReading reading;
        reading.message = msg(MsgEctFileUnread).arg(failure.message());
        return reading;
    }
}

QByteArray ectTableBytes(const EctTable& table)
{
    QStringList lines = {
        QStringLiteral("; Сопротивление торцевому сжатию (ECT) гофрокартона по ISO 3037, кН/м."),
        QStringLiteral("; Одна строка на профиль и марку: профиль, марка, ECT через пробел."),
        QStringLiteral("; Строки с ; в начале и пустые пропускаются; марки, которых нет, берутся"),
        QStringLiteral("; по типичным значениям: Т21 2.2, Т22 3.0, Т23 3.8, Т24 4.6. Замените их"),
        QStringLiteral("; значениями, измеренными на картоне своего завода."),
    };
    for (int p = 0; p < EctTable::Profiles; ++p)
        for (int g = 0; g < EctTable::Grades; ++g)
            lines.append(profileItems()[p] + u' ' + gradeItems()[g] + u' '
                + QString::number(table.ect[size_t(p)][size_t(g)], 'g', QLocale::FloatingPointShortest));
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return encodeAnsi(text);
}

} // namespace kvorlan
