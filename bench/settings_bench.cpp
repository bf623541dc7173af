// data.txt at start-up and close: what the two windows' readings and the
// atomic rewrite cost.
#include "settings/settings_file.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kvorlan;

static void BM_SettingsReadAtStart(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    SettingsData data;
    data.cost.type = 2;
    if (!saveSettingsFile(data, path)) {
        state.SkipWithError("cannot write data.txt");
        return;
    }
    const QStringList languages = { QStringLiteral("Default"), QStringLiteral("English") };
    for (auto _ : state) {
        benchmark::DoNotOptimize(readSettingsKey(QStringLiteral("updates"), path));
        benchmark::DoNotOptimize(readMainWindowSettings(languages, path));
        benchmark::DoNotOptimize(readPackingWindowSettings(path));
    }
}
BENCHMARK(BM_SettingsReadAtStart)->Unit(benchmark::kMicrosecond);

static void BM_SettingsWriteAtClose(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    SettingsData data;
    for (auto _ : state)
        benchmark::DoNotOptimize(saveSettingsFile(data, path));
}
BENCHMARK(BM_SettingsWriteAtClose)->Unit(benchmark::kMicrosecond);
