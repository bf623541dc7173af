#include "pallet/pallet_pattern.h"
#include "pallet/pallet_scheme.h"

#include "drawing/painter_canvas.h"
#include "drawing/recording_canvas.h"
#include "support/qt_printers.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace kvorlan;

namespace {

const QColor yellow(255, 255, 0);

QImage scheme(double X, double Y, double H, double a, double b, double h, std::int64_t c, SchemeDetail detail,
    LoadDrawing* drawing = nullptr)
{
    QImage image = blankPicture(SchemeWidth, SchemeHeight);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    canvas.setPenWidth(1);
    canvas.setPenColor(yellow);
    canvas.setBrushColor(Qt::white);
    const LoadDrawing d = DrawPalletScheme(canvas, SchemeWidth, SchemeHeight, X, Y, H, a, b, h, c, yellow, detail);
    if (drawing)
        *drawing = d;
    return image;
}

QStringList blockOps(const SchemeProjection& pr, std::int64_t x1, std::int64_t y1, std::int64_t z1, std::int64_t x2,
    std::int64_t y2, std::int64_t z2)
{
    RecordingCanvas canvas;
    DrawShadedBlock(canvas, pr, yellow, x1, y1, z1, x2, y2, z2);
    return canvas.operations();
}

} // namespace

TEST(PalletScheme, RotationsTruncateTowardZero)
{
    // 45° about x: y' = 0.707, z' = -0.707, both cut to 0 (not -1).
    const Point3 r = RotateAboutAxis(Point3 { 5, 1, 0 }, RotationAxis::X, 45);
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.z, 0);
    const Point3 s = RotateAboutAxis(Point3 { 10, 0, 3 }, RotationAxis::Y, 30);
    EXPECT_EQ(s.x, 10); // 8.66 + 1.5
    EXPECT_EQ(s.z, -2); // 2.598 - 5
    // Against the library's truncation, over points of all signs and sizes.
    for (long double v : { 0.0L, 1.0L, -1.0L, 0.5L, -0.5L, 999.999L, -1234.5L, 1e6L, -3e12L, 7e17L, -9e18L, 5e30L }) {
        for (long double d : { 90.0L, 45.0L, -30.0L, 17.0L }) {
            const long double t = d / 180.0L * std::numbers::pi_v<long double>;
            const Point3 p { v, v / 3, -v / 7 };
            const Point3 r = RotateAboutAxis(p, RotationAxis::X, d);
            EXPECT_EQ(r.x, std::truncl(p.x)) << double(v) << " " << double(d);
            EXPECT_EQ(r.y, std::truncl(std::cos(t) * p.y + std::sin(t) * p.z)) << double(v) << " " << double(d);
            EXPECT_EQ(r.z, std::truncl(std::cos(t) * p.z - std::sin(t) * p.y)) << double(v) << " " << double(d);
        }
    }
    // The view: x goes right and down, y left and down, z straight down.
    const Point3 x = rotateForScheme(Point3 { 1000, 0, 0 });
    const Point3 y = rotateForScheme(Point3 { 0, 1000, 0 });
    const Point3 z = rotateForScheme(Point3 { 0, 0, 1000 });
    EXPECT_NEAR(double(x.x), 707, 1);
    EXPECT_NEAR(double(x.y), 353.5, 1);
    EXPECT_NEAR(double(y.x), -707, 1);
    EXPECT_NEAR(double(y.y), 353.5, 1);
    EXPECT_NEAR(double(z.x), 0, 1);
    EXPECT_NEAR(double(z.y), 866, 1);
}

TEST(PalletScheme, ProjectionFitsTheLoadSpace)
{
    const SchemeProjection pr = FitSchemeProjection(SchemeWidth, SchemeHeight, 1200, 800, 1000);
    int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
    for (double x : { 0.0, 1200.0 })
        for (double y : { 0.0, 800.0 })
            for (double z : { 0.0, 1000.0 }) {
                const QPoint p = ProjectToScreen(pr, rotateForScheme(Point3 { x, y, z }));
                minX = std::min(minX, p.x());
                maxX = std::max(maxX, p.x());
                minY = std::min(minY, p.y());
                maxY = std::max(maxY, p.y());
            }
    // Centred, the width (the tighter side here) filling 1/1.3 of the picture.
    EXPECT_NEAR((minY + maxY) / 2.0, SchemeHeight / 2.0, 1.5);
    EXPECT_NEAR((minX + maxX) / 2.0, SchemeWidth / 2.0, 1.5);
    EXPECT_NEAR(maxX - minX, SchemeWidth / 1.3, 2);
    EXPECT_LT(maxY - minY, SchemeHeight / 1.3);
    // A load space that is a point still gives a usable projection.
    const SchemeProjection point = FitSchemeProjection(SchemeWidth, SchemeHeight, 0, 0, 1);
    EXPECT_EQ(point.scale, 1);
}

TEST(PalletScheme, ShadedBlockFacesAndPen)
{
    const SchemeProjection pr = FitSchemeProjection(SchemeWidth, SchemeHeight, 1200, 800, 1000);
    const QStringList ops = blockOps(pr, 0, 0, 0, 300, 400, 200);
    ASSERT_EQ(ops.size(), 8);
    EXPECT_EQ(ops.at(0), QStringLiteral("penColor #000000"));
    EXPECT_EQ(ops.at(1), QStringLiteral("brush #bfbf00"));
    EXPECT_EQ(ops.at(3), QStringLiteral("brush #808000"));
    EXPECT_EQ(ops.at(5), QStringLiteral("brush #ffff00"));
    EXPECT_EQ(ops.at(7), QStringLiteral("penColor #ffff00"));
    const auto at = [&pr](std::int64_t x, std::int64_t y, std::int64_t z) {
        const QPoint p
            = ProjectToScreen(pr, rotateForScheme(Point3 { (long double)x, (long double)y, (long double)z }));
        return QStringLiteral("%1 %2").arg(p.x()).arg(p.y());
    };
    // Faces y = 400 (V4 V5 V6 V7), x = 300 (V7 V6 V2 V3) and the top z = 0 (V0 V4 V7 V3).
    EXPECT_EQ(ops.at(2),
        QStringLiteral("polygon ") + at(0, 400, 0) + u' ' + at(0, 400, 200) + u' ' + at(300, 400, 200) + u' '
            + at(300, 400, 0));
    EXPECT_EQ(ops.at(4),
        QStringLiteral("polygon ") + at(300, 400, 0) + u' ' + at(300, 400, 200) + u' ' + at(300, 0, 200) + u' '
            + at(300, 0, 0));
    EXPECT_EQ(ops.at(6),
        QStringLiteral("polygon ") + at(0, 0, 0) + u' ' + at(0, 400, 0) + u' ' + at(300, 400, 0) + u' '
            + at(300, 0, 0));
}

TEST(PalletScheme, PalletBaseBelowTheLowestLayer)
{
    // 1350 mm with 300 mm packs: 4 layers, 150 mm left above the top one.
    RecordingCanvas canvas;
    const SchemeProjection pr = DrawPalletBase(canvas, SchemeWidth, SchemeHeight, 800, 1200, 1350, 300, yellow);
    const QStringList ops = canvas.operations();
    ASSERT_EQ(ops.size(), 2 + 7 * 8);
    EXPECT_EQ(ops.at(0), QStringLiteral("brush #ffffff"));
    EXPECT_EQ(ops.at(1), QStringLiteral("fillRect 0 0 417 564"));
    // zTop = 1350 - 150 = 1200, zBottom = 1350; the deck and the rear walls up to -150.
    EXPECT_EQ(ops.mid(2, 8), blockOps(pr, 800, 1200, 1350, 0, 960, 1200));
    EXPECT_EQ(ops.mid(2 + 6 * 8, 8), blockOps(pr, 800, 1200, 1200, 0, 0, -150));
}

TEST(PalletScheme, PacksDrawnPerLayer)
{
    struct Case {
        const char* name;
        double X, Y, H, a, b, h;
        std::int64_t c, blocks;
    };
    const Case cases[] = {
        { "forty packs", 1200, 800, 1000, 400, 300, 200, 0, 40 },
        { "600 x 700 with 350 x 225: five a layer", 600, 700, 225, 350, 225, 225, 3, 5 },
        { "600 x 700 with 100 x 125: 33 a layer", 600, 700, 250, 100, 125, 125, 4, 66 },
        { "pack taller than the space", 1200, 800, 150, 400, 300, 200, 0, 0 },
    };
    for (const Case& k : cases) {
        RecordingCanvas canvas;
        const SchemeProjection pr = FitSchemeProjection(SchemeWidth, SchemeHeight, k.X, k.Y, k.H);
        const LoadDrawing d = DrawLoadLayers(canvas, pr, k.X, k.Y, k.H, k.a, k.b, k.h, k.c, yellow, SchemeDetail::Full);
        EXPECT_EQ(d.blocks, k.blocks) << k.name;
        EXPECT_EQ(canvas.operations().size(), 8 * k.blocks) << k.name;
    }
    // The forty packs: block B only, crosswise (300 along x, 400 along y), lowest layer first.
    RecordingCanvas canvas;
    const SchemeProjection pr = FitSchemeProjection(SchemeWidth, SchemeHeight, 1200, 800, 1000);
    DrawLoadLayers(canvas, pr, 1200, 800, 1000, 400, 300, 200, 0, yellow, SchemeDetail::Full);
    EXPECT_EQ(canvas.operations().mid(0, 8), blockOps(pr, 0, 0, 800, 300, 400, 1000));
    EXPECT_EQ(canvas.operations().mid(8, 8), blockOps(pr, 0, 400, 800, 300, 800, 1000));
    EXPECT_EQ(canvas.operations().mid(39 * 8, 8), blockOps(pr, 900, 400, 0, 1200, 800, 200));
}

TEST(PalletScheme, CulledPictureEqualsTheFullOne)
{
    struct Case {
        const char* name;
        double X, Y, H, a, b, h;
    };
    const Case cases[] = {
        { "forty packs", 1200, 800, 1000, 400, 300, 200 },
        { "overhang 30", 1230, 800, 1000, 410, 300, 200 },
        { "exchanged 210 x 150", 1200, 810, 1000, 210, 150, 200 },
        { "four groups", 1200, 800, 1800, 350, 225, 90 },
        { "600 x 700, 100 x 125", 600, 700, 1000, 100, 125, 60 },
        { "50 x 50 x 10", 1200, 800, 2000, 50, 50, 10 },
        { "flat packs", 1200, 800, 1600, 300, 200, 25 },
        { "tall narrow load", 300, 200, 1800, 60, 40, 30 },
        { "wide low load", 2400, 1600, 400, 120, 80, 40 },
        { "odd sizes 130 x 70 x 45", 1200, 800, 1200, 130, 70, 45 },
        { "odd sizes 210 x 150 x 33 turned", 800, 1200, 1800, 210, 150, 33 },
        { "odd sizes 91 x 61 x 17", 1200, 1000, 1000, 91, 61, 17 },
    };
    for (const Case& k : cases) {
        const std::int64_t c = FindTwoBlockPattern(k.X, k.Y, k.H, k.a, k.b, k.h).lengthwiseRows;
        LoadDrawing full, culled;
        const QImage want = scheme(k.X, k.Y, k.H, k.a, k.b, k.h, c, SchemeDetail::Full, &full);
        const QImage got = scheme(k.X, k.Y, k.H, k.a, k.b, k.h, c, SchemeDetail::Bounded, &culled);
        EXPECT_FALSE(culled.merged) << k.name;
        EXPECT_LE(culled.blocks, full.blocks) << k.name;
        int differing = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                differing += want.pixel(x, y) != got.pixel(x, y);
        EXPECT_EQ(differing, 0) << k.name << ": " << culled.blocks << " of " << full.blocks << " blocks drawn";
    }
}

TEST(PalletScheme, TinyPacksStayBounded)
{
    // 1.92 billion packs of 1 mm: drawn as the black mass of their outlines.
    LoadDrawing d;
    const QImage image = scheme(1200, 800, 2000, 1, 1, 1, 800, SchemeDetail::Bounded, &d);
    EXPECT_TRUE(d.merged);
    EXPECT_LE(d.blocks, 4);
    // The middle of the load is black, the pallet's deck below it yellow.
    EXPECT_EQ(image.pixel(SchemeWidth / 2, SchemeHeight / 2), qRgb(0, 0, 0));
}

TEST(PalletScheme, TextLines)
{
    RecordingCanvas canvas;
    AddSchemeText(canvas, { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") });
    EXPECT_EQ(canvas.operations(),
        (QStringList { QStringLiteral("brush #ffffff"), QStringLiteral("textOut 5 1 a"),
            QStringLiteral("textOut 5 14 b"), QStringLiteral("textOut 5 27 c"), QStringLiteral("textOut 5 40 d") }));
}

TEST(PalletScheme, AnyLoadIsDrawnInBoundedWork)
{
    struct Case {
        const char* name;
        double X, Y, H, a, b, h;
        std::int64_t c;
    };
    const Case cases[] = {
        { "kilometre cube of 1 mm packs", 1e6, 1e6, 1e6, 1, 1, 1, 1000000 },
        { "more rows than fit", 1200, 800, 2000, 50, 50, 10, 1000000 },
        { "thin layers", 1200, 800, 2000, 400, 300, 0.001, 0 },
        { "negative sides", -1200, -800, 2000, 400, 300, 200, 0 },
        { "negative height", 1200, 800, -2000, 400, 300, 200, 0 },
        { "empty load space", 0, 0, 0, 400, 300, 200, 0 },
        { "huge numbers", 1e300, 1e300, 1e300, 1, 1, 1, 0 },
    };
    for (const Case& k : cases) {
        LoadDrawing d;
        scheme(k.X, k.Y, k.H, k.a, k.b, k.h, k.c, SchemeDetail::Bounded, &d);
        EXPECT_LE(d.blocks, 60000) << k.name;
    }
}

namespace {

// Whether p, slid toward the viewer along (1, 1), runs into q (brute force
// over the slide in half-millimetre steps).
bool runsInto(const PlacedPack& p, const PlacedPack& q)
{
    for (double t = 0.5; t < 5000; t += 0.5)
        if (p.x + t < q.x + q.length && q.x < p.x + p.length + t && p.y + t < q.y + q.width && q.y < p.y + p.width + t)
            return true;
    return false;
}

void expectPaintersOrder(const std::vector<PlacedPack>& packs)
{
    const std::vector<std::size_t> order = PlacedPackDrawingOrder(packs);
    ASSERT_EQ(order.size(), packs.size());
    std::vector<std::size_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        ASSERT_EQ(sorted[i], i);
    // No pack drawn later would have to be hidden by one drawn before it.
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = i + 1; j < order.size(); ++j)
            EXPECT_FALSE(runsInto(packs[order[j]], packs[order[i]])) << order[j] << " before " << order[i];
}

} // namespace

TEST(PalletScheme, PlacedPacksFartherFromTheViewerFirst)
{
    // A long pack in front of a small one at its far end: the small one,
    // though its corner lies farther along x, is drawn first.
    const std::vector<PlacedPack> pair { { 0, 10, 100, 1 }, { 90, 0, 1, 1 } };
    EXPECT_EQ(PlacedPackDrawingOrder(pair), (std::vector<std::size_t> { 1, 0 }));
    expectPaintersOrder(pair);
    expectPaintersOrder(FindBestLayer(1165, 1165, 210, 130).packs);
    expectPaintersOrder(FindBestLayer(42, 39, 9, 4).packs);
    expectPaintersOrder(FindBestLayer(1305, 1302, 242, 191).packs);
    EXPECT_TRUE(PlacedPackDrawingOrder({}).empty());

    // Over a thousand packs: the order comes from a sweep of diagonal lines.
    for (const std::vector<PlacedPack>& many : { TwoBlockLayerPacks(1200, 800, 20, 16, 10),
             TwoBlockLayerPacks(16068, 179829, 179829, 6, 0), FindBestLayer(1305, 1302, 161, 10).packs }) {
        ASSERT_GT(many.size(), 1000u);
        const std::vector<std::size_t> order = PlacedPackDrawingOrder(many);
        ASSERT_EQ(order.size(), many.size());
        std::vector<std::size_t> rank(many.size(), many.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            rank[order[i]] = i;
        for (std::size_t i = 0; i < many.size(); ++i)
            ASSERT_LT(rank[i], many.size());
        // p slid toward the viewer runs into q: the ranges of the slide over
        // which their x and y extents overlap meet above 0; p then comes first.
        int wrong = 0;
        for (std::size_t i = 0; i < many.size(); ++i)
            for (std::size_t j = 0; j < many.size(); ++j) {
                const PlacedPack &p = many[i], &q = many[j];
                const std::int64_t lo = std::max({ q.x - (p.x + p.length), q.y - (p.y + p.width), std::int64_t(0) });
                const std::int64_t hi = std::min(q.x + q.length - p.x, q.y + q.width - p.y);
                wrong += i != j && lo < hi && rank[i] > rank[j];
            }
        EXPECT_EQ(wrong, 0) << many.size() << " packs";
    }
}

TEST(PalletScheme, BetterLayerDrawnLayerByLayer)
{
    PalletPlan plan;
    plan.effectiveLength = 1165;
    plan.effectiveWidth = 1165;
    plan.availableHeight = 1000;
    plan.packsPerLayer = 44;
    const BestLayer layer = FindBestLayer(1165, 1165, 210, 130);
    plan.layerPacks = layer.packs;
    RecordingCanvas canvas;
    const SchemeProjection pr = FitSchemeProjection(SchemeWidth, SchemeHeight, 1165, 1165, 1000);
    const LoadDrawing d = DrawPlacedLayers(canvas, pr, 1000, 250, plan.layerPacks, yellow, SchemeDetail::Full);
    EXPECT_EQ(d.blocks, 4 * 48);
    EXPECT_FALSE(d.approximate);
    // The lowest layer first, in the painter's order.
    const PlacedPack& first = layer.packs[PlacedPackDrawingOrder(layer.packs).front()];
    EXPECT_EQ(canvas.operations().mid(0, 8),
        blockOps(pr, first.x, first.y, 750, first.x + first.length, first.y + first.width, 1000));

    // Thin layers: each pack one column through the load, at most 60000 blocks.
    RecordingCanvas thin;
    const LoadDrawing columns = DrawPlacedLayers(thin, pr, 1000, 0.001, plan.layerPacks, yellow);
    EXPECT_EQ(columns.blocks, 48);
    EXPECT_TRUE(columns.merged);
    EXPECT_EQ(DrawPlacedLayers(thin, pr, 100, 250, plan.layerPacks, yellow).blocks, 0);

    const QImage image = palletSchemePicture(plan, 210, 130, 250, { QStringLiteral("line") });
    ASSERT_EQ(image.size(), QSize(SchemeWidth, SchemeHeight));
    EXPECT_NE(image.pixel(208, 282), qRgb(255, 255, 255));
}

namespace {

QImage placedScheme(
    double X, double Y, double H, double h, const std::vector<PlacedPack>& packs, SchemeDetail detail, LoadDrawing& d)
{
    QImage image = blankPicture(SchemeWidth, SchemeHeight);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    canvas.setPenWidth(1);
    canvas.setPenColor(yellow);
    canvas.setBrushColor(Qt::white);
    const SchemeProjection pr = DrawPalletBase(canvas, SchemeWidth, SchemeHeight, X, Y, H, h, yellow);
    d = DrawPlacedLayers(canvas, pr, H, h, packs, yellow, detail);
    return image;
}

int differingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

} // namespace

// Packs hidden behind the packs in front of them and the layers above, and
// layers that the next one repaints on the same pixels, are left out of the
// better layer's drawing too: the picture stays the same pixel for pixel.
TEST(PalletScheme, CulledPlacedLayersEqualTheFullOnes)
{
    struct Case {
        const char* name;
        double X, Y, H, h;
        std::int64_t a, b;
    };
    const Case cases[] = {
        { "48 packs, 4 layers", 1165, 1165, 1000, 250, 210, 130 },
        { "48 packs, 40 layers", 1165, 1165, 1000, 25, 210, 130 },
        { "48 packs, 100 layers", 1165, 1165, 1000, 10, 210, 130 },
        { "45 packs of 9 x 4", 42, 39, 300, 3, 9, 4 },
        { "57 packs of 8 x 3", 49, 28, 200, 1, 8, 3 },
        { "240 packs", 1200, 800, 1500, 20, 97, 41 },
    };
    for (const Case& k : cases) {
        const BestLayer layer = FindBestLayer(k.X, k.Y, k.a, k.b);
        LoadDrawing full, culled;
        const QImage want = placedScheme(k.X, k.Y, k.H, k.h, layer.packs, SchemeDetail::Full, full);
        const QImage got = placedScheme(k.X, k.Y, k.H, k.h, layer.packs, SchemeDetail::Bounded, culled);
        EXPECT_FALSE(culled.approximate) << k.name;
        EXPECT_LE(culled.blocks, full.blocks) << k.name;
        EXPECT_EQ(differingPixels(want, got), 0)
            << k.name << ": " << culled.blocks << " of " << full.blocks << " blocks drawn";
    }
}

// Loads whose full drawing takes far beyond a frame: one huge pack a layer in
// sixty thousand layers a millimetre thick. The picture is what the eye sees
// (the black of the layers' outlines down the sides, the yellow top) at a
// fraction of the blocks.
TEST(PalletScheme, ThinLayersAreDrawnAsTheirVisibleBands)
{
    LoadDrawing d;
    const QImage culled = scheme(60000, 1000000, 60000, 60000, 1000000, 1, 0, SchemeDetail::Bounded, &d);
    EXPECT_LT(d.blocks, 2000);
    const QImage full = scheme(60000, 1000000, 60000, 60000, 1000000, 1, 0, SchemeDetail::Full);
    EXPECT_EQ(differingPixels(full, culled), 0);

    // 48 placed packs in 500 layers of 2 mm (0.4 pixel): black below the top
    // layer; the full drawing, ten times the time, differs in a few pixels.
    const std::vector<PlacedPack> layer = FindBestLayer(1165, 1165, 210, 130).packs;
    LoadDrawing all;
    const QImage fullLayers = placedScheme(1165, 1165, 1000, 2, layer, SchemeDetail::Full, all);
    const QImage bands = placedScheme(1165, 1165, 1000, 2, layer, SchemeDetail::Bounded, d);
    EXPECT_TRUE(d.approximate);
    EXPECT_LT(d.blocks * 20, all.blocks);
    EXPECT_LT(differingPixels(fullLayers, bands), SchemeWidth * SchemeHeight / 100);

    // Placed packs in layers too many to draw one by one: black below the top.
    const std::vector<PlacedPack> rows = TwoBlockLayerPacks(16068, 179829, 179829, 6, 0);
    ASSERT_GT(rows.size(), 2000u);
    const QImage columns = placedScheme(16068, 179829, 8250, 241, rows, SchemeDetail::Bounded, d);
    EXPECT_TRUE(d.approximate);
    EXPECT_LT(d.blocks, 3 * std::int64_t(rows.size()));
}

namespace {

// The lowest row at or above which a drawn face (a shade of yellow) shows.
int topOfDrawing(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() + 40 < c.red())
                return y;
        }
    return image.height();
}

} // namespace

// The result lines stand above the drawing, however tall the load and however
// many lines there are (the better layer's line wraps into two).
TEST(PalletScheme, TheLinesKeepClearOfThePallet)
{
    PalletLoadInputs in;
    in.packLength = 400;
    in.packWidth = 300;
    in.packHeight = 200;
    in.palletLength = 1200;
    in.palletWidth = 800;
    const QStringList six = { QStringLiteral("Всего в укладке 80 пачек"), QStringLiteral("10 слоёв по 8 пачек"),
        QStringLiteral("Свесы: 0 мм  по длине 0 мм по ширине"), QStringLiteral("Количество поддонов:: 2"),
        QStringLiteral("Найденная раскладка: 8 пачек в слое;"), QStringLiteral("больше не поместится") };
    struct Case {
        const char* name;
        double height;
        QSize size;
        int lines;
    } cases[] = {
        { "tall load, six lines", 2000, QSize(SchemeWidth, SchemeHeight), 6 },
        { "tall load, four lines", 2000, QSize(SchemeWidth, SchemeHeight), 4 },
        { "taller than wide in a low picture", 3000, QSize(SchemeWidth, 300), 6 },
        { "flat load", 400, QSize(SchemeWidth, SchemeHeight), 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        in.maxHeight = c.height;
        const PalletPlan plan = PlanPalletLoad(in);
        const QImage image
            = palletSchemePicture(plan, 400, 300, 200, six.mid(0, c.lines), SchemeDetail::Bounded, c.size);
        // The last line's row ends 13 pixels below its top.
        const int textBottom = 1 + 13 * c.lines;
        EXPECT_GT(topOfDrawing(image), textBottom + 1);
        // The drawing is still there, and still fills most of the height.
        EXPECT_LT(topOfDrawing(image), c.size.height() / 2);
    }
    // Without lines the picture is as it always was: the fit of the whole picture.
    in.maxHeight = 2000;
    const PalletPlan plan = PlanPalletLoad(in);
    const QImage plain
        = palletSchemePicture(plan, 400, 300, 200, {}, SchemeDetail::Bounded, QSize(SchemeWidth, SchemeHeight));
    EXPECT_EQ(plain, scheme(1200, 800, 2000, 400, 300, 200, plan.lengthwiseRows, SchemeDetail::Bounded));
}
