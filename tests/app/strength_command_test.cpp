// kvorlan-calc cost ... boxMass=KG stack=N: the stacking-strength check of the
// costed box in the JSON.
#include "platform/text_file.h"
#include "settings/settings_file.h"
#include "strength/box_strength.h"
#include "support/fake_platform.h"
#include "support/qt_printers.h"
#include "support/run_calc.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using kvorlan::test::fakePlatform;
using kvorlan::test::runCalc;

namespace {

QStringList args(std::initializer_list<const char*> list)
{
    QStringList out { QStringLiteral("cost") };
    for (const char* a : list)
        out.append(QString::fromUtf8(a));
    return out;
}

} // namespace

TEST(StrengthCommand, AddsTheStrengthObjectWithExactlyItsKeys)
{
    // The SI worked example's box, six high with 10 kg each, 10 days at 50 %.
    const auto run = runCalc(args({ "type=2", "length=400", "width=300", "height=300", "gofr=4", "grade=3",
        "boxMass=10", "stack=6", "storageDays=10", "thickness=4" }));
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QJsonObject s = run.json[QStringLiteral("strength")].toObject();
    EXPECT_EQ(s.keys(),
        (QStringList { "caution", "cheapestGrade", "ect", "holds", "loadRatio", "margin", "perimeter", "predicted",
            "required", "thickness", "unpricedGrades" }));
    EXPECT_DOUBLE_EQ(s["ect"].toDouble(), 4.6);
    EXPECT_DOUBLE_EQ(s["thickness"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(s["perimeter"].toDouble(), 1400);
    EXPECT_NEAR(s["predicted"].toDouble(), 2020.6446551534, 1e-9);
    EXPECT_NEAR(s["required"].toDouble(), 5 * 10 * 9.80665 / 0.63, 1e-9);
    EXPECT_TRUE(s["holds"].toBool());
    EXPECT_NEAR(s["margin"].toDouble(), 2020.6446551534 / (5 * 10 * 9.80665 / 0.63), 1e-12);
    EXPECT_NEAR(s["loadRatio"].toDouble(), 2020.6446551534 / (5 * 10 * 9.80665), 1e-12);
    // No price list: no grade is priced, each that holds is named.
    EXPECT_TRUE(s["cheapestGrade"].isNull());
    EXPECT_EQ(s["unpricedGrades"].toArray().toVariantList(),
        QVariantList({ QStringLiteral("Т21"), QStringLiteral("Т22"), QStringLiteral("Т23"), QStringLiteral("Т24") }));
    // The example's 4 mm is thicker than profile В's usual board.
    EXPECT_EQ(s["caution"].toString(), kvorlan::thicknessCautionText(4, 0));
    EXPECT_TRUE(run.json[QStringLiteral("strengthMessage")].isNull());
    // The costing is what it was.
    EXPECT_EQ(run.json[QStringLiteral("results")].toObject().size(), 15);
    EXPECT_TRUE(run.json[QStringLiteral("message")].isNull());
}

TEST(StrengthCommand, NoStrengthInputNoStrengthObject)
{
    const auto run = runCalc(args({ "type=2" }));
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.json.contains(QStringLiteral("strength")));
    EXPECT_FALSE(run.json.contains(QStringLiteral("strengthMessage")));
}

TEST(StrengthCommand, CautionNoGradeAndThePriceListOfTheCurrentDirectory)
{
    const QString dir = fakePlatform().currentDir;
    ASSERT_TRUE(kvorlan::writeTextLines(dir + QStringLiteral("/prlist.txt"),
        { QStringLiteral("В Т22 41"), QStringLiteral("В Т23 38.5"), QStringLiteral("В Т24 45") }));
    // The program's default box is squat (100 mm high, 1000 mm around).
    const auto light = runCalc(args({ "type=2", "boxmass=2", "stack=5" }), dir);
    ASSERT_EQ(light.exitCode, 0) << light.standardError.constData();
    const QJsonObject s = light.json[QStringLiteral("strength")].toObject();
    EXPECT_EQ(s["caution"].toString(), kvorlan::squatCautionText());
    // Every grade holds; only the priced ones compete, Т21 is named apart.
    EXPECT_EQ(s["cheapestGrade"].toString(), QStringLiteral("Т23"));
    EXPECT_EQ(s["unpricedGrades"].toArray().toVariantList(), QVariantList({ QStringLiteral("Т21") }));
    EXPECT_DOUBLE_EQ(s["thickness"].toDouble(), 3); // profile В's usual thickness

    // 7 kg, 7 high, 90 days at 70 %: 6 · 7 · g / (0.55 · 0.8) = 936.1 N; Т21
    // (707.3 N) fails, Т22 (964.5 N), Т23 and Т24 hold, Т23 is the cheapest.
    const auto priced = runCalc(args({ "type=2", "boxMass=7", "stack=7", "storageDays=90", "humidity=70" }), dir);
    EXPECT_EQ(priced.json[QStringLiteral("strength")].toObject()["cheapestGrade"].toString(), QStringLiteral("Т23"));

    // Profile С brings its own usual thickness; one typed with a comma is read.
    const auto c = runCalc(args({ "type=2", "profile=1", "boxMass=2", "stack=5" }), dir);
    EXPECT_DOUBLE_EQ(c.json[QStringLiteral("strength")].toObject()["thickness"].toDouble(), 4);
    const auto typed = runCalc(args({ "type=2", "boxMass=2", "stack=5", "thickness=3,25" }), dir);
    EXPECT_DOUBLE_EQ(typed.json[QStringLiteral("strength")].toObject()["thickness"].toDouble(), 3.25);

    const auto heavy = runCalc(args({ "type=2", "boxMass=40", "stackHeight=1200" }), dir);
    const QJsonObject h = heavy.json[QStringLiteral("strength")].toObject();
    EXPECT_FALSE(h["holds"].toBool(true));
    EXPECT_TRUE(h["cheapestGrade"].isNull());
    EXPECT_LT(h["margin"].toDouble(), 1);
}

TEST(StrengthCommand, BadInputGivesTheMessageAndNoVerdict)
{
    for (const auto& [argument, message] : std::initializer_list<std::pair<const char*, const char*>> {
             { "boxMass=", "'' is not a valid floating point value" },
             { "boxMass=-3", "'-3' is not a valid floating point value" },
             { "stack=0", "'0' is not a valid integer value" },
             { "humidity=abc", "'abc' is not a valid floating point value" },
         }) {
        const auto run = runCalc(args({ "type=2", argument }));
        ASSERT_EQ(run.exitCode, 0) << argument;
        EXPECT_TRUE(run.json.contains(QStringLiteral("strength"))) << argument;
        EXPECT_TRUE(run.json[QStringLiteral("strength")].isNull()) << argument;
        EXPECT_EQ(run.json[QStringLiteral("strengthMessage")].toString(), QString::fromUtf8(message)) << argument;
    }
    // A box without height becomes a sheet in the costing: no strength for it.
    const auto sheet = runCalc(args({ "type=2", "height=", "boxMass=5" }));
    EXPECT_EQ(sheet.json[QStringLiteral("strengthMessage")].toString(),
        QStringLiteral("Прочность на сжатие считается для ящика: укажите высоту ящика."));
    EXPECT_EQ(runCalc(args({ "stacking=column" })).exitCode, 2);
}

TEST(StrengthCommand, StartsFromTheSectionOfASettingsFile)
{
    kvorlan::SettingsData data;
    data.cost.type = 2;
    data.strength.boxmass = QStringLiteral("abc");
    const QString path = fakePlatform().currentDir + QStringLiteral("/saved.txt");
    ASSERT_TRUE(kvorlan::writeFileAtomically(path, kvorlan::settingsFileBytes(data)));
    const auto saved
        = runCalc({ QStringLiteral("cost"), QStringLiteral("--settings"), path, QStringLiteral("stack=3") });
    EXPECT_EQ(saved.json[QStringLiteral("strengthMessage")].toString(),
        QStringLiteral("'abc' is not a valid floating point value"));
    const auto typed
        = runCalc({ QStringLiteral("cost"), QStringLiteral("--settings"), path, QStringLiteral("boxMass=1") });
    EXPECT_TRUE(typed.json[QStringLiteral("strength")].toObject()["holds"].toBool());
}
