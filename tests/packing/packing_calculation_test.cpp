#include "packing/packing_calculation.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using kvorlan::calculatePacking;
using kvorlan::PackingInputs;
using kvorlan::PackingResults;

namespace {

struct Case {
    const char* name;
    PackingInputs inputs;
    const char* order;
    const char* pallets;
    const char* perPallet;
    const char* perOrder;
};

PackingInputs with(std::initializer_list<std::pair<QString PackingInputs::*, const char*>> changes)
{
    PackingInputs in;
    for (const auto& [member, text] : changes)
        in.*member = QString::fromUtf8(text);
    return in;
}

} // namespace

TEST(PackingCalculation, WorkedCases)
{
    const PackingInputs zeroUse = with({ { &PackingInputs::batch, "0" }, { &PackingInputs::stretch, "0" },
        { &PackingInputs::corners, "0" }, { &PackingInputs::strip, "0" }, { &PackingInputs::quantity, "0" } });
    const Case cases[] = {
        { "order14000", {}, "14000", "8", "1220", "9760" },
        { "exactlyFull14400", {}, "14400", "8", "1220", "9760" },
        { "oneBoxMore14401", {}, "14401", "9", "1220", "10980" },
        { "halfCentsToEven",
            with({ { &PackingInputs::pallete, "10.125" }, { &PackingInputs::stretch, "0" },
                { &PackingInputs::corners, "0" }, { &PackingInputs::strip, "0" } }),
            "5400", "3", "10.12", "30.38" },
        { "batchZeroText", with({ { &PackingInputs::batch, "0" } }), "14000", "0", "1220", "0" },
        { "quantityZeroText", with({ { &PackingInputs::quantity, "0" } }), "14000", "0", "1220", "0" },
        { "afterResetOnlyThePallet", zeroUse, "14000", "0", "500", "0" },
        { "spacesInDecimals", with({ { &PackingInputs::pallete, "1 000.5" } }), "1800", "1", "1720.5", "1720.5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PackingResults r = calculatePacking(c.inputs, QString::fromUtf8(c.order));
        EXPECT_FALSE(r.message.has_value()) << r.message.value_or(QString()).toStdString();
        EXPECT_EQ(r.palletCount, QString::fromUtf8(c.pallets));
        EXPECT_EQ(r.costPerPallet, QString::fromUtf8(c.perPallet));
        EXPECT_EQ(r.costPerOrder, QString::fromUtf8(c.perOrder));
    }
}

TEST(PackingCalculation, StopsAtTheFirstBadTextKeepingWhatWasWritten)
{
    // A bad order quantity: nothing is written.
    PackingResults r = calculatePacking({}, QStringLiteral("14 000"));
    EXPECT_EQ(r.message, QStringLiteral("'14 000' is not a valid integer value"));
    EXPECT_FALSE(r.palletCount.has_value());

    // A decimal in a whole-number entry stops before the pallet count.
    r = calculatePacking(with({ { &PackingInputs::quantity, "60.5" } }), QStringLiteral("14000"));
    EXPECT_EQ(r.message, QStringLiteral("'60.5' is not a valid integer value"));
    EXPECT_FALSE(r.palletCount.has_value());

    // The pallet count is written before the first decimal entry is read, and
    // entries are read in order: stretchprice before the later bad strip.
    r = calculatePacking(
        with({ { &PackingInputs::stretchprice, "abc" }, { &PackingInputs::strip, "" } }), QStringLiteral("14000"));
    EXPECT_EQ(r.palletCount, QStringLiteral("8"));
    EXPECT_EQ(r.message, QStringLiteral("'abc' is not a valid floating point value"));
    EXPECT_FALSE(r.costPerPallet.has_value());
    EXPECT_FALSE(r.costPerOrder.has_value());
}

TEST(PackingCalculation, PackCountsReadingAsZeroStopWithDivisionByZero)
{
    for (const auto& [batch, quantity] :
        { std::pair { "00", "60" }, std::pair { "30", "00" }, std::pair { " 0", "-0" } }) {
        SCOPED_TRACE(batch);
        const PackingResults r
            = calculatePacking(with({ { &PackingInputs::batch, batch }, { &PackingInputs::quantity, quantity } }),
                QStringLiteral("14000"));
        ASSERT_TRUE(r.message.has_value());
        EXPECT_TRUE(r.message->startsWith(QStringLiteral("Division by zero"))) << r.message->toStdString();
        EXPECT_FALSE(r.palletCount.has_value());
        EXPECT_FALSE(r.costPerPallet.has_value());
    }
}

TEST(PackingCalculation, LargePackCountsDoNotOverflow)
{
    // 100000 × 100000 boxes on a pallet is more than a 32-bit product holds.
    const PackingResults r
        = calculatePacking(with({ { &PackingInputs::batch, "100000" }, { &PackingInputs::quantity, "100000" } }),
            QStringLiteral("2147483647"));
    EXPECT_EQ(r.palletCount, QStringLiteral("1"));
    EXPECT_EQ(r.costPerOrder, QStringLiteral("1220"));
}
