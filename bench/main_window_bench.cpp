#include "costing/ui/main_window.h"
#include "ui_main_window.h"

#include <QCoreApplication>
#include <QDialog>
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

// Start-up to the shown main window with the network steps off, beside a bare
// Qt dialog of the same size: their ratio is what the program adds.
static void BM_StartupMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        TForm1 form;
        form.FormCreate(TForm1::StartupServices{});
        form.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StartupMainWindow)->Unit(benchmark::kMillisecond);

static void BM_StartupBareWindow(benchmark::State& state)
{
    for (auto _ : state) {
        QDialog dialog;
        dialog.resize(1171, 714);
        dialog.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StartupBareWindow)->Unit(benchmark::kMillisecond);
