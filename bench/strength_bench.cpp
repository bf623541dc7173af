// The stacking-strength check runs on every keystroke in the tab
// "Прочность": it reads the price list once and finds the four grades in it.
#include "platform/platform.h"
#include "platform/text_file.h"
#include "settings/line_file.h"
#include "strength/box_strength.h"
#include "strength/ect_table.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kvorlan;

static void BM_StrengthCheckWithoutPriceList(benchmark::State& state)
{
    CostInputs box;
    const StrengthInputs load;
    const EctTable table = EctTable::defaults();
    for (auto _ : state)
        benchmark::DoNotOptimize(checkStrength(box, load, table, nullptr));
}
BENCHMARK(BM_StrengthCheckWithoutPriceList);

// A full price list (255 lines) whose board lines come last: the file is
// read and every line scanned for each of the four grades.
static void BM_StrengthCheckFullPriceList(benchmark::State& state)
{
    QTemporaryDir dir;
    QStringList lines;
    for (int i = 0; i < 247; ++i)
        lines.append(QStringLiteral("80 гр %1 м 1200").arg(i));
    for (const char* p : { "В", "С" })
        for (const char* g : { "Т21", "Т22", "Т23", "Т24" })
            lines.append(QString::fromUtf8(p) + u' ' + QString::fromUtf8(g) + QStringLiteral(" 34.67"));
    const QString path = dir.filePath(QStringLiteral("prlist.txt"));
    writeTextLines(path, lines);
    CostInputs box;
    box.profile = 1;
    const StrengthInputs load;
    const EctTable table = EctTable::defaults();
    const PriceListSource lookUp = [&path] { return readLineFile(path); };
    for (auto _ : state)
        benchmark::DoNotOptimize(checkStrength(box, load, table, lookUp));
}
BENCHMARK(BM_StrengthCheckFullPriceList);

static void BM_EctTableParse(benchmark::State& state)
{
    const QByteArray bytes = ectTableBytes(EctTable::defaults());
    for (auto _ : state)
        benchmark::DoNotOptimize(parseEctTable(bytes, QStringLiteral("ectlist.txt")));
}
BENCHMARK(BM_EctTableParse);
