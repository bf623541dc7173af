#include "pallet/pallet_scheme.h"

#include "core/number_rules.h"
#include "drawing/painter_canvas.h"
#include "pallet/pallet_pattern.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>

namespace kvorlan {
namespace {

constexpr std::int64_t kMaxCoordinate = 4000000000000000000LL;

// T(v): truncation toward zero, saturating (no input makes it undefined).
std::int64_t T(long double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= (long double)kMaxCoordinate)
        return kMaxCoordinate;
    if (v <= -(long double)kMaxCoordinate)
        return -kMaxCoordinate;
    return std::int64_t(std::truncl(v));
}

// Truncation toward zero of a long double. Within +-2^62 adding and taking
// away 1.5 * 2^63 rounds to the nearest whole number in the default rounding
// mode (the 64-bit mantissa leaves no fraction), which is then stepped toward
// zero: exact, and free of the control-word switches that truncl and integer
// conversions cost on every call.
long double truncTowardZero(long double v)
{
    if (!(std::fabs(v) < 4.0e18L))
        return std::truncl(v);
    constexpr long double magic = 13835058055282163712.0L; // 1.5 * 2^63
    volatile long double sum = v + magic; // kept in memory: no folding of the pair
    long double r = sum - magic;
    if (v >= 0 && r > v)
        r -= 1;
    else if (v < 0 && r < v)
        r += 1;
    return r;
}

struct Rotation {
    long double cosine, sine;
};

Rotation rotation(long double degrees)
{
    const long double theta = degrees / 180.0L * std::numbers::pi_v<long double>;
    return { std::cos(theta), std::sin(theta) };
}

Point3 rotate(const Point3& p, RotationAxis axis, const Rotation& r)
{
    Point3 out = p;
    if (axis == RotationAxis::X) {
        out.y = r.cosine * p.y + r.sine * p.z;
        out.z = r.cosine * p.z - r.sine * p.y;
    } else {
        out.x = r.cosine * p.x + r.sine * p.z;
        out.z = r.cosine * p.z - r.sine * p.x;
    }
    out.x = truncTowardZero(out.x);
    out.y = truncTowardZero(out.y);
    out.z = truncTowardZero(out.z);
    return out;
}

const std::array<Rotation, 3>& viewRotations()
{
    static const std::array<Rotation, 3> r { rotation(90), rotation(45), rotation(-30) };
    return r;
}

QColor scaled(const QColor& c, long double factor)
{
    const auto part = [factor](int v) { return int(roundHalfEven(v * factor)); };
    return QColor(part(c.red()), part(c.green()), part(c.blue()));
}

QPoint project(const SchemeProjection& pr, std::int64_t x, std::int64_t y, std::int64_t z)
{
    return ProjectToScreen(pr, rotateForScheme(Point3 { (long double)x, (long double)y, (long double)z }));
}

// One group of packs of a layer as a grid drawn outer index by inner index.
struct Box {
    std::int64_t x1, y1, x2, y2;
};

struct Group {
    std::int64_t nOuter = 0, nInner = 0;
    bool outerIsX = true;
    long double stepOuter = 0, stepInner = 0; // mm per index along each loop
    // Footprint of the pack at 0-based (outer, inner).
    Box (*footprint)(const struct Layout&, std::int64_t outer, std::int64_t inner) = nullptr;
};

struct Layout {
    long double X, Y, a, b;
    std::int64_t m, alongB, alongA; // rows of block B; trunc(X/b); trunc(X/a)
};

Box blockB(const Layout& l, std::int64_t i, std::int64_t j)
{
    return { T(i * l.b), T(j * l.a), T((i + 1) * l.b), T((j + 1) * l.a) };
}

Box stripB(const Layout& l, std::int64_t i, std::int64_t j)
{
    const long double x0 = l.alongB * l.b;
    return { T(x0 + j * l.a), T(i * l.b), T(x0 + (j + 1) * l.a), T((i + 1) * l.b) };
}

Box blockA(const Layout& l, std::int64_t i, std::int64_t j)
{
    const long double y0 = l.m * l.a;
    return { T(i * l.a), T(j * l.b + y0), T((i + 1) * l.a), T((j + 1) * l.b + y0) };
}

Box stripA(const Layout& l, std::int64_t i, std::int64_t j)
{
    const long double x0 = l.alongA * l.a;
    const std::int64_t y0 = T(l.m * l.a);
    return { T(x0 + j * l.b), y0 + T(i * l.a), T(x0 + (j + 1) * l.b), y0 + T((i + 1) * l.a) };
}

std::int64_t mulSat(std::int64_t x, std::int64_t y)
{
    std::int64_t r = 0;
    return __builtin_mul_overflow(x, y, &r) ? kMaxCoordinate : r;
}

std::int64_t addSat(std::int64_t x, std::int64_t y)
{
    std::int64_t r = 0;
    return __builtin_add_overflow(x, y, &r) ? kMaxCoordinate : r;
}

// Neighbours needed on each side for a block to be certainly covered: the
// blocks drawn after it within k steps toward the viewer (larger x, larger y,
// the layers above) must reach 5 scale units, so that its outline, which may
// stray a pixel, lies at least 3 pixels inside what they paint.
std::int64_t coverSteps(long double step, long double scale)
{
    if (!(step > 0))
        return kMaxCoordinate;
    const long double k = std::ceil(5.0L * scale / step);
    return k < 1 ? 1 : (k > 1e15L ? kMaxCoordinate : std::int64_t(k));
}

// Blocks a layer keeps after culling; full when the layer has no kz layers above.
std::int64_t keptInGroup(const Group& g, std::int64_t kOuter, std::int64_t kInner, bool layerCulled)
{
    const std::int64_t all = mulSat(g.nOuter, g.nInner);
    if (!layerCulled)
        return all;
    const std::int64_t hidden
        = mulSat(std::max<std::int64_t>(0, g.nOuter - kOuter), std::max<std::int64_t>(0, g.nInner - kInner));
    return all - hidden;
}

// One block of a layer and which of its faces show.
struct LayerBlock {
    Box box;
    bool front, side;
};

// Layers a fraction of a pixel thick: many in a row fall on the same pixels.
// Drawing such a layer and then the one above, which covers every pixel it
// painted with the same colour, leaves the same picture as drawing the one
// above alone; so a layer is left out when it and the next one project every
// corner of their blocks to the same pixels. The stack then costs what its
// height in pixels does.
class LayerPictures {
public:
    LayerPictures(const SchemeProjection& pr, double h, long double scale)
        : pr_(pr)
        , h_(h)
        // Layers three pixels thick or more never coincide: no need to look.
        , thin_(h * 0.87L / scale < 3)
    {
    }

    // The z of the top of layer p (0 for p = 0).
    std::int64_t boundary(std::int64_t p) const { return T(p * (long double)h_); }

    // For each layer boundary k = 0 .. q, the first boundary that projects
    // the blocks' corners to the same pixels as k does. A corner's pixel moves
    // straight down, never back, as z grows, so such boundaries follow one
    // another: each run is found by doubling steps and halving them again.
    // Empty (no layer left out) when the layers are thick or the corners many,
    // or when the runs turn out too short to be worth the looking (past 50000
    // projected corners, a few milliseconds).
    std::vector<std::int64_t> runs(const std::vector<LayerBlock>& blocks, std::int64_t q) const
    {
        std::vector<std::int64_t> first;
        if (!thin_ || blocks.empty() || blocks.size() > 64)
            return first;
        std::vector<std::pair<std::int64_t, std::int64_t>> corners;
        for (const LayerBlock& b : blocks)
            for (const std::int64_t x : { b.box.x1, b.box.x2 })
                for (const std::int64_t y : { b.box.y1, b.box.y2 })
                    corners.emplace_back(x, y);
        std::vector<QPoint> at(corners.size());
        std::size_t looked = 0;
        const auto same = [&](std::int64_t k) {
            looked += corners.size();
            const std::int64_t z = boundary(k);
            for (std::size_t c = 0; c < corners.size(); ++c)
                if (project(pr_, corners[c].first, corners[c].second, z) != at[c])
                    return false;
            return true;
        };
        first.resize(std::size_t(q + 1));
        for (std::int64_t k = 0; k <= q;) {
            if (looked > 50000)
                return {};
            looked += corners.size();
            for (std::size_t c = 0; c < corners.size(); ++c)
                at[c] = project(pr_, corners[c].first, corners[c].second, boundary(k));
            std::int64_t last = k, step = 1;
            while (last + step <= q && same(last + step)) {
                last += step;
                step *= 2;
            }
            for (step /= 2; step >= 1; step /= 2)
                if (last + step <= q && same(last + step))
                    last += step;
            for (std::int64_t m = k; m <= last; ++m)
                first[std::size_t(m)] = k;
            k = last + 1;
        }
        return first;
    }

private:
    const SchemeProjection& pr_;
    double h_;
    bool thin_;
};

// For each pack, whether [x, x + length + margin] x [y, y + width + margin] is
// covered by packs: then the pack and its neighbours toward the viewer form a
// solid that reaches `margin` beyond it. Packs are looked up in square cells
// as large as the largest pack, so each pack costs what its front region holds.
std::vector<char> packedInFront(const std::vector<PlacedPack>& packs, std::int64_t margin)
{
    std::vector<char> covered(packs.size(), 0);
    std::int64_t cell = 1, right = 0, top = 0;
    for (const PlacedPack& p : packs) {
        cell = std::max({ cell, p.length, p.width });
        right = std::max(right, p.x + p.length);
        top = std::max(top, p.y + p.width);
    }
    const std::int64_t columns = right / cell + 1, rows = top / cell + 1;
    // A front region reaching past every pack cannot be covered; a margin
    // of many cells (packs a fraction of a pixel) is not looked at either.
    if (columns * rows > 4 * std::int64_t(packs.size()) + 64 || margin > 64 * cell)
        return covered;
    std::vector<std::vector<std::uint32_t>> cells(std::size_t(columns * rows));
    for (std::size_t i = 0; i < packs.size(); ++i) {
        const PlacedPack& p = packs[i];
        for (std::int64_t r = p.y / cell; r <= (p.y + p.width - 1) / cell; ++r)
            for (std::int64_t c = p.x / cell; c <= (p.x + p.length - 1) / cell; ++c)
                cells[std::size_t(r * columns + c)].push_back(std::uint32_t(i));
    }
    std::vector<std::size_t> seen(packs.size(), packs.size());
    for (std::size_t i = 0; i < packs.size(); ++i) {
        const PlacedPack& p = packs[i];
        const std::int64_t x1 = p.x, y1 = p.y, x2 = p.x + p.length + margin, y2 = p.y + p.width + margin;
        if (x2 > right || y2 > top)
            continue;
        std::int64_t area = 0;
        for (std::int64_t r = y1 / cell; r <= (y2 - 1) / cell; ++r)
            for (std::int64_t c = x1 / cell; c <= (x2 - 1) / cell; ++c)
                for (std::uint32_t k : cells[std::size_t(r * columns + c)]) {
                    if (seen[k] == i)
                        continue;
                    seen[k] = i;
                    const PlacedPack& o = packs[k];
                    const std::int64_t w = std::min(x2, o.x + o.length) - std::max(x1, o.x);
                    const std::int64_t d = std::min(y2, o.y + o.width) - std::max(y1, o.y);
                    if (w > 0 && d > 0)
                        area += w * d;
                }
        covered[i] = area == (x2 - x1) * (y2 - y1);
    }
    return covered;
}

void drawBlockFaces(Canvas& canvas, const SchemeProjection& pr, const QColor& pen, std::int64_t x1, std::int64_t y1,
    std::int64_t z1, std::int64_t x2, std::int64_t y2, std::int64_t z2, bool front, bool side);

// Units of about 10 ns of drawing (measured on QImage): a block's three
// outlined polygons cost 400 (their corners projected, three polygons set up),
// then 1.5 per pixel of their outlines and 0.1
// per pixel they fill.
double blockCost(const Box& box, std::int64_t dz, long double scale)
{
    const double x = double((box.x2 - box.x1) / scale), y = double((box.y2 - box.y1) / scale);
    const double z = double(dz / scale);
    return 400 + 4.8 * (x + y) + 5.25 * z + 0.1 * (0.5 * x * y + 0.61 * (x + y) * z);
}

// The drawing of the load stays within this (about 50 ms); beyond it the
// picture is drawn as the eye sees it (see drawLayers' callers).
constexpr double kDrawBudget = 5'000'000;

// Draws layers q .. 1 (the lowest first): the top kz layers from lists[0], the
// lower ones from lists[1]; a layer is left out when the next one repaints
// every pixel it would paint with the same colour. Draws nothing and returns
// false when that would cost more than `budget`.
bool drawLayers(Canvas& canvas, const SchemeProjection& pr, const QColor& pen, double h, std::int64_t q,
    std::int64_t kz, const std::array<std::vector<LayerBlock>, 2>& lists, bool skipIdentical, double budget,
    LoadDrawing& result)
{
    const LayerPictures pictures(pr, h, skipIdentical ? pr.scale : 1e-30L);
    std::array<double, 2> listCost {};
    std::array<std::vector<std::int64_t>, 2> runs;
    for (std::size_t k = 0; k < 2; ++k) {
        for (const LayerBlock& b : lists[k])
            listCost[k] += blockCost(b.box, pictures.boundary(1), pr.scale);
        runs[k] = pictures.runs(lists[k], q);
    }
    std::vector<std::int64_t> drawn;
    double cost = 0;
    for (std::int64_t p = q; p >= 1; --p) {
        // Layer p lies between boundaries p - 1 and p, the next one drawn
        // (above it) between p - 2 and p - 1.
        const bool culled = p > kz;
        const std::vector<std::int64_t>& run = runs[culled ? 1 : 0];
        if (p > 1 && (p - 1 > kz) == culled && !run.empty() && run[std::size_t(p)] == run[std::size_t(p - 2)])
            continue;
        cost += listCost[culled ? 1 : 0];
        if (cost > budget)
            return false;
        drawn.push_back(p);
    }
    for (const std::int64_t p : drawn) {
        const std::int64_t z1 = pictures.boundary(p - 1), z2 = pictures.boundary(p);
        for (const LayerBlock& b : lists[p > kz ? 1 : 0]) {
            drawBlockFaces(canvas, pr, pen, b.box.x1, b.box.y1, z1, b.box.x2, b.box.y2, z2, b.front, b.side);
            ++result.blocks;
        }
    }
    return true;
}

// Layers a pixel thick or less show their front and side faces as the black
// of their outlines: drawn as black columns below the top layer, which is
// drawn as it is (false when even that is beyond the budget).
bool drawThinLayers(Canvas& canvas, const SchemeProjection& pr, const QColor& pen, double h, std::int64_t q,
    const std::vector<Box>& columns, const std::vector<LayerBlock>& top, LoadDrawing& result)
{
    double cost = 0;
    for (const LayerBlock& b : top)
        cost += blockCost(b.box, T((long double)h), pr.scale);
    if (cost > kDrawBudget)
        return false;
    result.approximate = true;
    const std::int64_t zTop = T((long double)h), zLoad = T(q * (long double)h);
    if (q > 1)
        for (const Box& c : columns) {
            DrawShadedBlock(canvas, pr, Qt::black, c.x1, c.y1, zTop, c.x2, c.y2, zLoad);
            ++result.blocks;
        }
    canvas.setPenColor(pen);
    const std::array<std::vector<LayerBlock>, 2> lists { top, {} };
    return drawLayers(canvas, pr, pen, h, 1, 1, lists, false, kDrawBudget, result);
}

bool isThin(double h, long double scale) { return h * 0.87L / scale <= 1.5L; }

// Blocks drawn at most (a few microseconds each): first with the margin that
// keeps the picture pixel-exact, then with the nearest neighbours alone.
constexpr std::int64_t kBlockBudget = 40000;
constexpr std::int64_t kApproximateBudget = 60000;

} // namespace

Point3 RotateAboutAxis(const Point3& p, RotationAxis axis, long double degrees)
{
    return rotate(p, axis, rotation(degrees));
}

Point3 rotateForScheme(const Point3& model)
{
    const auto& r = viewRotations();
    return rotate(rotate(rotate(model, RotationAxis::X, r[0]), RotationAxis::Y, r[1]), RotationAxis::X, r[2]);
}

QPoint ProjectToScreen(const SchemeProjection& pr, const Point3& p)
{
    const auto pixel = [](long double v) {
        if (std::isnan(v))
            return 0;
        return int(std::clamp(truncTowardZero(v), -1.0e9L, 1.0e9L));
    };
    return QPoint(pixel(pr.offsetX + p.x / pr.scale), pixel(pr.offsetY + p.y / pr.scale));
}

SchemeProjection FitSchemeProjection(int width, int height, double X, double Y, double H)
{
    const long double x = X, y = Y, h = H;
    const std::array<Point3, 8> corners { Point3 { 0, 0, 0 }, Point3 { 0, 0, h }, Point3 { x, 0, h },
        Point3 { x, 0, 0 }, Point3 { 0, y, 0 }, Point3 { 0, y, h }, Point3 { x, y, h }, Point3 { x, y, 0 } };
    const Point3 first = rotateForScheme(corners[0]);
    long double minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
    for (const Point3& corner : corners) {
        const Point3 r = rotateForScheme(corner);
        minX = std::min(minX, r.x);
        maxX = std::max(maxX, r.x);
        minY = std::min(minY, r.y);
        maxY = std::max(maxY, r.y);
    }
    const long double sx = std::fabs(maxX - minX) / width;
    const long double sy = std::fabs(maxY - minY) / height;
    SchemeProjection pr;
    pr.scale = (sy >= sx ? sy : sx) * 1.3L;
    // A load space that projects to a single point would divide by zero.
    if (!(pr.scale > 0) || !std::isfinite(pr.scale))
        pr.scale = 1;
    pr.offsetX = (width - (maxX - minX) / pr.scale) / 2 - minX / pr.scale;
    pr.offsetY = (height - (maxY - minY) / pr.scale) / 2 - minY / pr.scale;
    return pr;
}

namespace {

// DrawShadedBlock with the front face (y = y2) or the side face (x = x2) left
// out when the pack drawn after it in the same layer lies against all of it.
void drawBlockFaces(Canvas& canvas, const SchemeProjection& pr, const QColor& pen, std::int64_t x1, std::int64_t y1,
    std::int64_t z1, std::int64_t x2, std::int64_t y2, std::int64_t z2, bool front, bool side)
{
    // The shades of the last pen, kept: blocks come by the thousand in one colour.
    struct Shades {
        QRgb pen;
        QColor light, dark;
    };
    static thread_local Shades shades { pen.rgb(), scaled(pen, 0.75L), scaled(pen, 0.5L) };
    if (shades.pen != pen.rgb())
        shades = Shades { pen.rgb(), scaled(pen, 0.75L), scaled(pen, 0.5L) };
    const QPoint v3 = project(pr, x2, y1, z1), v4 = project(pr, x1, y2, z1), v7 = project(pr, x2, y2, z1);
    const QPoint v6 = (front || side) ? project(pr, x2, y2, z2) : QPoint();
    canvas.setPenColor(Qt::black);
    if (front) {
        canvas.setBrushColor(shades.light);
        canvas.polygon({ v4, project(pr, x1, y2, z2), v6, v7 });
    }
    if (side) {
        canvas.setBrushColor(shades.dark);
        canvas.polygon({ v7, v6, project(pr, x2, y1, z2), v3 });
    }
    canvas.setBrushColor(pen);
    canvas.polygon({ project(pr, x1, y1, z1), v4, v7, v3 });
    canvas.setPenColor(pen);
}

} // namespace

void DrawShadedBlock(Canvas& canvas, const SchemeProjection& pr, const QColor& pen, std::int64_t x1, std::int64_t y1,
    std::int64_t z1, std::int64_t x2, std::int64_t y2, std::int64_t z2)
{
    drawBlockFaces(canvas, pr, pen, x1, y1, z1, x2, y2, z2, true, true);
}

SchemeProjection DrawPalletBase(
    Canvas& canvas, int width, int height, double X, double Y, double H, double h, const QColor& pen)
{
    canvas.setBrushColor(Qt::white);
    canvas.fillRect(0, 0, width, height);
    const SchemeProjection pr = FitSchemeProjection(width, height, X, Y, H);
    const long double x = X, y = Y;
    const std::int64_t q = h != 0 ? T((long double)H / h) : 0;
    const std::int64_t lo = T(roundHalfEven((long double)H - (long double)h * q));
    const std::int64_t zTop = T(H) - lo;
    const std::int64_t zBottom = T(H) + 150 - lo;
    const std::int64_t tX = T(x), tY = T(y);
    DrawShadedBlock(canvas, pr, pen, tX, tY, zBottom, 0, T(0.8L * y), zTop);
    DrawShadedBlock(canvas, pr, pen, tX, tY, zBottom, T(0.2L * x), T(0.2L * y), zTop);
    DrawShadedBlock(canvas, pr, pen, tX, tY, zBottom, tX, T(0.8L * y), zTop);
    DrawShadedBlock(canvas, pr, pen, tX, tY, zBottom, T(0.8L * x), tY, zTop);
    DrawShadedBlock(canvas, pr, pen, tX, T(0.2L * y), zBottom, tX, 0, zTop);
    DrawShadedBlock(canvas, pr, pen, T(0.2L * x), tY, zBottom, 0, tY, zTop);
    DrawShadedBlock(canvas, pr, pen, tX, tY, zTop, 0, 0, -lo);
    return pr;
}

LoadDrawing DrawLoadLayers(Canvas& canvas, const SchemeProjection& pr, double X, double Y, double H, double a, double b,
    double h, std::int64_t c, const QColor& pen, SchemeDetail detail)
{
    LoadDrawing result;
    if (!(a != 0 && b != 0 && h != 0))
        return result;
    Layout l { X, Y, a, b, 0, 0, 0 };
    l.m = T((l.Y - (long double)c * l.b) / l.a);
    const std::int64_t q = T((long double)H / h);
    if (q < 1)
        return result;
    l.alongB = T(l.X / l.b);
    l.alongA = T(l.X / l.a);
    const long double rb = l.X - l.alongB * l.b;
    const long double ra = l.X - l.alongA * l.a;

    // A loop from 1 to a count below 1 draws nothing: such counts are 0 here,
    // so that the block tally below never mixes in negative numbers.
    const auto count = [](std::int64_t n) { return std::max<std::int64_t>(0, n); };
    const std::array<Group, 4> groups {
        Group { count(l.alongB), count(l.m), true, l.b, l.a, blockB },
        Group { count(T(l.m * l.a / l.b)), count(T(rb / l.a)), false, l.b, l.a, stripB },
        Group { count(l.alongA), count(T((l.Y - l.m * l.a) / l.b)), true, l.a, l.b, blockA },
        Group { count(T((l.Y - l.m * l.a) / l.a)), count(T(ra / l.b)), false, l.a, l.b, stripA },
    };

    const auto drawBox = [&](const Box& box, std::int64_t z1, std::int64_t z2) {
        DrawShadedBlock(canvas, pr, pen, box.x1, box.y1, z1, box.x2, box.y2, z2);
        ++result.blocks;
    };

    if (detail == SchemeDetail::Full) {
        for (std::int64_t p = q; p >= 1; --p) {
            const std::int64_t z1 = T((p - 1) * (long double)h), z2 = T(p * (long double)h);
            for (const Group& g : groups)
                for (std::int64_t o = 0; o < g.nOuter && g.nInner > 0; ++o)
                    for (std::int64_t i = 0; i < g.nInner; ++i)
                        drawBox(g.footprint(l, o, i), z1, z2);
        }
        return result;
    }

    // A block is certainly covered when the packs drawn after it - the ones
    // at larger x and y of its own group up to kx, ky steps and the kz layers
    // above - all exist: together they form a solid whose outline encloses the
    // block's with a margin of several pixels.
    const long double scale = pr.scale;
    std::int64_t kz = 1;
    std::array<std::int64_t, 4> kOuter {}, kInner {};
    const auto keptBlocks = [&](bool withMargin) {
        kz = withMargin ? coverSteps(h, scale) : 1;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            kOuter[g] = withMargin ? coverSteps(groups[g].stepOuter, scale) : 1;
            kInner[g] = withMargin ? coverSteps(groups[g].stepInner, scale) : 1;
        }
        const std::int64_t fullLayers = std::min(q, kz);
        std::int64_t kept = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const Group& gr = groups[g];
            kept = addSat(kept, mulSat(fullLayers, keptInGroup(gr, kOuter[g], kInner[g], false)));
            kept = addSat(kept, mulSat(q - fullLayers, keptInGroup(gr, kOuter[g], kInner[g], true)));
        }
        return kept;
    };
    std::int64_t kept = keptBlocks(true);
    // Packs of a few pixels: the nearest neighbours alone already cover a block
    // in the model; the margin is what keeps every last pixel identical, and
    // without it the picture differs at most in scattered outline pixels.
    if (kept > kBlockBudget) {
        kept = keptBlocks(false);
        result.approximate = true;
    }

    if (kept <= (result.approximate ? kApproximateBudget : kBlockBudget)) {
        // The blocks of a layer in drawing order: all of them in the top kz
        // layers, the uncovered ones below.
        std::array<std::vector<LayerBlock>, 2> lists;
        for (int culled = 0; culled < 2; ++culled) {
            if (culled && q <= kz)
                continue;
            for (std::size_t g = 0; g < groups.size(); ++g) {
                const Group& gr = groups[g];
                if (gr.nOuter <= 0 || gr.nInner <= 0)
                    continue;
                for (std::int64_t o = 0; o < gr.nOuter; ++o) {
                    std::int64_t first = 0;
                    if (culled && o + kOuter[g] < gr.nOuter)
                        first = std::max<std::int64_t>(0, gr.nInner - kInner[g]);
                    for (std::int64_t i = first; i < gr.nInner; ++i) {
                        const bool lastOuter = o + 1 == gr.nOuter, lastInner = i + 1 == gr.nInner;
                        lists[std::size_t(culled)].push_back({ gr.footprint(l, o, i),
                            gr.outerIsX ? lastInner : lastOuter, gr.outerIsX ? lastOuter : lastInner });
                    }
                }
            }
        }
        if (drawLayers(canvas, pr, pen, h, q, kz, lists, true, kDrawBudget, result))
            return result;
        if (isThin(h, scale)) {
            std::vector<Box> columns;
            for (const Group& g : groups)
                if (g.nOuter > 0 && g.nInner > 0) {
                    const Box first = g.footprint(l, 0, 0), last = g.footprint(l, g.nOuter - 1, g.nInner - 1);
                    columns.push_back({ first.x1, first.y1, last.x2, last.y2 });
                }
            // The top layer is one of the kz drawn whole.
            if (drawThinLayers(canvas, pr, pen, h, q, columns, lists[0], result))
                return result;
        }
    }

    // Packs of a couple of pixels or less: their outlines, a pixel wide, cover
    // nearly every pixel of the load, which shows as a black mass with a few
    // yellow specks. Each group is drawn as one black block through all layers.
    result.merged = true;
    result.approximate = true;
    const std::int64_t zLoad = T(q * (long double)h);
    for (const Group& g : groups) {
        if (g.nOuter <= 0 || g.nInner <= 0)
            continue;
        const Box first = g.footprint(l, 0, 0);
        const Box last = g.footprint(l, g.nOuter - 1, g.nInner - 1);
        DrawShadedBlock(canvas, pr, Qt::black, first.x1, first.y1, 0, last.x2, last.y2, zLoad);
        ++result.blocks;
    }
    canvas.setPenColor(pen);
    return result;
}

LoadDrawing DrawPalletScheme(Canvas& canvas, int width, int height, double X, double Y, double H, double a, double b,
    double h, std::int64_t c, const QColor& pen, SchemeDetail detail)
{
    const SchemeProjection pr = DrawPalletBase(canvas, width, height, X, Y, H, h, pen);
    return DrawLoadLayers(canvas, pr, X, Y, H, a, b, h, c, pen, detail);
}

std::vector<std::size_t> PlacedPackDrawingOrder(const std::vector<PlacedPack>& packs)
{
    // Pack p runs into pack q when slid by t > 0 along (1, 1): the open
    // ranges of t over which their x and their y extents overlap meet above 0.
    // For disjoint rectangles this relation has no cycle, so the sort below
    // always places every pack.
    const auto runsInto = [](const PlacedPack& p, const PlacedPack& q) {
        const std::int64_t lo = std::max({ q.x - (p.x + p.length), q.y - (p.y + p.width), std::int64_t(0) });
        const std::int64_t hi = std::min(q.x + q.length - p.x, q.y + q.width - p.y);
        return lo < hi;
    };
    const std::size_t n = packs.size();
    std::vector<std::vector<std::size_t>> after(n);
    std::vector<std::size_t> waitingFor(n, 0);
    const auto mustPrecede = [&](std::size_t i, std::size_t j) {
        after[i].push_back(j);
        ++waitingFor[j];
    };
    if (n <= 1000) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                if (i != j && runsInto(packs[i], packs[j]))
                    mustPrecede(i, j);
    } else {
        // Many packs: only the neighbours along each diagonal line x - y = d.
        // Packs crossing such a line lie on it one after another, nearer the
        // viewer as x + y grows, and keep that order while the line sweeps
        // across (they do not overlap); whoever runs into whom is then implied
        // by the pairs that are next to each other at some point of the sweep.
        struct Event {
            std::int64_t d;
            bool enters;
            std::size_t pack;
        };
        std::vector<Event> events;
        for (std::size_t i = 0; i < n; ++i) {
            const PlacedPack& p = packs[i];
            events.push_back({ p.x - (p.y + p.width), true, i });
            events.push_back({ p.x + p.length - p.y, false, i });
        }
        // At one d, packs leave (their open range ends) before others enter.
        std::sort(events.begin(), events.end(), [](const Event& e, const Event& f) {
            return e.d != f.d ? e.d < f.d : (e.enters != f.enters ? !e.enters : e.pack < f.pack);
        });
        // Twice the y where the line x - y = D/2 enters pack i (D odd: between
        // whole millimetres, where no corner lies).
        std::int64_t D = 0;
        const auto entry = [&](std::size_t i) { return std::max(2 * packs[i].y, 2 * packs[i].x - D); };
        const auto nearer = [&](std::size_t i, std::size_t j) {
            const std::int64_t ei = entry(i), ej = entry(j);
            return ei != ej ? ei < ej : i < j;
        };
        std::set<std::size_t, decltype(nearer)> crossing(nearer);
        std::vector<std::set<std::size_t, decltype(nearer)>::iterator> where(n, crossing.end());
        for (const Event& e : events) {
            if (!e.enters) {
                const auto it = where[e.pack];
                if (it == crossing.end())
                    continue;
                const auto next = std::next(it);
                if (it != crossing.begin() && next != crossing.end())
                    mustPrecede(*std::prev(it), *next);
                crossing.erase(it);
                where[e.pack] = crossing.end();
                continue;
            }
            D = 2 * e.d + 1;
            const auto [it, added] = crossing.insert(e.pack);
            if (!added)
                continue;
            where[e.pack] = it;
            if (it != crossing.begin())
                mustPrecede(*std::prev(it), e.pack);
            if (std::next(it) != crossing.end())
                mustPrecede(e.pack, *std::next(it));
        }
    }
    std::vector<std::size_t> order, ready;
    for (std::size_t i = n; i-- > 0;)
        if (waitingFor[i] == 0)
            ready.push_back(i);
    while (!ready.empty()) {
        const std::size_t i = ready.back();
        ready.pop_back();
        order.push_back(i);
        for (std::size_t j : after[i])
            if (--waitingFor[j] == 0)
                ready.push_back(j);
    }
    // Overlapping packs (never produced by the search) could leave some out.
    for (std::size_t i = 0; i < n && order.size() < n; ++i)
        if (waitingFor[i] != 0)
            order.push_back(i);
    return order;
}

LoadDrawing DrawPlacedLayers(Canvas& canvas, const SchemeProjection& pr, double H, double h,
    const std::vector<PlacedPack>& packs, const QColor& pen, SchemeDetail detail)
{
    LoadDrawing result;
    if (!(h > 0) || packs.empty())
        return result;
    const std::int64_t q = T((long double)H / h);
    if (q < 1)
        return result;
    const std::vector<std::size_t> order = PlacedPackDrawingOrder(packs);
    // Too many blocks: each pack as one column through the whole load.
    const auto drawColumns = [&] {
        result.approximate = true;
        result.merged = true;
        const std::int64_t zLoad = T(q * (long double)h);
        for (std::size_t i : order) {
            const PlacedPack& p = packs[i];
            DrawShadedBlock(canvas, pr, pen, p.x, p.y, 0, p.x + p.length, p.y + p.width, zLoad);
            ++result.blocks;
        }
        return result;
    };
    if (q > kApproximateBudget / std::int64_t(packs.size()))
        return drawColumns();
    // Below the top kz layers, a pack whose front (toward larger x and y) is
    // packed solid a few pixels deep is hidden by what is drawn after it: the
    // packs in front of it and the layers above.
    const std::int64_t kz = detail == SchemeDetail::Full ? q : coverSteps(h, pr.scale);
    const std::vector<char> hidden = kz < q ? packedInFront(packs, T(std::ceil(5.0L * pr.scale))) : std::vector<char>();
    std::array<std::vector<LayerBlock>, 2> lists;
    for (std::size_t i : order) {
        const PlacedPack& p = packs[i];
        const LayerBlock block { Box { p.x, p.y, p.x + p.length, p.y + p.width }, true, true };
        lists[0].push_back(block);
        if (kz < q && !hidden[i])
            lists[1].push_back(block);
    }
    const bool full = detail == SchemeDetail::Full;
    if (drawLayers(canvas, pr, pen, h, q, kz, lists, !full, full ? 1e300 : kDrawBudget, result))
        return result;
    if (isThin(h, pr.scale)) {
        std::vector<Box> columns;
        for (const LayerBlock& b : lists[0])
            columns.push_back(b.box);
        if (drawThinLayers(canvas, pr, pen, h, q, columns, lists[0], result))
            return result;
    }
    return drawColumns();
}

void AddSchemeText(Canvas& canvas, const QStringList& lines)
{
    canvas.setBrushColor(Qt::white);
    static constexpr int rows[] = { 1, 14, 27, 40, 53, 66 };
    for (int i = 0; i < lines.size() && i < 6; ++i)
        canvas.textOut(5, rows[i], lines.at(i));
}

QStringList wrapSchemeLines(Canvas& canvas, const QStringList& lines, int width)
{
    QStringList wrapped;
    for (const QString& line : lines) {
        if (canvas.textWidth(line) <= width - 10) {
            wrapped.append(line);
            continue;
        }
        // The better layer's line: its verdict goes on a row of its own.
        const qsizetype cut = line.lastIndexOf(QStringLiteral("; "));
        if (cut <= 0) {
            wrapped.append(line);
            continue;
        }
        wrapped.append(line.left(cut + 1));
        wrapped.append(line.mid(cut + 2));
    }
    return wrapped;
}

QImage palletSchemePicture(
    const PalletPlan& plan, double a, double b, double h, const QStringList& lines, SchemeDetail detail, QSize size)
{
    QImage image = blankPicture(size.width(), size.height());
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    const QStringList text = lines.isEmpty() ? QStringList() : wrapSchemeLines(canvas, lines, size.width());
    // The lines get a band of their own at the top, and the pallet is fitted
    // into the rest, so that no line runs over the load or the pallet. A
    // picture too low for both keeps the whole height for the pallet.
    int band = 0;
    if (!text.isEmpty()) {
        const int shown = int(std::min<qsizetype>(text.size(), 6));
        band = 1 + 13 * shown + 4;
        if (size.height() - band < size.height() / 2)
            band = 0;
    }
    painter.save();
    painter.translate(0, band);
    canvas.setPenWidth(1);
    const QColor yellow(255, 255, 0);
    canvas.setPenColor(yellow);
    canvas.setBrushColor(Qt::white);
    const int width = size.width(), height = size.height() - band;
    if (plan.layerPacks.empty()) {
        DrawPalletScheme(canvas, width, height, plan.effectiveLength, plan.effectiveWidth, plan.availableHeight, a, b,
            h, plan.lengthwiseRows, yellow, detail);
    } else {
        const SchemeProjection pr = DrawPalletBase(
            canvas, width, height, plan.effectiveLength, plan.effectiveWidth, plan.availableHeight, h, yellow);
        DrawPlacedLayers(canvas, pr, plan.availableHeight, h, plan.layerPacks, yellow);
    }
    painter.restore();
    if (!text.isEmpty())
        AddSchemeText(canvas, text);
    painter.end();
    return image;
}

} // namespace kvorlan
