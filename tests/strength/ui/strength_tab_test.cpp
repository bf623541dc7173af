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
#include <QDir>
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

TEST_F(StrengthTabTest, IsTheLastOfTheTenPages)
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
    // 300 × 200 × 100 mm of В Т21 (2.2 kN/m, 3 mm, the usual thickness of
    // В): 707.3 N; five 10 kg boxes high for 30 days (0.60) at 50 %: the
    // bottom one carries 4 · 10 · g = 392.3 N and needs 392.3 / 0.6 = 653.8 N.
    bringTabToFront();
    EXPECT_EQ(ui().StrengthEditThickness->text(), QStringLiteral("3"));
    EXPECT_EQ(ui().StrengthValueEct->text(), QStringLiteral("2.2"));
    EXPECT_EQ(ui().StrengthValuePredicted->text(), QStringLiteral("707 / 72.1"));
    EXPECT_EQ(ui().StrengthValueRequired->text(), QStringLiteral("654 / 66.7"));
    EXPECT_EQ(ui().StrengthValueMargin->text(), QStringLiteral("1.08"));
    EXPECT_EQ(ui().StrengthValueLoadRatio->text(), QStringLiteral("1.80"));
    EXPECT_TRUE(ui().StrengthHolds->isVisible());
    EXPECT_FALSE(ui().StrengthFails->isVisible());
    // No price list: nothing competes, and the tab says so.
    EXPECT_EQ(ui().StrengthValueCheapest->text(), QString());
    EXPECT_TRUE(ui().StrengthNoPrice->isVisible());
    EXPECT_FALSE(ui().StrengthNoGrade->isVisible());
    EXPECT_EQ(ui().StrengthUnpriced->text(), QStringLiteral("Т21, Т22, Т23, Т24 выдержат, но их нет в прайс-листе"));
    // The built-in ECT figures are called typical in the tooltip.
    EXPECT_TRUE(ui().StrengthValueEct->toolTip().contains(QStringLiteral("типичные")));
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
    // 1307.6 N: only Т24 (1479.0 N) holds, and the list does not price it.
    EXPECT_EQ(ui().StrengthValueRequired->text(), QStringLiteral("1308 / 133.3"));
    EXPECT_TRUE(ui().StrengthFails->isVisible());
    EXPECT_FALSE(ui().StrengthHolds->isVisible());
    EXPECT_EQ(ui().StrengthUnpriced->text(), QStringLiteral("Т24 выдержит, но её нет в прайс-листе"));
    // A comma in the tab's own decimal fields: 20.5 kg.
    type(ui().StrengthEditMass, QStringLiteral("20,5"));
    EXPECT_EQ(ui().StrengthValueRequired->text(), QStringLiteral("1340 / 136.7"));
    type(ui().StrengthEditMass, QStringLiteral("20"));

    QTest::mouseClick(ui().StrengthCheckInterlocked, Qt::LeftButton);
    EXPECT_EQ(ui().StrengthValueRequired->text(), QStringLiteral("2615 / 266.7"));
    EXPECT_TRUE(ui().StrengthNoGrade->isVisible());
    EXPECT_FALSE(ui().StrengthNoPrice->isVisible());
    EXPECT_FALSE(ui().StrengthUnpriced->isVisible());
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
    // 5.87 · 2.2 · √(3 · 1400) = 836.9 N; no longer squat.
    EXPECT_EQ(ui().StrengthValuePredicted->text(), QStringLiteral("837 / 85.3"));
    EXPECT_FALSE(form.strengthTab().result().cautions.squat);

    ui().RadioGroup2->setItemIndex(3); // Т24 on the tab "Картон"
    bringTabToFront();
    EXPECT_EQ(ui().StrengthValueEct->text(), QStringLiteral("4.6"));
    EXPECT_EQ(ui().StrengthValuePredicted->text(), QStringLiteral("1750 / 178.4"));
}

TEST_F(StrengthTabTest, ThicknessIsTheTabsOwnFieldWithTheProfilesUsualValue)
{
    bringTabToFront();
    // Profile С brings 4 mm into the tab as it brings 4 into the flute field.
    ui().RadioGroup1->setItemIndex(1);
    EXPECT_EQ(ui().StrengthEditThickness->text(), QStringLiteral("4"));
    EXPECT_EQ(ui().Edit4->text(), QStringLiteral("4"));
    ui().RadioGroup1->setItemIndex(0);
    EXPECT_EQ(ui().StrengthEditThickness->text(), QStringLiteral("3"));
    EXPECT_EQ(ui().Edit4->text(), QStringLiteral("3"));
    EXPECT_FALSE(ui().StrengthCautionThickness->isVisible());

    // A measured thickness with a decimal comma; the flute field keeps its value.
    type(ui().StrengthEditThickness, QStringLiteral("3,2"));
    EXPECT_DOUBLE_EQ(form.strengthTab().result().thickness, 3.2);
    EXPECT_EQ(ui().Edit4->text(), QStringLiteral("3"));
    EXPECT_FALSE(ui().StrengthCautionThickness->isVisible());
    // 4 mm is unusual for В: the answer stands, with a caution.
    type(ui().StrengthEditThickness, QStringLiteral("4"));
    EXPECT_TRUE(verdictShown());
    EXPECT_TRUE(ui().StrengthCautionThickness->isVisible());
    EXPECT_EQ(ui().StrengthCautionThickness->text(),
        QStringLiteral("Внимание: толщина 4 мм необычна для профиля В (обычно 2.5–3.5 мм)"));
    EXPECT_EQ(layoutFaults(*ui().StrengthTab), QStringList());
    type(ui().StrengthEditThickness, QStringLiteral("abc"));
    EXPECT_EQ(ui().StrengthMessage->text(), QStringLiteral("'abc' is not a valid floating point value"));
    EXPECT_TRUE(fakePlatform().messages.isEmpty());
}

TEST_F(StrengthTabTest, OnlyPricedGradesCompeteAndUnpricedOnesThatHoldAreNamed)
{
    // The list prices Т22 to Т24 only; 5 kg boxes five high need 326.9 N, which every grade carries.
    ASSERT_TRUE(writeTextLines(fakePlatform().currentDir + QStringLiteral("/prlist.txt"),
        { QStringLiteral("В Т22 41"), QStringLiteral("В Т23 38.50"), QStringLiteral("В Т24 45"),
            QStringLiteral("С Т21 20") }));
    bringTabToFront();
    type(ui().StrengthEditMass, QStringLiteral("5"));
    EXPECT_EQ(ui().StrengthValueCheapest->text(), QStringLiteral("Т23 (38.50)"));
    EXPECT_TRUE(ui().StrengthUnpriced->isVisible());
    EXPECT_EQ(ui().StrengthUnpriced->text(), QStringLiteral("Т21 выдержит, но её нет в прайс-листе"));
    EXPECT_FALSE(ui().StrengthNoPrice->isVisible());
    EXPECT_EQ(layoutFaults(*ui().StrengthTab), QStringList());
    test::keepScreenshot(ui().PageControl1->grab(), "strength_tab_unpriced_grade.png");

    // A list whose lines merely contain the keys prices nothing: the tab says so.
    ASSERT_TRUE(writeTextLines(fakePlatform().currentDir + QStringLiteral("/prlist.txt"),
        { QStringLiteral("СВ Т21 5"), QStringLiteral("Картон В Т22 6"), QStringLiteral("В Т231 7") }));
    type(ui().StrengthEditMass, QStringLiteral("6"));
    EXPECT_EQ(ui().StrengthValueCheapest->text(), QString());
    EXPECT_TRUE(ui().StrengthNoPrice->isVisible());
    EXPECT_EQ(ui().StrengthUnpriced->text(), QStringLiteral("Т21, Т22, Т23, Т24 выдержат, но их нет в прайс-листе"));
}

TEST_F(StrengthTabTest, PriceWrittenWithACommaIsRead)
{
    ASSERT_TRUE(writeTextLines(fakePlatform().currentDir + QStringLiteral("/prlist.txt"),
        { QStringLiteral("В Т21 31,50"), QStringLiteral("В Т22 30,90"), QStringLiteral("В Т23 38.50"),
            QStringLiteral("В Т24 45") }));
    bringTabToFront();
    type(ui().StrengthEditMass, QStringLiteral("5"));
    // The plant sells Т22 below Т21: 30,90 reads as 30.9.
    EXPECT_EQ(ui().StrengthValueCheapest->text(), QStringLiteral("Т22 (30,90)"));
    EXPECT_FALSE(ui().StrengthUnpriced->isVisible());
    EXPECT_EQ(layoutFaults(*ui().StrengthTab), QStringList());
    test::keepScreenshot(ui().PageControl1->grab(), "strength_tab_comma_price.png");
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
    type(ui().StrengthEditThickness, QStringLiteral("3,4"));
    const StrengthInputs withThickness = form.strengthTab().inputs();
    EXPECT_EQ(withThickness.thickness, QStringLiteral("3,4"));
    EXPECT_EQ(typed.stackby, 1);
    EXPECT_EQ(typed.pallet, 1);
    form.close();
    ASSERT_TRUE(QFile::exists(settingsFilePath()));

    TForm1 next;
    start(next);
    EXPECT_EQ(next.strengthTab().inputs(), withThickness);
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

    EXPECT_TRUE(form.ui()->StrengthValueEct->toolTip().contains(QDir::toNativeSeparators(path)));

    // A bad file is reported in the tab, not in a message box.
    ASSERT_TRUE(writeTextLines(path, { QStringLiteral("В Т21 3,3 кН/м") }));
    form.ui()->PageControl1->setCurrentWidget(form.ui()->StrengthTab);
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
    EXPECT_TRUE(form.ui()->StrengthEctProblem->isVisible());
    EXPECT_TRUE(form.ui()->StrengthEctProblem->text().contains(path))
        << form.ui()->StrengthEctProblem->text().toStdString();
    EXPECT_EQ(form.ui()->StrengthValueEct->text(), QStringLiteral("2.2"));
    EXPECT_EQ(layoutFaults(*form.ui()->StrengthTab), QStringList());
    form.ui()->StrengthEditMass->setText(QStringLiteral("11"));
    EXPECT_TRUE(form.ui()->StrengthEctProblem->isVisible());

    ASSERT_TRUE(writeTextLines(path, { QStringLiteral("В Т21 3.75") }));
    form.ui()->StrengthEditMass->setText(QStringLiteral("12"));
    EXPECT_EQ(form.ui()->StrengthValueEct->text(), QStringLiteral("3.75"));
    EXPECT_FALSE(form.ui()->StrengthEctProblem->isVisible());
    EXPECT_TRUE(fakePlatform().messages.isEmpty());
}

TEST(StrengthTabEct, BadTableAtStartRaisesNoMessageBox)
{
    const QString path = fakePlatform().programDir + QStringLiteral("/ectlist.txt");
    ASSERT_TRUE(writeTextLines(path, { QStringLiteral("В Т21") }));
    TForm1 form;
    form.show();
    form.FormCreate({});
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
    form.ui()->PageControl1->setCurrentWidget(form.ui()->StrengthTab);
    EXPECT_TRUE(form.ui()->StrengthEctProblem->isVisible());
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
    EXPECT_EQ(u.StrengthLabelThickness->text(), QStringLiteral("Board thickness, mm"));
    EXPECT_EQ(
        u.StrengthLabelRequired->text(), QStringLiteral("Required compression resistance (with conditions), N / kgf:"));
    // Texts the tab writes come from the message table.
    u.PageControl1->setCurrentWidget(u.StrengthTab);
    EXPECT_EQ(u.StrengthUnpriced->text(),
        QStringLiteral("Т21, Т22, Т23, Т24 would hold, but they are not in the price list"));
    EXPECT_TRUE(u.StrengthValueEct->toolTip().startsWith(QStringLiteral("The default ECT values are typical")));
    // Every control of the tab that carries a caption has an English line.
    for (QWidget* w : u.StrengthTab->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || w->objectName().startsWith(QStringLiteral("StrengthValue"))
            || w->objectName() == QStringLiteral("StrengthMessage")
            || w->objectName().isEmpty()
            // Notes that name the board's profile and grades, whose item texts are Cyrillic in every language.
            || w->objectName() == QStringLiteral("StrengthUnpriced")
            || w->objectName() == QStringLiteral("StrengthCautionThickness"))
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
    // A bad ECT table and an unusual thickness add their notes.
    ASSERT_TRUE(writeTextLines(fakePlatform().programDir + QStringLiteral("/ectlist.txt"), { QStringLiteral("x") }));
    bringTabToFront();
    type(ui().StrengthEditThickness, QStringLiteral("3,8"));
    type(ui().StrengthEditDays, QStringLiteral("181"));
    type(ui().StrengthEditMass, QStringLiteral("40"));
    const StrengthResult& r = form.strengthTab().result();
    ASSERT_TRUE(r.cautions.squat && r.cautions.tall && r.cautions.longStorage);
    ASSERT_TRUE(ui().StrengthFails->isVisible() && ui().StrengthNoGrade->isVisible());
    ASSERT_TRUE(r.cautions.thickness && ui().StrengthEctProblem->isVisible());
    EXPECT_EQ(layoutFaults(*ui().StrengthTab), QStringList());
    // A light box: grades hold without a price, one more note.
    type(ui().StrengthEditMass, QStringLiteral("1"));
    ASSERT_TRUE(ui().StrengthUnpriced->isVisible());
    EXPECT_EQ(layoutFaults(*ui().StrengthTab), QStringList());
    type(ui().StrengthEditMass, QStringLiteral("40"));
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
