#include "settings/program_update.h"

#include "platform/text_file.h"
#include "settings/update_reply.h"
#include "support/endless_http_server.h"
#include "support/fake_platform.h"
#include "support/local_http_server.h"
#include "support/small_disk.h"
#include "support/test_crypto.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

using namespace std::chrono_literals;

using test::fakePlatform;
using test::HttpResponse;
using test::LocalHttpServer;

const QString PublicLink = QStringLiteral("https://pub.invalid/d/Ab-9_x");
const QString QuestionNew = QStringLiteral("Обнаружена новая версия программы. Загрузить её?");
const QString QuestionLater = QStringLiteral("Предлагать в дальнейшем загружать новую версию?");
constexpr char ApiPath[] = "/v1/disk/public/resources/download";

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the update check did to the main window and the settings file.
struct Recorder {
    QList<std::pair<QString, QString>> settingsWritten;
    QList<bool> busy;
    QList<bool> progressShown;
    QList<int> positions;
    QStringList started;
    int ended = 0;
    bool startSucceeds = true;
    QList<bool> cancelOffered;
    std::function<void()> cancel; // while offered

    UpdateHooks hooks()
    {
        UpdateHooks h;
        h.writeSettingsKey = [this](const QString& k, const QString& v) { settingsWritten.append({ k, v }); };
        h.setBusyCursor = [this](bool b) { busy.append(b); };
        h.showProgress = [this](bool v) { progressShown.append(v); };
        h.setProgress = [this](int p) { positions.append(p); };
        h.startScript = [this](const QString& path) {
            started.append(path);
            return startSucceeds;
        };
        h.endProgram = [this] { ++ended; };
        h.offerCancel = [this](const std::function<void()>& c) {
            cancelOffered.append(bool(c));
            cancel = c;
        };
        return h;
    }
};

class ProgramUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        programPath = programDirFile(QStringLiteral("kvorlan"));
        ASSERT_TRUE(writeFileAtomically(programPath, QByteArray(10240, 'p')));
        tls.addCaCertificate(ca.certificate());
    }

    static std::pair<QSslCertificate, QSslKey> identity(const test::TestAuthority& authority, const QStringList& names)
    {
        const test::ServerIdentity id = authority.issue(names);
        return { id.certificate, id.key };
    }

    // The service offers file under name with the size text given (its real size by default).
    void publish(const QByteArray& file, const QString& name = QStringLiteral("kvorlan"), QByteArray sizeText = {})
    {
        if (sizeText.isNull())
            sizeText = QByteArray::number(file.size());
        api.serve(ApiPath,
            { 200,
                R"({"href":")" + api.base().toLatin1() + "/dl/file?uid=0&filename=" + name.toUtf8()
                    + "&disposition=attachment&fsize=" + sizeText + R"(&hid=77","method":"GET","templated":false})",
                {} });
        api.serve("/dl/file", { 200, file, {} });
    }

    UpdateSource source() const
    {
        UpdateSource s;
        s.service = api.base();
        s.publicLink = PublicLink;
        s.publisherKey = publisher.publicKey();
        s.tls = tls;
        s.programPath = programPath;
        return s;
    }

    bool fetchedTheFile() const
    {
        return std::any_of(
            api.requests.begin(), api.requests.end(), [](const QByteArray& r) { return r.startsWith("/dl/file"); });
    }

    QString downloaded() const { return programDirFile(QStringLiteral("kvorlan.new")); }
    QString script() const { return currentDirFile(QStringLiteral("ren.sh")); }

    test::TestAuthority ca;
    test::SigningKey publisher;
    LocalHttpServer api { identity(ca, { QStringLiteral("IP:127.0.0.1") }) };
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QString programPath;
    Recorder rec;
};

TEST_F(ProgramUpdate, SameSizeIsNoUpdate)
{
    publish(publisher.signRelease(QByteArray(10240 - 72, 'n')));
    EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::NoUpdate);
    EXPECT_TRUE(fakePlatform().questions.isEmpty());
    EXPECT_TRUE(fakePlatform().messages.isEmpty());
    EXPECT_EQ(api.requests, (QList<QByteArray> { QByteArray(ApiPath) + "?public_key=" + PublicLink.toLatin1() }));
    EXPECT_EQ(api.userAgents, (QList<QByteArray> { "kvorlan" }));
    EXPECT_EQ(rec.busy, (QList<bool> { true, false }));
    EXPECT_FALSE(QFile::exists(downloaded()));
}

TEST_F(ProgramUpdate, DecliningWritesTheSwitch)
{
    struct Case {
        bool offerLater;
        const char16_t* written;
    } cases[] = { { false, u"No" }, { true, u"Yes" } };
    for (const auto& c : cases) {
        rec = Recorder();
        fakePlatform().questions.clear();
        fakePlatform().questionTitles.clear();
        fakePlatform().answers = { false, c.offerLater };
        publish(publisher.signRelease(QByteArray(1000, 'n'))); // smaller than the program: still offered
        EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Declined);
        EXPECT_EQ(fakePlatform().questions, (QStringList { QuestionNew, QuestionLater }));
        EXPECT_EQ(fakePlatform().questionTitles, QStringList(2, QStringLiteral("Обновление программы")));
        ASSERT_EQ(rec.settingsWritten.size(), 1);
        EXPECT_EQ(rec.settingsWritten[0].first, u"updates");
        EXPECT_EQ(rec.settingsWritten[0].second, QString::fromUtf16(c.written));
        EXPECT_TRUE(rec.started.isEmpty());
    }
    EXPECT_FALSE(fetchedTheFile());
}

TEST_F(ProgramUpdate, VerifiedDownloadIsInstalledByTheScript)
{
    // Ten blocks against the program's 10240 bytes: positions 0, 10, ... 100.
    const QByteArray release = publisher.signRelease(QByteArray(10200 - 72, 'n'));
    publish(release);
    fakePlatform().answers = { true };
    EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Installing);
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
    EXPECT_EQ(fakePlatform().questions, (QStringList { QuestionNew }));
    EXPECT_TRUE(fetchedTheFile());
    EXPECT_EQ(fileBytes(downloaded()), release);
    EXPECT_TRUE(QFileInfo(downloaded()).isExecutable());
    EXPECT_EQ(rec.positions, (QList<int> { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }));
    EXPECT_EQ(rec.progressShown, (QList<bool> { true, false }));
    EXPECT_EQ(rec.started, (QStringList { script() }));
    EXPECT_EQ(fileBytes(script()), posixReplacementScript(fakePlatform().programDir, QStringLiteral("kvorlan")).bytes);
    EXPECT_EQ(rec.ended, 0); // ending is the start-up's business
    EXPECT_TRUE(rec.settingsWritten.isEmpty());
}

TEST_F(ProgramUpdate, ScriptThatCannotStartLeavesTheProgramRunning)
{
    publish(publisher.signRelease(QByteArray(3000, 'n')));
    fakePlatform().answers = { true };
    rec.startSucceeds = false;
    EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Failed);
    EXPECT_EQ(fakePlatform().messages.size(), 1);
    EXPECT_FALSE(QFile::exists(script()));
}

TEST_F(ProgramUpdate, UnverifiedDownloadsAreDeleted)
{
    test::SigningKey stranger;
    const QByteArray program(5000, 'n');
    QByteArray flipped = publisher.signRelease(program);
    flipped[1234] = static_cast<char>(flipped[1234] ^ 0x01);
    const QByteArray signedRelease = publisher.signRelease(program);
    struct Case {
        const char* name;
        QByteArray served;
        QByteArray sizeText;
    } cases[] = {
        { "no signature", program, {} },
        { "another key", stranger.signRelease(program), {} },
        { "truncated", signedRelease.left(signedRelease.size() - 10), {} },
        { "one byte flipped", flipped, {} },
        { "empty body", QByteArray(), "5072" },
        { "shorter than published", signedRelease, QByteArray::number(signedRelease.size() + 1) },
    };
    for (const auto& c : cases) {
        fakePlatform().messages.clear();
        fakePlatform().answers = { true };
        rec = Recorder();
        publish(c.served, QStringLiteral("kvorlan"), c.sizeText);
        EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Rejected) << c.name;
        EXPECT_FALSE(QFile::exists(downloaded())) << c.name;
        EXPECT_FALSE(QFile::exists(script())) << c.name;
        EXPECT_TRUE(rec.started.isEmpty()) << c.name;
        EXPECT_EQ(fakePlatform().messages.size(), 1) << c.name;
    }
}

TEST_F(ProgramUpdate, MoreThanPublishedIsRefusedWhileDownloading)
{
    const QByteArray release = publisher.signRelease(QByteArray(6000, 'n'));
    publish(release, QStringLiteral("kvorlan"), "5000");
    fakePlatform().answers = { true };
    EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Failed);
    EXPECT_FALSE(QFile::exists(downloaded()));
    EXPECT_EQ(rec.progressShown, (QList<bool> { true, false }));
    EXPECT_TRUE(rec.started.isEmpty());
}

TEST_F(ProgramUpdate, SlowServiceGivesUpAtTheDeadline)
{
    // A service that takes the request and never answers, and one that
    // answers a byte at a time: both are given up at the deadline.
    const QByteArray reply = R"({"href":")" + api.base().toLatin1() + R"(/dl/file?filename=kvorlan&fsize=3000&hid=1"})";
    const struct {
        const char* name;
        HttpResponse response;
    } cases[] = {
        { "silent", { 200, reply, {}, true, 0 } },
        { "one byte every 50 ms", { 200, reply, {}, false, 50 } },
    };
    for (const auto& c : cases) {
        fakePlatform().messages.clear();
        api.serve(ApiPath, c.response);
        UpdateSource s = source();
        s.limits.checkDeadline = 300ms;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(checkForUpdate(s, rec.hooks()), UpdateOutcome::Failed) << c.name;
        EXPECT_LT(clock.elapsed(), 5000) << c.name;
        EXPECT_EQ(fakePlatform().messages,
            QStringList { QStringLiteral("Сервер обновлений не ответил за 0.3 с. Проверка обновлений пропущена.") })
            << c.name;
        EXPECT_TRUE(fakePlatform().questions.isEmpty()) << c.name;
    }
    EXPECT_EQ(rec.busy, (QList<bool> { true, false, true, false }));
    // The program waits five seconds for the request and its reply.
    EXPECT_EQ(UpdateLimits {}.checkDeadline, 5000ms);
}

TEST_F(ProgramUpdate, TheCheckItselfCanBeCancelled)
{
    // A service that never answers; the user presses "Отмена" beside the
    // start-up's notice.
    api.serve(ApiPath, { 200, {}, {}, true, 0 });
    QTimer::singleShot(100, [this] {
        if (rec.cancel)
            rec.cancel();
    });
    EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Cancelled);
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
    EXPECT_EQ(rec.cancelOffered, (QList<bool> { true, false }));
    EXPECT_EQ(rec.busy, (QList<bool> { true, false }));
}

TEST_F(ProgramUpdate, DownloadBelowTheMinimumRateIsGivenUp)
{
    const QByteArray release = publisher.signRelease(QByteArray(3000, 'n'));
    publish(release);
    api.serve("/dl/file", { 200, release, {}, false, 20 }); // 50 bytes a second
    fakePlatform().answers = { true };
    UpdateSource s = source();
    s.limits.rateWindow = 300ms;
    s.limits.minimumBytesPerSecond = 1000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(checkForUpdate(s, rec.hooks()), UpdateOutcome::Failed);
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_EQ(fakePlatform().messages.size(), 1);
    EXPECT_TRUE(fakePlatform().messages[0].startsWith(QStringLiteral("Загрузка обновления прервана")))
        << fakePlatform().messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(downloaded()));
    EXPECT_EQ(QDir(fakePlatform().programDir).entryList(QDir::Files), QStringList { "kvorlan" });
    EXPECT_EQ(rec.progressShown, (QList<bool> { true, false }));
    EXPECT_EQ(rec.cancelOffered, (QList<bool> { true, false, true, false })); // the check, then the download
}

TEST_F(ProgramUpdate, CancelledDownloadReplacesNothingAndSaysNothing)
{
    const QByteArray release = publisher.signRelease(QByteArray(3000, 'n'));
    publish(release);
    api.serve("/dl/file", { 200, release, {}, false, 20 });
    fakePlatform().answers = { true };
    // The user presses the button a moment after the download started.
    QTimer::singleShot(200, [this] {
        if (rec.cancel)
            rec.cancel();
    });
    EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Cancelled);
    EXPECT_TRUE(fakePlatform().messages.isEmpty());
    EXPECT_EQ(QDir(fakePlatform().programDir).entryList(QDir::Files), QStringList { "kvorlan" });
    EXPECT_EQ(rec.cancelOffered, (QList<bool> { true, false, true, false })); // the check, then the download
    EXPECT_FALSE(rec.cancel);
    EXPECT_TRUE(rec.started.isEmpty());
}

TEST_F(ProgramUpdate, FullDiskFailsTheDownloadAndTheScriptCleanly)
{
    // The download into a full program folder, then the script into a full
    // current folder after a download that fitted.
    for (const bool downloadFits : { false, true }) {
        test::SmallDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason().toStdString();
        fakePlatform().messages.clear();
        rec = Recorder();
        const QString scratch = downloadFits ? fakePlatform().currentDir : fakePlatform().programDir;
        (downloadFits ? fakePlatform().currentDir : fakePlatform().programDir) = disk.path();
        programPath = programDirFile(QStringLiteral("kvorlan"));
        ASSERT_TRUE(writeFileAtomically(programPath, QByteArray(10240, 'p')));
        if (downloadFits) {
            ASSERT_TRUE(writeFileAtomically(currentDirFile(QStringLiteral("ren.sh")), "old script"));
        }
        disk.fill();
        publish(publisher.signRelease(QByteArray(30000, 'n')));
        fakePlatform().answers = { true };
        EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Failed) << downloadFits;
        ASSERT_EQ(fakePlatform().messages.size(), 1) << downloadFits;
        const QString named = downloadFits ? script() : downloaded();
        EXPECT_TRUE(fakePlatform().messages[0].contains(named)) << fakePlatform().messages[0].toStdString();
        EXPECT_TRUE(fakePlatform().messages[0].contains(QStringLiteral("нет свободного места")))
            << fakePlatform().messages[0].toStdString();
        EXPECT_FALSE(QFile::exists(downloaded())) << downloadFits;
        EXPECT_EQ(disk.files(), downloadFits ? QStringList { "ren.sh" } : QStringList { "kvorlan" }) << downloadFits;
        if (downloadFits) {
            EXPECT_EQ(fileBytes(script()), QByteArray("old script"));
        }
        EXPECT_TRUE(rec.started.isEmpty());
        (downloadFits ? fakePlatform().currentDir : fakePlatform().programDir) = scratch;
    }
}

TEST_F(ProgramUpdate, HostileFileNamesAreRefusedBeforeAnything)
{
    for (const char* name : { "../kvorlan", "..", "sub/kvorlan", "..\\kvorlan", "C:kvorlan", "", "other" }) {
        fakePlatform().messages.clear();
        api.requests.clear();
        publish(publisher.signRelease(QByteArray(3000, 'n')), QString::fromUtf8(name));
        EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Rejected) << name;
        EXPECT_EQ(api.requests.size(), 1) << name; // nothing downloaded
        EXPECT_EQ(fakePlatform().messages.size(), 1) << name;
    }
    EXPECT_TRUE(fakePlatform().questions.isEmpty());
    EXPECT_EQ(QDir(fakePlatform().programDir).entryList(QDir::Files), QStringList { "kvorlan" });
}

TEST_F(ProgramUpdate, TransportThatCannotBeTrustedFails)
{
    const test::TestAuthority otherAuthority;
    LocalHttpServer untrusted(identity(otherAuthority, { QStringLiteral("IP:127.0.0.1") }));
    LocalHttpServer wrongName(identity(ca, { QStringLiteral("DNS:wrong.invalid") }));
    LocalHttpServer plain;
    LocalHttpServer redirecting(identity(ca, { QStringLiteral("IP:127.0.0.1") }));
    redirecting.serve(ApiPath, { 302, "", { { "Location", plain.base().toLatin1() + ApiPath } } });
    const QByteArray reply = R"({"href":"https://127.0.0.1:1/dl?filename=kvorlan&fsize=3000&hid=1"})";
    for (LocalHttpServer* s : { &untrusted, &wrongName, &plain })
        s->serve(ApiPath, { 200, reply, {} });

    struct Case {
        const char* name;
        LocalHttpServer* server;
        const char* error; // a piece of the network library's text
    } cases[] = { { "untrusted authority", &untrusted, "issuer certificate" },
        { "wrong host name", &wrongName, "host name did not match" },
        { "redirect to plain HTTP", &redirecting, "Insecure redirect" } };
    for (const auto& c : cases) {
        fakePlatform().messages.clear();
        UpdateSource s = source();
        s.service = c.server->base();
        EXPECT_EQ(checkForUpdate(s, rec.hooks()), UpdateOutcome::Failed) << c.name;
        ASSERT_EQ(fakePlatform().messages.size(), 1) << c.name;
        EXPECT_FALSE(fakePlatform().messages[0].isEmpty());
        EXPECT_TRUE(fakePlatform().messages[0].contains(QLatin1String(c.error))) << c.name;
        EXPECT_TRUE(fakePlatform().questions.isEmpty()) << c.name;
    }
    EXPECT_TRUE(untrusted.requests.isEmpty());
    EXPECT_TRUE(wrongName.requests.isEmpty());
    EXPECT_TRUE(plain.requests.isEmpty());
    // The same certificate is fine once its authority is trusted.
    UpdateSource trusting = source();
    trusting.service = untrusted.base();
    trusting.tls->addCaCertificate(otherAuthority.certificate());
    fakePlatform().messages.clear();
    EXPECT_EQ(checkForUpdate(trusting, rec.hooks()), UpdateOutcome::Declined);
    EXPECT_EQ(untrusted.requests.size(), 1);
    EXPECT_EQ(fakePlatform().questions.size(), 2);
}

TEST_F(ProgramUpdate, RepliesThatOfferNothingOrFail)
{
    api.serve(ApiPath, { 200, R"({"error":"NotFound"})", {} });
    EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::NoUpdate);
    EXPECT_TRUE(fakePlatform().messages.isEmpty());

    api.serve(ApiPath, { 500, "oops", {} });
    EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Failed);
    EXPECT_EQ(fakePlatform().messages.size(), 1);

    fakePlatform().messages.clear();
    publish(QByteArray(100, 'x'), QStringLiteral("kvorlan"), "3 MB");
    EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Failed);
    EXPECT_EQ(fakePlatform().messages, QStringList { "'3 MB' is not a valid integer value" });
    EXPECT_TRUE(fakePlatform().questions.isEmpty());
    // Every failure of the check is reported as an error.
    EXPECT_EQ(fakePlatform().messageKinds, std::vector<MessageKind>(2, MessageKind::Error));
}

TEST_F(ProgramUpdate, AnEndlessReplyIsRefusedAtItsCapWhileItStreams)
{
    // A service whose reply never ends, sent as fast as the program takes it
    // (the server stops by itself after 256 MB).
    test::EndlessHttpServer endless(256LL * 1024 * 1024);
    ASSERT_TRUE(endless.listening());
    UpdateSource s = source();
    s.service = endless.base();
    EXPECT_EQ(checkForUpdate(s, rec.hooks()), UpdateOutcome::Failed);
    EXPECT_EQ(fakePlatform().messages, QStringList { QStringLiteral("Ответ сервера обновлений слишком велик.") });
    endless.waitUntilDone();
    // Refused once a megabyte was in: what the server got out by then is the
    // cap and what the system's and the client's buffers hold, not hundreds
    // of megabytes waiting in the program.
    EXPECT_LT(endless.sent(), 16LL * 1024 * 1024) << endless.sent() << " bytes sent";
}

TEST(ProgramUpdateStart, WithoutAnUpdateServiceNoTlsLibraryIsLoaded)
{
    // Judged in a process of its own, where nothing else has touched TLS.
    if (qEnvironmentVariableIsSet("KVORLAN_TLS_PROBE")) {
        Recorder rec;
        EXPECT_EQ(startupUpdateCheck(QStringLiteral("Yes"), rec.hooks()), UpdateOutcome::NoUpdate);
        QFile maps(QStringLiteral("/proc/self/maps"));
        ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        EXPECT_FALSE(mapped.contains("libssl")) << "libssl mapped";
        EXPECT_FALSE(mapped.contains("tls/libq")) << "a TLS plugin mapped";
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVORLAN_TLS_PROBE"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=ProgramUpdateStart.WithoutAnUpdateServiceNoTlsLibraryIsLoaded") });
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

TEST_F(ProgramUpdate, PublishedSizesOutOfBoundsAreRefused)
{
    for (const char* size : { "-5", "0", "72", "536870913" }) {
        fakePlatform().messages.clear();
        publish(publisher.signRelease(QByteArray(100, 'n')), QStringLiteral("kvorlan"), size);
        EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Rejected) << size;
        EXPECT_EQ(fakePlatform().messages.size(), 1) << size;
    }
    EXPECT_TRUE(fakePlatform().questions.isEmpty());
    EXPECT_FALSE(fetchedTheFile());
}

TEST_F(ProgramUpdate, LinkMustBeProtectedLikeTheRequest)
{
    api.serve(ApiPath, { 200, R"({"href":"http://127.0.0.1:1/dl?filename=kvorlan&fsize=3000&hid=1"})", {} });
    EXPECT_EQ(checkForUpdate(source(), rec.hooks()), UpdateOutcome::Rejected);
    EXPECT_EQ(fakePlatform().messages.size(), 1);
    EXPECT_TRUE(fakePlatform().questions.isEmpty());
}

TEST_F(ProgramUpdate, StartUpChecksOnlyWhenSwitchedOnAndConfigured)
{
    // The running program here is the test executable.
    const QString ownName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    publish(publisher.signRelease(QByteArray(2000, 'n')), ownName);
    const QByteArray install = "updateservice = " + api.base().toLatin1() + "\r\nupdatelink = " + PublicLink.toLatin1()
        + "\r\npublisherkey = " + publisher.publicKey().toBase64() + "\r\n";

    EXPECT_EQ(startupUpdateCheck(QStringLiteral("Yes"), rec.hooks(), tls), UpdateOutcome::NoUpdate); // not configured
    ASSERT_TRUE(writeFileAtomically(programDirFile(QStringLiteral("install.ini")), install));
    EXPECT_EQ(startupUpdateCheck(QStringLiteral("No"), rec.hooks(), tls), UpdateOutcome::NoUpdate);
    EXPECT_TRUE(api.requests.isEmpty());

    fakePlatform().answers = { true };
    EXPECT_EQ(startupUpdateCheck(QString(), rec.hooks(), tls), UpdateOutcome::Installing);
    EXPECT_EQ(rec.ended, 1);
    EXPECT_EQ(api.requests.size(), 2);
    EXPECT_TRUE(QFile::exists(programDirFile(ownName + QStringLiteral(".new"))));
}

TEST(ProgramFiles, SizeAndVersion)
{
    const QString path = programDirFile(QStringLiteral("some.bin"));
    EXPECT_EQ(fileSizeOf(path), 0);
    ASSERT_TRUE(writeFileAtomically(path, QByteArray(777, 'x')));
    EXPECT_EQ(fileSizeOf(path), 777);
    EXPECT_EQ(fileSizeOf(fakePlatform().programDir), 0); // a folder is no program file
    EXPECT_EQ(fileVersionOf(QCoreApplication::applicationFilePath()), u"8.0.0.0");
    EXPECT_EQ(fileVersionOf(path), u"");
    EXPECT_EQ(fileVersionOf(programDirFile(QStringLiteral("missing"))), u"");
}

// The script replaces a program for real: the old file is gone, the new one
// runs, the script removes itself.
#ifndef Q_OS_WIN
TEST(ReplacementScriptRun, ReplacesAndStartsTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString programDir = dir.filePath(QStringLiteral("it's a dir"));
    ASSERT_TRUE(QDir().mkpath(programDir));
    const QString program = programDir + QStringLiteral("/kvorlan");
    const QString marker = dir.filePath(QStringLiteral("started"));
    ASSERT_TRUE(writeFileAtomically(program, "#!/bin/sh\nexit 1\n"));
    const QByteArray newProgram = "#!/bin/sh\necho new > '" + marker.toUtf8() + "'\n";
    ASSERT_TRUE(writeFileAtomically(program + QStringLiteral(".new"), newProgram));
    QFile::setPermissions(program + QStringLiteral(".new"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const ReplacementScript s = posixReplacementScript(programDir, QStringLiteral("kvorlan"));
    const QString scriptPath = dir.filePath(s.fileName);
    ASSERT_TRUE(writeFileAtomically(scriptPath, s.bytes));

    QProcess sh;
    sh.setWorkingDirectory(dir.path());
    sh.start(QStringLiteral("/bin/sh"), { scriptPath });
    ASSERT_TRUE(sh.waitForFinished(20000));
    EXPECT_EQ(sh.exitCode(), 0);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(marker) && waited.elapsed() < 20000)
        QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(fileBytes(program), newProgram);
    EXPECT_FALSE(QFile::exists(program + QStringLiteral(".new")));
    EXPECT_FALSE(QFile::exists(scriptPath));
}
#else
TEST(ReplacementScriptRun, TheBatchFileReplacesAndStartsTheProgram)
{
    // In a folder whose name has a space and Cyrillic, as the user's may. The
    // new program is a copy of this test program, which only leaves a mark
    // when the variable below names one (see logic_main.cpp).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Мои расчёты"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/Kvorlan.exe");
    const QString marker = dir.filePath(QStringLiteral("started"));
    ASSERT_TRUE(writeFileAtomically(program, "the old program"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program + QStringLiteral(".new")));
    const ReplacementScript s = windowsReplacementScript();
    const QString scriptPath = folder + u'/' + s.fileName;
    ASSERT_TRUE(writeFileAtomically(scriptPath, s.bytes));

    fakePlatform().currentDir = folder;
    qputenv("KVORLAN_TEST_STARTED_MARK", QDir::toNativeSeparators(marker).toUtf8());
    const bool started = startScriptThroughShell(scriptPath);
    qunsetenv("KVORLAN_TEST_STARTED_MARK");
    ASSERT_TRUE(started);
    // The script runs the program and waits for it, then deletes itself.
    QElapsedTimer waited;
    waited.start();
    while (QFile::exists(scriptPath) && waited.elapsed() < 60000)
        QThread::msleep(100);
    EXPECT_EQ(fileBytes(marker), "started");
    EXPECT_EQ(fileBytes(program), fileBytes(QCoreApplication::applicationFilePath()));
    EXPECT_FALSE(QFile::exists(program + QStringLiteral(".new")));
    EXPECT_FALSE(QFile::exists(scriptPath));
}
#endif

} // namespace
} // namespace kvorlan
