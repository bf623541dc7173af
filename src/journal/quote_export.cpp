#include "journal/quote_export.h"

#include "core/number_rules.h"
#include "journal/xlsx_check.h"
#include "platform/memory_file.h"
#include "platform/text_file.h"
#include "settings/message_table.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <xlsxwriter.h>

namespace kvorlan {
namespace {

// What a spreadsheet cell holds, in UTF-16 units.
constexpr qsizetype MaxCellUnits = 32767;

enum Column {
    Number,
    Created,
    Customer,
    Note,
    Kind,
    Length,
    Width,
    Height,
    Profile,
    Grade,
    Layers,
    Roll,
    Order,
    ItemPrice,
    OrderTotal,
    Address,
    City,
    Chart,
    // Who saved the quote: last, so that readers of the columns before it
    // find them where they were.
    Estimator,
    ColumnCount
};
static_assert(MsgExportColumnChart - MsgExportColumnNumber + 1 == Estimator, "a header message for every column");

ExportCell text(const QString& t)
{
    ExportCell c;
    if (!t.isEmpty()) {
        c.kind = ExportCell::Text;
        c.text = t;
    }
    return c;
}

// A number field as typed: a number cell when it reads as one.
ExportCell whole(const QString& typed)
{
    std::int32_t v = 0;
    if (!tryReadWholeNumber(typed, &v))
        return text(typed.trimmed());
    ExportCell c;
    c.kind = ExportCell::Number;
    c.number = v;
    c.text = QString::number(v);
    return c;
}

// A result as the window showed it ("178 640.00"), with the number behind it.
ExportCell money(const QString& shown, double value)
{
    if (std::isnan(value))
        return text(shown);
    ExportCell c;
    c.kind = ExportCell::Number;
    c.number = value;
    c.text = shown;
    c.text.remove(QLatin1Char(' '));
    c.text.replace(QLatin1Char('.'), QLatin1Char(','));
    return c;
}

// Local wall time of UTC moments. Asking the system for each one costs a
// look at its time zone file every time, so a UTC hour's offset is asked
// once: when the hour starts and ends on the same offset, every moment in it
// has that offset (no zone changes its offset twice within an hour). An hour
// with a change in it, and moments outside 1970-2037, are asked one by one.
class LocalClock {
public:
    QDateTime wallTime(qint64 ms)
    {
        constexpr qint64 HourMs = 3600 * 1000;
        constexpr qint64 LastMs = qint64(0x7fffffff) * 1000 - 2 * HourMs;
        if (ms < 0 || ms > LastMs)
            return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
        const qint64 hour = ms / HourMs;
        if (hour != hour_) {
            hour_ = hour;
            const int first = offsetAt(hour * HourMs);
            steady_ = first == offsetAt(hour * HourMs + HourMs - 1);
            offsetMs_ = qint64(first) * 1000;
        }
        if (!steady_)
            return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
        // The wall clock's reading, held as a UTC time so no zone touches it.
        return QDateTime::fromMSecsSinceEpoch(ms + offsetMs_, Qt::UTC);
    }

private:
    static int offsetAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().offsetFromUtc(); }

    qint64 hour_ = -1;
    bool steady_ = false;
    qint64 offsetMs_ = 0;
};

// "dd.MM.yyyy HH:mm" of a wall time, written out by hand: formatting through
// a pattern string costs more than the rest of a CSV line.
QString minuteText(const QDateTime& wall)
{
    const QDate d = wall.date();
    const QTime t = wall.time();
    if (d.year() < 1000 || d.year() > 9999)
        return wall.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    char16_t text[16];
    const auto two = [&text](int at, int v) {
        text[at] = char16_t(u'0' + v / 10);
        text[at + 1] = char16_t(u'0' + v % 10);
    };
    two(0, d.day());
    text[2] = u'.';
    two(3, d.month());
    text[5] = u'.';
    two(6, d.year() / 100);
    two(8, d.year() % 100);
    text[10] = u' ';
    two(11, t.hour());
    text[13] = u':';
    two(14, t.minute());
    return QString(reinterpret_cast<const QChar*>(text), 16);
}

// csvField appended to out, without a copy of the text.
void appendCsvField(QString& out, const QString& value)
{
    // What a spreadsheet program may read as the start of a formula, the
    // full-width forms of the signs included, and the blanks it may skip
    // before one.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r\n \uFF1D\uFF0B\uFF0D\uFF20");
    const bool apostrophe = !value.isEmpty() && formulaStarts.contains(value.front());
    // Quoted for a reader that takes ',' for the separator as well.
    const auto special = [](QChar c) { return c == u';' || c == u',' || c == u'"' || c == u'\r' || c == u'\n'; };
    const bool quoted = std::any_of(value.cbegin(), value.cend(), special);
    if (quoted)
        out += QLatin1Char('"');
    if (apostrophe)
        out += QLatin1Char('\'');
    if (quoted && value.contains(QLatin1Char('"'))) {
        for (QChar c : value) {
            out += c;
            if (c == u'"')
                out += c;
        }
    } else {
        out += value;
    }
    if (quoted)
        out += QLatin1Char('"');
}

void appendCsvCell(QString& out, const ExportCell& c, LocalClock& clock)
{
    switch (c.kind) {
    case ExportCell::Empty:
        break;
    case ExportCell::Text:
        appendCsvField(out, c.text);
        break;
    case ExportCell::Number:
        out += c.text;
        break;
    case ExportCell::Date:
        out += minuteText(clock.wallTime(c.ms));
        break;
    }
}

// At most MaxCellUnits UTF-16 units, as spreadsheet programs count a cell's
// length, never half a pair; a line break in a cell is LF.
QByteArray cellText(QString t)
{
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.size() <= MaxCellUnits)
        return t.toUtf8();
    const qsizetype cut = t[MaxCellUnits - 1].isHighSurrogate() ? MaxCellUnits - 1 : MaxCellUnits;
    return t.left(cut).toUtf8();
}

struct Workbook {
    lxw_workbook* book = nullptr;
    ~Workbook()
    {
        if (book)
            lxw_workbook_free(book);
    }
};

// The CSV line of a row with its CR LF, appended to out.
void appendCsvLine(QString& out, const QuoteListRow& row, const QStringList& kindNames, LocalClock& clock)
{
    const std::vector<ExportCell> cells = exportCells(row, kindNames);
    for (size_t c = 0; c < cells.size(); ++c) {
        if (c > 0)
            out += QLatin1Char(';');
        appendCsvCell(out, cells[c], clock);
    }
    out += QLatin1String("\r\n");
}

QByteArray csvHeader()
{
    QString header;
    for (const QString& h : exportHeaders()) {
        if (!header.isEmpty())
            header += QLatin1Char(';');
        appendCsvField(header, h);
    }
    return "\xEF\xBB\xBF" + header.toUtf8() + "\r\n";
}

// Reads the rows through the source, each handed to write() (false: stop);
// every 256 rows the cancel is looked at and the progress told. False with
// the reason when the rows did not all arrive: the source's, or a cancel.
bool readRows(const QuoteRowSource& source, const std::atomic<bool>* cancel,
    const std::function<void(qsizetype)>& progress, const std::function<bool(const QuoteListRow&)>& write,
    qint64* count, bool* writeStopped, QString* error)
{
    bool cancelled = false;
    *writeStopped = false;
    *count = 0;
    QString readError;
    const bool read = source(
        [&](const QuoteListRow& row) {
            if ((*count & 255) == 0) {
                if (cancel && cancel->load(std::memory_order_relaxed)) {
                    cancelled = true;
                    return false;
                }
                if (progress)
                    progress(qsizetype(*count));
            }
            if (!write(row)) {
                *writeStopped = true;
                return false;
            }
            ++*count;
            return true;
        },
        &readError);
    if (*writeStopped)
        return false;
    if (cancelled || (cancel && cancel->load()) || (!read && readError.isEmpty())) {
        *error = msg(MsgExportCancelled);
        return false;
    }
    if (!read) {
        *error = readError;
        return false;
    }
    return true;
}

bool writeCsv(const QString& path, const QuoteRowSource& source, const QStringList& kindNames, QString* error,
    const std::atomic<bool>* cancel, const std::function<void(qsizetype)>& progress, qint64* exported)
{
    // The lines go into the new file's temporary file as they are made, a
    // piece at a time; the old file is replaced once the last is written.
    AtomicFileWriter out(path);
    if (!out.open()) {
        *error = out.errorString();
        return false;
    }
    constexpr qsizetype PieceUnits = 32 * 1024;
    QString piece;
    piece.reserve(PieceUnits + 4096);
    LocalClock clock;
    bool writeFailed = !out.write(csvHeader());
    bool writeStopped = false;
    const bool read = !writeFailed
        && readRows(
            source, cancel, progress,
            [&](const QuoteListRow& row) {
                appendCsvLine(piece, row, kindNames, clock);
                if (piece.size() < PieceUnits)
                    return true;
                writeFailed = !out.write(piece.toUtf8());
                piece.clear();
                return !writeFailed;
            },
            exported, &writeStopped, error);
    if (!read && !writeFailed)
        return false;
    if (writeFailed || !out.write(piece.toUtf8()) || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    if (progress)
        progress(qsizetype(*exported));
    return true;
}

bool writeXlsx(const QString& path, const QuoteRowSource& source, const QStringList& kindNames, QString* error,
    const std::atomic<bool>* cancel, const std::function<void(qsizetype)>& progress, qint64* exported)
{
    const MemoryFile memory;
    if (!memory.valid()) {
        *error = msg(MsgXlsxNotCreated).arg(memory.errorString());
        return false;
    }
    // The library's own scratch files (removed as soon as they are opened)
    // go where the user's temporary files go. The library does not check its
    // writes to them, and this version cannot keep them in memory: a full
    // temporary folder leaves parts empty or cut short while the library
    // reports success. So the finished book is read back whole below before
    // it may replace anything.
    const QString tempPath = QDir::tempPath();
    QByteArray tmpdir = QFile::encodeName(tempPath);
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE; // rows go out in order; memory stays small for any count
    options.tmpdir = tmpdir.data();
    Workbook wb;
    errno = 0;
    wb.book = workbook_new_opt(memory.path().constData(), &options);
    if (!wb.book) {
        *error = msg(MsgXlsxNotCreated).arg(writeErrorText(errno != 0 ? errno : ENOMEM));
        return false;
    }
    // A sheet's name holds at most 31 characters, none of []:*?/\ .
    QString sheetName = msg(MsgExportSheetName).left(31);
    sheetName.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    if (sheetName.trimmed().isEmpty())
        sheetName = QStringLiteral("Sheet1");
    lxw_worksheet* sheet = workbook_add_worksheet(wb.book, sheetName.toUtf8().constData());
    if (!sheet) {
        *error = msg(MsgXlsxNotCreated).arg(QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)));
        return false;
    }
    lxw_format* header = workbook_add_format(wb.book);
    format_set_bold(header);
    format_set_bottom(header, LXW_BORDER_THIN);
    format_set_text_wrap(header);
    format_set_align(header, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* date = workbook_add_format(wb.book);
    format_set_num_format(date, "dd.mm.yyyy hh:mm");
    lxw_format* count = workbook_add_format(wb.book);
    format_set_num_format(count, "#,##0");
    lxw_format* amount = workbook_add_format(wb.book);
    format_set_num_format(amount, "#,##0.00");

    static const double widths[ColumnCount] = { 7, 16, 28, 28, 12, 9, 9, 9, 8, 7, 18, 14, 10, 12, 15, 32, 14, 12, 16 };
    for (int c = 0; c < ColumnCount; ++c) {
        lxw_format* f = nullptr;
        if (c == Order)
            f = count;
        else if (c == ItemPrice || c == OrderTotal)
            f = amount;
        else if (c == Created)
            f = date;
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], f);
    }
    const QStringList headers = exportHeaders();
    for (int c = 0; c < ColumnCount; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c].toUtf8().constData(), header);
    // Room for the headers that wrap ("Длина, мм" in a narrow column):
    // spreadsheet programs keep a written row's height, and the second line
    // would lie over the first quote.
    worksheet_set_row(sheet, 0, 30, nullptr);
    worksheet_freeze_panes(sheet, 1, 0);

    lxw_error result = LXW_NO_ERROR;
    qint64 cellsWritten = ColumnCount; // the header
    bool writeStopped = false;
    LocalClock clock;
    const bool read = readRows(
        source, cancel, progress,
        [&](const QuoteListRow& quote) {
            const std::vector<ExportCell> cells = exportCells(quote, kindNames);
            const lxw_row_t row = lxw_row_t(*exported + 1);
            for (int c = 0; c < ColumnCount && result == LXW_NO_ERROR; ++c) {
                const ExportCell& cell = cells[size_t(c)];
                const lxw_col_t col = lxw_col_t(c);
                if (cell.kind != ExportCell::Empty)
                    ++cellsWritten;
                switch (cell.kind) {
                case ExportCell::Empty:
                    break;
                case ExportCell::Text:
                    result = worksheet_write_string(sheet, row, col, cellText(cell.text).constData(), nullptr);
                    break;
                case ExportCell::Number:
                    result = worksheet_write_number(sheet, row, col, cell.number, nullptr);
                    break;
                case ExportCell::Date: {
                    const QDateTime local = clock.wallTime(cell.ms);
                    lxw_datetime dt { local.date().year(), local.date().month(), local.date().day(),
                        local.time().hour(), local.time().minute(),
                        local.time().second() + local.time().msec() / 1000.0 };
                    result = worksheet_write_datetime(sheet, row, col, &dt, date);
                    break;
                }
                }
            }
            return result == LXW_NO_ERROR;
        },
        exported, &writeStopped, error);
    if (result != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    if (!read)
        return false;
    // The filter spans the rows written; the library keeps the range and
    // writes it when the book is closed.
    worksheet_autofilter(sheet, 0, 0, lxw_row_t(*exported), ColumnCount - 1);
    const lxw_error closed = workbook_close(wb.book);
    wb.book = nullptr; // workbook_close frees it
    if (closed != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(closed));
        return false;
    }
    if (cancel && cancel->load()) {
        *error = msg(MsgExportCancelled);
        return false;
    }
    const XlsxContents expected { QStringLiteral("xl/worksheets/sheet1.xml"), *exported + 1, cellsWritten };
    const qint64 size = memory.size();
    const std::optional<XlsxFault> fault = size < 0
        ? XlsxFault { QString(), QStringLiteral("cannot be read back") }
        : checkXlsxBook([&memory](qint64 offset, char* buffer, qint64 n) { return memory.readAt(offset, buffer, n); },
            size, expected);
    if (fault) {
        const QString where = fault->part.isEmpty() ? QStringLiteral("zip") : fault->part;
        *error = msg(MsgXlsxIncomplete)
                     .arg(where + QStringLiteral(": ") + fault->detail, QDir::toNativeSeparators(tempPath));
        return false;
    }
    if (progress)
        progress(qsizetype(*exported));
    return commitMemoryFile(memory, path, error);
}

} // namespace

QStringList exportHeaders()
{
    QStringList headers;
    for (int m = MsgExportColumnNumber; m <= MsgExportColumnChart; ++m)
        headers << msg(m);
    headers << msg(MsgJournalColumnEstimator);
    return headers;
}

std::vector<ExportCell> exportCells(const QuoteListRow& row, const QStringList& kindNames)
{
    std::vector<ExportCell> cells(ColumnCount);
    const auto t = [&row](QuoteText field) { return row.text(field); };
    cells[Number].kind = ExportCell::Number;
    cells[Number].number = double(row.id);
    cells[Number].text = QString::number(row.id);
    cells[Created].kind = ExportCell::Date;
    cells[Created].ms = row.createdMs;
    cells[Customer] = text(t(QuoteText::Customer));
    cells[Note] = text(t(QuoteText::Note));
    const int kindIndex = row.kind >= 0 && row.kind <= 2 ? row.kind : 3;
    cells[Kind] = text(kindIndex < kindNames.size() ? kindNames[kindIndex] : QString());
    if (row.isRoll()) {
        cells[Roll] = text(row.boardText());
    } else {
        cells[Length] = whole(t(QuoteText::Length));
        cells[Width] = whole(t(QuoteText::Width));
        if (!row.isSheet())
            cells[Height] = whole(t(QuoteText::Height));
        cells[Profile] = text(t(QuoteText::Profile));
        cells[Grade] = text(t(QuoteText::Grade));
        cells[Layers] = text(t(QuoteText::Layers));
    }
    cells[Order] = whole(t(QuoteText::Order));
    cells[ItemPrice] = money(t(QuoteText::ItemPrice), row.itemPrice);
    cells[OrderTotal] = money(t(QuoteText::OrderTotal), row.orderTotal);
    cells[Address] = text(t(QuoteText::Address));
    cells[City] = text(t(QuoteText::City));
    cells[Chart] = text(t(QuoteText::ChartNumber));
    cells[Estimator] = text(t(QuoteText::Estimator));
    return cells;
}

QString csvField(const QString& value)
{
    QString field;
    appendCsvField(field, value);
    return field;
}

QByteArray quotesCsv(const std::vector<const QuoteListRow*>& rows, const QStringList& kindNames)
{
    QString lines;
    LocalClock clock;
    for (const QuoteListRow* row : rows)
        appendCsvLine(lines, *row, kindNames, clock);
    return csvHeader() + lines.toUtf8();
}

bool exportQuotes(ExportFormat format, const QString& path, const std::vector<const QuoteListRow*>& rows,
    const QStringList& kindNames, QString* error, const std::atomic<bool>* cancel,
    const std::function<void(qsizetype)>& progress)
{
    const QuoteRowSource source = [&rows](const QuoteRowSink& sink, QString*) {
        for (const QuoteListRow* row : rows)
            if (!sink(*row))
                break;
        return true;
    };
    return exportQuotes(format, path, source, kindNames, error, cancel, progress);
}

bool exportQuotes(ExportFormat format, const QString& path, const QuoteRowSource& rows, const QStringList& kindNames,
    QString* error, const std::atomic<bool>* cancel, const std::function<void(qsizetype)>& progress, qint64* exported)
{
    // A temporary file an export to the same file left when it was killed.
    removeLeftoverTemporaryFiles(path, false);
    QString reason;
    qint64 count = 0;
    const bool ok = format == ExportFormat::Xlsx ? writeXlsx(path, rows, kindNames, &reason, cancel, progress, &count)
                                                 : writeCsv(path, rows, kindNames, &reason, cancel, progress, &count);
    if (exported)
        *exported = ok ? count : 0;
    if (!ok && error)
        *error = msg(MsgExportFileNotWritten).arg(QDir::toNativeSeparators(path), reason);
    return ok;
}

} // namespace kvorlan
