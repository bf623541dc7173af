// Many boxes at several quantities: 10 000 rows × 3 quantities priced by one
// kvorlan-calc batch process, beside the same 30 000 prices asked of one
// kvorlan-calc cost process each (a sample of calls, extrapolated to 30 000).
// CPU time of the child processes (user + system), so a busy machine does not
// blur the figures; the in-process figure is the pricing and the table alone.
#include "offer/batch_quote.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int kRows = 10000;
const char* const kQuantities = "1000,5000,10000";

double childrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Boxes of many sizes, profiles, grades and dies, as a price list of a range
// of products looks.
QByteArray boxesCsv()
{
    QByteArray csv("type;length;width;height;profile;grade;layers;numitems;prnform;prn;prnsqr\r\n");
    for (int i = 0; i < kRows; ++i) {
        csv += "2;" + QByteArray::number(150 + i % 400) + ';' + QByteArray::number(100 + (i * 7) % 300) + ';'
            + QByteArray::number(60 + (i * 13) % 400) + ';' + QByteArray::number(i % 2) + ';'
            + QByteArray::number(i % 4) + ';' + QByteArray::number(i % 4) + ';' + QByteArray::number(i % 5) + ';'
            + (i % 3 == 0 ? "4500;0.02;600" : "0;0;0") + "\r\n";
    }
    return csv;
}

void BatchProcess(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("boxes.csv"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(boxesCsv()) < 0) {
        state.SkipWithError("cannot write the table");
        return;
    }
    f.close();
    const QString out = dir.filePath(state.range(0) ? QStringLiteral("prices.xlsx") : QStringLiteral("prices.csv"));
    for (auto _ : state) {
        const double before = childrenCpuSeconds();
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(KVORLAN_CALC),
            { QStringLiteral("batch"), QStringLiteral("--in"), in, QStringLiteral("--out"), out,
                QStringLiteral("--quantities"), QString::fromLatin1(kQuantities) });
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            state.SkipWithError("kvorlan-calc batch failed");
            return;
        }
        state.SetIterationTime(childrenCpuSeconds() - before);
    }
    state.counters["prices"] = kRows * 3;
}
BENCHMARK(BatchProcess)->Arg(0)->Arg(1)->ArgName("xlsx")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The reading, pricing and table of the same run without starting a process
// or writing a file.
void BatchInProcess(benchmark::State& state)
{
    const QByteArray csv = boxesCsv();
    const kvorlan::CostInputs start;
    const kvorlan::PackingInputs packing;
    for (auto _ : state) {
        const kvorlan::BatchTable table = kvorlan::readBatchCsv(csv, QStringLiteral("boxes.csv"));
        const auto results = kvorlan::priceBatch(table, start, packing, { 1000, 5000, 10000 });
        const kvorlan::SpreadsheetTable out = kvorlan::batchResultTable(table, results);
        benchmark::DoNotOptimize(out.rows.size());
    }
    state.counters["prices"] = kRows * 3;
}
BENCHMARK(BatchInProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

// One kvorlan-calc cost process per price; the counter gives the CPU time of
// 30 000 such calls from the sample.
void SeparateCostCalls(benchmark::State& state)
{
    QTemporaryDir dir;
    int call = 0;
    double total = 0;
    for (auto _ : state) {
        const double before = childrenCpuSeconds();
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(KVORLAN_CALC),
            { QStringLiteral("cost"), QStringLiteral("type=2"), QStringLiteral("length=%1").arg(150 + call % 400),
                QStringLiteral("order=%1").arg(1000 * (1 + call % 3)) });
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("kvorlan-calc cost failed");
            return;
        }
        const double spent = childrenCpuSeconds() - before;
        total += spent;
        ++call;
        state.SetIterationTime(spent);
    }
    state.counters["cpu_s_for_30000"] = total / call * kRows * 3;
}
BENCHMARK(SeparateCostCalls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
