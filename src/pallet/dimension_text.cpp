#include "pallet/dimension_text.h"

namespace kvorlan {
namespace {

bool isDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }

struct LeadingNumber {
    QString digits; // without leading zeros, "0" when none
    qsizetype stop; // index of the first character not taken; size() when all were
};

LeadingNumber readLeadingNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == u' ')
        ++i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-') && i + 1 < n && isDigit(text.at(i + 1)))
        ++i;
    const qsizetype first = i;
    while (i < n && isDigit(text.at(i)))
        ++i;
    QString digits = text.mid(first, i - first);
    if (i > first && i + 1 < n && (text.at(i) == u'.' || text.at(i) == u',') && isDigit(text.at(i + 1))) {
        ++i;
        while (i < n && isDigit(text.at(i)))
            ++i;
    }
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    return { digits, i };
}

// The text the next number is read from: the rest from the first digit at or
// after stop (or from the last character when there is none), or the whole
// text again when the number used it up.
QString restAfter(const QString& text, qsizetype stop)
{
    if (stop >= text.size())
        return text;
    qsizetype i = stop;
    while (i < text.size() - 1 && !isDigit(text.at(i)))
        ++i;
    return text.mid(i);
}

} // namespace

std::array<QString, 3> ParseDimensionText(const QStringList& texts)
{
    std::array<QString, 3> out;
    // A copied cell or line usually ends in a line break; it is not a
    // separator between numbers.
    QString current = texts.value(0).trimmed();
    for (int field = 0; field < 3; ++field) {
        const LeadingNumber number = readLeadingNumber(current);
        out[size_t(field)] = number.digits;
        if (field + 1 < texts.size())
            current = texts.at(field + 1).trimmed();
        else
            current = restAfter(current, number.stop);
    }
    return out;
}

} // namespace kvorlan
