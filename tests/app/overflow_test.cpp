// Results too large for a number: every calculation stops with the overflow
// message before writing the result, so no "inf" or "nan" reaches a label, a
// document or the headless command's JSON.
#include "costing/cost_calculation.h"
#include "drawing/order_documents.h"
#include "drawing/painter_canvas.h"
#include "packing/packing_calculation.h"
#include "pallet/pack_calculation.h"
#include "pallet/pallet_calculation.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "settings/message_table.h"
#include "support/fake_platform.h"
#include "support/run_calc.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

// The table's wording, read when a test runs (the table is filled by then).
QString overflowMessage() { return msg(MsgOverflow); }

struct NoPictures : CostHooks {
    void switchToSheet(CostInputs& in) override
    {
        in.type = int(ProductKind::Sheet);
        in.height = QStringLiteral("0");
        in.heightShown = false;
    }
};

QStringList writtenNames(const CostResults& r)
{
    QStringList names;
    for (const auto& f : resultFields())
        if ((r.*f.member).has_value())
            names.append(QString::fromLatin1(f.name));
    return names;
}

TEST(Overflow, CostStopsBeforeTheResultThatOverflows)
{
    const struct {
        const char* name;
        int type;
        const char* field;
        const char* value;
        QStringList written; // before the stop
    } cases[] = {
        // 14000 rolls at 1e308 each: the price per roll shows, the order total cannot.
        { "roll order total", 1, "price", "1e308", { "boxTotal" } },
        { "box board cost", 2, "price", "1e310", { "deliveryPerBox", "packingPerBox", "printingPerBox" } },
        { "sheet board cost", 0, "price", "1e310", { "deliveryPerBox", "packingPerBox", "printingPerBox" } },
        { "box delivery", 2, "delivery", "1e400", {} },
        { "box printing", 2, "prnsqr", "1e4000", { "deliveryPerBox", "packingPerBox" } },
        { "box total per item", 2, "cutout", "1e4000",
            { "deliveryPerBox", "packingPerBox", "printingPerBox", "boardCostNet", "blankAreaNet", "blankAreaGross",
                "blanksPerSheet", "boardCostGross" } },
    };
    for (const auto& c : cases) {
        CostInputs in;
        in.type = c.type;
        if (c.type == 0)
            in.height = QStringLiteral("0");
        const std::map<std::string, QString CostInputs::*> fields
            = { { "price", &CostInputs::price }, { "delivery", &CostInputs::delivery },
                  { "prnsqr", &CostInputs::prnsqr }, { "cutout", &CostInputs::cutout } };
        in.*fields.at(c.field) = QString::fromLatin1(c.value);
        if (QLatin1String(c.field) == u"prnsqr")
            in.prn = QStringLiteral("1");
        if (QLatin1String(c.field) == u"cutout")
            in.numitems = 1;
        NoPictures hooks;
        const CostResults r = calculateCost(in, hooks);
        EXPECT_EQ(r.message, overflowMessage()) << c.name;
        QStringList expected = c.written;
        if (c.type != 1)
            expected.prepend(QStringLiteral("dieRuns")); // shown or emptied before the costs
        QStringList got = writtenNames(r);
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected) << c.name;
    }
}

TEST(Overflow, PackPalletAndPackingStopToo)
{
    PackFieldTexts box;
    box.boxLength = QStringLiteral("300");
    box.boxWidth = QStringLiteral("200");
    box.boxHeight = QStringLiteral("100");
    box.profile = QStringLiteral("B - 1e4000");
    const PackResults pack = calculatePack(box);
    EXPECT_EQ(pack.message, overflowMessage());
    EXPECT_FALSE(pack.packLength);

    PalletFieldTexts pallet;
    pallet.packLength = QStringLiteral("505");
    pallet.packWidth = QStringLiteral("306");
    pallet.packHeight = QStringLiteral("62");
    pallet.palletLength = QStringLiteral("1e400");
    const PalletCalculation planned = calculatePallet(pallet);
    EXPECT_TRUE(planned.message);
    EXPECT_FALSE(planned.plan);
    EXPECT_FALSE(planned.label10);

    PackingInputs packing;
    packing.stretchprice = QStringLiteral("1e200");
    packing.stretch = QStringLiteral("1e200");
    const PackingResults costs = calculatePacking(packing, QStringLiteral("14000"));
    EXPECT_EQ(costs.message, overflowMessage());
    EXPECT_EQ(costs.palletCount, QStringLiteral("8"));
    EXPECT_FALSE(costs.costPerPallet);
    EXPECT_FALSE(costs.costPerOrder);
}

TEST(Overflow, DocumentIsNotWritten)
{
    MainWindowTexts texts;
    texts.fields.length = QStringLiteral("1e400"); // read as typed by the report
    const QString path = test::fakePlatform().currentDir + QStringLiteral("/Отчет.pdf");
    QString error;
    try {
        SavePDF(path, texts, blankPicture(10, 10), &error);
        ADD_FAILURE() << "written";
    } catch (const Failure& f) {
        EXPECT_EQ(f.message(), overflowMessage());
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Overflow, HeadlessCommandPrintsNoInfinity)
{
    const auto run = test::runCalc({ QStringLiteral("cost"), QStringLiteral("type=1"), QStringLiteral("price=1e308") });
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_FALSE(run.standardOutput.contains("inf")) << run.standardOutput.constData();
    EXPECT_EQ(run.json[QStringLiteral("message")].toString(), overflowMessage());
    EXPECT_FALSE(run.json[QStringLiteral("results")].toObject().contains(QStringLiteral("orderTotal")));
}

} // namespace
} // namespace kvorlan
