// The journal's store on real SQLite files in a scratch folder: a quote comes
// back field for field, a journal of version 1 is brought up to this one, and
// removed quotes come back under their numbers.
#include "journal/quote_journal.h"

#include "journal/journal_schema.h"

#include "support/fake_platform.h"
#include "support/qt_printers.h"
#include "support/sample_quotes.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

using test::fakePlatform;

// Resolved against the fake platform's current folder, the same folder QuoteJournal::defaultPath()
// falls back to. Several tests use the name journal.sqlite and count rows or compare whole lists,
// so they need a folder without a journal left from an earlier test.
QString scratchFile(const QString& name) { return QDir(fakePlatform().currentDir).filePath(name); }

// A quote with a distinct text in every field, its packing and a pallet plan.
Quote everyField(const QString& customer, const QString& note)
{
    Quote q;
    q.customer = customer;
    q.note = note;
    // One counter runs through all three loops, so the numbering never restarts. If the store
    // swapped two fields or wrote one into another's place, the texts would differ and the
    // comparison would show it.
    int n = 0;
    for (const CostInputTextField& f : costInputTextFields())
        q.inputs.*f.member = QStringLiteral("%1 «%2»").arg(++n).arg(QString::fromLatin1(f.name));
    q.inputs.type = 2;
    q.inputs.profile = 1;
    q.inputs.grade = 3;
    q.inputs.layers = 2;
    q.inputs.rollKind = 1;
    q.inputs.rollLength = 1;
    q.inputs.numitems = 7;
    q.inputs.heightShown = false;
    for (const ResultField& f : resultFields())
        q.results.*f.member = QStringLiteral("%1 000.%2").arg(++n).arg(QString::fromLatin1(f.name));
    q.results.orderTotal.reset(); // a result the calculation did not write stays unwritten
    // All three states of a warning are present: set, not set and never evaluated. A store that
    // folded nullopt into false would fail here.
    q.results.warnings = { true, false, std::nullopt, true, false };
    q.results.dieRunsShown = true;
    q.results.totalCaption = QStringLiteral("Итого стоимость гофроящика:");
    q.results.type = 0;
    QuotePacking packing;
    for (const PackingInputField& f : packingInputFields())
        packing.inputs.*f.member = QString::number(++n);
    packing.results.palletCount = QStringLiteral("8");
    packing.results.costPerPallet = QStringLiteral("1220.5");
    q.packing = packing;
    QuotePallet pallet;
    pallet.fields.packLength = QStringLiteral("600");
    pallet.fields.packs = QStringLiteral("120");
    pallet.fields.includePallet = true;
    pallet.plan.exchanged = true;
    pallet.plan.palletLength = 800.5;
    pallet.plan.overhangWidth = 20;
    pallet.plan.packsPerLayer = 8;
    pallet.plan.totalPacks = 40;
    // The plan is data to be stored, not a computed layout: two rectangles are listed although
    // packsPerLayer says 8. Only the exact return of the values matters.
    pallet.plan.layerPacks = { { 0, 0, 600, 400 }, { 0, 400, 600, 400 } };
    pallet.lines = QStringList { QStringLiteral("Всего в укладке 40 пачек"), QStringLiteral("5 слоёв по 8 пачек") };
    q.pallet = pallet;
    return q;
}

// Compares the number and the time of saving on their own, then the rest through the serialized
// document. EXPECT rather than ASSERT lets one run report every difference, and the QString
// conversion makes the two documents readable in the failure message.
void expectSameQuote(const Quote& a, const Quote& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.created, b.created);
    EXPECT_EQ(a.customer, b.customer);
    EXPECT_EQ(a.note, b.note);
    // The document holds every other field; equal documents are equal quotes.
    EXPECT_EQ(QString::fromUtf8(quoteDocument(a)), QString::fromUtf8(quoteDocument(b)));
}

TEST(QuoteJournal, TextsOfAnyKindComeBackAsTheyWereSaved)
{
    const QString path = scratchFile(QStringLiteral("journal.sqlite"));
    // The text is 70000 Cyrillic letters of two bytes each in UTF-8 plus a four-byte emoji, 140004
    // bytes in all. That is past any 16-bit length, and the emoji also tests a surrogate pair at
    // the very end.
    const QString longText = QString(70000, QChar(0x0416)) + QStringLiteral("😀");
    // Each pair aims at a different way to lose text: quotes, separators and line breaks; a
    // customer that would act as SQL if it were spliced into a statement instead of bound; null
    // strings; and great length. Null and empty QStrings compare equal, so either may come back
    // for the third pair.
    const std::pair<QString, QString> texts[] = {
        { QStringLiteral("ООО \"Ромашка\"; цех №2"),
            QStringLiteral("первая строка\r\nвторая;\tтретья \"в кавычках\"") },
        { QStringLiteral("'; DROP TABLE quotes; --"), QStringLiteral("emoji 😀🎁 и ё") },
        { QString(), QString() },
        { longText, QStringLiteral("=SUM(A1:A9)") },
    };
    // The copies are taken after save(), which has by then filled in the number and the time. The
    // inner scope closes the first journal, so what is compared later was read from the file by a
    // new object.
    std::vector<Quote> saved;
    {
        QuoteJournal journal(path);
        ASSERT_TRUE(journal.canSave()) << journal.message().toStdString();
        for (const auto& [customer, note] : texts) {
            Quote q = everyField(customer, note);
            QString error;
            ASSERT_TRUE(journal.save(q, &error)) << error.toStdString();
            EXPECT_GT(q.id, 0);
            EXPECT_TRUE(q.created.isValid());
            saved.push_back(q);
        }
    }
    QuoteJournal reopened(path);
    ASSERT_TRUE(reopened.canSave());
    for (const Quote& q : saved) {
        QString error;
        const std::optional<Quote> loaded = reopened.load(q.id, &error);
        ASSERT_TRUE(loaded) << error.toStdString();
        expectSameQuote(*loaded, q);
        // QDateTime's equality compares moments, so a local time for the same instant would pass
        // expectSameQuote. The time specification therefore needs its own check.
        EXPECT_EQ(loaded->created.timeSpec(), Qt::UTC);
    }
    // The list shows the newest first, with the texts as saved.
    QString error;
    const std::vector<QuoteListRow> rows = reopened.newestRows(10, &error);
    ASSERT_EQ(rows.size(), saved.size()) << error.toStdString();
    // With four quotes saved in order, row 0 is the long text, row 1 the quote with empty texts
    // and row 3 the first one saved.
    EXPECT_EQ(rows.front().id, saved.back().id);
    EXPECT_EQ(rows.back().text(QuoteText::Customer), texts[0].first);
    EXPECT_EQ(rows[1].text(QuoteText::Customer), QString());
    EXPECT_EQ(rows.front().text(QuoteText::Customer), longText);
    // Customers also come newest first, and the empty one is left out: five are asked for, four
    // quotes exist, three names return.
    EXPECT_EQ(reopened.recentCustomers(5), (QStringList { longText, texts[1].first, texts[0].first }));
}

TEST(QuoteJournal, AJournalOfVersionOneIsBroughtUpToThisOne)
{
    const QString path = scratchFile(QStringLiteral("old.sqlite"));
    // Works on a copy, because opening the journal upgrades the file and the fixture must stay at
    // version 1 for the next run.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVORLAN_FIXTURES "/journal/journal_v1.sqlite"), path));
    // QFile::copy carries the permissions over, so a fixture from a read-only source tree would
    // give a copy that cannot be upgraded.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        QuoteJournal journal(path);
        ASSERT_TRUE(journal.canSave()) << journal.message().toStdString();
        // fileVersion() tells what the file was when this object opened it, so it still says 1
        // here. The journal opened after this scope sees the upgraded file and reports
        // SchemaVersion.
        EXPECT_EQ(journal.fileVersion(), 1);

        QString error;
        const std::optional<Quote> box = journal.load(1, &error);
        ASSERT_TRUE(box) << error.toStdString();
        EXPECT_EQ(box->customer, QStringLiteral("ООО \"Ромашка\"; цех №2"));
        EXPECT_EQ(box->note, QStringLiteral("срочно\nвторая строка"));
        EXPECT_EQ(box->created, QDateTime(QDate(2024, 3, 5), QTime(9, 15, 0, 250), Qt::UTC));
        EXPECT_EQ(box->inputs.deliveryAddress, QStringLiteral("ул. Ленина, д. 5"));
        EXPECT_EQ(box->inputs.chartNumber, QStringLiteral("ТК-17"));
        EXPECT_EQ(box->inputs.type, 2);
        EXPECT_EQ(box->results.boxTotal, QStringLiteral("12.76"));
        EXPECT_EQ(box->results.boardPerOrderKg, QStringLiteral("1 362.82"));
        EXPECT_EQ(box->results.warnings[CostResults::BlankWidth], true);
        EXPECT_EQ(box->results.dieRunsShown, false);
        // A quote saved without packing must load as an absent packing, not as one with empty
        // fields.
        EXPECT_FALSE(box->packing);

        const std::optional<Quote> roll = journal.load(3, &error);
        ASSERT_TRUE(roll) << error.toStdString();
        EXPECT_EQ(roll->note, QStringLiteral("рулоны 😀"));
        EXPECT_EQ(roll->inputs.rollKind, 1);
        EXPECT_FALSE(roll->inputs.heightShown);
        ASSERT_TRUE(roll->packing);
        EXPECT_EQ(roll->packing->results.costPerOrder, QStringLiteral("9760"));

        const std::vector<QuoteListRow> rows = journal.newestRows(10, &error);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].boardText(), QStringLiteral("125 гр, 100 м"));
        EXPECT_EQ(rows[1].sizeText(), QStringLiteral("300 × 200"));
        EXPECT_EQ(rows[2].sizeText(), QStringLiteral("300 × 200 × 100"));
        EXPECT_DOUBLE_EQ(rows[2].orderTotal, 178640.0);

        // The number of the quote deleted under version 1 is not given out again.
        Quote next = test::sampleQuote(1);
        ASSERT_TRUE(journal.save(next, &error)) << error.toStdString();
        // Numbering goes on from the highest number ever given, 4 in this fixture, even though
        // only three quotes are left.
        EXPECT_EQ(next.id, 5);
    }
    QuoteJournal again(path);
    EXPECT_EQ(again.fileVersion(), journal::SchemaVersion);
    EXPECT_TRUE(again.canSave());
}

// Version 2 had no estimator and no identity: its quotes get a distinct
// identity each and no estimator, and keep everything else.
TEST(QuoteJournal, AJournalOfVersionTwoGivesEveryQuoteAnIdentity)
{
    const QString path = scratchFile(QStringLiteral("v2.sqlite"));
    std::vector<Quote> quotes;
    for (int i = 0; i < 5; ++i)
        quotes.push_back(test::sampleQuote(i));
    {
        QuoteJournal journal(path);
        QString error;
        ASSERT_TRUE(journal.insert(quotes, &error)) << error.toStdString();
    }
    {
        // Back to the tables of version 2.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("to-v2"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The order matters: SQLite refuses to drop a column that an index still uses, so the
        // index on uid goes first. Setting user_version is what makes the next open treat the file
        // as version 2.
        for (const char* sql : { "DROP INDEX quotes_by_uid", "ALTER TABLE quotes DROP COLUMN uid",
                 "ALTER TABLE quotes DROP COLUMN estimator", "PRAGMA user_version = 2" })
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        q.finish();
        db.close();
    }
    // Must stay outside the block above. Both the query and the QSqlDatabase handle have to be
    // destroyed first, or Qt warns that the connection is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("to-v2"));
    QuoteJournal journal(path);
    ASSERT_TRUE(journal.canSave()) << journal.message().toStdString();
    EXPECT_EQ(journal.fileVersion(), 2);
    QString error;
    QSet<QString> identities;
    for (const Quote& saved : quotes) {
        const std::optional<Quote> q = journal.load(saved.id, &error);
        ASSERT_TRUE(q) << error.toStdString();
        EXPECT_EQ(q->customer, saved.customer);
        EXPECT_TRUE(q->estimator.isEmpty());
        // 36 characters is the length of a UUID written without braces: 32 hexadecimal digits and
        // 4 hyphens.
        EXPECT_EQ(q->uid.size(), 36);
        identities.insert(q->uid);
    }
    // The set drops duplicates, so a size of 5 proves that no two of the five quotes share an
    // identity.
    EXPECT_EQ(identities.size(), 5);
    Quote next = test::sampleQuote(9);
    next.estimator = QStringLiteral("Петров");
    ASSERT_TRUE(journal.save(next, &error)) << error.toStdString();
    // Read through a second, temporary journal, so the estimator has to come from the file and not
    // from the object that saved it.
    EXPECT_EQ(QuoteJournal(path).load(next.id, &error)->estimator, QStringLiteral("Петров"));
}

TEST(QuoteJournal, RemovedQuotesComeBackUnderTheirNumbers)
{
    QuoteJournal journal(scratchFile(QStringLiteral("journal.sqlite")));
    std::vector<Quote> quotes;
    for (int i = 0; i < 4; ++i)
        quotes.push_back(test::sampleQuote(i));
    QString error;
    ASSERT_TRUE(journal.insert(quotes, &error)) << error.toStdString();
    std::vector<Quote> removed;
    // The highest number is removed on purpose, together with one from the middle. The removed
    // quotes are handed back whole, which is what lets insert() restore them below.
    ASSERT_TRUE(journal.remove({ quotes[1].id, quotes[3].id }, &removed, &error)) << error.toStdString();
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_FALSE(journal.load(quotes[3].id, &error));
    EXPECT_EQ(journal.newestRows(10, &error).size(), 2u);

    // A quote saved meanwhile takes a new number, not a removed one.
    Quote later = test::sampleQuote(9);
    ASSERT_TRUE(journal.save(later, &error));
    // If the four quotes have numbers 1 to 4, then 1 and 3 remain, and taking the highest
    // remaining number plus one would give 4 again. The later quote must get 5, or restoring the
    // removed quote 4 would collide with it.
    EXPECT_EQ(later.id, quotes[3].id + 1);

    ASSERT_TRUE(journal.insert(removed, &error)) << error.toStdString();
    for (const Quote& q : { quotes[1], quotes[3] }) {
        const std::optional<Quote> back = journal.load(q.id, &error);
        ASSERT_TRUE(back) << error.toStdString();
        expectSameQuote(*back, q);
    }
    // Four inserted, two removed, one saved and two restored make five.
    EXPECT_EQ(journal.newestRows(10, &error).size(), 5u);
}

TEST(QuoteJournal, ASaveByAnotherConnectionChangesTheDataVersion)
{
    const QString path = scratchFile(QStringLiteral("journal.sqlite"));
    QuoteJournal first(path);
    QuoteJournal second(path);
    // Taken before the other connection writes, and compared only with a later value from the same
    // object. The load at the end shows that the first journal sees the new quote without being
    // reopened.
    const qint64 before = first.dataVersion();
    Quote q = test::sampleQuote(3);
    QString error;
    ASSERT_TRUE(second.save(q, &error)) << error.toStdString();
    EXPECT_NE(first.dataVersion(), before);
    EXPECT_TRUE(first.load(q.id, &error));
}

TEST(QuoteJournal, ThePathComesFromTheInstallationFile)
{
    EXPECT_EQ(QuoteJournal::defaultPath(), QDir(fakePlatform().currentDir).filePath(QStringLiteral("journal.sqlite")));
    // Opening with WriteOnly truncates, so each call replaces the previous setting, and the file
    // is flushed and closed when f goes out of scope. A failed ASSERT_TRUE leaves only this
    // lambda, not the test.
    const auto install = [](const QByteArray& text) {
        QFile f(QDir(fakePlatform().programDir).filePath(QStringLiteral("install.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    install("journal = shared/quotes.sqlite\r\n");
    // A relative path is resolved against the current folder, not the program folder that holds
    // install.ini, and the line's carriage return must not end up in the path. The setting is read
    // anew on each call, as the changed file takes effect at once.
    EXPECT_EQ(
        QuoteJournal::defaultPath(), QDir(fakePlatform().currentDir).filePath(QStringLiteral("shared/quotes.sqlite")));
    install("journal = /srv/estimates/journal.sqlite\r\n");
    EXPECT_EQ(QuoteJournal::defaultPath(), QStringLiteral("/srv/estimates/journal.sqlite"));
}

TEST(QuoteJournal, TheFileIsInWalModeAtTheCurrentVersion)
{
    const QString path = scratchFile(QStringLiteral("journal.sqlite"));
    QuoteJournal journal(path);
    ASSERT_TRUE(journal.canSave());
    // A plain connection of its own reads the settings from the file while the journal is still
    // open. WAL mode is stored in the database file, so a connection that never asked for it
    // reports it too.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("settings-check"));
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), journal::SchemaVersion);
    }
    db.close();
    // The handle lives in the test's own scope here, so it is cleared by assignment before
    // removeDatabase(). The query was already destroyed with the inner block.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("settings-check"));
}

} // namespace
} // namespace kvorlan
