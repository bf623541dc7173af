#include "offer/batch_quote.h"

#include "platform/text_file.h"
#include "settings/message_table.h"
#include "support/fake_platform.h"
#include "support/python_reader.h"
#include "support/qt_printers.h"
#include "support/run_calc.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace kvorlan;
using namespace kvorlan::test;

namespace {

QString field(const BatchTable& t, size_t row, const char* column)
{
    return t.rows[row].fields.value(t.header.indexOf(QLatin1String(column)));
}

QString inDir(const QString& name) { return QDir(fakePlatform().currentDir).filePath(name); }

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(BatchQuote, EncodingAndSeparatorAreFoundFromTheFile)
{
    const QString city = QStringLiteral("Нижний Новгород; «центр»");
    const QString header = QStringLiteral("type;length;width;city");
    const QString row = QStringLiteral("2;400;300;\"") + city + QStringLiteral("\"");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QString text = header + QStringLiteral("\r\n") + row + QStringLiteral("\r\n");
    QString commas = text;
    commas.replace(u';', u',').replace(QStringLiteral("Новгород, «"), QStringLiteral("Новгород; «"));
    const Case cases[] = {
        { "UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8() },
        { "UTF-8", text.toUtf8() },
        { "Windows-1251", encodeAnsi(text) },
        { "commas, LF", commas.toUtf8().replace("\r\n", "\n") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchTable t = readBatchCsv(c.bytes, QStringLiteral("boxes.csv"));
        ASSERT_FALSE(t.message);
        EXPECT_EQ(t.header, QStringList({ "type", "length", "width", "city" }));
        ASSERT_EQ(t.rows.size(), 1u);
        EXPECT_EQ(t.rows[0].line, 2);
        EXPECT_EQ(field(t, 0, "length"), QStringLiteral("400"));
        EXPECT_EQ(field(t, 0, "city"), city);
        EXPECT_TRUE(t.unknownColumns.isEmpty());
    }
    // A quoted field with a line break and a doubled quote; blank lines skipped.
    const BatchTable quoted = readBatchCsv(
        QByteArray("length,city,colour\n\n300,\"a \"\"b\"\"\nc\",red\n\n500,x,y\n"), QStringLiteral("q.csv"));
    ASSERT_EQ(quoted.rows.size(), 2u);
    EXPECT_EQ(field(quoted, 0, "city"), QStringLiteral("a \"b\"\nc"));
    EXPECT_EQ(quoted.rows[1].line, 6);
    EXPECT_EQ(quoted.unknownColumns, QStringList({ "colour" }));
}

TEST(BatchQuote, RowsArePricedAsTheMainWindowPricesThemAndAStoppedRowGetsItsMessage)
{
    MessageTable::restoreBuiltIn();
    const BatchTable t = readBatchCsv(QByteArray("type;length;width;height;order;packing;numitems;grade\n"
                                                 "2;300;200;100;14000;3000;0;0\n"
                                                 "2;3OO;200;100;14000;3000;0;0\n"
                                                 "0;1000;800;0;500;0;1;1\n"
                                                 "2;300;200;100;14000;3000;0;9\n"
                                                 "2;300;200;100;14000;3000;101;0\n"
                                                 "2;300\n"),
        QStringLiteral("b.csv"));
    ASSERT_EQ(t.rows.size(), 6u);
    const CostInputs start;
    const auto results = priceBatch(t, start, PackingInputs {}, {});
    ASSERT_EQ(results.size(), 6u);
    for (size_t r : { 0u, 1u, 2u }) {
        SCOPED_TRACE(r);
        ASSERT_FALSE(results[r].message);
        ASSERT_EQ(results[r].breaks.size(), 1u);
        QString why;
        const auto in = batchRowInputs(t, t.rows[r], start, &why);
        ASSERT_TRUE(in);
        CostHooks hooks;
        const CostResults expected = calculateCost(*in, hooks);
        for (const ResultField& f : resultFields())
            EXPECT_EQ(results[r].breaks[0].cost.*f.member, expected.*f.member) << f.name;
        EXPECT_EQ(results[r].breaks[0].message, expected.message);
    }
    EXPECT_FALSE(results[0].breaks[0].message);
    EXPECT_TRUE(results[1].breaks[0].message); // "3OO" stops the calculation
    EXPECT_EQ(results[3].message, msg(MsgBatchBadChoice).arg(QStringLiteral("grade"), QStringLiteral("9")).arg(3));
    EXPECT_EQ(results[4].message, msg(MsgBatchBadPosition).arg(QStringLiteral("numitems"), QStringLiteral("101")));
    EXPECT_EQ(results[5].message, msg(MsgBatchFieldCount).arg(2).arg(8));

    // With quantities every row is priced at each, as the offer's table is.
    const auto broken = priceBatch(t, start, PackingInputs {}, { 500, 5000 });
    QString why;
    const auto first = batchRowInputs(t, t.rows[0], start, &why);
    const auto expected = calculateQuantityBreaks(*first, PackingInputs {}, { 500, 5000 });
    ASSERT_EQ(broken[0].breaks.size(), 2u);
    for (size_t q = 0; q < 2; ++q)
        EXPECT_EQ(broken[0].breaks[q].cost.boxTotal, expected[q].cost.boxTotal);

    const SpreadsheetTable out = batchResultTable(t, broken);
    // Header, two lines for each priced row (3 rows) and one for each refused row.
    EXPECT_EQ(out.rows.size(), 1u + 3 * 2 + 3);
    EXPECT_EQ(out.rows[1].back().kind, TableCell::Empty);
    EXPECT_EQ(out.rows[3].back().text, *broken[1].breaks[0].message);
}

TEST(BatchQuote, LargeFilesAreRefusedUnread)
{
    MessageTable::restoreBuiltIn();
    QByteArray rows("length\n");
    rows += QByteArray("300\n").repeated(MaxBatchRows - 1);
    const BatchTable most = readBatchCsv(rows, QStringLiteral("many.csv"));
    EXPECT_FALSE(most.message);
    EXPECT_EQ(most.rows.size(), size_t(MaxBatchRows - 1));
    rows += "300"; // the last row without a line end counts too
    const BatchTable tooMany = readBatchCsv(rows, QStringLiteral("many.csv"));
    EXPECT_EQ(tooMany.message, msg(MsgBatchTooManyRows).arg(QStringLiteral("many.csv")).arg(MaxBatchRows));
    EXPECT_TRUE(tooMany.rows.empty());

    const QString big = inDir(QStringLiteral("big.csv"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(MaxBatchFileBytes));
    }
    EXPECT_EQ(readBatchFile(big).message, msg(MsgBatchTooLarge).arg(big).arg(10));
    EXPECT_EQ(readBatchFile(inDir(QStringLiteral("none.csv"))).message,
        msg(MsgBatchUnreadable).arg(inDir(QStringLiteral("none.csv"))));
}

TEST(BatchQuote, CommandWritesEveryRowAndQuantityAsNumberCells)
{
    const QString python = pythonWith(QStringLiteral("openpyxl"));
    const QString in = inDir(QStringLiteral("boxes.csv"));
    writeBytes(in,
        encodeAnsi(QStringLiteral("type;length;width;height;city;colour\r\n"
                                  "2;300;200;100;Тверь;red\r\n"
                                  "2;abc;200;100;Тверь;red\r\n")));
    const QString csv = inDir(QStringLiteral("prices.csv"));
    const CalcRun run = runCalc({ "batch", "--in", in, "--out", csv, "--quantities", "500,20 000" });
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(run.json["rows"].toInt(), 2);
    EXPECT_EQ(run.json["priced"].toInt(), 2);
    EXPECT_EQ(run.json["stopped"].toInt(), 2);
    EXPECT_EQ(run.json["unknownColumns"].toArray(), QJsonArray({ "colour" }));
    EXPECT_TRUE(run.standardError.contains("colour"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(
        lines[0].startsWith(QStringLiteral("line;type;length;width;height;city;colour;quantity;packingCost")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(";Тверь;red;500;1220;"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(";14,99;"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral(";13,28;"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("'abc' is not a valid integer value"))) << lines[3].toStdString();

    if (python.isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed: XLSX not read back";
    const QString xlsx = inDir(QStringLiteral("prices.xlsx"));
    ASSERT_EQ(runCalc({ "batch", "--in", in, "--out", xlsx, "--quantities", "500,20000" }).exitCode, 0);
    const QJsonArray cells = runPythonOn(python,
        QStringLiteral("import json, sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print(json.dumps([[[type(c.value).__name__, c.value] for c in r] for r in ws.iter_rows()]))\n"),
        xlsx)
                                 .array();
    ASSERT_EQ(cells.size(), 5);
    const QJsonArray header = cells[0].toArray();
    const auto column = [&header](const char* name) {
        for (int c = 0; c < header.size(); ++c)
            if (header[c].toArray()[1].toString() == QLatin1String(name))
                return c;
        return -1;
    };
    const auto cell = [&cells](int r, int c) { return cells[r].toArray()[c].toArray(); };
    const int price = column("boxTotal"), quantity = column("quantity"), message = column("message");
    ASSERT_GE(price, 0);
    EXPECT_EQ(cell(1, quantity)[1].toInt(), 500);
    EXPECT_EQ(cell(1, price)[0].toString(), QStringLiteral("float"));
    EXPECT_DOUBLE_EQ(cell(1, price)[1].toDouble(), 14.99);
    EXPECT_EQ(cell(2, quantity)[1].toInt(), 20000);
    EXPECT_DOUBLE_EQ(cell(2, price)[1].toDouble(), 13.28);
    EXPECT_EQ(cell(1, column("city"))[1].toString(), QStringLiteral("Тверь"));
    EXPECT_EQ(cell(3, message)[1].toString(), QStringLiteral("'abc' is not a valid integer value"));
}
