#include "drawing/blank_drawing.h"
#include "drawing/blank_geometry.h"
#include "drawing/recording_canvas.h"

#include "support/fake_platform.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <numbers>

using namespace kvorlan;

namespace {

const double kDeg75 = 75 * std::numbers::pi / 180;

std::string str(const QLineF& l)
{
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(l.x1()).arg(l.y1()).arg(l.x2()).arg(l.y2()).toStdString();
}

double totalLength(const std::vector<QLineF>& lines)
{
    double sum = 0;
    for (const QLineF& l : lines)
        sum += l.length();
    return sum;
}

double distanceToSegment(QPointF p, const QLineF& s)
{
    const QPointF d = s.p2() - s.p1();
    const double len2 = QPointF::dotProduct(d, d);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - s.p1(), d) / len2, 0.0, 1.0) : 0.0;
    const QPointF q = s.p1() + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

bool near(QPointF p, const std::vector<QLineF>& lines, double tolerance)
{
    for (const QLineF& l : lines)
        if (distanceToSegment(p, l) <= tolerance)
            return true;
    return false;
}

// The picture's lines: thick solid ones (the cut) and dotted ones (the creases).
struct PictureLines {
    std::vector<QLineF> thick, dotted, thin;
    QStringList texts;
};

PictureLines pictureLines(const QStringList& ops)
{
    PictureLines out;
    QPointF at;
    int width = 1;
    int style = 0;
    for (const QString& op : ops) {
        const QStringList f = op.split(u' ');
        if (f[0] == u"penWidth")
            width = f[1].toInt();
        else if (f[0] == u"penStyle")
            style = f[1].toInt();
        else if (f[0] == u"moveTo")
            at = QPointF(f[1].toInt(), f[2].toInt());
        else if (f[0] == u"lineTo") {
            const QPointF to(f[1].toInt(), f[2].toInt());
            if (width == 3 && style == int(PenStyle::Solid))
                out.thick.emplace_back(at, to);
            else if (style == int(PenStyle::Dot))
                out.dotted.emplace_back(at, to);
            else if (width == 1 && style == int(PenStyle::Solid))
                out.thin.emplace_back(at, to);
            at = to;
        } else if (f[0] == u"textOut")
            out.texts.append(op.section(u' ', 3));
    }
    return out;
}

// Lines in millimetres as the picture places them: scaled by k, from (60, 60).
std::vector<QLineF> onPicture(const std::vector<QLineF>& lines, double k)
{
    std::vector<QLineF> out;
    for (const QLineF& l : lines)
        out.emplace_back(QPointF(60, 60) + l.p1() * k, QPointF(60, 60) + l.p2() * k);
    return out;
}

} // namespace

TEST(BlankGeometry, DefaultBoxByHand)
{
    const auto g = boxBlankGeometry(300, 200, 4, 100, 40);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->kind, BlankGeometry::Box);
    // 2L + 2B + 4W + c by B + H + 2W.
    EXPECT_EQ(g->size, QSizeF(1056, 308));

    // Creases at x 202, 506, 710, 1014 (the glue flap's), y 102 and 206;
    // slots 4 wide, 102 deep; the glue flap 42 wide from its crease.
    const double rise = 42 / std::tan(kDeg75);
    const double cut = 2 * (1014 - 3 * 4)      // top and bottom edges between the slots
                       + 308                   // the left edge
                       + 6 * (102 + 4 + 102)   // six slots
                       + 2 * 102               // the last flaps' free ends
                       + 2 * 42 / std::sin(kDeg75) // the glue flap's sloping edges
                       + (104 - 2 * rise);     // and its free edge
    EXPECT_NEAR(totalLength(g->cuts), cut, 1e-9);
    EXPECT_NEAR(totalLength(g->creases), 2 * (1014 - 3 * 4) + 4 * 104, 1e-9);

    // The sloping edges run 15° off the horizontal.
    int sloping = 0;
    for (const QLineF& l : g->cuts) {
        if (l.dx() != 0 && l.dy() != 0) {
            ++sloping;
            EXPECT_NEAR(std::atan2(std::abs(l.dy()), std::abs(l.dx())) * 180 / std::numbers::pi, 15, 1e-9) << str(l);
        }
    }
    EXPECT_EQ(sloping, 2);

    // Everything inside the extent, nothing cut twice, no crease along a cut.
    std::vector<QLineF> all = g->cuts;
    all.insert(all.end(), g->creases.begin(), g->creases.end());
    for (size_t i = 0; i < all.size(); ++i) {
        for (const QPointF p : {all[i].p1(), all[i].p2()}) {
            EXPECT_GE(p.x(), 0);
            EXPECT_GE(p.y(), 0);
            EXPECT_LE(p.x(), 1056);
            EXPECT_LE(p.y(), 308);
        }
        EXPECT_GT(all[i].length(), 0);
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(distanceToSegment(all[j].center(), all[i]) < 1e-9 && distanceToSegment(all[j].p1(), all[i]) < 1e-9
                         && distanceToSegment(all[j].p2(), all[i]) < 1e-9)
                << str(all[i]) << " " << str(all[j]);
    }
}

// The picture draws the same lines: at its scale, rounded to pixels, every line
// of the geometry lies on a line of the picture of the same kind and every
// picture line ends on the geometry's. A fit to the picture rounds each panel
// on its own, so a scaled blank may be off by a pixel or two.
TEST(BlankGeometry, ThePictureDrawsTheSameLines)
{
    struct Case {
        long double L, B, W, H, c;
        QSize picture;
        double tolerance;
    } cases[] = {
        {300, 200, 4, 100, 40, QSize(1200, 450), 0.5}, // one pixel per millimetre
        {120, 80, 6, 60, 30, QSize(620, 497), 0.5},
        {100, 50, 0, 40, 0, QSize(620, 497), 0.5},     // no board: slits and a flap of nothing
        {300, 200, 4, 100, 40, QSize(620, 497), 2},    // the default picture, scaled
        {1234, 567, 7, 890, 55, QSize(620, 497), 2},   // scaled twice
    };
    for (const Case& t : cases) {
        const auto g = boxBlankGeometry(t.L, t.B, t.W, t.H, t.c);
        ASSERT_TRUE(g);
        RecordingCanvas canvas;
        const BlankDrawing drawn = my_paint(canvas, t.picture, t.L, t.B, t.W, t.H, t.c, 100000, 1);
        ASSERT_EQ(drawn.outcome, BlankDrawing::Drawn);
        const double k = double(drawn.scale);
        const PictureLines picture = pictureLines(canvas.operations());
        for (const auto& [geometry, drawnLines, kind] :
             {std::tuple{onPicture(g->cuts, k), picture.thick, "cut"}, std::tuple{onPicture(g->creases, k), picture.dotted, "crease"}}) {
            ASSERT_FALSE(drawnLines.empty());
            for (const QLineF& l : geometry)
                for (const QPointF p : {l.p1(), l.center(), l.p2()})
                    EXPECT_TRUE(near(p, drawnLines, t.tolerance)) << kind << " " << str(l) << " L=" << double(t.L) << " k=" << k;
            for (const QLineF& l : drawnLines)
                for (const QPointF p : {l.p1(), l.p2()})
                    EXPECT_TRUE(near(p, geometry, t.tolerance)) << kind << " " << str(l) << " L=" << double(t.L) << " k=" << k;
        }
        // At one pixel per millimetre the direction mark and the dimension
        // lines lie on the picture's thin lines too (the extension lines stop
        // short of the blank).
        if (k == 1) {
            std::vector<QLineF> annotation = g->marks;
            annotation.insert(annotation.end(), g->dimensions.begin(), g->dimensions.end());
            for (const QLineF& l : onPicture(annotation, k))
                for (const QPointF p : {l.p1(), l.center(), l.p2()})
                    EXPECT_TRUE(near(p, picture.thin, t.tolerance)) << "annotation " << str(l) << " L=" << double(t.L);
        }
        // The same ten dimension texts in the same order.
        QStringList texts;
        for (const BlankText& text : g->texts)
            texts.append(text.text);
        EXPECT_EQ(texts, picture.texts);
    }
}

TEST(BlankGeometry, BoardWithoutThicknessHasSlitsAndNoFlapWithoutWidth)
{
    const auto g = boxBlankGeometry(100, 50, 0, 40, 0);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->size, QSizeF(300, 90));
    // The outline and six slits of 25, and the panels' end a cut, not a crease.
    EXPECT_NEAR(totalLength(g->cuts), 2 * 300 + 90 + 6 * 25 + 90, 1e-9);
    EXPECT_NEAR(totalLength(g->creases), 2 * 300 + 3 * 40, 1e-9);
    EXPECT_TRUE(near(QPointF(300, 45), g->cuts, 1e-9));
    EXPECT_FALSE(near(QPointF(300, 45), g->creases, 1e-9));
}

TEST(BlankGeometry, GlueFlapTooWideForThePanelEndsInAPoint)
{
    // H + W = 50: edges sloping 15° meet 25 from the crease line, 25 tan 75° out.
    const auto g = boxBlankGeometry(300, 200, 10, 40, 500);
    ASSERT_TRUE(g);
    const double x4 = 5 + 2 * 200 + 2 * 300 + 3 * 10;
    const double tip = 25 * std::tan(kDeg75);
    EXPECT_NEAR(g->size.width(), x4 + tip, 1e-9);
    const QPointF point(x4 + tip, 105 + 25);
    int meeting = 0;
    for (const QLineF& l : g->cuts)
        meeting += (l.p1() == point) + (l.p2() == point);
    EXPECT_EQ(meeting, 2);
}

TEST(BlankGeometry, ValuesThatMakeNoBlank)
{
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    for (const auto& [L, B, W, H, c] : {std::tuple{0.0L, 200.0L, 4.0L, 100.0L, 40.0L}, {300.0L, -1.0L, 4.0L, 100.0L, 40.0L},
                                        {300.0L, 200.0L, -4.0L, 100.0L, 40.0L}, {300.0L, 200.0L, 4.0L, 0.0L, 40.0L},
                                        {300.0L, 200.0L, 4.0L, 100.0L, -1.0L}, {nan, 200.0L, 4.0L, 100.0L, 40.0L},
                                        {300.0L, 200.0L, 4.0L, inf, 40.0L}})
        EXPECT_FALSE(boxBlankGeometry(L, B, W, H, c)) << double(L) << " " << double(B) << " " << double(W) << " "
                                                        << double(H) << " " << double(c);
    EXPECT_FALSE(sheetGeometry(0, 700));
    EXPECT_FALSE(sheetGeometry(1000, nan));

    // A box calculation draws a blank only when one fits across the format.
    EXPECT_TRUE(blankGeometryOf(BoxBlank{300, 200, 4, 100, 40, 308}));
    EXPECT_FALSE(blankGeometryOf(BoxBlank{300, 200, 4, 100, 40, 307}));
}

TEST(BlankGeometry, SheetIsItsRectangle)
{
    const auto g = sheetGeometry(1000, 700);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->kind, BlankGeometry::Sheet);
    EXPECT_EQ(g->size, QSizeF(1000, 700));
    EXPECT_NEAR(totalLength(g->cuts), 3400, 1e-9);
    EXPECT_TRUE(g->creases.empty());
    ASSERT_EQ(g->texts.size(), 2u);
    EXPECT_EQ(g->texts[0].text, QStringLiteral("1000"));
    EXPECT_EQ(g->texts[1].text, QStringLiteral("700"));
}
