#include "support/run_calc.h"

#include "support/fake_platform.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <gtest/gtest.h>

using kvorlan::test::runCalc;

TEST(PalletCommand, BoxToPackToPlanWithTheScheme)
{
    const QString png = QDir(kvorlan::platform().currentDirectory()).filePath(QStringLiteral("scheme.png"));
    const auto run = runCalc({ QStringLiteral("pallet"), QStringLiteral("boxLength=300"),
        QStringLiteral("boxWidth=200"), QStringLiteral("boxHeight=100"), QStringLiteral("boxesPerPack=10"),
        QStringLiteral("boxes=1000"), QStringLiteral("maxHeight=1000"), QStringLiteral("--scheme"), png });
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QJsonObject pack = run.json[QStringLiteral("pack")].toObject();
    EXPECT_EQ(pack[QStringLiteral("packLength")].toString(), QStringLiteral("505"));
    EXPECT_EQ(pack[QStringLiteral("packWidth")].toString(), QStringLiteral("306"));
    EXPECT_EQ(pack[QStringLiteral("packHeight")].toString(), QStringLiteral("62"));
    EXPECT_EQ(pack[QStringLiteral("packs")].toString(), QStringLiteral("100"));
    const QJsonObject plan = run.json[QStringLiteral("plan")].toObject();
    EXPECT_EQ(plan.size(), 11);
    EXPECT_EQ(plan[QStringLiteral("availableHeight")].toDouble(), 1000);
    const qint64 total = plan[QStringLiteral("totalPacks")].toInteger();
    const qint64 perLayer = plan[QStringLiteral("packsPerLayer")].toInteger();
    EXPECT_EQ(total, perLayer * (1000 / 62));
    const QJsonArray lines = run.json[QStringLiteral("lines")].toArray();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0).toString(), QStringLiteral("Всего в укладке %1 пачек").arg(total));
    EXPECT_TRUE(lines.at(3).toString().startsWith(QStringLiteral("Количество поддонов:: ")));
    EXPECT_TRUE(run.json[QStringLiteral("message")].isNull());

    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(417, 564));
    // The text in the top left corner, yellow packs in the middle.
    bool dark = false;
    for (int x = 5; x < 60 && !dark; ++x)
        dark = qGray(image.pixel(x, 7)) < 128;
    EXPECT_TRUE(dark);
    EXPECT_NE(image.pixel(208, 282), qRgb(255, 255, 255));
}

TEST(PalletCommand, FortyPacksAndExchange)
{
    const auto forty = runCalc({ QStringLiteral("pallet"), QStringLiteral("packLength=400"),
        QStringLiteral("packWidth=300"), QStringLiteral("packHeight=200"), QStringLiteral("maxHeight=1000") });
    ASSERT_EQ(forty.exitCode, 0);
    EXPECT_EQ(forty.json[QStringLiteral("lines")].toArray().size(), 3);
    EXPECT_EQ(forty.json[QStringLiteral("lines")].toArray().at(1).toString(), QStringLiteral("5 слоёв по 8 пачек"));
    EXPECT_TRUE(forty.json[QStringLiteral("pack")].toObject().isEmpty());

    const auto turned = runCalc({ QStringLiteral("pallet"), QStringLiteral("packLength=210"),
        QStringLiteral("packWidth=150"), QStringLiteral("packHeight=200"), QStringLiteral("palletLength=800"),
        QStringLiteral("palletWidth=1200"), QStringLiteral("maxHeight=1000"), QStringLiteral("overhangLengthMax=20"),
        QStringLiteral("overhangWidthMax=10") });
    const QJsonObject plan = turned.json[QStringLiteral("plan")].toObject();
    EXPECT_TRUE(plan[QStringLiteral("exchanged")].toBool());
    EXPECT_EQ(plan[QStringLiteral("overhangWidth")].toInt(), 10);
    EXPECT_EQ(plan[QStringLiteral("totalPacks")].toInt(), 150);
}

TEST(PalletCommand, MessagesAndUsage)
{
    const auto bad = runCalc({ QStringLiteral("pallet"), QStringLiteral("packLength=400"),
        QStringLiteral("packWidth=300"), QStringLiteral("packHeight=200"), QStringLiteral("palletLength=12OO") });
    ASSERT_EQ(bad.exitCode, 0);
    EXPECT_EQ(
        bad.json[QStringLiteral("message")].toString(), QStringLiteral("'12OO' is not a valid floating point value"));
    EXPECT_TRUE(bad.json[QStringLiteral("plan")].isNull());

    const auto badBox = runCalc({ QStringLiteral("pallet"), QStringLiteral("boxLength=3x"),
        QStringLiteral("boxWidth=2"), QStringLiteral("boxHeight=1") });
    EXPECT_EQ(badBox.json[QStringLiteral("message")].toString(), QStringLiteral("'3x' is not a valid integer value"));

    for (const char* usage : { "includePallet=yes", "colour=red", "--scheme" }) {
        const auto run = runCalc({ QStringLiteral("pallet"), QString::fromUtf8(usage) });
        EXPECT_EQ(run.exitCode, 2) << usage;
        EXPECT_TRUE(run.standardOutput.isEmpty()) << usage;
    }
}

TEST(PalletCommand, BestPatternAddsThePlacedPacks)
{
    const QStringList load { QStringLiteral("pallet"), QStringLiteral("packLength=210"),
        QStringLiteral("packWidth=130"), QStringLiteral("packHeight=100"), QStringLiteral("palletLength=1165"),
        QStringLiteral("palletWidth=1165"), QStringLiteral("maxHeight=1000") };
    const auto plain = runCalc(load);
    ASSERT_EQ(plain.exitCode, 0) << plain.standardError.constData();
    const QJsonObject plainPlan = plain.json[QStringLiteral("plan")].toObject();
    EXPECT_EQ(plainPlan[QStringLiteral("packsPerLayer")].toInteger(), 44);
    EXPECT_FALSE(plainPlan.contains(QStringLiteral("packs")));

    const auto best = runCalc(load + QStringList { QStringLiteral("bestPattern=1") });
    ASSERT_EQ(best.exitCode, 0) << best.standardError.constData();
    const QJsonObject plan = best.json[QStringLiteral("plan")].toObject();
    EXPECT_EQ(plan[QStringLiteral("packsPerLayer")].toInteger(), 48);
    EXPECT_EQ(plan[QStringLiteral("totalPacks")].toInteger(), 480);
    EXPECT_TRUE(plan[QStringLiteral("provenOptimal")].toBool());
    const QJsonArray packs = plan[QStringLiteral("packs")].toArray();
    ASSERT_EQ(packs.size(), 48);
    qint64 area = 0;
    for (const QJsonValue& value : packs) {
        const QJsonObject p = value.toObject();
        const qint64 x = p[QStringLiteral("x")].toInteger(), y = p[QStringLiteral("y")].toInteger();
        const qint64 l = p[QStringLiteral("length")].toInteger(), w = p[QStringLiteral("width")].toInteger();
        EXPECT_TRUE((l == 210 && w == 130) || (l == 130 && w == 210));
        EXPECT_TRUE(x >= 0 && y >= 0 && x + l <= 1165 && y + w <= 1165);
        area += l * w;
    }
    EXPECT_EQ(area, 48 * 210 * 130);
    const QJsonArray lines = best.json[QStringLiteral("lines")].toArray();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(1).toString(), QStringLiteral("10 слоёв по 48 пачек"));
    EXPECT_EQ(lines.at(3).toString(), QStringLiteral("Найденная раскладка: 48 пачек в слое; больше не поместится"));

    const auto bad = runCalc(load + QStringList { QStringLiteral("bestPattern=yes") });
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.standardError.contains("bestPattern must be 0 or 1"));
}
