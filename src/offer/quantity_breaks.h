// The price of one box at several order quantities: for each quantity the
// main window's cost calculation runs with that order, and the packing cost
// of the order is what the packing window computes for that quantity from its
// current entries (not one order's packing figure spread over another).
#pragma once

#include "core/cost_inputs.h"
#include "core/packing_inputs.h"
#include "costing/cost_calculation.h"
#include "packing/packing_calculation.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvorlan {

// At most this many quantities in one offer.
constexpr int MaxOfferQuantities = 12;

// The quantities of a list as typed: entries separated by ',', ';' or line
// breaks; blanks inside an entry are digit-group spaces ("10 000"); empty
// entries (a trailing comma) are skipped. Each entry is a whole number from 1
// up; no entry twice; at most MaxOfferQuantities. On any fault the message
// names the entry and no quantity is returned.
struct QuantityList {
    std::vector<std::int32_t> quantities;
    std::optional<QString> message;
};
QuantityList parseQuantityList(const QString& text);

// The list as the dialog shows it: "500, 1 000, 3 000".
QString quantityListText(const std::vector<std::int32_t>& quantities);
// The default list of a new offer.
const std::vector<std::int32_t>& defaultOfferQuantities();

// One row of the table. When a calculation stops, message holds its text and
// the figures it had not reached are empty; the other rows are not affected.
struct QuantityBreak {
    std::int32_t quantity = 0;
    PackingResults packing; // the packing window's figures for this quantity
    CostResults cost; // "Расчет" with this quantity and that packing cost
    std::optional<QString> message; // the packing's or the cost's message
    // The figures behind the texts (empty where no text was written).
    std::optional<double> itemPrice; // Label34
    std::optional<double> orderTotal; // Label47
    std::optional<double> boardM2; // Label39
    std::optional<double> dieRuns; // Label50 (no die: empty)
    std::optional<double> packingCost; // the packing window's Label14

    bool priced() const { return !message && itemPrice && orderTotal; }
};

// The number a text holds as the program reads numbers; empty for no text,
// a blank one or one that is no number.
std::optional<double> figureOf(const std::optional<QString>& text);

// "Расчет" run with these inputs for one quantity, and the figures read from
// its texts (the packing cost from the inputs' own).
QuantityBreak pricedBreak(std::int32_t quantity, const CostInputs& inputs, CostHooks& hooks);

// The inputs "Расчет" runs with for one quantity: the box with the order and
// the packing cost of the order replaced. packingCost is the packing window's
// cost of the order for that quantity.
CostInputs inputsForQuantity(const CostInputs& box, std::int32_t quantity, const QString& packingCost);

// Every quantity in the order given. The hooks see each calculation (they may
// keep the drawing of the last one); the box's own inputs are not changed.
std::vector<QuantityBreak> calculateQuantityBreaks(
    const CostInputs& box, const PackingInputs& packing, const std::vector<std::int32_t>& quantities, CostHooks& hooks);
std::vector<QuantityBreak> calculateQuantityBreaks(
    const CostInputs& box, const PackingInputs& packing, const std::vector<std::int32_t>& quantities);

} // namespace kvorlan
