#include "costing/board_choices.h"
#include "costing/price_list.h"
#include "platform/failure.h"
#include "platform/text_file.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kvorlan;

namespace {

QString fixture() { return QStringLiteral(KVORLAN_FIXTURES "/prices/prlist.txt"); }

QString scratchList() { return test::fakePlatform().currentDir + QStringLiteral("/prlist.txt"); }

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(PriceList, LookUpTakesThePartAfterTheLastSpace)
{
    const struct {
        const char* key;
        std::optional<QString> price;
    } cases[] = {
        { "В Т21", QStringLiteral("34.67") },
        { "С Т21", QStringLiteral("40") },
        { "80 гр 50 м", QStringLiteral("1200") },
        { "В Т24", QStringLiteral("200") }, // saved as "1 200": only the tail comes back
        { "hand edited", QStringLiteral("line ") }, // a trailing space is never the one found
        { "С Т24", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookUpListPrice(QString::fromUtf8(c.key), fixture()), c.price) << c.key;
    EXPECT_EQ(LookUpListPrice(QStringLiteral("В Т21"), scratchList()), std::nullopt); // no file
}

TEST(PriceList, SavingReplacesMatchingLinesInPlaceOrAppends)
{
    const QStringList start { QStringLiteral("В Т21 34.67"), QStringLiteral("x"), QStringLiteral("В Т21 30") };
    const PriceChoice bT21 { false, QStringLiteral("В"), QStringLiteral("Т21") };
    const PriceChoice cT21 { false, QStringLiteral("С"), QStringLiteral("Т21") };
    const PriceChoice roll { true, QStringLiteral("125 гр"), QStringLiteral("100 м") };
    EXPECT_EQ(withSavedPrice(start, bT21, QStringLiteral("35")),
        (QStringList { QStringLiteral("В Т21 35"), QStringLiteral("x"), QStringLiteral("В Т21 35") }));
    EXPECT_EQ(withSavedPrice({ QStringLiteral("В Т21 34.67") }, cT21, QStringLiteral("40")),
        (QStringList { QStringLiteral("В Т21 34.67"), QStringLiteral("С Т21 40") }));
    EXPECT_EQ(withSavedPrice({}, roll, QStringLiteral("1 500")), QStringList { QStringLiteral("125 гр 100 м 1 500") });
    // Nothing selected would match every line: it is appended instead.
    EXPECT_EQ(
        withSavedPrice(start, PriceChoice { false, QString(), QStringLiteral("Т21") }, QStringLiteral("1")).size(), 4);
}

TEST(PriceList, FileFromAnInstallationIsRewrittenByteForByte)
{
    ASSERT_TRUE(QFile::copy(fixture(), scratchList()));
    savePrice(PriceChoice { false, QStringLiteral("С"), QStringLiteral("Т21") }, QStringLiteral("40"), scratchList());
    EXPECT_EQ(bytesOf(scratchList()), bytesOf(fixture()));
    savePrice(PriceChoice { false, QStringLiteral("С"), QStringLiteral("Т23") }, QStringLiteral("41"), scratchList());
    EXPECT_EQ(bytesOf(scratchList()),
        bytesOf(fixture())
            + QByteArray("\xd1 \xd2"
                         "23 41\r\n"));
}

TEST(PriceList, AFailedSaveSaysWhyAndLeavesTheOldList)
{
    // A folder that cannot take the file: the save fails naming it.
    const QString missing = test::fakePlatform().currentDir + QStringLiteral("/no such folder/prlist.txt");
    try {
        savePrice(PriceChoice { false, QStringLiteral("С"), QStringLiteral("Т21") }, QStringLiteral("40"), missing);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.message().contains(QDir::toNativeSeparators(missing)));
    }
    // A list that cannot be replaced (a folder stands in its way of the rename) stays as it was.
    const QString blocked = test::fakePlatform().currentDir + QStringLiteral("/blocked");
    QDir().mkpath(blocked + QStringLiteral("/prlist.txt/inside"));
    EXPECT_THROW(savePrice(PriceChoice { true, QStringLiteral("80 гр"), QStringLiteral("50 м") }, QStringLiteral("1"),
                     blocked + QStringLiteral("/prlist.txt")),
        Failure);
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/prlist.txt/inside")).isDir());
}

TEST(BoardChoices, GradeAndLayersStayInStepWithLookUpsInOrder)
{
    const struct {
        const char* name;
        int profile, grade, layers;
        void (BoardChoices::*click)();
        int newProfile, newGrade, newLayers; // selection made by the user before the click runs
        QStringList lookedUp;
        int grade2, layers2;
    } cases[] = {
        { "profile С while Т24", 0, 3, 3, &BoardChoices::RadioGroup1Click, 1, 3, 3,
            { QStringLiteral("С Т24"), QStringLiteral("С Т22") }, 1, 1 },
        { "grade Т23", 0, 0, 0, &BoardChoices::RadioGroup2Click, 0, 2, 0, { QStringLiteral("В Т23") }, 2, 2 },
        { "layers 1", 0, 0, 0, &BoardChoices::RadioGroup3Click, 0, 0, 1, { QStringLiteral("В Т22") }, 1, 1 },
    };
    for (const auto& c : cases) {
        BoardChoices b;
        b.profile = c.newProfile;
        b.grade = c.newGrade;
        b.layers = c.newLayers;
        (b.*c.click)();
        EXPECT_EQ(b.lookedUp, c.lookedUp) << c.name;
        EXPECT_EQ(b.grade, c.grade2) << c.name;
        EXPECT_EQ(b.layers, c.layers2) << c.name;
    }
}

TEST(KindLayout, VisibilityAndCaptionsByKind)
{
    const auto box = kindLayout(ProductKind::Box);
    const auto sheet = kindLayout(ProductKind::Sheet);
    const auto roll = kindLayout(ProductKind::Roll);
    const auto none = kindLayout(ProductKind::None);
    EXPECT_TRUE(box.heightShown && !box.rollChoicesShown && box.boardShown && !box.heightBecomesZero);
    EXPECT_TRUE(!sheet.heightShown && !sheet.rollChoicesShown && sheet.boardShown && sheet.heightBecomesZero);
    EXPECT_TRUE(!roll.heightShown && roll.rollChoicesShown && !roll.boardShown && roll.heightBecomesZero);
    EXPECT_TRUE(!none.heightShown && !none.rollChoicesShown && none.boardShown && none.heightBecomesZero);
    EXPECT_FALSE(roll.captions.has_value());
    EXPECT_FALSE(none.captions.has_value());
    ASSERT_TRUE(box.captions && sheet.captions);
    const std::array<const char*, 8> boxTexts = { "Длина, ящика мм", "Ширина, ящика мм",
        "Стоимость доставки на 1 ящик:", "Стоимость упаковки на 1 ящик:", "Стоимость печати на 1 ящик:",
        "Стоимость картона в ящике (без отхода):", "Стоимость картона в ящике (с отходом):", "Итого стоимость ящика:" };
    const std::array<const char*, 8> sheetTexts = { "Длина, листа мм", "Ширина, листа мм",
        "Стоимость доставки на 1 лист:", "Стоимость упаковки на 1 лист:", "Стоимость печати на 1 лист:",
        "Стоимость картона в листе (без отхода):", "Стоимость картона в листе (с отходом):", "Итого стоимость листа:" };
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ((*box.captions)[i], QString::fromUtf8(boxTexts[i]));
        EXPECT_EQ((*sheet.captions)[i], QString::fromUtf8(sheetTexts[i]));
    }
}
