#include "packing/ui/packing_window.h"

#include "fake_main_window.h"
#include "support/fake_platform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <set>

using namespace kvorlan;

namespace {

template <class W> W* child(QWidget& window, const char* name)
{
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QString text(QWidget& window, const char* name)
{
    QWidget* w = window.findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* button = qobject_cast<QPushButton*>(w))
        return button->text();
    ADD_FAILURE() << "no control " << name;
    return {};
}

void setText(QWidget& window, const char* name, const char* value)
{
    child<QLineEdit>(window, name)->setText(QString::fromUtf8(value));
}

void click(QWidget& window, const char* name) { QTest::mouseClick(child<QPushButton>(window, name), Qt::LeftButton); }

} // namespace

TEST(PackingWindow, EveryControlInItsPlaceWithItsText)
{
    test::FakeMainWindow main;
    TForm2 form(main);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Расчет стоимости упаковки"));
    EXPECT_EQ(form.size(), QSize(705, 294));
    struct Control {
        const char* name;
        int x, y;
        const char* text;
    } controls[] = {
        // Captions: their left edges (each stands level with its field).
        { "Label1", 24, -1, "Стоимость поддона" },
        { "Edit1", 219, 8, "500" },
        { "Label2", 304, -1, "Количество ящиков в пачке" },
        { "Edit2", 499, 8, "30" },
        { "Label15", 304, -1, "Количество пачек на поддоне" },
        { "Edit9", 499, 44, "60" },
        { "Button5", 546, 42, "..." },
        { "Label3", 24, -1, "Стоимость стрейч-плёнки за 1 м2" },
        { "Edit3", 219, 81, "50" },
        { "Label4", 304, -1, "Расход стрейч-плёнки на поддон, м2" },
        { "Edit4", 499, 81, "10" },
        { "Label5", 24, -1, "Стоимость уголка" },
        { "Edit5", 219, 125, "20" },
        { "Label6", 304, -1, "Количество уголков на поддоне" },
        { "Edit6", 499, 125, "4" },
        { "Label7", 24, -1, "Стоимость 1 метра стрип-ленты" },
        { "Edit7", 219, 173, "7" },
        { "Label8", 304, -1, "Расход стрип-ленты на поддон, м" },
        { "Edit8", 499, 173, "20" },
        { "Label9", 238, 216, "Количество поддонов на партию:" },
        { "Label12", 434, 216, "0" },
        { "Label10", 238, 235, "Стоимость упаковки поддона:" },
        { "Label13", 434, 235, "0" },
        { "Label11", 238, 254, "Стоимость упаковки партии:" },
        { "Label14", 434, 254, "0" },
        // Buttons: their tops (their width fits the widest text).
        { "Button1", -1, 11, "Расчет" },
        { "Button3", -1, 42, "Сохранить" },
        { "Button4", -1, 73, "Обнулить расход" },
        { "Button2", -1, 104, "Отмена" },
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* w = child<QWidget>(form, c.name);
        ASSERT_NE(w, nullptr);
        if (c.x >= 0) {
            EXPECT_EQ(w->x(), c.x);
        }
        if (c.y >= 0) {
            EXPECT_EQ(w->y(), c.y);
        }
        EXPECT_EQ(text(form, c.name), QString::fromUtf8(c.text));
    }
    for (const char* edit : { "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9" })
        EXPECT_EQ(child<QWidget>(form, edit)->size(), QSize(49, 21)) << edit;
    EXPECT_EQ(child<QWidget>(form, "Button5")->size(), QSize(25, 25));
    EXPECT_EQ(child<QWidget>(form, "Button1")->height(), 25);
}

// Captions level with their fields, columns on one edge, and every button's
// text clear of the button's edges, the "..." button clear of the others.
TEST(PackingWindow, CaptionsLevelWithTheirFieldsAndButtonTextsClearOfTheirEdges)
{
    test::FakeMainWindow main;
    TForm2 form(main);
    form.show();
    const std::pair<const char*, const char*> rows[] = { { "Label1", "Edit1" }, { "Label2", "Edit2" },
        { "Label15", "Edit9" }, { "Label3", "Edit3" }, { "Label4", "Edit4" }, { "Label5", "Edit5" },
        { "Label6", "Edit6" }, { "Label7", "Edit7" }, { "Label8", "Edit8" } };
    std::set<int> captionLefts, fieldLefts;
    for (const auto& [caption, field] : rows) {
        SCOPED_TRACE(caption);
        const QRect label = child<QWidget>(form, caption)->geometry();
        const QRect edit = child<QWidget>(form, field)->geometry();
        EXPECT_LE(std::abs((label.top() + label.bottom()) - (edit.top() + edit.bottom())), 2);
        captionLefts.insert(label.x());
        fieldLefts.insert(edit.x());
    }
    EXPECT_EQ(captionLefts, (std::set<int> { 24, 304 }));
    EXPECT_EQ(fieldLefts, (std::set<int> { 219, 499 }));
    std::set<int> resultLefts;
    for (const char* caption : { "Label9", "Label10", "Label11" })
        resultLefts.insert(child<QWidget>(form, caption)->x());
    EXPECT_EQ(resultLefts.size(), 1u);

    const QRect dots = child<QWidget>(form, "Button5")->geometry();
    std::set<int> buttonLefts, buttonRights;
    for (const char* name : { "Button1", "Button3", "Button4", "Button2" }) {
        SCOPED_TRACE(name);
        auto* button = child<QPushButton>(form, name);
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        EXPECT_GT(button->x(), dots.right() + 4);
        EXPECT_LE(button->geometry().right(), form.width() - 4);
        buttonLefts.insert(button->x());
        buttonRights.insert(button->geometry().right());
    }
    EXPECT_EQ(buttonLefts.size(), 1u);
    EXPECT_EQ(buttonRights.size(), 1u);
}

TEST(PackingWindow, CalculatesFromItsEntriesAndTheMainWindowsOrder)
{
    test::FakeMainWindow main;
    TForm2 form(main);
    click(form, "Button1");
    EXPECT_EQ(text(form, "Label12"), QStringLiteral("8"));
    EXPECT_EQ(text(form, "Label13"), QStringLiteral("1220"));
    EXPECT_EQ(text(form, "Label14"), QStringLiteral("9760"));

    // Results stay until the next calculation, even when an entry changes.
    main.order = QStringLiteral("5400");
    setText(form, "Edit1", "10.125");
    for (const char* used : { "Edit4", "Edit6", "Edit8" })
        setText(form, used, "0");
    EXPECT_EQ(text(form, "Label14"), QStringLiteral("9760"));
    click(form, "Button1");
    EXPECT_EQ(text(form, "Label12"), QStringLiteral("3"));
    EXPECT_EQ(text(form, "Label13"), QStringLiteral("10.12"));
    EXPECT_EQ(text(form, "Label14"), QStringLiteral("30.38"));
    EXPECT_TRUE(test::fakePlatform().messages.isEmpty());
}

TEST(PackingWindow, ABadEntryStopsAfterThePalletCount)
{
    test::FakeMainWindow main;
    TForm2 form(main);
    setText(form, "Edit7", "7,5");
    click(form, "Button1");
    EXPECT_EQ(text(form, "Label12"), QStringLiteral("8"));
    EXPECT_EQ(text(form, "Label13"), QStringLiteral("0"));
    EXPECT_EQ(
        test::fakePlatform().messages, QStringList { QStringLiteral("'7,5' is not a valid floating point value") });

    setText(form, "Edit7", "7");
    setText(form, "Edit2", "00");
    click(form, "Button1");
    ASSERT_EQ(test::fakePlatform().messages.size(), 2);
    EXPECT_TRUE(test::fakePlatform().messages.last().startsWith(QStringLiteral("Division by zero")));
    EXPECT_EQ(text(form, "Label12"), QStringLiteral("8")); // left from before
}

TEST(PackingWindow, ResetUseThenCalculateShowsThePalletPriceAlone)
{
    test::FakeMainWindow main;
    TForm2 form(main);
    click(form, "Button4");
    const PackingInputs in = form.inputs();
    EXPECT_EQ(in.batch, QStringLiteral("0"));
    EXPECT_EQ(in.quantity, QStringLiteral("0"));
    EXPECT_EQ(in.stretch, QStringLiteral("0"));
    EXPECT_EQ(in.corners, QStringLiteral("0"));
    EXPECT_EQ(in.strip, QStringLiteral("0"));
    EXPECT_EQ(in.pallete, QStringLiteral("500"));
    EXPECT_EQ(in.stretchprice, QStringLiteral("50"));
    EXPECT_EQ(text(form, "Label13"), QStringLiteral("0")); // not recalculated
    click(form, "Button1");
    EXPECT_EQ(text(form, "Label12"), QStringLiteral("0"));
    EXPECT_EQ(text(form, "Label13"), QStringLiteral("500"));
    EXPECT_EQ(text(form, "Label14"), QStringLiteral("0"));
}

TEST(PackingWindow, SaveHandsTheOrdersCostBackAndHidesTheWindowKeepingItsEntries)
{
    test::FakeMainWindow main;
    TForm2 form(main);

    // Saved without a calculation: "0".
    QTimer::singleShot(0, &form, [&] { click(form, "Button3"); });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(main.packing, QStringLiteral("0"));
    EXPECT_TRUE(form.isHidden());

    // Shown again: the entries typed last time are still there; cancel hands nothing back.
    QTimer::singleShot(0, &form, [&] {
        setText(form, "Edit1", "600");
        click(form, "Button1");
        click(form, "Button2");
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_EQ(main.packing, QStringLiteral("0"));
    QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(text(form, "Edit1"), QStringLiteral("600"));
        EXPECT_EQ(text(form, "Label14"), QStringLiteral("10560"));
        click(form, "Button3");
    });
    form.exec();
    EXPECT_EQ(main.packing, QStringLiteral("10560"));
}

TEST(PackingWindow, EscapeCancelsLikeTheCancelButtonKeepingTheEntries)
{
    test::FakeMainWindow main;
    TForm2 form(main);
    QTimer::singleShot(0, &form, [&] {
        setText(form, "Edit1", "600");
        QTest::keyClick(form.findChild<QLineEdit*>(QStringLiteral("Edit1")), Qt::Key_Escape);
    });
    QTimer::singleShot(5000, &form, [&] { click(form, "Button3"); }); // only if Esc did not close it
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_EQ(main.packing, QStringLiteral("3000"));
    EXPECT_EQ(text(form, "Edit1"), QStringLiteral("600"));
}

TEST(PackingWindow, EveryCaptionClearsItsField)
{
    test::FakeMainWindow main;
    TForm2 form(main);
    form.show();
    const std::pair<const char*, const char*> rows[] = { { "Label1", "Edit1" }, { "Label2", "Edit2" },
        { "Label15", "Edit9" }, { "Label3", "Edit3" }, { "Label4", "Edit4" }, { "Label5", "Edit5" },
        { "Label6", "Edit6" }, { "Label7", "Edit7" }, { "Label8", "Edit8" } };
    for (const auto& [caption, field] : rows) {
        auto* label = form.findChild<QLabel*>(QString::fromLatin1(caption));
        const QRect text(label->pos(), label->sizeHint());
        const int fieldLeft = form.findChild<QLineEdit*>(QString::fromLatin1(field))->x();
        EXPECT_LE(text.right() + 3, fieldLeft) << caption << " \"" << label->text().toStdString() << '"';
    }
}
