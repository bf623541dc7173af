// The journal's list: what the search finds, the order of every column, and
// quotes joining and leaving the list.
#include "journal/quote_list.h"

#include "support/qt_printers.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

struct RowFields {
    qint64 id;
    QDateTime created; // local time
    QString customer;
    int kind = 2;
    QString length = QStringLiteral("300"), width = QStringLiteral("200"), height = QStringLiteral("100");
    QString itemPrice {}, orderTotal {};
    QString note {}, address {}, city {}, chart {};
    QString order = QStringLiteral("1000");
};

QuoteListRow rowOf(const RowFields& s)
{
    Quote q;
    q.id = s.id;
    q.created = s.created.toUTC();
    q.customer = s.customer;
    q.note = s.note;
    q.inputs.type = s.kind;
    q.inputs.length = s.length;
    q.inputs.width = s.width;
    q.inputs.height = s.height;
    q.inputs.order = s.order;
    q.inputs.deliveryAddress = s.address;
    q.inputs.city = s.city;
    q.inputs.chartNumber = s.chart;
    if (!s.itemPrice.isEmpty())
        q.results.boxTotal = s.itemPrice;
    if (!s.orderTotal.isEmpty())
        q.results.orderTotal = s.orderTotal;
    return quoteListRow(q);
}

QDateTime at(int day, int hour) { return QDateTime(QDate(2024, 3, day), QTime(hour, 0)); }

QList<qint64> shownIds(const QuoteList& list)
{
    QList<qint64> ids;
    for (qsizetype i = 0; i < list.size(); ++i)
        ids << list.row(i).id;
    return ids;
}

class QuoteListTest : public ::testing::Test {
protected:
    QuoteList list { std::vector<QuoteListRow> {
        rowOf({ 1, at(1, 9), QStringLiteral("ООО «Ромашка»"), 2, QStringLiteral("300"), QStringLiteral("200"),
            QStringLiteral("100"), QStringLiteral("12.76"), QStringLiteral("178 640.00"), QStringLiteral("срочно"),
            QStringLiteral("ул. Ленина, 5"), QStringLiteral("Тверь"), QStringLiteral("ТК-17") }),
        rowOf({ 2, at(2, 23), QStringLiteral("ёлка и Ко"), 0, QStringLiteral("1000"), QStringLiteral("700"),
            QStringLiteral("0"), QStringLiteral("2.36"), QStringLiteral("33 040.00") }),
        rowOf({ 3, at(3, 0), QStringLiteral("ИП Петров"), 1, QStringLiteral("300"), QStringLiteral("200"),
            QStringLiteral("0"), QStringLiteral("34.67"), QStringLiteral("485 380.00"),
            QStringLiteral("Ромашке копию") }),
        rowOf({ 4, at(3, 12), QStringLiteral("Елена"), 2, QStringLiteral("300"), QStringLiteral("250"),
            QStringLiteral("120"), QString(), QString(), QString(), QString(), QStringLiteral("Москва"),
            QStringLiteral("тк-300") }),
        rowOf({ 5, at(3, 12), QStringLiteral("ООО «Ромашка»"), 2, QStringLiteral("300"), QStringLiteral("200"),
            QStringLiteral("80"), QStringLiteral("9.5"), QStringLiteral("9 500.00") }),
    } };
};

TEST(QuoteFilterWords, SizesAreWrittenOneWayAndLettersInLowerCase)
{
    const std::pair<const char*, QStringList> cases[] = {
        { "300x200", { QStringLiteral("300×200") } },
        { "300 Х 200 х 100", { QStringLiteral("300×200×100") } }, // Cyrillic letters
        { "300*200", { QStringLiteral("300×200") } },
        { "300 × 200", { QStringLiteral("300×200") } },
        { "  Ромашка   ТВЕРЬ ", { QStringLiteral("ромашка"), QStringLiteral("тверь") } },
        { "x200 box", { QStringLiteral("x200"), QStringLiteral("box") } },
        { "ромашка 300 x", { QStringLiteral("ромашка"), QStringLiteral("300×") } }, // still typing
        { "", {} },
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(filterWords(QString::fromUtf8(text)), words) << text;
}

TEST_F(QuoteListTest, NewestFirstAtTheStart)
{
    EXPECT_EQ(shownIds(list), (QList<qint64> { 5, 4, 3, 2, 1 }));
    EXPECT_EQ(list.totalCount(), 5);
}

TEST_F(QuoteListTest, TheSearchLooksInEveryTextTheEstimatorRemembers)
{
    const std::pair<const char*, QList<qint64>> cases[] = {
        { "ромашк", { 5, 3, 1 } }, // customer and note, any letter case
        { "РОМАШКА тверь", { 1 } }, // every word must be found
        { "ленина", { 1 } }, // address
        { "москва", { 4 } }, // city
        { "тк-17", { 1 } }, // chart number
        { "300x200", { 5, 1 } }, // the size of boxes (not the roll's fields)
        { "1000х700", { 2 } }, // a sheet's size
        { "300×200×100", { 1 } },
        { "300", { 5, 4, 1 } }, // sizes and the chart number "тк-300"
        { "нет такого", {} },
    };
    for (const auto& [text, ids] : cases) {
        list.setFilter({ QString::fromUtf8(text), std::nullopt, std::nullopt });
        EXPECT_EQ(shownIds(list), ids) << text;
    }
}

// A size is read from the length on, whole dimensions only, and typing it
// one key at a time ends where typing it at once does.
TEST(QuoteListSizes, ASizeMatchesTheDimensionsFromTheLength)
{
    const auto box = [](qint64 id, const char* l, const char* w, const char* h) {
        return rowOf({ id, at(1, 9), QStringLiteral("ООО"), 2, QString::fromLatin1(l), QString::fromLatin1(w),
            QString::fromLatin1(h) });
    };
    QuoteList list { std::vector<QuoteListRow> {
        box(1, "300", "200", "150"),
        box(2, "400", "300", "200"),
        box(3, "300", "2000", "100"),
        rowOf({ 4, at(1, 9), QStringLiteral("ООО"), 0, QStringLiteral("300"), QStringLiteral("200"),
            QStringLiteral("0") }), // a sheet
        box(5, "1300", "200", "150"),
        box(6, "300", "200", "1500"),
    } };
    const std::pair<const char*, QList<qint64>> cases[] = {
        { "300x200", { 6, 4, 1 } }, { "300x200x150", { 1 } }, { "300x200x15", {} }, { "300x20", {} },
        { "300x", { 6, 4, 3, 1 } }, { "200x150", {} }, // the width and height are not a size from the length
        { "300x200x", { 6, 1 } }, // the sheet has no height
        { "300", { 6, 5, 4, 3, 2, 1 } }, // a plain number is still found anywhere
    };
    for (const auto& [text, ids] : cases) {
        list.setFilter({});
        list.setFilter({ QString::fromUtf8(text), std::nullopt, std::nullopt });
        EXPECT_EQ(shownIds(list), ids) << text;
    }
    list.setFilter({});
    const QString typed = QStringLiteral("1300x200x150");
    for (qsizetype n = 1; n <= typed.size(); ++n)
        list.setFilter({ typed.left(n), std::nullopt, std::nullopt });
    EXPECT_EQ(shownIds(list), QList<qint64> { 5 });
    for (qsizetype n = 1; n <= typed.size() - 1; ++n)
        list.setFilter({ typed.mid(1, n), std::nullopt, std::nullopt });
    EXPECT_EQ(shownIds(list), QList<qint64> { 1 });
}

TEST_F(QuoteListTest, TheDateRangeTakesWholeLocalDays)
{
    list.setFilter({ QString(), QDate(2024, 3, 2), QDate(2024, 3, 2) });
    EXPECT_EQ(shownIds(list), (QList<qint64> { 2 })); // 23:00 is still the 2nd
    list.setFilter({ QString(), QDate(2024, 3, 3), std::nullopt });
    EXPECT_EQ(shownIds(list), (QList<qint64> { 5, 4, 3 })); // midnight opens the 3rd
    list.setFilter({ QStringLiteral("ромашка"), std::nullopt, QDate(2024, 3, 2) });
    EXPECT_EQ(shownIds(list), (QList<qint64> { 1 }));
}

TEST_F(QuoteListTest, EveryColumnSortsBothWaysWithTiesInTimeOrder)
{
    const std::tuple<QuoteColumn, QList<qint64>> cases[] = {
        { QuoteColumn::Date, { 1, 2, 3, 4, 5 } },
        { QuoteColumn::Customer, { 4, 2, 3, 1, 5 } }, // "Елена" < "ёлка": ё sorts with е, case aside
        { QuoteColumn::Kind, { 2, 3, 1, 4, 5 } },
        { QuoteColumn::Size, { 3, 5, 1, 4, 2 } }, // the roll has no size and comes first
        { QuoteColumn::Order, { 1, 2, 3, 4, 5 } },
        { QuoteColumn::ItemPrice, { 4, 2, 5, 1, 3 } }, // no price first
        { QuoteColumn::OrderTotal, { 4, 5, 2, 1, 3 } },
    };
    for (const auto& [column, ascending] : cases) {
        list.setSort(column, Qt::AscendingOrder);
        EXPECT_EQ(shownIds(list), ascending) << int(column);
        list.setSort(column, Qt::DescendingOrder);
        QList<qint64> descending = ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(shownIds(list), descending) << int(column);
    }
}

TEST_F(QuoteListTest, ANewQuoteJoinsInItsPlaceAndRemovedOnesLeave)
{
    list.setSort(QuoteColumn::OrderTotal, Qt::DescendingOrder);
    list.setFilter({ QStringLiteral("ромашк"), std::nullopt, std::nullopt });
    list.add(rowOf({ 6, at(4, 8), QStringLiteral("Ромашка-2"), 2, QStringLiteral("400"), QStringLiteral("300"),
        QStringLiteral("200"), QStringLiteral("50"), QStringLiteral("50 000.00") }));
    list.add(rowOf({ 7, at(4, 9), QStringLiteral("Другой") }));
    EXPECT_EQ(shownIds(list), (QList<qint64> { 3, 1, 6, 5 }));
    EXPECT_EQ(list.totalCount(), 7);
    EXPECT_EQ(list.indexOf(6), 2);
    EXPECT_EQ(list.indexOf(7), -1);

    list.setRemoved({ 1, 6 }, true);
    EXPECT_EQ(shownIds(list), (QList<qint64> { 3, 5 }));
    EXPECT_EQ(list.totalCount(), 5);
    list.setRemoved({ 1, 6 }, false);
    EXPECT_EQ(shownIds(list), (QList<qint64> { 3, 1, 6, 5 }));
}

TEST(QuoteListRow, TextsAndNumbersOfAQuote)
{
    const QuoteListRow box = rowOf({ 1, at(1, 9), QStringLiteral("А"), 2, QStringLiteral(" 300"), QStringLiteral("200"),
        QStringLiteral("100"), QStringLiteral("1 234.50"), QStringLiteral("abc") });
    EXPECT_EQ(box.sizeText(), QStringLiteral("300 × 200 × 100"));
    EXPECT_EQ(box.boardText(), QStringLiteral("В Т21"));
    EXPECT_EQ(box.length, 300);
    EXPECT_DOUBLE_EQ(box.itemPrice, 1234.5);
    EXPECT_TRUE(std::isnan(box.orderTotal));
    EXPECT_EQ(box.text(QuoteText::OrderTotal), QStringLiteral("abc"));
    const QuoteListRow roll = rowOf({ 2, at(1, 9), QStringLiteral("Б"), 1 });
    EXPECT_EQ(roll.sizeText(), QString());
    EXPECT_EQ(roll.boardText(), QStringLiteral("80 гр, 50 м"));
}

} // namespace
} // namespace kvorlan
