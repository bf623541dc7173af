#include "offer/quantity_breaks.h"

#include "core/number_rules.h"
#include "settings/message_table.h"

#include <QRegularExpression>
#include <algorithm>

namespace kvorlan {
namespace {

QString groupedNumber(std::int32_t v)
{
    QString digits = QString::number(v);
    for (qsizetype at = digits.size() - 3; at > 0 && digits[at - 1].isDigit(); at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return digits;
}

} // namespace

QuantityList parseQuantityList(const QString& text)
{
    QuantityList out;
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    const QStringList entries = text.split(separators);
    std::vector<std::int32_t> found;
    for (const QString& entry : entries) {
        QString digits = entry;
        digits.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(QLatin1Char('\t'));
        if (digits.isEmpty())
            continue;
        const QString shown = entry.trimmed();
        std::int32_t v = 0;
        if (!tryReadWholeNumber(digits, &v)) {
            out.message = msg(MsgOfferQuantityNotNumber).arg(shown);
            return out;
        }
        if (v <= 0) {
            out.message = msg(MsgOfferQuantityNotPositive).arg(shown);
            return out;
        }
        if (std::find(found.begin(), found.end(), v) != found.end()) {
            out.message = msg(MsgOfferQuantityTwice).arg(shown);
            return out;
        }
        if (int(found.size()) == MaxOfferQuantities) {
            out.message = msg(MsgOfferQuantityTooMany).arg(MaxOfferQuantities).arg(shown);
            return out;
        }
        found.push_back(v);
    }
    if (found.empty()) {
        out.message = msg(MsgOfferQuantityNone);
        return out;
    }
    out.quantities = std::move(found);
    return out;
}

QString quantityListText(const std::vector<std::int32_t>& quantities)
{
    QStringList parts;
    for (std::int32_t q : quantities)
        parts << groupedNumber(q);
    return parts.join(QStringLiteral(", "));
}

const std::vector<std::int32_t>& defaultOfferQuantities()
{
    static const std::vector<std::int32_t> list = { 500, 1000, 3000, 5000, 10000 };
    return list;
}

CostInputs inputsForQuantity(const CostInputs& box, std::int32_t quantity, const QString& packingCost)
{
    CostInputs in = box;
    in.order = QString::number(quantity);
    in.packing = packingCost;
    return in;
}

std::optional<double> figureOf(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    try {
        return double(ParseNumber(*text));
    } catch (...) {
        return std::nullopt;
    }
}

QuantityBreak pricedBreak(std::int32_t quantity, const CostInputs& inputs, CostHooks& hooks)
{
    QuantityBreak row;
    row.quantity = quantity;
    row.packingCost = figureOf(inputs.packing);
    row.cost = calculateCost(inputs, hooks);
    row.message = row.cost.message;
    row.itemPrice = figureOf(row.cost.boxTotal);
    row.orderTotal = figureOf(row.cost.orderTotal);
    row.boardM2 = figureOf(row.cost.boardPerOrderM2);
    row.dieRuns = figureOf(row.cost.dieRuns);
    return row;
}

std::vector<QuantityBreak> calculateQuantityBreaks(
    const CostInputs& box, const PackingInputs& packing, const std::vector<std::int32_t>& quantities, CostHooks& hooks)
{
    std::vector<QuantityBreak> rows;
    rows.reserve(quantities.size());
    for (std::int32_t q : quantities) {
        QuantityBreak row;
        row.quantity = q;
        row.packing = calculatePacking(packing, QString::number(q));
        if (row.packing.message) {
            row.message = row.packing.message;
            rows.push_back(std::move(row));
            continue;
        }
        PackingResults packed = std::move(row.packing);
        row = pricedBreak(q, inputsForQuantity(box, q, packed.costPerOrder.value_or(QString())), hooks);
        row.packing = std::move(packed);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<QuantityBreak> calculateQuantityBreaks(
    const CostInputs& box, const PackingInputs& packing, const std::vector<std::int32_t>& quantities)
{
    CostHooks hooks;
    return calculateQuantityBreaks(box, packing, quantities, hooks);
}

} // namespace kvorlan
