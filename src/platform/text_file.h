// Text files in the single-byte Cyrillic code page (Windows-1251) with CR LF
// line ends, as the existing installations write them, and atomic writing.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kvorlan {

// Windows-1251 bytes to text and back. Characters the code page lacks become '?'.
QString decodeAnsi(const QByteArray& bytes);
QByteArray encodeAnsi(const QString& text);

// Splits text into lines at CR LF, a lone LF or a lone CR; a line end after
// the last line does not add an empty line.
QStringList splitLines(const QString& text);

// Reads a whole file; nullopt when it does not exist. A file that exists but
// cannot be read throws ioFailure.
std::optional<QByteArray> readFileBytes(const QString& path);
// Reads a text file as lines; nullopt when it does not exist.
std::optional<QStringList> readTextLines(const QString& path);

// Replaces the file with bytes through a temporary file and a rename (fsyncing
// the file and its directory), so a crash or a full disk leaves either the old
// file or the new one, never a mix. Returns false (old file untouched) on failure.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// Each line followed by CR LF, in Windows-1251.
bool writeTextLines(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace kvorlan
