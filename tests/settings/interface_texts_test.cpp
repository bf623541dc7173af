// Every Russian text the program shows comes from the message table or a
// form, where a language file can reach it: a Cyrillic string literal in the
// sources is allowed only in the table itself and in a short list of texts
// that are data rather than interface (file names, board grades, the report's
// fixed words). A new literal anywhere else fails here, naming file and line.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kSources = QStringLiteral(KVORLAN_FIXTURES "/../../src");

struct Literal {
    int line = 0;
    QString text;
};

bool isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The string literals of a C++ source, comments and character literals
// skipped, raw strings read to their closing delimiter.
std::vector<Literal> stringLiterals(const QString& source)
{
    std::vector<Literal> out;
    const qsizetype n = source.size();
    int line = 1;
    static const QRegularExpression rawStart(QStringLiteral(R"re(\G(?:u8|u|U|L)?R"([^(\s\\]{0,16})\()re"));
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
            ++i;
        } else if (source.mid(i, 2) == u"//") {
            i = source.indexOf(u'\n', i);
            if (i < 0)
                i = n;
        } else if (source.mid(i, 2) == u"/*") {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(QStringView(source).mid(i, stop - i).count(u'\n'));
            i = stop;
        } else if (const auto raw = QStringView(u"uULR").contains(c) && (i == 0 || !isIdentifierChar(source[i - 1]))
                       ? rawStart.match(source, i)
                       : QRegularExpressionMatch();
                   raw.hasMatch()) {
            const QString close = u')' + raw.captured(1) + u'"';
            const qsizetype begin = raw.capturedEnd();
            qsizetype end = source.indexOf(close, begin);
            if (end < 0)
                end = n;
            out.push_back({ line, source.mid(begin, end - begin) });
            line += int(QStringView(source).mid(i, end - i).count(u'\n'));
            i = std::min(n, end + close.size());
        } else if (c == u'"' || c == u'\'') {
            // A quote after a digit is a digit separator (1'000).
            if (c == u'\'' && i > 0 && source[i - 1].isDigit()) {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && source[j] != c && source[j] != u'\n')
                j += source[j] == u'\\' ? 2 : 1;
            if (c == u'"')
                out.push_back({ line, source.mid(i + 1, j - i - 1) });
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

bool hasCyrillic(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x400 && c.unicode() <= 0x4FF; });
}

// Files whose every literal is data, and single literals allowed anywhere.
struct Allowed {
    const char* file; // relative to src/, or nullptr: anywhere
    const char* literal; // nullptr: every literal of the file
    const char* why;
};
const Allowed kAllowed[] = {
    { "settings/message_table.cpp", nullptr, "the table of interface texts" },
    { "costing/board_choices.cpp", nullptr, "board profiles, grades, layers and rolls: the price list's keys" },
    { "drawing/order_documents.h", nullptr, "the form's captions, for documents drawn without the window" },
    { nullptr, "Отчет.pdf", "the report's file name" },
    { nullptr, "Техкарта.pdf", "the chart's file name" },
    { nullptr, "Развертка.dxf", "the blank's file name" },
    { nullptr, "Русский.lng", "the built-in language's file name" },
    { nullptr, "Заказ № ", "the report's fixed heading, not a table entry" },
    { nullptr, "Отчет", "the report's document title, the name of its button" },
    { "offer/offer_document.cpp", nullptr, "the offer's wording: a document for the customer, like the report" },
    { "offer/ui/offer_dialog.cpp", "КП %1.%2", "the offer's file name" },
    { "settings/program_update.cpp", "Обнаружена новая версия программы. Загрузить её?", "the update's question" },
    { "settings/program_update.cpp", "Предлагать в дальнейшем загружать новую версию?", "the update's question" },
    { "settings/program_update.cpp", "Обновление программы", "the update's question box title" },
    { "strength/ect_table.cpp", "; *", "the comment lines heading the ECT table file it writes" },
    { "journal/ui/journal_window.cpp", "ООО «Заказчик»", "a sample text measured for a column's width" },
    { "journal/ui/journal_window.cpp", "Гофроящик", "a sample text measured for a column's width" },
    { "journal/ui/journal_window.cpp", "125 гр, 100 м", "a sample text measured for a column's width" },
    { "journal/ui/journal_window.cpp", "Петрова Е.", "a sample text measured for a column's width" },
    { nullptr, "мм", "the length unit's word when the caption names none" },
};

bool allowed(const QString& file, const QString& literal)
{
    for (const Allowed& a : kAllowed) {
        if (a.file && file != QString::fromUtf8(a.file))
            continue;
        const QString allowedText = a.literal ? QString::fromUtf8(a.literal) : QString();
        // A text ending in '*' allows every literal that begins with the rest.
        if (!a.literal || literal == allowedText
            || (allowedText.endsWith(u'*') && literal.startsWith(allowedText.chopped(1))))
            return true;
    }
    return false;
}

// file:line: literal, for every Cyrillic literal outside the allowed ones.
QStringList offenders(const QString& root)
{
    QStringList found;
    QDirIterator it(
        root, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    const QDir base(root);
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return { path + QStringLiteral(": cannot be read") };
        const QString relative = base.relativeFilePath(path);
        for (const Literal& l : stringLiterals(QString::fromUtf8(file.readAll())))
            if (hasCyrillic(l.text) && !allowed(relative, l.text))
                found.append(QStringLiteral("%1:%2: %3").arg(relative).arg(l.line).arg(l.text));
    }
    return found;
}

} // namespace

TEST(InterfaceTexts, TheLiteralReaderSeesStringsOnly)
{
    const QString source = QStringLiteral("// \"в комментарии\"\n"
                                          "/* \"и здесь\"\n */ auto a = QStringLiteral(\"один\");\n"
                                          "char c = '\"'; int n = 1'000; auto b = u\"два \\\" три\";\n"
                                          "auto r = uR\"x(четыре \" )x\"; auto e = \"ascii\";\n");
    std::vector<QString> texts;
    std::vector<int> lines;
    for (const Literal& l : stringLiterals(source)) {
        texts.push_back(l.text);
        lines.push_back(l.line);
    }
    EXPECT_EQ(texts, (std::vector<QString> { "один", "два \\\" три", "четыре \" ", "ascii" }));
    EXPECT_EQ(lines, (std::vector<int> { 3, 4, 5, 5 }));
}

// A text shown to the user belongs in the message table, where a language
// file reaches it.
TEST(InterfaceTexts, NoRussianLiteralOutsideTheMessageTable)
{
    const QStringList found = offenders(kSources);
    EXPECT_TRUE(found.isEmpty()) << found.size() << " Cyrillic literals outside the message table:\n"
                                 << found.join(u'\n').toStdString();
}
