// The pack of flattened boxes derived from a box: its footprint, its height for
// a number of boxes per pack, and the number of packs for an order ("Расчет
// пачки" of the palletizer window).
#pragma once

#include <QString>
#include <optional>

namespace kvorlan {

// The texts of the palletizer's box fields.
struct PackFieldTexts {
    QString boxLength; // MaskEdit9, mm
    QString boxWidth; // MaskEdit10, mm
    QString boxHeight; // MaskEdit11, mm
    QString profile = QStringLiteral("B - 3.1"); // ComboBox1's text, ends with the flute height
    QString boxesPerPack; // MaskEdit12
    QString boxes; // MaskEdit14, boxes in the order
};

// What the calculation writes, each only when its condition holds, as the new
// texts of the pack fields (decimal digits); message: the conversion failure
// it stopped with ("'%s' is not a valid integer value"), keeping what was
// written before it.
struct PackResults {
    std::optional<QString> packLength; // MaskEdit1, mm
    std::optional<QString> packWidth; // MaskEdit2, mm
    std::optional<QString> packHeight; // MaskEdit3, mm
    std::optional<QString> packs; // MaskEdit13
    std::optional<QString> message;
};

// Nothing is written when a box field is empty or one of them is 0. A flattened
// box lies as length + width + 1.5 flutes by width + height + 2 flutes; a pack
// of k boxes is 2k flutes high; values are rounded halves to even and written
// in full (never cut to 16 bits). Never throws.
PackResults calculatePack(const PackFieldTexts& fields);

// The flute height in mm at the end of a profile text: the first tail, taken
// from the start of the text onward, that reads as a non-zero number (leading
// blanks allowed, '.' as the decimal point), or 0 when there is none. Only the
// tails starting among the first (length mod 256) characters are tried, as
// the 8-bit length of the profile text has it. "B - 3.1" gives 3.1,
// "B-3.1" gives -3.1, "B - 3,1" gives 1.
long double ReadFluteHeight(const QString& text);

} // namespace kvorlan
