#include "offer/offer_journal.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace kvorlan;

TEST(OfferJournal, TheOfferKeptWithAQuoteReadsBackAndMakesTheSameDocument)
{
    CostInputs box;
    box.type = int(ProductKind::Box);
    const auto rows = calculateQuantityBreaks(box, PackingInputs {}, { 500, 20000 });
    OfferSettings settings;
    settings.vatRate = 20;
    OfferDocument offer = makeOfferDocument(box, rows, settings, QStringLiteral("7"), QDate(2026, 3, 2),
        QStringLiteral("ООО \"Ромашка\" \\ склад"), QStringLiteral("1 цвет «синий»"));
    offer.lines.push_back({ 7, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("'7O' is not \"valid\"") });

    Quote quote = offerQuote(box, rows, offer, offer.customer);
    EXPECT_EQ(quote.inputs.order, QStringLiteral("500"));
    EXPECT_EQ(quote.results.boxTotal, rows[0].cost.boxTotal);
    quote.id = 7;
    quote.created = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::LocalTime).toUTC();

    Quote back;
    QString error;
    ASSERT_TRUE(readQuoteDocument(quoteDocument(quote), back, &error)) << error.toStdString();
    ASSERT_TRUE(back.offer);
    EXPECT_EQ(back.offer->print, QStringLiteral("1 цвет «синий»"));
    EXPECT_EQ(back.offer->vatRate, 20);
    ASSERT_EQ(back.offer->lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.offer->lines[i].quantity, offer.lines[i].quantity);
        EXPECT_EQ(back.offer->lines[i].itemPrice, offer.lines[i].itemPrice);
        EXPECT_EQ(back.offer->lines[i].orderTotal, offer.lines[i].orderTotal);
        EXPECT_EQ(back.offer->lines[i].vat, offer.lines[i].vat);
        EXPECT_EQ(back.offer->lines[i].message, offer.lines[i].message);
    }

    // Made again: the same lines, number and date; the seller as set now.
    back.id = quote.id;
    back.created = quote.created;
    back.customer = quote.customer;
    OfferSettings now;
    now.company = QStringLiteral("ООО «Новое имя»");
    now.vatRate = 22;
    const OfferDocument again = offerDocumentOfQuote(back, now);
    EXPECT_EQ(again.number, QStringLiteral("7"));
    EXPECT_EQ(again.date, QDate(2026, 3, 2));
    EXPECT_EQ(again.settings.vatRate, 20);
    EXPECT_EQ(again.settings.company, now.company);
    EXPECT_EQ(again.print, offer.print);
    ASSERT_EQ(again.lines.size(), 3u);
    EXPECT_EQ(again.lines[1].itemPrice, offer.lines[1].itemPrice);

    // A quote without an offer has none; a wrong member is refused whole.
    Quote plain;
    ASSERT_TRUE(readQuoteDocument(quoteDocument(Quote {}), plain, &error));
    EXPECT_FALSE(plain.offer);
    EXPECT_FALSE(readQuoteDocument(R"({"offer":{"lines":[{"quantity":"500"}]}})", plain, &error));
    EXPECT_FALSE(readQuoteDocument(R"({"offer":{"lines":[{"quantity":-1}]}})", plain, &error));
}
