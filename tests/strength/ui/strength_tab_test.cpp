// The tab "Прочность" of the main window, through its real controls: it
// answers as its inputs change and with "Расчет", shows a bad input's message
// in place of the verdict, keeps its values in data.txt, reads the ECT table
// beside the executable and takes its captions from a language file.
#include "costing/ui/main_window.h"
#include "platform/text_file.h"
#include "settings/settings_file.h"
#include "strength/box_strength.h"
#include "strength/ui/strength_tab.h"
#include "support/fake_platform.h"
#include "support/layout_faults.h"
#include "support/screenshots.h"
#include "ui_main_window.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace kvorlan;
using kvorlan::test::fakePlatform;
using kvorlan::test::layoutFaults;

namespace {

class StrengthTabTest : public ::testing::Test {
protected:
    void SetUp() override { start(form); }

    static void start(TForm1& window)
    {
        window.show();
        window.FormCreate({});
    }
    Ui::TForm1& ui() { return *form.ui(); }
    // The user replaces the text of a field by typing.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    void bringTabToFront() { ui().PageControl1->setCurrentWidget(ui().StrengthTab); }
    bool verdictShown() { return ui().StrengthHolds->isVisible() || ui().StrengthFails->isVisible(); }

    TForm1 form;
};

} // namespace

TEST_F(StrengthTabTest, IsANewPageAfterTheSpecifiedOnes)
{
    QTabWidget* tabs = ui().PageControl1;
    ASSERT_EQ(tabs->count(), 10);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(tabs->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
    EXPECT_EQ(tabs->widget(9), ui().StrengthTab);
    EXPECT_EQ(tabs->tabText(9), QStringLiteral("Прочность"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The caution labels say what the headless command says.
    EXPECT_EQ(ui().StrengthCautionSquat->text(), squatCautionText());
    EXPECT_EQ(ui().StrengthCautionTall->text(), tallCautionText());
    EXPECT_EQ(ui().StrengthCautionStorage->text(), longStorageCautionText());
}

TEST_F(StrengthTabTest, StartsWithTheAnswerForTheDefaultBox)
{
    // 300 × 200 × 100 mm of В Т21 (2.2 kN/m, 4 mm): 816.8 N; five 10 kg boxes
    // high for 30 days (0.60) at 50 %: 4 · 10 · g / 0.6 = 653.8 N.
    bringTabToFront();
    EXPECT_EQ(ui().StrengthValueEct->text(), QStringLiteral("2.2"));
    EXPECT_EQ(ui().StrengthValuePredicted->text(), QStringLiteral("817 / 83.3"));
    EXPECT_EQ(ui().StrengthValueRequired->text(), QStringLiteral("654 / 66.7"));
    EXPECT_EQ(ui().StrengthValueMargin->text(), QStringLiteral("1.25"));
    EXPECT_TRUE(ui().StrengthHolds->isVisible());
    EXPECT_FALSE(ui().StrengthFails->isVisible());
    EXPECT_EQ(ui().StrengthValueCheapest->text(), QStringLiteral("Т21"));
    EXPECT_FALSE(ui().StrengthNoGrade->isVisible());
    // The box is lower than a seventh of its 1000 mm perimeter.
    EXPECT_TRUE(ui().StrengthCautionSquat->isVisible());
    EXPECT_FALSE(ui().StrengthCautionTall->isVisible());
    EXPECT_FALSE(ui().StrengthMessage->isVisible());
    EXPECT_TRUE(fakePlatform().messages.isEmpty());
}

TEST_F(StrengthTabTest, AnswersAsItsInputsChange)
{
    bringTabToFront();
    type(ui().StrengthEditMass, QStringLiteral("20"));
    // 1307.6 N: Т21 and Т22 fail, Т23 (1410.7 N) is the lowest that holds.
    EXPECT_EQ(ui().StrengthValueRequired->text(), QStringLiteral("1308 / 133.3"));
    EXPECT_TRUE(ui().StrengthFails->isVisible());
    EXPECT_FALSE(ui().StrengthHolds->isVisible());
    EXPECT_EQ(ui().StrengthValueCheapest->text(), QStringLiteral("Т23"));

    QTest::mouseClick(ui().StrengthCheckInterlocked, Qt::LeftButton);
    EXPECT_EQ(ui().StrengthValueRequired->text(), QStringLiteral("2615 / 266.7"));
    EXPECT_TRUE(ui().StrengthNoGrade->isVisible());
    EXPECT_TRUE(ui().StrengthValueCheapest->text().isEmpty());

    QTest::mouseClick(ui().StrengthStackByHeight, Qt::LeftButton);
    EXPECT_EQ(form.strengthTab().result().boxesInStack, 15); // 1500 mm of 100 mm boxes
    type(ui().StrengthEditDays, QStringLiteral("200"));
    EXPECT_TRUE(ui().StrengthCautionStorage->isVisible());
    EXPECT_TRUE(fakePlatform().messages.isEmpty());
}

TEST_F(StrengthTabTest, BadInputShowsTheMessageInsteadOfTheVerdict)
{
    bringTabToFront();
    type(ui().StrengthEditMass, QString());
    EXPECT_TRUE(ui().StrengthMessage->isVisible());
    EXPECT_EQ(ui().StrengthMessage->text(), QStringLiteral("'' is not a valid floating point value"));
    EXPECT_FALSE(verdictShown());
    EXPECT_TRUE(ui().StrengthValuePredicted->text().isEmpty());
    EXPECT_FALSE(ui().StrengthCautionSquat->isVisible());
    // Typing does not raise message boxes.
    EXPECT_TRUE(fakePlatform().messages.isEmpty());

    // "Расчет" with the tab in front shows the message in a box as well.
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    ASSERT_EQ(fakePlatform().messages, QStringList { QStringLiteral("'' is not a valid floating point value") });
    EXPECT_EQ(fakePlatform().messageKinds.back(), MessageKind::Error);
    // With another tab in front, or when the calculation showed a message of
    // its own, there is one box at most and it is not the tab's.
    ui().PageControl1->setCurrentIndex(0);
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    EXPECT_EQ(fakePlatform().messages.size(), 1);
    bringTabToFront();
    ui().Edit10->setText(QStringLiteral("0"));
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    ASSERT_EQ(fakePlatform().messages.size(), 2);
    EXPECT_EQ(fakePlatform().messages.back(), QStringLiteral("Укажите размер партии заказа!"));

    type(ui().StrengthEditMass, QStringLiteral("10"));
    EXPECT_FALSE(ui().StrengthMessage->isVisible());
    EXPECT_TRUE(verdictShown());
}

TEST_F(StrengthTabTest, CalculationAndTheTabComingToTheFrontTakeTheBoxAsItStands)
{
    ui().Edit1->setText(QStringLiteral("400"));
    ui().Edit2->setText(QStringLiteral("300"));
    ui().Edit3->setText(QStringLiteral("300"));
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    ASSERT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
    // 5.87 · 2.2 · √(4 · 1400) = 966.4 N; no longer squat.
    EXPECT_EQ(ui().StrengthValuePredicted->text(), QStringLiteral("966 / 98.5"));
    EXPECT_FALSE(form.strengthTab().result().cautions.squat);

    ui().RadioGroup2->setItemIndex(3); // Т24 on the tab "Картон"
    bringTabToFront();
    EXPECT_EQ(ui().StrengthValueEct->text(), QStringLiteral("4.6"));
    EXPECT_EQ(ui().StrengthValuePredicted->text(), QStringLiteral("2021 / 206"));
}

TEST_F(StrengthTabTest, CheapestGradeComesWithItsPriceFromTheList)
{
    ASSERT_TRUE(writeTextLines(fakePlatform().currentDir + QStringLiteral("/prlist.txt"),
        { QStringLiteral("В Т21 30"), QStringLiteral("В Т22 41"), QStringLiteral("В Т23 38.50"),
            QStringLiteral("В Т24 45") }));
    bringTabToFront();
    // 13 kg: 4 · 13 · g / 0.6 = 849.9 N; Т21 (816.8 N) fails, Т23 is the cheapest of the rest.
    type(ui().StrengthEditMass, QStringLiteral("13"));
    EXPECT_EQ(ui().StrengthValueCheapest->text(), QStringLiteral("Т23 (38.50)"));
}

TEST_F(StrengthTabTest, ValuesAreKeptInDataTxtFromOneRunToTheNext)
{
    bringTabToFront();
    type(ui().StrengthEditMass, QStringLiteral("12.5"));
    QTest::mouseClick(ui().StrengthStackByHeight, Qt::LeftButton);
    type(ui().StrengthEditStackHeight, QStringLiteral("1800"));
    type(ui().StrengthEditDays, QStringLiteral("90"));
    type(ui().StrengthEditHumidity, QStringLiteral("75"));
    QTest::mouseClick(ui().StrengthCheckPallet, Qt::LeftButton);
    const StrengthInputs typed = form.strengthTab().inputs();
    EXPECT_EQ(typed.stackby, 1);
    EXPECT_EQ(typed.pallet, 1);
    form.close();
    ASSERT_TRUE(QFile::exists(settingsFilePath()));

    TForm1 next;
    start(next);
    EXPECT_EQ(next.strengthTab().inputs(), typed);
    EXPECT_TRUE(next.ui()->StrengthStackByHeight->isChecked());
    EXPECT_TRUE(fakePlatform().messages.isEmpty());

    // A file from before the tab: its defaults.
    QFile::remove(settingsFilePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVORLAN_FIXTURES "/settings/example.txt"), settingsFilePath()));
    TForm1 older;
    start(older);
    EXPECT_EQ(older.strengthTab().inputs(), StrengthInputs());
    EXPECT_EQ(older.ui()->Edit1->text(), QStringLiteral("300"));
}

TEST(StrengthTabEct, TableBesideTheExecutableIsReadAndReadAgainWhenItChanges)
{
    const QString path = fakePlatform().programDir + QStringLiteral("/ectlist.txt");
    ASSERT_TRUE(writeTextLines(path, { QStringLiteral("В Т21 3.3") }));
    TForm1 form;
    form.show();
    form.FormCreate({});
    EXPECT_EQ(form.ui()->StrengthValueEct->text(), QStringLiteral("3.3"));

    ASSERT_TRUE(writeTextLines(path, { QStringLiteral("В Т21 3,3 кН/м") }));
    form.ui()->PageControl1->setCurrentWidget(form.ui()->StrengthTab);
    ASSERT_EQ(fakePlatform().messages.size(), 1);
    EXPECT_TRUE(fakePlatform().messages[0].contains(path)) << fakePlatform().messages[0].toStdString();
    EXPECT_EQ(form.ui()->StrengthValueEct->text(), QStringLiteral("2.2"));
    // Reported once, not at every keystroke.
    form.ui()->StrengthEditMass->setText(QStringLiteral("11"));
    EXPECT_EQ(fakePlatform().messages.size(), 1);

    ASSERT_TRUE(writeTextLines(path, { QStringLiteral("В Т21 3.75") }));
    form.ui()->StrengthEditMass->setText(QStringLiteral("12"));
    EXPECT_EQ(form.ui()->StrengthValueEct->text(), QStringLiteral("3.75"));
    EXPECT_EQ(fakePlatform().messages.size(), 1);
}

TEST_F(StrengthTabTest, CaptionsComeFromTheLanguageFile)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVORLAN_FIXTURES "/../../lang/English.lng"),
        fakePlatform().currentDir + QStringLiteral("/English.lng")));
    TForm1 english;
    start(english);
    Ui::TForm1& u = *english.ui();
    const int index = u.ComboBox2->findText(QStringLiteral("English"));
    ASSERT_GE(index, 0);
    u.ComboBox2->setCurrentIndex(index);
    emit u.ComboBox2->activated(index);
    EXPECT_EQ(u.PageControl1->tabText(u.PageControl1->indexOf(u.StrengthTab)), QStringLiteral("Strength"));
    EXPECT_EQ(u.StrengthLabelMass->text(), QStringLiteral("Gross mass of a filled box, kg"));
    EXPECT_EQ(u.StrengthStackByCount->text(), QStringLiteral("Boxes in the stack, pcs"));
    EXPECT_EQ(
        u.StrengthCheckPallet->text(), QStringLiteral("Overhang beyond the pallet or over a gap between its boards"));
    EXPECT_EQ(u.StrengthFails->text(), QStringLiteral("Does not hold"));
    // Every control of the tab that carries a caption has an English line.
    for (QWidget* w : u.StrengthTab->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || w->objectName().startsWith(QStringLiteral("StrengthValue"))
            || w->objectName() == QStringLiteral("StrengthMessage") || w->objectName().isEmpty())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[А-яЁё]")))) << w->objectName().toStdString();
    }
}

TEST_F(StrengthTabTest, NothingOverlapsWithEveryCautionShownInBothLanguages)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVORLAN_FIXTURES "/../../lang/English.lng"),
        fakePlatform().currentDir + QStringLiteral("/English.lng")));
    ui().Edit1->setText(QStringLiteral("1000"));
    ui().Edit2->setText(QStringLiteral("50"));
    ui().Edit3->setText(QStringLiteral("120")); // squat and tall
    bringTabToFront();
    type(ui().StrengthEditDays, QStringLiteral("181"));
    type(ui().StrengthEditMass, QStringLiteral("40"));
    const StrengthResult& r = form.strengthTab().result();
    ASSERT_TRUE(r.cautions.squat && r.cautions.tall && r.cautions.longStorage);
    ASSERT_TRUE(ui().StrengthFails->isVisible() && ui().StrengthNoGrade->isVisible());
    EXPECT_EQ(layoutFaults(*ui().StrengthTab), QStringList());
    test::keepScreenshot(ui().PageControl1->grab(), "strength_tab_fails.png");

    type(ui().StrengthEditMass, QStringLiteral("abc"));
    EXPECT_EQ(layoutFaults(*ui().StrengthTab), QStringList());

    type(ui().StrengthEditMass, QStringLiteral("4"));
    form.listLanguages();
    const int index = ui().ComboBox2->findText(QStringLiteral("English"));
    ui().ComboBox2->setCurrentIndex(index);
    emit ui().ComboBox2->activated(index);
    type(ui().StrengthEditMass, QStringLiteral("40"));
    EXPECT_EQ(layoutFaults(*ui().StrengthTab), QStringList());
    test::keepScreenshot(ui().PageControl1->grab(), "strength_tab_english.png");
}

TEST_F(StrengthTabTest, ScreenshotOfTheDefaultBox)
{
    ui().Edit1->setText(QStringLiteral("400"));
    ui().Edit2->setText(QStringLiteral("300"));
    ui().Edit3->setText(QStringLiteral("300"));
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    bringTabToFront();
    type(ui().StrengthEditMass, QStringLiteral("8"));
    EXPECT_TRUE(ui().StrengthHolds->isVisible());
    EXPECT_EQ(layoutFaults(*ui().StrengthTab), QStringList());
    test::keepScreenshot(ui().PageControl1->grab(), "strength_tab.png");
}
