#include "settings/language_file.h"

#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "settings/line_file.h"
#include "settings/message_table.h"

#include <QDir>

namespace kvorlan {

CaptionTarget captionTarget(const QString& name)
{
    if (name.isEmpty())
        return {};
    if (name == u"Form1")
        return { CaptionWindow::MainTitle, QString() };
    if (name == u"JournalForm")
        return { CaptionWindow::JournalTitle, QString() };
    if (name == u"OfferForm")
        return { CaptionWindow::OfferTitle, QString() };
    if (name == u"OfferSettingsForm")
        return { CaptionWindow::OfferSettingsTitle, QString() };
    const qsizetype point = name.indexOf(u'.');
    if (point < 0)
        return { CaptionWindow::Main, name };
    const QString control = name.mid(point + 1);
    if (name.contains(u"Form2."))
        return { CaptionWindow::Packing, control };
    if (name.contains(u"SDIAppForm."))
        return { CaptionWindow::Palletizer, control };
    if (name.contains(u"JournalForm."))
        return { CaptionWindow::Journal, control };
    if (name.contains(u"OfferForm."))
        return { CaptionWindow::Offer, control };
    return {};
}

bool sameControlName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const auto fold = [](char16_t c) -> char16_t { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a[i].unicode()) != fold(b[i].unicode()))
            return false;
    return true;
}

namespace {

void parseLanguageLine(QStringView line, LanguageFile& file)
{
    if (line.contains(u'#')) {
        file.messages.append(line.mid(1).toString());
        return;
    }
    const qsizetype space = line.indexOf(u' ');
    if (space < 0)
        return;
    const CaptionTarget target = captionTarget(line.left(space).toString());
    if (target.window != CaptionWindow::None)
        file.captions.append({ target.window, target.control, line.mid(space + 1).toString() });
}

} // namespace

LanguageFile parseLanguageLines(const QStringList& lines)
{
    LanguageFile file;
    for (const QString& line : lines)
        parseLanguageLine(line, file);
    return file;
}

QString languageFileName(const QString& entry) { return entry + QStringLiteral(".lng"); }

LanguageFile readLanguageFile(const QString& entry)
{
    const QString path = currentDirFile(languageFileName(entry));
    auto bytes = readFileBytes(path);
    if (!bytes)
        throw ioFailure(QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(path));
    // A caption or message of more than MaxInputLineChars characters is
    // refused with its line: one of 200 000 froze the start for seconds.
    checkLineLimits(path, *bytes);
    const QString text = decodeAnsi(*bytes);
    bytes.reset();
    // Line by line over the text, so that only what the file sets is kept.
    LanguageFile file;
    forEachLine(text, [&file](QStringView line) { parseLanguageLine(line, file); });
    return file;
}

void applyLanguageMessages(const LanguageFile& file)
{
    const qsizetype n = std::min<qsizetype>(file.messages.size(), MessageTable::Count);
    for (qsizetype i = 0; i < n; ++i)
        MessageTable::replace(int(i), file.messages[i]);
}

QStringList languageEntries(const QString& directory)
{
    QStringList entries { QStringLiteral("Default") };
    // Matched with case, so that every entry listed names a file that opens.
    const QStringList files = QDir(directory).entryList(
        { QStringLiteral("*.lng") }, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive, QDir::Name);
    for (const QString& file : files)
        entries.append(file.section(u'.', 0, 0));
    return entries;
}

QStringList languageEntries() { return languageEntries(platform().currentDirectory()); }

} // namespace kvorlan
