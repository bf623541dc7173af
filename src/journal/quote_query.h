// A question to the journal's store: which quotes (the list's filter) in
// which order (a list column, newest first unless told otherwise). The store
// answers it itself, a row at a time (QuoteJournal::forEachRow), so that
// listing or exporting the quotes of a journal of any size holds one row in
// memory, not the journal.
//
// The filter means exactly what it means in the in-memory list: every word
// in the search text in any letter case (Cyrillic included), a size word
// matched against the dimensions from the length on, local calendar days.
// quoteQueryTerms() reads a filter into what a store's query needs to say.
#pragma once

#include "journal/quote_list.h"

#include <QString>
#include <QStringList>
#include <Qt>
#include <vector>

namespace kvorlan {

struct QuoteQuery {
    QuoteFilter filter;
    QuoteColumn sortColumn = QuoteColumn::Date;
    Qt::SortOrder sortOrder = Qt::DescendingOrder;
};

struct QuoteQueryTerms {
    // Words that must each appear in the row's search text (quoteSearchText).
    QStringList textWords;
    // Words that name dimensions from the length on.
    std::vector<QuoteSearchWord> sizeWords;
    // The filter's days: created_ms from fromMs on, before toMs.
    bool hasFrom = false, hasTo = false;
    qint64 fromMs = 0, toMs = 0;
};
QuoteQueryTerms quoteQueryTerms(const QuoteFilter& filter);

} // namespace kvorlan
