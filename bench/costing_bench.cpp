#include "costing/cost_calculation.h"

#include <benchmark/benchmark.h>

using namespace kvorlan;

static void BM_CostCalculationBox(benchmark::State& state)
{
    CostInputs in;
    in.type = int(ProductKind::Box);
    CostHooks hooks;
    for (auto _ : state)
        benchmark::DoNotOptimize(calculateCost(in, hooks));
}
BENCHMARK(BM_CostCalculationBox);
