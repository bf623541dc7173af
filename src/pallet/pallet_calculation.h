// The palletizer's "Расчет" over the texts of its fields: reading them, the
// plan, and the result lines Label10, Label11, Label12 and Label19 that the
// window shows and writes onto the scheme. Shared by the window and kvorlan-calc.
#pragma once

#include "pallet/pallet_pattern.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kvorlan {

// The texts of the palletizer's fields (mm and counts as typed).
struct PalletFieldTexts {
    QString packLength; // MaskEdit1
    QString packWidth; // MaskEdit2
    QString packHeight; // MaskEdit3
    QString palletLength = QStringLiteral("1200"); // MaskEdit4
    QString palletWidth = QStringLiteral("800"); // MaskEdit5
    QString maxHeight = QStringLiteral("2000"); // MaskEdit6
    bool includePallet = false; // CheckBox1
    QString overhangLengthMax = QStringLiteral("0"); // MaskEdit7
    QString overhangWidthMax = QStringLiteral("0"); // MaskEdit8
    QString packs; // MaskEdit13: packs in the batch; empty hides Label19
    // "Искать лучшую раскладку": also search for a better layer than the
    // two-block pattern, and use it when it holds more packs.
    bool bestPattern = false;
    // The unit word written after each overhang in Label12.
    QString lengthUnit = QStringLiteral("мм");
};

struct PalletCalculation {
    // The pack fields were all filled and none is 0: the window clears its
    // picture (and has done so even when a later read fails).
    bool started = false;
    // Set when the plan was made: the window swaps MaskEdit4/MaskEdit5 and
    // MaskEdit7/MaskEdit8 when plan->exchanged, and draws the scheme.
    std::optional<PalletPlan> plan;
    // The values read (pack a x b x h for the scheme), complete when plan is set.
    PalletLoadInputs inputs;
    // The better layer's search, when bestPattern was set and the plan made:
    // its packs are the layer in use (the two-block one when not better).
    std::optional<BestLayer> bestLayer;
    // The result lines; label19 only when packs was non-empty and readable;
    // bestLine (what the two-block pattern gives, whether the layer is proven
    // the best) only with bestPattern.
    std::optional<QString> label10, label11, label12, label19, bestLine;
    // The failure the calculation stopped with, already worded for the user.
    std::optional<QString> message;

    // The lines written onto the scheme (Label10..12, Label19 and bestLine when set).
    QStringList schemeLines() const;
};

// One press of "Расчет". Reads the pack fields as whole numbers, the overhang
// limits as whole numbers, the pallet fields with ParseNumber; a bad text stops
// it with "'%s' is not a valid integer value" / "... floating point value".
// Writes PacksPerPallet through PlanPalletLoad. Never throws a Failure. The
// better layer's search (with bestPattern) runs within `limits`.
PalletCalculation calculatePallet(const PalletFieldTexts& fields, const BestLayerLimits& limits = {});

// Looks for a better layer for the plan's layer area and packs a x b; when it
// holds more packs than the plan's layer, the plan takes it (takeBestLayer).
BestLayer applyBestLayer(
    PalletPlan& plan, std::int64_t a, std::int64_t b, double h, const BestLayerLimits& limits = {});

// The plan takes the layer when it holds more packs than the plan's own:
// layerPacks, the packs per layer and the total (and so PacksPerPallet, which
// it writes). h is the pack's height.
void takeBestLayer(PalletPlan& plan, const BestLayer& layer, double h);

// The line shown with the better layer, in plain words: "Найденная раскладка:
// 48 пачек в слое; больше не поместится" when no layer can hold more, or
// "Найденная раскладка: 1017 пачек в слое; возможно, поместится ещё до 3"
// with what the upper bound leaves open.
QString bestLayerLine(const BestLayer& layer);

// The result lines (Label10..12 and Label19) set again after the plan changed
// (the better layer found after the two-block one was shown), the overhangs
// followed by lengthUnit.
void setResultLines(PalletCalculation& calculation, const QString& packsText, const QString& lengthUnit);

// Label10, Label11 and Label12 for a plan, words from the message table and
// the unit word given:
// "Всего в укладке 40 пачек", "5 слоёв по 8 пачек",
// "Свесы: 0 мм  по длине 20 мм по ширине". With no pack per layer the layer
// count shows 0.
QStringList palletResultLines(const PalletPlan& plan, const QString& lengthUnit = QStringLiteral("мм"));

// The unit word of a caption that ends in its unit after a comma ("Макс.
// свес по длине, мм" gives "мм", "Max. length overhang, mm" gives "mm");
// "мм" for a caption without one. The palletizer's overhang lines take it from
// the caption of the overhang limit, which a language file translates.
QString unitWordOf(const QString& caption);

// Label19 for a total and the text of MaskEdit13: "Количество поддонов:: 3",
// the pallets needed rounded up; "—" in place of the number when the total is
// not positive. Throws conversionFailure when packsText is not a whole number.
QString palletCountLine(std::int64_t totalPacks, const QString& packsText);

} // namespace kvorlan
