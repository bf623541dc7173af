// The bounds every line file shares: the price list, language files,
// palletize.ini and ectlist.txt refuse a file of more than 65 536 lines or with
// a line of more than 4 096 characters, naming the file and the line.
#include "costing/price_list.h"
#include "pallet/profile_file.h"
#include "platform/failure.h"
#include "settings/language_file.h"
#include "strength/ect_table.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace kvorlan;
using kvorlan::test::fakePlatform;

namespace {

void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// One reader of a line file: its file name, a valid first line, a line of the
// given length that the reader would otherwise take, and the read itself,
// which answers the refusal's message (none when the file was read).
struct LineReader {
    const char* name;
    QString (*path)();
    QByteArray firstLine;
    QByteArray (*lineOf)(qsizetype chars);
    std::function<std::optional<QString>(const QString& path)> read;
};

std::optional<QString> messageOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Failure& f) {
        return f.message();
    }
    return std::nullopt;
}

QByteArray padded(const QByteArray& head, qsizetype chars) { return head + QByteArray(chars - head.size(), 'x'); }

const LineReader kReaders[] = {
    { "prlist.txt", [] { return fakePlatform().currentDir + QStringLiteral("/prlist.txt"); }, "\xc2 \xd2\x32\x31 30",
        [](qsizetype n) { return padded("\xd1 \xd2\x32\x32 ", n - 2) + " 1"; },
        [](const QString& path) { return messageOf([&] { LookUpListPrice(QStringLiteral("В Т21"), path); }); } },
    { "English.lng", [] { return fakePlatform().currentDir + QStringLiteral("/English.lng"); }, "Label1 Length",
        [](qsizetype n) { return padded("Label2 ", n); },
        [](const QString&) { return messageOf([] { readLanguageFile(QStringLiteral("English")); }); } },
    { "palletize.ini", [] { return fakePlatform().programDir + QStringLiteral("/palletize.ini"); }, "[PALLETE]",
        [](qsizetype n) { return padded("length=", n); },
        [](const QString& path) { return messageOf([&] { ProfileFile::load(path); }); } },
    { "ectlist.txt", [] { return fakePlatform().programDir + QStringLiteral("/ectlist.txt"); }, "\xc2 \xd2\x32\x31 3.3",
        [](qsizetype n) { return padded("; ", n); }, [](const QString& path) { return readEctTable(path).message; } },
};

} // namespace

TEST(LineFileLimits, ALineLongerThan4096CharactersIsRefusedWithTheFileAndTheLine)
{
    for (const LineReader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        const QString path = reader.path();
        putFile(path, reader.firstLine + "\r\n" + reader.lineOf(4096) + "\r\n");
        EXPECT_EQ(reader.read(path), std::nullopt);

        putFile(path, reader.firstLine + "\r\n" + reader.lineOf(4097) + "\r\n" + reader.firstLine + "\r\n");
        const auto message = reader.read(path);
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->contains(QDir::toNativeSeparators(path))) << message->toStdString();
        EXPECT_TRUE(message->contains(QStringLiteral(" 2 "))) << message->toStdString();
        EXPECT_TRUE(message->contains(QStringLiteral("4096"))) << message->toStdString();
        // A long last line without a line end counts as well.
        putFile(path, reader.firstLine + "\n" + reader.firstLine + "\n" + reader.lineOf(5000));
        const auto last = reader.read(path);
        ASSERT_TRUE(last);
        EXPECT_TRUE(last->contains(QStringLiteral(" 3 "))) << last->toStdString();
    }
}

TEST(LineFileLimits, MoreThan65536LinesAreRefusedForEveryLineFile)
{
    for (const LineReader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        const QString path = reader.path();
        // Lone CRs: each one ends a line of its own.
        putFile(path, reader.firstLine + QByteArray(65536, '\r'));
        EXPECT_EQ(reader.read(path), std::nullopt);
        putFile(path, reader.firstLine + QByteArray(65537, '\r'));
        const auto message = reader.read(path);
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->contains(QDir::toNativeSeparators(path))) << message->toStdString();
        EXPECT_TRUE(message->contains(QStringLiteral("65536"))) << message->toStdString();
    }
}
