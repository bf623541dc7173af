// A finished XLSX book read back before it may replace a user's file: the
// spreadsheet library writes its parts through scratch files whose writes it
// does not check, so a full temporary folder can leave parts empty or cut
// short while the library reports success.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace kvorlan {

// Reads up to size bytes at offset into buffer: the count read (0 past the
// end), or -1 when reading failed.
using ReadAt = std::function<qint64(qint64 offset, char* buffer, qint64 size)>;

// What the book must hold.
struct XlsxContents {
    QString sheetPart; // the sheet's part in the zip, e.g. "xl/worksheets/sheet1.xml"
    qint64 rows = 0; // numbered 1 to rows, in order, the header row included
    qint64 cells = 0; // cells in all the rows
};

struct XlsxFault {
    QString part; // the part at fault; empty for the zip's own directory
    QString detail; // what is wrong with it, for a log or a test
};

// Checks the book of the given size: a zip whose directory is whole, every
// part of which inflates to its recorded size and checksum, every XML part
// well formed, with [Content_Types].xml, xl/workbook.xml and the sheet among
// them, and the sheet holding the rows and cells expected. Nothing when it
// holds.
std::optional<XlsxFault> checkXlsxBook(const ReadAt& read, qint64 size, const XlsxContents& expected);

} // namespace kvorlan
