// The time server's reply is outside input: any datagram must give either no
// date or a date within the 136 years that the 32-bit seconds can reach.
#include "settings/network_date.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto date = kvorlan::parseSntpReply(datagram);
    if (date) {
        if (size != 48 || !(*date >= 25569.0) || !(*date < 25569.0 + 4294967296.0 / 86400.0))
            std::abort();
        if (kvorlan::shortDateText(*date, QLocale(QLocale::Russian)).isEmpty())
            std::abort();
    }
    return 0;
}
