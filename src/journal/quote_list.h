// The journal as a list: one compact row per quote with what the list shows,
// sorts on and searches, and the list itself with its filter and sort order.
//
// The whole list lives in memory (about 0.6 KB a quote) with its order by
// every column worked out once when it is built, so that filtering and
// sorting 100 000 quotes is one pass over arrays: no query touches the file
// while the estimator types.
#pragma once

#include "journal/quote.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <Qt>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kvorlan {

// The texts of a row, as the quote's fields held them.
enum class QuoteText {
    Customer,
    Note,
    Length,
    Width,
    Height,
    Profile, // item texts of the board choices ("В", "Т21", "Б80 Б80 Б80"); empty for none
    Grade,
    Layers,
    RollKind, // "80 гр"
    RollLength, // "50 м"
    Order, // the order quantity as typed
    ItemPrice, // the price of one item as the window showed it ("12.76"); empty when not written
    OrderTotal, // the order total as shown ("178 640.00")
    Address,
    City,
    ChartNumber,
    Estimator, // who saved the quote
    Count
};

class QuoteListRow {
public:
    static constexpr int TextCount = int(QuoteText::Count);

    qint64 id = 0;
    qint64 createdMs = 0; // UTC, milliseconds since the epoch
    int kind = -1; // CostInputs::type
    // Numbers read from the texts, for sorting: NoSize / NaN when a text is
    // not one (a roll has no size; a stopped calculation no price).
    static constexpr std::int32_t NoSize = INT32_MIN;
    std::int32_t length = NoSize, width = NoSize, height = NoSize;
    double order = 0, itemPrice = 0, orderTotal = 0;

    QString text(QuoteText field) const;
    // Sets the texts, the numbers read from them and the search text (set
    // the kind first).
    void setTexts(const std::array<QString, TextCount>& texts);
    // The same with the numbers already known (as the store keeps them).
    struct Numbers {
        std::int32_t length, width, height;
        double order, itemPrice, orderTotal;
    };
    // A row that is only passed on (listed, exported) may leave its search
    // text to be made when it is first asked for.
    enum class Search { Now, WhenAsked };
    void setTexts(const std::array<QString, TextCount>& texts, const Numbers& numbers, Search search = Search::Now);

    // "300 × 200 × 100" for a box, "1000 × 700" for a sheet, empty for a roll.
    QString sizeText() const;
    // "В Т21" for board, "80 гр, 50 м" for a roll.
    QString boardText() const;
    bool isRoll() const { return kind == 1; }
    bool isSheet() const;

    // Customer, note, address, city, size ("300×200×100") and chart number
    // in lower case, one per line: what the search looks in.
    const QString& searchText() const
    {
        if (!searchMade_)
            makeSearchText();
        return search_;
    }
    // The text of a field without a copy of it.
    QStringView textView(QuoteText field) const;

private:
    QString texts_; // the texts one after another
    std::array<quint32, TextCount> ends_ {};
    void makeSearchText() const;
    mutable QString search_;
    mutable bool searchMade_ = false;
};

// The list row of a quote.
QuoteListRow quoteListRow(const Quote& quote);

// The list's columns, in the window's order.
enum class QuoteColumn { Date, Customer, Kind, Size, Board, Order, ItemPrice, OrderTotal, Estimator, Count };
inline constexpr int QuoteColumnCount = int(QuoteColumn::Count);

struct QuoteFilter {
    // Words that must all appear in customer, note, address, city, size or
    // chart number, in any letter case. A size word matches the dimensions
    // from the length on: 300×200 finds 300 × 200 and 300 × 200 × 150, never
    // 400 × 300 × 200; 300× finds every length of 300.
    QString text;
    // Local calendar days, both inclusive.
    std::optional<QDate> from, to;
    // When set, only the quotes of estimators whose name holds it, in any
    // letter case.
    QString estimator = {};
    bool operator==(const QuoteFilter&) const = default;
};

// The search words of a filter text: lower case, split at blanks, and a size
// typed as 300x200, 300х200, 300*200 or 300 × 200 written as 300×200 (and a
// sign after the last number typed so far, "300x", as 300×).
QStringList filterWords(const QString& text);

// Whether one row passes the filter, as the list would show it (for rows
// read one at a time).
bool quoteMatches(const QuoteListRow& row, const QuoteFilter& filter);
// Whether a search word is a size ("300×200"), matched against the dimensions.
bool isSizeWord(const QString& word);
// Whether the row's estimator passes the filter's estimator part.
bool estimatorMatches(const QuoteListRow& row, const QuoteFilter& filter);

// A search word as the filter reads it: a size ("300×200", "300×") is
// matched against the quote's dimensions from the length on, any other word
// anywhere in its search text.
struct QuoteSearchWord {
    QString text;
    int count = 0; // dimensions given; 0: not a size
    bool open = false; // ends in × (one more dimension must follow)
    std::array<std::int32_t, 3> dims {};
    // Dimensions a quote needs to match: 2 for a sheet's, 3 for a box's.
    int dimensionsNeeded() const { return count + (open ? 1 : 0); }
};
QuoteSearchWord quoteSearchWord(const QString& word);

// The first and the end (excluded) of the filter's days, UTC milliseconds;
// the lowest and highest values when it has none.
std::pair<qint64, qint64> quoteFilterSpan(const QuoteFilter& filter);

// What a row computes from its texts, for a store that has only the texts:
// whether the quote is a sheet (a kind of none with no height is one), its
// size text, its board text and the key its texts sort on.
bool quoteIsSheet(int kind, std::int32_t height);
QString quoteSizeText(
    int kind, std::int32_t height, const QString& length, const QString& width, const QString& heightText);
QString quoteBoardText(
    int kind, const QString& profile, const QString& grade, const QString& rollKind, const QString& rollLength);
// The texts a quote is searched in, and what its size text needs.
struct QuoteSearchFields {
    QStringView customer, note, address, city, length, width, height, chartNumber;
    int kind = -1;
    std::int32_t heightNumber = QuoteListRow::NoSize;
};
// Its search text, written into out: customer, note, address, city, size
// without blanks ("300×200×100") and chart number, one a line, in lower case.
void writeQuoteSearchText(QString& out, const QuoteSearchFields& fields);
QString quoteSortKey(const QString& text);

class QuoteList {
public:
    QuoteList() = default;
    // Builds the order by every column (a few hundred milliseconds for
    // 100 000 rows: build it off the window's thread). When cancel becomes
    // true the build stops early and the list is left empty.
    explicit QuoteList(std::vector<QuoteListRow> rows, const std::atomic<bool>* cancel = nullptr);

    // A part of a store's answer to a query (a server searches and orders
    // itself): rows already found and ordered, shown as they come. matched
    // and total are the store's counts. Setting the filter or the sort of
    // such a list only records them: the store is asked again.
    static QuoteList served(std::vector<QuoteListRow> rows, const QuoteFilter& filter, QuoteColumn column,
        Qt::SortOrder order, qsizetype matched, qsizetype total);
    bool isServed() const { return served_; }
    // The next rows of the same answer; those already in the list are left out.
    // Returns how many were added.
    qsizetype append(std::vector<QuoteListRow> rows);
    // Quotes the filter finds, whether or not all are in the list yet.
    qsizetype matchedCount() const { return served_ ? matched_ : size(); }
    // Whether the store found more than the list holds, and where in its
    // answer the next rows start.
    bool hasMore() const { return served_ && size() < matched_; }
    qsizetype nextOffset() const { return offset_; }

    // Rows shown: those matching the filter, in the sort order (newest first
    // at the start). Both setters re-apply in one pass over the rows.
    void setFilter(const QuoteFilter& filter);
    void setSort(QuoteColumn column, Qt::SortOrder order);
    const QuoteFilter& filter() const { return filter_; }
    QuoteColumn sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    qsizetype size() const { return qsizetype(shown_.size()); }
    const QuoteListRow& row(qsizetype shownIndex) const { return rows_[shown_[size_t(shownIndex)]]; }
    // The shown index of a quote, -1 when it is not shown.
    qsizetype indexOf(qint64 id) const;
    // Quotes in the list, whether or not the filter shows them (removed ones not counted).
    qsizetype totalCount() const { return liveCount_; }

    // Whether the quote is in the list (removed or not).
    bool contains(qint64 id) const;
    // A quote saved after the list was built joins it (and is shown when it matches).
    void add(QuoteListRow row);
    // Removed quotes leave the list; restoring brings them back as they were.
    void setRemoved(const QList<qint64>& ids, bool removed);

private:
    void apply();
    bool before(QuoteColumn column, quint32 a, quint32 b) const;

    std::vector<QuoteListRow> rows_;
    std::vector<bool> removed_;
    std::array<std::vector<quint32>, QuoteColumnCount> orders_; // ascending, ties by time then id
    std::vector<quint32> shown_;
    // Which rows the last filter matched, and that filter.
    std::vector<char> match_;
    bool matchValid_ = false;
    QStringList matchWords_;
    qint64 matchFrom_ = 0, matchTo_ = 0;
    qsizetype liveCount_ = 0;
    QuoteFilter filter_;
    QuoteColumn sortColumn_ = QuoteColumn::Date;
    Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
    bool served_ = false;
    qsizetype matched_ = 0;
    qsizetype offset_ = 0;
};

} // namespace kvorlan
