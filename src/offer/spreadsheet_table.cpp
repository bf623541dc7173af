#include "offer/spreadsheet_table.h"

#include "journal/quote_export.h"
#include "platform/memory_file.h"
#include "platform/text_file.h"
#include "settings/message_table.h"

#include <QDir>
#include <QFile>
#include <array>
#include <cerrno>
#include <xlsxwriter.h>

namespace kvorlan {
namespace {

// What one spreadsheet cell holds, in characters.
constexpr qsizetype MaxCellCharacters = 32767;

QByteArray cellText(QString t)
{
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.size() > MaxCellCharacters) {
        qsizetype cut = MaxCellCharacters;
        if (t[cut - 1].isHighSurrogate())
            --cut;
        t.truncate(cut);
    }
    return t.toUtf8();
}

struct Book {
    lxw_workbook* book = nullptr;
    ~Book()
    {
        if (book)
            lxw_workbook_free(book);
    }
};

} // namespace

QString csvNumber(double v)
{
    QString t = QString::number(v, 'f', 6);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QByteArray tableCsv(const SpreadsheetTable& table)
{
    QByteArray out("\xEF\xBB\xBF");
    for (const auto& row : table.rows) {
        QStringList fields;
        for (const TableCell& c : row)
            fields << (c.kind == TableCell::Number ? csvNumber(c.number)
                    : c.kind == TableCell::Text    ? csvField(c.text)
                                                   : QString());
        out += fields.join(QLatin1Char(';')).toUtf8();
        out += "\r\n";
    }
    return out;
}

bool writeTableCsv(const QString& path, const SpreadsheetTable& table, QString* error)
{
    removeLeftoverTemporaryFiles(path, false);
    return writeFileAtomically(path, tableCsv(table), error);
}

bool writeTableXlsx(const QString& path, const SpreadsheetTable& table, QString* error)
{
    const MemoryFile memory;
    if (!memory.valid()) {
        *error = memory.errorString();
        return false;
    }
    QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    Book wb;
    errno = 0;
    wb.book = workbook_new_opt(memory.path().constData(), &options);
    if (!wb.book) {
        *error = msg(MsgXlsxNotCreated).arg(writeErrorText(errno != 0 ? errno : ENOMEM));
        return false;
    }
    const QByteArray sheetName = table.sheetName.left(31).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(wb.book, sheetName.isEmpty() ? nullptr : sheetName.constData());
    std::array<lxw_format*, 6> styles {};
    styles[TableCell::Bold] = workbook_add_format(wb.book);
    format_set_bold(styles[TableCell::Bold]);
    format_set_text_wrap(styles[TableCell::Bold]);
    format_set_align(styles[TableCell::Bold], LXW_ALIGN_VERTICAL_TOP);
    styles[TableCell::Count] = workbook_add_format(wb.book);
    format_set_num_format(styles[TableCell::Count], "#,##0");
    styles[TableCell::Money] = workbook_add_format(wb.book);
    format_set_num_format(styles[TableCell::Money], "#,##0.00");
    styles[TableCell::Area] = workbook_add_format(wb.book);
    format_set_num_format(styles[TableCell::Area], "#,##0.000");
    styles[TableCell::Percent] = workbook_add_format(wb.book);
    format_set_num_format(styles[TableCell::Percent], "0.##\"%\"");
    for (size_t c = 0; c < table.columnWidths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), table.columnWidths[c], nullptr);
    size_t columns = 0;
    for (const auto& row : table.rows)
        columns = std::max(columns, row.size());
    if (table.headerRows > 0 && columns > 0) {
        worksheet_freeze_panes(sheet, lxw_row_t(table.headerRows), 0);
        worksheet_autofilter(
            sheet, lxw_row_t(table.headerRows - 1), 0, lxw_row_t(table.rows.size() - 1), lxw_col_t(columns - 1));
    }
    lxw_error result = LXW_NO_ERROR;
    for (size_t r = 0; r < table.rows.size() && result == LXW_NO_ERROR; ++r) {
        if (int(r) < table.headerRows)
            worksheet_set_row(sheet, lxw_row_t(r), 30, nullptr);
        const auto& row = table.rows[r];
        for (size_t c = 0; c < row.size() && result == LXW_NO_ERROR; ++c) {
            const TableCell& cell = row[c];
            lxw_format* f = styles[cell.style];
            if (cell.kind == TableCell::Text)
                result = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cellText(cell.text).constData(), f);
            else if (cell.kind == TableCell::Number)
                result = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.number, f);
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
    return commitMemoryFile(memory, path, error);
}

} // namespace kvorlan
