#include "drawing/blank_drawing.h"
#include "drawing/order_documents.h"
#include "drawing/painter_canvas.h"
#include "drawing/picture_hooks.h"

#include <QPainter>
#include <benchmark/benchmark.h>

using namespace kvorlan;

// my_paint of the default box on the 620 x 497 picture, as the calculation
// draws it: painter and canvas set up, picture cleared, blank drawn.
static void BM_MyPaintDefaultBox(benchmark::State& state)
{
    QImage picture = blankPicture(620, 497);
    for (auto _ : state) {
        QPainter painter(&picture);
        PainterCanvas canvas(painter);
        canvas.fillRect(0, 0, 620, 497);
        benchmark::DoNotOptimize(my_paint(canvas, picture.size(), 300, 200, 4, 100, 40, 2060, 1));
    }
}
BENCHMARK(BM_MyPaintDefaultBox)->Unit(benchmark::kMicrosecond);

static void BM_MyZagSheet(benchmark::State& state)
{
    PictureHooks hooks;
    for (auto _ : state) {
        hooks.drawSheet(1000, 700);
        benchmark::DoNotOptimize(hooks.picture().constBits());
    }
}
BENCHMARK(BM_MyZagSheet)->Unit(benchmark::kMicrosecond);

namespace {

MainWindowTexts defaultBoxWindow(PictureHooks& hooks)
{
    MainWindowTexts texts;
    texts.fields.type = int(ProductKind::Box);
    texts.fields.chartNumber = QStringLiteral("17");
    texts.fields.city = QStringLiteral("Самара");
    texts.kindText = QStringLiteral("Гофроящик");
    texts.profileItem = QStringLiteral("В");
    texts.gradeItem = QStringLiteral("Т-23");
    texts.layersItem = QStringLiteral("Б80 Б80 Б80");
    applyResults(texts, calculateCost(texts.fields, hooks));
    return texts;
}

} // namespace

// The order report of the default box as written to the file, in memory.
static void BM_OrderReportPdf(benchmark::State& state)
{
    PictureHooks hooks;
    const MainWindowTexts texts = defaultBoxWindow(hooks);
    qint64 size = 0;
    for (auto _ : state)
        size = renderPdfPage([&](Canvas& c) { drawOrderReport(c, texts, hooks.picture()); }, QStringLiteral("Отчет")).size();
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_OrderReportPdf)->Unit(benchmark::kMillisecond);

static void BM_TechChartPdf(benchmark::State& state)
{
    PictureHooks hooks;
    const MainWindowTexts texts = defaultBoxWindow(hooks);
    const auto packing = [] {
        return PackingFigures{QStringLiteral("20"), QStringLiteral("15"), QStringLiteral("4"), QStringLiteral("20"),
                              QStringLiteral("3")};
    };
    qint64 size = 0;
    for (auto _ : state)
        size = renderPdfPage([&](Canvas& c) { drawTechChart(c, texts, packing, QStringLiteral("15.12.2026"), hooks.picture()); },
                             QStringLiteral("Техкарта"))
                   .size();
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_TechChartPdf)->Unit(benchmark::kMillisecond);
