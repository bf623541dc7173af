#include "costing/ui/main_window.h"
#include "ui_main_window.h"

#include <benchmark/benchmark.h>

using namespace kvorlan;

// One press of "Расчет" in the real window: gathering the texts, the
// calculation, the picture and writing the labels.
static void BM_MainWindowCalculateClick(benchmark::State& state)
{
    TForm1 form;
    form.show();
    form.ui()->ComboBox1->setCurrentIndex(int(ProductKind::Box));
    form.ComboBox1Change();
    for (auto _ : state)
        form.Button1Click();
}
BENCHMARK(BM_MainWindowCalculateClick)->Unit(benchmark::kMicrosecond);
