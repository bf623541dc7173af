// Many boxes priced in one run: a CSV table with one box a row (the columns
// named as kvorlan-calc cost's inputs), each row priced as "Расчет" prices it
// (at the row's own order, or at each of a list of quantities with the
// packing window's cost for each), and the results as one table.
#pragma once

#include "core/cost_inputs.h"
#include "core/packing_inputs.h"
#include "offer/quantity_breaks.h"
#include "offer/spreadsheet_table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvorlan {

// A file of this size or more, or with this many rows or more, is refused
// before it is read.
inline constexpr qint64 MaxBatchFileBytes = 10 * 1024 * 1024;
inline constexpr qsizetype MaxBatchRows = 100000;

struct BatchTable {
    QStringList header; // the columns as named in the file
    QStringList unknownColumns; // columns no input has the name of (ignored)
    struct Row {
        int line = 0; // the row's line in the file (the header is line 1)
        QStringList fields;
    };
    std::vector<Row> rows;
    std::optional<QString> message; // the file was refused; nothing else is set
};

// The table from the file's bytes: UTF-8 with or without a byte order mark,
// or Windows-1251 when the bytes are no UTF-8; ';' between fields when the
// header line holds one, ',' otherwise; fields may be quoted ("" inside a
// quoted field is one "). Empty lines are skipped. name is the file's name
// for the messages.
BatchTable readBatchCsv(const QByteArray& bytes, const QString& name);
// The same from a file, refusing one of MaxBatchFileBytes or more unread.
BatchTable readBatchFile(const QString& path);

// The results of one row: one QuantityBreak per quantity (or one at the row's
// own order, when no quantities are given). message is set when the row's
// texts are refused before any calculation (a choice outside its list, a
// field count that is not the header's); then there are no breaks.
struct BatchRowResult {
    int line = 0;
    QStringList fields;
    std::optional<QString> message;
    std::vector<QuantityBreak> breaks;
};

// The inputs of a row: start with each known column's text set as the main
// window's field of that name would be (choices are item indexes within
// their list, -1 for none; numitems a position from 0 to 100). Nullopt with
// the reason in *message for a text no control of the window can hold.
std::optional<CostInputs> batchRowInputs(
    const BatchTable& table, const BatchTable::Row& row, const CostInputs& start, QString* message);

// Prices every row. With quantities, each is priced at each quantity with the
// packing window's cost for it (the row's "order" and "packing" give way);
// without, at the row's own inputs as kvorlan-calc cost prices them.
std::vector<BatchRowResult> priceBatch(const BatchTable& table, const CostInputs& start, const PackingInputs& packing,
    const std::vector<std::int32_t>& quantities);

// The output table: one line per row and quantity: the row's line, its
// columns as given, the quantity, the packing cost of the order, every result
// of "Расчет" (numbers as numbers) and the message a stopped row ended with.
SpreadsheetTable batchResultTable(const BatchTable& table, const std::vector<BatchRowResult>& results);

} // namespace kvorlan
