// The sentences of the bottom layer (a number too large, a file too large or
// too long, why a write was refused) and the write and division failures
// above it are message table entries: a language file's later message lines
// translate them, and the built-in texts come back with the table.
#include "costing/cost_calculation.h"
#include "costing/price_list.h"
#include "platform/failure.h"
#include "platform/text_file.h"
#include "settings/language_file.h"
#include "settings/message_table.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>

using namespace kvorlan;
using kvorlan::test::fakePlatform;

namespace {

// A language whose message lines reach every entry: entry n reads "Tn", the
// entries that take arguments keep them.
void applyMarkedLanguage()
{
    QStringList lines;
    for (int n = 0; n < MessageTable::Count; ++n)
        lines.append(QStringLiteral("#T%1").arg(n));
    lines[MsgFileTooLarge] = QStringLiteral("#T-large %1|%2|%3");
    lines[MsgSizeMegabytes] = QStringLiteral("#%1 MiB");
    lines[MsgTooManyLines] = QStringLiteral("#T-lines %1|%2");
    lines[MsgCannotWriteFile] = QStringLiteral("#T-write %1|%2");
    applyLanguageMessages(parseLanguageLines(lines));
}

QString failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Failure& f) {
        return f.message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace

TEST(PlatformWording, ReasonsAndLimitsReadFromTheMessageTable)
{
    applyMarkedLanguage();
    const struct {
        int code;
        int entry;
    } reasons[] = {
        { ENOSPC, MsgDiskFull },
#ifdef EDQUOT // Windows' quota error comes through its own table
        { EDQUOT, MsgDiskQuota },
#endif
        { EACCES, MsgNoWriteRights },
        { EPERM, MsgNoWriteRights },
        { EROFS, MsgReadOnlyDisk },
        { EIO, MsgInputOutputError },
        { ENOENT, MsgNoSuchFolder },
        { ENOTDIR, MsgNoSuchFolder },
        { EISDIR, MsgFolderInTheWay },
        { EFBIG, MsgFileTooLargeForDisk },
        { ENAMETOOLONG, MsgNameTooLong },
    };
    for (const auto& r : reasons)
        EXPECT_EQ(writeErrorText(r.code), QStringLiteral("T%1").arg(r.entry)) << r.code;
    EXPECT_EQ(overflowFailure().message(), QStringLiteral("T%1").arg(int(MsgOverflow)));

    const QString path = fakePlatform().currentDir + QStringLiteral("/big.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3 * 1024 * 1024, 'x'));
    file.close();
    EXPECT_EQ(failureOf([&] { readFileBytes(path, 1024 * 1024); }),
        QStringLiteral("T-large %1|3.0 MiB|1.0").arg(QDir::toNativeSeparators(path)));

    // Above the platform: a write refused, an order of "00" that divides by zero.
    const QString missing = fakePlatform().currentDir + QStringLiteral("/no/prlist.txt");
    EXPECT_EQ(failureOf([&] {
        savePrice({ false, QStringLiteral("В"), QStringLiteral("Т21") }, "1", missing);
    }),
        QStringLiteral("T-write %1|T%2").arg(QDir::toNativeSeparators(missing)).arg(int(MsgNoSuchFolder)));
    CostInputs in;
    in.type = 2;
    in.order = QStringLiteral("00");
    CostHooks hooks;
    EXPECT_EQ(calculateCost(in, hooks).message, QStringLiteral("T%1").arg(int(MsgDivisionByZero)));

    // The built-in texts come back with the table.
    MessageTable::restoreBuiltIn();
    EXPECT_EQ(writeErrorText(ENOSPC), QStringLiteral("на диске нет свободного места"));
    EXPECT_EQ(overflowFailure().message(), msg(MsgOverflow));
}
