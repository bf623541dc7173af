#include "core/number_rules.h"

#include "platform/failure.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kvorlan {

bool tryReadWholeNumber(const QString& text, std::int32_t* value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i >= n)
        return false;
    std::int64_t v = 0;
    for (; i < n; ++i) {
        const QChar ch = text.at(i);
        if (ch < u'0' || ch > u'9')
            return false;
        v = v * 10 + (ch.unicode() - u'0');
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return false;
    if (value)
        *value = std::int32_t(v);
    return true;
}

std::int32_t readWholeNumber(const QString& text)
{
    std::int32_t v = 0;
    if (!tryReadWholeNumber(text, &v))
        throw conversionFailure(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

long double ParseNumber(const QString& text)
{
    QString s = text;
    s.remove(u' ');
    const auto fail
        = [&] { return conversionFailure(QStringLiteral("'%1' is not a valid floating point value").arg(s)); };

    // Shape check first: sign, digits with at most one point, optional exponent.
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s.at(i) == u'+' || s.at(i) == u'-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar ch = s.at(i);
        if (ch >= u'0' && ch <= u'9')
            ++digits;
        else if (ch == u'.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        throw fail();
    if (i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
        ++i;
        if (i < n && (s.at(i) == u'+' || s.at(i) == u'-'))
            ++i;
        int expDigits = 0;
        while (i < n && s.at(i) >= u'0' && s.at(i) <= u'9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            throw fail();
    }
    if (i != n)
        throw fail();

    QByteArray ascii = s.toLatin1();
    const char* begin = ascii.constData();
    if (*begin == '+')
        ++begin;
#ifdef __MINGW32__
    // There libstdc++ reads a long double through a double: "0.1" would come
    // out as the double's 0.1 and "1e310" out of range. mingw's own strtold
    // reads the whole extended precision (in the "C" locale the program keeps).
    char* stop = nullptr;
    errno = 0;
    const long double value = std::strtold(begin, &stop);
    if (errno == ERANGE || stop != ascii.constData() + ascii.size() || !std::isfinite(value))
        throw fail();
#else
    long double value = 0;
    const auto [end, ec] = std::from_chars(begin, ascii.constData() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.constData() + ascii.size() || !std::isfinite(value))
        throw fail();
#endif
    return value;
}

std::int32_t ReadMinLimit(const QString& text)
{
    std::int32_t v = 0;
    return tryReadWholeNumber(text, &v) ? v : 0;
}

std::int32_t ReadMaxLimit(const QString& text)
{
    std::int32_t v = 0;
    return tryReadWholeNumber(text, &v) ? v : 99999;
}

QString formatGeneral(double x)
{
    if (!std::isfinite(x))
        throw overflowFailure();
    if (x == 0)
        return QStringLiteral("0");
    // 15 significant digits as d.dddddddddddddde±XX
    const QString sci = QString::number(x, 'e', 14);
    const qsizetype ePos = sci.indexOf(u'e');
    QString mantissa = sci.left(ePos);
    const int exponent = sci.mid(ePos + 1).toInt();
    const bool negative = mantissa.startsWith(u'-');
    if (negative)
        mantissa.remove(0, 1);
    QString digits = mantissa;
    digits.remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString out;
    if (exponent < -5 || exponent >= 15) {
        out = digits.left(1);
        if (digits.size() > 1)
            out += u'.' + digits.mid(1);
        out += u'E' + QString::number(exponent);
    } else if (exponent < 0) {
        out = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    } else {
        const qsizetype whole = exponent + 1;
        if (digits.size() <= whole) {
            out = digits + QString(whole - digits.size(), u'0');
        } else {
            out = digits.left(whole) + u'.' + digits.mid(whole);
        }
    }
    return negative ? u'-' + out : out;
}

QString FormatResult(double x)
{
    if (!std::isfinite(x))
        throw overflowFailure();
    if (!(x >= 1000))
        return formatGeneral(x);
    QString fixed = QString::number(x, 'f', 2);
    const qsizetype point = fixed.indexOf(u'.');
    if (point > 3)
        fixed.insert(point - 3, u' ');
    return fixed;
}

long double roundHalfEven(long double v) { return std::nearbyintl(v); }

double hundredths(long double scaled) { return double(roundHalfEven(scaled) / 100.0L); }

int upDownPosition(const QString& text, int previous, int min, int max)
{
    std::int32_t v = 0;
    if (tryReadWholeNumber(text, &v) && v >= min && v <= max)
        return v;
    return previous;
}

} // namespace kvorlan
