// Offers kept with their quote in the journal: what is saved of an offer,
// the number the next offer takes, and the document of a saved offer made
// again.
#pragma once

#include "journal/quote.h"
#include "offer/offer_document.h"

#include <QString>

namespace kvorlan {

class JournalStore;

// What the journal keeps of the offer: its lines as shown, the VAT and print.
QuoteOffer quoteOfferOf(const OfferDocument& offer);

// The quote an offer is saved as: the box at the first quantity that was
// priced (its inputs and results as "Расчет" left them), or at the first
// quantity when none was, with the offer beside it.
Quote offerQuote(
    const CostInputs& box, const std::vector<QuantityBreak>& rows, const OfferDocument& offer, const QString& customer);

// The number a new offer takes when it is not saved: one past the journal's
// last quote (1 for an empty journal or none).
QString nextOfferNumber(JournalStore& journal);

// The saved offer's document again: its box, lines, VAT, customer, its number
// (the quote's) and the date it was saved; the seller and terms as they are
// set now.
OfferDocument offerDocumentOfQuote(const Quote& quote, const OfferSettings& current);

} // namespace kvorlan
