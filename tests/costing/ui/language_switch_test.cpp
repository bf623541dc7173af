// Choosing a language in the main window's list, through the real windows:
// captions of the three windows, the title, the message table and the
// product-kind list change; "Default" goes; a file that cannot be opened
// changes nothing but the rebuilt packing and palletizer windows.
#include "costing/ui/main_window.h"
#include "packing/ui/packing_window.h"
#include "pallet/pallet_pattern.h"
#include "pallet/ui/palletizer_window.h"
#include "platform/text_file.h"
#include "platform/ui/digits_only.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/radio_group.h"
#include "settings/message_table.h"
#include "settings/settings_file.h"
#include "support/fake_platform.h"
#include "support/screenshots.h"
#include "ui_main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kvorlan;
using kvorlan::test::fakePlatform;

namespace {

const QString kEnglishSource = QStringLiteral(KVORLAN_FIXTURES "/../../lang/English.lng");

void putFile(const QString& name, const QStringList& lines)
{
    ASSERT_TRUE(writeTextLines(fakePlatform().currentDir + u'/' + name, lines)) << name.toStdString();
}

template <class W> QString textOf(QWidget& window, const char* name)
{
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    return w ? w->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}
QString label(QWidget& window, const char* name) { return textOf<QLabel>(window, name); }
QString button(QWidget& window, const char* name) { return textOf<QPushButton>(window, name); }

QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// Every control of a window as the user meets it: texts, items, marks,
// whether it is hidden or enabled, whether a picture shows.
QStringList controlStates(QWidget& window)
{
    QStringList states { window.windowTitle() };
    const auto flags
        = [](QWidget* w) { return QStringLiteral(" hidden=%1 enabled=%2").arg(w->isHidden()).arg(w->isEnabled()); };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        QString state = w->objectName() + u':';
        if (auto* e = qobject_cast<QLineEdit*>(w))
            state += e->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            state += l->text() + (l->pixmap().isNull() ? QString() : QStringLiteral(" picture"));
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            state += b->text() + QStringLiteral(" checked=%1").arg(b->isChecked());
        else if (auto* c = qobject_cast<QComboBox*>(w))
            state += itemsOf(c).join(u'|') + QStringLiteral(" current=%1 ").arg(c->currentIndex()) + c->currentText();
        else
            continue;
        states << state + flags(w);
    }
    for (QAction* a : window.findChildren<QAction*>())
        states << a->objectName() + u':' + a->text()
                + QStringLiteral(" checked=%1 enabled=%2").arg(a->isChecked()).arg(a->isEnabled());
    return states;
}

class LanguageSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(kEnglishSource, fakePlatform().currentDir + QStringLiteral("/English.lng")));
        form.setOtherWindows(&packing, &palletizer);
        form.show();
    }

    Ui::TForm1& ui() { return *form.ui(); }
    // The user picks an entry of the language list.
    void choose(const QString& entry)
    {
        const int index = ui().ComboBox2->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        ui().ComboBox2->setCurrentIndex(index);
        emit ui().ComboBox2->activated(index);
    }
    QString tabTitle(QWidget* page) { return ui().PageControl1->tabText(ui().PageControl1->indexOf(page)); }

    TForm1 form;
    TForm2 packing { form };
    TSDIAppForm palletizer;
};

} // namespace

TEST_F(LanguageSwitch, EnglishTurnsTheThreeWindowsAndTheMessages)
{
    form.listLanguages();
    EXPECT_EQ(itemsOf(ui().ComboBox2), (QStringList { "Default", "English" }));
    EXPECT_EQ(ui().ComboBox2->currentText(), QStringLiteral("Default"));
    ui().ComboBox1->setCurrentIndex(1);

    choose(QStringLiteral("English"));

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Corrugated box cost calculation"));
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("Box length, mm"));
    EXPECT_EQ(ui().Label12->text(), QStringLiteral("Blank area without waste, m2:"));
    EXPECT_EQ(tabTitle(ui().TabSheet3), QStringLiteral("Packing"));
    EXPECT_EQ(tabTitle(ui().TabSheet9), QStringLiteral("Updates"));
    EXPECT_EQ(ui().RadioGroup1->title(), QStringLiteral("Profile"));
    EXPECT_EQ(ui().Button1->text(), QStringLiteral("Calculate"));
    EXPECT_EQ(ui().Button6->text(), QStringLiteral("Reset data"));
    // Labels take the width of their new captions.
    EXPECT_GE(ui().Label12->width(), ui().Label12->fontMetrics().horizontalAdvance(ui().Label12->text()));

    EXPECT_EQ(msg(45), QStringLiteral("Enter the order quantity!"));
    EXPECT_EQ(msg(58), QString());
    EXPECT_EQ(itemsOf(ui().ComboBox1), (QStringList { "Corrugated sheet", "Corrugated roll", "Corrugated box" }));
    EXPECT_EQ(ui().ComboBox1->currentIndex(), 1);

    EXPECT_EQ(label(packing, "Label1"), QStringLiteral("Pallet price"));
    EXPECT_EQ(button(packing, "Button2"), QStringLiteral("Cancel"));
    EXPECT_EQ(packing.windowTitle(), TForm2(form).windowTitle());
    EXPECT_EQ(label(palletizer, "Label1"), QStringLiteral("Pack length, mm"));
    EXPECT_EQ(textOf<QCheckBox>(palletizer, "CheckBox1"), QStringLiteral("Including pallet"));
    EXPECT_EQ(button(palletizer, "Button2"), QStringLiteral("Calculate pack"));

    // "Default" is gone for the rest of the run; English stays chosen.
    EXPECT_EQ(itemsOf(ui().ComboBox2), QStringList { "English" });
    EXPECT_EQ(ui().ComboBox2->currentText(), QStringLiteral("English"));
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();

    // The calculation takes its message from the table as it stands now.
    ui().Edit10->setText(QStringLiteral("0"));
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    EXPECT_EQ(fakePlatform().messages, QStringList { "Enter the order quantity!" });
}

TEST_F(LanguageSwitch, CaptionLinesReachOnlyCaptionsOfNamedControls)
{
    putFile(QStringLiteral("Test.lng"),
        { "#m0", "#m1", "label1 lower-case name", "#m2", "#m3", "Label2 two  spaces kept ", "#m4", "Edit1 not a caption",
            "ComboBox1 not a caption", "Image1 not a caption", "Form2.LABEL1 packing", "form2.Label2 nothing",
            "SDIAppForm.label1 palletizer", "SDIAppForm.MaskEdit1 not a caption", "Other.Label3 nothing",
            "Label3", "RadioGroup2 Grade", "TabSheet8 Lingua" });
    form.listLanguages();
    EXPECT_EQ(itemsOf(ui().ComboBox2), (QStringList { "Default", "English", "Test" }));
    const QString builtInTitle = form.windowTitle();
    const QString label3 = ui().Label3->text();
    const QString edit1 = ui().Edit1->text();
    TForm2 freshPacking(form);
    ui().ComboBox1->setCurrentIndex(2);

    choose(QStringLiteral("Test"));

    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(msg(n), QStringLiteral("m%1").arg(n));
    for (int n = 5; n < MessageTable::Count; ++n)
        EXPECT_EQ(msg(n), MessageTable::builtIn(n)) << n;
    EXPECT_EQ(itemsOf(ui().ComboBox1), (QStringList { "m0", "m1", "m2" }));
    EXPECT_EQ(ui().ComboBox1->currentIndex(), 2);

    EXPECT_EQ(form.windowTitle(), builtInTitle);
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("lower-case name"));
    EXPECT_EQ(ui().Label2->text(), QStringLiteral("two  spaces kept "));
    EXPECT_EQ(ui().Label3->text(), label3);
    EXPECT_EQ(ui().Edit1->text(), edit1);
    EXPECT_EQ(ui().RadioGroup2->title(), QStringLiteral("Grade"));
    EXPECT_EQ(tabTitle(ui().TabSheet8), QStringLiteral("Lingua"));
    EXPECT_EQ(label(packing, "Label1"), QStringLiteral("packing"));
    EXPECT_EQ(label(packing, "Label2"), label(freshPacking, "Label2"));
    EXPECT_EQ(label(palletizer, "Label1"), QStringLiteral("palletizer"));
    EXPECT_EQ(palletizer.maskEdit(1)->text(), QString());
    EXPECT_EQ(itemsOf(ui().ComboBox2), (QStringList { "English", "Test" }));
    EXPECT_EQ(ui().ComboBox2->currentText(), QStringLiteral("Test"));
}

TEST_F(LanguageSwitch, TwoMessageLinesLeaveTheKindListAlone)
{
    putFile(QStringLiteral("Two.lng"), { "#first", "#second" });
    form.listLanguages();
    const QStringList kinds = itemsOf(ui().ComboBox1);
    choose(QStringLiteral("Two"));
    EXPECT_EQ(msg(0), QStringLiteral("first"));
    EXPECT_EQ(msg(1), QStringLiteral("second"));
    EXPECT_EQ(msg(2), MessageTable::builtIn(2));
    EXPECT_EQ(itemsOf(ui().ComboBox1), kinds);
}

TEST_F(LanguageSwitch, ALaterLanguageRebuildsTheOtherWindowsAndRereadsThePackingEntries)
{
    SettingsData saved;
    saved.packing.pallete = QStringLiteral("777");
    saved.packing.strip = QStringLiteral("12");
    ASSERT_TRUE(writeFileAtomically(settingsFilePath(), settingsFileBytes(saved)));
    putFile(QStringLiteral("Second.lng"), { "Form2.Label2 Second", "Label2 Second main" });
    form.listLanguages();
    TForm2 freshPacking(form);

    choose(QStringLiteral("English"));
    packing.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("1"));
    palletizer.maskEdit(4)->setText(QStringLiteral("5"));
    choose(QStringLiteral("Second"));

    // Only the packing and palletizer windows start again from their own texts.
    EXPECT_EQ(label(packing, "Label1"), label(freshPacking, "Label1"));
    EXPECT_EQ(label(packing, "Label2"), QStringLiteral("Second"));
    EXPECT_EQ(label(palletizer, "Label1"), TSDIAppForm().findChild<QLabel*>(QStringLiteral("Label1"))->text());
    EXPECT_EQ(palletizer.maskEdit(4)->text(), TSDIAppForm().maskEdit(4)->text());
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("Box length, mm"));
    EXPECT_EQ(ui().Label2->text(), QStringLiteral("Second main"));
    EXPECT_EQ(msg(45), QStringLiteral("Enter the order quantity!"));
    // The entries typed since are replaced by the saved ones.
    EXPECT_EQ(packing.inputs().pallete, QStringLiteral("777"));
    EXPECT_EQ(packing.inputs().strip, QStringLiteral("12"));
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
}

// What Qt itself shows: the paste of an edit field's menu, the Save button
// of a message box and the accepting button of a save dialog.
QStringList qtTexts()
{
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    const QAction* paste = DigitsOnly::pasteAction(*menu);
    QMessageBox box;
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    return { paste ? paste->text().section(u'\t', 0, 0) : QStringLiteral("<no paste>"),
        box.addButton(QMessageBox::Save)->text(),
        buttons ? buttons->button(QDialogButtonBox::Save)->text() : QStringLiteral("<no buttons>") };
}

TEST_F(LanguageSwitch, QtsOwnTextsAndThePalletizersUnitFollowTheLanguage)
{
    const QStringList russian { QStringLiteral("В&ставить"), QStringLiteral("Сохранить"),
        QStringLiteral("&Сохранить") };
    const QStringList english { QStringLiteral("&Paste"), QStringLiteral("Save"), QStringLiteral("&Save") };
    form.listLanguages();
    // At start-up.
    ASSERT_TRUE(useQtLanguage(QLocale::Russian));
    EXPECT_EQ(qtTexts(), russian);
    {
        QFileDialog dialog(nullptr, QString(), fakePlatform().currentDir, QStringLiteral("PDF (*.pdf)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(QStringLiteral("Отчет.pdf"));
        dialog.show();
        test::keepScreenshot(dialog.grab(), "save_dialog_russian.png");
    }

    palletizer.maskEdit(1)->setText(QStringLiteral("410"));
    palletizer.maskEdit(2)->setText(QStringLiteral("300"));
    palletizer.maskEdit(3)->setText(QStringLiteral("200"));
    palletizer.maskEdit(7)->setText(QStringLiteral("50"));
    const auto overhangs = [&] {
        palletizer.Button1Click();
        return palletizer.findChild<QLabel*>(QStringLiteral("Label12"))->text();
    };
    EXPECT_EQ(overhangs(), QStringLiteral("Свесы: 30 мм  по длине 0 мм по ширине"));

    choose(QStringLiteral("English"));
    EXPECT_EQ(qtTexts(), english);
    palletizer.maskEdit(1)->setText(QStringLiteral("410"));
    palletizer.maskEdit(2)->setText(QStringLiteral("300"));
    palletizer.maskEdit(3)->setText(QStringLiteral("200"));
    palletizer.maskEdit(7)->setText(QStringLiteral("50"));
    EXPECT_EQ(overhangs(), QStringLiteral("Overhangs: 30 mm  lengthwise 0 mm widthwise"));

    // A language Qt has no translation for: Qt's texts are Russian.
    putFile(QStringLiteral("Klingon.lng"), { "Label1 tlhegh" });
    form.listLanguages();
    choose(QStringLiteral("Klingon"));
    EXPECT_EQ(qtTexts(), russian);
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
    useQtLanguage(QLocale::English); // Qt's own texts for the tests that follow
}

TEST_F(LanguageSwitch, ThePalletizerStartsAgainAsCreated)
{
    putFile(QStringLiteral("Notes.lng"), { "#A message, no caption" });
    form.listLanguages();
    // What a user leaves in the palletizer.
    for (int n = 1; n <= 14; ++n)
        palletizer.maskEdit(n)->setText(QString::number(100 * n));
    palletizer.maskEdit(6)->setText(QStringLiteral("2000"));
    palletizer.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    palletizer.profileBox()->addItem(QStringLiteral("X - 2"));
    palletizer.profileBox()->setCurrentIndex(5);
    for (const char* mark : { "N12", "N18" })
        palletizer.findChild<QAction*>(QString::fromLatin1(mark))->toggle();
    palletizer.Button1Click();

    choose(QStringLiteral("Notes"));
    TSDIAppForm fresh;
    EXPECT_EQ(controlStates(palletizer), controlStates(fresh));
    EXPECT_TRUE(palletizer.scheme().isNull());
    // The next calculation lays what fits with the built-in pallet: ten
    // layers of eight in 2000 mm without the pallet.
    palletizer.maskEdit(1)->setText(QStringLiteral("400"));
    palletizer.maskEdit(2)->setText(QStringLiteral("300"));
    palletizer.maskEdit(3)->setText(QStringLiteral("200"));
    palletizer.Button1Click();
    EXPECT_EQ(PacksPerPallet, 80);
}

TEST_F(LanguageSwitch, AFileThatCannotBeOpenedShowsItsErrorAndChangesNothing)
{
    // Listed under the name up to its first point, which names no file.
    putFile(QStringLiteral("Deutsch.v2.lng"), { "Form1 Deutsch", "Label1 Deutsch", "#Deutsch" });
    form.listLanguages();
    EXPECT_EQ(itemsOf(ui().ComboBox2), (QStringList { "Default", "Deutsch", "English" }));
    const QString title = form.windowTitle();
    const QString label1 = ui().Label1->text();
    const QStringList kinds = itemsOf(ui().ComboBox1);
    packing.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("typed"));

    choose(QStringLiteral("Deutsch"));

    ASSERT_EQ(fakePlatform().messages.size(), 1);
    EXPECT_TRUE(fakePlatform().messages[0].contains(QStringLiteral("Deutsch.lng"))) << fakePlatform().messages[0].toStdString();
    EXPECT_EQ(form.windowTitle(), title);
    EXPECT_EQ(ui().Label1->text(), label1);
    EXPECT_EQ(itemsOf(ui().ComboBox1), kinds);
    EXPECT_EQ(msg(45), MessageTable::builtIn(45));
    EXPECT_EQ(itemsOf(ui().ComboBox2), (QStringList { "Default", "Deutsch", "English" }));
    // The packing window was rebuilt before the file was looked for.
    EXPECT_EQ(packing.inputs().pallete, TForm2(form).inputs().pallete);
}

TEST(LanguageAtStart, WindowsCreatedAfterTheMainWindowComeUpInTheSavedLanguage)
{
    ASSERT_TRUE(QFile::copy(kEnglishSource, fakePlatform().currentDir + QStringLiteral("/English.lng")));
    TForm1 form;
    form.listLanguages();
    form.applyLanguageAtStart(1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Corrugated box cost calculation"));
    EXPECT_EQ(form.ui()->ComboBox2->count(), 1);
    EXPECT_EQ(form.ui()->ComboBox2->currentText(), QStringLiteral("English"));
    // No kind selected: the list shows the box kind's name in the language.
    EXPECT_EQ(form.ui()->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(form.ui()->ComboBox1->currentText(), QStringLiteral("Corrugated box"));

    TForm2 packing(form);
    TSDIAppForm palletizer;
    form.setOtherWindows(&packing, &palletizer);
    EXPECT_EQ(label(packing, "Label9"), QStringLiteral("Pallets for the order:"));
    EXPECT_EQ(label(palletizer, "Label4"), QStringLiteral("Pallet length, mm"));
    EXPECT_TRUE(fakePlatform().messages.isEmpty());
}

TEST(LanguageAtStart, AMissingSavedFileIsReportedAndStartUpGoesOn)
{
    putFile(QStringLiteral("Gone.lng"), { "#x" });
    TForm1 form;
    form.listLanguages();
    ASSERT_TRUE(QFile::remove(fakePlatform().currentDir + QStringLiteral("/Gone.lng")));
    const QString title = form.windowTitle();
    form.applyLanguageAtStart(1);
    EXPECT_EQ(fakePlatform().messages.size(), 1);
    EXPECT_EQ(form.windowTitle(), title);
    EXPECT_EQ(msg(0), MessageTable::builtIn(0));
    EXPECT_EQ(form.ui()->ComboBox2->itemText(0), QStringLiteral("Default"));
}

// Malformed files through the real windows: the seed corpus of the
// language-file fuzzer and lines that reach empty or odd names.
TEST(LanguageRobustness, MalformedFilesApplyWithoutHarm)
{
    QList<QByteArray> files;
    QDir seeds(QStringLiteral(KVORLAN_FIXTURES "/fuzz/language"));
    for (const QString& name : seeds.entryList(QDir::Files)) {
        QFile seed(seeds.filePath(name));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
        files.append(seed.readAll());
    }
    ASSERT_FALSE(files.isEmpty());
    QByteArray many;
    for (int i = 0; i < MessageTable::Count + 50; ++i)
        many += "#" + QByteArray::number(i) + "\r\n";
    files.append(many);
    files.append(QByteArray("Form2. empty\r\nSDIAppForm. empty\r\n  two leading\r\n.Label1 x\r\nForm1\r\n"
                            "Form2.Form2. deep\r\nSDIAppForm.Form2.Label1 both\r\n\tLabel1 tab\r\n\x00\xff\x98 bytes\r\n",
        100));
    files.append(QByteArray("no line end Label1"));

    for (const QByteArray& bytes : files) {
        test::fakePlatform().reset();
        MessageTable::restoreBuiltIn();
        QFile out(fakePlatform().currentDir + QStringLiteral("/Odd.lng"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        TForm1 form;
        TForm2 packing(form);
        TSDIAppForm palletizer;
        form.setOtherWindows(&packing, &palletizer);
        form.listLanguages();
        form.applyLanguageAtStart(form.ui()->ComboBox2->findText(QStringLiteral("Odd")));
        EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
        EXPECT_EQ(form.ui()->ComboBox2->currentText(), QStringLiteral("Odd"));
        EXPECT_EQ(form.ui()->ComboBox1->count(), 3);
        // Lines beyond the table's last entry are left over.
        if (bytes == many) {
            EXPECT_EQ(msg(MessageTable::Count - 1), QString::number(MessageTable::Count - 1));
        }
    }
}
