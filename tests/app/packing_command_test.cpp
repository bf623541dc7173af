#include "support/run_calc.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using kvorlan::test::runCalc;

TEST(PackingCommand, PrintsTheThreeResults)
{
    const auto run = runCalc({ QStringLiteral("packing"), QStringLiteral("order=14400") });
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(run.json[QStringLiteral("palletCount")].toString(), QStringLiteral("8"));
    EXPECT_EQ(run.json[QStringLiteral("costPerPallet")].toString(), QStringLiteral("1220"));
    EXPECT_EQ(run.json[QStringLiteral("costPerOrder")].toString(), QStringLiteral("9760"));
    EXPECT_TRUE(run.json[QStringLiteral("message")].isNull());

    const auto rounded
        = runCalc({ QStringLiteral("packing"), QStringLiteral("pallete=10.125"), QStringLiteral("stretch=0"),
            QStringLiteral("corners=0"), QStringLiteral("strip=0"), QStringLiteral("order=5400") });
    EXPECT_EQ(rounded.json[QStringLiteral("costPerPallet")].toString(), QStringLiteral("10.12"));
    EXPECT_EQ(rounded.json[QStringLiteral("costPerOrder")].toString(), QStringLiteral("30.38"));
}

TEST(PackingCommand, AStoppedRunShowsWhatWasWrittenAndTheMessage)
{
    const auto run = runCalc({ QStringLiteral("packing"), QStringLiteral("cornerprice=x") });
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.json[QStringLiteral("palletCount")].toString(), QStringLiteral("8"));
    EXPECT_TRUE(run.json[QStringLiteral("costPerPallet")].isNull());
    EXPECT_TRUE(run.json[QStringLiteral("costPerOrder")].isNull());
    EXPECT_EQ(
        run.json[QStringLiteral("message")].toString(), QStringLiteral("'x' is not a valid floating point value"));

    const auto zero = runCalc({ QStringLiteral("packing"), QStringLiteral("batch=00") });
    EXPECT_TRUE(zero.json[QStringLiteral("palletCount")].isNull());
    EXPECT_TRUE(zero.json[QStringLiteral("message")].toString().startsWith(QStringLiteral("Division by zero")));
}

TEST(PackingCommand, UnknownNameIsAUsageError)
{
    const auto run = runCalc({ QStringLiteral("packing"), QStringLiteral("height=3") });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.standardOutput.isEmpty());
}
