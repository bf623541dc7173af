// Other processes at the journal: one killed with SIGKILL while it saves,
// again and again; two saving at the same time.
#include "journal/quote_journal.h"

#include "support/fake_platform.h"
#include "support/journal_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <random>

namespace kvorlan {
namespace {

using test::fakePlatform;

QString integrityCheck(const QString& path)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("integrity"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                result = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("integrity"));
    return result;
}

// The ids a writer reported as saved.
QSet<qint64> reportedIds(const QByteArray& output, int* failures)
{
    QSet<qint64> ids;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("saved "))
            ids.insert(line.mid(6).toLongLong());
        else if (line.startsWith("failed") && failures)
            ++*failures;
    }
    return ids;
}

QSet<qint64> idsIn(const QString& path, QString* message)
{
    QuoteJournal journal(path);
    *message = journal.message();
    QString error;
    const auto rows = QuoteJournal::readAllRows(journal.source(), &error);
    QSet<qint64> ids;
    if (rows)
        for (const QuoteListRow& r : *rows)
            ids.insert(r.id);
    return ids;
}

TEST(JournalProcesses, KilledAtAnyMomentWhileSavingTheJournalStaysWhole)
{
    const QString path = QDir(fakePlatform().currentDir).filePath(QStringLiteral("journal.sqlite"));
    std::mt19937 rng(20240305);
    QSet<qint64> promised;
    int killsDuringSaves = 0;
    constexpr int Rounds = 12;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        auto writer = test::startJournalWriter(path, 1000000, round * 100000);
        ASSERT_TRUE(writer->waitForStarted(10000));
        // Half the rounds die at any moment from the start (opening, creating
        // the file), half in the middle of a run of saves.
        QByteArray seen;
        if (round % 2 == 1) {
            while (!seen.contains("saved ") && writer->waitForReadyRead(30000))
                seen += writer->readAllStandardOutput();
            ++killsDuringSaves;
        }
        QThread::msleep(std::uniform_int_distribution<unsigned>(0, round % 2 ? 150 : 250)(rng));
        writer->kill(); // SIGKILL; TerminateProcess on Windows
        ASSERT_TRUE(writer->waitForFinished(10000));
        int failures = 0;
        const QSet<qint64> reported = reportedIds(seen + writer->readAllStandardOutput(), &failures);
        if (round % 2 == 1) {
            EXPECT_FALSE(reported.isEmpty());
        }
        promised += reported;
        EXPECT_EQ(failures, 0);

        EXPECT_EQ(integrityCheck(path), QStringLiteral("ok"));
        QString message;
        const QSet<qint64> held = idsIn(path, &message);
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        for (qint64 id : promised)
            EXPECT_TRUE(held.contains(id)) << "quote " << id << " was reported saved but is gone";
    }
    EXPECT_GE(promised.size(), killsDuringSaves);
    std::cout << "[ figures  ] " << Rounds << " kills (" << killsDuringSaves << " in a run of saves), "
              << promised.size() << " quotes reported saved, all present, integrity_check ok\n";
}

TEST(JournalProcesses, TwoWritersAtOnceLoseNothing)
{
    // SQLite locks the same way on any local file system; on tmpfs the
    // 2 000 commits do not wait for the disk, which keeps the test short.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString dir = shm.isDir() && shm.isWritable() ? QStringLiteral("/dev/shm") : fakePlatform().currentDir;
    const QString path
        = QDir(dir).filePath(QStringLiteral("kvorlan-two-writers-%1.sqlite").arg(QCoreApplication::applicationPid()));
    const auto cleanUp = [&path] {
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(path + QString::fromLatin1(suffix));
    };
    cleanUp();
    constexpr int PerWriter = 1000;
    QElapsedTimer clock;
    clock.start();
    auto a = test::startJournalWriter(path, PerWriter, 0);
    auto b = test::startJournalWriter(path, PerWriter, PerWriter);
    ASSERT_TRUE(a->waitForFinished(300000));
    ASSERT_TRUE(b->waitForFinished(300000));
    const qint64 ms = clock.elapsed();
    int failures = 0;
    const QByteArray outA = a->readAllStandardOutput(), outB = b->readAllStandardOutput();
    const QSet<qint64> fromA = reportedIds(outA, &failures);
    const QSet<qint64> fromB = reportedIds(outB, &failures);
    EXPECT_EQ(a->exitCode(), 0) << outA.left(400).toStdString();
    EXPECT_EQ(b->exitCode(), 0) << outB.left(400).toStdString();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(fromA.size(), PerWriter);
    EXPECT_EQ(fromB.size(), PerWriter);
    EXPECT_FALSE(fromA.intersects(fromB));
    QString message;
    const QSet<qint64> held = idsIn(path, &message);
    EXPECT_EQ(held.size(), 2 * PerWriter);
    EXPECT_EQ(held, fromA + fromB);
    EXPECT_EQ(integrityCheck(path), QStringLiteral("ok"));
    std::cout << "[ figures  ] two writers, " << 2 * PerWriter << " quotes in " << ms << " ms wall on "
              << dir.toStdString() << "\n";
    cleanUp();
}

TEST(JournalProcesses, TwoCopiesSettingUpANewJournalAtOnceBothSave)
{
    // The moment two copies create the same new journal is short; many
    // rounds of it, each on a fresh file, make the race show. The copies are
    // started by one shell in the same instant (started one by one from here
    // they come too far apart to meet). Read apart, the version and the
    // tables once looked like someone else's database, and a copy answered
    // "busy" while switching to WAL removed the other's files.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString dir = shm.isDir() && shm.isWritable() ? QStringLiteral("/dev/shm") : fakePlatform().currentDir;
    const QString self = QCoreApplication::applicationFilePath();
    constexpr int Rounds = 40, Copies = 2;
    for (int round = 0; round < Rounds; ++round) {
        const QString path = QDir(dir).filePath(
            QStringLiteral("kvorlan-new-journal-%1-%2.sqlite").arg(QCoreApplication::applicationPid()).arg(round));
        const auto cleanUp = [&path] {
            for (const char* suffix : { "", "-wal", "-shm" })
                QFile::remove(path + QString::fromLatin1(suffix));
        };
        cleanUp();
        // sh -c 'prog --journal-writer PATH 1 0 & prog --journal-writer PATH 1 1; wait'
        QStringList script;
        for (int copy = 0; copy < Copies; ++copy)
            script << QStringLiteral("\"$0\" --journal-writer \"$1\" 1 %1").arg(copy);
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), script.join(QStringLiteral(" & ")) + QStringLiteral("; wait"), self, path });
        ASSERT_TRUE(shell.waitForFinished(60000));
        const QByteArray said = shell.readAllStandardOutput();
        int failures = 0;
        const QSet<qint64> saved = reportedIds(said, &failures);
        EXPECT_EQ(failures, 0) << "round " << round << ": " << said.toStdString();
        QString message;
        EXPECT_EQ(idsIn(path, &message), saved) << "round " << round;
        EXPECT_EQ(saved.size(), Copies) << "round " << round;
        cleanUp();
        if (HasFailure())
            break;
    }
}
} // namespace
} // namespace kvorlan
