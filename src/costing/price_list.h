// The board price list prlist.txt: one line per board choice ("В Т21 34.67")
// or roll choice ("80 гр 50 м 1200"), Windows-1251 with CR LF, in the
// current directory. Keys are matched as substrings, case-sensitively.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kvorlan {

QString priceListPath(); // prlist.txt in the current directory

// The price text of the first line containing key: everything after the
// line's last space, a space in the last position never counting. nullopt
// when the file does not exist or no line contains the key. Throws ioFailure
// naming the file when it exists but cannot be read, or is larger than
// MaxInputFileBytes, or breaks MaxInputFileLines or MaxInputLineChars
// (text_file.h).
std::optional<QString> LookUpListPrice(const QString& key, const QString& path = priceListPath());
// The same rule over lines already read.
std::optional<QString> findPrice(const QStringList& lines, const QString& key);

// The choice a saved price belongs to. A board line matches when it holds the
// profile text and, anywhere, the grade text; a roll line when it holds the
// roll key ("80 гр 50 м").
struct PriceChoice {
    bool roll = false;
    QString first;  // profile or roll kind
    QString second; // grade or winding
    QString key() const { return first + u' ' + second; }
};

// The list after saving price for choice: every matching line replaced in
// place by the new line, or the new line added at the end. No line is dropped.
QStringList withSavedPrice(const QStringList& lines, const PriceChoice& choice, const QString& price);

// Saves into the file atomically (created when missing), every step of the
// write checked. Throws ioFailure naming the file and the reason when it
// cannot be read or written; the file is then as it was.
void savePrice(const PriceChoice& choice, const QString& price, const QString& path = priceListPath());

} // namespace kvorlan
