#include "pallet/ui/palletizer_window.h"

#include "pallet/pallet_pattern.h"
#include "platform/text_file.h"
#include "platform/ui/digits_only.h"
#include "support/fake_platform.h"
#include "support/screenshots.h"
#include "support/small_disk.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace kvorlan;

namespace {

QLineEdit* edit(TSDIAppForm& form, int n) { return form.maskEdit(n); }

template <class W> W* child(QWidget& window, const char* name)
{
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QAction* action(QWidget& window, const char* name) { return child<QAction>(window, name); }

QStringList packFields(TSDIAppForm& form)
{
    return { edit(form, 1)->text(), edit(form, 2)->text(), edit(form, 3)->text() };
}

void setPack(TSDIAppForm& form, const char* a, const char* b, const char* h)
{
    edit(form, 1)->setText(QString::fromLatin1(a));
    edit(form, 2)->setText(QString::fromLatin1(b));
    edit(form, 3)->setText(QString::fromLatin1(h));
}

QString iniPath() { return QDir(test::fakePlatform().programDir).filePath(QStringLiteral("palletize.ini")); }

// Lets the window's events run until its better layer search has ended.
bool searchEnds(TSDIAppForm& form)
{
    return QTest::qWaitFor([&] { return !form.searching(); }, 60000);
}

void setLoad(TSDIAppForm& form, const char* a, const char* b, const char* h, const char* L, const char* W)
{
    setPack(form, a, b, h);
    edit(form, 4)->setText(QString::fromLatin1(L));
    edit(form, 5)->setText(QString::fromLatin1(W));
    edit(form, 6)->setText(QStringLiteral("1000"));
}

// Shows the window modally, runs what the user does in it, and lets it close.
void showAndRun(TSDIAppForm& form, const std::function<void()>& user)
{
    QTimer::singleShot(0, &form, [&] {
        user();
        form.N9Click();
    });
    form.exec();
}

} // namespace

TEST(PalletizerWindow, ControlsAndMenus)
{
    TSDIAppForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Паллетировщик "));
    struct Control {
        const char* name;
        int x, y, w, h;
        const char* text;
    } controls[] = {
        { "MaskEdit1", 18, 112, 79, 24, "" },
        { "MaskEdit2", 137, 112, 79, 24, "" },
        { "MaskEdit3", 264, 112, 79, 24, "" },
        { "MaskEdit13", 388, 112, 79, 24, "" },
        { "MaskEdit4", 18, 177, 87, 24, "1200" },
        { "MaskEdit5", 158, 177, 87, 24, "800" },
        { "MaskEdit6", 306, 177, 87, 24, "2000" },
        { "MaskEdit7", 18, 229, 87, 24, "0" },
        { "MaskEdit8", 204, 229, 87, 24, "0" },
        { "MaskEdit9", 18, 291, 87, 24, "" },
        { "MaskEdit10", 137, 291, 87, 24, "" },
        { "MaskEdit11", 268, 291, 87, 24, "" },
        { "MaskEdit14", 396, 291, 87, 24, "" },
        { "MaskEdit12", 18, 351, 87, 24, "" },
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* e = child<QLineEdit>(form, c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->geometry(), QRect(c.x, c.y, c.w, c.h));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(child<QWidget>(form, "Image2")->geometry(), QRect(566, 0, 417, 564));
    EXPECT_EQ(child<QPushButton>(form, "Button1")->geometry(), QRect(18, 501, 174, 46));
    EXPECT_EQ(child<QPushButton>(form, "Button2")->text(), QStringLiteral("Расчет пачки"));
    EXPECT_EQ(child<QCheckBox>(form, "CheckBox1")->text(), QStringLiteral("Включая поддон"));
    EXPECT_FALSE(child<QCheckBox>(form, "CheckBox1")->isChecked());
    auto* combo = form.profileBox();
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), QStringLiteral("B - 3.1"));
    EXPECT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(3), QStringLiteral("B+C - 7"));
    for (const char* label : { "Label10", "Label11", "Label12", "Label19" })
        EXPECT_TRUE(child<QLabel>(form, label)->isHidden()) << label;

    // The main menu: "Ввод данных", "Расчет", "Вывод результатов", "Помощь", "Выход".
    QStringList top;
    for (QAction* a : form.mainMenu()->actions())
        top << a->objectName() + u'=' + a->text();
    EXPECT_EQ(top,
        (QStringList { QStringLiteral("N5=Ввод данных"), QStringLiteral("N19=Расчет"),
            QStringLiteral("N7=Вывод результатов"), QStringLiteral("N8=Помощь"), QStringLiteral("N9=Выход") }));
    QStringList input;
    for (QAction* a : action(form, "N5")->menu()->actions())
        input << a->objectName();
    EXPECT_EQ(input,
        (QStringList { QStringLiteral("N4"), QStringLiteral("N15"), QStringLiteral("N10"), QStringLiteral("N16"),
            QStringLiteral("N17") }));
    EXPECT_TRUE(action(form, "N12")->isChecked());
    QStringList popup;
    for (QAction* a : form.popupMenu()->actions())
        popup << a->objectName() + u'=' + a->text();
    EXPECT_EQ(popup,
        (QStringList { QStringLiteral("N3=Вставить пачку, вычислить, сохранить"),
            QStringLiteral("N14=Вставить ящик, вычислить, сохранить"),
            QStringLiteral("N1=Вставить размеры пачки из буфера"),
            QStringLiteral("N13=Вставить размеры ящика из буфера"),
            QStringLiteral("N2=Сохранить изображение в буфер") }));
    // The window's menu replaces the edit menu of every field but the pallet's.
    for (int n = 1; n <= 14; ++n) {
        const bool own = n >= 4 && n <= 6;
        EXPECT_EQ(edit(form, n)->contextMenuPolicy(), own ? Qt::DefaultContextMenu : Qt::CustomContextMenu) << n;
    }
    EXPECT_EQ(form.contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST(PalletizerWindow, TypedKeysGiveDigitsAndAPasteStaysAsPasted)
{
    TSDIAppForm form;
    form.show();
    struct Case {
        const char* name;
        std::function<void(QLineEdit*)> arrive;
        const char* text;
    } cases[] = {
        { "typed one key at a time",
            [](QLineEdit* e) {
                QTest::keyClicks(e, QStringLiteral("1a -2.+"));
                QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QStringLiteral("х"), Qt::NoModifier);
                QTest::keyClicks(e, QStringLiteral("3"));
            },
            "123" },
        { "several characters in one key",
            [](QLineEdit* e) { QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QStringLiteral("1x2"), {}); },
            "12" },
        { "pasted with Ctrl+V",
            [](QLineEdit* e) {
                test::fakePlatform().clipboard = QStringLiteral("1 200,5");
                QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            },
            "1 200,5" },
        { "pasted with Shift+Insert",
            [](QLineEdit* e) {
                test::fakePlatform().clipboard = QStringLiteral("600x400x300");
                QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
            },
            "600x400x300" },
    };
    for (const Case& c : cases) {
        for (int n = 1; n <= 14; ++n) {
            SCOPED_TRACE(testing::Message() << c.name << ", MaskEdit" << n);
            QLineEdit* e = edit(form, n);
            e->clear();
            c.arrive(e);
            EXPECT_EQ(e->text(), QString::fromUtf8(c.text));
        }
    }
}

// A pasted text is not read as the number its digits would make: "Расчет"
// stops with the conversion error and the fields keep what was pasted.
TEST(PalletizerWindow, APastedTextThatIsNoNumberStopsTheCalculation)
{
    TSDIAppForm form;
    form.show();
    setLoad(form, "400", "300", "200", "1200", "800");
    form.Button1Click();
    ASSERT_EQ(PacksPerPallet, 40);
    const struct {
        int field;
        const char* pasted;
        const char* message;
    } cases[] = {
        { 1, "1 200,5", "'1 200,5' is not a valid integer value" },
        { 3, "600x400x300", "'600x400x300' is not a valid integer value" },
        { 7, "1 200,5", "'1 200,5' is not a valid integer value" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        test::fakePlatform().messages.clear();
        QLineEdit* e = edit(form, c.field);
        const QString before = e->text();
        e->selectAll();
        test::fakePlatform().clipboard = QString::fromUtf8(c.pasted);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(child<QPushButton>(form, "Button1"), Qt::LeftButton);
        EXPECT_EQ(test::fakePlatform().messages, QStringList { QString::fromUtf8(c.message) });
        EXPECT_EQ(e->text(), QString::fromUtf8(c.pasted));
        EXPECT_EQ(PacksPerPallet, 40);
        e->setText(before);
    }
}

TEST(PalletizerWindow, EditingKeysKeepWorkingInTheDigitFields)
{
    TSDIAppForm form;
    form.show();
    QLineEdit* e = edit(form, 1);
    QTest::keyClicks(e, QStringLiteral("1234"));
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClick(e, Qt::Key_Delete);
    EXPECT_EQ(e->text(), QStringLiteral("23"));
    QTest::keyClick(e, Qt::Key_Right);
    test::fakePlatform().clipboard = QStringLiteral("9z9");
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), QStringLiteral("29z93"));
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier); // the paste is one step to undo
    EXPECT_EQ(e->text(), QStringLiteral("23"));
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(e->text(), QString());
    // What the program puts into a field is taken as it is.
    e->setText(QStringLiteral("2 м"));
    EXPECT_EQ(e->text(), QStringLiteral("2 м"));
}

TEST(PalletizerWindow, ThePalletFieldsOwnMenuPastesAsPasted)
{
    TSDIAppForm form;
    form.show();
    test::fakePlatform().clipboard = QStringLiteral("12abc");
    QGuiApplication::clipboard()->setText(QStringLiteral("12abc")); // the menu offers a paste only then
    QLineEdit* e = edit(form, 4);
    e->clear();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), e->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(e, &request);
    auto* menu = e->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* paste = DigitsOnly::pasteAction(*menu);
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    EXPECT_EQ(e->text(), QStringLiteral("12abc"));
}

TEST(PalletizerWindow, CalculationIsEnabledExactlyWhenThePackIsGiven)
{
    TSDIAppForm form;
    auto* button = child<QPushButton>(form, "Button1");
    QAction* n6 = action(form, "N6");
    setPack(form, "400", "300", "200");
    EXPECT_TRUE(button->isEnabled());
    edit(form, 2)->clear();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(n6->isEnabled());
    QTest::keyClicks(edit(form, 2), QStringLiteral("3"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(n6->isEnabled());
}

TEST(PalletizerWindow, PastesDimensionsFromTheClipboard)
{
    TSDIAppForm form;
    struct Case {
        const char* clipboard;
        QStringList fields;
    } cases[] = {
        { "600x400x300", { "600", "400", "300" } },
        { "600 x 400 x 300", { "600", "400", "300" } },
        { "600", { "600", "600", "600" } },
        { "600x400", { "600", "400", "400" } },
        { "abc", { "0", "0", "0" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        test::fakePlatform().clipboard = QString::fromLatin1(c.clipboard);
        form.N1Click();
        EXPECT_EQ(packFields(form), c.fields);
        form.N13Click();
        EXPECT_EQ((QStringList { edit(form, 9)->text(), edit(form, 10)->text(), edit(form, 11)->text() }), c.fields);
    }
    EXPECT_TRUE(test::fakePlatform().messages.isEmpty());

    test::fakePlatform().clipboard.clear();
    form.N1Click();
    EXPECT_EQ(test::fakePlatform().messages,
        QStringList {
            QStringLiteral("Для вставки размеров ящика в буфере должен быть текст формата: длина х ширина х высота") });
    EXPECT_EQ(packFields(form), (QStringList { "0", "0", "0" }));
}

TEST(PalletizerWindow, CalculatesThePalletShowsTheLinesAndDrawsTheScheme)
{
    TSDIAppForm form;
    setPack(form, "400", "300", "200");
    edit(form, 6)->setText(QStringLiteral("1000"));
    edit(form, 13)->setText(QStringLiteral("120"));
    form.Button1Click();
    EXPECT_TRUE(test::fakePlatform().messages.isEmpty()) << test::fakePlatform().messages.join(u'\n').toStdString();
    EXPECT_EQ(PacksPerPallet, 40);
    EXPECT_EQ(child<QLabel>(form, "Label10")->text(), QStringLiteral("Всего в укладке 40 пачек"));
    EXPECT_EQ(child<QLabel>(form, "Label11")->text(), QStringLiteral("5 слоёв по 8 пачек"));
    EXPECT_TRUE(child<QLabel>(form, "Label12")->text().startsWith(QStringLiteral("Свесы: 0 ")));
    EXPECT_EQ(child<QLabel>(form, "Label19")->text(), QStringLiteral("Количество поддонов:: 3"));
    for (const char* label : { "Label10", "Label11", "Label12", "Label19" })
        EXPECT_FALSE(child<QLabel>(form, label)->isHidden()) << label;
    const QImage scheme = form.scheme();
    ASSERT_EQ(scheme.size(), QSize(417, 564));
    // Yellow tops of the packs somewhere on the picture, text at the top left.
    bool yellow = false;
    for (int y = 0; y < scheme.height() && !yellow; y += 2)
        for (int x = 0; x < scheme.width() && !yellow; x += 2)
            yellow = scheme.pixelColor(x, y) == QColor(255, 255, 0);
    EXPECT_TRUE(yellow);

    // Without packs in the batch Label19 hides; without N12 the scheme has no text.
    edit(form, 13)->clear();
    form.N12Click();
    form.Button1Click();
    EXPECT_TRUE(child<QLabel>(form, "Label19")->isHidden());
    const QImage plain = form.scheme();
    bool textPixels = false;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x)
            textPixels = textPixels || plain.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_FALSE(textPixels);
    bool schemeText = false;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x)
            schemeText = schemeText || scheme.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(schemeText);

    // Double-click puts the picture on the clipboard.
    QTest::mouseDClick(child<QWidget>(form, "Image2"), Qt::LeftButton);
    EXPECT_EQ(test::fakePlatform().clipboardImage, plain);
}

TEST(PalletizerWindow, TheTurnedPalletSwapsItsFieldsAndLimits)
{
    TSDIAppForm form;
    setPack(form, "210", "150", "200");
    edit(form, 4)->setText(QStringLiteral("800"));
    edit(form, 5)->setText(QStringLiteral("1200"));
    edit(form, 6)->setText(QStringLiteral("1000"));
    edit(form, 7)->setText(QStringLiteral("20"));
    edit(form, 8)->setText(QStringLiteral("10"));
    form.Button1Click();
    EXPECT_EQ(PacksPerPallet, 150);
    EXPECT_EQ(edit(form, 4)->text(), QStringLiteral("1200"));
    EXPECT_EQ(edit(form, 5)->text(), QStringLiteral("800"));
    EXPECT_EQ(edit(form, 7)->text(), QStringLiteral("10"));
    EXPECT_EQ(edit(form, 8)->text(), QStringLiteral("20"));
}

TEST(PalletizerWindow, PastedTextFailsCleanlyOnCalculation)
{
    TSDIAppForm form;
    setPack(form, "400", "300", "200");
    form.Button1Click();
    ASSERT_FALSE(form.scheme().isNull());
    // A paste through the pallet fields' own menu can bring anything.
    edit(form, 6)->setText(QStringLiteral("2 м"));
    form.Button1Click();
    ASSERT_EQ(test::fakePlatform().messages.size(), 1);
    EXPECT_TRUE(test::fakePlatform().messages.first().contains(QStringLiteral("is not a valid")));
    EXPECT_EQ(edit(form, 6)->text(), QStringLiteral("2 м"));
    // The picture was cleared before the failing read.
    EXPECT_EQ(form.scheme().pixelColor(200, 300), QColor(Qt::white));

    edit(form, 6)->setText(QStringLiteral("1000"));
    edit(form, 3)->setText(QStringLiteral("2x"));
    form.Button1Click();
    EXPECT_EQ(test::fakePlatform().messages.size(), 2);
}

TEST(PalletizerWindow, ShowingTakesTheCommandLineCalculatesAndCopiesTheScheme)
{
    for (const QStringList& arguments : { QStringList { QStringLiteral("600x400x300") },
             QStringList { QStringLiteral("600"), QStringLiteral("400"), QStringLiteral("300") } }) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        test::fakePlatform().reset();
        TSDIAppForm form;
        form.setProgramArguments(arguments);
        showAndRun(form, [&] { EXPECT_EQ(packFields(form), (QStringList { "600", "400", "300" })); });
        EXPECT_FALSE(test::fakePlatform().clipboardImage.isNull());
        EXPECT_EQ(test::fakePlatform().clipboardImage, form.scheme());
        // Every showing takes the arguments again.
        setPack(form, "1", "2", "3");
        showAndRun(form, [&] { EXPECT_EQ(packFields(form), (QStringList { "600", "400", "300" })); });
    }
}

TEST(PalletizerWindow, ShowingRecomputesThePackFromTheBox)
{
    TSDIAppForm form;
    edit(form, 9)->setText(QStringLiteral("300"));
    edit(form, 10)->setText(QStringLiteral("200"));
    edit(form, 11)->setText(QStringLiteral("100"));
    edit(form, 12)->setText(QStringLiteral("10"));
    edit(form, 14)->setText(QStringLiteral("1000"));
    setPack(form, "1", "1", "1");
    showAndRun(form, [&] {
        EXPECT_EQ(packFields(form), (QStringList { "505", "306", "62" }));
        EXPECT_EQ(edit(form, 13)->text(), QStringLiteral("100"));
    });
    EXPECT_GT(PacksPerPallet, 0);
}

TEST(PalletizerWindow, SettingsFileIsReadAfterTheCalculationAndWrittenOnClose)
{
    TSDIAppForm form;
    // No file: nothing read, nothing created.
    showAndRun(form, [] {});
    EXPECT_FALSE(QFile::exists(iniPath()));
    EXPECT_TRUE(test::fakePlatform().messages.isEmpty());

    ASSERT_TRUE(writeTextLines(iniPath(),
        { QStringLiteral("; mine"), QStringLiteral("[pallete]"), QStringLiteral("l=1000"), QStringLiteral("ph=yes"),
            QStringLiteral("[Batch]"), QStringLiteral("Boxes=25") }));
    showAndRun(form, [&] {
        EXPECT_EQ(edit(form, 4)->text(), QStringLiteral("1000"));
        EXPECT_EQ(edit(form, 5)->text(), QStringLiteral("800"));
        EXPECT_FALSE(child<QCheckBox>(form, "CheckBox1")->isChecked());
        EXPECT_EQ(edit(form, 7)->text(), QString()); // a missing OVERHANG key is empty
        EXPECT_EQ(edit(form, 12)->text(), QStringLiteral("25"));
        EXPECT_EQ(form.profileBox()->currentText(), QStringLiteral("B - 3.1"));
        EXPECT_TRUE(action(form, "N12")->isChecked());
        edit(form, 7)->setText(QStringLiteral("5"));
        form.profileBox()->setEditText(QStringLiteral("C - 3.7"));
        form.N12Click();
    });
    const QStringList written = *readTextLines(iniPath());
    EXPECT_EQ(written,
        (QStringList { QStringLiteral("; mine"), QStringLiteral("[pallete]"), QStringLiteral("l=1000"),
            QStringLiteral("ph=0"), QStringLiteral("B=800"), QStringLiteral("H=2000"), QStringLiteral("[Batch]"),
            QStringLiteral("Boxes=25"), QStringLiteral("QUANTITY="), QStringLiteral("[OVERHANG]"),
            QStringLiteral("L=5"), QStringLiteral("B="), QStringLiteral("[BOX]"), QStringLiteral("PROFILE=C - 3.7"),
            QStringLiteral("COLOR=Yellow"), QStringLiteral("QUANTITY="), QStringLiteral("[PIC]"),
            QStringLiteral("ADDTEXT=0"), QStringLiteral("BESTPATTERN=0") }));

    // Without the PH key the box is checked.
    ASSERT_TRUE(writeTextLines(iniPath(), { QStringLiteral("[PALLETE]"), QStringLiteral("L=1200") }));
    showAndRun(form, [&] { EXPECT_TRUE(child<QCheckBox>(form, "CheckBox1")->isChecked()); });
}

TEST(PalletizerWindow, HelpOpensTheGuideBesideTheProgramEvenWhenMissing)
{
    TSDIAppForm form;
    form.N8Click();
    QTest::keyClick(&form, Qt::Key_F1);
    const QString guide = QDir(test::fakePlatform().programDir).filePath(QStringLiteral("guide.docx"));
    EXPECT_EQ(test::fakePlatform().openedDocuments, (QStringList { guide, guide }));
}

TEST(PalletizerWindow, EscapeClosesTheWindowLikeExitKeepingItsFields)
{
    TSDIAppForm form;
    QTimer::singleShot(0, &form, [&] {
        edit(form, 7)->setText(QStringLiteral("15"));
        QTest::keyClick(edit(form, 7), Qt::Key_Escape);
    });
    bool closedByEscape = true;
    QTimer::singleShot(5000, &form, [&] {
        closedByEscape = false;
        form.N9Click();
    });
    form.exec();
    EXPECT_TRUE(closedByEscape);
    EXPECT_TRUE(form.isHidden());
    EXPECT_EQ(edit(form, 7)->text(), QStringLiteral("15"));
}

TEST(PalletizerWindow, FOneTypedIntoAFieldOpensNoHelp)
{
    TSDIAppForm form;
    form.show();
    QWidget* fields[]
        = { edit(form, 1), edit(form, 4), edit(form, 14), form.profileBox(), form.profileBox()->lineEdit() };
    for (QWidget* field : fields) {
        QTest::keyClick(field, Qt::Key_F1);
        EXPECT_TRUE(test::fakePlatform().openedDocuments.isEmpty()) << field->objectName().toStdString();
    }
    // With the focus on a button or a check box it reaches the window.
    QTest::keyClick(child<QPushButton>(form, "Button1"), Qt::Key_F1);
    QTest::keyClick(child<QCheckBox>(form, "CheckBox1"), Qt::Key_F1);
    EXPECT_EQ(test::fakePlatform().openedDocuments.size(), 2);
}

TEST(PalletizerWindow, TheProfileListKeepsItsItemsWhenAProfileIsTyped)
{
    TSDIAppForm form;
    form.show();
    QComboBox* profiles = form.profileBox();
    profiles->lineEdit()->selectAll();
    QTest::keyClicks(profiles->lineEdit(), QStringLiteral("X - 2.5"));
    QTest::keyClick(profiles->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(profiles->count(), 5);
    EXPECT_EQ(profiles->currentText(), QStringLiteral("X - 2.5"));
}

TEST(PalletizerWindow, ACalculationStoppedAtThePalletCountWritesNoLinesOnTheScheme)
{
    TSDIAppForm form;
    setPack(form, "400", "300", "200");
    // What the scheme looks like without text.
    form.N12Click();
    form.Button1Click();
    const QImage withoutText = form.scheme();
    form.N12Click();
    ASSERT_TRUE(child<QAction>(form, "N12")->isChecked());
    // A batch count from palletize.ini that is no number stops at Label19.
    edit(form, 13)->setText(QStringLiteral("1x"));
    form.Button1Click();
    EXPECT_EQ(test::fakePlatform().messages, QStringList { QStringLiteral("'1x' is not a valid integer value") });
    EXPECT_EQ(test::fakePlatform().messageKinds, std::vector { MessageKind::Error });
    EXPECT_EQ(PacksPerPallet, 80);
    EXPECT_TRUE(form.scheme() == withoutText);
}

TEST(PalletizerWindow, TheSchemeFollowsTheRightAndBottomEdges)
{
    TSDIAppForm form;
    form.show();
    const QSize start = form.size();
    QWidget* image2 = child<QWidget>(form, "Image2");
    const QRect design = image2->geometry();
    ASSERT_EQ(design, QRect(566, 0, 417, 564));
    // Not below the start size.
    form.resize(start.width() - 100, start.height() - 100);
    EXPECT_EQ(form.size(), start);

    form.resize(start.width() + 300, start.height() + 200);
    EXPECT_EQ(image2->geometry(), QRect(866, 0, 417, 764));
    EXPECT_EQ(child<QWidget>(form, "Image1")->geometry(), QRect(0, 0, 569, 764));
    EXPECT_EQ(edit(form, 1)->geometry(), QRect(18, 112, 79, 24));
    // The scheme is drawn for the picture's size.
    setPack(form, "400", "300", "200");
    edit(form, 13)->setText(QStringLiteral("120"));
    form.Button1Click();
    EXPECT_EQ(form.scheme().size(), QSize(417, 764));
    test::keepScreenshot(form.grab(), "palletizer_resized_larger.png");
}

TEST(PalletizerWindow, AnUnreadableSettingsFileIsReportedNotFatal)
{
    TSDIAppForm form;
    ASSERT_TRUE(QDir().mkpath(iniPath())); // a folder where the file should be
    showAndRun(form, [&] { EXPECT_EQ(edit(form, 4)->text(), QStringLiteral("1200")); });
    // Once on showing, once on closing.
    ASSERT_EQ(test::fakePlatform().messages.size(), 2);
    EXPECT_TRUE(test::fakePlatform().messages.first().contains(QStringLiteral("palletize.ini")));
}

TEST(PalletizerWindow, SettingsFileOnAFullDiskIsReportedAndKept)
{
    test::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString saved = test::fakePlatform().programDir;
    test::fakePlatform().programDir = disk.path();
    const QByteArray old = "[PALLETE]\r\nL=1000\r\n";
    {
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(old);
    }
    disk.fill();
    TSDIAppForm form;
    showAndRun(form, [&] { edit(form, 5)->setText(QStringLiteral("700")); });
    ASSERT_EQ(test::fakePlatform().messages.size(), 1);
    const QString message = test::fakePlatform().messages.first();
    EXPECT_TRUE(message.contains(iniPath())) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("нет свободного места"))) << message.toStdString();
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), old);
    EXPECT_EQ(disk.files(), QStringList { QStringLiteral("palletize.ini") });
    test::fakePlatform().programDir = saved;
}

TEST(PalletizerWindow, BetterLayerIsSearchedWhenChecked)
{
    TSDIAppForm form;
    QAction* best = action(form, "N18");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->text(), QStringLiteral("Искать лучшую раскладку"));
    EXPECT_TRUE(best->isCheckable());
    EXPECT_FALSE(best->isChecked());
    // The program's own choice stands under "Расчет", beside the calculation.
    QStringList calculation, output;
    for (QAction* a : action(form, "N19")->menu()->actions())
        calculation << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(calculation, (QStringList { QStringLiteral("N6"), QStringLiteral("-"), QStringLiteral("N18") }));
    for (QAction* a : action(form, "N7")->menu()->actions())
        output << a->objectName();
    EXPECT_EQ(output, (QStringList { QStringLiteral("N11"), QStringLiteral("N12") }));

    // 1165 x 1165 with 210 x 130 packs: 44 a layer unchecked, 48 checked.
    setPack(form, "210", "130", "100");
    edit(form, 4)->setText(QStringLiteral("1165"));
    edit(form, 5)->setText(QStringLiteral("1165"));
    edit(form, 6)->setText(QStringLiteral("1000"));
    form.Button1Click();
    EXPECT_EQ(child<QLabel>(form, "Label11")->text(), QStringLiteral("10 слоёв по 44 пачек"));
    EXPECT_TRUE(child<QLabel>(form, "Label21")->isHidden());
    const QImage twoBlock = form.scheme();

    best->trigger();
    EXPECT_TRUE(best->isChecked());
    // The click returns with the two-block result shown; the better layer
    // follows when its search, off the window's thread, ends.
    form.Button1Click();
    EXPECT_TRUE(form.searching());
    EXPECT_EQ(child<QLabel>(form, "Label11")->text(), QStringLiteral("10 слоёв по 44 пачек"));
    EXPECT_EQ(child<QLabel>(form, "Label21")->text(), QStringLiteral("Поиск лучшей раскладки…"));
    EXPECT_FALSE(child<QLabel>(form, "Label21")->isHidden());
    EXPECT_EQ(form.scheme(), twoBlock);
    test::keepScreenshot(form.grab(), "palletizer_searching.png");
    ASSERT_TRUE(searchEnds(form));
    test::keepScreenshot(form.grab(), "palletizer_better_layer.png");
    EXPECT_TRUE(test::fakePlatform().messages.isEmpty());
    EXPECT_EQ(PacksPerPallet, 480);
    EXPECT_EQ(child<QLabel>(form, "Label11")->text(), QStringLiteral("10 слоёв по 48 пачек"));
    EXPECT_FALSE(child<QLabel>(form, "Label21")->isHidden());
    EXPECT_EQ(child<QLabel>(form, "Label21")->text(),
        QStringLiteral("Найденная раскладка: 48 пачек в слое; больше не поместится"));
    EXPECT_NE(form.scheme(), twoBlock); // the scheme draws the other layer

    // Kept in palletize.ini: read at the showing, written on close.
    ASSERT_TRUE(writeTextLines(iniPath(), { QStringLiteral("[PIC]"), QStringLiteral("BESTPATTERN=1") }));
    best->setChecked(false);
    showAndRun(form, [&] {
        EXPECT_TRUE(best->isChecked());
        best->trigger();
    });
    EXPECT_EQ(readTextLines(iniPath())->mid(0, 3),
        (QStringList { QStringLiteral("[PIC]"), QStringLiteral("BESTPATTERN=0"), QStringLiteral("ADDTEXT=1") }));
    showAndRun(form, [&] {
        EXPECT_FALSE(best->isChecked());
        best->trigger();
    });
    EXPECT_EQ(readTextLines(iniPath())->mid(0, 3),
        (QStringList { QStringLiteral("[PIC]"), QStringLiteral("BESTPATTERN=1"), QStringLiteral("ADDTEXT=1") }));
}

// About a thousand thin packs a layer: a search that runs its whole budget.
TEST(PalletizerWindow, ASecondClickCancelsTheRunningSearch)
{
    TSDIAppForm form;
    action(form, "N18")->setChecked(true);
    setLoad(form, "190", "7", "100", "1165", "1165");
    form.Button1Click();
    ASSERT_TRUE(form.searching());
    const std::int64_t twoBlock = PacksPerPallet;
    // The second click ends the first search at once and starts its own.
    form.Button1Click();
    EXPECT_TRUE(form.searching());
    EXPECT_EQ(PacksPerPallet, twoBlock);
    ASSERT_TRUE(searchEnds(form));
    EXPECT_GE(PacksPerPallet, twoBlock);
    // In plain words: the layer found and what might still fit.
    const QString line = child<QLabel>(form, "Label21")->text();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Найденная раскладка: %1 ").arg(PacksPerPallet / 10)))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(" в слое; возможно, поместится ещё до "))) << line.toStdString();
    test::keepScreenshot(form.grab(), "palletizer_best_within_budget.png");
    EXPECT_EQ(child<QLabel>(form, "Label10")->text(), QStringLiteral("Всего в укладке %1 пачек").arg(PacksPerPallet));
}

TEST(PalletizerWindow, ClosingTheWindowCancelsTheSearch)
{
    TSDIAppForm form;
    action(form, "N18")->setChecked(true);
    setLoad(form, "190", "7", "100", "1165", "1165");
    showAndRun(form, [&] {
        form.Button1Click();
        EXPECT_TRUE(form.searching());
    });
    EXPECT_FALSE(form.searching());
    EXPECT_EQ(child<QLabel>(form, "Label21")->text(), QStringLiteral("Поиск лучшей раскладки отменён"));
    // The two-block result stays: no late result changes it.
    const std::int64_t twoBlock = PacksPerPallet;
    const QString total = child<QLabel>(form, "Label10")->text();
    QTest::qWait(50);
    EXPECT_EQ(PacksPerPallet, twoBlock);
    EXPECT_EQ(child<QLabel>(form, "Label10")->text(), total);

    // A window that goes away in the middle of a search waits for its thread.
    auto gone = std::make_unique<TSDIAppForm>();
    gone->findChild<QAction*>(QStringLiteral("N18"))->setChecked(true);
    setLoad(*gone, "190", "7", "100", "1165", "1165");
    gone->Button1Click();
    EXPECT_TRUE(gone->searching());
    gone.reset();
    QTest::qWait(20);
}

// "Вставить пачку, вычислить, сохранить": the clipboard gets the scheme of the
// layer found, once the search has found it.
TEST(PalletizerWindow, PasteCalculateCopyCopiesTheBetterScheme)
{
    TSDIAppForm form;
    action(form, "N18")->setChecked(true);
    setLoad(form, "1", "1", "1", "1165", "1165");
    test::fakePlatform().clipboard = QStringLiteral("210x130x100");
    form.N3Click();
    EXPECT_EQ(packFields(form), (QStringList { QStringLiteral("210"), QStringLiteral("130"), QStringLiteral("100") }));
    const QImage twoBlock = test::fakePlatform().clipboardImage;
    EXPECT_FALSE(twoBlock.isNull());
    ASSERT_TRUE(searchEnds(form));
    EXPECT_EQ(PacksPerPallet, 480);
    EXPECT_EQ(test::fakePlatform().clipboardImage, form.scheme());
    EXPECT_NE(test::fakePlatform().clipboardImage, twoBlock);
}

// A language change rebuilds the window as created, its size included.
TEST(PalletizerWindow, ALanguageChangeBringsItBackAtItsCreatedSize)
{
    TSDIAppForm form;
    form.show();
    const QSize created = form.size();
    form.resize(created.width() + 300, created.height() + 200);
    ASSERT_EQ(form.size(), QSize(created.width() + 300, created.height() + 200));
    form.rebuild();
    EXPECT_EQ(form.size(), created);
    EXPECT_EQ(child<QWidget>(form, "Image2")->geometry(), QRect(566, 0, 417, 564));
    setPack(form, "400", "300", "200");
    form.Button1Click();
    EXPECT_EQ(form.scheme().size(), QSize(417, 564));
}
