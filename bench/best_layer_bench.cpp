// The five-block layer search: the known layers, and a sweep over generated
// loads (pallet sides 800-1400 mm, packs giving 5 to 60 per layer) reporting
// the mean and worst time of one search and the share of loads whose layer
// reaches the upper bound.
#include "pallet/best_layer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

using namespace kvorlan;

namespace {

void knownLayer(benchmark::State& state, std::int64_t X, std::int64_t Y, std::int64_t a, std::int64_t b)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FindBestLayer(double(X), double(Y), a, b));
}

BENCHMARK_CAPTURE(knownLayer, 42x39_9x4, 42, 39, 9, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(knownLayer, 1165x1165_210x130, 1165, 1165, 210, 130)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(knownLayer, 1305x1302_242x191, 1305, 1302, 242, 191)->Unit(benchmark::kMillisecond);

struct Load {
    std::int64_t X, Y, a, b;
};

std::vector<Load> generatedLoads(int count)
{
    std::mt19937 random(11);
    std::vector<Load> loads;
    for (int k = 0; k < count; ++k) {
        const std::int64_t X = std::uniform_int_distribution<std::int64_t>(800, 1400)(random);
        const std::int64_t Y = std::uniform_int_distribution<std::int64_t>(800, 1400)(random);
        const double perLayer = std::uniform_real_distribution<double>(5, 60)(random);
        const double ratio = std::uniform_real_distribution<double>(1.0, 2.5)(random);
        const double area = double(X * Y) / perLayer;
        loads.push_back({ X, Y, std::max<std::int64_t>(1, std::int64_t(std::sqrt(area * ratio))),
            std::max<std::int64_t>(1, std::int64_t(std::sqrt(area / ratio))) });
    }
    return loads;
}

// One iteration searches every load once; the counters give the figures.
void generatedLoadsSweep(benchmark::State& state)
{
    const std::vector<Load> loads = generatedLoads(int(state.range(0)));
    double sum = 0, worst = 0;
    std::int64_t proven = 0, better = 0, timedOut = 0, searches = 0;
    for (auto _ : state) {
        for (const Load& l : loads) {
            const auto start = std::chrono::steady_clock::now();
            const BestLayer layer = FindBestLayer(double(l.X), double(l.Y), l.a, l.b);
            const double ms
                = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            sum += ms;
            worst = std::max(worst, ms);
            proven += layer.provenOptimal;
            better += layer.count > layer.twoBlockCount;
            timedOut += layer.timedOut;
            ++searches;
        }
    }
    const double n = double(std::max<std::int64_t>(1, searches));
    state.counters["mean_ms"] = sum / n;
    state.counters["worst_ms"] = worst;
    state.counters["proven_pct"] = 100.0 * double(proven) / n;
    state.counters["better_pct"] = 100.0 * double(better) / n;
    state.counters["timed_out"] = double(timedOut);
}

BENCHMARK(generatedLoadsSweep)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
