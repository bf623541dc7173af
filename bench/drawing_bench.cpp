#include "drawing/blank_drawing.h"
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
