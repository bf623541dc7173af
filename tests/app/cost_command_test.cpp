#include "platform/text_file.h"
#include "support/fake_platform.h"
#include "support/run_calc.h"

#include <QJsonArray>
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using kvorlan::test::runCalc;

TEST(CostCommand, DefaultsAsABox)
{
    const auto run = runCalc({QStringLiteral("cost"), QStringLiteral("type=2")});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QJsonObject results = run.json[QStringLiteral("results")].toObject();
    EXPECT_EQ(results[QStringLiteral("orderTotal")].toString(), QStringLiteral("178 640.00"));
    EXPECT_EQ(results[QStringLiteral("boardPerOrderKg")].toString(), QStringLiteral("1 362.82"));
    EXPECT_EQ(results[QStringLiteral("blanksPerSheet")].toString(), QStringLiteral("6"));
    EXPECT_EQ(results.size(), 15);
    const QJsonObject warnings = run.json[QStringLiteral("warnings")].toObject();
    EXPECT_TRUE(warnings[QStringLiteral("blankWidth")].toBool());
    EXPECT_FALSE(warnings[QStringLiteral("flapDistance")].toBool());
    EXPECT_TRUE(warnings[QStringLiteral("boxWidth")].toBool());
    EXPECT_EQ(run.json[QStringLiteral("dieRunsShown")].toBool(true), false);
    EXPECT_EQ(run.json[QStringLiteral("totalCaption")].toString(), QStringLiteral("Итого стоимость гофроящика:"));
    EXPECT_EQ(run.json[QStringLiteral("type")].toInt(), 2);
    EXPECT_TRUE(run.json[QStringLiteral("message")].isNull());
}

TEST(CostCommand, StopsWithTheMessageAndKeepsWhatWasWritten)
{
    const auto run = runCalc({QStringLiteral("cost"), QStringLiteral("height="), QStringLiteral("type=2"),
                              QStringLiteral("numitems=150"), QStringLiteral("price=abc")});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.json[QStringLiteral("type")].toInt(), 0);
    EXPECT_EQ(run.json[QStringLiteral("message")].toString(), QStringLiteral("'abc' is not a valid floating point value"));
    EXPECT_EQ(run.json[QStringLiteral("results")].toObject().keys(),
              (QStringList{QStringLiteral("deliveryPerBox"), QStringLiteral("dieRuns"), QStringLiteral("packingPerBox"),
                           QStringLiteral("printingPerBox")}));
}

TEST(CostCommand, UsageErrors)
{
    for (const char* bad : {"colour=red", "length"}) {
        const auto run = runCalc({QStringLiteral("cost"), QString::fromUtf8(bad)});
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_FALSE(run.standardError.isEmpty()) << bad;
        EXPECT_TRUE(run.standardOutput.isEmpty()) << bad;
    }
}

TEST(CostCommand, KindSwitchLooksUpThePriceListOfTheCurrentDirectory)
{
    const QString dir = kvorlan::test::fakePlatform().currentDir;
    ASSERT_TRUE(kvorlan::writeTextLines(dir + QStringLiteral("/prlist.txt"), {QStringLiteral("В Т21 100")}));
    const auto run = runCalc({QStringLiteral("cost"), QStringLiteral("type=2"), QStringLiteral("height=")}, dir);
    ASSERT_EQ(run.exitCode, 0);
    // 300 x 200 sheet at 100 per m2: 6.00 without waste.
    EXPECT_EQ(run.json[QStringLiteral("results")].toObject()[QStringLiteral("boardCostNet")].toString(), QStringLiteral("6"));
    EXPECT_EQ(run.json[QStringLiteral("type")].toInt(), 0);
}
