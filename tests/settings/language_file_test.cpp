#include "settings/language_file.h"

#include "platform/text_file.h"
#include "settings/message_table.h"
#include "settings/settings_file.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kvorlan;
using kvorlan::test::fakePlatform;

namespace {

void putFile(const QString& name, const QByteArray& bytes)
{
    QFile file(fakePlatform().currentDir + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
}

const char* windowName(CaptionWindow w)
{
    switch (w) {
    case CaptionWindow::None:
        return "None";
    case CaptionWindow::MainTitle:
        return "MainTitle";
    case CaptionWindow::Main:
        return "Main";
    case CaptionWindow::Packing:
        return "Packing";
    case CaptionWindow::Palletizer:
        return "Palletizer";
    case CaptionWindow::JournalTitle:
        return "JournalTitle";
    case CaptionWindow::Journal:
        return "Journal";
    case CaptionWindow::OfferTitle:
        return "OfferTitle";
    case CaptionWindow::OfferSettingsTitle:
        return "OfferSettingsTitle";
    case CaptionWindow::Offer:
        return "Offer";
    }
    return "?";
}

TEST(LanguageFile, CaptionTargets)
{
    struct Row {
        const char* name;
        CaptionWindow window;
        const char* control;
    };
    const Row rows[] = {
        { "Form1", CaptionWindow::MainTitle, "" },
        { "form1", CaptionWindow::Main, "form1" },
        { "label5", CaptionWindow::Main, "label5" },
        { "Form2.Label1", CaptionWindow::Packing, "Label1" },
        { "form2.Label1", CaptionWindow::None, "" },
        { "XForm2.Edit1", CaptionWindow::Packing, "Edit1" },
        { "Form2.a.b", CaptionWindow::Packing, "a.b" },
        { "SDIAppForm.CheckBox1", CaptionWindow::Palletizer, "CheckBox1" },
        { "sdiappform.Label1", CaptionWindow::None, "" },
        { "Form3.Label1", CaptionWindow::None, "" },
        { "JournalForm", CaptionWindow::JournalTitle, "" },
        { "JournalForm.SearchLabel", CaptionWindow::Journal, "SearchLabel" },
        { "journalform.SearchLabel", CaptionWindow::None, "" },
        { "", CaptionWindow::None, "" },
    };
    for (const Row& row : rows) {
        const CaptionTarget t = captionTarget(QString::fromLatin1(row.name));
        EXPECT_STREQ(windowName(t.window), windowName(row.window)) << row.name;
        EXPECT_EQ(t.control, QString::fromLatin1(row.control)) << row.name;
    }
    EXPECT_TRUE(sameControlName(u"label61", u"LABEL61"));
    EXPECT_FALSE(sameControlName(u"Label6", u"Label61"));
    // Only Latin letters fold: Cyrillic "Л" and "л" stay different.
    EXPECT_FALSE(sameControlName(u"\u041b", u"\u043b"));
}

TEST(LanguageFile, MessageLinesAndCaptionLines)
{
    const LanguageFile file = parseLanguageLines({
        QStringLiteral("#Sheet"),
        QStringLiteral("Label5 Width  of the flap "),
        QStringLiteral("a#b"), // "#" anywhere: a message line, first character dropped
        QStringLiteral("NoSpaceHere"),
        QString(),
        QStringLiteral(" leading space has no target"),
        QStringLiteral("Other.Label1 nothing"),
        QStringLiteral("Form2.Button1 Go"),
        QStringLiteral("Form1 Title"),
    });
    EXPECT_EQ(file.messages, (QStringList { QStringLiteral("Sheet"), QStringLiteral("#b") }));
    EXPECT_FALSE(file.replacesKindList());
    const QList<CaptionLine> expected = {
        { CaptionWindow::Main, QStringLiteral("Label5"), QStringLiteral("Width  of the flap ") },
        { CaptionWindow::Packing, QStringLiteral("Button1"), QStringLiteral("Go") },
        { CaptionWindow::MainTitle, QString(), QStringLiteral("Title") },
    };
    EXPECT_EQ(file.captions, expected);
    EXPECT_TRUE(parseLanguageLines({ "#a", "#b", "#c" }).replacesKindList());
}

TEST(LanguageFile, MessagesReplaceEntriesInOrderAndStopAtTheTableEnd)
{
    LanguageFile five;
    for (int i = 0; i < 5; ++i)
        five.messages.append(QStringLiteral("m%1").arg(i));
    applyLanguageMessages(five);
    EXPECT_EQ(msg(4), QStringLiteral("m4"));
    EXPECT_EQ(msg(5), MessageTable::builtIn(5));
    EXPECT_EQ(msg(45), QStringLiteral("Укажите размер партии заказа!"));

    LanguageFile many;
    for (int i = 0; i < MessageTable::Count + 20; ++i)
        many.messages.append(QStringLiteral("n%1").arg(i));
    applyLanguageMessages(many);
    EXPECT_EQ(msg(58), QStringLiteral("n58"));
    // The program's own entries after the positional ones are reached too.
    EXPECT_EQ(msg(MessageTable::Count - 1), QStringLiteral("n%1").arg(MessageTable::Count - 1));
    EXPECT_EQ(msg(MessageTable::Count), QString());
    MessageTable::restoreBuiltIn();
}

TEST(LanguageFile, DiscoveryListsLngFilesUpToTheirFirstPoint)
{
    putFile(QStringLiteral("English.lng"), "#x\r\n");
    putFile(QStringLiteral("Deutsch.v2.lng"), "#x\r\n");
    putFile(QStringLiteral("notes.txt"), "");
    putFile(QStringLiteral("English.lng.bak"), "");
    ASSERT_TRUE(QDir(fakePlatform().currentDir).mkdir(QStringLiteral("Folder.lng")));
    EXPECT_EQ(languageEntries(), (QStringList { "Default", "Deutsch", "English" }));
    // The entry names the shorter file, which is not there.
    try {
        readLanguageFile(QStringLiteral("Deutsch"));
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.message().contains(QStringLiteral("Deutsch.lng"))) << f.message().toStdString();
    }
    EXPECT_EQ(readLanguageFile(QStringLiteral("English")).messages, QStringList { QStringLiteral("x") });
}

TEST(LanguageFile, ReadsWindows1251)
{
    putFile(QStringLiteral("Russian.lng"), encodeAnsi(QStringLiteral("#Лист\r\nLabel60 Язык:\r\n")));
    const LanguageFile file = readLanguageFile(QStringLiteral("Russian"));
    EXPECT_EQ(file.messages, QStringList { QStringLiteral("Лист") });
    ASSERT_EQ(file.captions.size(), 1);
    EXPECT_EQ(file.captions[0].text, QStringLiteral("Язык:"));
}

TEST(LanguageFile, ShippedEnglishCoversTheMessageTable)
{
    QFile english(QStringLiteral(KVORLAN_FIXTURES "/../../lang/English.lng"));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    const QByteArray bytes = english.readAll();
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    const QStringList lines = splitLines(decodeAnsi(bytes));
    const LanguageFile file = parseLanguageLines(lines);
    EXPECT_EQ(file.messages.size(), MessageTable::Count);
    // Every other line reaches a window: no misspelt prefix, no caption with "#".
    EXPECT_EQ(file.captions.size() + file.messages.size(), lines.size());
    EXPECT_EQ(file.messages[26], QStringLiteral(", mm"));
    EXPECT_EQ(file.messages[43], QString());
    for (const CaptionLine& c : file.captions) {
        // The update switch is written from Label61's caption: "No" in it would switch updates off.
        if (sameControlName(c.control, u"Label61")) {
            EXPECT_EQ(updatesSwitchFromCaption(c.text), QStringLiteral("Yes"));
        }
    }
    int tabs = 0;
    for (const CaptionLine& c : file.captions)
        tabs += c.window == CaptionWindow::Main && c.control.startsWith(u"TabSheet");
    EXPECT_EQ(tabs, 9);
}

} // namespace
