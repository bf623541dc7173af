// The two journal stores side by side, each with 100 000 quotes: argument 0
// is the SQLite file, 1 the PostgreSQL server (the private test server of
// scripts/pg-test-server.sh, named by KVORLAN_TEST_PG). Measured: the journal
// window from opening to its first screen, one keystroke of search until its
// answer is on screen, one save (wall time), and the whole
// `kvorlan-calc journal export --xlsx` of every quote as a process.
//
// The file is made once and kept in the temporary folder
// (kvorlan-bench-stores-100k.sqlite); the server's journal is database
// kvorlan_bench_100k, made when the server has none.
// scripts/journal-stores-bench.sh starts a server, runs these and stops it.
#include "journal/quote_journal.h"
#include "journal/server_journal.h"
#include "journal/ui/journal_window.h"
#include "support/sample_quotes.h"
#include "support/test_server.h"
#include "ui_journal_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kvorlan;

namespace {

constexpr int Quotes = 100000;

QString filePath() { return QDir::temp().filePath(QStringLiteral("kvorlan-bench-stores-100k.sqlite")); }

// The store of each kind with 100 000 quotes; null with why when the server is missing.
JournalStore* storeOf(int which, QString* why)
{
    static std::unique_ptr<JournalStore> stores[2];
    static QString location[2];
    static QString failure[2];
    std::unique_ptr<JournalStore>& store = stores[which];
    if (store || !failure[which].isEmpty()) {
        *why = failure[which];
        return store.get();
    }
    if (which == 0) {
        location[0] = filePath();
    } else {
        location[1] = test::keptServerDatabase(QStringLiteral("kvorlan_bench_100k"), &failure[1]);
        if (location[1].isEmpty()) {
            *why = failure[1];
            return nullptr;
        }
    }
    store = makeJournalStore(location[which]);
    QString error;
    qint64 held = 0;
    if (store->canRead())
        JournalStore::forEachRow(
            store->source(), QuoteQuery {}, [&held](const QuoteListRow&) { return ++held, true; }, &error);
    if (held != Quotes) {
        // Made again from nothing: the same quotes, two a minute over the last months.
        if (which == 0) {
            store.reset();
            for (const char* suffix : { "", "-wal", "-shm" })
                QFile::remove(location[0] + QString::fromLatin1(suffix));
            store = makeJournalStore(location[0]);
        } else if (held > 0) {
            // What an unfinished fill left goes first.
            QList<qint64> ids;
            JournalStore::forEachRow(
                store->source(), QuoteQuery {},
                [&ids](const QuoteListRow& r) {
                    ids << r.id;
                    return true;
                },
                &error);
            for (qsizetype i = 0; i < ids.size(); i += 2000)
                store->remove(ids.mid(i, 2000), nullptr, &error);
        }
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-30LL * Quotes);
        for (int first = 0; first < Quotes; first += 2000) {
            std::vector<Quote> batch;
            for (int i = first; i < first + 2000; ++i) {
                batch.push_back(test::sampleQuote(i));
                batch.back().created = start.addSecs(30LL * i);
                batch.back().estimator = i % 3 == 0 ? QStringLiteral("Иванова Е.") : QStringLiteral("Петров А.");
            }
            if (!store->insert(batch, &error)) {
                failure[which] = error;
                *why = error;
                store.reset();
                return nullptr;
            }
        }
        // What autovacuum does a little after such a load: counting is slow
        // on a table whose pages were never visited since they were written.
        if (which == 1)
            test::runInServerDatabase(
                QStringLiteral("kvorlan_bench_100k"), QStringLiteral("VACUUM ANALYZE quotes"), &error);
    }
    return store.get();
}

#define STORE_OR_SKIP(state, store)                                                                                    \
    QString why;                                                                                                       \
    JournalStore* store = storeOf(int((state).range(0)), &why);                                                        \
    if (!store) {                                                                                                      \
        (state).SkipWithError(qPrintable(why));                                                                        \
        return;                                                                                                        \
    }

// Until the window's list is in: the whole list (file), or the answer to
// the last question (server).
void waitForList(JournalWindow& w)
{
    if (!w.listComplete()) {
        QSignalSpy loaded(&w, &JournalWindow::listLoaded);
        loaded.wait(120000);
    }
}

} // namespace

// From a new window's show() until its first screen of quotes is there: the
// file's newest 200 read at once, the server's first page answered (over a
// new connection: the server starts a process for it).
static void BM_JournalStoresFirstScreen(benchmark::State& state)
{
    STORE_OR_SKIP(state, store);
    const bool server = store->searchesItself();
    for (auto _ : state) {
        JournalWindow w(*store);
        w.show();
        if (server)
            waitForList(w);
        QCoreApplication::processEvents(); // laid out and painted
        if (w.model().rowCount() == 0)
            state.SkipWithError("no quotes on the first screen");
        state.PauseTiming();
        w.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JournalStoresFirstScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The same window shown again (the program keeps it between showings): the
// server's reader keeps its connection, so only the question is asked again.
static void BM_JournalStoresReopen(benchmark::State& state)
{
    STORE_OR_SKIP(state, store);
    const bool server = store->searchesItself();
    JournalWindow w(*store);
    w.show();
    waitForList(w);
    for (auto _ : state) {
        state.PauseTiming();
        w.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w.show();
        if (server)
            waitForList(w);
        QCoreApplication::processEvents();
        if (w.model().rowCount() == 0)
            state.SkipWithError("no quotes on the first screen");
    }
}
BENCHMARK(BM_JournalStoresReopen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// One key ("а" after "ромашк") until the answer is on screen, in a window
// whose list is in.
static void BM_JournalStoresKeystroke(benchmark::State& state)
{
    STORE_OR_SKIP(state, store);
    JournalWindow w(*store);
    w.show();
    waitForList(w);
    for (auto _ : state) {
        state.PauseTiming();
        w.ui()->SearchEdit->setText(QStringLiteral("ромашк"));
        waitForList(w);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QTest::sendKeyEvent(QTest::Click, w.ui()->SearchEdit, Qt::Key_unknown, QStringLiteral("а"), Qt::NoModifier);
        waitForList(w);
        QCoreApplication::processEvents();
    }
    state.counters["found"] = double(w.model().list().matchedCount());
}
BENCHMARK(BM_JournalStoresKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// One quote saved into the 100 000 (wall time); removed again afterwards.
static void BM_JournalStoresSave(benchmark::State& state)
{
    STORE_OR_SKIP(state, store);
    QList<qint64> saved;
    int n = 0;
    for (auto _ : state) {
        Quote q = test::sampleQuote(Quotes + n++);
        QString error;
        if (!store->save(q, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        saved << q.id;
    }
    QString error;
    store->remove(saved, nullptr, &error);
}
BENCHMARK(BM_JournalStoresSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// `kvorlan-calc journal export --xlsx` of all 100 000 quotes, the whole
// process, with install.ini naming the journal.
static void BM_JournalStoresExportXlsx(benchmark::State& state)
{
    STORE_OR_SKIP(state, store);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("kvorlan-calc"));
    QFile::copy(QStringLiteral(KVORLAN_CALC), program);
    const QString location = store->searchesItself() ? store->path() : filePath();
    {
        QFile ini(dir.filePath(QStringLiteral("install.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            state.SkipWithError("no install.ini");
        ini.write(QStringLiteral("journal=%1\r\n").arg(location).toUtf8());
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(program,
            { QStringLiteral("journal"), QStringLiteral("export"), QStringLiteral("--xlsx"),
                QStringLiteral("all.xlsx") });
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            break;
        }
        bytes = QFileInfo(dir.filePath(QStringLiteral("all.xlsx"))).size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_JournalStoresExportXlsx)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
