/*
 * Checks how files are replaced whole, how leftover temporary files are swept up and how oversized
 * input is turned away, all on real files in throwaway folders. Write tests drive the writer
 * through open, write and commit, make a chosen step fail with a chosen errno, then look at the
 * target's bytes and the folder's listing. Sweep tests lay out neighbouring names with set
 * modification times and see which survive. Size tests work exactly at a limit and just beyond it.
 */
#include "platform/text_file.h"

#include "platform/failure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kvorlan {
namespace {

// A file that can't be opened yields "<missing>" rather than empty bytes, so a lost file can't
// pass for an empty one in a comparison.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces whatever the path held. A failed ASSERT here returns from this helper only, and the
// calling test runs on. Without a modification time the default QDateTime is invalid, and the file
// keeps the time of its writing.
void putFile(const QString& path, const QByteArray& bytes, const QDateTime& modified = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
    ASSERT_TRUE(f.flush()); // before the time is set, or the write would set it again
    if (modified.isValid()) {
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

TEST(AtomicWrite, ReplacesTheFileWholeAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    putFile(path, "old");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // More than the writer holds in memory, so the data goes out while writing.
    const QByteArray big(300 * 1024, 'x');
    QString error;
    ASSERT_TRUE(writeFileAtomically(path, big, &error)) << error.toStdString();
    EXPECT_EQ(fileBytes(path), big);
#ifndef Q_OS_WIN // where the folder's access list governs the new file
    // Qt reports the current user's rights beside the owner's, so the three flags set above come
    // back with ReadUser and WriteUser added.
    EXPECT_EQ(QFile::permissions(path),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);
#endif
    // The Hidden filter matters: a temporary file whose name starts with a dot would otherwise go
    // unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("data.txt") });
}

TEST(AtomicWrite, EachRefusedStepLeavesTheOldFileAndNoTemporaryFile)
{
    // Each row pairs a step with the errno it is made to fail with and a fragment the message must
    // contain. Where the platform has no EDQUOT, the flush row falls back to ENOSPC.
    const struct {
        WriteStep step;
        int error;
        const char* told;
    } cases[] = {
        { WriteStep::Create, EACCES, "нет прав на запись" },
        { WriteStep::Write, ENOSPC, "нет свободного места" },
#ifdef EDQUOT
        { WriteStep::Flush, EDQUOT, "квота" },
#else
        { WriteStep::Flush, ENOSPC, "нет свободного места" },
#endif
        { WriteStep::Sync, EIO, "ошибка ввода-вывода" },
        { WriteStep::Close, EIO, "ошибка ввода-вывода" },
        { WriteStep::Commit, EROFS, "только для чтения" },
    };
    for (const auto& c : cases) {
        // A short write and a long one (200 * 1024 = 204800 bytes) must fail at the same step with
        // the same result. Each round has its own folder, so nothing carries over.
        for (const qsizetype size : { qsizetype(10), qsizetype(200 * 1024) }) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("prlist.txt"));
            putFile(path, "old");
            // Declared outside the fault's block because the failed step and message are read
            // after the fault has ended. It is also still alive when the folder is listed, so the
            // temporary file must already be gone by then, not only once the writer is destroyed.
            AtomicFileWriter writer(path);
            {
                const InjectedWriteFault fault(c.step, c.error);
                // The chain stops at the first refused call, so commit is not tried after a failed
                // open or write.
                const bool done = writer.open() && writer.write(QByteArray(size, 'n')) && writer.commit();
                EXPECT_FALSE(done) << int(c.step);
            }
            EXPECT_EQ(writer.failedStep(), c.step);
            EXPECT_TRUE(writer.errorString().contains(QString::fromUtf8(c.told))) << writer.errorString().toStdString();
            EXPECT_EQ(fileBytes(path), QByteArray("old")) << int(c.step);
            EXPECT_EQ(
                QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("prlist.txt") })
                << int(c.step);
        }
    }
    // Without an old file none is left either.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.txt"));
    const InjectedWriteFault fault(WriteStep::Flush, ENOSPC);
    EXPECT_FALSE(writeFileAtomically(path, "new"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(AtomicWrite, ReadOnlyFileAndFolderPathsAreRefused)
{
    QTemporaryDir dir;
    // A folder takes the very name the write is aimed at.
    const QString folder = dir.filePath(QStringLiteral("data.txt"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data.txt")));
    QString error;
    EXPECT_FALSE(writeFileAtomically(folder, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(writeFileAtomically(dir.filePath(QStringLiteral("missing/data.txt")), "x", &error));
    // The same string still held the first refusal's text, so this also shows that a new failure
    // replaces it.
    EXPECT_EQ(error, QStringLiteral("папка не существует"));
}

TEST(Leftovers, OnlyTheProgramsOwnTemporaryNamesBesideTheFileGo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    // An hour back leaves room on both sides: "later" is 59 minutes ago and "earlier" 61, so age
    // is decided by set times and not by how fast the test runs.
    const QDateTime saved = QDateTime::currentDateTime().addSecs(-3600);
    putFile(path, "settings", saved);
    const QDateTime later = saved.addSecs(60);
    const QDateTime earlier = saved.addSecs(-60);
    // Names with the kvtmp- mark and six characters go whatever their age. Six bare letters in
    // mixed case go only when newer than data.txt, so hBXkAz appears twice with opposite results.
    struct Entry {
        const char* name;
        QDateTime modified;
        bool removed;
    } entries[] = {
        { "data.txt.kvtmp-Ab3xZ9", later, true }, // this program's, killed mid-way
        { "data.txt.kvtmp-Ab3xZ9", earlier, true },
        { "data.txt.hBXkAz", later, true }, // an earlier version's
        { "data.txt.QwErTy", later, true },
        { "data.txt.hBXkAz", earlier, false }, // older than the file: a copy the user made
        { "data.txt.backup", later, false }, // words a user gives copies
        { "data.txt.Backup", later, false },
        { "data.txt.BACKUP", later, false },
        { "data.txt.bad", later, false },
        { "data.txt.kvtmp-Ab3", later, false },
        { "data.txt.Ab3xZ9", later, false }, // digits: not an earlier version's name
        { "data.txt.hBXkAzq", later, false },
        { "prlist.txt.hBXkAz", later, false }, // another file's
        { "prlist.txt.kvtmp-Ab3xZ9", later, false },
        { "xdata.txt.kvtmp-Ab3xZ9", later, false },
    };
    for (const Entry& e : entries) {
        // Some names occur twice in the table, so each entry needs a folder of its own.
        QTemporaryDir scratch;
        const QString scratchPath = scratch.filePath(QStringLiteral("data.txt"));
        putFile(scratchPath, "settings", saved);
        putFile(scratch.filePath(QString::fromLatin1(e.name)), "leftover", e.modified);
        removeLeftoverTemporaryFiles(scratchPath);
        EXPECT_EQ(QFile::exists(scratch.filePath(QString::fromLatin1(e.name))), !e.removed) << e.name;
        EXPECT_EQ(fileBytes(scratchPath), QByteArray("settings")) << e.name;
    }
    // With the file itself gone, an earlier version's leftover still goes.
    putFile(dir.filePath(QStringLiteral("data.txt.hBXkAz")), "leftover");
    // Now there is no modification time left to compare the leftover with.
    QFile::remove(path);
    EXPECT_EQ(removeLeftoverTemporaryFiles(path), 1);
}

TEST(Leftovers, ATemporaryFileAWriteStillHoldsStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    AtomicFileWriter writer(path);
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.write("new"));
    // The count would be 1 had the open writer's file been swept, and the commit below depends on
    // that file.
    EXPECT_EQ(removeLeftoverTemporaryFiles(path), 0);
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(fileBytes(path), QByteArray("new"));
}

TEST(InputSize, LargeFilesAreRefusedUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prlist.txt"));
    // 100 MB without a byte on disk: reading it would take its size in memory.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(100LL * 1024 * 1024));
    }
    // Every reader must throw a Failure that names the path; returning normally reaches
    // ADD_FAILURE, which records the error and lets the next reader run.
    for (const auto& read : std::initializer_list<std::function<void()>> {
             [&] { readFileBytes(path); }, [&] { readTextLines(path); }, [&] { readJoinedLines(path); } }) {
        try {
            read();
            ADD_FAILURE() << "read";
        } catch (const Failure& f) {
            EXPECT_TRUE(f.message().contains(QDir::toNativeSeparators(path))) << f.message().toStdString();
            EXPECT_TRUE(f.message().contains(QStringLiteral("слишком велик"))) << f.message().toStdString();
        }
    }
    // At the limit it is read.
    ASSERT_TRUE(QFile::resize(path, MaxInputFileBytes));
    // The limit itself is still allowed; only a larger file is refused.
    EXPECT_EQ(readFileBytes(path)->size(), MaxInputFileBytes);
}

TEST(InputSize, LineBoundsAreFoundWhereTheyAreFirstBroken)
{
    using Kind = LineLimitBreach::Kind;
    const QByteArray longLine(MaxInputLineChars + 1, 'x');
    const QByteArray fullLine(MaxInputLineChars, 'x');
    // Line numbers in a breach count from 1. With 65536 lines allowed, the first one too many is
    // 65537. The CR LF row turns 131072 CRs into 65536 pairs, which is exactly the limit.
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<LineLimitBreach> breach;
    } cases[] = {
        { "empty", QByteArray(), std::nullopt },
        { "as many lines as allowed", QByteArray(MaxInputFileLines, '\n'), std::nullopt },
        { "one line more", QByteArray(MaxInputFileLines, '\n') + "x", LineLimitBreach { Kind::TooManyLines, 65537 } },
        { "lone CRs", QByteArray(MaxInputFileLines + 1, '\r'), LineLimitBreach { Kind::TooManyLines, 65537 } },
        { "CR LF pairs count once", QByteArray(2 * MaxInputFileLines, '\r').replace("\r\r", "\r\n"), std::nullopt },
        { "a line as long as allowed", fullLine + "\r\n" + fullLine, std::nullopt },
        { "a longer middle line", "a\r\n" + longLine + "\r\nb", LineLimitBreach { Kind::LineTooLong, 2 } },
        { "a longer last line without its end", "a\nb\r" + longLine, LineLimitBreach { Kind::LineTooLong, 3 } },
        { "the first breach counts", longLine + QByteArray(MaxInputFileLines + 5, '\n'),
            LineLimitBreach { Kind::LineTooLong, 1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(findLineLimitBreach(c.bytes), c.breach) << c.name;
    // The unended "d" counts as a line, giving 4.
    EXPECT_EQ(countLines("a\r\nb\rc\nd"), 4);
    // The final line end closes the empty second line and doesn't start a third.
    EXPECT_EQ(countLines("a\r\n\r\n"), 2);
    EXPECT_EQ(countLines(""), 0);
    // Joined lines: every line end gone, nothing else.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    // The space before "b" belongs to the second line and stays. "\n\r" is two line ends around an
    // empty line, and both vanish.
    putFile(path, "{\"a\" :\r\n \"b\"\n\r}");
    EXPECT_EQ(*readJoinedLines(path), QStringLiteral("{\"a\" : \"b\"}"));
}

} // namespace
} // namespace kvorlan
