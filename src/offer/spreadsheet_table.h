// A plain table written as a spreadsheet: XLSX with number cells (built in
// memory, then written atomically), or CSV as Russian-locale spreadsheet
// programs open it (UTF-8 with a byte order mark, ';' between fields, ','
// as the decimal separator, CR LF).
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace kvorlan {

struct TableCell {
    enum Kind { Empty, Text, Number } kind = Empty;
    enum Style { Plain, Bold, Count, Money, Area, Percent } style = Plain;
    QString text;
    double number = 0;

    static TableCell text_(const QString& t, Style s = Plain)
    {
        TableCell c;
        if (!t.isEmpty()) {
            c.kind = Text;
            c.text = t;
        }
        c.style = s;
        return c;
    }
    static TableCell number_(double v, Style s = Plain)
    {
        TableCell c;
        c.kind = Number;
        c.number = v;
        c.style = s;
        return c;
    }
};

struct SpreadsheetTable {
    QString sheetName;
    std::vector<double> columnWidths; // in characters; missing ones keep the default
    std::vector<std::vector<TableCell>> rows;
    // The first headerRows rows stay in view and carry the filter (0: none).
    int headerRows = 0;
};

// The number as a CSV field: plain decimals with ',' (1234,5).
QString csvNumber(double v);
QByteArray tableCsv(const SpreadsheetTable& table);

// Writes the table as XLSX or CSV (by the caller's choice) through the atomic
// writer; false with the reason in error when nothing was written.
bool writeTableXlsx(const QString& path, const SpreadsheetTable& table, QString* error);
bool writeTableCsv(const QString& path, const SpreadsheetTable& table, QString* error);

} // namespace kvorlan
