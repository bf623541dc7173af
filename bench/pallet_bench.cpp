// The palletizer's calculation and scheme, on the worked examples and on the
// inputs that would freeze a naive implementation.
#include "pallet/pallet_pattern.h"
#include "pallet/pallet_scheme.h"

#include "drawing/painter_canvas.h"
#include "platform/failure.h"
#include "support/pallet_inputs.h"

#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <random>

using namespace kvorlan;
using kvorlan::test::palletLoad;

namespace {

void runPlan(benchmark::State& state, const PalletLoadInputs& in)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PlanPalletLoad(in));
}

void runScheme(benchmark::State& state, const PalletLoadInputs& in, SchemeDetail detail)
{
    const PalletPlan plan = PlanPalletLoad(in);
    QImage image = blankPicture(SchemeWidth, SchemeHeight);
    std::int64_t blocks = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        canvas.setPenColor(QColor(255, 255, 0));
        blocks = DrawPalletScheme(canvas, SchemeWidth, SchemeHeight, plan.effectiveLength, plan.effectiveWidth,
            plan.availableHeight, in.packLength, in.packWidth, in.packHeight, plan.lengthwiseRows, QColor(255, 255, 0),
            detail)
                     .blocks;
    }
    state.counters["blocks"] = double(blocks);
}

} // namespace

// The worked examples of the pattern search.
static void BM_PlanPallet_40Packs(benchmark::State& s)
{
    runPlan(s, palletLoad(400, 300, 200, 1200, 800, 1000, false, 0, 0));
}
BENCHMARK(BM_PlanPallet_40Packs);
static void BM_PlanPallet_Overhang50x30(benchmark::State& s)
{
    runPlan(s, palletLoad(410, 300, 200, 1200, 800, 1000, false, 50, 30));
}
BENCHMARK(BM_PlanPallet_Overhang50x30);
static void BM_PlanPallet_Exchange(benchmark::State& s)
{
    runPlan(s, palletLoad(210, 150, 200, 800, 1200, 1000, false, 20, 10));
}
BENCHMARK(BM_PlanPallet_Exchange);
// Overhang limits of 99999 mm: each scan covers 100000 overhangs.
static void BM_PlanPallet_Overhang99999(benchmark::State& s)
{
    runPlan(s, palletLoad(410, 300, 200, 1200, 800, 2000, false, 99999, 99999));
}
BENCHMARK(BM_PlanPallet_Overhang99999)->Unit(benchmark::kMillisecond);
static void BM_PlanPallet_1mmOverhang99999(benchmark::State& s)
{
    runPlan(s, palletLoad(1, 1, 1, 1200, 800, 2000, false, 99999, 99999));
}
BENCHMARK(BM_PlanPallet_1mmOverhang99999)->Unit(benchmark::kMillisecond);
// Long periods of the row count: a = 99991 and b = 1 are coprime.
static void BM_PlanPallet_CoprimeOverhang99999(benchmark::State& s)
{
    runPlan(s, palletLoad(99991, 1, 1, 1200, 800, 2000, false, 99999, 99999));
}
BENCHMARK(BM_PlanPallet_CoprimeOverhang99999)->Unit(benchmark::kMillisecond);
static void BM_PlanPallet_LargestLayerCoprime(benchmark::State& s)
{
    runPlan(s, palletLoad(999983, 1, 1, 1000000, 1000000, 1000000, false, 0, 0));
}
BENCHMARK(BM_PlanPallet_LargestLayerCoprime)->Unit(benchmark::kMillisecond);

static void BM_Scheme_40Packs(benchmark::State& s)
{
    runScheme(s, palletLoad(400, 300, 200, 1200, 800, 1000, false, 0, 0), SchemeDetail::Bounded);
}
BENCHMARK(BM_Scheme_40Packs)->Unit(benchmark::kMillisecond);
// 1200 x 800 x 2000 of 50 x 50 x 10 mm packs: 76800 packs.
static void BM_Scheme_50x50x10_Full(benchmark::State& s)
{
    runScheme(s, palletLoad(50, 50, 10, 1200, 800, 2000, false, 0, 0), SchemeDetail::Full);
}
BENCHMARK(BM_Scheme_50x50x10_Full)->Unit(benchmark::kMillisecond);
static void BM_Scheme_50x50x10(benchmark::State& s)
{
    runScheme(s, palletLoad(50, 50, 10, 1200, 800, 2000, false, 0, 0), SchemeDetail::Bounded);
}
BENCHMARK(BM_Scheme_50x50x10)->Unit(benchmark::kMillisecond);
// 20 mm cubes: the largest exact culled drawing on this pallet.
static void BM_Scheme_20mm(benchmark::State& s)
{
    runScheme(s, palletLoad(20, 20, 20, 1200, 800, 2000, false, 0, 0), SchemeDetail::Bounded);
}
BENCHMARK(BM_Scheme_20mm)->Unit(benchmark::kMillisecond);
// 1 x 1 x 1 mm packs: 1.92 billion packs.
static void BM_Scheme_1mm(benchmark::State& s)
{
    runScheme(s, palletLoad(1, 1, 1, 1200, 800, 2000, false, 0, 0), SchemeDetail::Bounded);
}
BENCHMARK(BM_Scheme_1mm)->Unit(benchmark::kMillisecond);
static void BM_Scheme_1mmOverhang99999(benchmark::State& s)
{
    runScheme(s, palletLoad(1, 1, 1, 1200, 800, 2000, false, 99999, 99999), SchemeDetail::Bounded);
}
BENCHMARK(BM_Scheme_1mmOverhang99999)->Unit(benchmark::kMillisecond);

static void BM_SchemeRotation(benchmark::State& state)
{
    long double sum = 0;
    std::int64_t i = 0;
    for (auto _ : state) {
        const Point3 p
            = rotateForScheme(Point3 { (long double)(i % 1200), (long double)(i % 800), (long double)(i % 2000) });
        sum += p.x + p.y;
        ++i;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SchemeRotation);

// A fractional layer width (from an edited settings file) rules out the
// periodic shortcut: every row count of a kilometre-wide layer is examined.
static void BM_PlanPallet_FractionalWidth(benchmark::State& s)
{
    runPlan(s, palletLoad(999983, 1, 1, 900000, 900000.5, 1000000, false, 99999, 99999));
}
BENCHMARK(BM_PlanPallet_FractionalWidth)->Unit(benchmark::kMillisecond);

namespace {

double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Whole numbers from 1 to 1 000 000, as likely small as large (log-uniform).
std::int64_t anyDigits(std::mt19937& random)
{
    return std::max<std::int64_t>(1, std::int64_t(std::exp(std::uniform_real_distribution<double>(0, 13.82)(random))));
}

// The scheme as the window draws it (plan, picture, three lines of text) for
// inputs the palletizer's digit-only fields accept: every size from 1 mm to
// the 1 km limit, and the layer drawn both as the two-block pattern and as
// placed packs (the better layer's drawing). Reports the worst CPU time of
// one drawing (the plan before it is timed apart) and the input that took it.
void BM_Scheme_AnyDigitInput(benchmark::State& state)
{
    std::mt19937 random(2026);
    std::vector<std::pair<PalletLoadInputs, bool>> inputs;
    // The two loads of one huge pack a layer that took seconds.
    inputs.push_back({ palletLoad(60000, 1000000, 1, 60000, 1000000, 60000, false, 0, 0), false });
    inputs.push_back({ palletLoad(40000, 40000, 1, 40000, 40000, 40000, false, 0, 0), false });
    while (int(inputs.size()) < state.range(0)) {
        // Drawn one by one, in the order this benchmark has always drawn
        // them, so that its inputs stay the ones measured before.
        const double W = double(anyDigits(random)), L = double(anyDigits(random));
        const double maxHeight = double(anyDigits(random)), h = double(anyDigits(random));
        const double b = double(anyDigits(random)), a = double(anyDigits(random));
        PalletLoadInputs in = palletLoad(a, b, h, L, W, maxHeight, false, 0, 0);
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
            in.overhangLengthMax = std::int32_t(std::min<std::int64_t>(anyDigits(random), 1000000 - in.palletLength));
            in.overhangWidthMax = std::int32_t(std::min<std::int64_t>(anyDigits(random), 1000000 - in.palletWidth));
        }
        inputs.push_back({ in, std::uniform_int_distribution<int>(0, 1)(random) == 1 });
    }
    double worst = 0, sum = 0, worstPlan = 0;
    std::size_t worstAt = 0, drawn = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            const auto& [in, placed] = inputs[k];
            double start = threadCpuMs();
            PalletPlan plan;
            try {
                plan = PlanPalletLoad(in);
            } catch (const Failure&) {
                continue; // refused by the calculation: nothing is drawn
            }
            worstPlan = std::max(worstPlan, threadCpuMs() - start);
            start = threadCpuMs();
            if (placed)
                plan.layerPacks = TwoBlockLayerPacks(plan.effectiveLength, plan.effectiveWidth,
                    std::int64_t(in.packLength), std::int64_t(in.packWidth), plan.lengthwiseRows);
            const QImage picture = palletSchemePicture(plan, in.packLength, in.packWidth, in.packHeight,
                { QStringLiteral("Всего в укладке"), QStringLiteral("слоёв по"), QStringLiteral("Свесы") });
            benchmark::DoNotOptimize(picture.constBits());
            const double ms = threadCpuMs() - start;
            sum += ms;
            ++drawn;
            if (ms > worst) {
                worst = ms;
                worstAt = k;
            }
        }
    }
    const PalletLoadInputs& w = inputs[worstAt].first;
    state.counters["drawn"] = double(drawn);
    state.counters["mean_ms"] = sum / double(std::max<std::size_t>(1, drawn));
    state.counters["worst_ms"] = worst;
    state.counters["worst_plan_ms"] = worstPlan;
    state.SetLabel(QStringLiteral("worst: pack %1x%2x%3 pallet %4x%5 height %6 overhangs %7/%8%9")
                       .arg(w.packLength)
                       .arg(w.packWidth)
                       .arg(w.packHeight)
                       .arg(w.palletLength)
                       .arg(w.palletWidth)
                       .arg(w.maxHeight)
                       .arg(w.overhangLengthMax)
                       .arg(w.overhangWidthMax)
                       .arg(inputs[worstAt].second ? QStringLiteral(" placed") : QString())
                       .toStdString());
}
BENCHMARK(BM_Scheme_AnyDigitInput)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
