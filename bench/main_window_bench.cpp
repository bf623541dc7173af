#include "costing/ui/main_window.h"
#include "platform/text_file.h"
#include "settings/message_table.h"
#include "settings/settings_file.h"
#include "ui_main_window.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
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
        form.FormCreate(TForm1::StartupServices {});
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

// Start-up with the worst language file the readers accept: 16 MB of lines
// of 4 096 characters, the message lines first (every entry of the table a
// 4 095-character text), then caption lines over the main window's labels,
// buttons and tabs, each control named again and again (a later line wins,
// the earlier ones are applied too).
static void BM_StartupWithTheWorstAcceptedLanguageFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QStringList controls;
    {
        TForm1 probe;
        for (QWidget* w : probe.findChildren<QWidget*>())
            if (!w->objectName().isEmpty()
                && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)
                    || w->parent() == probe.ui()->PageControl1->findChild<QStackedWidget*>()))
                controls.append(w->objectName());
    }
    QByteArray bytes;
    const auto lineOf
        = [](const QByteArray& head) { return head + QByteArray(MaxInputLineChars - head.size(), 'w') + "\r\n"; };
    for (int i = 0; i < MessageTable::Count; ++i)
        bytes += lineOf("#");
    for (qsizetype i = 0; bytes.size() + MaxInputLineChars + 2 <= MaxInputFileBytes; ++i)
        bytes += lineOf(controls[i % controls.size()].toLatin1() + ' ');
    QFile file(dir.filePath(QStringLiteral("Worst.lng")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("cannot write Worst.lng");
        return;
    }
    file.close();
    SettingsData data;
    data.language = QStringLiteral("Worst");
    if (!saveSettingsFile(data, dir.filePath(QStringLiteral("data.txt")))) {
        state.SkipWithError("cannot write data.txt");
        return;
    }
    for (auto _ : state) {
        TForm1 form;
        form.FormCreate(TForm1::StartupServices {});
        form.show();
        QCoreApplication::processEvents();
        if (form.ui()->Label1->text().size() < 1000)
            state.SkipWithError("the language file was not applied");
    }
    state.counters["fileMB"] = double(bytes.size()) / (1024.0 * 1024.0);
    state.counters["captionLines"] = double(bytes.count('\n') - MessageTable::Count);
    MessageTable::restoreBuiltIn();
    QDir::setCurrent(previous);
}
BENCHMARK(BM_StartupWithTheWorstAcceptedLanguageFile)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
