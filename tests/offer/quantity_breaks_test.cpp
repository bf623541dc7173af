#include "offer/quantity_breaks.h"

#include "core/number_rules.h"
#include "settings/message_table.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace kvorlan;

namespace {

CostInputs builtInBox()
{
    CostInputs in;
    in.type = int(ProductKind::Box);
    return in;
}

// What the packing window and then "Расчет" give when the user types the
// quantity into the main window and the packing window's cost is taken over.
struct ByHand {
    PackingResults packing;
    CostResults cost;
};
ByHand byHand(CostInputs box, const PackingInputs& packing, std::int32_t quantity)
{
    ByHand out;
    box.order = QString::number(quantity);
    out.packing = calculatePacking(packing, box.order);
    box.packing = out.packing.costPerOrder.value_or(QString());
    CostHooks hooks;
    out.cost = calculateCost(box, hooks);
    return out;
}

void expectSameAsByHand(const CostInputs& box, const PackingInputs& packing, const std::vector<std::int32_t>& qs)
{
    const auto rows = calculateQuantityBreaks(box, packing, qs);
    ASSERT_EQ(rows.size(), qs.size());
    for (size_t i = 0; i < qs.size(); ++i) {
        SCOPED_TRACE(qs[i]);
        const ByHand expected = byHand(box, packing, qs[i]);
        EXPECT_EQ(rows[i].quantity, qs[i]);
        EXPECT_EQ(rows[i].packing.costPerOrder, expected.packing.costPerOrder);
        for (const auto& field : resultFields())
            EXPECT_EQ(rows[i].cost.*field.member, expected.cost.*field.member) << field.name;
        EXPECT_EQ(rows[i].message, expected.cost.message);
        ASSERT_TRUE(rows[i].itemPrice && rows[i].orderTotal);
        EXPECT_EQ(FormatResult(*rows[i].itemPrice), *expected.cost.boxTotal);
        EXPECT_EQ(FormatResult(*rows[i].orderTotal), *expected.cost.orderTotal);
    }
}

} // namespace

TEST(QuantityBreaks, EachQuantityIsTheCalculationWithThatOrderAndThePackingWindowsCostForIt)
{
    expectSameAsByHand(builtInBox(), PackingInputs {}, { 500, 1000, 3000, 5000, 10000, 20000 });

    // Printing, a die with several items, another pallet set-up: the fixed
    // costs and the pallet count both move with the quantity.
    CostInputs printed = builtInBox();
    printed.prnform = QStringLiteral("4500");
    printed.prn = QStringLiteral("0.02");
    printed.prnsqr = QStringLiteral("600");
    printed.numitems = 2;
    printed.delivery = QStringLiteral("7000");
    PackingInputs packing;
    packing.batch = QStringLiteral("25");
    packing.quantity = QStringLiteral("16");
    expectSameAsByHand(printed, packing, { 1, 399, 401, 7777, 250000 });
}

TEST(QuantityBreaks, PackingCostIsThePackingWindowsForEachQuantityNotOneOrderSpread)
{
    // 1 800 boxes on a pallet: 500 boxes take one pallet, 20 000 take twelve.
    const auto rows = calculateQuantityBreaks(builtInBox(), PackingInputs {}, { 500, 20000 });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].packing.palletCount, QStringLiteral("1"));
    EXPECT_EQ(rows[1].packing.palletCount, QStringLiteral("12"));
    ASSERT_TRUE(rows[0].packingCost && rows[1].packingCost);
    EXPECT_DOUBLE_EQ(*rows[1].packingCost, 12 * *rows[0].packingCost);
}

TEST(QuantityBreaks, BuiltInBoxAtFiveHundredAndTwentyThousandByHand)
{
    // With the main window's fixed packing cost of the order (3 000) the box
    // costs 18.55 at 500 and 12.70 at 20 000 (6.00 and 0.15 of packing an
    // item). The packing window prices each order itself: one pallet at
    // 500 + 10 × 50 + 4 × 20 + 20 × 7 = 1 220 for 500 boxes (2.44 an item),
    // twelve (14 640) for 20 000 (0.73): 18.55 − 6 + 2.44 = 14.99 and
    // 12.70 − 0.15 + 0.73 = 13.28.
    CostInputs box = builtInBox();
    CostHooks hooks;
    box.order = QStringLiteral("500");
    EXPECT_EQ(calculateCost(box, hooks).boxTotal, QStringLiteral("18.55"));
    box.order = QStringLiteral("20000");
    EXPECT_EQ(calculateCost(box, hooks).boxTotal, QStringLiteral("12.7"));

    const auto rows = calculateQuantityBreaks(builtInBox(), PackingInputs {}, { 500, 20000 });
    ASSERT_TRUE(rows[0].priced() && rows[1].priced());
    EXPECT_EQ(rows[0].cost.packingPerBox, QStringLiteral("2.44"));
    EXPECT_EQ(rows[0].cost.boxTotal, QStringLiteral("14.99"));
    EXPECT_EQ(rows[1].cost.packingPerBox, QStringLiteral("0.73"));
    EXPECT_EQ(rows[1].cost.boxTotal, QStringLiteral("13.28"));
}

TEST(QuantityBreaks, AStoppedRowKeepsItsMessageAndTheOthersStand)
{
    // Packing that cannot be read stops every row at the packing step.
    PackingInputs badPacking;
    badPacking.stretchprice = QStringLiteral("5O");
    const auto stopped = calculateQuantityBreaks(builtInBox(), badPacking, { 500, 1000 });
    ASSERT_EQ(stopped.size(), 2u);
    for (const QuantityBreak& row : stopped) {
        EXPECT_EQ(row.message, calculatePacking(badPacking, QString::number(row.quantity)).message);
        EXPECT_FALSE(row.priced());
        EXPECT_FALSE(row.cost.boxTotal);
    }

    // A box field that cannot be read stops "Расчет" at every quantity with
    // the message it gives when the user presses it.
    CostInputs box = builtInBox();
    box.height = QStringLiteral("abc");
    const auto broken = calculateQuantityBreaks(box, PackingInputs {}, { 500, 1000 });
    for (const QuantityBreak& row : broken) {
        CostHooks hooks;
        EXPECT_EQ(
            row.message, calculateCost(inputsForQuantity(box, row.quantity, *row.packing.costPerOrder), hooks).message);
        EXPECT_TRUE(row.message.has_value());
    }
}

TEST(QuantityBreaks, ListsAreReadOrRefusedNamingTheEntry)
{
    MessageTable::restoreBuiltIn();
    struct Case {
        const char* name;
        QString text;
        std::vector<std::int32_t> quantities;
        std::optional<QString> message;
    };
    const std::vector<Case> cases = {
        { "default list as shown", QStringLiteral("500, 1 000, 3 000, 5 000, 10 000"), { 500, 1000, 3000, 5000, 10000 },
            std::nullopt },
        { "semicolons and lines, trailing comma", QStringLiteral("7;8\r\n9,"), { 7, 8, 9 }, std::nullopt },
        { "no-break digit spaces", QStringLiteral("10\u00A0000"), { 10000 }, std::nullopt },
        { "not a number", QStringLiteral("500, 1к, 3000"), {},
            msg(MsgOfferQuantityNotNumber).arg(QStringLiteral("1к")) },
        { "decimal", QStringLiteral("500.5"), {}, msg(MsgOfferQuantityNotNumber).arg(QStringLiteral("500.5")) },
        { "beyond 32 bits", QStringLiteral("3000000000"), {},
            msg(MsgOfferQuantityNotNumber).arg(QStringLiteral("3000000000")) },
        { "zero", QStringLiteral("500, 0"), {}, msg(MsgOfferQuantityNotPositive).arg(QStringLiteral("0")) },
        { "negative", QStringLiteral("-5"), {}, msg(MsgOfferQuantityNotPositive).arg(QStringLiteral("-5")) },
        { "duplicate written apart", QStringLiteral("1000, 500, 1 000"), {},
            msg(MsgOfferQuantityTwice).arg(QStringLiteral("1 000")) },
        { "thirteen", QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13"), {},
            msg(MsgOfferQuantityTooMany).arg(12).arg(QStringLiteral("13")) },
        { "empty", QStringLiteral(" , "), {}, msg(MsgOfferQuantityNone) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuantityList list = parseQuantityList(c.text);
        EXPECT_EQ(list.quantities, c.quantities);
        EXPECT_EQ(list.message, c.message);
    }
    const QuantityList twelve = parseQuantityList(QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12"));
    EXPECT_EQ(twelve.quantities.size(), 12u);
    EXPECT_EQ(quantityListText(defaultOfferQuantities()), QStringLiteral("500, 1 000, 3 000, 5 000, 10 000"));
    EXPECT_EQ(parseQuantityList(quantityListText({ 1, 999, 1000, 1234567 })).quantities,
        (std::vector<std::int32_t> { 1, 999, 1000, 1234567 }));
}
