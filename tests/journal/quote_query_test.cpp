// The journal answering a query itself, a row at a time: it must find and
// order exactly what the in-memory list finds and orders from the same file,
// and stop, fail and cancel cleanly.
#include "journal/quote_query.h"

#include "journal/quote_export.h"
#include "journal/quote_journal.h"
#include "journal/server_journal.h"
#include "support/fake_platform.h"
#include "support/qt_printers.h"
#include "support/test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

using test::fakePlatform;

struct Fields {
    QDateTime created; // local time
    QString customer;
    int kind = 2;
    QString length = QStringLiteral("300"), width = QStringLiteral("200"), height = QStringLiteral("100");
    QString note {}, city {}, chart {};
    QString itemPrice {}, orderTotal {};
    int profile = 0, grade = 0;
    QString order = QStringLiteral("1000");
};

Quote quoteOf(const Fields& f)
{
    Quote q;
    q.created = f.created.toUTC();
    q.customer = f.customer;
    q.note = f.note;
    q.inputs.type = f.kind;
    q.inputs.length = f.length;
    q.inputs.width = f.width;
    q.inputs.height = f.height;
    q.inputs.order = f.order;
    q.inputs.city = f.city;
    q.inputs.chartNumber = f.chart;
    q.inputs.profile = f.profile;
    q.inputs.grade = f.grade;
    q.inputs.rollKind = f.grade;
    q.inputs.rollLength = f.profile;
    if (!f.itemPrice.isEmpty())
        q.results.boxTotal = f.itemPrice;
    if (!f.orderTotal.isEmpty())
        q.results.orderTotal = f.orderTotal;
    return q;
}

QDateTime at(int day, int hour, int minute = 0, int ms = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute).addMSecs(ms));
}

// The quotes below in a file journal, or on the test server.
class QuoteQueryFixture : public ::testing::Test {
protected:
    explicit QuoteQueryFixture(bool onServer)
        : onServer_(onServer)
    {
    }

    void SetUp() override
    {
        path = QDir(fakePlatform().currentDir).filePath(QStringLiteral("query.sqlite"));
        QFile::remove(path);
        if (onServer_) {
            database = std::make_unique<test::TestDatabase>();
            ASSERT_TRUE(database->ok()) << database->error().toStdString();
            journal = std::make_unique<ServerJournal>(database->address());
        } else {
            journal = std::make_unique<QuoteJournal>(path);
        }
        // Cyrillic in both cases, ё, sizes that share numbers, a sheet, a roll,
        // a quote of no kind, times on both sides of midnight, equal times,
        // texts holding LIKE's wildcards and a quote.
        const Fields fields[] = {
            { at(1, 9), QStringLiteral("ООО «Ромашка»"), 2, QStringLiteral("300"), QStringLiteral("200"),
                QStringLiteral("150"), QStringLiteral("срочно"), QStringLiteral("Тверь"), QStringLiteral("ТК-17"),
                QStringLiteral("12.76"), QStringLiteral("178 640.00"), 1, 2 },
            { at(1, 23, 59, 59999), QStringLiteral("ООО «РОМАШКА»"), 2, QStringLiteral("400"), QStringLiteral("300"),
                QStringLiteral("200"), {}, QStringLiteral("ТВЕРЬ"), {}, QStringLiteral("30.1"),
                QStringLiteral("30 100.00"), 0, 1 },
            { at(2, 0), QStringLiteral("ёлка и Ко"), 0, QStringLiteral("300"), QStringLiteral("200"),
                QStringLiteral("0"), QStringLiteral("Ромашке копию"), {}, {}, QStringLiteral("2.36"),
                QStringLiteral("33 040.00"), 2, 0 },
            { at(2, 12), QStringLiteral("Елена"), 1, QStringLiteral("300"), QStringLiteral("200"), QStringLiteral("0"),
                {}, QStringLiteral("Москва"), QStringLiteral("тк-300"), {}, {}, 1, 1 },
            { at(2, 12), QStringLiteral("ЁЛКА-2"), -1, QStringLiteral("300"), QStringLiteral("200"),
                QStringLiteral("0"), QStringLiteral("50% предоплата"), {}, {}, QStringLiteral("9.5"),
                QStringLiteral("9 500.00"), 0, 0, QStringLiteral("500") },
            { at(3, 0), QStringLiteral("O'Brien_Ltd"), 2, QStringLiteral("300"), QStringLiteral("200"),
                QStringLiteral("абв"), {}, {}, {}, {}, {}, 2, 2, QStringLiteral("много") },
            { at(3, 8), QStringLiteral("Пётр"), 2, QStringLiteral(" 300"), QStringLiteral("2000"),
                QStringLiteral("150"), {}, {}, QStringLiteral("№ 5"), QStringLiteral("1"), QStringLiteral("1.00"), 1,
                0 },
        };
        // Names in both cases and with ё, one left empty.
        const char* const estimators[] = { "Петрова Е.", "ПЕТРОВ", "Ёжиков", "", "ежиков", "Петрова Е.", "Ivanov" };
        std::vector<Quote> quotes;
        for (const Fields& f : fields) {
            quotes.push_back(quoteOf(f));
            quotes.back().estimator = QString::fromUtf8(estimators[quotes.size() - 1]);
        }
        QString error;
        ASSERT_TRUE(journal->insert(quotes, &error)) << error.toStdString();
        source = journal->source();
    }

    QList<qint64> queried(const QuoteQuery& query, QString* error = nullptr)
    {
        QList<qint64> ids;
        QString e;
        EXPECT_TRUE(JournalStore::forEachRow(
            source, query,
            [&ids](const QuoteListRow& row) {
                ids << row.id;
                return true;
            },
            &e))
            << e.toStdString();
        if (error)
            *error = e;
        return ids;
    }

    QList<qint64> listed(const QuoteQuery& query)
    {
        QString error;
        auto rows = JournalStore::readAllRows(source, &error);
        EXPECT_TRUE(rows) << error.toStdString();
        QuoteList list(rows ? std::move(*rows) : std::vector<QuoteListRow> {});
        list.setFilter(query.filter);
        list.setSort(query.sortColumn, query.sortOrder);
        QList<qint64> ids;
        for (qsizetype i = 0; i < list.size(); ++i)
            ids << list.row(i).id;
        return ids;
    }

    QString path;
    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<JournalStore> journal;
    JournalStore::Source source;

private:
    bool onServer_;
};

// The file's own behaviour (its cancel, its damage, its streamed export).
class QuoteQueryTest : public QuoteQueryFixture {
protected:
    QuoteQueryTest()
        : QuoteQueryFixture(false)
    {
    }
};

// What both stores must answer alike: false the file, true the server.
class QuoteQueryStoreTest : public QuoteQueryFixture, public ::testing::WithParamInterface<bool> {
protected:
    QuoteQueryStoreTest()
        : QuoteQueryFixture(GetParam())
    {
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, QuoteQueryStoreTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Server" : "File"; });

TEST_P(QuoteQueryStoreTest, FindsWhatTheListFindsForEveryFilter)
{
    const std::tuple<const char*, std::optional<QDate>, std::optional<QDate>, QList<qint64>> cases[] = {
        { "", std::nullopt, std::nullopt, { 7, 6, 5, 4, 3, 2, 1 } },
        { "ромашка", std::nullopt, std::nullopt, { 2, 1 } }, // upper-case customer too; "Ромашке" no
        { "РОМАШК", std::nullopt, std::nullopt, { 3, 2, 1 } },
        { "Ромашка ТВЕРЬ", std::nullopt, std::nullopt, { 2, 1 } },
        { "ёлка", std::nullopt, std::nullopt, { 5, 3 } },
        { "ЁЛКА", std::nullopt, std::nullopt, { 5, 3 } },
        { "елка", std::nullopt, std::nullopt, {} }, // ё is its own letter in the search
        { "300x200", std::nullopt, std::nullopt, { 6, 5, 3, 1 } }, // not the roll, 400 × 300 × 200 or 300 × 2000
        { "300 Х 200", std::nullopt, std::nullopt, { 6, 5, 3, 1 } },
        { "300×200×150", std::nullopt, std::nullopt, { 1 } },
        { "300x200x", std::nullopt, std::nullopt, { 6, 1 } }, // boxes only; "абв" is no number
        { "300x", std::nullopt, std::nullopt, { 7, 6, 5, 3, 1 } },
        { "400*300", std::nullopt, std::nullopt, { 2 } },
        { "300×2000", std::nullopt, std::nullopt, { 7 } }, // " 300" is a length of 300
        { "×200", std::nullopt, std::nullopt, { 7, 6, 5, 3, 2, 1 } }, // a text word, in the size text
        { "300×200×абв", std::nullopt, std::nullopt, { 6 } }, // no size: a text word
        { "тк-", std::nullopt, std::nullopt, { 4, 1 } },
        { "№", std::nullopt, std::nullopt, { 7 } },
        { "50%", std::nullopt, std::nullopt, { 5 } }, // wildcards are letters
        { "%", std::nullopt, std::nullopt, { 5 } },
        { "_", std::nullopt, std::nullopt, { 6 } },
        { "o'brien", std::nullopt, std::nullopt, { 6 } },
        { "'); DROP TABLE quotes; --", std::nullopt, std::nullopt, {} },
        { "нет такого", std::nullopt, std::nullopt, {} },
        { "", QDate(2024, 3, 1), QDate(2024, 3, 1), { 2, 1 } }, // 23:59:59.999 is still the 1st
        { "", QDate(2024, 3, 2), std::nullopt, { 7, 6, 5, 4, 3 } }, // midnight opens the 2nd
        { "", std::nullopt, QDate(2024, 3, 2), { 5, 4, 3, 2, 1 } },
        { "", QDate(2024, 3, 3), QDate(2024, 3, 2), {} },
        { "ромашк", QDate(2024, 3, 2), QDate(2024, 3, 2), { 3 } },
        { "300x200 ромашка", std::nullopt, QDate(2024, 3, 1), { 1 } },
    };
    for (const auto& [text, from, to, ids] : cases) {
        const QuoteQuery query { QuoteFilter { QString::fromUtf8(text), from, to } };
        const std::string what = std::string(text) + " " + (from ? from->toString().toStdString() : "-") + " "
            + (to ? to->toString().toStdString() : "-");
        EXPECT_EQ(listed(query), ids) << what; // the list's own meaning, spelt out
        EXPECT_EQ(queried(query), ids) << what;
    }
    // The estimator's name in any letter case; ё and е are two letters here.
    const std::pair<const char*, QList<qint64>> byEstimator[] = {
        { "петров", { 6, 2, 1 } },
        { " Петрова Е. ", { 6, 1 } },
        { "ёжик", { 3 } },
        { "ЕЖИК", { 5 } },
        { "%", {} },
    };
    for (const auto& [name, ids] : byEstimator) {
        QuoteQuery query;
        query.filter.estimator = QString::fromUtf8(name);
        EXPECT_EQ(listed(query), ids) << name;
        EXPECT_EQ(queried(query), ids) << name;
    }
}

TEST_P(QuoteQueryStoreTest, OrdersAsTheListOrdersEveryColumnBothWays)
{
    for (const char* text : { "", "300x200", "ромашк" }) {
        for (int c = 0; c < QuoteColumnCount; ++c) {
            for (Qt::SortOrder order : { Qt::AscendingOrder, Qt::DescendingOrder }) {
                const QuoteQuery query { QuoteFilter { QString::fromUtf8(text), std::nullopt, std::nullopt },
                    QuoteColumn(c), order };
                const QList<qint64> expected = listed(query);
                EXPECT_EQ(queried(query), expected) << text << " column " << c << " order " << int(order);
            }
        }
    }
}

TEST_P(QuoteQueryStoreTest, RowsComeWholeAndTheSinkCanStop)
{
    QList<QuoteListRow> rows;
    QString error = QStringLiteral("stale");
    EXPECT_TRUE(JournalStore::forEachRow(
        source, QuoteQuery {},
        [&rows](const QuoteListRow& row) {
            rows << row;
            return rows.size() < 2;
        },
        &error));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, 7);
    EXPECT_EQ(rows[0].text(QuoteText::Customer), QStringLiteral("Пётр"));
    EXPECT_EQ(rows[0].sizeText(), QStringLiteral("300 × 2000 × 150"));
    EXPECT_EQ(rows[0].searchText(), QStringLiteral("пётр\n\n\n\n300×2000×150\n№ 5\n"));
    EXPECT_EQ(rows[1].text(QuoteText::Customer), QStringLiteral("O'Brien_Ltd"));
}

TEST_F(QuoteQueryTest, ACancelStopsWithoutAMessageAndAnUnreadableFileSaysWhy)
{
    std::atomic<bool> cancel { true };
    int seen = 0;
    QString error = QStringLiteral("stale");
    const auto count = [&seen](const QuoteListRow&) { return ++seen > 0; };
    // Sorting by customer makes SQLite sort before the first row: the cancel
    // stops that too.
    EXPECT_FALSE(QuoteJournal::forEachRow(
        source, QuoteQuery { {}, QuoteColumn::Customer, Qt::AscendingOrder }, count, &error, &cancel));
    EXPECT_EQ(seen, 0);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    const QString notAJournal = QDir(fakePlatform().currentDir).filePath(QStringLiteral("not-a-journal.sqlite"));
    QFile file(notAJournal);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    QuoteJournal::Source broken;
    broken.databaseName = notAJournal;
    broken.path = notAJournal;
    EXPECT_FALSE(QuoteJournal::forEachRow(broken, QuoteQuery {}, count, &error));
    EXPECT_EQ(seen, 0);
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(notAJournal))) << error.toStdString();
    EXPECT_EQ(QFileInfo(notAJournal).size(), 8192); // only read
}

// The CSV goes into its file as the rows arrive, not at the end.
TEST_F(QuoteQueryTest, AnExportWritesRowsAsTheyArrive)
{
    const QDir dir(fakePlatform().currentDir);
    const QString csv = dir.filePath(QStringLiteral("streamed.csv"));
    qint64 exported = 0;
    qint64 largestTemporary = 0;
    int handed = 0;
    const QuoteRowSource rows = [&](const QuoteRowSink& sink, QString* error) {
        const QuoteQuery everything;
        // The journal's rows again and again: 70 000 lines, far beyond a piece.
        for (int round = 0; round < 10000; ++round) {
            if (!QuoteJournal::forEachRow(
                    source, everything, [&](const QuoteListRow& r) { return ++handed, sink(r); }, error))
                return false;
            if (round % 1000 == 999)
                for (const QFileInfo& f :
                    dir.entryInfoList({ QStringLiteral("streamed.csv.kvtmp-*") }, QDir::Files | QDir::Hidden))
                    largestTemporary = std::max(largestTemporary, f.size());
        }
        return true;
    };
    QString error;
    ASSERT_TRUE(exportQuotes(ExportFormat::Csv, csv, rows, { QStringLiteral("Лист") }, &error, nullptr, {}, &exported))
        << error.toStdString();
    EXPECT_EQ(exported, 70000);
    EXPECT_EQ(handed, 70000);
    EXPECT_GT(largestTemporary, 1000000); // megabytes on disk while rows still came
    EXPECT_EQ(QFileInfo(csv).size() >= largestTemporary, true);
    EXPECT_TRUE(dir.entryList({ QStringLiteral("streamed.csv.kvtmp-*") }, QDir::Files | QDir::Hidden).isEmpty());

    // A source that fails half-way leaves the finished file as it was.
    const QByteArray before = [&] {
        QFile f(csv);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QuoteRowSource failing = [&](const QuoteRowSink& sink, QString* error) {
        QuoteJournal::forEachRow(source, QuoteQuery {}, sink, error);
        *error = QStringLiteral("the journal went away");
        return false;
    };
    EXPECT_FALSE(exportQuotes(ExportFormat::Csv, csv, failing, { QStringLiteral("Лист") }, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("the journal went away"))) << error.toStdString();
    QFile after(csv);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

} // namespace
} // namespace kvorlan
