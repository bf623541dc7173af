#include "costing/cost_calculation.h"
#include "settings/message_table.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <map>

using namespace kvorlan;

namespace {

struct RecordingHooks : CostHooks {
    int switches = 0;
    std::optional<BoxBlank> box;
    std::optional<std::pair<long double, long double>> sheet;
    void switchToSheet(CostInputs& in) override
    {
        ++switches;
        CostHooks::switchToSheet(in);
    }
    void drawBox(const BoxBlank& b) override { box = b; }
    void drawSheet(long double L, long double B) override { sheet = {L, B}; }
};

std::map<std::string, QString> written(const CostResults& r)
{
    std::map<std::string, QString> out;
    for (const auto& f : resultFields())
        if ((r.*f.member).has_value())
            out[f.name] = *(r.*f.member);
    return out;
}

CostInputs defaultsAs(ProductKind kind)
{
    CostInputs in;
    in.type = int(kind);
    return in;
}

void expectResults(const CostResults& r, const std::map<std::string, QString>& expected)
{
    const auto got = written(r);
    for (const auto& [name, text] : expected) {
        auto it = got.find(name);
        ASSERT_NE(it, got.end()) << name << " not written";
        EXPECT_EQ(it->second, text) << name;
    }
}

} // namespace

TEST(CostCalculation, DefaultsAsABox)
{
    RecordingHooks hooks;
    const CostResults r = calculateCost(defaultsAs(ProductKind::Box), hooks);
    EXPECT_FALSE(r.message.has_value());
    expectResults(r, {{"deliveryPerBox", "0"}, {"packingPerBox", "0.21"}, {"printingPerBox", "0"},
                      {"boardCostNet", "11.25"}, {"blankAreaNet", "0.32"}, {"blankAreaGross", "0.36"},
                      {"blanksPerSheet", "6"}, {"boardCostGross", "12.55"}, {"boxTotal", "12.76"},
                      {"boardPerOrderM2", "5 040.00"}, {"boardPerOrderKg", "1 362.82"}, {"trimMm", "212"},
                      {"wasteM2", "0.22"}, {"orderTotal", "178 640.00"}, {"dieRuns", ""}});
    EXPECT_EQ(r.dieRunsShown, false);
    // Blank width 308 < 350 and box width 200 < 255 warn; the rest is inside.
    EXPECT_EQ(r.warnings[CostResults::BlankWidth], true);
    EXPECT_EQ(r.warnings[CostResults::FlapDistance], false);
    EXPECT_EQ(r.warnings[CostResults::BlankLength], false);
    EXPECT_EQ(r.warnings[CostResults::BoxLength], false);
    EXPECT_EQ(r.warnings[CostResults::BoxWidth], true);
    EXPECT_EQ(r.totalCaption, QStringLiteral("Итого стоимость гофроящика:"));
    ASSERT_TRUE(hooks.box.has_value());
    EXPECT_EQ(hooks.box->L, 300);
    EXPECT_EQ(hooks.box->H, 100);
    EXPECT_EQ(hooks.box->f, 2060);
    EXPECT_EQ(hooks.switches, 0);
}

TEST(CostCalculation, KindNoneRunsTheBoxWithoutWarningsOrCaption)
{
    RecordingHooks hooks;
    const CostResults r = calculateCost(defaultsAs(ProductKind::None), hooks);
    EXPECT_EQ(written(r).at("orderTotal"), QStringLiteral("178 640.00"));
    for (const auto& w : r.warnings)
        EXPECT_EQ(w, false);
    EXPECT_FALSE(r.totalCaption.has_value());
    EXPECT_EQ(r.type, -1);
}

TEST(CostCalculation, DieAndPrintingCosts)
{
    CostInputs in = defaultsAs(ProductKind::Box);
    in.numitems = 4;
    in.stamp = QStringLiteral("3000");
    in.cutout = QStringLiteral("0.1");
    in.prnform = QStringLiteral("1500");
    in.prn = QStringLiteral("0.02");
    in.prnsqr = QStringLiteral("100");
    in.delivery = QStringLiteral("7000");
    RecordingHooks hooks;
    const CostResults r = calculateCost(in, hooks);
    expectResults(r, {{"dieRuns", "3500"}, {"deliveryPerBox", "0.5"}, {"printingPerBox", "2.11"},
                      {"boxTotal", "15.39"}, {"orderTotal", "218 460.00"}});
    EXPECT_EQ(r.dieRunsShown, true);
}

TEST(CostCalculation, DefaultsAsASheet)
{
    CostInputs in = defaultsAs(ProductKind::Sheet);
    in.height = QStringLiteral("0");
    RecordingHooks hooks;
    const CostResults r = calculateCost(in, hooks);
    EXPECT_FALSE(r.message.has_value());
    expectResults(r, {{"boardCostNet", "2.08"}, {"blankAreaNet", "0.06"}, {"blankAreaGross", "0.06"},
                      {"blanksPerSheet", "10"}, {"boardCostGross", "2.14"}, {"boxTotal", "2.36"},
                      {"boardPerOrderM2", "840"}, {"boardPerOrderKg", "227.14"}, {"trimMm", "60"},
                      {"wasteM2", "0.02"}, {"orderTotal", "33 040.00"}});
    EXPECT_EQ(r.totalCaption, QStringLiteral("Итого стоимость гофролиста:"));
    ASSERT_TRUE(hooks.sheet.has_value());
    EXPECT_EQ(hooks.sheet->first, 300);
    EXPECT_FALSE(hooks.box.has_value());
}

TEST(CostCalculation, SheetWiderThanTheFormatIsTurned)
{
    CostInputs in = defaultsAs(ProductKind::Sheet);
    in.height = QStringLiteral("0");
    in.length = QStringLiteral("1000");
    in.width = QStringLiteral("2500");
    RecordingHooks hooks;
    const CostResults r = calculateCost(in, hooks);
    expectResults(r, {{"blanksPerSheet", "2"}, {"trimMm", "60"}});
    EXPECT_EQ(hooks.sheet->first, 2500);
    EXPECT_EQ(hooks.sheet->second, 1000);
}

TEST(CostCalculation, BoardCostOfASheetUsesTheGeneralFormAtEverySize)
{
    CostInputs in = defaultsAs(ProductKind::Sheet);
    in.height = QStringLiteral("0");
    in.price = QStringLiteral("100000");
    RecordingHooks hooks;
    const CostResults r = calculateCost(in, hooks);
    EXPECT_EQ(written(r).at("boardCostNet"), QStringLiteral("6000"));
    EXPECT_EQ(written(r).at("boardCostGross"), QStringLiteral("6 180.00"));
}

TEST(CostCalculation, EdgesOfTheFormat)
{
    struct Case {
        const char* name;
        const char *length, *width, *height;
        const char* message; // nullptr: runs
        const char* n;
        const char* trim;
    } cases[] = {
        {"box exactly as wide as the format", "300", "1952", "100", "Неверные параметры ящика!", nullptr, nullptr},
        {"sheet at least the format both ways", "2060", "2060", "0", "Неверные параметры ящика!", nullptr, nullptr},
        {"sheet as wide as the format", "1000", "2060", "0", nullptr, "1", "0"},
    };
    for (const auto& c : cases) {
        CostInputs in = defaultsAs(ProductKind::Box);
        in.length = QString::fromUtf8(c.length);
        in.width = QString::fromUtf8(c.width);
        in.height = QString::fromUtf8(c.height);
        if (QString::fromUtf8(c.height) == u"0")
            in.type = int(ProductKind::Sheet);
        RecordingHooks hooks;
        const CostResults r = calculateCost(in, hooks);
        if (c.message) {
            EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.name;
            EXPECT_FALSE(hooks.box || hooks.sheet) << c.name;
        } else {
            EXPECT_FALSE(r.message.has_value()) << c.name;
            expectResults(r, {{"blanksPerSheet", c.n}, {"trimMm", c.trim}});
        }
    }
}

TEST(CostCalculation, Roll)
{
    CostInputs in = defaultsAs(ProductKind::Roll);
    in.height = QStringLiteral("0");
    RecordingHooks hooks;
    const CostResults r = calculateCost(in, hooks);
    EXPECT_EQ(written(r), (std::map<std::string, QString>{{"boxTotal", "34.67"}, {"orderTotal", "485 380.00"}}));
    EXPECT_EQ(r.totalCaption, QStringLiteral("Итого стоимость гофрорулона:"));
    EXPECT_EQ(r.type, int(ProductKind::Roll));
    EXPECT_EQ(hooks.switches, 0);
    for (const auto& w : r.warnings)
        EXPECT_FALSE(w.has_value());
}

TEST(CostCalculation, EmptyHeightSwitchesABoxToASheet)
{
    CostInputs in = defaultsAs(ProductKind::Box);
    in.height = QString();
    RecordingHooks hooks;
    const CostResults r = calculateCost(in, hooks);
    EXPECT_EQ(hooks.switches, 1);
    EXPECT_EQ(r.type, int(ProductKind::Sheet));
    EXPECT_EQ(written(r).at("blanksPerSheet"), QStringLiteral("10"));
}

TEST(CostCalculation, HeightZeroWithoutBeingEmptyKeepsTheBoxWarningsOfASheet)
{
    CostInputs in = defaultsAs(ProductKind::Box);
    in.height = QStringLiteral("00");
    RecordingHooks hooks;
    const CostResults r = calculateCost(in, hooks);
    EXPECT_EQ(hooks.switches, 0);
    EXPECT_TRUE(hooks.sheet.has_value());
    EXPECT_EQ(r.warnings[CostResults::BlankWidth], true); // 200 < 350
    EXPECT_EQ(r.warnings[CostResults::BlankLength], false);
    EXPECT_EQ(r.warnings[CostResults::BoxWidth], false);
}

TEST(CostCalculation, OrderQuantityChecks)
{
    for (const char* order : {"", "0"}) {
        CostInputs in = defaultsAs(ProductKind::Box);
        in.order = QString::fromUtf8(order);
        RecordingHooks hooks;
        const CostResults r = calculateCost(in, hooks);
        EXPECT_EQ(r.message, QStringLiteral("Укажите размер партии заказа!"));
        EXPECT_TRUE(r.focusOrder);
        EXPECT_TRUE(written(r).empty());
        EXPECT_FALSE(r.totalCaption.has_value());
    }
    // "00" reads as zero: a clear stop before any division, never infinities.
    CostInputs in = defaultsAs(ProductKind::Box);
    in.order = QStringLiteral("00");
    RecordingHooks hooks;
    const CostResults r = calculateCost(in, hooks);
    ASSERT_TRUE(r.message.has_value());
    EXPECT_TRUE(r.message->contains(QStringLiteral("Деление на ноль")));
    EXPECT_FALSE(r.deliveryPerBox.has_value());
    EXPECT_FALSE(r.orderTotal.has_value());
}

TEST(CostCalculation, AFailedReadKeepsWhatWasWrittenBefore)
{
    CostInputs in = defaultsAs(ProductKind::Box);
    in.price = QStringLiteral("34,67");
    RecordingHooks hooks;
    const CostResults r = calculateCost(in, hooks);
    EXPECT_EQ(r.message, QStringLiteral("'34,67' is not a valid floating point value"));
    EXPECT_EQ(written(r), (std::map<std::string, QString>{{"deliveryPerBox", "0"},
                                                          {"packingPerBox", "0.21"},
                                                          {"printingPerBox", "0"},
                                                          {"dieRuns", ""}}));
    EXPECT_TRUE(hooks.box.has_value());
    EXPECT_EQ(r.warnings[CostResults::BlankWidth], true);

    CostInputs bad = defaultsAs(ProductKind::Box);
    bad.width = QStringLiteral("2x");
    const CostResults r2 = calculateCost(bad, hooks);
    EXPECT_EQ(r2.message, QStringLiteral("'2x' is not a valid integer value"));
    EXPECT_TRUE(written(r2).empty());
    EXPECT_EQ(r2.totalCaption, QStringLiteral("Итого стоимость гофроящика:"));
}

TEST(CostCalculation, LimitFieldsThatAreNotNumbersAreOpen)
{
    CostInputs in = defaultsAs(ProductKind::Box);
    in.billetbmin = QStringLiteral("abc"); // counts as 0: 308 is inside
    in.bmin = QStringLiteral("12.5");      // counts as 0: 200 is inside
    in.billetlmax = QStringLiteral("x");   // counts as 99999
    RecordingHooks hooks;
    const CostResults r = calculateCost(in, hooks);
    for (const auto& w : r.warnings)
        EXPECT_EQ(w, false);
}

TEST(CostCalculation, HugeDimensionsDoNotOverflow)
{
    CostInputs in = defaultsAs(ProductKind::Box);
    in.width = QStringLiteral("2147483647");
    in.height = QStringLiteral("2147483647");
    in.format = QStringLiteral("2147483647");
    RecordingHooks hooks;
    const CostResults r = calculateCost(in, hooks);
    EXPECT_EQ(r.message, QStringLiteral("Неверные параметры ящика!"));
}

TEST(CostCalculation, BoardWeightByComposition)
{
    const long double expected[2][4] = {{270.4L, 402.5L, 422.5L, 458.2L}, {278.4L, 415.0L, 435.0L, 472.2L}};
    for (int profile = 0; profile < 2; ++profile)
        for (int layers = 0; layers < 4; ++layers)
            EXPECT_NEAR(double(boardWeight(profile, layers)), double(expected[profile][layers]), 1e-9);
    EXPECT_EQ(boardWeight(0, -1), 0);
}
