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
