// The built-in Russian interface shipped as a language file, lang/Русский.lng:
// it is what its generator writes from today's forms and message table, it
// names the same controls and as many messages as English.lng, and choosing
// it after English brings every caption and message of a fresh start back.
#include "costing/ui/main_window.h"
#include "journal/quote_journal.h"
#include "journal/ui/journal_window.h"
#include "journal/ui/quote_comparison_dialog.h"
#include "journal/ui/quote_prompt_dialog.h"
#include "packing/ui/packing_window.h"
#include "pallet/ui/palletizer_window.h"
#include "platform/text_file.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/radio_group.h"
#include "settings/language_file.h"
#include "settings/message_table.h"
#include "settings/ui/window_captions.h"
#include "support/fake_platform.h"
#include "ui_main_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvorlan;
using kvorlan::test::fakePlatform;

namespace {

const QString kLang = QStringLiteral(KVORLAN_FIXTURES "/../../lang/");
const QString kRussian = QStringLiteral("Русский.lng");
const QString kEnglish = QStringLiteral("English.lng");

LanguageFile parsedFile(const QString& path)
{
    const std::optional<QStringList> lines = readTextLines(path);
    EXPECT_TRUE(lines.has_value()) << path.toStdString();
    return parseLanguageLines(lines.value_or(QStringList()));
}

// "window:control" for every caption line, the control in small letters.
QStringList targetsOf(const LanguageFile& file)
{
    QStringList targets;
    for (const CaptionLine& c : file.captions)
        targets.append(QStringLiteral("%1:%2").arg(int(c.window)).arg(c.control.toLower()));
    targets.removeDuplicates();
    targets.sort();
    return targets;
}

QStringList missingFrom(const QStringList& all, const QStringList& some)
{
    QStringList missing;
    for (const QString& t : all)
        if (!some.contains(t))
            missing.append(t);
    return missing;
}

// What a user reads on a window: its title, every named label's, button's
// and frame's caption, every tab's title.
QStringList captionsOf(QWidget& window)
{
    QStringList captions { QStringLiteral("title:") + window.windowTitle() };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window)
            continue;
        const QString name = w->objectName() + u':';
        if (auto* label = qobject_cast<QLabel*>(w))
            captions.append(name + label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            captions.append(name + button->text());
        else if (auto* group = qobject_cast<RadioGroup*>(w))
            captions.append(name + group->title());
        else if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                captions.append(name + tabs->tabText(i));
    }
    return captions;
}

QStringList messages()
{
    QStringList texts;
    for (int n = 0; n < MessageTable::Count; ++n)
        texts.append(msg(n));
    return texts;
}

QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

} // namespace

TEST(RussianLanguageFile, IsWhatItsGeneratorWritesFromTheFormsAndTheTable)
{
    QTemporaryDir dir;
    const QString written = dir.filePath(kRussian);
    QProcess tool;
    tool.start(QStringLiteral(KVORLAN_RUSSIAN_LNG_TOOL), { written });
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    QFile shipped(kLang + kRussian);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << "lang/Русский.lng is missing";
    const QByteArray shippedBytes = shipped.readAll();
    const std::optional<QByteArray> fresh = readFileBytes(written);
    ASSERT_TRUE(fresh.has_value());
    if (*fresh != shippedBytes) {
        const QStringList now = splitLines(decodeAnsi(*fresh));
        const QStringList then = splitLines(decodeAnsi(shippedBytes));
        ADD_FAILURE() << "lang/Русский.lng is out of date: run `cmake --build build --target russian_lng`\n"
                      << "  lines only in the shipped file:\n    "
                      << missingFrom(then, now).join(QStringLiteral("\n    ")).toStdString()
                      << "\n  lines only in what the generator writes now:\n    "
                      << missingFrom(now, then).join(QStringLiteral("\n    ")).toStdString();
    }
    // Windows-1251 with CR LF, every line ended.
    EXPECT_TRUE(shippedBytes.endsWith("\r\n"));
    EXPECT_EQ(shippedBytes.count("\n"), shippedBytes.count("\r\n"));
}

TEST(RussianLanguageFile, EnglishNamesTheSameControlsAndEveryMessage)
{
    const LanguageFile russian = parsedFile(kLang + kRussian);
    const LanguageFile english = parsedFile(kLang + kEnglish);
    const QStringList russianTargets = targetsOf(russian);
    const QStringList englishTargets = targetsOf(english);
    EXPECT_TRUE(missingFrom(russianTargets, englishTargets).isEmpty())
        << "English.lng lacks (window:control): "
        << missingFrom(russianTargets, englishTargets).join(u' ').toStdString();
    EXPECT_TRUE(missingFrom(englishTargets, russianTargets).isEmpty())
        << "English.lng names what Русский.lng does not: "
        << missingFrom(englishTargets, russianTargets).join(u' ').toStdString();
    EXPECT_EQ(russian.messages.size(), MessageTable::Count);
    EXPECT_EQ(english.messages.size(), MessageTable::Count);
    EXPECT_EQ(russian.captions.size(), russianTargets.size()) << "a control named twice";
}

TEST(RussianLanguageFile, ChosenAfterEnglishItBringsBackEveryCaptionAndMessage)
{
    for (const QString& name : { kEnglish, kRussian })
        ASSERT_TRUE(QFile::copy(kLang + name, fakePlatform().currentDir + u'/' + name)) << name.toStdString();
    useQtLanguage(QLocale::Russian); // as the program starts
    TForm1 form;
    TForm2 packing { form };
    TSDIAppForm palletizer;
    QuoteJournal journal(QDir(fakePlatform().currentDir).filePath(QStringLiteral("journal.sqlite")));
    JournalWindow journalWindow(journal);
    QuoteComparisonDialog comparison;
    form.setOtherWindows(&packing, &palletizer);
    form.addLanguageWindow(CaptionWindow::JournalTitle, CaptionWindow::Journal, &journalWindow);
    form.addLanguageWindow(CaptionWindow::None, CaptionWindow::Journal, &comparison);
    form.listLanguages();
    Ui::TForm1& ui = *form.ui();
    // The language list shows the file under its Cyrillic name.
    EXPECT_EQ(itemsOf(ui.ComboBox2), (QStringList { "Default", "English", "Русский" }));
    ui.ComboBox1->setCurrentIndex(1);

    // The save prompt is made anew for every save and takes the captions then.
    const auto promptCaptions = [&form] {
        QuotePromptDialog prompt(CustomerNote {}, QStringList {});
        if (form.language())
            applyCaptions(*form.language(), CaptionWindow::Journal, prompt);
        return captionsOf(prompt);
    };
    const auto everything = [&] {
        return captionsOf(form) + captionsOf(packing) + captionsOf(palletizer) + captionsOf(journalWindow)
            + captionsOf(comparison) + promptCaptions() + messages() + itemsOf(ui.ComboBox1)
            + QStringList { QString::number(ui.ComboBox1->currentIndex()),
                  QCoreApplication::translate("QPlatformTheme", "Cancel") };
    };
    const QStringList fresh = everything();
    const auto choose = [&ui](const QString& entry) {
        const int index = ui.ComboBox2->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        ui.ComboBox2->setCurrentIndex(index);
        emit ui.ComboBox2->activated(index);
    };

    choose(QStringLiteral("English"));
    EXPECT_EQ(ui.Label1->text(), QStringLiteral("Box length, mm"));
    const QStringList english = everything();
    EXPECT_EQ(missingFrom(fresh, english).size(), missingFrom(english, fresh).size());
    EXPECT_GT(missingFrom(fresh, english).size(), 150);

    choose(QStringLiteral("Русский"));
    EXPECT_EQ(ui.ComboBox2->currentText(), QStringLiteral("Русский"));
    const QStringList russian = everything();
    EXPECT_EQ(russian, fresh) << "not brought back:\n  "
                              << missingFrom(fresh, russian).join(QStringLiteral("\n  ")).toStdString()
                              << "\nshown instead:\n  "
                              << missingFrom(russian, fresh).join(QStringLiteral("\n  ")).toStdString();
    useQtLanguage(QLocale::English); // Qt's own texts for the tests that follow
}
