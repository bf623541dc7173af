// Spreadsheets of the journal read back by real readers: the XLSX by
// openpyxl, the CSV by Python's csv module.
#include "journal/quote_export.h"

#include "platform/text_file.h"
#include "support/fake_platform.h"
#include "support/python_reader.h"
#include "support/qt_printers.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <ctime>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

using test::fakePlatform;
using test::pythonWith;
using test::runPythonOn;

const QString kAwkwardCustomer = QStringLiteral("ООО \"Ромашка\"; цех №2, «склад» 😀");
const QString kAwkwardNote = QStringLiteral("первая строка\r\nвторая; \"третья\"\nи ещё");
const QString kFormulaNote = QStringLiteral("=HYPERLINK(\"http://x\")");

QStringList kindNames()
{
    return { QStringLiteral("Гофролист"), QStringLiteral("Гофрорулон"), QStringLiteral("Гофроящик"),
        QStringLiteral("Гофроящик") };
}

std::vector<QuoteListRow> sampleRows()
{
    std::vector<QuoteListRow> rows;
    Quote box;
    box.id = 17;
    box.created = QDateTime(QDate(2024, 3, 5), QTime(9, 15)).toUTC();
    box.customer = kAwkwardCustomer;
    box.note = kAwkwardNote;
    box.inputs.type = 2;
    box.inputs.deliveryAddress = QStringLiteral("ул. Ленина, д. 5");
    box.inputs.city = QStringLiteral("Тверь");
    box.inputs.chartNumber = QStringLiteral("ТК-17");
    box.results.boxTotal = QStringLiteral("12.76");
    box.results.orderTotal = QStringLiteral("178 640.00");
    box.estimator = QStringLiteral("Петрова Е.");
    rows.push_back(quoteListRow(box));
    Quote sheet = box;
    sheet.id = 18;
    sheet.customer = QStringLiteral("ИП Петров");
    sheet.note = kFormulaNote;
    sheet.inputs.type = 0;
    sheet.inputs.length = QStringLiteral("1000");
    sheet.inputs.height = QStringLiteral("0");
    sheet.results.boxTotal = QStringLiteral("2.36");
    sheet.results.orderTotal = QStringLiteral("1200 000.00");
    sheet.estimator.clear();
    rows.push_back(quoteListRow(sheet));
    Quote roll = box;
    roll.id = 19;
    roll.customer.clear();
    roll.note = QString(40000, QChar(0x0416)); // longer than a spreadsheet cell holds
    roll.inputs.type = 1;
    roll.inputs.rollKind = 1;
    roll.inputs.order = QStringLiteral("много");
    roll.results.orderTotal.reset();
    rows.push_back(quoteListRow(roll));
    return rows;
}

std::vector<const QuoteListRow*> pointers(const std::vector<QuoteListRow>& rows)
{
    std::vector<const QuoteListRow*> out;
    for (const QuoteListRow& r : rows)
        out.push_back(&r);
    return out;
}

TEST(QuoteExport, CsvFieldsAreQuotedAsRfc4180Says)
{
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("Ромашка"), QStringLiteral("Ромашка") },
        { QStringLiteral("a;b"), QStringLiteral("\"a;b\"") },
        { QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"") },
        { QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"") },
        { QStringLiteral("cr\r"), QStringLiteral("\"cr\r\"") },
        { QStringLiteral("=1+2"), QStringLiteral("'=1+2") },
        { QStringLiteral("+7 900"), QStringLiteral("'+7 900") },
        { QStringLiteral("@cmd;x"), QStringLiteral("\"'@cmd;x\"") },
        { QStringLiteral("Тверь, склад"), QStringLiteral("\"Тверь, склад\"") }, // a reader splitting at ','
        { QStringLiteral(" =1+2"), QStringLiteral("' =1+2") }, // a blank a spreadsheet skips
        { QStringLiteral("\n=1+2"), QStringLiteral("\"'\n=1+2\"") },
        { QStringLiteral("\uFF1D1+2"), QStringLiteral("'\uFF1D1+2") }, // full-width signs
        { QStringLiteral("\uFF0B7 900"), QStringLiteral("'\uFF0B7 900") },
        { QStringLiteral("\uFF0D1"), QStringLiteral("'\uFF0D1") },
        { QStringLiteral("\uFF20cmd"), QStringLiteral("'\uFF20cmd") },
        { QStringLiteral("1=1"), QStringLiteral("1=1") },
        { QString(), QString() },
    };
    for (const auto& [text, field] : cases)
        EXPECT_EQ(csvField(text), field) << text.toStdString();
}

// The time of a quote is written in local time, minute by minute right
// across the days a zone moves its clocks, by whole and by half hours.
TEST(QuoteExport, CsvTimesAreLocalAcrossClockChanges)
{
    const QByteArray oldZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    struct Restore {
        QByteArray zone;
        bool had;
        ~Restore()
        {
            if (had)
                qputenv("TZ", zone);
            else
                qunsetenv("TZ");
            tzset();
        }
    } restore { oldZone, hadZone };
    const std::pair<const char*, QDateTime> changes[] = {
        { "Europe/Berlin", QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC) },
        { "Europe/Berlin", QDateTime(QDate(2024, 10, 27), QTime(1, 0), Qt::UTC) },
        { "Australia/Lord_Howe", QDateTime(QDate(2024, 4, 6), QTime(15, 0), Qt::UTC) }, // back by half an hour
        { "Australia/Lord_Howe", QDateTime(QDate(2024, 10, 5), QTime(15, 30), Qt::UTC) },
        { "Asia/Kathmandu", QDateTime(QDate(1985, 12, 31), QTime(18, 30), Qt::UTC) }, // +5:30 to +5:45
    };
    for (const auto& [zone, change] : changes) {
        qputenv("TZ", zone);
        tzset();
        std::vector<QuoteListRow> rows;
        QStringList expected;
        // Every 7 minutes and 13 seconds from two hours before to two after.
        for (qint64 ms = change.toMSecsSinceEpoch() - 7200000; ms < change.toMSecsSinceEpoch() + 7200000;
             ms += 433000) {
            Quote q;
            q.created = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
            rows.push_back(quoteListRow(q));
            expected << q.created.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        }
        QStringList written;
        const QList<QByteArray> lines = quotesCsv(pointers(rows), kindNames()).split('\n');
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            written << QString::fromUtf8(lines[i].split(';').value(1));
        EXPECT_EQ(written, expected) << zone;
        const auto offset = [](const QuoteListRow& r) {
            return QDateTime::fromMSecsSinceEpoch(r.createdMs, Qt::UTC).toLocalTime().offsetFromUtc();
        };
        EXPECT_NE(offset(rows.front()), offset(rows.back())) << zone; // the clocks did move
    }
}

TEST(QuoteExport, CsvOpensInARussianLocaleSpreadsheetAndReadsBack)
{
    const std::vector<QuoteListRow> rows = sampleRows();
    const QString path = QDir(fakePlatform().currentDir).filePath(QStringLiteral("quotes.csv"));
    QString error;
    ASSERT_TRUE(exportQuotes(ExportFormat::Csv, path, pointers(rows), kindNames(), &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\xE2\x84\x96;")); // BOM, then "№;"
    EXPECT_TRUE(bytes.contains("\r\n"));

    const QString python = pythonWith(QStringLiteral("csv"));
    if (python.isEmpty())
        GTEST_SKIP() << "no python3 to read the CSV back";
    const QJsonDocument doc = runPythonOn(python,
        QStringLiteral("import csv, json, sys\n"
                       "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                       "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
        path);
    const QJsonArray table = doc.array();
    ASSERT_EQ(table.size(), 4);
    QStringList header;
    for (const QJsonValue& v : table[0].toArray())
        header << v.toString();
    EXPECT_EQ(header, exportHeaders());
    const QJsonArray box = table[1].toArray();
    ASSERT_EQ(box.size(), exportHeaders().size());
    EXPECT_EQ(box[0].toString(), QStringLiteral("17"));
    EXPECT_EQ(
        box[1].toString(), QDateTime(QDate(2024, 3, 5), QTime(9, 15)).toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    EXPECT_EQ(box[2].toString(), kAwkwardCustomer);
    EXPECT_EQ(box[3].toString(), kAwkwardNote);
    EXPECT_EQ(box[4].toString(), QStringLiteral("Гофроящик"));
    EXPECT_EQ(box[7].toString(), QStringLiteral("100"));
    EXPECT_EQ(box[13].toString(), QStringLiteral("12,76"));
    EXPECT_EQ(box[14].toString(), QStringLiteral("178640,00"));
    EXPECT_EQ(box[15].toString(), QStringLiteral("ул. Ленина, д. 5"));
    const QJsonArray sheet = table[2].toArray();
    EXPECT_EQ(sheet[3].toString(), QStringLiteral("'") + kFormulaNote);
    EXPECT_EQ(sheet[7].toString(), QString()); // a sheet has no height
    EXPECT_EQ(sheet[14].toString(), QStringLiteral("1200000,00"));
    const QJsonArray roll = table[3].toArray();
    EXPECT_EQ(roll[5].toString(), QString());
    EXPECT_EQ(roll[11].toString(), QStringLiteral("125 гр, 50 м"));
    EXPECT_EQ(roll[12].toString(), QStringLiteral("много"));
    // Who saved the quote comes last, after the chart number.
    EXPECT_EQ(header.size(), 19);
    EXPECT_EQ(header[17], QStringLiteral("№ техкарты"));
    EXPECT_EQ(header[18], QStringLiteral("Сметчик"));
    EXPECT_EQ(box[18].toString(), QStringLiteral("Петрова Е."));
    EXPECT_EQ(sheet[18].toString(), QString());
    EXPECT_EQ(roll[18].toString(), QStringLiteral("Петрова Е."));
}

TEST(QuoteExport, XlsxHasNumberCellsAFrozenHeaderAndCyrillicIntact)
{
    const QString python = pythonWith(QStringLiteral("openpyxl"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed (scripts/install-deps.sh installs it): XLSX not read back";
    const std::vector<QuoteListRow> rows = sampleRows();
    const QString path = QDir(fakePlatform().currentDir).filePath(QStringLiteral("quotes.xlsx"));
    QString error;
    ASSERT_TRUE(exportQuotes(ExportFormat::Xlsx, path, pointers(rows), kindNames(), &error)) << error.toStdString();

    const QJsonObject book = runPythonOn(python,
        QStringLiteral("import json, sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "cells = [[[type(c.value).__name__, c.value if not hasattr(c.value, 'isoformat') else "
                       "c.value.isoformat()]\n"
                       "          for c in row] for row in ws.iter_rows()]\n"
                       "print(json.dumps({'title': ws.title, 'freeze': ws.freeze_panes, 'filter': ws.auto_filter.ref,\n"
                       "  'widths': [ws.column_dimensions[chr(65 + i)].width for i in range(19)],\n"
                       "  'headerHeight': ws.row_dimensions[1].height,\n"
                       "  'dates': ws['B2'].number_format, 'cells': cells}))\n"),
        path)
                                 .object();
    EXPECT_EQ(book[QStringLiteral("title")].toString(), QStringLiteral("Журнал"));
    EXPECT_EQ(book[QStringLiteral("freeze")].toString(), QStringLiteral("A2"));
    EXPECT_EQ(book[QStringLiteral("filter")].toString(), QStringLiteral("A1:S4"));
    EXPECT_EQ(book[QStringLiteral("dates")].toString(), QStringLiteral("dd.mm.yyyy hh:mm"));
    // Two lines of header: "Длина, мм" wraps in its column.
    EXPECT_GE(book[QStringLiteral("headerHeight")].toDouble(), 30.0);
    for (const QJsonValue& w : book[QStringLiteral("widths")].toArray())
        EXPECT_GE(w.toDouble(), 7.0);
    const QJsonArray cells = book[QStringLiteral("cells")].toArray();
    ASSERT_EQ(cells.size(), 4);
    const auto cell = [&cells](int row, int column) { return cells[row].toArray()[column].toArray(); };
    const auto isNumber
        = [](const QJsonArray& c) { return c[0] == QStringLiteral("int") || c[0] == QStringLiteral("float"); };
    ASSERT_EQ(exportHeaders().size(), 19);
    for (int c = 0; c < 19; ++c)
        EXPECT_EQ(cell(0, c)[1].toString(), exportHeaders()[c]);
    EXPECT_EQ(cell(0, 18)[1].toString(), QStringLiteral("Сметчик"));
    EXPECT_EQ(cell(1, 18)[1].toString(), QStringLiteral("Петрова Е."));
    EXPECT_EQ(cell(2, 18)[0].toString(), QStringLiteral("NoneType"));
    EXPECT_EQ(cell(1, 1)[0].toString(), QStringLiteral("datetime"));
    EXPECT_EQ(cell(1, 1)[1].toString(), QStringLiteral("2024-03-05T09:15:00"));
    EXPECT_EQ(cell(1, 2)[1].toString(), kAwkwardCustomer);
    EXPECT_EQ(cell(1, 3)[1].toString(), QString(kAwkwardNote).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    for (int c : { 0, 5, 6, 7, 12, 13, 14 })
        EXPECT_TRUE(isNumber(cell(1, c))) << c;
    EXPECT_DOUBLE_EQ(cell(1, 13)[1].toDouble(), 12.76);
    EXPECT_DOUBLE_EQ(cell(1, 14)[1].toDouble(), 178640.0);
    EXPECT_DOUBLE_EQ(cell(2, 14)[1].toDouble(), 1200000.0);
    EXPECT_EQ(cell(2, 3)[1].toString(), kFormulaNote); // a text cell, never a formula
    EXPECT_EQ(cell(2, 7)[0].toString(), QStringLiteral("NoneType"));
    EXPECT_EQ(cell(3, 12)[1].toString(), QStringLiteral("много"));
    EXPECT_EQ(cell(3, 3)[1].toString(), QString(32767, QChar(0x0416))); // cut where a cell ends
    EXPECT_EQ(cell(3, 11)[1].toString(), QStringLiteral("125 гр, 50 м"));
}

// A spreadsheet program counts a cell's length in UTF-16 units: a text of
// emoji is cut at 32 767 of them, never within a pair.
TEST(QuoteExport, XlsxTextIsCutAtTheUnitsASpreadsheetCellHolds)
{
    const QString python = pythonWith(QStringLiteral("openpyxl"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed (scripts/install-deps.sh installs it): XLSX not read back";
    const QString emoji = QStringLiteral("\U0001F600");
    const QString notes[] = {
        emoji.repeated(20000), // the pair would straddle the end: one unit short
        QStringLiteral("a") + emoji.repeated(20000), // the end falls between pairs
        QString(40000, QChar(0x0416)),
    };
    std::vector<QuoteListRow> rows;
    for (const QString& note : notes) {
        Quote q;
        q.id = qint64(rows.size()) + 1;
        q.note = note;
        rows.push_back(quoteListRow(q));
    }
    const QString path = QDir(fakePlatform().currentDir).filePath(QStringLiteral("long.xlsx"));
    QString error;
    ASSERT_TRUE(exportQuotes(ExportFormat::Xlsx, path, pointers(rows), kindNames(), &error)) << error.toStdString();
    const QJsonArray notesRead = runPythonOn(python,
        QStringLiteral("import json, sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print(json.dumps([ws.cell(row=r, column=4).value for r in range(2, 5)]))\n"),
        path)
                                     .array();
    ASSERT_EQ(notesRead.size(), 3);
    const qsizetype units[] = { 32766, 32767, 32767 };
    for (int i = 0; i < 3; ++i) {
        const QString read = notesRead[i].toString();
        EXPECT_EQ(read.size(), units[i]) << i;
        EXPECT_EQ(read, notes[i].left(units[i])) << i;
    }
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// A file of the user's that an export is about to replace.
const QByteArray kOldExport("old export \x01\x02, kept byte for byte\r\n");

TEST(QuoteExport, AFailedOrCancelledExportLeavesTheOldFileAndNothingElse)
{
    const std::vector<QuoteListRow> rows = sampleRows();
    const QDir dir(fakePlatform().currentDir);
    const QString path = dir.filePath(QStringLiteral("quotes.xlsx"));
    const auto expectOldFileAlone = [&](const std::string& what) {
        EXPECT_EQ(readAll(path), kOldExport) << what;
        EXPECT_EQ(dir.entryList({ QStringLiteral("quotes.xlsx*") }, QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("quotes.xlsx") })
            << what;
    };
    ASSERT_TRUE(writeFileAtomically(path, kOldExport));
    for (ExportFormat format : { ExportFormat::Xlsx, ExportFormat::Csv }) {
        const std::string name = format == ExportFormat::Xlsx ? "xlsx" : "csv";
        std::atomic<bool> cancel { true };
        QString error;
        EXPECT_FALSE(exportQuotes(format, path, pointers(rows), kindNames(), &error, &cancel));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
        expectOldFileAlone(name + " cancelled");
        // The disk fills (or the system refuses) at every step of writing the file.
        for (WriteStep step : { WriteStep::Create, WriteStep::Write, WriteStep::Flush, WriteStep::Sync,
                 WriteStep::Close, WriteStep::Commit }) {
            const std::string what = name + " failing at step " + std::to_string(int(step));
            InjectedWriteFault fault(step, ENOSPC);
            error.clear();
            EXPECT_FALSE(exportQuotes(format, path, pointers(rows), kindNames(), &error)) << what;
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << what << ": " << error.toStdString();
            EXPECT_TRUE(error.contains(writeErrorText(ENOSPC))) << what << ": " << error.toStdString();
            expectOldFileAlone(what);
        }
    }

    QString error;
    const QString nowhere = dir.filePath(QStringLiteral("no/such/dir/q.xlsx"));
    EXPECT_FALSE(exportQuotes(ExportFormat::Xlsx, nowhere, pointers(rows), kindNames(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("q.xlsx"))) << error.toStdString();
}

TEST(QuoteExport, TheTemporaryFileOfAKilledExportGoesWithTheNextExport)
{
    const std::vector<QuoteListRow> rows = sampleRows();
    const QDir dir(fakePlatform().currentDir);
    const QString path = dir.filePath(QStringLiteral("killed.csv"));
    const QString leftover = path + QStringLiteral(".kvtmp-Ab3dEf"); // as a kill mid-way leaves it
    const QString usersCopy = path + QStringLiteral(".backup"); // the user's, written after the export
    ASSERT_TRUE(writeFileAtomically(path, kOldExport));
    ASSERT_TRUE(writeFileAtomically(leftover, QByteArray("half")));
    ASSERT_TRUE(writeFileAtomically(usersCopy, kOldExport));
    QString error;
    ASSERT_TRUE(exportQuotes(ExportFormat::Csv, path, pointers(rows), kindNames(), &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_EQ(readAll(usersCopy), kOldExport);
    EXPECT_TRUE(readAll(path).startsWith("\xEF\xBB\xBF"));
}

// On a real full disk: the old file stays, no temporary file is left, and
// once there is room again the same export goes through.
TEST(QuoteExport, OnAFullDiskTheOldFileStays)
{
    test::SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    // Some hundred quotes of a few hundred bytes each (the roll's long note left out).
    std::vector<QuoteListRow> rows;
    const std::vector<QuoteListRow> samples = sampleRows();
    for (int i = 0; i < 300; ++i) {
        rows.push_back(samples[size_t(i % 2)]);
        rows.back().id = i + 1;
    }
    for (ExportFormat format : { ExportFormat::Xlsx, ExportFormat::Csv }) {
        const QString name = format == ExportFormat::Xlsx ? QStringLiteral("full.xlsx") : QStringLiteral("full.csv");
        const QString path = disk.filePath(name);
        ASSERT_TRUE(writeFileAtomically(path, kOldExport));
        disk.fill();
        QString error;
        EXPECT_FALSE(exportQuotes(format, path, pointers(rows), kindNames(), &error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
        EXPECT_TRUE(error.contains(writeErrorText(ENOSPC))) << error.toStdString();
        EXPECT_EQ(readAll(path), kOldExport);
        EXPECT_EQ(disk.files(), QStringList { name });
        disk.makeRoom();
        EXPECT_TRUE(exportQuotes(format, path, pointers(rows), kindNames(), &error)) << error.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 1000);
        ASSERT_TRUE(QFile::remove(path));
    }
}

// The spreadsheet library writes every part through scratch files in the
// temporary folder and does not check those writes. With that folder full,
// or nearly so, a book with empty or cut parts must never replace the
// user's file, and a book that is written must hold every row.
TEST(QuoteExport, AFullTemporaryFolderNeverLeavesABrokenBook)
{
    test::SmallDisk temporary(256 * 1024);
    if (!temporary.mounted())
        GTEST_SKIP() << temporary.skipReason().toStdString();
    const QString python = pythonWith(QStringLiteral("openpyxl"));
    std::vector<QuoteListRow> rows;
    const std::vector<QuoteListRow> samples = sampleRows();
    for (int i = 0; i < 60; ++i) {
        rows.push_back(samples[size_t(i % 2)]);
        rows.back().id = i + 1;
    }
    const QDir dir(fakePlatform().currentDir);
    const QString path = dir.filePath(QStringLiteral("quotes.xlsx"));
    const QByteArray oldTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    QStringList written;
    bool fullFailed = false, roomyWritten = false;
    for (int freePages : { 0, 1, 2, 4, 8, 16, 24, 32, 40, 48, -1 }) {
        const std::string what = "free pages: " + std::to_string(freePages);
        ASSERT_TRUE(writeFileAtomically(path, kOldExport));
        if (freePages >= 0) {
            const QString spacer = temporary.filePath(QStringLiteral("spacer"));
            ASSERT_TRUE(writeFileAtomically(spacer, QByteArray(freePages * 4096, 'x')));
            temporary.fill();
            ASSERT_TRUE(QFile::remove(spacer));
        }
        QString error;
        const bool ok = exportQuotes(ExportFormat::Xlsx, path, pointers(rows), kindNames(), &error);
        if (ok) {
            const QString kept = dir.filePath(QStringLiteral("written-%1.xlsx").arg(freePages));
            ASSERT_TRUE(QFile::copy(path, kept));
            written << kept;
        } else {
            EXPECT_EQ(readAll(path), kOldExport) << what;
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << what << ": " << error.toStdString();
            EXPECT_TRUE(error.contains(temporary.path())) << what << ": " << error.toStdString();
        }
        EXPECT_EQ(dir.entryList({ QStringLiteral("quotes.xlsx*") }, QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("quotes.xlsx") })
            << what;
        if (freePages == 0)
            fullFailed = !ok;
        if (freePages < 0)
            roomyWritten = ok;
        temporary.makeRoom();
    }
    if (oldTmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmpdir);
    EXPECT_TRUE(fullFailed);
    EXPECT_TRUE(roomyWritten);
    if (python.isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed: the written books not read back";
    for (const QString& book : written) {
        const QJsonArray ids = runPythonOn(python,
            QStringLiteral("import json, sys, openpyxl\n"
                           "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                           "print(json.dumps([r[0].value for r in ws.iter_rows(min_row=2)]))\n"),
            book)
                                   .array();
        ASSERT_EQ(ids.size(), 60) << book.toStdString();
        EXPECT_EQ(ids[59].toInt(), 60) << book.toStdString();
    }
}

} // namespace
} // namespace kvorlan
