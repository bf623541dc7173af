// What the main window shows at its sizes: every result whole, nothing over
// anything else, and the blank drawn for the picture box it is shown in.
#include "costing/ui/main_window.h"
#include "support/fake_platform.h"
#include "support/layout_faults.h"
#include "support/screenshots.h"
#include "ui_main_window.h"

#include <QDir>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace kvorlan;
using kvorlan::test::fakePlatform;
using kvorlan::test::layoutFaults;

namespace {

struct Order {
    const char* name;
    ProductKind kind;
    const char* order;
    const char* price; // every money field
    int numitems;
};

// The largest orders and prices an estimator types, each kind.
const Order kOrders[] = {
    { "TenMillionBoxes", ProductKind::Box, "10000000", nullptr, 0 },
    { "LargestBoxOrder", ProductKind::Box, "999999999", "99999", 1 },
    { "LargestSheetOrder", ProductKind::Sheet, "999999999", "99999", 1 },
    { "LargestRollOrder", ProductKind::Roll, "999999999", "99999", 1 },
};

void enter(TForm1& form, const Order& o)
{
    Ui::TForm1& ui = *form.ui();
    ui.ComboBox1->setCurrentIndex(int(o.kind));
    emit ui.ComboBox1->activated(int(o.kind));
    ui.Edit10->setText(QString::fromLatin1(o.order));
    if (o.price) {
        for (QLineEdit* money : { ui.Edit7, ui.Edit8, ui.Edit14, ui.Edit16, ui.Edit17, ui.Edit9, ui.Edit11 })
            money->setText(QString::fromLatin1(o.price));
        ui.Edit12->setText(QStringLiteral("100"));
    }
    ui.UpDown1->setPosition(o.numitems);
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
}

// The warnings, and under them the journal's note of a quote saved for a
// customer with a long name.
void showEveryWarning(TForm1& form)
{
    for (QLabel* w :
        { form.ui()->Label10, form.ui()->Label8, form.ui()->Label9, form.ui()->Label7, form.ui()->Label11 })
        w->show();
    const QString customer = QStringLiteral("ООО «Тверской комбинат гофрированной тары и упаковки», цех №2, склад");
    form.showJournalNote(QStringLiteral("Сохранено в журнал под № 123456: ") + customer);
    EXPECT_TRUE(form.ui()->JournalStatusLabel->text().startsWith(QStringLiteral("Сохранено в журнал под № 123456")));
    const QString tip = form.ui()->JournalStatusLabel->toolTip();
    EXPECT_TRUE(tip.isEmpty() || tip.endsWith(customer)) << tip.toStdString();
}

} // namespace

TEST(MainWindowLayout, EveryResultShowsWholeAtTheInitialSize)
{
    for (const Order& o : kOrders) {
        SCOPED_TRACE(o.name);
        TForm1 form;
        form.show();
        ASSERT_EQ(form.size(), QSize(1171, 714));
        enter(form, o);
        EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
        if (&o == &kOrders[0])
            test::keepScreenshot(form.grab(), "main_window_order_10000000.png");
        showEveryWarning(form);
        EXPECT_EQ(layoutFaults(form), QStringList());
    }
}

TEST(MainWindowLayout, NothingOverlapsAtTheSmallestSize)
{
    TForm1 form;
    form.show();
    form.resize(900, 560);
    const QSize smallest = form.size();
    EXPECT_EQ(smallest, form.minimumSize());
    EXPECT_LT(smallest.width(), 1171);
    for (const Order& o : kOrders) {
        SCOPED_TRACE(o.name);
        enter(form, o);
        if (&o == &kOrders[1])
            test::keepScreenshot(form.grab(), "main_window_smallest_size.png");
        showEveryWarning(form);
        form.ui()->Label49->show();
        form.ui()->Label50->show();
        EXPECT_EQ(layoutFaults(form), QStringList());
    }
}

TEST(MainWindowLayout, ABlankDrawnInALargerWindowIsRedrawnForTheSmallerOne)
{
    // What a window of the start size draws.
    TForm1 reference;
    reference.show();
    enter(reference, kOrders[0]);
    const QImage expected = reference.picture();
    ASSERT_EQ(expected.size(), QSize(620, 497));

    TForm1 form;
    form.show();
    form.resize(1600, 1000);
    enter(form, kOrders[0]);
    EXPECT_EQ(form.picture().size(), QSize(1049, 783));
    form.resize(1171, 714);
    // Redrawn from the blank of the calculation: no new calculation, no message.
    EXPECT_EQ(form.picture().size(), form.ui()->Image1->size());
    EXPECT_TRUE(form.picture() == expected);
    EXPECT_TRUE(fakePlatform().messages.isEmpty());
    EXPECT_EQ(form.ui()->Image1->pixmap().size(), expected.size());
}

TEST(MainWindowLayout, CalculatingMaximisedLeavesThePictureOfTheRestoredWindow)
{
    TForm1 reference;
    reference.show();
    enter(reference, kOrders[0]);

    TForm1 form;
    form.show();
    form.showMaximized();
    // The test screen is larger than the window (tests/fixtures/offscreen_screen.json).
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.width() > 1171 && form.height() > 714; }));
    enter(form, kOrders[0]);
    // The drawing restores the window; the picture follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.size() == QSize(1171, 714); }));
    EXPECT_EQ(form.windowState(), Qt::WindowNoState);
    EXPECT_TRUE(form.picture() == reference.picture());
    EXPECT_EQ(form.ui()->Image1->pixmap().size(), QSize(620, 497));
    test::keepScreenshot(form.grab(), "main_window_after_maximised_calculation.png");
}

// The ten tabs: every caption with room on both sides, and every tab reachable
// (behind scroll buttons when they do not all fit).
TEST(MainWindowLayout, TheTenTabsHaveReadablePadding)
{
    TForm1 form;
    form.show();
    QTabWidget* tabs = form.ui()->PageControl1;
    QTabBar* bar = tabs->tabBar();
    ASSERT_EQ(bar->count(), 10);
    const QFontMetrics metrics(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabText(i).toStdString());
        EXPECT_GE(bar->tabRect(i).width() - metrics.horizontalAdvance(bar->tabText(i)), 16);
        EXPECT_GE(bar->tabRect(i).height() - metrics.height(), 8);
    }
    EXPECT_TRUE(bar->usesScrollButtons());
    for (int i = 0; i < bar->count(); ++i) {
        tabs->setCurrentIndex(i);
        QTest::qWait(0);
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << i;
    }
    tabs->setCurrentIndex(0);
    test::keepScreenshot(form.grab(), "main_window_tabs.png");
}
