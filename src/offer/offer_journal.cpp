#include "offer/offer_journal.h"

#include "journal/journal_store.h"

namespace kvorlan {

QuoteOffer quoteOfferOf(const OfferDocument& offer)
{
    QuoteOffer q;
    q.vatRate = offer.settings.vatRate;
    q.pricesIncludeVat = offer.settings.pricesIncludeVat;
    q.print = offer.print;
    for (const OfferLine& l : offer.lines)
        q.lines.push_back({ l.quantity, l.itemPrice, l.orderTotal, l.vat, l.message });
    return q;
}

Quote offerQuote(
    const CostInputs& box, const std::vector<QuantityBreak>& rows, const OfferDocument& offer, const QString& customer)
{
    Quote quote;
    quote.customer = customer;
    quote.inputs = box;
    const QuantityBreak* shown = nullptr;
    for (const QuantityBreak& r : rows)
        if (!shown && r.priced())
            shown = &r;
    if (!shown && !rows.empty())
        shown = &rows.front();
    if (shown) {
        quote.inputs = inputsForQuantity(box, shown->quantity, shown->packing.costPerOrder.value_or(box.packing));
        quote.results = shown->cost;
    }
    quote.offer = quoteOfferOf(offer);
    return quote;
}

QString nextOfferNumber(JournalStore& journal)
{
    QString error;
    const std::vector<QuoteListRow> last
        = journal.canRead() ? journal.newestRows(1, &error) : std::vector<QuoteListRow> {};
    return QString::number(last.empty() ? 1 : last.front().id + 1);
}

OfferDocument offerDocumentOfQuote(const Quote& quote, const OfferSettings& current)
{
    OfferSettings settings = current;
    const QuoteOffer saved = quote.offer.value_or(QuoteOffer {});
    settings.vatRate = saved.vatRate;
    settings.pricesIncludeVat = saved.pricesIncludeVat;
    const QDate date = quote.created.isValid() ? quote.created.toLocalTime().date() : QDate::currentDate();
    OfferDocument o
        = makeOfferDocument(quote.inputs, {}, settings, QString::number(quote.id), date, quote.customer, saved.print);
    for (const QuoteOfferLine& l : saved.lines)
        o.lines.push_back({ l.quantity, l.itemPrice, l.orderTotal, l.vat, l.message });
    return o;
}

} // namespace kvorlan
