#include "pallet/pallet_calculation.h"
#include "platform/text_file.h"
#include "settings/language_file.h"
#include "settings/message_table.h"

#include "support/qt_printers.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kvorlan;

namespace {

PalletFieldTexts fields(const char* a, const char* b, const char* h)
{
    PalletFieldTexts f;
    f.packLength = QString::fromUtf8(a);
    f.packWidth = QString::fromUtf8(b);
    f.packHeight = QString::fromUtf8(h);
    f.maxHeight = QStringLiteral("1000");
    return f;
}

} // namespace

TEST(PalletCalculation, ResultLinesOfTheFortyPackExample)
{
    PalletFieldTexts f = fields("400", "300", "200");
    f.packs = QStringLiteral("120");
    const PalletCalculation r = calculatePallet(f);
    ASSERT_TRUE(r.plan.has_value());
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.message.has_value());
    EXPECT_EQ(r.schemeLines(),
        (QStringList { QStringLiteral("Всего в укладке 40 пачек"), QStringLiteral("5 слоёв по 8 пачек"),
            QStringLiteral("Свесы: 0 мм  по длине 0 мм по ширине"), QStringLiteral("Количество поддонов:: 3") }));
    EXPECT_EQ(r.inputs.packLength, 400);
    EXPECT_EQ(PacksPerPallet, 40);

    f.packs.clear();
    f.overhangLengthMax = QStringLiteral("50");
    f.overhangWidthMax = QStringLiteral("30");
    f.packLength = QStringLiteral("410");
    const PalletCalculation overhangs = calculatePallet(f);
    EXPECT_EQ(overhangs.label12, QStringLiteral("Свесы: 0 мм  по длине 20 мм по ширине"));
    EXPECT_FALSE(overhangs.label19.has_value());
    EXPECT_EQ(overhangs.schemeLines().size(), 3);
}

TEST(PalletCalculation, TheUnitWordIsTheOneOfTheOverhangCaption)
{
    struct Case {
        const char* caption;
        const char* unit;
    } cases[] = {
        { "Макс. свес по длине, мм", "мм" },
        { "Max. length overhang, mm", "mm" },
        { "Überhang der Länge, mm ", "mm" },
        { "Overhang", "мм" },
        { "Overhang, in millimetres", "мм" },
        { "", "мм" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(unitWordOf(QString::fromUtf8(c.caption)), QString::fromUtf8(c.unit)) << c.caption;

    PalletFieldTexts f = fields("410", "300", "200");
    f.overhangLengthMax = QStringLiteral("50");
    f.overhangWidthMax = QStringLiteral("30");
    f.lengthUnit = QStringLiteral("mm");
    EXPECT_EQ(calculatePallet(f).label12, QStringLiteral("Свесы: 0 mm  по длине 20 mm по ширине"));
}

TEST(PalletCalculation, LinesWithoutAFit)
{
    PalletPlan plan; // no pack per layer, total 0
    EXPECT_EQ(palletResultLines(plan).at(1), QStringLiteral("0 слоёв по 0 пачек"));
    EXPECT_EQ(palletCountLine(0, QStringLiteral("120")), QStringLiteral("Количество поддонов:: —"));
    EXPECT_EQ(palletCountLine(-16, QStringLiteral("120")), QStringLiteral("Количество поддонов:: —"));
    EXPECT_EQ(palletCountLine(40, QStringLiteral("121")), QStringLiteral("Количество поддонов:: 4"));
    EXPECT_EQ(palletCountLine(40, QStringLiteral("0")), QStringLiteral("Количество поддонов:: 0"));
    plan.packsPerLayer = 8;
    plan.totalPacks = -16;
    EXPECT_EQ(palletResultLines(plan).at(1), QStringLiteral("-2 слоёв по 8 пачек"));
}

TEST(PalletCalculation, StopsAtTheFirstBadText)
{
    struct Case {
        const char* name;
        PalletFieldTexts in;
        bool started, planned;
        const char* message;
    };
    PalletFieldTexts emptyPack = fields("400", "", "200");
    PalletFieldTexts zeroPack = fields("400", "0", "200");
    PalletFieldTexts badPack = fields("400", "3OO", "200");
    PalletFieldTexts badLimit = fields("400", "300", "200");
    badLimit.overhangWidthMax = QString();
    PalletFieldTexts badPallet = fields("400", "300", "200");
    badPallet.palletWidth = QStringLiteral("80O");
    PalletFieldTexts badPacks = fields("400", "300", "200");
    badPacks.packs = QStringLiteral("12O");
    PalletFieldTexts refused = fields("400", "-300", "200");
    const Case cases[] = {
        { "empty pack field", emptyPack, false, false, nullptr },
        { "zero pack field", zeroPack, false, false, nullptr },
        { "bad pack field", badPack, false, false, "'3OO' is not a valid integer value" },
        { "empty overhang limit", badLimit, true, false, "'' is not a valid integer value" },
        { "bad pallet field", badPallet, true, false, "'80O' is not a valid floating point value" },
        { "bad batch", badPacks, true, true, "'12O' is not a valid integer value" },
        { "negative pack", refused, true, false, "Размеры пачки должны быть больше нуля" },
    };
    for (const Case& k : cases) {
        const PalletCalculation r = calculatePallet(k.in);
        EXPECT_EQ(r.started, k.started) << k.name;
        EXPECT_EQ(r.plan.has_value(), k.planned) << k.name;
        EXPECT_EQ(r.message, k.message ? std::optional<QString>(QString::fromUtf8(k.message)) : std::nullopt) << k.name;
        // The lines before a failing batch read are kept.
        EXPECT_EQ(r.label10.has_value(), k.planned) << k.name;
        EXPECT_FALSE(r.label19.has_value()) << k.name;
    }
}

TEST(PalletCalculation, TheBetterLayerIsUsedWhenItHoldsMore)
{
    // 1165 x 1165 with 210 x 130 packs: 44 in the two-block pattern, 48 found.
    PalletFieldTexts f = fields("210", "130", "100");
    f.palletLength = QStringLiteral("1165");
    f.palletWidth = QStringLiteral("1165");
    f.packs = QStringLiteral("500");
    const PalletCalculation plain = calculatePallet(f);
    ASSERT_TRUE(plain.plan.has_value());
    EXPECT_EQ(plain.plan->packsPerLayer, 44);
    EXPECT_FALSE(plain.bestLayer.has_value());
    EXPECT_FALSE(plain.bestLine.has_value());
    EXPECT_EQ(plain.schemeLines().size(), 4);

    f.bestPattern = true;
    const PalletCalculation better = calculatePallet(f);
    ASSERT_TRUE(better.plan.has_value());
    EXPECT_EQ(better.plan->packsPerLayer, 48);
    EXPECT_EQ(better.plan->totalPacks, 480);
    EXPECT_EQ(PacksPerPallet, 480);
    EXPECT_EQ(better.plan->layerPacks.size(), 48u);
    EXPECT_EQ(better.label10, QStringLiteral("Всего в укладке 480 пачек"));
    EXPECT_EQ(better.label11, QStringLiteral("10 слоёв по 48 пачек"));
    EXPECT_EQ(better.label19, QStringLiteral("Количество поддонов:: 2"));
    EXPECT_EQ(better.bestLine, QStringLiteral("Найденная раскладка: 48 пачек в слое; больше не поместится"));
    EXPECT_EQ(better.schemeLines().size(), 5);
    EXPECT_EQ(better.schemeLines().last(), *better.bestLine);

    // Forty packs: the two-block layer of 8 is already the best; it stays.
    PalletFieldTexts forty = fields("400", "300", "200");
    forty.bestPattern = true;
    const PalletCalculation same = calculatePallet(forty);
    ASSERT_TRUE(same.plan.has_value());
    EXPECT_EQ(same.plan->packsPerLayer, 8);
    EXPECT_TRUE(same.plan->layerPacks.empty());
    EXPECT_EQ(same.bestLine, QStringLiteral("Найденная раскладка: 8 пачек в слое; больше не поместится"));
}

TEST(PalletCalculation, BetterLayerLineInPlainWords)
{
    BestLayer layer;
    layer.twoBlockCount = 1017;
    layer.count = 1017;
    layer.upperBound = 1020;
    // However the search ended, the line says what was found and what may still fit.
    for (BestLayerStop stop :
        { BestLayerStop::Finished, BestLayerStop::WorkBudget, BestLayerStop::ClockLimit, BestLayerStop::Cancelled }) {
        layer.stop = stop;
        EXPECT_EQ(bestLayerLine(layer),
            QStringLiteral("Найденная раскладка: 1017 пачек в слое; возможно, поместится ещё до 3"));
    }
    // The packs found, in words: 1 пачка, 2 пачки, 5 пачек, 11 пачек, 21 пачка.
    layer.stop = BestLayerStop::Finished;
    for (const auto& [count, words] : { std::pair { 1, u"1 пачка" }, std::pair { 2, u"2 пачки" },
             std::pair { 5, u"5 пачек" }, std::pair { 11, u"11 пачек" }, std::pair { 21, u"21 пачка" } }) {
        layer.count = count;
        layer.upperBound = count + 1;
        EXPECT_EQ(bestLayerLine(layer),
            QStringLiteral("Найденная раскладка: %1 в слое; возможно, поместится ещё до 1")
                .arg(QString::fromUtf16(words)));
    }
    layer.provenOptimal = true;
    layer.upperBound = layer.count;
    EXPECT_EQ(bestLayerLine(layer), QStringLiteral("Найденная раскладка: 21 пачка в слое; больше не поместится"));

    // A load space below one layer: the better layer gives no packs either.
    PalletPlan plan;
    plan.effectiveLength = 1165;
    plan.effectiveWidth = 1165;
    plan.availableHeight = 50;
    plan.packsPerLayer = 44;
    applyBestLayer(plan, 210, 130, 100);
    EXPECT_EQ(plan.packsPerLayer, 48);
    EXPECT_EQ(plan.totalPacks, 0);
}

// The palletizer's own lines and refusals come from the message table, so a
// language file translates them.
TEST(PalletCalculation, TheBetterLayerLineAndTheRefusalsFollowTheLanguage)
{
    QFile english(QStringLiteral(KVORLAN_FIXTURES "/../../lang/English.lng"));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    const LanguageFile file = parseLanguageLines(splitLines(decodeAnsi(english.readAll())));
    for (int i = 0; i < file.messages.size(); ++i)
        MessageTable::replace(i, file.messages[i]);
    BestLayer layer;
    layer.count = 48;
    layer.upperBound = 50;
    EXPECT_EQ(bestLayerLine(layer), QStringLiteral("Layer found: 48 packs a layer; perhaps up to 2 more may fit"));
    PalletFieldTexts tooLong = fields("400", "300", "200");
    tooLong.palletLength = QStringLiteral("2000000");
    EXPECT_EQ(calculatePallet(tooLong).message, QStringLiteral("Load dimensions cannot exceed 1000000 mm"));
    MessageTable::restoreBuiltIn();
}
