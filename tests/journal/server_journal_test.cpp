// The journal on a real PostgreSQL server (the test command's private one):
// a database it did not make is never written, a wrong password is told as
// such, TLS is what sslmode asks for (a server the address's authority
// cannot vouch for is refused unwritten), a later schema is only read,
// several kvorlan-calc writers lose nothing even when killed, a save after
// the server came back works, and copying a file journal there twice copies
// each quote once.
#include "journal/quote_journal.h"
#include "journal/server_journal.h"

#include "support/fake_platform.h"
#include "support/qt_printers.h"
#include "support/sample_quotes.h"
#include "support/test_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

using test::fakePlatform;
using test::TestDatabase;

#define REQUIRE_SERVER(db) ASSERT_TRUE((db).ok()) << (db).error().toStdString()

// kvorlan-calc in a folder of its own, with an install.ini that names the
// journal (install.ini is read beside the executable).
class CalcCopy {
public:
    explicit CalcCopy(const QString& journal)
    {
        // The copy keeps the original's name (with ".exe" where programs need
        // it) and, where the original finds Qt's plugins through a qt.conf
        // beside it, one pointing at the same plugins by a path that names
        // its drive, since the copy runs from another one under Windows.
        const QFileInfo original(QStringLiteral(KVORLAN_CALC));
        program_ = dir_.filePath(original.fileName());
        QFile::copy(original.filePath(), program_);
        QSettings originalConf(original.dir().filePath(QStringLiteral("qt.conf")), QSettings::IniFormat);
        const QString plugins = originalConf.value(QStringLiteral("Paths/Plugins")).toString();
        if (!plugins.isEmpty()) {
            QSettings conf(dir_.filePath(QStringLiteral("qt.conf")), QSettings::IniFormat);
            conf.setValue(QStringLiteral("Paths/Plugins"), QFileInfo(original.dir(), plugins).absoluteFilePath());
        }
        QFile ini(dir_.filePath(QStringLiteral("install.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QStringLiteral("journal=%1\r\nestimator=Сметчик %2\r\n")
                          .arg(journal, QFileInfo(dir_.path()).fileName())
                          .toUtf8());
    }
    // program empty: kvorlan-calc itself.
    void start(QProcess& process, const QStringList& arguments, const QString& password,
        const QString& program = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PGPASSWORD"), password);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir_.path());
        process.start(program.isEmpty() ? program_ : program, arguments);
    }
    QJsonObject run(const QStringList& arguments, int* exitCode, QByteArray* err = nullptr) const
    {
        QProcess p;
        start(p, arguments, test::testServerPassword());
        p.waitForFinished(120000);
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        if (err)
            *err = p.readAllStandardError();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

private:
    QTemporaryDir dir_;
    QString program_;
};

const QStringList kSaveOne { QStringLiteral("cost"), QStringLiteral("type=2"), QStringLiteral("--journal"),
    QStringLiteral("--customer"), QStringLiteral("ООО «Писатель»") };

TEST(ServerJournal, ADatabaseOfAnotherProgramIsNeverWritten)
{
    TestDatabase db;
    REQUIRE_SERVER(db);
    ASSERT_TRUE(db.run(QStringLiteral("CREATE TABLE invoices (id int)")));
    ServerJournal journal(db.address());
    EXPECT_EQ(journal.access(), JournalStore::Access::Unavailable);
    EXPECT_TRUE(journal.message().contains(QStringLiteral("другой программы"))) << journal.message().toStdString();
    Quote q = test::sampleQuote(1);
    QString error;
    EXPECT_FALSE(journal.save(q, &error));
    EXPECT_EQ(db.column(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                       "WHERE table_schema = 'public'")),
        QStringList { QStringLiteral("invoices") });
}

TEST(ServerJournal, AWrongPasswordIsToldAndTheTypedOneIsUsed)
{
    TestDatabase db;
    REQUIRE_SERVER(db);
    qputenv("PGPASSWORD", "not-the-password");
    ServerJournal journal(db.address());
    EXPECT_EQ(journal.access(), JournalStore::Access::Unavailable);
    EXPECT_TRUE(journal.message().contains(QStringLiteral("не принял имя пользователя или пароль")))
        << journal.message().toStdString();
    EXPECT_TRUE(journal.needsPassword());
    EXPECT_TRUE(db.column(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                         "WHERE table_schema = 'public'"))
                    .isEmpty());
    // The password typed at the prompt.
    journal.setPassword(test::testServerPassword());
    EXPECT_TRUE(journal.canSave()) << journal.message().toStdString();
    EXPECT_FALSE(journal.source().path.contains(test::testServerPassword()));
    qputenv("PGPASSWORD", test::testServerPassword().toUtf8());
}

TEST(ServerJournal, APasswordOrAnOptionThatWouldBreakOutIsRefusedUnread)
{
    TestDatabase db;
    REQUIRE_SERVER(db);
    QUrl withPassword(db.address());
    withPassword.setPassword(QStringLiteral("secret"));
    for (const QString& address : { withPassword.toString(), db.address() + QStringLiteral("&password=secret"),
             db.address() + QStringLiteral("&sslmode=disable%3Bhost%3Devil") }) {
        SCOPED_TRACE(address.toStdString());
        ServerJournal journal(address);
        EXPECT_EQ(journal.access(), JournalStore::Access::Unavailable);
        EXPECT_FALSE(journal.message().contains(QStringLiteral("secret")));
    }
    EXPECT_TRUE(db.column(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                         "WHERE table_schema = 'public'"))
                    .isEmpty());
}

// The test server takes TLS with a certificate for 127.0.0.1 only, signed by
// a throwaway authority (scripts/pg-test-server.sh); plain connections stay
// allowed. Whether the journal's own connection is encrypted is asked of the
// server, which knows it by the application name the journal gives.
TEST(ServerJournal, TlsIsWhatTheAddressAsksForAndAServerItCannotVerifyIsRefusedUnwritten)
{
    ASSERT_FALSE(test::testServerAuthority().isEmpty()) << "KVORLAN_TEST_PG_CA is not set";
    ASSERT_FALSE(test::testServerOtherAuthority().isEmpty()) << "KVORLAN_TEST_PG_OTHER_CA is not set";
    struct Case {
        const char* what;
        QString sslmode, rootCert, host;
        bool opens, encrypted;
        QString reason; // libpq's words for the refusal
    };
    const QString ca = test::testServerAuthority(), other = test::testServerOtherAuthority();
    const Case cases[] = {
        { "verified by its authority", QStringLiteral("verify-full"), ca, {}, true, true, {} },
        { "encrypted unverified", QStringLiteral("require"), {}, {}, true, true, {} },
        { "plain when asked", QStringLiteral("disable"), {}, {}, true, false, {} },
        { "another authority", QStringLiteral("verify-full"), other, {}, false, false,
            QStringLiteral("certificate verify failed") },
        { "a name the certificate does not hold", QStringLiteral("verify-full"), ca, QStringLiteral("localhost"), false,
            false, QStringLiteral("does not match host name") },
    };
    // Each case to its end, though an earlier one failed.
    const auto check = [](const Case& c) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        REQUIRE_SERVER(db);
        QUrl url(db.address());
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("sslmode"), c.sslmode);
        if (!c.rootCert.isEmpty())
            query.addQueryItem(QStringLiteral("sslrootcert"), c.rootCert);
        url.setQuery(query);
        if (!c.host.isEmpty())
            url.setHost(c.host);
        ServerJournal journal(url.toString());
        Quote quote = test::sampleQuote(3);
        QString error;
        const bool saved = journal.save(quote, &error);
        const QStringList tables = db.column(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                            "WHERE table_schema = 'public'"));
        if (c.opens) {
            ASSERT_TRUE(saved) << error.toStdString();
            QString loadError;
            const std::optional<Quote> back = journal.load(quote.id, &loadError);
            ASSERT_TRUE(back) << loadError.toStdString();
            EXPECT_EQ(back->customer, quote.customer);
            EXPECT_EQ(back->uid, quote.uid);
            EXPECT_EQ(quoteDocument(*back), quoteDocument(quote));
            EXPECT_EQ(db.column(QStringLiteral("SELECT s.ssl::text FROM pg_stat_ssl s JOIN pg_stat_activity a "
                                               "ON a.pid = s.pid WHERE a.datname = '%1' "
                                               "AND a.application_name = 'kvorlan'")
                                    .arg(db.name())),
                QStringList { QString::fromLatin1(c.encrypted ? "true" : "false") });
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(journal.access(), JournalStore::Access::Unavailable);
            EXPECT_EQ(quote.id, 0);
            // What the estimator is shown: the store's connection failure
            // with libpq's reason.
            EXPECT_TRUE(error.contains(QStringLiteral("сервер недоступен"))) << error.toStdString();
            EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
            EXPECT_TRUE(tables.isEmpty()) << tables.join(QLatin1Char(' ')).toStdString();
        }
    };
    for (const Case& c : cases)
        check(c);
}

TEST(ServerJournal, ANewDatabaseGetsTheTablesAndALaterSchemaIsOnlyRead)
{
    TestDatabase db;
    REQUIRE_SERVER(db);
    {
        ServerJournal journal(db.address());
        ASSERT_TRUE(journal.canSave()) << journal.message().toStdString();
        EXPECT_EQ(journal.fileVersion(), ServerJournal::SchemaVersion);
        // postgresql-contrib is installed and the owner may create pg_trgm.
        EXPECT_TRUE(journal.hasTrigramIndex());
    }
    EXPECT_EQ(db.column(QStringLiteral("SELECT version FROM schema_version")),
        QStringList { QString::number(ServerJournal::SchemaVersion) });
    ASSERT_TRUE(db.run(QStringLiteral("UPDATE schema_version SET version = 99")));
    ServerJournal later(db.address());
    EXPECT_EQ(later.access(), JournalStore::Access::ReadOnly);
    Quote q = test::sampleQuote(2);
    QString error;
    EXPECT_FALSE(later.save(q, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("99"))) << error.toStdString();
}

// A journal of the first schema (no search text or sort keys) gains them
// from its quotes' texts when it is opened, and is searched alike.
TEST(ServerJournal, TheFirstSchemaGainsItsSearchTextAndSortKeys)
{
    TestDatabase db;
    REQUIRE_SERVER(db);
    std::vector<Quote> quotes;
    for (int i = 0; i < 12; ++i)
        quotes.push_back(test::sampleQuote(i));
    quotes[3].customer = QStringLiteral("ООО «ЁЛКА»");
    {
        ServerJournal journal(db.address());
        QString error;
        ASSERT_TRUE(journal.insert(quotes, &error)) << error.toStdString();
    }
    for (const char* sql : { "DROP INDEX IF EXISTS quotes_search_trgm", "DROP INDEX quotes_by_customer",
             "ALTER TABLE quotes DROP COLUMN search_text, DROP COLUMN customer_key, DROP COLUMN board_key, "
             "DROP COLUMN estimator_key, DROP COLUMN estimator_fold",
             "UPDATE schema_version SET version = 1" })
        ASSERT_TRUE(db.run(QString::fromUtf8(sql))) << sql << db.error().toStdString();
    ServerJournal journal(db.address());
    ASSERT_TRUE(journal.canSave()) << journal.message().toStdString();
    EXPECT_EQ(journal.fileVersion(), ServerJournal::SchemaVersion);
    EXPECT_TRUE(journal.hasTrigramIndex());
    EXPECT_EQ(db.column(QStringLiteral("SELECT version FROM schema_version")),
        QStringList { QString::number(ServerJournal::SchemaVersion) });
    QList<qint64> found;
    QString error;
    ASSERT_TRUE(JournalStore::forEachRow(
        journal.source(),
        QuoteQuery { QuoteFilter { QStringLiteral("ёлка"), std::nullopt, std::nullopt }, QuoteColumn::Customer },
        [&found](const QuoteListRow& row) {
            found << row.id;
            return true;
        },
        &error))
        << error.toStdString();
    EXPECT_EQ(found, QList<qint64> { quotes[3].id });
    EXPECT_EQ(db.column(QStringLiteral("SELECT count(*) FROM quotes WHERE search_text = ''")),
        QStringList { QStringLiteral("0") });
}

// A page of the server's answer, from an offset on, with its counts when asked.
TEST(ServerJournal, PagesComeWithTheirCounts)
{
    TestDatabase db;
    REQUIRE_SERVER(db);
    ServerJournal journal(db.address());
    std::vector<Quote> quotes;
    for (int i = 0; i < 25; ++i) {
        quotes.push_back(test::sampleQuote(i));
        quotes.back().customer = i % 5 == 0 ? QStringLiteral("Ромашка") : QStringLiteral("Вектор");
    }
    QString error;
    ASSERT_TRUE(journal.insert(quotes, &error)) << error.toStdString();
    const QString connection = QStringLiteral("pages-test");
    JournalStore::Page first, second;
    const QuoteQuery query { QuoteFilter { QStringLiteral("ромашка"), std::nullopt, std::nullopt }, QuoteColumn::Date,
        Qt::AscendingOrder };
    ASSERT_TRUE(ServerJournal::readPage(connection, journal.source(), query, 0, 3, true, &first, &error))
        << error.toStdString();
    EXPECT_EQ(first.matched, 5);
    EXPECT_EQ(first.total, 25);
    ASSERT_TRUE(ServerJournal::readPage(connection, journal.source(), query, 3, 3, false, &second, &error));
    EXPECT_EQ(second.matched, -1);
    QList<qint64> ids;
    for (const auto* page : { &first, &second })
        for (const QuoteListRow& r : page->rows)
            ids << r.id;
    EXPECT_EQ(ids, (QList<qint64> { quotes[0].id, quotes[5].id, quotes[10].id, quotes[15].id, quotes[20].id }));
    ServerJournal::closeConnection(connection);
}

TEST(ServerJournal, FourWritersOf500QuotesEachLoseNone)
{
    TestDatabase db;
    REQUIRE_SERVER(db);
    ASSERT_TRUE(ServerJournal(db.address()).canSave());
    constexpr int Writers = 4, Each = 500;
    // Each writer saves its quotes one kvorlan-calc run after another.
    std::vector<std::unique_ptr<CalcCopy>> copies;
    std::vector<std::unique_ptr<QProcess>> shells;
    for (int w = 0; w < Writers; ++w) {
        copies.push_back(std::make_unique<CalcCopy>(db.address()));
        auto shell = std::make_unique<QProcess>();
        QStringList quoted;
        for (const QString& a : kSaveOne)
            quoted << QLatin1Char('\'') + a + QLatin1Char('\'');
        copies.back()->start(*shell,
            { QStringLiteral("-c"),
                QStringLiteral(
                    "ok=0; for i in $(seq %1); do ./kvorlan-calc %2 >/dev/null && ok=$((ok+1)); done; echo $ok")
                    .arg(Each)
                    .arg(quoted.join(QLatin1Char(' '))) },
            test::testServerPassword(), QStringLiteral("sh"));
        shells.push_back(std::move(shell));
    }
    int reported = 0;
    for (auto& shell : shells) {
        ASSERT_TRUE(shell->waitForFinished(20 * 60 * 1000));
        reported += shell->readAllStandardOutput().trimmed().toInt();
    }
    EXPECT_EQ(reported, Writers * Each);
    EXPECT_EQ(
        db.column(QStringLiteral("SELECT count(*) FROM quotes")), QStringList { QString::number(Writers * Each) });
    EXPECT_EQ(
        db.column(QStringLiteral("SELECT count(DISTINCT estimator) FROM quotes")), QStringList { QStringLiteral("4") });
    EXPECT_EQ(db.column(QStringLiteral("SELECT count(*) FROM quotes q JOIN quote_documents d ON d.id = q.id")),
        QStringList { QString::number(Writers * Each) });
}

TEST(ServerJournal, WritersKilledAtAnyMomentLoseNoQuoteTheyReportedSaved)
{
    TestDatabase db;
    REQUIRE_SERVER(db);
    ASSERT_TRUE(ServerJournal(db.address()).canSave());
    CalcCopy calc(db.address());
    constexpr int Rounds = 20, Writers = 4;
    QSet<qint64> reported;
    int killed = 0;
    for (int round = 0; round < Rounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int w = 0; w < Writers; ++w) {
            writers.push_back(std::make_unique<QProcess>());
            calc.start(*writers.back(), kSaveOne, test::testServerPassword());
        }
        // From before a writer connects to after most have finished.
        QThread::msleep(QRandomGenerator::global()->bounded(50, 1500));
        for (auto& p : writers) {
            if (p->state() != QProcess::NotRunning) {
                p->kill(); // SIGKILL
                ++killed;
            }
            p->waitForFinished(30000);
            const QJsonObject out = QJsonDocument::fromJson(p->readAllStandardOutput()).object();
            if (out.value(QStringLiteral("journalId")).isDouble())
                reported.insert(qint64(out.value(QStringLiteral("journalId")).toDouble()));
        }
    }
    const QStringList present = db.column(QStringLiteral("SELECT id FROM quotes"));
    QSet<qint64> ids;
    for (const QString& id : present)
        ids.insert(id.toLongLong());
    for (qint64 id : reported)
        EXPECT_TRUE(ids.contains(id)) << "quote " << id << " was reported saved and is missing";
    // Every quote present is whole.
    EXPECT_EQ(db.column(QStringLiteral("SELECT count(*) FROM quotes q LEFT JOIN quote_documents d ON d.id = q.id "
                                       "WHERE d.id IS NULL")),
        QStringList { QStringLiteral("0") });
    // Both happened: quotes saved and writers killed.
    EXPECT_GT(reported.size(), 0);
    EXPECT_GT(killed, 0);
    RecordProperty("reported", int(reported.size()));
    RecordProperty("killed", killed);
    RecordProperty("present", int(ids.size()));
    std::printf("kill loop: %d rounds, %d reported saved, %d killed, %d present\n", Rounds, int(reported.size()),
        killed, int(ids.size()));
}

// A server of its own: stopping the shared one would fail the tests beside.
TEST(ServerJournal, ASaveWhileTheServerIsDownFailsAndTheNextOneAfterItReturnsWorks)
{
    const QString script = QStringLiteral(KVORLAN_FIXTURES "/../../scripts/pg-test-server.sh");
    QTemporaryDir dir;
    // The server's own user (nobody, when the tests run as root) goes through it.
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
    const QString folder = dir.filePath(QStringLiteral("server"));
    QProcess start;
    start.start(script, { QStringLiteral("start"), folder });
    ASSERT_TRUE(start.waitForFinished(120000));
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().constData();
    QString address, password;
    for (const QString& line : QString::fromUtf8(start.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("export KVORLAN_TEST_PG=")))
            address = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QStringLiteral("export KVORLAN_TEST_PGPASSWORD=")))
            password = line.section(QLatin1Char('='), 1);
    }
    const auto control = [&](const char* what) {
        QProcess p;
        p.start(script, { QString::fromLatin1(what), folder });
        return p.waitForFinished(120000) && p.exitCode() == 0;
    };
    qputenv("PGPASSWORD", password.toUtf8());
    QUrl url(address);
    url.setPath(QStringLiteral("/postgres"));
    {
        ServerJournal journal(url.toString());
        ASSERT_TRUE(journal.canSave()) << journal.message().toStdString();
        Quote first = test::sampleQuote(1);
        QString error;
        ASSERT_TRUE(journal.save(first, &error)) << error.toStdString();

        ASSERT_TRUE(control("halt"));
        Quote second = test::sampleQuote(2);
        QElapsedTimer waited;
        waited.start();
        EXPECT_FALSE(journal.save(second, &error));
        EXPECT_LT(waited.elapsed(), 5000);
        EXPECT_TRUE(journal.lastFailureTransient());
        EXPECT_TRUE(error.contains(QStringLiteral("сервер недоступен"))) << error.toStdString();
        EXPECT_EQ(second.id, 0); // the quote is as it was, to be saved again

        ASSERT_TRUE(control("resume"));
        ASSERT_TRUE(journal.save(second, &error)) << error.toStdString();
        EXPECT_GT(second.id, first.id);
        EXPECT_EQ(journal.newestRows(10, &error).size(), 2u);
    }
    control("stop");
    qputenv("PGPASSWORD", test::testServerPassword().toUtf8());
}

// Another estimator's transaction holds what a save needs: the save gives up
// within the window's bound and the next one, once it is free, goes through.
TEST(ServerJournal, ASaveThatWaitsTooLongGivesUpAndTheNextOneWorks)
{
    TestDatabase db;
    REQUIRE_SERVER(db);
    ServerJournal journal(db.address());
    ASSERT_TRUE(journal.canSave()) << journal.message().toStdString();
    const QUrl url(db.address());
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("holder"));
        other.setHostName(url.host());
        other.setPort(url.port());
        other.setDatabaseName(db.name());
        other.setUserName(QStringLiteral("kvorlan"));
        other.setPassword(test::testServerPassword());
        ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
        {
            QSqlQuery hold(other);
            ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN")));
            ASSERT_TRUE(hold.exec(QStringLiteral("LOCK TABLE journal_revision IN ACCESS EXCLUSIVE MODE")));
            Quote q = test::sampleQuote(4);
            QString error;
            QElapsedTimer waited;
            waited.start();
            EXPECT_FALSE(journal.save(q, &error));
            EXPECT_LT(waited.elapsed(), 5000);
            EXPECT_TRUE(journal.lastFailureTransient());
            EXPECT_TRUE(error.contains(QStringLiteral("не ответил вовремя"))) << error.toStdString();
            EXPECT_EQ(q.id, 0);
            ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
            ASSERT_TRUE(journal.save(q, &error)) << error.toStdString();
            EXPECT_FALSE(journal.lastFailureTransient());
        }
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    EXPECT_EQ(db.column(QStringLiteral("SELECT count(*) FROM quotes")), QStringList { QStringLiteral("1") });
}

TEST(ServerJournal, CopyingAFileJournalTwiceCopiesEachQuoteOnce)
{
    TestDatabase db;
    REQUIRE_SERVER(db);
    const QString file = QDir(fakePlatform().currentDir).filePath(QStringLiteral("old.sqlite"));
    std::vector<Quote> quotes;
    for (int i = 0; i < 120; ++i)
        quotes.push_back(test::sampleQuote(i));
    {
        QuoteJournal journal(file);
        QString error;
        ASSERT_TRUE(journal.insert(quotes, &error)) << error.toStdString();
    }
    CalcCopy calc(QString {});
    int code = -1;
    QByteArray err;
    const QStringList copy { QStringLiteral("journal"), QStringLiteral("copy"), QStringLiteral("--from"), file,
        QStringLiteral("--to"), db.address() };
    QJsonObject first = calc.run(copy, &code, &err);
    EXPECT_EQ(code, 0) << err.constData();
    EXPECT_EQ(first.value(QStringLiteral("copied")).toInt(), 120);
    EXPECT_EQ(first.value(QStringLiteral("alreadyPresent")).toInt(), 0);
    // One more quote in the file: the second run takes only it.
    {
        QuoteJournal journal(file);
        Quote extra = test::sampleQuote(500);
        QString error;
        ASSERT_TRUE(journal.save(extra, &error));
    }
    QJsonObject second = calc.run(copy, &code, &err);
    EXPECT_EQ(code, 0) << err.constData();
    EXPECT_EQ(second.value(QStringLiteral("copied")).toInt(), 1);
    EXPECT_EQ(second.value(QStringLiteral("alreadyPresent")).toInt(), 120);
    EXPECT_EQ(db.column(QStringLiteral("SELECT count(*) FROM quotes")), QStringList { QStringLiteral("121") });
    EXPECT_EQ(
        db.column(QStringLiteral("SELECT count(DISTINCT uid) FROM quotes")), QStringList { QStringLiteral("121") });
}

} // namespace
} // namespace kvorlan
