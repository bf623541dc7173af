/*
 * Turns saved quotes into compact list rows and keeps a list of them that can be searched, sorted
 * and added to. A list built from a vector of rows sorts them once per column as vectors of row
 * indexes, and apply() then walks the chosen order and keeps the rows that pass the filter. A list
 * made by served() holds rows the store has already filtered and ordered, a page at a time, and
 * shows them as they lie. Both kinds put their result in shown_, which holds indexes into rows_,
 * so whatever changes rows, filter or sort must end in apply(). Search words and row texts are
 * brought to the same lower-case form with × between dimensions before they are compared.
 */
#include "journal/quote_list.h"

#include "core/number_rules.h"
#include "costing/board_choices.h"
#include "platform/failure.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

namespace kvorlan {
namespace {

// An index outside the list gives an empty text, so a quote with no valid choice stored still
// makes a row.
QString itemOf(const QStringList& items, int index)
{
    return index >= 0 && index < items.size() ? items[index] : QString();
}

// Text that is not a whole number becomes NoSize. The text itself is kept separately in the row,
// so the display still shows what was typed.
std::int32_t sizeOf(const QString& text)
{
    std::int32_t v = 0;
    return tryReadWholeNumber(text, &v) ? v : QuoteListRow::NoSize;
}

// Blank text and text ParseNumber refuses both end as NaN, so one bad number does not stop a row
// from being made. Whatever orders these values has to go through lessNumber().
double numberOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    try {
        return double(ParseNumber(text));
    } catch (const Failure&) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

// Numbers that are not one (NaN) come first.
bool lessNumber(double a, double b)
{
    // A plain < would make NaN equivalent to every number, which breaks the strict weak ordering
    // std::stable_sort and std::upper_bound rely on. Here two NaNs are equal and NaN, 5, 2 sorts
    // as NaN, 2, 5.
    if (std::isnan(a))
        return !std::isnan(b);
    if (std::isnan(b))
        return false;
    return a < b;
}

// The second digit is matched by a lookahead and so not consumed. In "3x4x5" the 4 can therefore
// end the first match and still begin the second, and both signs are replaced.
const QRegularExpression& sizeSign()
{
    // A digit, then x (Latin or Cyrillic), * or × between blanks, then a digit.
    static const QRegularExpression re(QStringLiteral("(\\d)\\s*[x\\x{0445}*\\x{00d7}]\\s*(?=\\d)"));
    return re;
}

// A size typed at the end of the search, its last sign not yet followed by
// a digit ("300x").
const QRegularExpression& openSizeSign()
{
    static const QRegularExpression re(QStringLiteral("(\\d)\\s*[x\\x{0445}*\\x{00d7}]\\s*$"));
    return re;
}

// A plain word is looked for anywhere in the search text. A size word is compared as numbers with
// the row's leading dimensions, and just word.count of them, so "300×200" never looks at a box's
// height.
bool matches(const QuoteListRow& row, QStringView searchText, const QuoteSearchWord& word)
{
    if (word.count == 0)
        return searchText.contains(word.text);
    // A row with fewer dimensions than the word needs is refused before dims is read, so a sheet's
    // height is not compared as if it were a size.
    const int rowDims = row.isRoll() ? 0 : row.isSheet() ? 2 : 3;
    if (rowDims < word.dimensionsNeeded())
        return false;
    const std::int32_t dims[3] = { row.length, row.width, row.height };
    for (int i = 0; i < word.count; ++i)
        if (dims[i] != word.dims[size_t(i)])
            return false;
    return true;
}

// Whether every row the new word finds is among those the old one found, so
// that only those need another look.
bool narrows(const QuoteSearchWord& old, const QuoteSearchWord& now)
{
    if (old.text == now.text)
        return true;
    // Any text that contains the longer word also contains the shorter one inside it. A plain word
    // that turns into a size word ("300" to "300×") is not treated as narrowing, because the two
    // are tested in different ways. Neither is "300×20" to "300×200", since width 20 and width 200
    // find different rows.
    if (old.count == 0 && now.count == 0)
        return now.text.contains(old.text);
    // "300×" then "300×200": the given dimensions stay and one is added.
    return old.count > 0 && now.count > 0 && old.open && now.text.startsWith(old.text);
}

} // namespace

// ---- rows -------------------------------------------------------------------

QString QuoteListRow::text(QuoteText field) const { return textView(field).toString(); }

// All texts lie end to end in texts_, and ends_ holds where each stops, so a field starts where
// the one before it ends. Texts "Ann", "" and "300" give ends 3, 3 and 6, and the third is the
// span from 3 to 6. The view points into texts_ and is invalid once setTexts() runs again.
QStringView QuoteListRow::textView(QuoteText field) const
{
    const int i = int(field);
    const quint32 start = i == 0 ? 0 : ends_[size_t(i - 1)];
    return QStringView(texts_).mid(qsizetype(start), qsizetype(ends_[size_t(i)] - start));
}

// Reads the numbers out of the texts themselves. The other overload is for a caller that already
// has them.
void QuoteListRow::setTexts(const std::array<QString, TextCount>& texts)
{
    const auto t = [&texts](QuoteText field) { return texts[size_t(field)]; };
    setTexts(texts,
        Numbers { sizeOf(t(QuoteText::Length)), sizeOf(t(QuoteText::Width)), sizeOf(t(QuoteText::Height)),
            numberOf(t(QuoteText::Order)), numberOf(t(QuoteText::ItemPrice)), numberOf(t(QuoteText::OrderTotal)) });
}

// kind must be set before this is called with Search::Now, because the search text depends on it.
// The offsets are 32-bit, so the joined texts must stay within that range.
void QuoteListRow::setTexts(const std::array<QString, TextCount>& texts, const Numbers& numbers, Search search)
{
    qsizetype total = 0;
    for (const QString& t : texts)
        total += t.size();
    texts_.clear();
    texts_.reserve(total);
    for (int i = 0; i < TextCount; ++i) {
        texts_ += texts[size_t(i)];
        ends_[size_t(i)] = quint32(texts_.size());
    }
    length = numbers.length;
    width = numbers.width;
    height = numbers.height;
    order = numbers.order;
    itemPrice = numbers.itemPrice;
    orderTotal = numbers.orderTotal;

    // The old search text belongs to the old texts and is dropped even when the new one is not
    // made at once.
    search_.clear();
    searchMade_ = false;
    if (search == Search::Now)
        makeSearchText();
}

// Writes the cached search text although the method is const, so two threads must not make it for
// the same row at the same time.
void QuoteListRow::makeSearchText() const
{
    writeQuoteSearchText(search_,
        { textView(QuoteText::Customer), textView(QuoteText::Note), textView(QuoteText::Address),
            textView(QuoteText::City), textView(QuoteText::Length), textView(QuoteText::Width),
            textView(QuoteText::Height), textView(QuoteText::ChartNumber), kind, height });
    searchMade_ = true;
}

bool QuoteListRow::isSheet() const { return quoteIsSheet(kind, height); }

QString QuoteListRow::sizeText() const
{
    return quoteSizeText(kind, height, text(QuoteText::Length), text(QuoteText::Width), text(QuoteText::Height));
}

QString QuoteListRow::boardText() const
{
    return quoteBoardText(
        kind, text(QuoteText::Profile), text(QuoteText::Grade), text(QuoteText::RollKind), text(QuoteText::RollLength));
}

// Kind 0 is a sheet whatever its height and kind 1 never is. Any other kind counts as a sheet when
// its height is 0.
bool quoteIsSheet(int kind, std::int32_t height) { return kind == 0 || (kind != 1 && height == 0); }

// The number decides whether the height is shown, while the texts are printed as typed apart from
// outer blanks. With kind 2, height 0 gives "300 × 200" and height 100 gives "300 × 200 × 100".
QString quoteSizeText(
    int kind, std::int32_t height, const QString& length, const QString& width, const QString& heightText)
{
    if (kind == 1)
        return QString();
    const QString times = QStringLiteral(" \u00d7 ");
    const QString lw = length.trimmed() + times + width.trimmed();
    return quoteIsSheet(kind, height) ? lw : lw + times + heightText.trimmed();
}

QString quoteBoardText(
    int kind, const QString& profile, const QString& grade, const QString& rollKind, const QString& rollLength)
{
    if (kind == 1)
        return QStringList { rollKind, rollLength }.join(QStringLiteral(", "));
    // Trimming removes the joining blank when the profile or the grade is empty.
    return QStringList { profile, grade }.join(QLatin1Char(' ')).trimmed();
}

// The fields are parted by line breaks. A word from filterWords() holds no white space, so it
// cannot match across the end of one field and the start of the next. out is cleared first and so
// must not own any text that f views.
void writeQuoteSearchText(QString& out, const QuoteSearchFields& f)
{
    out.clear();
    for (QStringView part : { f.customer, f.note, f.address, f.city }) {
        out += part;
        out += QLatin1Char('\n');
    }
    // The size as sizeText() writes it, its blanks left out.
    const auto dimension = [&out](QStringView text) {
        for (QChar c : text.trimmed())
            if (c != u' ')
                out += c;
    };
    // Needed for words that quoteSearchWord() leaves plain, such as "×200", which is found inside
    // "300×200". Blanks are left out because filterWords() also closes up the blanks around the
    // sign.
    if (f.kind != 1) {
        dimension(f.length);
        out += QChar(0x00d7);
        dimension(f.width);
        if (!quoteIsSheet(f.kind, f.heightNumber)) {
            out += QChar(0x00d7);
            dimension(f.height);
        }
    }
    out += QLatin1Char('\n');
    out += f.chartNumber;
    out += QLatin1Char('\n');
    out = std::move(out).toLower();
}

// Letter case and the two forms of е do not part names in the customer order.
QString quoteSortKey(const QString& text)
{
    QString key = text.toCaseFolded();
    // Case folding has already turned the capital letter into the small one, so this single
    // replacement covers both. It has to come after the folding.
    key.replace(QChar(0x0451), QChar(0x0435));
    return key;
}

// Expects a word as filterWords() gives it, with × as the sign. "300×200" gives count 2 with 300
// and 200, and "300×" gives count 1 with open set. Anything else keeps count 0, which means plain
// text. open may be set on such a plain word too, so count has to be checked first.
QuoteSearchWord quoteSearchWord(const QString& word)
{
    QuoteSearchWord w { word };
    QStringList parts = word.split(QChar(0x00d7));
    if (parts.size() < 2)
        return w;
    if (parts.back().isEmpty()) {
        w.open = true;
        parts.removeLast();
    }
    // A size has at most three dimensions, so neither a fourth number nor a sign after the third
    // can belong to one. "300×200×100×" is searched as plain text.
    if (parts.size() > 3 || (parts.size() == 3 && w.open))
        return w;
    std::array<std::int32_t, 3> dims {};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        // Nine digits at most keep the value below the 32-bit limit, so the conversion cannot
        // overflow.
        if (p.isEmpty() || p.size() > 9 || !std::all_of(p.cbegin(), p.cend(), [](QChar c) { return c.isDigit(); }))
            return w;
        dims[size_t(i)] = std::int32_t(p.toInt());
    }
    w.dims = dims;
    w.count = int(parts.size());
    return w;
}

// Gives a half-open span in local time, from the first day's midnight up to the midnight after the
// last day. The same date in from and to therefore covers that whole day. Adding a calendar day
// instead of 24 hours stays right when the clocks change. A missing date leaves its side
// unbounded.
std::pair<qint64, qint64> quoteFilterSpan(const QuoteFilter& filter)
{
    qint64 fromMs = std::numeric_limits<qint64>::min();
    qint64 toMs = std::numeric_limits<qint64>::max(); // exclusive
    if (filter.from)
        fromMs = QDateTime(*filter.from, QTime(0, 0)).toMSecsSinceEpoch();
    if (filter.to)
        toMs = QDateTime(filter.to->addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    return { fromMs, toMs };
}

bool estimatorMatches(const QuoteListRow& row, const QuoteFilter& filter)
{
    const QString estimator = filter.estimator.trimmed();
    return estimator.isEmpty() || row.text(QuoteText::Estimator).contains(estimator, Qt::CaseInsensitive);
}

// Applies the same tests as apply(), to a single row. The two must be changed together, or a row
// added to a served list would be judged differently from one in a full list. Every word has to
// match.
bool quoteMatches(const QuoteListRow& row, const QuoteFilter& filter)
{
    const auto [fromMs, toMs] = quoteFilterSpan(filter);
    if (row.createdMs < fromMs || row.createdMs >= toMs || !estimatorMatches(row, filter))
        return false;
    const QStringView text(row.searchText());
    for (const QString& w : filterWords(filter.text))
        if (!matches(row, text, quoteSearchWord(w)))
            return false;
    return true;
}

// Takes a word as filterWords() returns it: "300×200" is a size word, while "300x200" with a
// letter x is not.
bool isSizeWord(const QString& word) { return quoteSearchWord(word).count > 0; }

// kind is filled in before setTexts(), which may already build the search text from it.
QuoteListRow quoteListRow(const Quote& q)
{
    const CostInputs& in = q.inputs;
    QuoteListRow row;
    row.id = q.id;
    row.createdMs = q.created.toMSecsSinceEpoch();
    row.kind = in.type;
    std::array<QString, QuoteListRow::TextCount> t;
    t[size_t(QuoteText::Customer)] = q.customer;
    t[size_t(QuoteText::Note)] = q.note;
    t[size_t(QuoteText::Length)] = in.length;
    t[size_t(QuoteText::Width)] = in.width;
    // A height that is not shown is stored as 0, whatever text the input still holds, and that
    // makes quoteIsSheet() treat kinds other than 0 and 1 as sheets.
    t[size_t(QuoteText::Height)] = in.heightShown ? in.height : QStringLiteral("0");
    t[size_t(QuoteText::Profile)] = itemOf(profileItems(), in.profile);
    t[size_t(QuoteText::Grade)] = itemOf(gradeItems(), in.grade);
    t[size_t(QuoteText::Layers)] = itemOf(layerItems(), in.layers);
    t[size_t(QuoteText::RollKind)] = itemOf(rollKindItems(), in.rollKind);
    t[size_t(QuoteText::RollLength)] = itemOf(rollLengthItems(), in.rollLength);
    t[size_t(QuoteText::Order)] = in.order;
    t[size_t(QuoteText::ItemPrice)] = quoteItemPrice(q);
    t[size_t(QuoteText::OrderTotal)] = quoteOrderTotal(q);
    t[size_t(QuoteText::Address)] = in.deliveryAddress;
    t[size_t(QuoteText::City)] = in.city;
    t[size_t(QuoteText::ChartNumber)] = in.chartNumber;
    t[size_t(QuoteText::Estimator)] = q.estimator;
    row.setTexts(t);
    return row;
}

// Lower-casing comes first because the sign patterns know only the small x. "300 X 200 Acme"
// becomes "300×200" and "acme". The signs must be joined before the split, which would otherwise
// cut a size typed with blanks into separate words.
QStringList filterWords(const QString& text)
{
    QString t = text.toLower();
    t.replace(sizeSign(), QStringLiteral("\\1\u00d7"));
    t.replace(openSizeSign(), QStringLiteral("\\1\u00d7"));
    return t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// ---- the list ---------------------------------------------------------------

QuoteList::QuoteList(std::vector<QuoteListRow> rows, const std::atomic<bool>* cancel)
    : rows_(std::move(rows))
{
    // Asked before each column, so a cancel takes effect once the sort under way has ended.
    // Relaxed order is enough because the flag guards no other data.
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    const size_t n = rows_.size();
    removed_.assign(n, false);
    liveCount_ = qsizetype(n);

    std::vector<quint32> byTime(n);
    for (size_t i = 0; i < n; ++i)
        byTime[i] = quint32(i);
    // The id settles equal times, so rows with different ids have a fixed order.
    std::sort(byTime.begin(), byTime.end(), [this](quint32 a, quint32 b) {
        return std::tie(rows_[a].createdMs, rows_[a].id) < std::tie(rows_[b].createdMs, rows_[b].id);
    });
    // Every other order is stable over the time order, so ties stay in time order.
    const auto orderBy = [&](auto less) {
        std::vector<quint32> order = byTime;
        std::stable_sort(order.begin(), order.end(), less);
        return order;
    };
    // The keys are made once per row, not in each comparison, and are looked up by row index.
    const auto orderByText = [&](const std::function<QString(const QuoteListRow&)>& textOf) {
        std::vector<QString> keys(n);
        for (size_t i = 0; i < n; ++i)
            keys[i] = quoteSortKey(textOf(rows_[i]));
        return orderBy([&keys](quint32 a, quint32 b) { return keys[a] < keys[b]; });
    };
    const auto orderByNumber = [&](double QuoteListRow::*member) {
        return orderBy([this, member](quint32 a, quint32 b) { return lessNumber(rows_[a].*member, rows_[b].*member); });
    };

    for (int c = 0; c < QuoteColumnCount && !cancelled(); ++c) {
        switch (QuoteColumn(c)) {
        case QuoteColumn::Date:
            orders_[size_t(c)] = byTime;
            break;
        case QuoteColumn::Customer:
            orders_[size_t(c)] = orderByText([](const QuoteListRow& r) { return r.text(QuoteText::Customer); });
            break;
        case QuoteColumn::Kind:
            orders_[size_t(c)] = orderBy([this](quint32 a, quint32 b) { return rows_[a].kind < rows_[b].kind; });
            break;
        case QuoteColumn::Size:
            orders_[size_t(c)] = orderBy([this](quint32 a, quint32 b) {
                return std::tie(rows_[a].length, rows_[a].width, rows_[a].height)
                    < std::tie(rows_[b].length, rows_[b].width, rows_[b].height);
            });
            break;
        case QuoteColumn::Board:
            orders_[size_t(c)] = orderByText([](const QuoteListRow& r) { return r.boardText(); });
            break;
        case QuoteColumn::Order:
            orders_[size_t(c)] = orderByNumber(&QuoteListRow::order);
            break;
        case QuoteColumn::ItemPrice:
            orders_[size_t(c)] = orderByNumber(&QuoteListRow::itemPrice);
            break;
        case QuoteColumn::OrderTotal:
            orders_[size_t(c)] = orderByNumber(&QuoteListRow::orderTotal);
            break;
        case QuoteColumn::Estimator:
            orders_[size_t(c)] = orderByText([](const QuoteListRow& r) { return r.text(QuoteText::Estimator); });
            break;
        case QuoteColumn::Count:
            break;
        }
    }
    // A cancelled build may have some columns without an order, so the whole list is replaced by
    // an empty one.
    if (cancelled()) {
        *this = QuoteList();
        return;
    }
    apply();
}

// Must order rows exactly as the constructor's sorts do, ties by time and id included, because
// add() does a binary search with it in those same orders.
bool QuoteList::before(QuoteColumn column, quint32 a, quint32 b) const
{
    const QuoteListRow& x = rows_[a];
    const QuoteListRow& y = rows_[b];
    const auto byTime = [&] { return std::tie(x.createdMs, x.id) < std::tie(y.createdMs, y.id); };
    // The time order is consulted only when neither key is smaller. Without the second test a row
    // with a greater key but an earlier time would also count as coming before.
    const auto then = [&](bool less, bool greater) { return less || (!greater && byTime()); };
    switch (column) {
    case QuoteColumn::Date:
        return byTime();
    case QuoteColumn::Customer: {
        const QString kx = quoteSortKey(x.text(QuoteText::Customer)), ky = quoteSortKey(y.text(QuoteText::Customer));
        return then(kx < ky, ky < kx);
    }
    case QuoteColumn::Kind:
        return then(x.kind < y.kind, y.kind < x.kind);
    case QuoteColumn::Size: {
        const auto kx = std::tie(x.length, x.width, x.height), ky = std::tie(y.length, y.width, y.height);
        return then(kx < ky, ky < kx);
    }
    case QuoteColumn::Board: {
        const QString kx = quoteSortKey(x.boardText()), ky = quoteSortKey(y.boardText());
        return then(kx < ky, ky < kx);
    }
    case QuoteColumn::Order:
        return then(lessNumber(x.order, y.order), lessNumber(y.order, x.order));
    case QuoteColumn::ItemPrice:
        return then(lessNumber(x.itemPrice, y.itemPrice), lessNumber(y.itemPrice, x.itemPrice));
    case QuoteColumn::OrderTotal:
        return then(lessNumber(x.orderTotal, y.orderTotal), lessNumber(y.orderTotal, x.orderTotal));
    case QuoteColumn::Estimator: {
        const QString kx = quoteSortKey(x.text(QuoteText::Estimator)), ky = quoteSortKey(y.text(QuoteText::Estimator));
        return then(kx < ky, ky < kx);
    }
    case QuoteColumn::Count:
        break;
    }
    return false;
}

// The per-column orders are not built here, since the position in rows_ is the order. The counts
// are raised where needed so that matched is never below the rows received, nor the total below
// matched: 50 rows with a matched of 40 are counted as 50.
QuoteList QuoteList::served(std::vector<QuoteListRow> rows, const QuoteFilter& filter, QuoteColumn column,
    Qt::SortOrder order, qsizetype matched, qsizetype total)
{
    QuoteList list;
    list.served_ = true;
    list.filter_ = filter;
    list.sortColumn_ = column;
    list.sortOrder_ = order;
    list.rows_ = std::move(rows);
    list.removed_.assign(list.rows_.size(), false);
    list.offset_ = qsizetype(list.rows_.size());
    list.matched_ = std::max(matched, list.offset_);
    list.liveCount_ = std::max(total, list.matched_);
    list.apply();
    return list;
}

// Meant for a served list, as it extends neither orders_ nor match_, by which a full list shows
// its rows. Returns how many rows were new.
qsizetype QuoteList::append(std::vector<QuoteListRow> rows)
{
    // Repeated rows count here too, because the store's answer has been read past them. With 100
    // rows held, a page of 50 with one repeat moves the offset to 150 but adds 49 rows.
    offset_ += qsizetype(rows.size());
    QSet<qint64> known;
    for (const QuoteListRow& r : rows_)
        known.insert(r.id);
    qsizetype added = 0;
    for (QuoteListRow& r : rows) {
        if (known.contains(r.id))
            continue;
        known.insert(r.id);
        rows_.push_back(std::move(r));
        removed_.push_back(false);
        ++added;
    }
    // Another estimator may have saved meanwhile.
    matched_ = std::max(matched_, qsizetype(rows_.size()));
    apply();
    return added;
}

// On a served list this does not filter the rows already held; they came from the store for the
// earlier filter. Other rows need a new list from served(), and the same goes for setSort().
void QuoteList::setFilter(const QuoteFilter& filter)
{
    filter_ = filter;
    apply();
}

void QuoteList::setSort(QuoteColumn column, Qt::SortOrder order)
{
    sortColumn_ = column;
    sortOrder_ = order;
    apply();
}

// Works in two stages for a full list: match_ remembers which rows pass the dates and words, and
// the estimator is tested on each pass. A new sort or estimator therefore reuses match_ unchanged.
void QuoteList::apply()
{
    const size_t n = rows_.size();
    if (served_) {
        shown_.clear();
        for (size_t i = 0; i < n; ++i)
            if (!removed_[i])
                shown_.push_back(quint32(i));
        return;
    }
    const auto [fromMs, toMs] = quoteFilterSpan(filter_);

    const QStringList words = filterWords(filter_.text);
    std::vector<QuoteSearchWord> searchWords;
    for (const QString& w : words)
        searchWords.push_back(quoteSearchWord(w));

    // Typing on in a word, or another word, only narrows what matched before:
    // then only those rows are looked at again.
    bool narrowed = matchValid_ && fromMs == matchFrom_ && toMs == matchTo_ && words.size() >= matchWords_.size();
    for (qsizetype w = 0; narrowed && w < matchWords_.size(); ++w)
        narrowed = narrows(quoteSearchWord(matchWords_[w]), searchWords[size_t(w)]);
    // With narrowed set and the same words, match_ is still right and is left alone. Otherwise a
    // fresh search first marks every row, and a narrowed one skips the rows already ruled out.
    if (!narrowed || words != matchWords_) {
        if (!narrowed)
            match_.assign(n, 1);
        for (size_t i = 0; i < n; ++i) {
            if (!match_[i])
                continue;
            const QuoteListRow& r = rows_[i];
            const QStringView text(r.searchText());
            // Removal is part of the remembered result, which is why setRemoved() has to
            // invalidate it.
            match_[i] = !removed_[i] && r.createdMs >= fromMs && r.createdMs < toMs
                && std::all_of(searchWords.begin(), searchWords.end(),
                    [&r, text](const QuoteSearchWord& w) { return matches(r, text, w); });
        }
        matchValid_ = true;
        matchWords_ = words;
        matchFrom_ = fromMs;
        matchTo_ = toMs;
    }
    const std::vector<char>& match = match_;
    const bool byEstimator = !filter_.estimator.trimmed().isEmpty();
    const auto shown = [&](quint32 i) { return match[i] && (!byEstimator || estimatorMatches(rows_[i], filter_)); };

    shown_.clear();
    const std::vector<quint32>& order = orders_[size_t(sortColumn_)];
    if (sortOrder_ == Qt::AscendingOrder) {
        for (quint32 i : order)
            if (shown(i))
                shown_.push_back(i);
    } else {
        // Walking the ascending order backwards saves a second set of orders, and also puts the
        // newest first among equal keys.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if (shown(*it))
                shown_.push_back(*it);
    }
}

// Gives the position among the shown rows, or -1 when the row is filtered out, removed or not
// held.
qsizetype QuoteList::indexOf(qint64 id) const
{
    for (size_t k = 0; k < shown_.size(); ++k)
        if (rows_[shown_[k]].id == id)
            return qsizetype(k);
    return -1;
}

// Looks at all rows held, including removed ones and those the filter hides, unlike indexOf().
bool QuoteList::contains(qint64 id) const
{
    return std::any_of(rows_.begin(), rows_.end(), [id](const QuoteListRow& r) { return r.id == id; });
}

void QuoteList::add(QuoteListRow row)
{
    if (served_) {
        // The new quote counts towards the total even when the filter keeps it out of the list.
        ++liveCount_;
        if (!quoteMatches(row, filter_))
            return;
        // Asked before the counts change, so the answer is about the list as it stood without this
        // row.
        const bool more = hasMore();
        ++matched_;
        rows_.push_back(std::move(row));
        removed_.push_back(false);
        // Its place among the rows the store ordered; past the last of them
        // while the store has more, it comes with a later page.
        const quint32 added = quint32(rows_.size() - 1);
        const bool ascending = sortOrder_ == Qt::AscendingOrder;
        quint32 at = 0;
        // The row is already at the end, so before() can compare it by index. The scan stops at
        // the first row it belongs ahead of; for a descending sort the arguments change places.
        while (at < added && !(ascending ? before(sortColumn_, added, at) : before(sortColumn_, at, added)))
            ++at;
        if (at == added && more) {
            rows_.pop_back();
            removed_.pop_back();
            return;
        }
        // Moves the last element to its place and shifts the rest by one: A B C N with at 1
        // becomes A N B C. Rows and removal flags must move together, and apply() then rebuilds
        // the indexes in shown_.
        std::rotate(rows_.begin() + at, rows_.end() - 1, rows_.end());
        std::rotate(removed_.begin() + at, removed_.end() - 1, removed_.end());
        // The row now lies within the part of the store's answer already held, so the next page
        // starts one further on.
        ++offset_;
        apply();
        return;
    }
    rows_.push_back(std::move(row));
    removed_.push_back(false);
    const quint32 added = quint32(rows_.size() - 1);
    // Appending to rows_ leaves the indexes already in the orders valid, so each order needs just
    // one insertion and no new sort.
    for (int c = 0; c < QuoteColumnCount; ++c) {
        std::vector<quint32>& order = orders_[size_t(c)];
        const auto at = std::upper_bound(order.begin(), order.end(), added,
            [this, c](quint32 a, quint32 b) { return before(QuoteColumn(c), a, b); });
        order.insert(at, added);
    }
    ++liveCount_;
    // match_ has no entry for the new row yet. Reusing it would read past its end.
    matchValid_ = false;
    apply();
}

// Rows are only flagged and stay in rows_ and the orders, so a removal can be undone by calling
// this with false. The counts move only when a flag really changes, so a repeated call or an
// unknown id alters nothing.
void QuoteList::setRemoved(const QList<qint64>& ids, bool removed)
{
    const QSet<qint64> set(ids.begin(), ids.end());
    for (size_t i = 0; i < rows_.size(); ++i)
        if (removed_[i] != removed && set.contains(rows_[i].id)) {
            removed_[i] = removed;
            liveCount_ += removed ? -1 : 1;
            // Gone from the store's answer too, or back in it.
            matched_ += removed ? -1 : 1;
            // The store's answer has become shorter ahead of the next page, so the place to read
            // on from moves with it: after 100 rows and 2 removals it is 98.
            offset_ += removed ? -1 : 1;
        }
    matchValid_ = false;
    apply();
}

} // namespace kvorlan
