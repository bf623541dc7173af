#include "settings/network_date.h"

#include "settings/installation_settings.h"
#include "settings/message_table.h"

#include <QDate>
#include <QHostAddress>
#include <QHostInfo>
#include <QUdpSocket>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kvorlan {
namespace {

constexpr int PacketSize = 48;
constexpr int ReplyWaitMs = 48;
// Lookup of the host name and the socket's connect; the wait for the
// reply itself is ReplyWaitMs.
constexpr int LookupWaitMs = 10000;
constexpr std::uint32_t SecondsFrom1900To1970 = 2208988800u;
constexpr double DaysFrom1899To1970 = 25569.0;

std::uint32_t bigEndian32(const QByteArray& bytes, int at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

void reportFailure(const QString& error)
{
    const QByteArray line = (msg(41) + QStringLiteral(": ") + error).toUtf8();
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

} // namespace

QByteArray sntpRequest()
{
    QByteArray request(PacketSize, '\0');
    request[0] = '\x1b';
    return request;
}

std::optional<double> parseSntpReply(const QByteArray& datagram)
{
    if (datagram.size() != PacketSize)
        return std::nullopt;
    const int mode = static_cast<std::uint8_t>(datagram[0]) & 0x07;
    const int stratum = static_cast<std::uint8_t>(datagram[1]);
    if (mode != 4 || stratum == 0)
        return std::nullopt;
    const std::uint32_t seconds = bigEndian32(datagram, 40);
    const std::uint32_t fraction = bigEndian32(datagram, 44);
    if (seconds == 0 && fraction == 0)
        return std::nullopt;
    const std::uint32_t unixSeconds = seconds - SecondsFrom1900To1970; // wraps modulo 2^32
    return static_cast<double>(unixSeconds) / 86400.0 + DaysFrom1899To1970;
}

NetworkDateLookup lookUpNetworkDate(const QString& host, quint16 port)
{
    using Failure = NetworkDateLookup::Failure;
    NetworkDateLookup r;
    const auto failed = [&r](Failure failure, const QString& text) {
        r.failure = failure;
        r.errorText = text;
        return r;
    };
    // Resolved here rather than by the socket, whose lookup runs on a shared
    // pool that the program's end would wait for.
    QHostAddress address;
    if (!address.setAddress(host)) {
        const QHostInfo info = QHostInfo::fromName(host);
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            return failed(Failure::Error, info.errorString());
        address = info.addresses().constFirst();
    }
    QUdpSocket socket;
    socket.connectToHost(address, port);
    if (!socket.waitForConnected(LookupWaitMs))
        return failed(Failure::Error, socket.errorString());
    const QByteArray request = sntpRequest();
    if (socket.write(request) != request.size())
        return failed(Failure::Error, socket.errorString());
    if (!socket.waitForReadyRead(ReplyWaitMs)) {
        // A plain time-out is no error; anything else (an ICMP refusal) is.
        if (socket.error() != QAbstractSocket::SocketTimeoutError)
            return failed(Failure::Error, socket.errorString());
        return r;
    }
    if (!socket.hasPendingDatagrams()) {
        // Woken without a datagram: the system received an ICMP refusal for
        // the request (a closed port, an unreachable host), which the
        // socket swallows without an error of its own.
        return failed(Failure::Refused, QString());
    }
    QByteArray reply(static_cast<qsizetype>(std::max<qint64>(socket.pendingDatagramSize(), 0)), '\0');
    const qint64 got = socket.readDatagram(reply.data(), reply.size());
    if (got < 0)
        return failed(Failure::Error, socket.errorString());
    reply.truncate(got);
    r.date = parseSntpReply(reply).value_or(0.0);
    return r;
}

NetworkDateLookup lookUpNetworkDate()
{
    const InstallationSettings settings = readInstallationSettings();
    return lookUpNetworkDate(settings.timeServer, settings.timePort);
}

void reportNetworkDateFailure(const NetworkDateLookup& lookup)
{
    switch (lookup.failure) {
    case NetworkDateLookup::Failure::None:
        return;
    case NetworkDateLookup::Failure::Error:
        reportFailure(lookup.errorText);
        return;
    case NetworkDateLookup::Failure::Refused:
        reportFailure(msg(MsgTimeServerRefused));
        return;
    }
}

double networkDate(const QString& host, quint16 port)
{
    const NetworkDateLookup lookup = lookUpNetworkDate(host, port);
    reportNetworkDateFailure(lookup);
    return lookup.date;
}

double networkDate()
{
    const NetworkDateLookup lookup = lookUpNetworkDate();
    reportNetworkDateFailure(lookup);
    return lookup.date;
}

QString shortDateText(double oleDate, const QLocale& locale)
{
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 3.0e6)
        oleDate = 0;
    return shortDateText(QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(oleDate))), locale);
}

QString shortDateText(const QDate& date, const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    return locale.toString(date, QLocale::ShortFormat);
}

} // namespace kvorlan
