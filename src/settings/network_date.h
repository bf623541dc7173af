// Today's date from a network time server over SNTP rather than from the
// local clock, which on shop-floor machines is often wrong.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace kvorlan {

// The client's request: 48 bytes, all zero but the first, 0x1B (no leap
// warning, version 3, mode 3 "client").
QByteArray sntpRequest();

// The date in a server's reply, on the OLE date scale: days since
// 30 December 1899 00:00 UTC with the time of day as the fraction, whole
// seconds only. The transmit timestamp's seconds count from 1900 modulo 2^32,
// so the difference to 1970 is taken modulo 2^32 as well: replies from after
// the 2036 rollover give dates up to 2106.
// nullopt for a datagram that carries no time: not exactly 48 bytes, not a
// server reply (mode 4), a kiss-o'-death (stratum 0) or an all-zero transmit
// timestamp.
std::optional<double> parseSntpReply(const QByteArray& datagram);

// What one request to a time server brought. Made on any thread: it touches
// neither the message table nor standard output.
struct NetworkDateLookup {
    double date = 0; // 0 when no date was obtained
    enum class Failure {
        None, // a date, or no reply in time (which is no error)
        Error, // of the lookup, the socket or the exchange: errorText says which
        Refused, // the request was refused by ICMP (a closed port, an unreachable host)
    } failure
        = Failure::None;
    QString errorText;
};
// The exchange of networkDate without its report. The host name is resolved
// in the calling thread, so a lookup that never ends holds only that thread.
NetworkDateLookup lookUpNetworkDate(const QString& host, quint16 port);
// The same with the time server of the installation settings.
NetworkDateLookup lookUpNetworkDate();
// The line "<message 41>: <error>" on standard output for a failed lookup;
// nothing for one that did not fail.
void reportNetworkDateFailure(const NetworkDateLookup& lookup);

// Asks host:port once and waits at most 48 ms for the reply; only the server
// asked can answer (a connected socket). 0 when no date was obtained. An error
// of the lookup, the socket or the exchange (a refusal of the request by ICMP
// included) also gives 0, after the line "<message 41>: <error>" on standard
// output; a reply that does not come in time is no error.
double networkDate(const QString& host, quint16 port);
// The same with the time server of the installation settings.
double networkDate();

// The date part of an OLE date value in the locale's short date format
// (for Russian "dd.MM.yyyy"; 0 gives 30.12.1899).
QString shortDateText(double oleDate, const QLocale& locale = QLocale::system());
// A date in the locale's short format; a system with no locale chosen (the
// "C" locale, whose format reads "30 Dec 1899") writes day.month.year.
QString shortDateText(const QDate& date, const QLocale& locale = QLocale::system());

} // namespace kvorlan
