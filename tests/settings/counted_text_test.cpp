// The form of a message a count picks, in Russian and in English.
#include "settings/counted_text.h"
#include "settings/message_table.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace kvorlan {
namespace {

TEST(CountedText, RussianFormsFollowTheLastTwoDigits)
{
    const QString forms = QStringLiteral("%1 расчет|%1 расчета|%1 расчетов");
    const std::pair<qint64, const char*> cases[] = {
        { 1, "1 расчет" },
        { 2, "2 расчета" },
        { 4, "4 расчета" },
        { 5, "5 расчетов" },
        { 0, "0 расчетов" },
        { 11, "11 расчетов" },
        { 12, "12 расчетов" },
        { 14, "14 расчетов" },
        { 21, "21 расчет" },
        { 22, "22 расчета" },
        { 25, "25 расчетов" },
        { 101, "101 расчет" },
        { 111, "111 расчетов" },
        { 1002, "1002 расчета" },
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(countedText(forms, n, QString::number(n)), QString::fromUtf8(text)) << n;
}

TEST(CountedText, EnglishHasTwoFormsAndOneFormServesAll)
{
    const QString forms = QStringLiteral("%1 quote|%1 quotes");
    EXPECT_EQ(countedText(forms, 1, QStringLiteral("1")), QStringLiteral("1 quote"));
    EXPECT_EQ(countedText(forms, 21, QStringLiteral("21")), QStringLiteral("21 quotes"));
    EXPECT_EQ(countedText(forms, 0, QStringLiteral("0")), QStringLiteral("0 quotes"));
    EXPECT_EQ(countedText(QStringLiteral("Удалено: %1"), 5, QStringLiteral("5")), QStringLiteral("Удалено: 5"));
    // The shown number keeps the window's grouping.
    EXPECT_EQ(
        countedText(msg(MsgJournalRestored), 1001, QStringLiteral("1 001")), QStringLiteral("Возвращен 1 001 расчет"));
}

} // namespace
} // namespace kvorlan
