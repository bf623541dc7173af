// The quote journal with 100 000 quotes: the window's first screen, one
// keystroke of filtering, sorting by the order total, reading the whole list
// (on the loader thread), saving one quote, the file's size per quote, and
// exporting all of them as XLSX and CSV.
//
// The 100 000-quote journal is made once in the temporary folder
// (kvorlan-bench-journal-100k.sqlite, about 150 MB) and reused.
#include "journal/journal_schema.h"
#include "journal/quote_export.h"
#include "journal/quote_journal.h"
#include "journal/quote_query.h"
#include "journal/ui/journal_window.h"
#include "support/sample_quotes.h"
#include "ui_journal_window.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <benchmark/benchmark.h>

using namespace kvorlan;

namespace {

constexpr int Quotes = 100000;

QString bigJournalPath() { return QDir::temp().filePath(QStringLiteral("kvorlan-bench-journal-100k.sqlite")); }

// The journal with 100 000 quotes, two a minute over the last months.
QuoteJournal& bigJournal()
{
    static QuoteJournal* journal = [] {
        const QString path = bigJournalPath();
        auto* j = new QuoteJournal(path);
        QString error;
        if (j->canRead() && j->newestRows(1, &error).size() == 1 && j->fileVersion() == journal::SchemaVersion) {
            auto rows = QuoteJournal::readAllRows(j->source(), &error);
            if (rows && rows->size() == size_t(Quotes))
                return j;
        }
        delete j;
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(path + QString::fromLatin1(suffix));
        j = new QuoteJournal(path);
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-30LL * Quotes);
        for (int first = 0; first < Quotes; first += 5000) {
            std::vector<Quote> batch;
            for (int i = first; i < first + 5000; ++i) {
                batch.push_back(test::sampleQuote(i));
                batch.back().created = start.addSecs(30LL * i);
            }
            if (!j->insert(batch, &error))
                qFatal("cannot make the benchmark journal: %s", qPrintable(error));
        }
        return j;
    }();
    return *journal;
}

void waitForList(JournalWindow& w)
{
    if (!w.listComplete()) {
        QSignalSpy loaded(&w, &JournalWindow::listLoaded);
        loaded.wait(120000);
    }
}

} // namespace

// Opening the window until the newest quotes are on screen (the rest of the
// list is read on the loader thread, whose time is not counted here).
static void BM_JournalWindowFirstScreen(benchmark::State& state)
{
    QuoteJournal& journal = bigJournal();
    for (auto _ : state) {
        JournalWindow w(journal);
        w.show();
        QCoreApplication::processEvents(); // laid out and painted
        benchmark::DoNotOptimize(w.model().rowCount());
        state.PauseTiming();
        w.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JournalWindowFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(20);

// The whole list read and ordered by every column, as the loader thread does it.
static void BM_JournalReadWholeList(benchmark::State& state)
{
    const QuoteJournal::Source source = bigJournal().source();
    for (auto _ : state) {
        QString error;
        auto rows = QuoteJournal::readAllRows(source, &error);
        QuoteList list(std::move(*rows));
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_JournalReadWholeList)->Unit(benchmark::kMillisecond)->Iterations(3);

// One key typed into the search field of a window showing all 100 000
// quotes; argument 0: the first letter of a word (most quotes still match),
// 1: the seventh ("ромашк" + "а").
static void BM_JournalFilterKeystroke(benchmark::State& state)
{
    JournalWindow w(bigJournal());
    w.show();
    waitForList(w);
    const QString before = state.range(0) == 0 ? QString() : QStringLiteral("ромашк");
    const QString key = state.range(0) == 0 ? QStringLiteral("р") : QStringLiteral("а");
    for (auto _ : state) {
        state.PauseTiming();
        w.ui()->SearchEdit->setText(before);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QTest::sendKeyEvent(QTest::Click, w.ui()->SearchEdit, Qt::Key_unknown, key, Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    state.counters["shown"] = double(w.model().rowCount());
}
BENCHMARK(BM_JournalFilterKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A click on the order total's header with all 100 000 quotes shown.
static void BM_JournalSortByTotal(benchmark::State& state)
{
    JournalWindow w(bigJournal());
    w.show();
    waitForList(w);
    bool ascending = false;
    for (auto _ : state) {
        ascending = !ascending;
        w.ui()->QuoteTable->sortByColumn(
            int(QuoteColumn::OrderTotal), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_JournalSortByTotal)->Unit(benchmark::kMillisecond);

// Saving one quote into the 100 000, wall time: the commit waits for the disk.
// Counter: the file's size per quote (before these saves).
static void BM_JournalSaveQuote(benchmark::State& state)
{
    QuoteJournal& journal = bigJournal();
    const double perQuote = double(QFileInfo(bigJournalPath()).size()) / Quotes;
    QList<qint64> saved;
    int n = 0;
    for (auto _ : state) {
        Quote q = test::sampleQuote(Quotes + n++);
        QString error;
        if (!journal.save(q, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        saved << q.id;
    }
    QString error;
    journal.remove(saved, nullptr, &error);
    state.counters["bytes_per_quote"] = perQuote;
}
BENCHMARK(BM_JournalSaveQuote)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

// Saves sample quote n, timed, and removes it again untimed, so that the
// big journal stays as it was; false, with the run skipped, when the save fails.
static bool saveAndRemove(benchmark::State& state, QuoteJournal& journal, int n)
{
    Quote q = test::sampleQuote(n);
    QString error;
    if (!journal.save(q, &error)) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    state.PauseTiming();
    journal.remove({ q.id }, nullptr, &error);
    state.ResumeTiming();
    return true;
}

// The first save of a run into the 100 000: the file opened, checked with
// PRAGMA quick_check before its first write, and the quote saved (the save
// alone is BM_JournalSaveQuote). CPU and wall time.
static void BM_JournalFirstSaveWithCheck(benchmark::State& state)
{
    bigJournal(); // made before the clock runs
    int n = 0;
    for (auto _ : state) {
        QuoteJournal journal(bigJournalPath());
        if (!saveAndRemove(state, journal, 2 * Quotes + n++))
            break;
    }
}
BENCHMARK(BM_JournalFirstSaveWithCheck)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(5);

// The same first save as "В журнал" makes it: the check begun on a thread
// of its own while the customer is typed, then the save. Timed is only what
// holds the window's thread: opening, beginning the check, and the save
// once the check has ended.
static void BM_JournalFirstSaveCheckedEarly(benchmark::State& state)
{
    bigJournal();
    int n = 0;
    for (auto _ : state) {
        QuoteJournal journal(bigJournalPath());
        journal.beginPreparingWrites();
        state.PauseTiming();
        while (journal.preparingWrites())
            QThread::msleep(1);
        state.ResumeTiming();
        if (!saveAndRemove(state, journal, 2 * Quotes + n++))
            break;
    }
}
BENCHMARK(BM_JournalFirstSaveCheckedEarly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// All 100 000 quotes exported (on the window's export thread): argument 0
// XLSX, 1 CSV. Counter: the file's size.
static void BM_JournalExportAll(benchmark::State& state)
{
    QString error;
    auto rows = QuoteJournal::readAllRows(bigJournal().source(), &error);
    if (!rows) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    std::vector<const QuoteListRow*> pointers;
    for (const QuoteListRow& r : *rows)
        pointers.push_back(&r);
    const QStringList kinds = { QStringLiteral("Гофролист"), QStringLiteral("Гофрорулон"), QStringLiteral("Гофроящик"),
        QStringLiteral("Гофроящик") };
    const bool xlsx = state.range(0) == 0;
    const QString path = QDir::temp().filePath(
        xlsx ? QStringLiteral("kvorlan-bench-export.xlsx") : QStringLiteral("kvorlan-bench-export.csv"));
    for (auto _ : state) {
        if (!exportQuotes(xlsx ? ExportFormat::Xlsx : ExportFormat::Csv, path, pointers, kinds, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.counters["file_bytes"] = double(QFileInfo(path).size());
    QFile::remove(path);
}
BENCHMARK(BM_JournalExportAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// The journal answering a query row by row, the rows only counted: argument
// 0 every quote newest first (the time index, no sort), 1 the search
// "ромашка" (every row's texts looked at), 2 every quote by customer (SQLite
// sorts them first).
static void BM_JournalQueryRows(benchmark::State& state)
{
    const QuoteJournal::Source source = bigJournal().source();
    QuoteQuery query;
    if (state.range(0) == 1)
        query.filter.text = QStringLiteral("ромашка");
    if (state.range(0) == 2)
        query.sortColumn = QuoteColumn::Customer;
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        QString error;
        if (!QuoteJournal::forEachRow(
                source, query, [&rows](const QuoteListRow&) { return ++rows > 0; }, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_JournalQueryRows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// All 100 000 quotes exported as the command line does it, straight from the
// journal's query into the file: argument 0 XLSX, 1 CSV.
static void BM_JournalExportStreamed(benchmark::State& state)
{
    const QuoteJournal::Source source = bigJournal().source();
    const QStringList kinds = { QStringLiteral("Гофролист"), QStringLiteral("Гофрорулон"), QStringLiteral("Гофроящик"),
        QStringLiteral("Гофроящик") };
    const bool xlsx = state.range(0) == 0;
    const QString path = QDir::temp().filePath(
        xlsx ? QStringLiteral("kvorlan-bench-stream.xlsx") : QStringLiteral("kvorlan-bench-stream.csv"));
    const QuoteRowSource rows = [&source](const QuoteRowSink& sink, QString* error) {
        return QuoteJournal::forEachRow(source, QuoteQuery {}, sink, error);
    };
    for (auto _ : state) {
        QString error;
        if (!exportQuotes(xlsx ? ExportFormat::Xlsx : ExportFormat::Csv, path, rows, kinds, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.counters["file_bytes"] = double(QFileInfo(path).size());
    QFile::remove(path);
}
BENCHMARK(BM_JournalExportStreamed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
