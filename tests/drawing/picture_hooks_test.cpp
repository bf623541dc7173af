#include "drawing/painter_canvas.h"
#include "drawing/picture_hooks.h"
#include "settings/message_table.h"

#include "support/fake_platform.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace kvorlan;

namespace {

bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }
bool white(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }

struct WindowHooks : PictureHooks {
    using PictureHooks::PictureHooks;
    int restored = 0;
    void restoreWindow() override { ++restored; }
};

const BoxBlank kDefaultBox{300, 200, 4, 100, 40, 2060};

} // namespace

TEST(PictureHooks, DefaultBoxPixels)
{
    WindowHooks hooks;
    hooks.drawBox(kDefaultBox);
    const QImage& p = hooks.picture();
    ASSERT_EQ(p.size(), QSize(620, 497));
    EXPECT_EQ(hooks.restored, 1);

    // White background around the blank.
    for (const QPoint pt : {QPoint(0, 0), QPoint(10, 10), QPoint(610, 480), QPoint(300, 400), QPoint(200, 130)})
        EXPECT_TRUE(white(p, pt.x(), pt.y())) << pt.x() << "," << pt.y();
    // The bottom cut edge (y = 206) and the left one (x = 60) are 3 pixels wide.
    for (const int x : {100, 200, 450}) {
        EXPECT_TRUE(dark(p, x, 205) && dark(p, x, 206) && dark(p, x, 207)) << x;
        EXPECT_TRUE(white(p, x, 204) && white(p, x, 208)) << x;
    }
    EXPECT_TRUE(dark(p, 59, 130) && dark(p, 60, 130) && dark(p, 61, 130));
    EXPECT_TRUE(white(p, 58, 130) && white(p, 62, 130));
    // The top flap crease (y = 108) is dotted, one pixel thin.
    int on = 0, off = 0;
    for (int x = 160; x < 296; ++x)
        (dark(p, x, 108) ? on : off) += 1;
    EXPECT_GT(on, 30);
    EXPECT_GT(off, 30);
    EXPECT_TRUE(white(p, 200, 107) && white(p, 200, 109));
    // The direction mark's back, and ink in the box of the blank length text.
    EXPECT_TRUE(dark(p, 70, 80));
    int ink = 0;
    for (int y = 246; y < 258; ++y)
        for (int x = 289; x < 330; ++x)
            ink += dark(p, x, y);
    EXPECT_GT(ink, 20);
}

TEST(PictureHooks, EachDrawingClearsThePreviousOne)
{
    WindowHooks hooks;
    hooks.drawBox(kDefaultBox);
    hooks.drawSheet(1000, 700);
    const QImage& p = hooks.picture();
    EXPECT_TRUE(white(p, 100, 206)); // the box's bottom edge is gone
    EXPECT_TRUE(dark(p, 49, 200) && dark(p, 50, 200) && dark(p, 51, 200));
    EXPECT_TRUE(dark(p, 300, 414));
    EXPECT_EQ(hooks.restored, 1); // by the box only
}

TEST(PictureHooks, BlankThatDoesNotFitLeavesAWhitePicture)
{
    WindowHooks hooks;
    hooks.drawSheet(1000, 700);
    hooks.drawBox(BoxBlank{300, 200, 4, 100, 40, 300});
    ASSERT_TRUE(hooks.lastBoxDrawing().has_value());
    EXPECT_EQ(hooks.lastBoxDrawing()->outcome, BlankDrawing::NoBlankFits);
    EXPECT_EQ(hooks.restored, 0);
    EXPECT_EQ(kvorlan::test::fakePlatform().messages, QStringList{msg(44)});
    QImage allWhite = blankPicture(620, 497);
    EXPECT_EQ(hooks.picture(), allWhite);
}

TEST(PictureHooks, ExtremeSizesNeitherCrashNorHang)
{
    // Pictures without room inside the margins stay white.
    for (const QSize size : {QSize(1, 1), QSize(100, 100), QSize(120, 120)}) {
        WindowHooks hooks(size);
        hooks.drawBox(kDefaultBox);
        EXPECT_EQ(hooks.lastBoxDrawing()->outcome, BlankDrawing::PictureTooSmall);
        EXPECT_EQ(hooks.picture(), blankPicture(size.width(), size.height()));
        hooks.drawSheet(1000, 700);
        EXPECT_EQ(hooks.picture() == blankPicture(size.width(), size.height()), size.width() <= 100);
    }
    // A sheet 2000 km wide runs past the bottom: its sides reach the last row.
    WindowHooks hooks;
    hooks.drawSheet(300, 2147483647.0L);
    EXPECT_TRUE(dark(hooks.picture(), 50, 496) && dark(hooks.picture(), 350, 496));
    hooks.drawBox(BoxBlank{2147483647.0L, 2147483647.0L, 0, 2147483647.0L, 0, 4294967295.0L});
    EXPECT_EQ(hooks.lastBoxDrawing()->outcome, BlankDrawing::Drawn);
    EXPECT_TRUE(dark(hooks.picture(), 60, 100));
}

// The blank for the DXF file is the one the picture shows.
TEST(PictureHooks, LastBlankFollowsTheDrawing)
{
    WindowHooks hooks;
    EXPECT_FALSE(hooks.lastBlank());
    hooks.drawBox(kDefaultBox);
    ASSERT_TRUE(hooks.lastBlank());
    EXPECT_EQ(hooks.lastBlank()->kind, BlankGeometry::Box);
    EXPECT_EQ(hooks.lastBlank()->size, QSizeF(1056, 308));
    hooks.drawSheet(1000, 700);
    ASSERT_TRUE(hooks.lastBlank());
    EXPECT_EQ(hooks.lastBlank()->kind, BlankGeometry::Sheet);
    EXPECT_EQ(hooks.lastBlank()->size, QSizeF(1000, 700));
    // No blank across the format: the picture is white, there is nothing to export.
    hooks.drawBox(BoxBlank{300, 200, 4, 100, 40, 300});
    EXPECT_FALSE(hooks.lastBlank());
}
