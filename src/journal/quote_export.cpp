#include "journal/quote_export.h"

#include "core/number_rules.h"
#include "journal/xlsx_check.h"
#include "platform/text_file.h"
#include "settings/message_table.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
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
    ColumnCount
};
static_assert(MsgExportColumnChart - MsgExportColumnNumber + 1 == ColumnCount, "a header message for every column");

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

QString csvCell(const ExportCell& c)
{
    switch (c.kind) {
    case ExportCell::Empty:
        return QString();
    case ExportCell::Text:
        return csvField(c.text);
    case ExportCell::Number:
        return c.text;
    case ExportCell::Date:
        return QDateTime::fromMSecsSinceEpoch(c.ms, Qt::UTC).toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    return QString();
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

// The book is built in memory, in a file without a name that goes with the
// process: a crash or a kill while it is built leaves nothing on any disk.
class MemoryFile {
public:
    MemoryFile()
        : fd_(::memfd_create("kvorlan-export", MFD_CLOEXEC))
        , error_(fd_ < 0 ? errno : 0)
    {
    }
    ~MemoryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool valid() const { return fd_ >= 0; }
    int error() const { return error_; }
    // A name that opens the same file, for a library that takes a path.
    QByteArray path() const { return "/proc/self/fd/" + QByteArray::number(fd_); }

    qint64 size() const
    {
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        return end < 0 ? -1 : qint64(end);
    }
    // Reads up to size bytes at offset: the count read, -1 on an error.
    qint64 readAt(qint64 offset, char* buffer, qint64 size) const
    {
        for (;;) {
            const ssize_t n = ::pread(fd_, buffer, size_t(size), off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            return qint64(n);
        }
    }

    // Copies the whole file into the writer a piece at a time.
    bool copyTo(AtomicFileWriter& out, QString* error) const
    {
        QByteArray piece(1 << 20, Qt::Uninitialized);
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd_, piece.data(), size_t(piece.size()), at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                *error = writeErrorText(errno);
                return false;
            }
            if (n == 0)
                return true;
            if (!out.write(QByteArrayView(piece.constData(), n))) {
                *error = out.errorString();
                return false;
            }
            at += n;
        }
    }

private:
    int fd_;
    int error_;
};

bool writeXlsx(const QString& path, const std::vector<const QuoteListRow*>& rows, const QStringList& kindNames,
    QString* error, const std::atomic<bool>* cancel, const std::function<void(qsizetype)>& progress)
{
    const MemoryFile memory;
    if (!memory.valid()) {
        *error = msg(MsgXlsxNotCreated).arg(writeErrorText(memory.error()));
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

    static const double widths[ColumnCount] = { 7, 16, 28, 28, 12, 9, 9, 9, 8, 7, 18, 14, 10, 12, 15, 32, 14, 12 };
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
    worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows.size()), ColumnCount - 1);

    lxw_error result = LXW_NO_ERROR;
    qint64 cellsWritten = ColumnCount; // the header
    for (size_t r = 0; r < rows.size() && result == LXW_NO_ERROR; ++r) {
        if ((r & 255) == 0) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                *error = msg(MsgExportCancelled);
                return false;
            }
            if (progress)
                progress(qsizetype(r));
        }
        const std::vector<ExportCell> cells = exportCells(*rows[r], kindNames);
        const lxw_row_t row = lxw_row_t(r + 1);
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
                const QDateTime local = QDateTime::fromMSecsSinceEpoch(cell.ms, Qt::UTC).toLocalTime();
                lxw_datetime dt { local.date().year(), local.date().month(), local.date().day(), local.time().hour(),
                    local.time().minute(), local.time().second() + local.time().msec() / 1000.0 };
                result = worksheet_write_datetime(sheet, row, col, &dt, date);
                break;
            }
            }
        }
    }
    if (result != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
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
    const XlsxContents expected { QStringLiteral("xl/worksheets/sheet1.xml"), qint64(rows.size()) + 1, cellsWritten };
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
        progress(qsizetype(rows.size()));
    AtomicFileWriter out(path);
    if (!out.open()) {
        *error = out.errorString();
        return false;
    }
    if (!memory.copyTo(out, error))
        return false; // the writer, going, removes its temporary file
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace

QStringList exportHeaders()
{
    QStringList headers;
    for (int m = MsgExportColumnNumber; m <= MsgExportColumnChart; ++m)
        headers << msg(m);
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
    return cells;
}

QString csvField(const QString& value)
{
    // What a spreadsheet program may read as the start of a formula, the
    // full-width forms of the signs included, and the blanks it may skip
    // before one.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r\n \uFF1D\uFF0B\uFF0D\uFF20");
    QString t = value;
    if (!t.isEmpty() && formulaStarts.contains(t.front()))
        t.prepend(QLatin1Char('\''));
    // Quoted for a reader that takes ',' for the separator as well.
    static const QString special = QStringLiteral(";,\"\r\n");
    if (std::none_of(t.cbegin(), t.cend(), [](QChar c) { return special.contains(c); }))
        return t;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QByteArray quotesCsv(const std::vector<const QuoteListRow*>& rows, const QStringList& kindNames)
{
    QByteArray out("\xEF\xBB\xBF");
    const auto line = [&out](const QStringList& fields) {
        out += fields.join(QLatin1Char(';')).toUtf8();
        out += "\r\n";
    };
    QStringList header;
    for (const QString& h : exportHeaders())
        header << csvField(h);
    line(header);
    for (const QuoteListRow* row : rows) {
        QStringList fields;
        for (const ExportCell& c : exportCells(*row, kindNames))
            fields << csvCell(c);
        line(fields);
    }
    return out;
}

bool exportQuotes(ExportFormat format, const QString& path, const std::vector<const QuoteListRow*>& rows,
    const QStringList& kindNames, QString* error, const std::atomic<bool>* cancel,
    const std::function<void(qsizetype)>& progress)
{
    // A temporary file an export to the same file left when it was killed.
    removeLeftoverTemporaryFiles(path, false);
    QString reason;
    bool ok = false;
    if (format == ExportFormat::Xlsx) {
        ok = writeXlsx(path, rows, kindNames, &reason, cancel, progress);
    } else {
        const QByteArray csv = quotesCsv(rows, kindNames);
        ok = !(cancel && cancel->load()) && writeFileAtomically(path, csv, &reason);
        if (cancel && cancel->load())
            reason = msg(MsgExportCancelled);
        if (ok && progress)
            progress(qsizetype(rows.size()));
    }
    if (!ok && error)
        *error = msg(MsgExportFileNotWritten).arg(QDir::toNativeSeparators(path), reason);
    return ok;
}

} // namespace kvorlan
