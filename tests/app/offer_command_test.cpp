// kvorlan-calc offer, run as a user runs it, in a scratch current directory.
#include "journal/quote_journal.h"
#include "offer/offer_document.h"
#include "offer/offer_settings.h"
#include "platform/text_file.h"
#include "support/fake_platform.h"
#include "support/qt_printers.h"
#include "support/run_calc.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace kvorlan;
using kvorlan::test::runCalc;

namespace {

QString here(const QString& name) { return QDir(test::fakePlatform().currentDir).filePath(name); }

} // namespace

TEST(OfferCommand, EachQuantityIsPricedWithVatAndBothDocumentsAreWritten)
{
    OfferSettings s;
    s.company = QStringLiteral("ООО «Гофротара»");
    s.logoPath = here(QStringLiteral("logo.png"));
    QImage(80, 40, QImage::Format_RGB32).save(s.logoPath);
    QString error;
    ASSERT_TRUE(saveOfferSettings(test::fakePlatform().currentDir, s, &error));

    const auto run = runCalc({ "offer", "quantities=500, 20 000", "type=2", "prnform=4500", "--pdf", here("o.pdf"),
        "--xlsx", here("o.xlsx"), "--customer", "АО «Молоко»" });
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    CostInputs box;
    box.type = 2;
    box.prnform = QStringLiteral("4500");
    const auto expected = calculateQuantityBreaks(box, PackingInputs {}, { 500, 20000 });
    const QJsonArray lines = run.json["lines"].toArray();
    ASSERT_EQ(lines.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject l = lines[i].toObject();
        EXPECT_EQ(l["quantity"].toInt(), expected[size_t(i)].quantity);
        EXPECT_DOUBLE_EQ(l["calculatedPrice"].toDouble(), *expected[size_t(i)].itemPrice);
        EXPECT_DOUBLE_EQ(l["itemPrice"].toDouble(), priceWithVat(*expected[size_t(i)].itemPrice, s));
        EXPECT_DOUBLE_EQ(l["packingCost"].toDouble(), *expected[size_t(i)].packingCost);
        EXPECT_TRUE(l["message"].isNull());
    }
    EXPECT_TRUE(run.json["logoMessage"].isNull());
    EXPECT_EQ(run.json["number"].toString(), QStringLiteral("1"));
    EXPECT_TRUE(QFile(here("o.pdf")).size() > 1000);
    EXPECT_TRUE(QFile(here("o.xlsx")).size() > 1000);
    // No journal was asked for, and none is made.
    EXPECT_FALSE(QFile::exists(here("journal.sqlite")));

    // A logo that is no picture: the offer still goes out, the message names it.
    QFile bad(s.logoPath);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("text");
    bad.close();
    const auto noLogo = runCalc({ "offer", "quantities=500", "--pdf", here("o2.pdf") });
    EXPECT_EQ(noLogo.exitCode, 0);
    EXPECT_TRUE(noLogo.json["logoMessage"].toString().contains(QStringLiteral("logo.png")));
    EXPECT_TRUE(QFile::exists(here("o2.pdf")));
}

TEST(OfferCommand, JournalKeepsTheOfferAndItsNumberRunsOn)
{
    ASSERT_EQ(runCalc({ "cost", "type=2", "--journal" }).exitCode, 0);
    const auto run = runCalc({ "offer", "quantities=500,1000", "type=2", "--journal", "--customer", "Тверь" });
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(run.json["journalId"].toInteger(), 2);
    EXPECT_EQ(run.json["number"].toString(), QStringLiteral("2"));
    // Without --journal the next number is shown but nothing is saved.
    EXPECT_EQ(runCalc({ "offer", "quantities=500" }).json["number"].toString(), QStringLiteral("3"));

    QuoteJournal journal(here(QStringLiteral("journal.sqlite")));
    QString error;
    const auto quote = journal.load(2, &error);
    ASSERT_TRUE(quote) << error.toStdString();
    EXPECT_EQ(quote->customer, QStringLiteral("Тверь"));
    ASSERT_TRUE(quote->offer);
    ASSERT_EQ(quote->offer->lines.size(), 2u);
    EXPECT_EQ(quote->offer->lines[1].quantity, 1000);
    EXPECT_DOUBLE_EQ(
        *quote->offer->lines[0].itemPrice, run.json["lines"].toArray()[0].toObject()["itemPrice"].toDouble());
    EXPECT_EQ(quote->inputs.order, QStringLiteral("500"));
    EXPECT_FALSE(journal.load(3, &error));
}

TEST(OfferCommand, BadQuantityListsAreRefusedBeforeAnything)
{
    for (const char* list : { "quantities=500,0", "quantities=5,5", "quantities=x", "quantities=" }) {
        const auto run = runCalc({ "offer", list, "--pdf", here("x.pdf") });
        EXPECT_EQ(run.exitCode, 2) << list;
        EXPECT_FALSE(QFile::exists(here("x.pdf")));
    }
    EXPECT_EQ(runCalc({ "offer", "--pdf", here("x.pdf") }).exitCode, 2);
}
