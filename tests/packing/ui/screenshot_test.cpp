// Both windows as the user sees them after a calculation. With
// KVORLAN_SCREENSHOT_DIR set the pictures are written there as PNG files.
#include "packing/ui/packing_window.h"
#include "pallet/ui/palletizer_window.h"

#include "fake_main_window.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace kvorlan;

namespace {

void keep(const QPixmap& picture, const char* name)
{
    const QString dir = qEnvironmentVariable("KVORLAN_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(dir).filePath(QString::fromLatin1(name))));
    }
}

} // namespace

TEST(WindowScreenshots, BothWindowsAfterACalculation)
{
    test::FakeMainWindow main;
    TForm2 packing(main);
    packing.Button1Click();
    packing.show();
    const QPixmap packingPicture = packing.grab();
    EXPECT_EQ(packingPicture.size(), QSize(705, 294));
    keep(packingPicture, "packing_window.png");

    TSDIAppForm palletizer;
    palletizer.maskEdit(9)->setText(QStringLiteral("300"));
    palletizer.maskEdit(10)->setText(QStringLiteral("200"));
    palletizer.maskEdit(11)->setText(QStringLiteral("100"));
    palletizer.maskEdit(12)->setText(QStringLiteral("10"));
    palletizer.maskEdit(14)->setText(QStringLiteral("1000"));
    palletizer.show(); // the pack, the pallet and the scheme are worked out on showing
    const QPixmap palletizerPicture = palletizer.grab();
    EXPECT_EQ(palletizerPicture.width(), 983);
    EXPECT_GT(palletizerPicture.height(), 564); // the client area below the menu bar
    EXPECT_FALSE(palletizer.scheme().isNull());
    keep(palletizerPicture, "palletizer_window.png");
    EXPECT_TRUE(test::fakePlatform().messages.isEmpty());
}
