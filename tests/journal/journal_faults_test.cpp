// Journals that cannot take a quote: not SQLite, damaged, another program's
// database, written by a later version, read-only, on a full disk. Each gives
// a message naming the file, and the file is never changed.
#include "journal/quote_journal.h"

#include "support/fake_platform.h"
#include "support/process_user.h"
#include "support/qt_printers.h"
#include "support/sample_quotes.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace kvorlan {
namespace {

using test::fakePlatform;

// Puts the file into the fake platform's current folder, where the tests of this suite keep their
// journals.
QString scratchFile(const QString& name) { return QDir(fakePlatform().currentDir).filePath(name); }

// A file that cannot be opened gives empty bytes, so a journal that vanished would differ from its
// earlier content.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is truncated first, so a shorter content leaves no old tail. A failed ASSERT leaves
// this helper only: the test is marked as failed but goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs statements on the file through a connection of its own.
QStringList rawSql(const QString& path, const QStringList& statements)
{
    QStringList last;
    // The address of a local variable makes the connection name differ from those of other calls
    // still running.
    const QString name = QStringLiteral("raw-%1").arg(quintptr(&last));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            for (const QString& sql : statements) {
                // Cleared before each statement, so the caller gets the result of the last one:
                // the first column of its rows, or a line starting with "error: ".
                last.clear();
                if (!q.exec(sql))
                    last << QStringLiteral("error: ") + q.lastError().text();
                while (q.next())
                    last << q.value(0).toString();
            }
        }
        db.close();
    }
    // Must follow the block above. Qt wants the database and query objects of a connection
    // destroyed before the connection is removed.
    QSqlDatabase::removeDatabase(name);
    return last;
}

// A journal holding n sample quotes, closed again.
void makeJournal(const QString& path, int n)
{
    // The journal is closed when this function returns, so callers can then read or damage the
    // file. The first quote gets id 1, so sample i is found under id i + 1.
    QuoteJournal journal(path);
    ASSERT_TRUE(journal.canSave()) << journal.message().toStdString();
    std::vector<Quote> quotes;
    for (int i = 0; i < n; ++i)
        quotes.push_back(test::sampleQuote(i));
    QString error;
    ASSERT_TRUE(journal.insert(quotes, &error)) << error.toStdString();
}

TEST(JournalFaults, AFileThatIsNoJournalOfOursIsLeftAlone)
{
    // One kind of unusable file: how to make it, the access the journal must report and a piece of
    // the message the user must see.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        QuoteJournal::Access access;
        const char* says;
    };
    const Case cases[] = {
        { "not SQLite",
            [](const QString& p) { writeBytes(p, QByteArray("{\r\n\"dimensions\" : { \r\n").repeated(300)); },
            QuoteJournal::Access::Unavailable, "не база данных SQLite" },
        { "damaged first page",
            [](const QString& p) {
                makeJournal(p, 3);
                QByteArray b = bytesOf(p);
                // Starts at byte 100 to spare the SQLite file header. The file is still recognized
                // as a database and is reported as damaged, not as something else.
                for (int i = 100; i < 4096; ++i)
                    b[i] = char(0xA5);
                writeBytes(p, b);
            },
            QuoteJournal::Access::Unavailable, "повреждён" },
        { "another program's database",
            [](const QString& p) { rawSql(p, { QStringLiteral("CREATE TABLE customers (name TEXT)") }); },
            QuoteJournal::Access::Unavailable, "другая база данных" },
        { "a later version",
            [](const QString& p) {
                makeJournal(p, 2);
                // Imitates a later program with a column this one does not know and a higher
                // schema number. The old columns are still there, so the quotes stay readable.
                rawSql(p,
                    { QStringLiteral("ALTER TABLE quotes ADD COLUMN colour TEXT"),
                        QStringLiteral("PRAGMA user_version = 9") });
            },
            QuoteJournal::Access::ReadOnly, "более новой версией" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a file of its own, named after it with underscores for the blanks.
        const QString path = scratchFile(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        c.make(path);
        // Taken after the case has made its file and before the journal opens it, so any change
        // made by opening, refusing or closing shows in the comparison at the end.
        const QByteArray before = bytesOf(path);
        {
            // The block closes the journal before the bytes are compared, so that a write on
            // closing would be noticed as well.
            QuoteJournal journal(path);
            EXPECT_EQ(journal.access(), c.access);
            EXPECT_TRUE(journal.message().contains(QDir::toNativeSeparators(path))) << journal.message().toStdString();
            EXPECT_TRUE(journal.message().contains(QString::fromUtf8(c.says))) << journal.message().toStdString();
            Quote q = test::sampleQuote(7);
            QString error;
            EXPECT_FALSE(journal.save(q, &error));
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
            if (c.access == QuoteJournal::Access::ReadOnly) {
                // makeJournal put 2 quotes in, and both must be listed although nothing can be
                // saved or removed.
                EXPECT_EQ(journal.newestRows(10, &error).size(), 2u) << error.toStdString();
                EXPECT_TRUE(journal.load(1, &error)) << error.toStdString();
                EXPECT_FALSE(journal.remove({ 1 }, nullptr, &error));
            }
        }
        EXPECT_EQ(bytesOf(path), before);
    }
}

TEST(JournalFaults, DamageFoundWhileReadingStopsTheJournal)
{
    const QString path = scratchFile(QStringLiteral("journal.sqlite"));
    makeJournal(path, 40);
    QByteArray b = bytesOf(path);
    ASSERT_GT(b.size(), 3 * 4096);
    // Overwrites pages 2 and 3 and leaves page 1 with the header and schema alone. The journal
    // therefore opens, and the damage is met only when rows are read.
    for (int i = 4096; i < 3 * 4096; ++i) // the quotes table's first pages
        b[i] = char(i * 7);
    writeBytes(path, b);

    QuoteJournal journal(path);
    QString error;
    // The read returns the rows it got and sets the error, so fewer than the 40 quotes written are
    // expected, together with a message.
    const std::vector<QuoteListRow> rows = journal.newestRows(100, &error);
    EXPECT_LT(rows.size(), 40u);
    EXPECT_TRUE(error.contains(QStringLiteral("повреждён"))) << error.toStdString();
    // Still open for reading what can be read, and for a recovered copy.
    EXPECT_EQ(journal.access(), QuoteJournal::Access::ReadOnly);
    EXPECT_TRUE(journal.damaged());
    EXPECT_TRUE(journal.message().contains(QDir::toNativeSeparators(path)));
    Quote q = test::sampleQuote(1);
    EXPECT_FALSE(journal.save(q, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("повреждён"))) << error.toStdString();
    // Another connection of the same run refuses as well, though its own
    // reading has met no damage yet.
    QuoteJournal again(path);
    EXPECT_FALSE(again.save(q, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    // Neither the refused saves nor the noticed damage may have touched the file, which would
    // spoil a later recovery.
    EXPECT_EQ(bytesOf(path), b);
}

// A journal of 300 quotes, its bytes, and pages of garbage at offsets
// spread over the file (each span of a page covers one page's header).
struct DamagedJournal {
    // The journal before any damage. Tests make damaged copies from it, so one journal serves
    // several offsets.
    QByteArray whole;
    QList<qint64> offsets;
};
DamagedJournal journalToDamage(const QString& path)
{
    makeJournal(path, 300);
    DamagedJournal d { bytesOf(path), {} };
    // A fixed seed gives the same sequence of shifts on each run, so a failing offset can be met
    // again.
    std::mt19937 random(20261215);
    // The fraction picks the region of the file and the random part shifts the start within a
    // page. In a file of 40 pages, 0.12 begins beyond page 4, so the header page stays whole.
    for (const double at : { 0.12, 0.3, 0.45, 0.6, 0.75, 0.9 })
        d.offsets << qint64(d.whole.size() * at) + qint64(random() % 4096);
    return d;
}
// Works on its own copy of the bytes and writes up to one page length of garbage, stopping at the
// end of the file. The offset is the seed, so equal offsets give equal damage.
QByteArray damagedAt(QByteArray bytes, qint64 offset)
{
    std::mt19937 random { quint32(offset) };
    for (qint64 i = offset; i < offset + 4096 && i < bytes.size(); ++i)
        bytes[i] = char(random());
    return bytes;
}

TEST(JournalFaults, DamageAnywhereInTheFileStopsTheFirstWrite)
{
    const DamagedJournal d = journalToDamage(scratchFile(QStringLiteral("whole.sqlite")));
    // Makes sure the file is large enough for the offsets to fall into different regions, clear of
    // the first page.
    ASSERT_GT(d.whole.size(), 40 * 4096);
    for (const qint64 offset : d.offsets) {
        SCOPED_TRACE(offset);
        const QString path = scratchFile(QStringLiteral("damaged-%1.sqlite").arg(offset));
        const QByteArray damaged = damagedAt(d.whole, offset);
        writeBytes(path, damaged);
        {
            QuoteJournal journal(path);
            Quote q = test::sampleQuote(900);
            QString error;
            // One new quote touches few pages, yet the save has to be refused wherever the damage
            // lies. The check must therefore cover the whole file and come before the first write.
            EXPECT_FALSE(journal.save(q, &error));
            EXPECT_TRUE(error.contains(QStringLiteral("повреждён"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
            EXPECT_TRUE(journal.damaged());
            // Finding the damage changes the state of the open journal: it can no longer save, and
            // the insert and removal below are refused as well.
            EXPECT_FALSE(journal.canSave());
            std::vector<Quote> more { test::sampleQuote(901) };
            EXPECT_FALSE(journal.insert(more, &error)); // nor any later write
            EXPECT_FALSE(journal.remove({ 1 }, nullptr, &error));
        }
        EXPECT_EQ(bytesOf(path), damaged);
    }
}

TEST(JournalFaults, ARecoveredCopyHoldsEveryReadableQuoteUnderANewName)
{
    const DamagedJournal d = journalToDamage(scratchFile(QStringLiteral("whole.sqlite")));
    // Two regions are enough here, the ones that begin about 30% and 60% into the file.
    for (const qint64 offset : { d.offsets[1], d.offsets[3] }) {
        SCOPED_TRACE(offset);
        const QString path = scratchFile(QStringLiteral("damaged-%1.sqlite").arg(offset));
        const QString copyPath = scratchFile(QStringLiteral("recovered-%1.sqlite").arg(offset));
        const QByteArray damaged = damagedAt(d.whole, offset);
        writeBytes(path, damaged);
        QuoteJournal journal(path);
        // Takes the source of the journal and not the journal itself, and reads from the damaged
        // file while writing to a new path.
        const QuoteJournal::Recovery r = QuoteJournal::saveRecoveredCopy(journal.source(), copyPath);
        ASSERT_TRUE(r.written) << r.message.toStdString();
        EXPECT_GT(r.recovered, 200);
        // An upper bound and not an equality: the recovered and the lost may add up to less than
        // the 300 quotes written, but nothing may be counted twice.
        EXPECT_LE(r.recovered + r.lost, 300);
        EXPECT_TRUE(r.message.contains(QStringLiteral("восстановлено расчетов: %1").arg(r.recovered)))
            << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QDir::toNativeSeparators(copyPath))) << r.message.toStdString();
        // Recovery only reads the damaged file, so it can be repeated or tried by other means.
        EXPECT_EQ(bytesOf(path), damaged);

        // SQLite answers with the single row "ok" when it finds the database sound.
        EXPECT_EQ(rawSql(copyPath, { QStringLiteral("PRAGMA integrity_check") }), QStringList { QStringLiteral("ok") });
        QuoteJournal copy(copyPath);
        ASSERT_TRUE(copy.canSave()) << copy.message().toStdString();
        QString error;
        const auto rows = QuoteJournal::readAllRows(copy.source(), &error);
        ASSERT_TRUE(rows) << error.toStdString();
        // The number told to the user must be the number of rows really in the copy.
        EXPECT_EQ(qint64(rows->size()), r.recovered);
        for (const QuoteListRow& row : *rows) {
            const std::optional<Quote> q = copy.load(row.id, &error);
            ASSERT_TRUE(q) << error.toStdString();
            // Ids start at 1 and samples at 0, so the quote with id 17 must equal sample 16. This
            // holds only if the copy keeps the original ids, gaps included.
            const Quote original = test::sampleQuote(int(row.id - 1));
            EXPECT_EQ(q->customer, original.customer) << row.id;
            EXPECT_EQ(q->inputs.length, original.inputs.length) << row.id;
        }
        Quote next = test::sampleQuote(1000);
        ASSERT_TRUE(copy.save(next, &error)) << error.toStdString();
        // The original gave out 1 to 300. The copy continues at 301 even if the last quotes were
        // among the lost.
        EXPECT_EQ(next.id, 301); // numbers given out before are not given out again

        // Never over an existing file.
        const QuoteJournal::Recovery again = QuoteJournal::saveRecoveredCopy(journal.source(), copyPath);
        EXPECT_FALSE(again.written);
        EXPECT_TRUE(again.message.contains(QStringLiteral("уже есть"))) << again.message.toStdString();
    }
}

TEST(JournalFaults, AReadOnlyJournalCanBeListedButNotWritten)
{
    test::SmallDisk disk(1024 * 1024);
    // A mounted disk can be made read-only for any user. Without one the test falls back on file
    // permissions, which do not stop root.
    if (test::runningAsRoot() && !disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString()
                     << " (root ignores file permissions, so a read-only mount is needed)";
    const QString dir = disk.mounted() ? disk.path() : scratchFile(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = QDir(dir).filePath(QStringLiteral("journal.sqlite"));
    makeJournal(path, 3);
    if (disk.mounted()) {
        ASSERT_TRUE(disk.makeReadOnly()) << std::strerror(errno);
    } else {
        QFile::setPermissions(path, QFile::ReadOwner);
        // Without the right to write in the folder, SQLite cannot create its side files there. The
        // execute right stays, since the path could not be entered without it.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    }
    const QByteArray before = bytesOf(path);
    {
        QuoteJournal journal(path);
        EXPECT_EQ(journal.access(), QuoteJournal::Access::ReadOnly);
        EXPECT_TRUE(journal.message().contains(QStringLiteral("только для чтения"))) << journal.message().toStdString();
        EXPECT_TRUE(journal.message().contains(QDir::toNativeSeparators(path)));
        QString error;
        EXPECT_EQ(journal.newestRows(10, &error).size(), 3u) << error.toStdString();
        // Reads through the source, apart from the open journal, and must work on read-only files
        // too.
        const auto all = QuoteJournal::readAllRows(journal.source(), &error);
        ASSERT_TRUE(all) << error.toStdString();
        EXPECT_EQ(all->size(), 3u);
        Quote q = test::sampleQuote(5);
        EXPECT_FALSE(journal.save(q, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("только для чтения"))) << error.toStdString();
    }
    EXPECT_EQ(bytesOf(path), before);
    // Gives the write right back so that the folder and its content can be removed afterwards.
    if (!disk.mounted())
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(JournalFaults, AFullDiskStopsTheSaveAndLosesNothing)
{
    test::SmallDisk disk(512 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString path = disk.filePath(QStringLiteral("journal.sqlite"));
    const QString filler = disk.filePath(QStringLiteral("filler"));
    // Takes 96 KiB of the 512 before the journal is created. Removing this file later is what
    // gives the disk room again.
    writeBytes(filler, QByteArray(96 * 1024, 'x'));

    QuoteJournal journal(path);
    ASSERT_TRUE(journal.canSave()) << journal.message().toStdString();
    QList<qint64> saved;
    QString error;
    // The limit only ends the loop on a disk that never fills, which the assertion after it
    // reports. Normally the first refused save ends it.
    for (int i = 0; i < 1000; ++i) {
        Quote q = test::sampleQuote(i);
        if (!journal.save(q, &error))
            break;
        // Keeps the ids of accepted saves only, as the list to hold the journal to afterwards.
        saved << q.id;
    }
    ASSERT_FALSE(error.isEmpty()) << "the disk never filled";
    EXPECT_TRUE(error.contains(QStringLiteral("нет места"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    EXPECT_GT(saved.size(), 0);
    // The refused quote must not appear in part, and no accepted one may be gone, so the two
    // counts are equal.
    EXPECT_EQ(journal.newestRows(2000, &error).size(), size_t(saved.size()));

    // With room again, the journal takes quotes as before.
    ASSERT_TRUE(QFile::remove(filler));
    Quote q = test::sampleQuote(5000);
    EXPECT_TRUE(journal.save(q, &error)) << error.toStdString();
    EXPECT_EQ(rawSql(path, { QStringLiteral("PRAGMA integrity_check") }), QStringList { QStringLiteral("ok") });
    // Looks at each accepted quote again after the full disk and the later save, since equal
    // counts alone would not show that the same quotes remain.
    for (qint64 id : saved)
        EXPECT_TRUE(journal.load(id, &error)) << id;
}

TEST(JournalFaults, ADiskWithNoRoomLeftIsSaidToBeFullAndKeepsNoEmptyFiles)
{
    test::SmallDisk disk(512 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString path = disk.filePath(QStringLiteral("journal.sqlite"));
    makeJournal(path, 3);
    for (const char* side : { "-wal", "-shm" }) // as a clean close of the program leaves it
        QFile::remove(path + QString::fromLatin1(side));
    // The journal must be the only file, so that any side file seen after the failed opening was
    // left by that opening.
    ASSERT_EQ(disk.files(), QStringList { QStringLiteral("journal.sqlite") });
    const QByteArray before = bytesOf(path);
    disk.fill();
    {
        QuoteJournal journal(path);
        EXPECT_FALSE(journal.canSave());
        EXPECT_TRUE(journal.message().contains(QStringLiteral("нет места"))) << journal.message().toStdString();
        EXPECT_TRUE(journal.message().contains(QDir::toNativeSeparators(path)));
    }
    // Opening can create side files before it finds that there is no room. They have to be gone
    // again, or they would lie beside the journal.
    EXPECT_EQ(disk.files(), QStringList { QStringLiteral("journal.sqlite") });
    EXPECT_EQ(bytesOf(path), before);
    disk.makeRoom();
    // The refusal must not outlast its cause: once there is room, a new opening of the same file
    // can save.
    QuoteJournal journal(path);
    EXPECT_TRUE(journal.canSave()) << journal.message().toStdString();
}

TEST(JournalFaults, AFailedUpgradeOfARollbackJournalLeavesEveryByte)
{
    const QString path = scratchFile(QStringLiteral("journal.sqlite"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVORLAN_FIXTURES "/journal/journal_v1.sqlite"), path));
    // QFile::copy carries the permissions over, and a read-only fixture would otherwise give a
    // copy the next statement cannot change.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // A quote whose time does not read stops the upgrade.
    rawSql(path, { QStringLiteral("UPDATE quotes SET created = 'вчера' WHERE id = (SELECT max(id) FROM quotes)") });
    const QByteArray before = bytesOf(path);
    // Bytes 18 and 19 of the SQLite header give the write and read format: 1 is a rollback
    // journal, 2 a write-ahead log. Switching the mode before the upgrade succeeds would change
    // them.
    ASSERT_EQ(before.mid(18, 2), QByteArray("\x01\x01", 2)); // rollback mode
    {
        QuoteJournal journal(path);
        EXPECT_EQ(journal.access(), QuoteJournal::Access::Unavailable);
        EXPECT_TRUE(journal.message().contains(QStringLiteral("не удалось обновить")))
            << journal.message().toStdString();
        EXPECT_TRUE(journal.message().contains(QStringLiteral("файл не изменён")));
    }
    // Covers the header bytes and the data, so both the upgrade's changes and a switch of the
    // journal mode must have been undone or not begun.
    EXPECT_EQ(bytesOf(path), before);
}

TEST(JournalFaults, AnEmptyFileMadeANewJournalIsSaidSo)
{
    const QString path = scratchFile(QStringLiteral("journal.sqlite"));
    // Creates a file of 0 bytes. It becomes a new journal, and the notice tells the user that the
    // file was there but held nothing.
    writeBytes(path, QByteArray());
    QuoteJournal journal(path);
    EXPECT_TRUE(journal.canSave()) << journal.message().toStdString();
    EXPECT_TRUE(journal.notice().contains(QStringLiteral("0 байт"))) << journal.notice().toStdString();
    EXPECT_TRUE(journal.notice().contains(QDir::toNativeSeparators(path)));
    QuoteJournal existing(scratchFile(QStringLiteral("new.sqlite")));
    EXPECT_TRUE(existing.canSave());
    EXPECT_TRUE(existing.notice().isEmpty()); // a journal created where there was none is no news
}

// As root, file permissions do not bind; a process of another user meets them.
TEST(JournalFaults, ASaveRefusedForRightsCreatesNothing)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kvorlan-rights-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // Gives read, write and enter rights to everybody, so another user may create files in the
    // folder. Only the journal file itself is going to refuse.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    makeJournal(path, 2);
    // Nobody may write the journal now, while the process below can still open and read it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QProcess calc;
    calc.setWorkingDirectory(dir.path());
    QStringList arguments { QStringLiteral(KVORLAN_CALC), QStringLiteral("cost"), QStringLiteral("type=2"),
        QStringLiteral("--journal") };
    if (test::runningAsRoot()) {
        // Root starts the program through setpriv under another user and group id, without extra
        // groups, so that the file's permissions apply. The "--" separates its options from the
        // command.
        calc.setProgram(QStringLiteral("setpriv"));
        arguments = QStringList { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups"), QStringLiteral("--") }
            + arguments;
    } else {
        // takeFirst() also removes the program from the list, leaving just its own arguments.
        calc.setProgram(arguments.takeFirst());
    }
    calc.setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program runs without a display, so Qt is told to use its offscreen platform.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // This folder belongs to the user who runs the test, and the process may run as a different
    // one.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    calc.setProcessEnvironment(env);
    calc.start();
    ASSERT_TRUE(calc.waitForFinished(60000));
    const QByteArray err = calc.readAllStandardError();
    EXPECT_NE(calc.exitCode(), 0) << err.constData();
    EXPECT_TRUE(QString::fromUtf8(err).contains(QStringLiteral("только для чтения"))) << err.constData();
    // The folder would have allowed these files, so their absence shows that the program gave up
    // before SQLite created them.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
}

TEST(JournalFaults, AReadOnlyFolderWithALogButNoSharedMemoryIsNotReadWithoutTheLog)
{
    test::SmallDisk disk(2 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString source = scratchFile(QStringLiteral("live.sqlite"));
    makeJournal(source, 5);
    const QString path = disk.filePath(QStringLiteral("journal.sqlite"));
    {
        // Quotes still in the log, as a copy of the program that is running
        // or was killed leaves them; the shared-memory file is not copied.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("live"));
        db.setDatabaseName(source);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Keeps SQLite from moving the new rows into the main file by itself, so they stay in the
        // log that is copied below.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
        // Adds quote 1 three more times. The NULL lets SQLite give a new id, and the last column
        // gets 16 random bytes as 32 hex digits, so the rows differ there.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(
                q.exec(QStringLiteral("INSERT INTO quotes SELECT NULL, created_ms, kind, customer, note, length, "
                                      "width, height, profile, grade, layers, roll_kind, roll_length, order_text, "
                                      "item_price_text, order_total_text, address, city, chart_number, "
                                      "size_length, size_width, size_height, order_quantity, item_price, "
                                      "order_total, estimator, lower(hex(randomblob(16))) FROM quotes WHERE id = 1")));
        // Both files are copied while the connection is open, because closing the last connection
        // normally writes the log back and deletes it.
        ASSERT_TRUE(QFile::copy(source, path));
        ASSERT_TRUE(QFile::copy(source + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("live"));
    // Comes after the copying. From here on the shared-memory file that a log normally needs
    // cannot be created beside the journal.
    ASSERT_TRUE(disk.makeReadOnly()) << std::strerror(errno);
    QuoteJournal journal(path);
    QString error;
    if (journal.canRead()) { // read with its log, or not at all
        const auto rows = QuoteJournal::readAllRows(journal.source(), &error);
        ASSERT_TRUE(rows) << error.toStdString();
        // 5 quotes from makeJournal and 3 from the log. A result of 5 would mean that the log was
        // passed over in silence.
        EXPECT_EQ(rows->size(), 8u);
    } else {
        EXPECT_TRUE(journal.message().contains(QStringLiteral("journal.sqlite-wal")))
            << journal.message().toStdString();
    }
    EXPECT_FALSE(journal.canSave());
    // Nothing may be added or removed: the journal and its log are still the only files on the
    // disk.
    EXPECT_EQ(disk.files(), (QStringList { QStringLiteral("journal.sqlite"), QStringLiteral("journal.sqlite-wal") }));
}

} // namespace
} // namespace kvorlan
