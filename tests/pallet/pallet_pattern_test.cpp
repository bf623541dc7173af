#include "pallet/pallet_pattern.h"

#include "platform/failure.h"
#include "support/pallet_inputs.h"
#include "support/qt_printers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <utility>

using namespace kvorlan;
using kvorlan::test::palletLoad;

namespace {

// The search and the scans step by step, every row count and every overhang,
// as a reference for the shortcuts of the real code.
TwoBlockPattern literalSearch(double X, double Y, double H, double a, double b, double h)
{
    std::int64_t best = 0, bestC = 0;
    for (std::int64_t c = 0; c <= std::int64_t(std::trunc(Y / b)); ++c) {
        const std::int64_t v = TwoBlockLayerCount(c, X, Y, a, b);
        if (v >= best) {
            best = v;
            bestC = c;
        }
    }
    return { bestC, best, h > 0 ? best * std::int64_t(std::trunc(H / h)) : 0 };
}

PalletPlan literalPlan(const PalletLoadInputs& in)
{
    const double a = in.packLength, b = in.packWidth, h = in.packHeight;
    const double H = in.includePallet ? in.maxHeight - 150 : in.maxHeight;
    double L = in.palletLength, W = in.palletWidth;
    std::int32_t n = in.overhangLengthMax, m = in.overhangWidthMax;
    const std::int64_t total1 = literalSearch(L + n, W + m, H, a, b, h).totalPacks;
    const std::int64_t total2 = literalSearch(W + m, L + n, H, a, b, h).totalPacks;
    PalletPlan plan;
    std::int64_t reference = total1;
    if (total2 > total1) {
        plan.exchanged = true;
        std::swap(L, W);
        std::swap(n, m);
        reference = total2;
    }
    const auto scan = [&](std::int32_t limit, auto totalAt) {
        for (std::int32_t k = limit; k >= 0; --k)
            if (totalAt(k) != reference)
                return k + 1;
        return 0;
    };
    if (n > 0)
        n = scan(n, [&](std::int32_t k) { return literalSearch(L + k, W + m, H, a, b, h).totalPacks; });
    if (m > 0)
        m = scan(m, [&](std::int32_t k) { return literalSearch(L + n, W + k, H, a, b, h).totalPacks; });
    const TwoBlockPattern last = literalSearch(L + n, W + m, H, a, b, h);
    plan.palletLength = L;
    plan.palletWidth = W;
    plan.overhangLength = n;
    plan.overhangWidth = m;
    plan.effectiveLength = L + n;
    plan.effectiveWidth = W + m;
    plan.availableHeight = H;
    plan.lengthwiseRows = last.lengthwiseRows;
    plan.packsPerLayer = last.packsPerLayer;
    plan.totalPacks = last.totalPacks;
    return plan;
}

void expectSamePlan(const PalletPlan& got, const PalletPlan& want, const std::string& label)
{
    EXPECT_EQ(got.exchanged, want.exchanged) << label;
    EXPECT_EQ(got.palletLength, want.palletLength) << label;
    EXPECT_EQ(got.palletWidth, want.palletWidth) << label;
    EXPECT_EQ(got.overhangLength, want.overhangLength) << label;
    EXPECT_EQ(got.overhangWidth, want.overhangWidth) << label;
    EXPECT_EQ(got.effectiveLength, want.effectiveLength) << label;
    EXPECT_EQ(got.effectiveWidth, want.effectiveWidth) << label;
    EXPECT_EQ(got.availableHeight, want.availableHeight) << label;
    EXPECT_EQ(got.lengthwiseRows, want.lengthwiseRows) << label;
    EXPECT_EQ(got.packsPerLayer, want.packsPerLayer) << label;
    EXPECT_EQ(got.totalPacks, want.totalPacks) << label;
}

} // namespace

TEST(PalletPattern, LayerCountOfTheTwoBlocks)
{
    // 400 x 300 packs on 1200 x 800: crosswise rows of four, lengthwise rows of three.
    EXPECT_EQ(TwoBlockLayerCount(0, 1200, 800, 400, 300), 8);
    EXPECT_EQ(TwoBlockLayerCount(1, 1200, 800, 400, 300), 7);
    EXPECT_EQ(TwoBlockLayerCount(2, 1200, 800, 400, 300), 6);
    // 350 x 225 on 600 x 700 with three lengthwise rows: one pack a row, one crosswise in the strip.
    EXPECT_EQ(TwoBlockLayerCount(3, 600, 700, 350, 225), 4);
    // The guards: a layer narrower than the pack holds nothing.
    EXPECT_EQ(TwoBlockLayerCount(0, 1200, 200, 400, 300), 0);

    const TwoBlockPattern asEntered = FindTwoBlockPattern(1200, 800, 1000, 400, 300, 200);
    EXPECT_EQ(asEntered.lengthwiseRows, 0);
    EXPECT_EQ(asEntered.packsPerLayer, 8);
    EXPECT_EQ(asEntered.totalPacks, 40);
    const TwoBlockPattern turned = FindTwoBlockPattern(800, 1200, 1000, 400, 300, 200);
    EXPECT_EQ(turned.lengthwiseRows, 4);
    EXPECT_EQ(turned.packsPerLayer, 8);
    // A pack taller than the load space: no layer, the layer count kept.
    const TwoBlockPattern tooTall = FindTwoBlockPattern(1200, 800, 150, 400, 300, 200);
    EXPECT_EQ(tooTall.packsPerLayer, 8);
    EXPECT_EQ(tooTall.totalPacks, 0);
}

TEST(PalletPattern, WorkedExamples)
{
    struct Case {
        const char* name;
        PalletLoadInputs in;
        bool exchanged;
        double palletLength, palletWidth;
        std::int32_t overhangLength, overhangWidth;
        double availableHeight;
        std::int64_t rows, perLayer, total;
    };
    const Case cases[] = {
        { "forty packs", palletLoad(400, 300, 200, 1200, 800, 1000, false, 0, 0), false, 1200, 800, 0, 0, 1000, 0, 8,
            40 },
        { "length overhang down to 30", palletLoad(410, 300, 200, 1200, 800, 1000, false, 50, 0), false, 1200, 800, 30,
            0, 1000, 1, 7, 35 },
        { "limits 50 and 30 use 0 and 20", palletLoad(410, 300, 200, 1200, 800, 1000, false, 50, 30), false, 1200, 800,
            0, 20, 1000, 0, 8, 40 },
        { "turned pallet holds more", palletLoad(350, 250, 300, 1200, 800, 1500, true, 0, 0), true, 800, 1200, 0, 0,
            1350, 2, 10, 40 },
        { "entered turned", palletLoad(350, 250, 300, 800, 1200, 1500, true, 0, 0), false, 800, 1200, 0, 0, 1350, 2, 10,
            40 },
        { "exchange with the limits", palletLoad(210, 150, 200, 800, 1200, 1000, false, 20, 10), true, 1200, 800, 0, 10,
            1000, 4, 30, 150 },
        { "negative available height", palletLoad(400, 300, 20, 1200, 800, 100, true, 0, 0), false, 1200, 800, 0, 0,
            -50, 0, 8, -16 },
        { "nothing fits", palletLoad(900, 900, 100, 1200, 800, 1000, false, 0, 0), false, 1200, 800, 0, 0, 1000, 0, 0,
            0 },
    };
    for (const Case& k : cases) {
        PacksPerPallet = -1;
        const PalletPlan plan = PlanPalletLoad(k.in);
        EXPECT_EQ(plan.exchanged, k.exchanged) << k.name;
        EXPECT_EQ(plan.palletLength, k.palletLength) << k.name;
        EXPECT_EQ(plan.palletWidth, k.palletWidth) << k.name;
        EXPECT_EQ(plan.overhangLength, k.overhangLength) << k.name;
        EXPECT_EQ(plan.overhangWidth, k.overhangWidth) << k.name;
        EXPECT_EQ(plan.effectiveLength, k.palletLength + k.overhangLength) << k.name;
        EXPECT_EQ(plan.effectiveWidth, k.palletWidth + k.overhangWidth) << k.name;
        EXPECT_EQ(plan.availableHeight, k.availableHeight) << k.name;
        EXPECT_EQ(plan.lengthwiseRows, k.rows) << k.name;
        EXPECT_EQ(plan.packsPerLayer, k.perLayer) << k.name;
        EXPECT_EQ(plan.totalPacks, k.total) << k.name;
        EXPECT_EQ(PacksPerPallet, k.total) << k.name;
    }
}

TEST(PalletPattern, ScanStopsAtTheFirstDifference)
{
    // 410 mm packs along 1200 + k: 7 packs a layer from 30 mm up, 6 at 29 mm.
    EXPECT_EQ(FindTwoBlockPattern(1230, 800, 1000, 410, 300, 200).packsPerLayer, 7);
    EXPECT_EQ(FindTwoBlockPattern(1229, 800, 1000, 410, 300, 200).packsPerLayer, 6);
    // Across: 8 packs from 20 mm up, 6 at 19 mm.
    EXPECT_EQ(FindTwoBlockPattern(1200, 820, 1000, 410, 300, 200).packsPerLayer, 8);
    EXPECT_EQ(FindTwoBlockPattern(1200, 819, 1000, 410, 300, 200).packsPerLayer, 6);
}

TEST(PalletPattern, ShortcutsAgreeWithTheStepByStepSearch)
{
    std::mt19937 random(20261215);
    const auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int i = 0; i < 400; ++i) {
        const double a = pick(1, 420), b = pick(1, 420), h = pick(1, 400);
        const double L = pick(0, 1300), W = pick(0, 1300), maxHeight = pick(0, 2200);
        const bool includePallet = pick(0, 1) == 1;
        const std::int32_t n = pick(0, 3) == 0 ? 0 : pick(1, 120), m = pick(0, 3) == 0 ? 0 : pick(1, 120);
        const PalletLoadInputs in = palletLoad(a, b, h, L, W, maxHeight, includePallet, n, m);
        const std::string label = "case " + std::to_string(i) + ": " + std::to_string(int(a)) + "x"
            + std::to_string(int(b)) + "x" + std::to_string(int(h)) + " on " + std::to_string(int(L)) + "x"
            + std::to_string(int(W)) + " n " + std::to_string(n) + " m " + std::to_string(m);
        expectSamePlan(PlanPalletLoad(in), literalPlan(in), label);
        const TwoBlockPattern fast = FindTwoBlockPattern(L + n, W + m, maxHeight, a, b, h);
        const TwoBlockPattern slow = literalSearch(L + n, W + m, maxHeight, a, b, h);
        EXPECT_EQ(fast.lengthwiseRows, slow.lengthwiseRows) << label;
        EXPECT_EQ(fast.packsPerLayer, slow.packsPerLayer) << label;
    }
}

TEST(PalletPattern, CountsAreWideNotWrapped)
{
    // 1 mm packs under 99999 mm limits: over 10^10 packs a layer, 100799 rows.
    const PalletPlan plan = PlanPalletLoad(palletLoad(1, 1, 1, 1200, 800, 2000, false, 99999, 99999));
    EXPECT_EQ(plan.overhangLength, 99999);
    EXPECT_EQ(plan.overhangWidth, 99999);
    EXPECT_EQ(plan.lengthwiseRows, 100799);
    EXPECT_EQ(plan.packsPerLayer, std::int64_t(101199) * 100799);
    EXPECT_EQ(plan.totalPacks, std::int64_t(101199) * 100799 * 2000);
    EXPECT_EQ(PacksPerPallet, plan.totalPacks);
    // Coarse packs under the same limits: nothing is gained beyond the pallet.
    const PalletPlan coarse = PlanPalletLoad(palletLoad(410, 300, 200, 1200, 800, 1000, false, 99999, 99999));
    EXPECT_EQ(
        coarse.totalPacks, literalPlan(palletLoad(410, 300, 200, 1200, 800, 1000, false, 99999, 99999)).totalPacks);
}

TEST(PalletPattern, RefusesInputsOutsideTheModel)
{
    struct Case {
        const char* name;
        PalletLoadInputs in;
        const char* message;
    };
    const Case cases[] = {
        { "negative pack side", palletLoad(-400, 300, 200, 1200, 800, 1000, false, 0, 0),
            "Размеры пачки должны быть больше нуля" },
        { "zero pack height", palletLoad(400, 300, 0, 1200, 800, 1000, false, 0, 0),
            "Размеры пачки должны быть больше нуля" },
        { "negative pallet", palletLoad(400, 300, 200, -1200, 800, 1000, false, 0, 0),
            "Размеры поддона и свесы не могут быть отрицательными" },
        { "negative limit", palletLoad(400, 300, 200, 1200, 800, 1000, false, 0, -5),
            "Размеры поддона и свесы не могут быть отрицательными" },
        { "layer beyond a kilometre", palletLoad(400, 300, 200, 1200, 800, 1000, false, 2147483647, 0),
            "Размеры укладки не могут превышать 1000000 мм" },
        { "height beyond a kilometre", palletLoad(400, 300, 200, 1200, 800, 1e30, false, 0, 0),
            "Размеры укладки не могут превышать 1000000 мм" },
        { "fractional pack side", palletLoad(400.5, 300, 200, 1200, 800, 1000, false, 0, 0),
            "Длина и ширина пачки должны быть целыми числами" },
    };
    for (const Case& k : cases) {
        PacksPerPallet = 77;
        try {
            PlanPalletLoad(k.in);
            ADD_FAILURE() << k.name << ": no failure";
        } catch (const Failure& f) {
            EXPECT_EQ(f.message(), QString::fromUtf8(k.message)) << k.name;
        }
        EXPECT_EQ(PacksPerPallet, 77) << k.name << ": written before the refusal";
    }
}
