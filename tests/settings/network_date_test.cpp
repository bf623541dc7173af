#include "settings/network_date.h"

#include "drawing/order_documents.h"
#include "platform/text_file.h"
#include "support/fake_platform.h"
#include "support/process_user.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace kvorlan {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t ntpSecondsOf(std::int64_t unixSeconds)
{
    return static_cast<std::uint32_t>(unixSeconds + 2208988800LL); // wraps after 2036
}
constexpr std::int64_t Unix2024 = 1704067200; // 1 January 2024 00:00 UTC
constexpr std::int64_t Unix2040 = 2208988800; // 1 January 2040 00:00 UTC
constexpr double Ole2024 = 45292;
constexpr double Ole2040 = 51136;

QByteArray serverReply(std::uint32_t seconds, int mode = 4, int stratum = 2, std::uint32_t fraction = 0x80000000u)
{
    QByteArray d(48, '\0');
    d[0] = static_cast<char>((3 << 3) | mode);
    d[1] = static_cast<char>(stratum);
    for (int i = 0; i < 4; ++i) {
        d[40 + i] = static_cast<char>(seconds >> (24 - 8 * i));
        d[44 + i] = static_cast<char>(fraction >> (24 - 8 * i));
    }
    return d;
}

TEST(SntpReply, DatesAroundTheRollover)
{
    EXPECT_EQ(parseSntpReply(serverReply(ntpSecondsOf(Unix2024))), Ole2024);
    EXPECT_EQ(parseSntpReply(serverReply(ntpSecondsOf(Unix2040))), Ole2040);
    // The last second of era 0 and the first of era 1 are one second apart.
    const double last = *parseSntpReply(serverReply(0xFFFFFFFFu));
    const double first = *parseSntpReply(serverReply(1u));
    EXPECT_NEAR((first - last) * 86400.0, 2.0, 1e-6);
    // 23:30 UTC keeps the UTC day.
    EXPECT_EQ(shortDateText(
                  *parseSntpReply(serverReply(ntpSecondsOf(Unix2024 + 23 * 3600 + 1800))), QLocale(QLocale::Russian)),
        u"01.01.2024");
}

TEST(SntpReply, DatagramsThatCarryNoTime)
{
    const QByteArray good = serverReply(ntpSecondsOf(Unix2024));
    struct Case {
        const char* name;
        QByteArray datagram;
    } cases[] = {
        { "short", good.left(47) },
        { "long", good + '\0' },
        { "empty", QByteArray() },
        { "client mode", serverReply(ntpSecondsOf(Unix2024), 3) },
        { "broadcast mode", serverReply(ntpSecondsOf(Unix2024), 5) },
        { "kiss-o'-death", serverReply(ntpSecondsOf(Unix2024), 4, 0) },
        { "zero transmit time", serverReply(0, 4, 2, 0) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(parseSntpReply(c.datagram).has_value()) << c.name;
}

TEST(SntpReply, RequestIsTheClientPacket)
{
    const QByteArray r = sntpRequest();
    ASSERT_EQ(r.size(), 48);
    EXPECT_EQ(static_cast<unsigned char>(r[0]), 0x1B);
    EXPECT_EQ(r.count('\0'), 47);
}

TEST(ShortDate, ZeroIsTheStartOfTheScale)
{
    const QLocale ru(QLocale::Russian);
    EXPECT_EQ(shortDateText(0, ru), u"30.12.1899");
    EXPECT_EQ(shortDateText(Ole2040 + 0.999, ru), u"01.01.2040");
    EXPECT_EQ(shortDateText(std::numeric_limits<double>::quiet_NaN(), ru), u"30.12.1899");
}

// The date is written as the system's locale writes it (LC_ALL, LC_TIME,
// LANG), whatever the interface's language: each locale is tried in a
// process started with it.
TEST(ShortDate, FollowsTheSystemLocale)
{
    if (qEnvironmentVariableIsSet("KVORLAN_DATE_PROBE")) {
        std::printf("label=[%s] chart=[%s]\n", shortDateText(Ole2024).toUtf8().constData(),
            todayShortDate().toUtf8().constData());
        return;
    }
    const struct {
        const char* name;
        QByteArray lcAll, lcTime, lang;
        const char* locale; // the one whose short format is expected
    } cases[] = {
        { "English (US) everywhere", "en_US.UTF-8", "", "en_US.UTF-8", "en_US" },
        { "English (UK) by LANG", "", "", "en_GB.UTF-8", "en_GB" },
        { "German dates, English messages", "", "de_DE.UTF-8", "en_US.UTF-8", "de_DE" },
        { "Russian", "ru_RU.UTF-8", "", "", "ru_RU" },
        { "no locale chosen: day.month.year", "", "", "", "C" },
    };
    for (const auto& c : cases) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "LC_ALL", "LC_TIME", "LANG", "LANGUAGE", "LC_MESSAGES" })
            env.remove(QString::fromLatin1(name));
        const auto put = [&env](const char* name, const QByteArray& value) {
            if (!value.isEmpty())
                env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        };
        put("LC_ALL", c.lcAll);
        put("LC_TIME", c.lcTime);
        put("LANG", c.lang);
        env.insert(QStringLiteral("KVORLAN_DATE_PROBE"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=ShortDate.FollowsTheSystemLocale") });
        ASSERT_TRUE(child.waitForFinished(60000)) << c.name;
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QLocale expected(QString::fromLatin1(c.locale));
        const QString format = expected.language() == QLocale::C ? QStringLiteral("dd.MM.yyyy")
                                                                 : expected.dateFormat(QLocale::ShortFormat);
        const QString label = QDate(2024, 1, 1).toString(format);
        const QString chart = QDate::currentDate().toString(format);
        EXPECT_TRUE(out.contains(QStringLiteral("label=[%1] chart=[%2]").arg(label, chart)))
            << c.name << ": expected " << label.toStdString() << ", got " << out.toStdString();
    }
}

// A time server on loopback in a thread of its own, answering each request
// with a fixed datagram after a fixed delay.
class FakeTimeServer {
public:
    // fromElsewhere: the reply comes from another port than the one asked.
    FakeTimeServer(QByteArray reply, std::chrono::milliseconds delay, bool fromElsewhere = false)
        : reply_(std::move(reply))
        , delay_(delay)
    {
        std::atomic<int> ready { 0 };
        // A QThread: Qt's sockets keep data per thread, which Qt would
        // otherwise attach to a foreign thread.
        thread_.reset(QThread::create([this, &ready, fromElsewhere] {
            QUdpSocket socket;
            QUdpSocket other;
            other.bind(QHostAddress::LocalHost, 0);
            if (!socket.bind(QHostAddress::LocalHost, 0)) {
                ready = -1;
                return;
            }
            port_ = socket.localPort();
            ready = 1;
            while (!stop_) {
                if (!socket.waitForReadyRead(100))
                    continue;
                while (socket.hasPendingDatagrams()) {
                    QByteArray d(static_cast<qsizetype>(socket.pendingDatagramSize()), '\0');
                    QHostAddress from;
                    quint16 fromPort = 0;
                    d.truncate(socket.readDatagram(d.data(), d.size(), &from, &fromPort));
                    requests_.append(d);
                    std::this_thread::sleep_for(delay_);
                    (fromElsewhere ? other : socket).writeDatagram(reply_, from, fromPort);
                }
            }
        }));
        thread_->start();
        while (ready == 0)
            std::this_thread::yield();
        EXPECT_EQ(ready, 1);
    }
    ~FakeTimeServer() { stop(); }
    void stop()
    {
        stop_ = true;
        if (thread_)
            thread_->wait();
    }
    quint16 port() const { return port_; }
    // Only read after stop().
    const QList<QByteArray>& requests() const { return requests_; }

private:
    QByteArray reply_;
    std::chrono::milliseconds delay_;
    std::atomic<bool> stop_ { false };
    std::atomic<quint16> port_ { 0 };
    QList<QByteArray> requests_;
    std::unique_ptr<QThread> thread_;
};

TEST(NetworkDate, ServerReplies)
{
    struct Case {
        const char* name;
        QByteArray reply;
        double expected;
    } cases[] = {
        { "1 January 2024", serverReply(ntpSecondsOf(Unix2024)), Ole2024 },
        { "1 January 2040", serverReply(ntpSecondsOf(Unix2040)), Ole2040 },
        { "wrong length", serverReply(ntpSecondsOf(Unix2024)).left(40), 0 },
        { "kiss-o'-death", serverReply(ntpSecondsOf(Unix2024), 4, 0), 0 },
    };
    for (const auto& c : cases) {
        FakeTimeServer server(c.reply, 0ms);
        testing::internal::CaptureStdout();
        const double date = networkDate(QStringLiteral("127.0.0.1"), server.port());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(date, c.expected) << c.name;
        EXPECT_EQ(out, "") << c.name;
    }
}

TEST(NetworkDate, SendsOneClientRequest)
{
    FakeTimeServer server(serverReply(ntpSecondsOf(Unix2024)), 0ms);
    networkDate(QStringLiteral("127.0.0.1"), server.port());
    server.stop();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front(), sntpRequest());
}

TEST(NetworkDate, OnlyTheServerAskedIsHeard)
{
    FakeTimeServer server(serverReply(ntpSecondsOf(Unix2024)), 0ms, true);
    EXPECT_EQ(networkDate(QStringLiteral("127.0.0.1"), server.port()), 0);
    server.stop();
    EXPECT_EQ(server.requests().size(), 1); // it was asked, and did answer
}

TEST(NetworkDate, LateReplyIsNotUsed)
{
    FakeTimeServer server(serverReply(ntpSecondsOf(Unix2024)), 300ms);
    testing::internal::CaptureStdout();
    EXPECT_EQ(networkDate(QStringLiteral("127.0.0.1"), server.port()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(NetworkDate, UnresolvableHostWritesTheLine)
{
    // A name that is not a valid host name fails before any lookup is sent.
    testing::internal::CaptureStdout();
    EXPECT_EQ(networkDate(QStringLiteral("bad..host"), 123), 0);
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(out.startsWith(u"Ошибка получения даты: ")) << out.toStdString();
    EXPECT_TRUE(out.endsWith(u'\n'));
    EXPECT_GT(out.trimmed().size(), QStringLiteral("Ошибка получения даты: ").size());
}

TEST(NetworkDate, RefusedRequestWritesTheLine)
{
    // A port nobody listens on: the system answers with an ICMP refusal.
    quint16 port = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
        port = probe.localPort();
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(networkDate(QStringLiteral("127.0.0.1"), port), 0);
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(out.startsWith(u"Ошибка получения даты: ")) << out.toStdString();
    EXPECT_GT(out.trimmed().size(), QStringLiteral("Ошибка получения даты: ").size()) << out.toStdString();
}

TEST(NetworkDate, TimeServerComesFromTheInstallationSettings)
{
    FakeTimeServer server(serverReply(ntpSecondsOf(Unix2040)), 0ms);
    ASSERT_TRUE(writeFileAtomically(programDirFile(QStringLiteral("install.ini")),
        QStringLiteral("timeserver = 127.0.0.1\r\ntimeport = %1\r\n").arg(server.port()).toLatin1()));
    EXPECT_EQ(networkDate(), Ole2040);
}

// chronyd from the distribution, serving its local clock on a loopback port.
TEST(NetworkDate, RealTimeServer)
{
    const QString chronyd = QStandardPaths::findExecutable(QStringLiteral("chronyd"), { "/usr/sbin", "/sbin" });
    if (chronyd.isEmpty())
        GTEST_SKIP() << "chronyd is not installed";
    quint16 port = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
        port = probe.localPort();
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString conf = dir.filePath(QStringLiteral("chrony.conf"));
    ASSERT_TRUE(writeFileAtomically(conf,
        QStringLiteral("port %1\nbindaddress 127.0.0.1\nallow 127.0.0.1\nlocal stratum 8\ncmdport 0\n"
                       "pidfile %2\n")
            .arg(port)
            .arg(dir.filePath(QStringLiteral("chronyd.pid")))
            .toUtf8()));
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args { "-f", conf, "-d", "-x" };
    if (test::runningAsRoot())
        args << "-u"
             << "root"; // stay root rather than switch to the service's user
    server.start(chronyd, args);
    ASSERT_TRUE(server.waitForStarted(5000));

    // Wait (bounded) until the server answers at all, then ask as the program does.
    double date = 0;
    for (int attempt = 0; attempt < 50 && date == 0; ++attempt) {
        date = networkDate(QStringLiteral("127.0.0.1"), port);
        if (date == 0)
            std::this_thread::sleep_for(100ms);
    }
    server.kill();
    server.waitForFinished(5000);
    ASSERT_NE(date, 0) << server.readAll().toStdString();
    const double now = QDateTime::currentSecsSinceEpoch() / 86400.0 + 25569.0;
    EXPECT_NEAR(date, now, 1.0 / 24);
}

} // namespace
} // namespace kvorlan
