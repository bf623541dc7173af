#include "pallet/best_layer.h"

#include "pallet/pallet_pattern.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kvorlan {
namespace {

// Raster points beyond this many (huge areas of tiny packs) are not searched.
constexpr std::size_t kMaxRasterPoints = 600;

std::int64_t wholeMillimetres(double v)
{
    if (!(v > 0))
        return 0;
    return v >= MaxPalletDimension ? std::int64_t(MaxPalletDimension) : std::int64_t(std::floor(v));
}

// All combinations r*a + s*b (r, s >= 0) not above limit, ascending, 0 first.
std::vector<std::int64_t> rasterPoints(std::int64_t limit, std::int64_t a, std::int64_t b, std::size_t most)
{
    std::vector<char> reachable(std::size_t(limit) + 1, 0);
    std::vector<std::int64_t> points;
    reachable[0] = 1;
    for (std::int64_t v = 0; v <= limit; ++v) {
        if (v >= a && reachable[std::size_t(v - a)])
            reachable[std::size_t(v)] = 1;
        if (v >= b && reachable[std::size_t(v - b)])
            reachable[std::size_t(v)] = 1;
        if (reachable[std::size_t(v)]) {
            points.push_back(v);
            if (points.size() > most)
                break;
        }
    }
    return points;
}

std::int64_t largestCombination(std::int64_t limit, std::int64_t a, std::int64_t b)
{
    // r*a + s*b <= limit with the largest value: try every count of the longer side.
    const std::int64_t big = std::max(a, b), small = std::min(a, b);
    std::int64_t best = 0;
    for (std::int64_t r = 0; r * big <= limit && r <= 100000; ++r)
        best = std::max(best, r * big + (limit - r * big) / small * small);
    return best;
}

enum class Kind : std::uint8_t { Empty, Lengthwise, Crosswise, Vertical, Horizontal, Pinwheel, MirrorPinwheel };

struct Node {
    std::int32_t count = -1; // -1: not solved yet
    Kind kind = Kind::Empty;
    std::uint16_t p[4] {}; // raster indices of the cuts
};

class Search {
public:
    Search(std::vector<std::int64_t> points, std::int64_t a, std::int64_t b,
        std::chrono::steady_clock::time_point deadline)
        : P(std::move(points))
        , n(P.size())
        , a(a)
        , b(b)
        , deadline(deadline)
        , nodes(n * n)
        , upperTable(n * n)
        , gaps(n * n)
    {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                upperTable[i * n + j] = bound(i, j);
                gaps[i * n + j] = std::uint16_t(j >= i ? reduce(P[j] - P[i]) : 0);
            }
    }

    bool timedOut = false;

    // Index of the largest raster point not above v.
    std::size_t reduce(std::int64_t v) const
    {
        return std::size_t(std::upper_bound(P.begin(), P.end(), v) - P.begin()) - 1;
    }

    // The bound of a rectangle whose sides are raster points already. Below
    // 2^31: the sides are at most 600 times the pack's shorter side.
    std::int32_t bound(std::size_t i, std::size_t j) const
    {
        const std::int64_t w = P[i], h = P[j];
        const std::int64_t waste = std::max(BarWaste(w, h, a), BarWaste(w, h, b));
        return std::int32_t(std::max<std::int64_t>(0, (w * h - waste) / (a * b)));
    }

    std::int32_t solve(std::size_t i, std::size_t j)
    {
        if (i > j)
            std::swap(i, j);
        Node& stored = nodes[i * n + j];
        if (stored.count >= 0)
            return stored.count;
        const std::int64_t w = P[i], h = P[j];
        const std::int32_t upper = upperOf(i, j);
        Node best;
        const std::int64_t along = (w / a) * (h / b), across = (w / b) * (h / a);
        best.count = std::int32_t(std::max(along, across));
        best.kind = best.count == 0 ? Kind::Empty : (along >= across ? Kind::Lengthwise : Kind::Crosswise);
        if (best.count < upper && !expired())
            improve(i, j, w, h, upper, best);
        nodes[i * n + j] = best;
        return best.count;
    }

    // Appends the packs of the solved rectangle P[i] x P[j] placed at (x0, y0).
    void emit(std::size_t i, std::size_t j, std::int64_t x0, std::int64_t y0, std::vector<PlacedPack>& out)
    {
        if (i > j) {
            std::vector<PlacedPack> turned;
            emit(j, i, 0, 0, turned);
            for (const PlacedPack& p : turned)
                out.push_back({ x0 + p.y, y0 + p.x, p.width, p.length });
            return;
        }
        const Node& node = nodes[i * n + j];
        const std::int64_t w = P[i], h = P[j];
        switch (node.kind) {
        case Kind::Empty:
            return;
        case Kind::Lengthwise:
        case Kind::Crosswise: {
            const std::int64_t l = node.kind == Kind::Lengthwise ? a : b;
            const std::int64_t d = node.kind == Kind::Lengthwise ? b : a;
            for (std::int64_t y = 0; y + d <= h; y += d)
                for (std::int64_t x = 0; x + l <= w; x += l)
                    out.push_back({ x0 + x, y0 + y, l, d });
            return;
        }
        case Kind::Vertical: {
            const std::int64_t x1 = P[node.p[0]];
            emit(node.p[0], j, x0, y0, out);
            emit(reduce(w - x1), j, x0 + x1, y0, out);
            return;
        }
        case Kind::Horizontal: {
            const std::int64_t y1 = P[node.p[0]];
            emit(i, node.p[0], x0, y0, out);
            emit(i, reduce(h - y1), x0, y0 + y1, out);
            return;
        }
        case Kind::Pinwheel:
        case Kind::MirrorPinwheel: {
            const std::int64_t x1 = P[node.p[0]], x2 = P[node.p[1]], y1 = P[node.p[2]], y2 = P[node.p[3]];
            for (const Block& block : blocks(node.kind, w, h, x1, x2, y1, y2))
                emit(reduce(block.w), reduce(block.h), x0 + block.x, y0 + block.y, out);
            return;
        }
        }
    }

private:
    struct Block {
        std::int64_t x, y, w, h;
    };

    // The five blocks of a pinwheel with cuts x1 < x2 and y1 < y2: four
    // around the centre block, turning one way or (mirrored) the other.
    static std::array<Block, 5> blocks(
        Kind kind, std::int64_t w, std::int64_t h, std::int64_t x1, std::int64_t x2, std::int64_t y1, std::int64_t y2)
    {
        const Block centre { x1, y1, x2 - x1, y2 - y1 };
        if (kind == Kind::Pinwheel)
            return { Block { 0, 0, x1, y2 }, Block { x1, 0, w - x1, y1 }, Block { x2, y1, w - x2, h - y1 },
                Block { 0, y2, x2, h - y2 }, centre };
        return { Block { 0, 0, x2, y1 }, Block { x2, 0, w - x2, y2 }, Block { x1, y2, w - x1, h - y2 },
            Block { 0, y1, x1, h - y1 }, centre };
    }

    bool expired()
    {
        if (timedOut)
            return true;
        if (++ticks % 256 == 0 || ticks == 1)
            timedOut = std::chrono::steady_clock::now() >= deadline;
        return timedOut;
    }

    void improve(std::size_t i, std::size_t j, std::int64_t w, std::int64_t h, std::int32_t upper, Node& best)
    {
        // Straight cuts: the first part no larger than the second.
        for (std::size_t k = 1; k < n && 2 * P[k] <= w; ++k) {
            const std::size_t rest = reduce(w - P[k]);
            if (upperOf(k, j) + upperOf(rest, j) <= best.count)
                continue;
            if (expired())
                return;
            const std::int32_t v = solve(k, j) + solve(rest, j);
            if (v > best.count) {
                best = Node { v, Kind::Vertical, { std::uint16_t(k), 0, 0, 0 } };
                if (v >= upper)
                    return;
            }
        }
        for (std::size_t k = 1; k < n && 2 * P[k] <= h; ++k) {
            const std::size_t rest = reduce(h - P[k]);
            if (upperOf(i, k) + upperOf(i, rest) <= best.count)
                continue;
            if (expired())
                return;
            const std::int32_t v = solve(i, k) + solve(i, rest);
            if (v > best.count) {
                best = Node { v, Kind::Horizontal, { std::uint16_t(k), 0, 0, 0 } };
                if (v >= upper)
                    return;
            }
        }
        // The pinwheel: the four outer blocks need room for a pack, so each cut
        // lies at least the pack's shorter side from the edges; the centre
        // block may be too small for any.
        const std::int64_t s = std::min(a, b);
        std::vector<std::uint16_t> restW, restH; // reduce(w - P[k]), reduce(h - P[k])
        for (std::size_t k = 0; k < n && P[k] <= w; ++k)
            restW.push_back(std::uint16_t(reduce(w - P[k])));
        for (std::size_t k = 0; k < n && P[k] <= h; ++k)
            restH.push_back(std::uint16_t(reduce(h - P[k])));
        for (std::size_t k1 = 1; k1 < n && P[k1] + s < w; ++k1)
            for (std::size_t k2 = k1 + 1; k2 < n && P[k2] + s <= w; ++k2) {
                const std::size_t wr1 = restW[k1], wr2 = restW[k2], wc = gap(k1, k2);
                for (std::size_t l1 = 1; l1 < n && P[l1] + s < h; ++l1)
                    for (std::size_t l2 = l1 + 1; l2 < n && P[l2] + s <= h; ++l2) {
                        const std::size_t hr1 = restH[l1], hr2 = restH[l2], hc = gap(l1, l2);
                        const std::int32_t centre = upperOf(wc, hc);
                        const std::array<std::array<std::size_t, 8>, 2> sides { {
                            { k1, l2, wr1, l1, wr2, hr1, k2, hr2 },
                            { k2, l1, wr2, l2, wr1, hr2, k1, hr1 },
                        } };
                        for (int m = 0; m < 2; ++m) {
                            const auto& q = sides[std::size_t(m)];
                            const std::int32_t sum = centre + upperOf(q[0], q[1]) + upperOf(q[2], q[3])
                                + upperOf(q[4], q[5]) + upperOf(q[6], q[7]);
                            if (sum <= best.count)
                                continue;
                            if (expired())
                                return;
                            const std::int32_t v = solve(wc, hc) + solve(q[0], q[1]) + solve(q[2], q[3])
                                + solve(q[4], q[5]) + solve(q[6], q[7]);
                            if (v > best.count) {
                                best = Node { v, m == 0 ? Kind::Pinwheel : Kind::MirrorPinwheel,
                                    { std::uint16_t(k1), std::uint16_t(k2), std::uint16_t(l1), std::uint16_t(l2) } };
                                if (v >= upper)
                                    return;
                            }
                        }
                    }
            }
    }

    // The bound of P[i] x P[j], from the table filled at the start.
    std::int32_t upperOf(std::size_t i, std::size_t j) const { return upperTable[i * n + j]; }
    // reduce(P[k2] - P[k1]), from the table filled at the start.
    std::size_t gap(std::size_t k1, std::size_t k2) const { return gaps[k1 * n + k2]; }

    std::vector<std::int64_t> P;
    std::size_t n;
    std::int64_t a, b;
    std::chrono::steady_clock::time_point deadline;
    std::vector<Node> nodes;
    std::vector<std::int32_t> upperTable;
    std::vector<std::uint16_t> gaps;
    std::uint64_t ticks = 0;
};

} // namespace

std::int64_t BarWaste(std::int64_t p, std::int64_t q, std::int64_t n)
{
    if (n <= 1 || p <= 0 || q <= 0)
        return 0;
    const std::int64_t r = p % n, s = q % n;
    return std::min(r * s, (n - r) * (n - s));
}

std::int64_t LayerUpperBound(std::int64_t X, std::int64_t Y, std::int64_t a, std::int64_t b)
{
    if (a <= 0 || b <= 0 || X <= 0 || Y <= 0)
        return 0;
    const std::int64_t x = largestCombination(X, a, b), y = largestCombination(Y, a, b);
    const std::int64_t waste = std::max(BarWaste(x, y, a), BarWaste(x, y, b));
    return std::max<std::int64_t>(0, (x * y - waste) / (a * b));
}

std::vector<PlacedPack> TwoBlockLayerPacks(double X, double Y, std::int64_t a, std::int64_t b, std::int64_t c)
{
    std::vector<PlacedPack> packs;
    const std::int64_t x = wholeMillimetres(X), y = wholeMillimetres(Y);
    if (a <= 0 || b <= 0 || c < 0 || c * b > y)
        return packs;
    const std::int64_t along = x / a, stripPerRow = (x - along * a) / b, crosswisePerRow = x / b;
    const std::int64_t stripRows = c * b / a, crosswiseRows = (y - c * b) / a;
    const std::int64_t total = c * along + stripRows * stripPerRow + crosswiseRows * crosswisePerRow;
    if (total > MaxBestLayerPacks)
        return packs;
    for (std::int64_t r = 0; r < c; ++r)
        for (std::int64_t k = 0; k < along; ++k)
            packs.push_back({ k * a, r * b, a, b });
    for (std::int64_t r = 0; r < stripRows; ++r)
        for (std::int64_t k = 0; k < stripPerRow; ++k)
            packs.push_back({ along * a + k * b, r * a, b, a });
    for (std::int64_t r = 0; r < crosswiseRows; ++r)
        for (std::int64_t k = 0; k < crosswisePerRow; ++k)
            packs.push_back({ k * b, c * b + r * a, b, a });
    return packs;
}

BestLayer FindBestLayer(double X, double Y, std::int64_t a, std::int64_t b, std::chrono::steady_clock::duration cap)
{
    const auto deadline = std::chrono::steady_clock::now() + cap;
    BestLayer result;
    if (a <= 0 || b <= 0 || a > std::int64_t(MaxPalletDimension) || b > std::int64_t(MaxPalletDimension))
        return result;
    const std::int64_t x = wholeMillimetres(X), y = wholeMillimetres(Y);
    const TwoBlockPattern twoBlock = FindTwoBlockPattern(double(x), double(y), 0, double(a), double(b), 0);
    result.twoBlockCount = twoBlock.packsPerLayer;
    result.count = twoBlock.packsPerLayer;
    result.upperBound = std::max(LayerUpperBound(x, y, a, b), result.count);
    if (result.count <= MaxBestLayerPacks)
        result.packs = TwoBlockLayerPacks(double(x), double(y), a, b, twoBlock.lengthwiseRows);

    if (result.count < result.upperBound && result.upperBound <= MaxBestLayerPacks) {
        std::vector<std::int64_t> points = rasterPoints(std::max(x, y), a, b, kMaxRasterPoints);
        if (points.size() <= kMaxRasterPoints) {
            result.searched = true;
            Search search(std::move(points), a, b, deadline);
            const std::size_t i = search.reduce(x), j = search.reduce(y);
            const std::int32_t found = search.solve(i, j);
            result.timedOut = search.timedOut;
            if (found > result.count) {
                result.count = found;
                result.packs.clear();
                search.emit(i, j, 0, 0, result.packs);
            }
        }
    }
    result.provenOptimal = result.count >= result.upperBound;
    return result;
}

} // namespace kvorlan
