// What every journal store must do, run against an SQLite file and a
// database on the test's PostgreSQL server alike: quotes come back as saved
// with their estimator and identity, removed ones come back under their
// numbers, and a loader thread reads the rows a filter chooses.
#include "journal/journal_store.h"
#include "journal/server_journal.h"

#include "support/fake_platform.h"
#include "support/qt_printers.h"
#include "support/sample_quotes.h"
#include "support/test_server.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>
#include <QThread>

namespace kvorlan {
namespace {

using test::fakePlatform;

enum class StoreKind { File, Server };

class JournalStores : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override
    {
        if (GetParam() == StoreKind::Server) {
            server_ = std::make_unique<test::TestDatabase>();
            ASSERT_TRUE(server_->ok()) << server_->error().toStdString();
            location_ = server_->address();
        } else {
            location_ = QDir(fakePlatform().currentDir).filePath(QStringLiteral("journal.sqlite"));
        }
    }
    std::unique_ptr<JournalStore> open() { return makeJournalStore(location_); }

    std::unique_ptr<test::TestDatabase> server_;
    QString location_;
};

Quote quoteFor(int n, const QString& customer, const QString& estimator)
{
    Quote q = test::sampleQuote(n);
    q.customer = customer;
    q.estimator = estimator;
    return q;
}

TEST_P(JournalStores, AQuoteComesBackWithItsEstimatorAndIdentity)
{
    auto store = open();
    ASSERT_TRUE(store->canSave()) << store->message().toStdString();
    Quote q = quoteFor(3, QStringLiteral("ООО «Тара» ' \\ %_"), QStringLiteral("Иванова"));
    q.note = QStringLiteral("строка 1\nстрока 2");
    QString error;
    ASSERT_TRUE(store->save(q, &error)) << error.toStdString();
    EXPECT_GT(q.id, 0);
    EXPECT_EQ(q.uid.size(), 36);

    auto again = open(); // another copy of the program
    const std::optional<Quote> back = again->load(q.id, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->customer, q.customer);
    EXPECT_EQ(back->note, q.note);
    EXPECT_EQ(back->estimator, QStringLiteral("Иванова"));
    EXPECT_EQ(back->uid, q.uid);
    EXPECT_EQ(back->created, q.created);
    EXPECT_EQ(QString::fromUtf8(quoteDocument(*back)), QString::fromUtf8(quoteDocument(q)));
    EXPECT_FALSE(again->load(q.id + 1000, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_P(JournalStores, RemovedQuotesComeBackUnderTheirNumbersAndIdentities)
{
    auto store = open();
    std::vector<Quote> quotes { quoteFor(1, QStringLiteral("А"), QStringLiteral("x")),
        quoteFor(2, QStringLiteral("Б"), QStringLiteral("y")), quoteFor(3, QStringLiteral("В"), QStringLiteral("z")) };
    QString error;
    ASSERT_TRUE(store->insert(quotes, &error)) << error.toStdString();
    const qint64 before = store->dataVersion();
    // Another copy of the program removes two; this one sees that something changed.
    auto other = open();
    std::vector<Quote> removed;
    ASSERT_TRUE(other->remove({ quotes[0].id, quotes[2].id }, &removed, &error)) << error.toStdString();
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_NE(store->dataVersion(), before);
    EXPECT_FALSE(store->load(quotes[0].id, &error));
    EXPECT_EQ(store->newestRows(10, &error).size(), 1u);

    ASSERT_TRUE(store->insert(removed, &error)) << error.toStdString();
    const std::optional<Quote> back = store->load(quotes[2].id, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->uid, quotes[2].uid);
    EXPECT_EQ(back->customer, QStringLiteral("В"));
    const std::optional<QStringList> ids = store->knownIdentities(&error);
    ASSERT_TRUE(ids);
    EXPECT_EQ(QSet<QString>(ids->begin(), ids->end()), (QSet<QString> { quotes[0].uid, quotes[1].uid, quotes[2].uid }));
}

TEST_P(JournalStores, ALoaderThreadReadsTheRowsAFilterChoosesNewestFirst)
{
    auto store = open();
    std::vector<Quote> quotes;
    const QDateTime day = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
    for (int i = 0; i < 30; ++i) {
        Quote q = quoteFor(i, i % 3 == 0 ? QStringLiteral("ООО «Гофра-%1»").arg(i) : QStringLiteral("Тара %1").arg(i),
            i % 2 ? QStringLiteral("Петров") : QStringLiteral("Сидорова"));
        q.created = day.addDays(i).toUTC();
        quotes.push_back(q);
    }
    QString error;
    ASSERT_TRUE(store->insert(quotes, &error)) << error.toStdString();
    const JournalStore::Source source = store->source();

    struct Case {
        const char* name;
        QuoteFilter filter;
    };
    QuoteFilter words;
    words.text = QStringLiteral("гофра");
    QuoteFilter estimator;
    estimator.estimator = QStringLiteral("петров");
    QuoteFilter days;
    days.from = QDate(2026, 3, 15);
    days.to = QDate(2026, 3, 20);
    QuoteFilter percent; // a LIKE sign is a letter like any other
    percent.text = QStringLiteral("%");
    QuoteFilter size;
    size.text = quoteListRow(quotes[4]).sizeText();
    for (const Case& c : { Case { "all", QuoteFilter {} }, Case { "words", words }, Case { "estimator", estimator },
             Case { "days", days }, Case { "percent", percent }, Case { "size", size } }) {
        SCOPED_TRACE(c.name);
        // What the list shows for the filter is the reference.
        QuoteList list(*JournalStore::readAllRows(source, &error));
        list.setFilter(c.filter);
        std::vector<qint64> expected;
        for (qsizetype i = 0; i < list.size(); ++i)
            expected.push_back(list.row(i).id);
        std::vector<qint64> got;
        bool ok = false;
        // The window's loader is a QThread too.
        std::unique_ptr<QThread> loader(QThread::create([&] {
            ok = JournalStore::forEachRow(
                source, QuoteQuery { c.filter },
                [&got](const QuoteListRow& row) {
                    got.push_back(row.id);
                    return true;
                },
                &error);
        }));
        loader->start();
        loader->wait();
        ASSERT_TRUE(ok) << error.toStdString();
        EXPECT_EQ(got, expected);
    }
    QuoteList all(*JournalStore::readAllRows(source, &error));
    EXPECT_EQ(all.size(), 30);
    EXPECT_EQ(all.row(0).text(QuoteText::Estimator), QStringLiteral("Петров")); // newest: i = 29
}

INSTANTIATE_TEST_SUITE_P(Both, JournalStores, ::testing::Values(StoreKind::File, StoreKind::Server),
    [](const ::testing::TestParamInfo<StoreKind>& info) {
        return info.param == StoreKind::File ? std::string("File") : std::string("Server");
    });

} // namespace
} // namespace kvorlan
