// kvorlan-calc cost --journal, journal list and journal export, run as a
// user runs them, in a scratch current directory.
#include "journal/quote_journal.h"
#include "platform/text_file.h"
#include "support/fake_platform.h"
#include "support/qt_printers.h"
#include "support/run_calc.h"
#include "support/sample_quotes.h"
#include "support/small_disk.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
#include <random>

namespace kvorlan {
namespace {

using test::runCalc;

QList<QJsonObject> jsonLines(const QByteArray& out)
{
    QList<QJsonObject> lines;
    for (const QByteArray& line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    return lines;
}

QStringList args(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* a : list)
        out << QString::fromUtf8(a);
    return out;
}

TEST(JournalCommand, CostAddsTheQuoteAndListFindsIt)
{
    const QString customer = QStringLiteral("ООО \"Ромашка\"; цех №2");
    const QString note = QStringLiteral("две\nстроки 😀");
    auto run = runCalc(args({ "cost", "type=2", "city=Тверь", "--journal", "--customer" })
        << customer << QStringLiteral("--note") << note);
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(run.json[QStringLiteral("journalId")].toInteger(), 1);
    run = runCalc(args({ "cost", "type=0", "height=0", "length=1000", "width=700", "--journal" }));
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(run.json[QStringLiteral("journalId")].toInteger(), 2);

    run = runCalc(args({ "journal", "list" }));
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QList<QJsonObject> all = jsonLines(run.standardOutput);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0][QStringLiteral("id")].toInteger(), 2); // newest first
    EXPECT_EQ(all[0][QStringLiteral("kind")].toInt(), 0);
    EXPECT_EQ(all[1][QStringLiteral("customer")].toString(), customer);
    EXPECT_EQ(all[1][QStringLiteral("note")].toString(), note);
    EXPECT_EQ(all[1][QStringLiteral("city")].toString(), QStringLiteral("Тверь"));
    EXPECT_EQ(all[1][QStringLiteral("orderTotal")].toString(), QStringLiteral("178 640.00"));
    EXPECT_EQ(all[1][QStringLiteral("itemPrice")].toString(), QStringLiteral("12.76"));
    EXPECT_TRUE(QDateTime::fromString(all[1][QStringLiteral("created")].toString(), Qt::ISODateWithMs).isValid());

    const auto ids = [](const QByteArray& out) {
        QList<qint64> found;
        for (const QJsonObject& o : jsonLines(out))
            found << o[QStringLiteral("id")].toInteger();
        return found;
    };
    EXPECT_EQ(ids(runCalc(args({ "journal", "list", "--filter", "300x200" })).standardOutput), QList<qint64> { 1 });
    EXPECT_EQ(
        ids(runCalc(args({ "journal", "list", "--filter", "ромашка тверь" })).standardOutput), QList<qint64> { 1 });
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    EXPECT_EQ(
        ids(runCalc(args({ "journal", "list", "--from" }) << today << QStringLiteral("--to") << today).standardOutput),
        (QList<qint64> { 2, 1 }));
    EXPECT_EQ(ids(runCalc(args({ "journal", "list", "--from" }) << tomorrow).standardOutput), QList<qint64> {});
}

TEST(JournalCommand, ExportWritesTheFilteredQuotes)
{
    for (const char* kind : { "type=2", "type=1", "type=2" })
        ASSERT_EQ(runCalc(args({ "cost", kind, "--journal", "--customer", "Ромашка; склад" })).exitCode, 0);
    const QString dir = test::fakePlatform().currentDir;
    const auto run
        = runCalc(args({ "journal", "export", "--xlsx", "quotes.xlsx", "--csv", "quotes.csv", "--filter", "300×200" }));
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(run.json[QStringLiteral("quotes")].toInteger(), 2); // the roll has no size
    EXPECT_TRUE(QFile::exists(QDir(dir).filePath(QStringLiteral("quotes.xlsx"))));
    QFile csv(QDir(dir).filePath(QStringLiteral("quotes.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray text = csv.readAll();
    EXPECT_EQ(text.count("\r\n"), 3);
    EXPECT_TRUE(text.contains("\"Ромашка; склад\"")) << text.constData();
    // Who saved each quote is the last column.
    const QList<QByteArray> lines = text.split('\n');
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(";Сметчик\r").toUtf8())) << lines[0].constData();
    const QList<QJsonObject> listed = jsonLines(runCalc(args({ "journal", "list" })).standardOutput);
    ASSERT_FALSE(listed.isEmpty());
    const QByteArray estimator = listed[0][QStringLiteral("estimator")].toString().toUtf8();
    ASSERT_FALSE(estimator.isEmpty());
    EXPECT_TRUE(lines[1].endsWith(";" + estimator + "\r")) << lines[1].constData();
}

// Each line of the list is what Qt's JSON writer makes of the quote's row,
// whatever its texts hold: control characters, quotes and backslashes,
// letters of every UTF-8 length, and a half of a surrogate pair.
TEST(JournalCommand, ListLinesAreTheRowsAsJson)
{
    const QString path = QDir(test::fakePlatform().currentDir).filePath(QStringLiteral("journal.sqlite"));
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QString::fromLatin1(suffix));
    const QString texts[] = {
        QStringLiteral("\"quoted\" back\\slash /"),
        QString::fromUtf16(u"\u0001\u001f\t\b\f\r\n\u007f end"),
        QString::fromUtf16(u"\u00e9 \u07ff \u0800 \u20ac \u00d7 \uffff \U0001F600 Ромашка"),
        QString::fromUtf16(u"half \xd83d pair"),
        QString::fromUtf16(u"other half \xde00"),
        QString(),
    };
    {
        QuoteJournal journal(path);
        std::vector<Quote> quotes;
        for (const QString& t : texts) {
            Quote q;
            q.created = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC);
            q.customer = t;
            q.note = t + t;
            q.inputs.type = 2;
            q.inputs.city = t;
            q.inputs.length = QStringLiteral("300");
            quotes.push_back(q);
        }
        QString error;
        ASSERT_TRUE(journal.insert(quotes, &error)) << error.toStdString();
    }
    QuoteJournal journal(path);
    QString error;
    auto rows = QuoteJournal::readAllRows(journal.source(), &error);
    ASSERT_TRUE(rows) << error.toStdString();
    std::sort(rows->begin(), rows->end(), [](const QuoteListRow& a, const QuoteListRow& b) { return a.id < b.id; });
    QByteArray expected; // newest first
    for (auto row = rows->begin(); row != rows->end(); ++row) {
        QJsonObject o;
        o[QStringLiteral("id")] = row->id;
        o[QStringLiteral("created")] = QStringLiteral("2024-02-29T23:59:59.999Z");
        o[QStringLiteral("kind")] = row->kind;
        static const std::pair<const char*, QuoteText> fields[] = {
            { "customer", QuoteText::Customer },
            { "note", QuoteText::Note },
            { "length", QuoteText::Length },
            { "width", QuoteText::Width },
            { "height", QuoteText::Height },
            { "profile", QuoteText::Profile },
            { "grade", QuoteText::Grade },
            { "layers", QuoteText::Layers },
            { "rollKind", QuoteText::RollKind },
            { "rollLength", QuoteText::RollLength },
            { "order", QuoteText::Order },
            { "itemPrice", QuoteText::ItemPrice },
            { "orderTotal", QuoteText::OrderTotal },
            { "address", QuoteText::Address },
            { "city", QuoteText::City },
            { "chartNumber", QuoteText::ChartNumber },
            { "estimator", QuoteText::Estimator },
        };
        for (const auto& [name, field] : fields)
            o[QString::fromLatin1(name)] = row->text(field);
        expected = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n' + expected;
    }
    const auto run = runCalc(args({ "journal", "list" }));
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(run.standardOutput.toStdString(), expected.toStdString());
    EXPECT_EQ(jsonLines(run.standardOutput).size(), 6);
}

TEST(JournalCommand, WhatIsNotSavedIsSaidAndTheStatusIsOne)
{
    // A calculation that stopped is no quote.
    auto run = runCalc(args({ "cost", "order=0", "--journal" }));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.json[QStringLiteral("journalId")].isNull());
    EXPECT_TRUE(run.standardError.contains("not saved")) << run.standardError.constData();
    EXPECT_TRUE(runCalc(args({ "journal", "list" })).standardOutput.isEmpty());

    // A journal file that is no journal is left as it is.
    const QString path = QDir(test::fakePlatform().currentDir).filePath(QStringLiteral("journal.sqlite"));
    QFile::remove(path);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all, but long enough to have a header of one.......................\n");
    }
    run = runCalc(args({ "cost", "type=2", "--journal" }));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.json[QStringLiteral("journalId")].isNull());
    EXPECT_TRUE(QString::fromUtf8(run.standardError).contains(QDir::toNativeSeparators(path)))
        << run.standardError.constData();
    run = runCalc(args({ "journal", "list" }));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(run.standardError).contains(QStringLiteral("не база данных SQLite")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("not a database"));
}

TEST(JournalCommand, AnExportThatCannotBeWrittenLeavesTheOldFile)
{
    ASSERT_EQ(runCalc(args({ "cost", "type=2", "--journal" })).exitCode, 0);
    test::SmallDisk disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QByteArray old("the spreadsheet sent last week");
    for (const char* option : { "--xlsx", "--csv" }) {
        const QString path = disk.filePath(QStringLiteral("quotes.") + QString::fromLatin1(option).mid(2));
        ASSERT_TRUE(writeFileAtomically(path, old));
        disk.fill();
        const auto run = runCalc(args({ "journal", "export", option }) << path);
        EXPECT_EQ(run.exitCode, 1) << option;
        const QString said = QString::fromUtf8(run.standardError);
        EXPECT_TRUE(said.contains(path) && said.contains(writeErrorText(ENOSPC))) << said.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        EXPECT_EQ(disk.files(), QStringList { QFileInfo(path).fileName() });
        disk.makeRoom();
        ASSERT_TRUE(QFile::remove(path));
    }
}

// The temporary folder is full: the export says so and the user's file stays.
TEST(JournalCommand, AnXlsxExportWithAFullTemporaryFolderLeavesTheOldFile)
{
    ASSERT_EQ(runCalc(args({ "cost", "type=2", "--journal" })).exitCode, 0);
    test::SmallDisk temporary(256 * 1024);
    if (!temporary.mounted())
        GTEST_SKIP() << temporary.skipReason().toStdString();
    const QString path = QDir(test::fakePlatform().currentDir).filePath(QStringLiteral("quotes.xlsx"));
    const QByteArray old("the spreadsheet sent last week");
    ASSERT_TRUE(writeFileAtomically(path, old));
    temporary.fill();
    const auto run = runCalc(args({ "journal", "export", "--xlsx", "quotes.xlsx" }),
        test::CalcOptions { QString(), QString(), { { QStringLiteral("TMPDIR"), temporary.path() } } });
    EXPECT_EQ(run.exitCode, 1);
    const QString said = QString::fromUtf8(run.standardError);
    EXPECT_TRUE(said.contains(QStringLiteral("quotes.xlsx")) && said.contains(temporary.path())) << said.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
}

// Standard output on a full disk: every subcommand says so and exits 1, and
// a quote that went into the journal all the same is named by its number.
TEST(JournalCommand, AnAnswerStandardOutputRefusesIsAFailure)
{
    const test::CalcOptions full { QString(), QStringLiteral("/dev/full"), {} };
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    auto run = runCalc(args({ "cost", "type=2", "--journal" }), full);
    EXPECT_EQ(run.exitCode, 1);
    QString said = QString::fromUtf8(run.standardError);
    EXPECT_TRUE(said.contains(QStringLiteral("standard output")) && said.contains(noSpace)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("journal under No. 1"))) << said.toStdString();
    EXPECT_EQ(jsonLines(runCalc(args({ "journal", "list" })).standardOutput).size(), 1);

    const QStringList commands[] = {
        args({ "cost", "length=abc" }), // a calculation that stops prints its message too
        args({ "pallet" }),
        args({ "packing" }),
        args({ "journal", "list" }),
        args({ "journal", "export", "--csv", "quotes.csv" }),
        args({ "--help" }),
        args({ "--version" }),
    };
    for (const QStringList& command : commands) {
        run = runCalc(command, full);
        said = QString::fromUtf8(run.standardError);
        EXPECT_EQ(run.exitCode, 1) << command.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("standard output")) && said.contains(noSpace))
            << command.join(QLatin1Char(' ')).toStdString() << ": " << said.toStdString();
    }
}

// The command killed (SIGKILL) at any moment of an export or a copy: the
// export's file is the old one or the whole new one, never a part; the copy
// run again brings every quote over once.
TEST(JournalCommand, KilledDuringAnExportOrACopyLeavesNothingHalfDone)
{
    constexpr int Quotes = 3000;
    const QDir dir(test::fakePlatform().currentDir);
    {
        QuoteJournal journal(dir.filePath(QStringLiteral("journal.sqlite")));
        std::vector<Quote> quotes;
        for (int i = 0; i < Quotes; ++i)
            quotes.push_back(test::sampleQuote(i));
        QString error;
        ASSERT_TRUE(journal.insert(quotes, &error)) << error.toStdString();
    }
    const QString csv = dir.filePath(QStringLiteral("quotes.csv"));
    const auto wholeExport = [&] {
        const auto run = runCalc(args({ "journal", "export", "--csv" }) << csv);
        EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
        QFile f(csv);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray whole = wholeExport();
    ASSERT_EQ(whole.count('\n'), Quotes + 1);
    const auto killAfter = [](QProcess& process, int ms) {
        EXPECT_TRUE(process.waitForStarted(10000));
        QThread::msleep(ms);
        const bool running = process.state() == QProcess::Running;
        if (running)
            process.kill(); // SIGKILL; TerminateProcess on Windows
        EXPECT_TRUE(process.waitForFinished(60000));
        return running;
    };

    std::mt19937 rng(20261216);
    const QByteArray old("the list sent last week\r\n");
    int exportsKilled = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(writeFileAtomically(csv, old));
        auto process = test::startCalc(args({ "journal", "export", "--csv" }) << csv);
        exportsKilled += killAfter(*process, std::uniform_int_distribution<int>(0, 120)(rng)) ? 1 : 0;
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        EXPECT_TRUE(now == old || now == whole) << now.size() << " bytes, a part of the export";
    }

    const QString target = dir.filePath(QStringLiteral("copy.sqlite"));
    const QStringList copy = args({ "journal", "copy", "--from", "journal.sqlite", "--to" }) << target;
    int copiesKilled = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto process = test::startCalc(copy);
        copiesKilled += killAfter(*process, std::uniform_int_distribution<int>(50, 400)(rng)) ? 1 : 0;
    }
    const auto last = runCalc(copy);
    EXPECT_EQ(last.exitCode, 0) << last.standardError.constData();
    EXPECT_EQ(last.json.value(QStringLiteral("read")).toInt(), Quotes);
    EXPECT_EQ(
        last.json.value(QStringLiteral("copied")).toInt() + last.json.value(QStringLiteral("alreadyPresent")).toInt(),
        Quotes);
    QuoteJournal copied(target);
    EXPECT_TRUE(copied.message().isEmpty()) << copied.message().toStdString();
    QString error;
    const auto rows = QuoteJournal::readAllRows(copied.source(), &error);
    ASSERT_TRUE(rows) << error.toStdString();
    EXPECT_EQ(rows->size(), size_t(Quotes));
    const std::optional<QStringList> identities = copied.knownIdentities(&error);
    ASSERT_TRUE(identities) << error.toStdString();
    EXPECT_EQ(QSet<QString>(identities->begin(), identities->end()).size(), Quotes);
    std::cout << "[ figures  ] exports killed while running: " << exportsKilled << " of 6; copies: " << copiesKilled
              << " of 3, the last run copied " << last.json.value(QStringLiteral("copied")).toInt() << "\n";
}

TEST(JournalCommand, UsageErrors)
{
    const QStringList bad[] = {
        args({ "journal" }),
        args({ "journal", "show" }),
        args({ "journal", "list", "--from", "2024-13-01" }),
        args({ "journal", "list", "--xlsx", "a.xlsx" }),
        args({ "journal", "list", "--filter" }),
        args({ "journal", "export" }),
        args({ "journal", "export", "--csv", "" }),
        args({ "cost", "--customer", "ООО" }),
    };
    for (const QStringList& a : bad) {
        const auto run = runCalc(a);
        EXPECT_EQ(run.exitCode, 2) << a.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(run.standardError.isEmpty());
        EXPECT_FALSE(QFile::exists(QDir(test::fakePlatform().currentDir).filePath(QStringLiteral("journal.sqlite"))));
    }
}

} // namespace
} // namespace kvorlan
