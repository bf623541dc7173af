// The way from the packing window through the palletizer and back, through
// the real windows: "..." hands the box over, the palletizer calculates when
// shown, closes, and its packs per pallet land in the packing window.
#include "packing/ui/packing_window.h"
#include "pallet/pallet_pattern.h"
#include "pallet/ui/palletizer_window.h"

#include "fake_main_window.h"
#include "support/fake_platform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace kvorlan;

namespace {

struct Windows {
    test::FakeMainWindow main;
    TForm2 packing { main };
    TSDIAppForm palletizer;
    Windows() { packing.setPalletizer(&palletizer); }

    QString packingField(const char* name) const
    {
        return packing.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }
    void click(const char* name)
    {
        QTest::mouseClick(packing.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    QStringList palletizerFields(std::initializer_list<int> numbers) const
    {
        QStringList texts;
        for (int n : numbers)
            texts << palletizer.maskEdit(n)->text();
        return texts;
    }
    // "..." with what the user does while the palletizer is open; the
    // palletizer is closed with "Выход" afterwards.
    void openPalletizer(const std::function<void()>& whileOpen)
    {
        QTimer::singleShot(0, &palletizer, [this, whileOpen] {
            whileOpen();
            palletizer.N9Click();
        });
        click("Button5");
    }
};

} // namespace

TEST(PackingHandOver, BoxToThePalletizerPacksPerPalletBackCostToTheMainWindow)
{
    Windows w;
    PacksPerPallet = 0;
    w.main.profile = 1;
    bool shown = false;
    w.openPalletizer([&] {
        shown = w.palletizer.isVisible();
        EXPECT_EQ(w.palletizerFields({ 9, 10, 11, 14, 12 }), (QStringList { "300", "200", "100", "14000", "30" }));
        EXPECT_EQ(w.palletizer.profileBox()->currentText(), QStringLiteral("C - 3.7"));
        // Shown: the pack is worked out from the box (30 boxes of profile C)...
        EXPECT_EQ(w.palletizerFields({ 1, 2, 3, 13 }), (QStringList { "506", "307", "222", "467" }));
        // ...and the pallet calculated and copied to the clipboard.
        EXPECT_FALSE(test::fakePlatform().clipboardImage.isNull());
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(w.palletizer.isVisible());
    // 4 packs of 506 x 307 in a layer of 1200 x 800, 9 layers of 222 mm in 2000.
    EXPECT_EQ(PacksPerPallet, 36);
    EXPECT_EQ(w.packingField("Edit9"), QStringLiteral("36"));

    w.click("Button1");
    EXPECT_EQ(w.packing.palletCountText(), QStringLiteral("13")); // 14000 / (30 × 36), rounded up
    EXPECT_EQ(w.packing.costPerOrderText(), QStringLiteral("15860"));
    w.click("Button3");
    EXPECT_EQ(w.main.packing, QStringLiteral("15860"));
    EXPECT_TRUE(test::fakePlatform().messages.isEmpty()) << test::fakePlatform().messages.join(u'\n').toStdString();
}

TEST(PackingHandOver, AFlatProductHandsOverThePackOfBatchSheets)
{
    Windows w;
    w.main.height = QStringLiteral("0");
    w.main.length = QStringLiteral("600");
    w.main.width = QStringLiteral("400");
    w.openPalletizer([&] {
        EXPECT_EQ(w.palletizerFields({ 1, 2, 3 }), (QStringList { "600", "400", "120" })); // 30 sheets of 4 mm
        EXPECT_EQ(w.palletizerFields({ 9, 10, 11 }), (QStringList { "", "", "" }));
    });
    // 4 packs a layer, 16 layers of 120 mm in 2000.
    EXPECT_EQ(w.packingField("Edit9"), QStringLiteral("64"));
}

TEST(PackingHandOver, ABadThicknessStopsBeforeThePalletizerOpens)
{
    Windows w;
    PacksPerPallet = 5;
    w.main.height = QStringLiteral("0");
    w.main.gofr = QStringLiteral("4.5");
    w.click("Button5");
    EXPECT_EQ(test::fakePlatform().messages, QStringList { QStringLiteral("'4.5' is not a valid integer value") });
    EXPECT_EQ(w.palletizerFields({ 1, 2, 3 }), (QStringList { "300", "200", "" })); // copied before the failure
    EXPECT_EQ(w.packingField("Edit9"), QStringLiteral("60"));
}

TEST(PackingHandOver, WithoutACalculationTheEarlierFigureComesBack)
{
    Windows w;
    PacksPerPallet = 77;
    w.main.height = QStringLiteral("0");
    w.main.length = QStringLiteral("0"); // a pack of no length: nothing is calculated
    w.openPalletizer([] {});
    EXPECT_EQ(w.packingField("Edit9"), QStringLiteral("77"));
}
