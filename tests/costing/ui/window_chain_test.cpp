// The whole chain through the real windows: main window -> "Расчитать" ->
// packing window -> "..." -> palletizer calculates -> closes -> the packs per
// pallet are in the packing window -> "Сохранить" -> the main window holds the
// packing cost of the order.
#include "costing/ui/connect_windows.h"
#include "costing/ui/main_window.h"
#include "packing/ui/packing_window.h"
#include "pallet/pallet_pattern.h"
#include "pallet/ui/palletizer_window.h"
#include "support/fake_platform.h"
#include "ui_main_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kvorlan;

TEST(WindowChain, PackingCostTravelsBackToTheMainWindow)
{
    TForm1 form1;
    TForm2 form2(form1);
    TSDIAppForm palletizer;
    form2.setPalletizer(&palletizer);
    connectWindows(form1, form2);
    form1.show();
    PacksPerPallet = 0;

    const auto button = [](QWidget& w, const char* name) { return w.findChild<QPushButton*>(QString::fromLatin1(name)); };
    bool palletizerShown = false;
    QString packsInPackingWindow;
    QTimer::singleShot(0, &form2, [&] {
        // In the packing window: "..." opens the palletizer, which calculates on showing.
        QTimer::singleShot(0, &palletizer, [&] {
            palletizerShown = palletizer.isVisible();
            palletizer.N9Click();
        });
        QTest::mouseClick(button(form2, "Button5"), Qt::LeftButton);
        packsInPackingWindow = form2.findChild<QLineEdit*>(QStringLiteral("Edit9"))->text();
        QTest::mouseClick(button(form2, "Button1"), Qt::LeftButton);
        QTest::mouseClick(button(form2, "Button3"), Qt::LeftButton); // "Сохранить"
        if (form2.isVisible())
            form2.reject();
    });
    form1.ui()->PageControl1->setCurrentIndex(2);
    QTest::mouseClick(form1.ui()->Button3, Qt::LeftButton);

    EXPECT_TRUE(palletizerShown);
    EXPECT_EQ(packsInPackingWindow, QString::number(PacksPerPallet));
    EXPECT_GT(PacksPerPallet, 0);
    EXPECT_EQ(form1.ui()->Edit11->text(), form2.costPerOrderText());
    EXPECT_FALSE(form2.costPerOrderText().isEmpty());
    EXPECT_NE(form1.ui()->Edit11->text(), QStringLiteral("3000"));
    EXPECT_TRUE(test::fakePlatform().messages.isEmpty()) << test::fakePlatform().messages.join(u'\n').toStdString();
}
