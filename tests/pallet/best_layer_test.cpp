#include "pallet/best_layer.h"

#include "pallet/pallet_pattern.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace kvorlan;
using namespace std::chrono_literals;

namespace {

// Every pack inside X x Y, of the pack's size in one of its two turns, and no
// two packs sharing any area.
void expectValidLayer(const BestLayer& layer, std::int64_t X, std::int64_t Y, std::int64_t a, std::int64_t b)
{
    ASSERT_EQ(std::int64_t(layer.packs.size()), layer.count);
    for (const PlacedPack& p : layer.packs) {
        EXPECT_TRUE((p.length == a && p.width == b) || (p.length == b && p.width == a));
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.x + p.length, X);
        EXPECT_LE(p.y + p.width, Y);
    }
    for (std::size_t i = 0; i < layer.packs.size(); ++i)
        for (std::size_t j = i + 1; j < layer.packs.size(); ++j) {
            const PlacedPack &p = layer.packs[i], &q = layer.packs[j];
            const bool apart
                = p.x + p.length <= q.x || q.x + q.length <= p.x || p.y + p.width <= q.y || q.y + q.width <= p.y;
            ASSERT_TRUE(apart) << "packs " << i << " and " << j << " overlap in " << X << "x" << Y << " with " << a
                               << "x" << b;
        }
}

} // namespace

TEST(BestLayer, KnownLayersBeatTheTwoBlockPattern)
{
    struct Case {
        std::int64_t X, Y, a, b, best, twoBlock;
    };
    const Case cases[] = {
        { 42, 39, 9, 4, 45, 43 },
        { 1165, 1165, 210, 130, 48, 44 },
        { 1305, 1302, 242, 191, 36, 33 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "x" << c.Y << " / " << c.a << "x" << c.b);
        const BestLayer layer = FindBestLayer(double(c.X), double(c.Y), c.a, c.b, 60s);
        EXPECT_EQ(layer.count, c.best);
        EXPECT_EQ(layer.twoBlockCount, c.twoBlock);
        EXPECT_EQ(layer.twoBlockCount, FindTwoBlockPattern(double(c.X), double(c.Y), 0, c.a, c.b, 0).packsPerLayer);
        EXPECT_FALSE(layer.timedOut);
        EXPECT_TRUE(layer.searched);
        expectValidLayer(layer, c.X, c.Y, c.a, c.b);
        // Turning the area round turns the layer round.
        EXPECT_EQ(FindBestLayer(double(c.Y), double(c.X), c.a, c.b, 60s).count, c.best);
        EXPECT_EQ(FindBestLayer(double(c.X), double(c.Y), c.b, c.a, 60s).count, c.best);
    }
    // 42 x 39 with 9 x 4: 45 packs fill all but 18 of 1638 mm², which is the bound.
    EXPECT_TRUE(FindBestLayer(42, 39, 9, 4, 60s).provenOptimal);
}

TEST(BestLayer, SmallLayersCheckedByHand)
{
    struct Case {
        double X, Y;
        std::int64_t a, b, count, bound;
    };
    const Case cases[] = {
        // 2 x 1 dominoes in 3 x 3: one cell always stays free, 4 packs.
        { 3, 3, 2, 1, 4, 4 },
        // 5 x 5: 12 dominoes, one cell free.
        { 5, 5, 2, 1, 12, 12 },
        // Square packs: a plain grid, the bound reached.
        { 1200, 800, 400, 400, 6, 6 },
        // Fractional sides count as the whole millimetres below them.
        { 3.9, 3.9, 2, 1, 4, 4 },
        // The pack does not fit either way.
        { 100, 50, 120, 60, 0, 0 },
        { 0, 800, 100, 100, 0, 0 },
        // 3 x 2 in 7 x 7: four blocks of two packs (3 x 4 and 4 x 3) turning
        // round a 1 x 1 hole hold 8 packs, 48 mm² of 49; no straight cut
        // divides that layer, and the two-block pattern holds 7.
        { 7, 7, 3, 2, 8, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "x" << c.Y << " / " << c.a << "x" << c.b);
        const BestLayer layer = FindBestLayer(c.X, c.Y, c.a, c.b, 60s);
        EXPECT_EQ(layer.count, c.count);
        EXPECT_EQ(layer.upperBound, c.bound);
        EXPECT_TRUE(layer.provenOptimal);
        expectValidLayer(layer, std::int64_t(c.X), std::int64_t(c.Y), c.a, c.b);
    }
    EXPECT_EQ(FindBestLayer(7, 7, 3, 2).twoBlockCount, 7);
    // Bad packs give an empty layer, not a crash.
    EXPECT_EQ(FindBestLayer(1200, 800, 0, 100).count, 0);
    EXPECT_EQ(FindBestLayer(1200, 800, -5, 100).count, 0);
}

// The bars' waste is the colouring argument worked out: colour cell (i, j)
// by (i + j) mod n and by (i - j) mod n; a bar covers one cell of each
// colour, so the packed area is at most n times the rarest colour's count.
TEST(BestLayer, BarWasteIsTheColouringBound)
{
    for (std::int64_t n = 2; n <= 6; ++n)
        for (std::int64_t p = 1; p <= 14; ++p)
            for (std::int64_t q = 1; q <= 14; ++q) {
                std::int64_t colouring = 0;
                for (int sign : { 1, -1 }) {
                    std::vector<std::int64_t> cells(std::size_t(n), 0);
                    for (std::int64_t i = 0; i < p; ++i)
                        for (std::int64_t j = 0; j < q; ++j)
                            ++cells[std::size_t(((i + sign * j) % n + n) % n)];
                    const std::int64_t rarest = *std::min_element(cells.begin(), cells.end());
                    colouring = std::max(colouring, p * q - n * rarest);
                }
                EXPECT_EQ(BarWaste(p, q, n), colouring) << p << "x" << q << " bars of " << n;
            }
}

TEST(BestLayer, RandomLoadsGiveValidLayersNeverBelowTheTwoBlockPattern)
{
    std::mt19937 random(20261215);
    int better = 0;
    for (int k = 0; k < 3000; ++k) {
        std::int64_t X, Y, a, b;
        if (k % 3 != 0) { // tiny areas: every corner case of the recursion
            X = std::uniform_int_distribution<std::int64_t>(1, 60)(random);
            Y = std::uniform_int_distribution<std::int64_t>(1, 60)(random);
            a = std::uniform_int_distribution<std::int64_t>(1, 15)(random);
            b = std::uniform_int_distribution<std::int64_t>(1, 15)(random);
        } else { // pallets with their overhangs and packs of 5 to 60 per layer
            X = std::uniform_int_distribution<std::int64_t>(800, 1400)(random);
            Y = std::uniform_int_distribution<std::int64_t>(800, 1400)(random);
            const double perLayer = std::uniform_real_distribution<double>(5, 60)(random);
            const double area = double(X * Y) / perLayer;
            const double ratio = std::uniform_real_distribution<double>(1.0, 2.5)(random);
            a = std::max<std::int64_t>(1, std::int64_t(std::sqrt(area * ratio)));
            b = std::max<std::int64_t>(1, std::int64_t(std::sqrt(area / ratio)));
        }
        SCOPED_TRACE(testing::Message() << X << "x" << Y << " / " << a << "x" << b);
        // A short cap: a search cut off halfway must give a valid layer too.
        const BestLayer layer = FindBestLayer(double(X), double(Y), a, b, 10ms);
        EXPECT_EQ(layer.twoBlockCount, FindTwoBlockPattern(double(X), double(Y), 0, a, b, 0).packsPerLayer);
        EXPECT_GE(layer.count, layer.twoBlockCount);
        EXPECT_LE(layer.count, layer.upperBound);
        EXPECT_EQ(layer.provenOptimal, layer.count == layer.upperBound);
        expectValidLayer(layer, X, Y, a, b);
        if (layer.count > layer.twoBlockCount)
            ++better;
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(better, 100); // the search does find better layers, often
}

TEST(BestLayer, TimeCapReturnsTheBestFoundSoFar)
{
    // No time at all: the two-block layer, not proven, marked as cut short.
    const BestLayer none = FindBestLayer(1165, 1165, 210, 130, 0s);
    EXPECT_TRUE(none.timedOut);
    EXPECT_EQ(none.count, 44);
    EXPECT_FALSE(none.provenOptimal);
    expectValidLayer(none, 1165, 1165, 210, 130);

    const BestLayer full = FindBestLayer(1165, 1165, 210, 130, 60s);
    EXPECT_FALSE(full.timedOut);
    EXPECT_EQ(full.count, 48);
}

TEST(BestLayer, HugeLoadsAreCountedNotListed)
{
    const BestLayer layer = FindBestLayer(1000000, 1000000, 1, 1);
    EXPECT_EQ(layer.count, 1000000000000LL);
    EXPECT_TRUE(layer.packs.empty());
    EXPECT_FALSE(layer.searched);
    EXPECT_TRUE(layer.provenOptimal);
}
