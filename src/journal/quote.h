// One quote of the journal: what a costing was given and what it showed,
// saved under a customer and a note. The store keeps a few list columns of
// it apart (quote_list.h) and the whole of it as one JSON document.
#pragma once

#include "core/cost_inputs.h"
#include "core/packing_inputs.h"
#include "costing/cost_calculation.h"
#include "packing/packing_calculation.h"
#include "pallet/pallet_calculation.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvorlan {

// The packing window's entries and the results it showed, when its
// calculation ran for this quote.
struct QuotePacking {
    PackingInputs inputs;
    PackingResults results;
};

// The palletizer's fields, the plan it made and the result lines it showed,
// when it was used for this quote.
struct QuotePallet {
    PalletFieldTexts fields;
    PalletPlan plan;
    QStringList lines;
};

// A commercial offer made of the quote: the price at each quantity as the
// offer showed it (with VAT), the VAT it was made with and the print it
// described. The offer's number is the quote's own.
struct QuoteOfferLine {
    std::int32_t quantity = 0;
    std::optional<double> itemPrice, orderTotal, vat; // none when the row stopped
    std::optional<QString> message;
};
struct QuoteOffer {
    std::vector<QuoteOfferLine> lines;
    double vatRate = 22;
    bool pricesIncludeVat = false;
    QString print;
};

struct Quote {
    qint64 id = 0; // 0 until the journal has it
    QDateTime created; // UTC, to the millisecond; set by the journal when null
    QString customer;
    QString note;
    QString estimator; // who saved it (the estimator setting of that computer)
    QString uid; // the quote's identity in every journal; set by the journal when empty
    CostInputs inputs; // every field as the main window held it
    CostResults results; // what the calculation wrote (set fields only)
    std::optional<QuotePacking> packing;
    std::optional<QuotePallet> pallet;
    std::optional<QuoteOffer> offer;
};

// The document of a quote: inputs, results, packing and pallet as one JSON
// object in UTF-8 (customer, note and time live in the list columns).
QByteArray quoteDocument(const Quote& quote);

// Reads a document into the quote's inputs, results, packing and pallet.
// Members that are absent keep their defaults (documents of other versions);
// a text that is not a JSON object or a member of the wrong type gives false
// with the reason in error, and the quote is left unchanged.
bool readQuoteDocument(const QByteArray& json, Quote& quote, QString* error);

// The price of one item and of the order as the window showed them (empty
// when the calculation did not write them).
QString quoteItemPrice(const Quote& quote);
QString quoteOrderTotal(const Quote& quote);

} // namespace kvorlan
