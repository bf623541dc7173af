// Quotes of the journal as a spreadsheet: XLSX with real number and date
// cells, a frozen header row with a filter and set column widths; or CSV in
// the form Russian-locale spreadsheet programs open directly (UTF-8 with a
// byte order mark, ';' between fields, ',' as decimal separator, CR LF, and
// fields quoted as RFC 4180 says).
#pragma once

#include "journal/quote_list.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

namespace kvorlan {

enum class ExportFormat { Xlsx, Csv };

// One cell of a row: a text, a number (with the text it was shown as, for
// CSV), a moment (UTC milliseconds, written in local time) or nothing.
struct ExportCell {
    enum Kind { Empty, Text, Number, Date } kind = Empty;
    QString text;
    double number = 0;
    qint64 ms = 0;
};

// The header row, in the interface's language.
QStringList exportHeaders();

// The cells of a row. kindNames are the kind list's texts (sheet, roll, box)
// followed by the text shown with no kind chosen.
std::vector<ExportCell> exportCells(const QuoteListRow& row, const QStringList& kindNames);

// A field of a CSV line: quoted when it holds ';', ',', '"', CR or LF, with
// '"' doubled. A text starting with '=', '+', '-', '@' (or their full-width
// forms), TAB, CR, LF or a space is written with an apostrophe in front, so
// that no spreadsheet program takes a customer's or a note's text for a
// formula.
QString csvField(const QString& text);
// The whole CSV file.
QByteArray quotesCsv(const std::vector<const QuoteListRow*>& rows, const QStringList& kindNames);

// Where an export's rows come from: it hands them to sink in order, a row at
// a time (sink returns false to stop), and returns false with the reason in
// error when it could not read them all. A source that stops because of a
// cancel returns false with an empty error.
using QuoteRowSink = std::function<bool(const QuoteListRow&)>;
using QuoteRowSource = std::function<bool(const QuoteRowSink& sink, QString* error)>;

// Writes the file atomically: an old file of that name stays byte for byte
// until the new one is complete, and a full disk, a cancel or a kill leaves
// no part of the new one behind (the XLSX is built in memory; a temporary
// file a killed export left beside the file goes with the next export to it).
// Cells longer than a spreadsheet cell may hold (32 767
// UTF-16 units) are cut there in XLSX. progress is called with the rows done;
// cancel stops the export, leaving any old file as it was. False with the
// reason in error when nothing was written.
bool exportQuotes(ExportFormat format, const QString& path, const std::vector<const QuoteListRow*>& rows,
    const QStringList& kindNames, QString* error, const std::atomic<bool>* cancel = nullptr,
    const std::function<void(qsizetype)>& progress = {});
// The same with the rows written as the source hands them over: the CSV goes
// straight into the new file's temporary file and the XLSX row by row into
// the book, so the export holds one row in memory whatever the count.
// exported (when given) is set to the rows written.
bool exportQuotes(ExportFormat format, const QString& path, const QuoteRowSource& rows, const QStringList& kindNames,
    QString* error, const std::atomic<bool>* cancel = nullptr, const std::function<void(qsizetype)>& progress = {},
    qint64* exported = nullptr);

} // namespace kvorlan
