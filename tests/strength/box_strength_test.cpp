#include "strength/box_strength.h"

#include "platform/failure.h"

#include "support/qt_printers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace kvorlan;

namespace {

constexpr double kNewtonsPerPoundForce = 4.4482216152605;
constexpr double kMmPerInch = 25.4;

// ECT in lbf/in → kN/m (= N/mm).
double ectFromPoundsPerInch(double lbfPerIn) { return lbfPerIn * kNewtonsPerPoundForce / kMmPerInch; }

// The box of the SI example: 400 × 300 × 300 mm (its 4 mm board in the load).
CostInputs exampleBox(int profile = 0, int grade = 3)
{
    CostInputs box;
    box.length = QStringLiteral("400");
    box.width = QStringLiteral("300");
    box.height = QStringLiteral("300");
    box.gofr = QStringLiteral("9"); // the costing's flute field: not the board's thickness
    box.profile = profile;
    box.grade = grade;
    return box;
}

StrengthInputs loadOf(const char* mass, const char* stack)
{
    StrengthInputs in;
    in.boxmass = QString::fromLatin1(mass);
    in.stack = QString::fromLatin1(stack);
    in.thickness = QStringLiteral("4");
    return in;
}

} // namespace

// Published worked examples, each in its own units and converted into the
// other system: the constant is the same 5.87 in both because the units agree.
TEST(McKeeFormula, WorkedExampleInInchPoundUnits)
{
    // ECT 32 lb/in, caliper 0.16 in, 16 × 12 in box: "about 562 lb".
    const double lbf = mckeeBoxCompression(32, 0.16, 2 * (16 + 12));
    EXPECT_EQ(std::lround(lbf), 562);

    // The same box in SI: 5.604 kN/m, 4.064 mm, 1422.4 mm perimeter.
    const double newtons = mckeeBoxCompression(ectFromPoundsPerInch(32), 0.16 * kMmPerInch, 56 * kMmPerInch);
    EXPECT_EQ(std::lround(newtons / kNewtonsPerPoundForce), 562);
    EXPECT_NEAR(newtons, lbf * kNewtonsPerPoundForce, 1e-9);
}

TEST(McKeeFormula, WorkedExampleInSiUnits)
{
    // ECT 4.6 kN/m, t = 4 mm, 400 × 300 mm box: "BCT ≈ 2 020 N ≈ 206 kgf".
    const double newtons = mckeeBoxCompression(4.6, 4, 2 * (400 + 300));
    EXPECT_EQ(std::lround(newtons / 10) * 10, 2020);
    EXPECT_EQ(std::lround(newtons / kStandardGravity), 206);

    // The same box in inch-pound units gives the same force.
    const double ectLbfPerIn = 4.6 * kMmPerInch / kNewtonsPerPoundForce;
    const double lbf = mckeeBoxCompression(ectLbfPerIn, 4 / kMmPerInch, 1400 / kMmPerInch);
    EXPECT_NEAR(lbf * kNewtonsPerPoundForce, newtons, 1e-9);
}

TEST(StorageShares, RowsOfTheTablesAndTheHarsherRowBetweenThem)
{
    const std::map<double, double> time = { { 1, 0.63 }, { 10, 0.63 }, { 10.5, 0.60 }, { 30, 0.60 }, { 31, 0.55 },
        { 90, 0.55 }, { 91, 0.50 }, { 180, 0.50 }, { 365, 0.50 } };
    for (const auto& [days, share] : time)
        EXPECT_DOUBLE_EQ(storageTimeFactor(days), share) << days << " days";
    const std::map<double, double> humidity = { { 20, 1.0 }, { 50, 1.0 }, { 55, 0.9 }, { 60, 0.9 }, { 70, 0.8 },
        { 75, 0.68 }, { 80, 0.68 }, { 85, 0.48 }, { 90, 0.48 }, { 95, 0.15 }, { 100, 0.15 } };
    for (const auto& [percent, share] : humidity)
        EXPECT_DOUBLE_EQ(humidityFactor(percent), share) << percent << " %";
    EXPECT_DOUBLE_EQ(stackingFactor(0), 1.0);
    EXPECT_DOUBLE_EQ(stackingFactor(1), 0.5);
    EXPECT_DOUBLE_EQ(palletFactor(0), 1.0);
    EXPECT_DOUBLE_EQ(palletFactor(1), 0.7);
}

TEST(CheckStrength, BoxOfTheSiExampleUnderAStack)
{
    // 10 kg boxes six high: the bottom one carries five, 490.33 N; 30 days
    // (0.60) at 80 % (0.68), interlocked (0.5) over a pallet gap (0.7).
    StrengthInputs load = loadOf("10", "6");
    load.storagedays = QStringLiteral("30");
    load.humidity = QStringLiteral("80");
    load.stacking = 1;
    load.pallet = 1;
    const auto r = checkStrength(exampleBox(), load, EctTable::defaults(), nullptr);
    ASSERT_FALSE(r.message) << r.message->toStdString();
    EXPECT_DOUBLE_EQ(r.ect, 4.6);
    EXPECT_DOUBLE_EQ(r.thickness, 4);
    EXPECT_DOUBLE_EQ(r.perimeter, 1400);
    EXPECT_EQ(r.boxesInStack, 6);
    EXPECT_NEAR(r.load, 5 * 10 * 9.80665, 1e-9);
    EXPECT_NEAR(r.keptShare, 0.60 * 0.68 * 0.5 * 0.7, 1e-12);
    EXPECT_NEAR(r.required, 490.3325 / 0.1428, 1e-6);
    EXPECT_NEAR(r.predicted, 2020.6446551534, 1e-9);
    EXPECT_FALSE(r.holds);
    EXPECT_NEAR(*r.margin, 2020.6446551534 / (490.3325 / 0.1428), 1e-12);
    // Beside the margin: the strength over the load the bottom box carries.
    EXPECT_NEAR(*r.loadRatio, 2020.6446551534 / 490.3325, 1e-12);
    EXPECT_FALSE(r.cheapestGrade);
    // 4 mm is thicker than profile В's usual board: the one caution.
    EXPECT_TRUE(r.cautions.thickness);
    EXPECT_FALSE(r.cautions.squat || r.cautions.tall || r.cautions.longStorage);
}

TEST(CheckStrength, StackGivenByItsHeightCountsTheBoxesThatFit)
{
    StrengthInputs load = loadOf("10", "99");
    load.stackby = 1;
    load.stackheight = QStringLiteral("1799"); // five boxes of 300 mm and a part of a sixth
    const auto r = checkStrength(exampleBox(), load, EctTable::defaults(), nullptr);
    ASSERT_FALSE(r.message);
    EXPECT_EQ(r.boxesInStack, 5);
    EXPECT_NEAR(r.load, 4 * 10 * 9.80665, 1e-9);

    load.stackheight = QStringLiteral("299");
    EXPECT_EQ(checkStrength(exampleBox(), load, EctTable::defaults(), nullptr).message,
        QStringLiteral("Высота штабеля 299 мм меньше высоты ящика 300 мм."));
}

TEST(CheckStrength, SingleBoxCarriesNothingAndHoldsWithoutAMargin)
{
    const auto r = checkStrength(exampleBox(0, 0), loadOf("25", "1"), EctTable::defaults(), nullptr);
    ASSERT_FALSE(r.message);
    EXPECT_EQ(r.required, 0);
    EXPECT_TRUE(r.holds);
    EXPECT_FALSE(r.margin);
    EXPECT_FALSE(r.loadRatio);
    // No price list: nothing is priced, so no grade is called the cheapest.
    EXPECT_EQ(r.cheapestGrade, std::nullopt);
    EXPECT_EQ(r.unpricedHolding(), (QList<int> { 0, 1, 2, 3 }));
}

// The cheapest grade of the current profile that holds, among the priced
// ones. The required strength is set by the mass: 6 boxes high, 10 days,
// 50 %, columns: required = 5 · m · g / 0.63 = m · 77.83 N. With the built-in
// table and the example box the grades carry 966.4 (Т21), 1317.8 (Т22),
// 1669.2 (Т23) and 2020.6 N (Т24).
struct CheapestCase {
    const char* name;
    const char* mass;
    std::optional<QStringList> priceList; // its lines; none: no prlist.txt
    std::optional<int> cheapest;
    QList<int> unpriced; // grades that hold without a price
    QList<int> unreadable; // grades that hold with a price that does not read
};

class CheapestGrade : public testing::TestWithParam<CheapestCase> { };

TEST_P(CheapestGrade, IsChosenFromThePricedGradesThatHold)
{
    const CheapestCase& c = GetParam();
    StrengthInputs load = loadOf(c.mass, "6");
    load.storagedays = QStringLiteral("10");
    const PriceListSource prices = [&c] { return c.priceList; };
    const auto r = checkStrength(exampleBox(0, 0), load, EctTable::defaults(), prices);
    ASSERT_FALSE(r.message);
    EXPECT_EQ(r.cheapestGrade, c.cheapest);
    EXPECT_EQ(r.unpricedHolding(), c.unpriced);
    EXPECT_EQ(r.unreadableHolding(), c.unreadable);
    for (int g = 0; g < EctTable::Grades; ++g)
        EXPECT_EQ(r.grades[size_t(g)].holds, r.grades[size_t(g)].predicted >= r.required);
}

const QStringList kRisingPrices = { "В Т21 30", "В Т22 33", "В Т23 36.5", "В Т24 41" };

INSTANTIATE_TEST_SUITE_P(Table, CheapestGrade,
    testing::Values(
        // 13 kg: 1011.8 N, Т21 fails, Т22 holds.
        CheapestCase { "NoPriceListPricesNothing", "13", std::nullopt, std::nullopt, { 1, 2, 3 }, {} },
        CheapestCase { "EmptyPriceListPricesNothing", "5", QStringList(), std::nullopt, { 0, 1, 2, 3 }, {} },
        // 20 kg: 1556.6 N, only Т23 and Т24 hold.
        CheapestCase { "PricesRisingWithTheGrade", "20", kRisingPrices, 2, {}, {} },
        CheapestCase { "PlantSellsTheHigherGradeCheaper", "20", QStringList { "В Т23 36.5", "В Т24 35.9" }, 3, {}, {} },
        CheapestCase { "EqualPricesTakeTheLowerGrade", "20", QStringList { "В Т23 36", "В Т24 36" }, 2, {}, {} },
        CheapestCase { "PriceWithASpaceReadsAsANumber", "20", QStringList { "В Т23 1 200", "В Т24 999" }, 3, {}, {} },
        CheapestCase { "PriceWithADecimalComma", "20", QStringList { "В Т23 36,5", "В Т24 36.4" }, 3, {}, {} },
        CheapestCase {
            "CommaPriceCheaperThanAPointPrice", "20", QStringList { "В Т23 35,9", "В Т24 36.4" }, 2, {}, {} },
        // A list pricing only Т22 to Т24: Т21, which would hold, is named, not chosen.
        CheapestCase {
            "OnlyPricedGradesCompete", "5", QStringList { "В Т22 33", "В Т23 36.5", "В Т24 41" }, 1, { 0 }, {} },
        CheapestCase { "AnUnpricedGradeThatHoldsIsNamed", "20", QStringList { "В Т24 20" }, 3, { 2 }, {} },
        CheapestCase { "UnreadablePriceIsNamedApart", "20", QStringList { "В Т23 abc", "В Т24 20" }, 3, {}, { 2 } },
        CheapestCase { "ZeroPriceDoesNotRead", "20", QStringList { "В Т23 0", "В Т24 20" }, 3, {}, { 2 } },
        CheapestCase {
            "OtherProfilesPricesDoNotCount", "20", QStringList { "С Т23 99", "С Т24 10" }, std::nullopt, { 2, 3 }, {} },
        // Lines that merely contain the key belong to other boards.
        CheapestCase { "LinesThatMerelyContainTheKeyAreNotTheGrade", "20",
            QStringList { "СВ Т23 5", "В Т231 6", "Картон В Т23 7", "ВТ23 8", "В Т24 41" }, 3, { 2 }, {} },
        CheapestCase { "LeadingSpacesAndTabsAreAllowed", "20", QStringList { "  В Т23\t36", "В Т24 41" }, 2, {}, {} },
        CheapestCase {
            "FirstLineOfTheGradeDecides", "20", QStringList { "В Т23 50", "В Т23 10", "В Т24 41" }, 3, {}, {} },
        // 27 kg: 2101.4 N, above Т24's 2020.6 N.
        CheapestCase { "NoGradeOfThisProfileHolds", "27", kRisingPrices, std::nullopt, {}, {} }),
    [](const testing::TestParamInfo<CheapestCase>& info) { return std::string(info.param.name); });

TEST(CheckStrength, UnreadablePriceListIsReportedAndPricesNothing)
{
    const auto r = checkStrength(exampleBox(0, 0), loadOf("5", "6"), EctTable::defaults(),
        []() -> std::optional<QStringList> { throw ioFailure(QStringLiteral("prlist.txt is too large")); });
    ASSERT_FALSE(r.message);
    EXPECT_EQ(r.priceListMessage, QStringLiteral("prlist.txt is too large"));
    EXPECT_FALSE(r.cheapestGrade);
    EXPECT_EQ(r.unpricedHolding().size(), 4);
}

TEST(CheckStrength, GradesComeFromTheTableRowOfTheCurrentProfile)
{
    EctTable table = EctTable::defaults();
    table.ect[1] = { 3.1, 3.9, 4.7, 5.5 };
    const auto r = checkStrength(exampleBox(1, 2), loadOf("10", "6"), table, [] {
        return std::optional<QStringList>({ "В Т21 1", "С Т21 5" });
    });
    ASSERT_FALSE(r.message);
    EXPECT_DOUBLE_EQ(r.ect, 4.7);
    EXPECT_DOUBLE_EQ(r.grades[0].ect, 3.1);
    EXPECT_DOUBLE_EQ(r.grades[3].predicted, mckeeBoxCompression(5.5, 4, 1400));
    EXPECT_EQ(r.grades[0].price, (GradePrice { GradePrice::State::Priced, QStringLiteral("5"), 5.0 }));
}

TEST(CheckStrength, BoardThicknessIsTheTabsOwnDecimalFieldWithACautionOutsideTheProfilesRange)
{
    struct Case {
        int profile;
        const char* thickness;
        double read;
        bool caution;
    };
    const Case cases[] = {
        { 0, "3", 3.0, false },
        { 0, "2,5", 2.5, false },
        { 0, "2.4", 2.4, true },
        { 0, "3.5", 3.5, false },
        { 0, "3,6", 3.6, true },
        { 0, "4", 4.0, true }, // the old default, wrong for В
        { 1, "4", 4.0, false },
        { 1, "3.4", 3.4, true },
        { 1, "4,8", 4.8, false },
        { 1, "4.9", 4.9, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.thickness) + " mm, profile " + std::to_string(c.profile));
        StrengthInputs load = loadOf("10", "6");
        load.thickness = QString::fromLatin1(c.thickness);
        const auto r = checkStrength(exampleBox(c.profile, 0), load, EctTable::defaults(), nullptr);
        ASSERT_FALSE(r.message);
        EXPECT_DOUBLE_EQ(r.thickness, c.read);
        EXPECT_DOUBLE_EQ(r.predicted, mckeeBoxCompression(2.2, c.read, 1400));
        EXPECT_EQ(r.cautions.thickness, c.caution);
        EXPECT_EQ(cautionText(r).contains(QString::fromUtf16(u"толщина")), c.caution);
    }
    EXPECT_EQ(typicalThicknessText(0), QStringLiteral("3"));
    EXPECT_EQ(typicalThicknessText(1), QStringLiteral("4"));
    EXPECT_EQ(thicknessCautionText(4, 0),
        QString::fromUtf16(u"Внимание: толщина 4 мм необычна для профиля В (обычно 2.5–3.5 мм)"));
}

TEST(CheckStrength, DecimalFieldsOfTheTabTakeACommaAsTheirPoint)
{
    StrengthInputs comma = loadOf("12,5", "6");
    comma.storagedays = QStringLiteral("45,5");
    comma.humidity = QStringLiteral("62,5");
    comma.thickness = QStringLiteral("3,75");
    StrengthInputs point = loadOf("12.5", "6");
    point.storagedays = QStringLiteral("45.5");
    point.humidity = QStringLiteral("62.5");
    point.thickness = QStringLiteral("3.75");
    const auto a = checkStrength(exampleBox(), comma, EctTable::defaults(), nullptr);
    const auto b = checkStrength(exampleBox(), point, EctTable::defaults(), nullptr);
    ASSERT_FALSE(a.message) << a.message->toStdString();
    EXPECT_DOUBLE_EQ(a.load, b.load);
    EXPECT_DOUBLE_EQ(a.required, b.required);
    EXPECT_DOUBLE_EQ(a.predicted, b.predicted);
}

struct BadInput {
    const char* name;
    std::function<void(CostInputs&, StrengthInputs&)> change;
    const char* message;
};

class StrengthBadInput : public testing::TestWithParam<BadInput> { };

TEST_P(StrengthBadInput, GivesTheMessageAndNoVerdict)
{
    CostInputs box = exampleBox();
    StrengthInputs load = loadOf("10", "6");
    GetParam().change(box, load);
    const auto r = checkStrength(box, load, EctTable::defaults(), nullptr);
    EXPECT_EQ(r.message, QString::fromUtf8(GetParam().message));
    EXPECT_FALSE(r.holds);
    EXPECT_EQ(r.predicted, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, StrengthBadInput,
    testing::Values(BadInput { "EmptyMass", [](CostInputs&, StrengthInputs& s) { s.boxmass.clear(); },
                        "'' is not a valid floating point value" },
        BadInput { "ZeroMass", [](CostInputs&, StrengthInputs& s) { s.boxmass = "0"; },
            "'0' is not a valid floating point value" },
        BadInput { "NegativeMass", [](CostInputs&, StrengthInputs& s) { s.boxmass = "- 2.5"; },
            "'-2.5' is not a valid floating point value" },
        BadInput { "MassWithTwoCommas", [](CostInputs&, StrengthInputs& s) { s.boxmass = "12,5,1"; },
            "'12,5,1' is not a valid floating point value" },
        BadInput { "MassBeyondADouble", [](CostInputs&, StrengthInputs& s) { s.boxmass = "1e400"; },
            "'1e400' is not a valid floating point value" },
        BadInput { "ZeroBoxesInTheStack", [](CostInputs&, StrengthInputs& s) { s.stack = "0"; },
            "'0' is not a valid integer value" },
        BadInput { "StackOfHalfABox", [](CostInputs&, StrengthInputs& s) { s.stack = "2.5"; },
            "'2.5' is not a valid integer value" },
        BadInput { "NegativeStackHeight",
            [](CostInputs&, StrengthInputs& s) {
                s.stackby = 1;
                s.stackheight = "-1800";
            },
            "'-1800' is not a valid integer value" },
        BadInput { "NoStorageTime", [](CostInputs&, StrengthInputs& s) { s.storagedays = ""; },
            "'' is not a valid floating point value" },
        BadInput { "HumidityAboveAHundred", [](CostInputs&, StrengthInputs& s) { s.humidity = "101"; },
            "'101' is not a valid floating point value" },
        BadInput { "HumidityInWords", [](CostInputs&, StrengthInputs& s) { s.humidity = "сухо"; },
            "'сухо' is not a valid floating point value" },
        BadInput { "StackingNotChosen", [](CostInputs&, StrengthInputs& s) { s.stacking = -1; },
            "Не выбрана укладка ящиков." },
        BadInput { "PalletNotChosen", [](CostInputs&, StrengthInputs& s) { s.pallet = 2; },
            "Не выбрана опора ящика на поддоне." },
        BadInput {
            "ZeroLength", [](CostInputs& b, StrengthInputs&) { b.length = "0"; }, "'0' is not a valid integer value" },
        BadInput { "WidthInWords", [](CostInputs& b, StrengthInputs&) { b.width = "abc"; },
            "'abc' is not a valid integer value" },
        BadInput { "NoBoardThickness", [](CostInputs&, StrengthInputs& s) { s.thickness = ""; },
            "'' is not a valid floating point value" },
        BadInput { "ZeroBoardThickness", [](CostInputs&, StrengthInputs& s) { s.thickness = "0,0"; },
            "'0,0' is not a valid floating point value" },
        BadInput { "ThicknessInMicrometres", [](CostInputs&, StrengthInputs& s) { s.thickness = "3000"; },
            "'3000' is not a valid floating point value" },
        BadInput { "SheetHasNoHeight", [](CostInputs& b, StrengthInputs&) { b.height = "0"; },
            "Прочность на сжатие считается для ящика: укажите высоту ящика." },
        BadInput { "HiddenHeightReadsAsZero", [](CostInputs& b, StrengthInputs&) { b.heightShown = false; },
            "Прочность на сжатие считается для ящика: укажите высоту ящика." },
        BadInput { "NoGradeChosen", [](CostInputs& b, StrengthInputs&) { b.grade = -1; },
            "Не выбраны профиль и марка картона." },
        // The box is read before the load: its message comes first.
        BadInput { "BoxBeforeLoad",
            [](CostInputs& b, StrengthInputs& s) {
                b.length = "x";
                s.boxmass = "y";
            },
            "'x' is not a valid integer value" }),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST(CheckStrength, BoxesOutsideTheFormulasRangeGetTheResultAndACaution)
{
    struct Case {
        const char *length, *width, *height, *days;
        bool squat, tall, longStorage;
    };
    const Case cases[] = {
        { "400", "300", "300", "30", false, false, false },
        { "400", "300", "200", "30", false, false, false }, // exactly a seventh of 1400
        { "400", "300", "199", "30", true, false, false },
        { "300", "200", "100", "30", true, false, false }, // the program's default box
        { "200", "150", "300", "30", false, false, false }, // twice its width
        { "200", "150", "301", "30", false, true, false },
        { "150", "400", "301", "30", false, true, false }, // the smaller side counts
        { "400", "300", "300", "180", false, false, false },
        { "400", "300", "300", "181", false, false, true },
        { "300", "200", "100", "365", true, false, true },
    };
    for (const Case& c : cases) {
        CostInputs box = exampleBox();
        box.length = QString::fromLatin1(c.length);
        box.width = QString::fromLatin1(c.width);
        box.height = QString::fromLatin1(c.height);
        StrengthInputs load = loadOf("10", "6");
        load.storagedays = QString::fromLatin1(c.days);
        const auto r = checkStrength(box, load, EctTable::defaults(), nullptr);
        SCOPED_TRACE(std::string(c.length) + "x" + c.width + "x" + c.height + ", " + c.days + " days");
        ASSERT_FALSE(r.message);
        EXPECT_GT(r.predicted, 0);
        EXPECT_EQ(r.cautions.squat, c.squat);
        EXPECT_EQ(r.cautions.tall, c.tall);
        EXPECT_EQ(r.cautions.longStorage, c.longStorage);
    }
    StrengthResult both;
    both.cautions.squat = both.cautions.longStorage = true;
    EXPECT_EQ(cautionText(both), squatCautionText() + QStringLiteral("; ") + longStorageCautionText());
    EXPECT_TRUE(cautionText(StrengthResult()).isEmpty());
}
