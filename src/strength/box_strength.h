// Will the box hold? The top-to-bottom compression strength of a regular
// slotted box (BCT) from its board, the load the bottom box of a stack must
// carry in storage, and the cheapest grade of the same flute profile that
// carries it.
//
// Compression strength: the simplified McKee formula (R. C. McKee, J. W.
// Gander, J. R. Wachuta, "Compression strength formula for corrugated boxes",
// Paperboard Packaging 48(8), 1963):
//     BCT = k · ECT · √(t · Z),  k = 5.87
// with ECT the board's edge crush resistance (ISO 3037), t the board's
// thickness and Z the box's perimeter 2 · (L + W). k is a pure number when
// the units agree: ECT in kN/m (= N/mm), t and Z in mm give BCT in N; ECT in
// lbf/in, t and Z in inches give lbf. (One often-copied statement of the
// formula puts ECT in kN/m, t in mm and Z in m and reads kN: mixing mm and m
// under the root makes that figure √1000 ≈ 31.6 times too large; this code
// keeps every length in mm.)
// Worked examples it reproduces: ECT 32 lb/in, caliper 0.16 in, 16 × 12 in box
// (Z = 56 in) → about 562 lbf (hypecalculator.com, box compression test
// strength calculator); ECT 4.6 kN/m, t = 4 mm, 400 × 300 mm box (Z = 1400 mm)
// → about 2020 N, 206 kgf (public packaging notes of the pack24 project,
// section 6.3).
//
// Range: McKee's simplified formula holds for boxes at least a seventh of
// their perimeter high (H ≥ Z/7); lower boxes get a caution. Boxes more than
// twice as high as wide leave the proportions GOST 9142-2014 recommends for
// boxes (H : W from 0.5 to 2) and get a caution too: the formula was fitted
// on ordinary proportions and no published range for tall boxes was found.
//
// Required strength: the bottom box carries the n − 1 boxes above it,
// (n − 1) · m · g, and keeps only a share of its fresh strength under
// storage, so the strength it needs is that load divided by the product of
// the shares (the inverse of the product is the usual "safety factor").
// Shares, from the box makers' target-compression worksheet of the corrugated
// industry (Rich Products / richbox.com "Target Compression Formula"):
//   time under load  10 days 0.63, 30 days 0.60, 90 days 0.55, 180 days 0.50;
//   relative humidity 50 % 1.00, 60 % 0.90, 70 % 0.80, 80 % 0.68, 90 % 0.48,
//                     100 % 0.15;
//   pallet pattern   columns aligned 1.00;
// interlocked stacking loses up to half of the stacking strength (Fibre Box
// Handbook, 75th ed., as cited by Akers Packaging "Proper pallet stacking
// protects box contents"): 0.50; a box over the pallet's edge or over a gap
// between its deck boards loses up to 30 % (pallet stacking best practices,
// "Overhang can diminish up to 30 % of the top to bottom compression
// resistance"): 0.70. A time or humidity between two rows takes the row
// above it (the harsher one); times under 10 days take the 10-day row, the
// shortest one published; times over 180 days take the 180-day row with a
// caution.
#pragma once

#include "core/cost_inputs.h"
#include "core/strength_inputs.h"
#include "strength/ect_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace kvorlan {

inline constexpr double kMcKeeConstant = 5.87;
inline constexpr double kStandardGravity = 9.80665; // m/s²: newtons per kilogram-force

// BCT in N from ECT in kN/m, the board's thickness and the box's perimeter in mm.
double mckeeBoxCompression(double ectKnPerM, double thicknessMm, double perimeterMm);

// Shares of the box's strength kept (0 to 1) under each storage condition.
double storageTimeFactor(double days); // days > 0
double humidityFactor(double percent); // 0 < percent ≤ 100
double stackingFactor(int stacking); // 0 columns, 1 interlocked
double palletFactor(int pallet); // 0 fully supported, 1 overhang or gap

// The usual thickness of a single-wall board of each flute profile, in mm:
// the value the tab starts from when the profile is chosen, and the range
// outside which the thickness gets a caution. Published nominal calipers,
// typical rather than measured: profile В (B flute) about 3 mm, usually
// 2.5–3.5 mm (1/8 in ≈ 3.2 mm); profile С (C flute) about 4 mm, usually
// 3.5–4.8 mm (3/16 in ≈ 4.8 mm at the thick end). A plant that measures its
// own board types the measured value over it.
struct BoardThickness {
    double typical;
    double low;
    double high;
};
// nullopt for a profile outside "В" (0) and "С" (1).
std::optional<BoardThickness> boardThickness(int profile);
// The typical value as the tab's field shows it ("3", "4").
QString typicalThicknessText(int profile);

struct StrengthCautions {
    bool squat = false; // lower than a seventh of the perimeter
    bool tall = false; // higher than twice the box's smaller side
    bool longStorage = false; // more days than the time table reaches
    bool thickness = false; // outside the profile's usual thickness range
    bool any() const { return squat || tall || longStorage || thickness; }
};
// The texts of the tab's caution labels, and all that apply joined by
// "; " (empty when none applies). The thickness caution names the thickness,
// the profile and its usual range.
QString squatCautionText();
QString tallCautionText();
QString longStorageCautionText();
QString thicknessCautionText(double thickness, int profile);

// A grade's price in the price list, looked up for the strength check only:
// a line that starts with the board key ("В Т22"), then a space or tab and
// the price, with ',' or '.' as the decimal point. A line that merely
// contains the key elsewhere ("СВ Т22 ...", "В Т221 ...") is not the grade's.
struct GradePrice {
    enum class State { Missing, Priced, Unreadable };
    State state = State::Missing;
    QString text; // as written in the list (Priced, Unreadable)
    double value = 0; // Priced: above zero
    bool operator==(const GradePrice&) const = default;
};
// The first line of the list for the key decides.
GradePrice gradePriceIn(const QStringList& lines, const QString& key);

// One grade of the current profile.
struct GradeStrength {
    double ect = 0; // kN/m
    double predicted = 0; // N
    bool holds = false;
    GradePrice price;
};

struct StrengthResult {
    // Set when an input cannot be read: the message, and no verdict (the
    // other fields are then not meaningful).
    std::optional<QString> message;

    double ect = 0; // kN/m, of the current profile and grade
    double thickness = 0; // mm
    double perimeter = 0; // mm
    int boxesInStack = 0; // the bottom box included
    double load = 0; // N on the bottom box
    double keptShare = 1; // product of the storage shares
    double predicted = 0; // N
    double required = 0; // N: the load divided by the kept share
    bool holds = false;
    std::optional<double> margin; // predicted / required; none without a load
    std::optional<double> loadRatio; // predicted / load; none without a load
    std::array<GradeStrength, EctTable::Grades> grades {};
    // The cheapest grade of the current profile that holds, among those the
    // price list prices (equal prices: the lower grade). None when no grade
    // that holds has a readable price.
    std::optional<int> cheapestGrade;
    // The price list could not be read: why (every grade is then unpriced).
    std::optional<QString> priceListMessage;
    StrengthCautions cautions;
    int profile = 0;

    // Grades that hold but have no price (Missing) or a price that does not read.
    QList<int> unpricedHolding() const;
    QList<int> unreadableHolding() const;
};

QString cautionText(const StrengthResult& r);

// The lines of the price list; nullopt when there is none. Throws Failure
// when it cannot be read.
using PriceListSource = std::function<std::optional<QStringList>()>;
// prlist.txt of the current directory, bounded as every line file.
std::optional<QStringList> priceListOfCurrentDirectory();

// Reads the box (length, width, height, profile, grade) and the load and
// the board thickness in this order and answers. A text that is not its
// number, or a number that is zero or negative (or a humidity above 100 %),
// stops with the program's conversion message for that text (decimals may be
// written with ',' or '.'); a box without height (a sheet) stops with its own
// message. Without a price source no grade is priced. Never throws.
StrengthResult checkStrength(const CostInputs& box, const StrengthInputs& load, const EctTable& table,
    const PriceListSource& prices = priceListOfCurrentDirectory);

} // namespace kvorlan
