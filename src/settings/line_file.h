// The bounds of the line files (price list, language files, palletize.ini,
// ectlist.txt) worded for the user: a file of more lines, or with a longer
// line, than text_file.h allows is refused naming the file and the line.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace kvorlan {

// Throws ioFailure naming the file (and the line) when bytes, the file's
// Windows-1251 text, break MaxInputFileLines or MaxInputLineChars.
void checkLineLimits(const QString& path, QByteArrayView bytes);
// The refusal's text for a line too long, for a writer that would put one
// there: the file and the line it would have.
QString lineTooLongText(const QString& path, qsizetype line);

// The lines of a line file; nullopt when it does not exist. Throws ioFailure
// naming the file when it cannot be read, is larger than MaxInputFileBytes or
// breaks the line bounds.
std::optional<QStringList> readLineFile(const QString& path);

} // namespace kvorlan
