#include "settings/program_update.h"

#include "core/number_rules.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "settings/message_table.h"
#include "settings/release_signature.h"
#include "settings/update_reply.h"
#include "settings/write_failure_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kvorlan {
namespace {

constexpr qint64 MaxReplyBytes = 1024 * 1024;
// What may be unread of a reply beyond its cap before the transfer waits.
constexpr qint64 ReplyBufferSlack = 64 * 1024;
constexpr int BlockBytes = 1024;
// Without any data for this long a request counts as failed.
constexpr int TransferTimeoutMs = 30000;

const QString QuestionNewVersion = QStringLiteral("Обнаружена новая версия программы. Загрузить её?");
const QString QuestionOfferLater = QStringLiteral("Предлагать в дальнейшем загружать новую версию?");
const QString QuestionTitle = QStringLiteral("Обновление программы");
QString secondsText(std::chrono::milliseconds ms)
{
    const qint64 n = ms.count();
    return n % 1000 == 0 ? QString::number(n / 1000) : QString::number(double(n) / 1000.0, 'f', 1);
}

QString checkTimedOut(std::chrono::milliseconds deadline)
{
    return msg(MsgUpdateCheckTimedOut).arg(secondsText(deadline));
}

QString downloadTooSlow(const UpdateLimits& limits)
{
    return msg(MsgUpdateDownloadTooSlow).arg(limits.minimumBytesPerSecond).arg(secondsText(limits.rateWindow));
}

class BusyCursor {
public:
    explicit BusyCursor(const UpdateHooks& hooks)
        : hooks_(hooks)
    {
        if (hooks_.setBusyCursor)
            hooks_.setBusyCursor(true);
    }
    ~BusyCursor()
    {
        if (hooks_.setBusyCursor)
            hooks_.setBusyCursor(false);
    }

private:
    const UpdateHooks& hooks_;
};

// The system's trust store unless the caller gave its own; taken only when a
// request is made, since it loads the TLS library.
QSslConfiguration tlsOf(const std::optional<QSslConfiguration>& tls)
{
    return tls ? *tls : QSslConfiguration::defaultConfiguration();
}
QSslConfiguration tlsOf(const UpdateSource& source) { return tlsOf(source.tls); }

QString agentName(const QString& programPath) { return QFileInfo(programPath).fileName(); }

QNetworkRequest makeRequest(const QUrl& url, QSslConfiguration tls, const QString& agent)
{
    QNetworkRequest request(url);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    // Redirects to another server are normal for downloads; one to plain
    // HTTP from HTTPS is refused with an error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(TransferTimeoutMs);
    if (!agent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    return request;
}

// Runs the event loop until done() holds; the reply's signals wake it.
template <typename Done> void waitUntil(QNetworkReply* reply, Done done)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    while (!done())
        loop.exec();
}

bool sameProgramName(const QString& offered, const QString& own)
{
#ifdef Q_OS_WIN
    // The batch script knows only the one name.
    return offered.compare(own, Qt::CaseInsensitive) == 0 && own.compare(u"Kvorlan.exe", Qt::CaseInsensitive) == 0;
#else
    return offered == own;
#endif
}

void endProgramNow()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

bool startScriptThroughShell(const QString& scriptPath)
{
#ifdef Q_OS_WIN
    // cmd takes a '/' in a command's path for the start of a switch.
    return QProcess::startDetached(QStringLiteral("cmd.exe"),
        { QStringLiteral("/c"), QDir::toNativeSeparators(scriptPath) }, platform().currentDirectory());
#else
    return QProcess::startDetached(QStringLiteral("/bin/sh"), { scriptPath }, platform().currentDirectory());
#endif
}

qint64 fileSizeOf(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

QString fileVersionOf(const QString& path)
{
    // Where executables carry a version record, it is read from the file.
    if (QString recorded = executableFileVersion(path); !recorded.isEmpty())
        return recorded;
    if (!QCoreApplication::instance())
        return {};
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString asked = QFileInfo(path).canonicalFilePath();
    return !asked.isEmpty() && asked == own ? QString::fromUtf16(ProgramVersion) : QString();
}

UpdateSource UpdateSource::fromInstallation(const InstallationSettings& settings)
{
    UpdateSource source;
    source.service = settings.updateService;
    source.publicLink = settings.updateLink;
    source.publisherKey = settings.publisherKey;
    if (QCoreApplication::instance())
        source.programPath = QCoreApplication::applicationFilePath();
    return source;
}

DownloadResult downloadFile(const QUrl& url, const QString& target, qint64 expectedBytes, qint64 maxBytes,
    const QSslConfiguration& tls, const UpdateHooks& hooks, const UpdateLimits& limits)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(makeRequest(
        url, tls, agentName(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString()))));
    reply->setReadBufferSize(64 * 1024);

    AtomicFileWriter out(target);
    if (!out.open()) {
        reply->abort();
        platform().showMessage(cannotWriteFileText(target, out.failure()), MessageKind::Error);
        return DownloadResult::Failed;
    }

    // Why the transfer was stopped from outside, if it was.
    enum class Stop { None, Cancelled, TooSlow } stop = Stop::None;
    qint64 received = 0;

    // The pace is judged over consecutive windows: each must bring its share.
    QElapsedTimer clock;
    clock.start();
    qint64 windowStart = 0;
    qint64 receivedAtWindowStart = 0;
    const qint64 windowMs = std::max<qint64>(limits.rateWindow.count(), 1);
    QTimer pace;
    pace.setInterval(int(std::min<qint64>(windowMs, 250)));
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (clock.elapsed() - windowStart < windowMs)
            return;
        if ((received - receivedAtWindowStart) * 1000 < limits.minimumBytesPerSecond * windowMs) {
            stop = Stop::TooSlow;
            reply->abort();
            return;
        }
        windowStart = clock.elapsed();
        receivedAtWindowStart = received;
    });
    pace.start();

    if (hooks.showProgress)
        hooks.showProgress(true);
    if (hooks.offerCancel)
        hooks.offerCancel([&stop, &reply] {
            stop = Stop::Cancelled;
            reply->abort();
        });
    QString failure;
    qint64 blocks = 0;
    for (;;) {
        if (hooks.setProgress)
            hooks.setProgress(downloadProgressPosition(blocks, expectedBytes));
        waitUntil(reply.get(), [&] { return reply->isFinished() || reply->bytesAvailable() >= BlockBytes; });
        if (stop != Stop::None)
            break;
        const QByteArray block = reply->read(BlockBytes);
        if (block.isEmpty())
            break;
        received += block.size();
        if (received > maxBytes) {
            failure = msg(MsgUpdateRefusedTooLong);
            break;
        }
        if (!out.write(block)) {
            failure = cannotWriteFileText(target, out.failure());
            break;
        }
        ++blocks;
    }
    pace.stop();
    if (hooks.offerCancel)
        hooks.offerCancel({});
    if (stop == Stop::TooSlow)
        failure = downloadTooSlow(limits);
    if (failure.isEmpty() && stop == Stop::None && reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    if (hooks.showProgress)
        hooks.showProgress(false);
    if (failure.isEmpty() && stop == Stop::None && !out.commit())
        failure = cannotWriteFileText(target, out.failure());
    if (stop == Stop::Cancelled) {
        out.cancel();
        reply->abort();
        return DownloadResult::Cancelled;
    }
    if (!failure.isEmpty()) {
        out.cancel();
        reply->abort();
        platform().showMessage(failure, MessageKind::Error);
        return DownloadResult::Failed;
    }
    return DownloadResult::Done;
}

UpdateOutcome checkForUpdate(const UpdateSource& source, const UpdateHooks& hooks)
{
    BusyCursor busy(hooks);
    const QString agent = agentName(source.programPath);

    QByteArray body;
    {
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(
            network.get(makeRequest(updateRequestUrl(source.service, source.publicLink), tlsOf(source), agent)));
        // The reply is held to its cap while it arrives: the transfer waits
        // once a little more than the cap is unread, so an endless reply is
        // refused with no more than that in memory.
        reply->setReadBufferSize(MaxReplyBytes + ReplyBufferSlack);
        bool tooLong = false;
        const auto refuseTooLong = [&] {
            if (reply->isFinished())
                return;
            tooLong = true;
            reply->abort();
        };
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
            const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
            if (announced.isValid() && announced.toLongLong() > MaxReplyBytes)
                refuseTooLong();
        });
        // Taken out as it arrives, so that the transfer never waits on a
        // full buffer, and refused the moment it passes the cap.
        QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
            body += reply->read(MaxReplyBytes + 1 - body.size());
            if (body.size() > MaxReplyBytes)
                refuseTooLong();
        });
        // "Отмена" beside the start-up's notice ends the check as the user asked.
        bool cancelled = false;
        if (hooks.offerCancel)
            hooks.offerCancel([&cancelled, &reply] {
                cancelled = true;
                reply->abort();
            });
        // The request and its whole reply within the deadline, however
        // slowly the service answers.
        bool timedOut = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
        QObject::connect(&deadline, &QTimer::timeout, [&] {
            timedOut = true;
            reply->abort();
        });
        deadline.start(source.limits.checkDeadline);
        waitUntil(reply.get(), [&] { return reply->isFinished() || tooLong; });
        deadline.stop();
        if (hooks.offerCancel)
            hooks.offerCancel({});
        if (cancelled)
            return UpdateOutcome::Cancelled;
        if (timedOut) {
            platform().showMessage(checkTimedOut(source.limits.checkDeadline), MessageKind::Error);
            return UpdateOutcome::Failed;
        }
        if (tooLong || !reply->isFinished()) {
            reply->abort();
            platform().showMessage(msg(MsgUpdateReplyTooLong), MessageKind::Error);
            return UpdateOutcome::Failed;
        }
        if (reply->error() != QNetworkReply::NoError) {
            platform().showMessage(reply->errorString(), MessageKind::Error);
            return UpdateOutcome::Failed;
        }
        body += reply->read(MaxReplyBytes + 1 - body.size());
        if (body.size() > MaxReplyBytes || reply->bytesAvailable() > 0) {
            platform().showMessage(msg(MsgUpdateReplyTooLong), MessageKind::Error);
            return UpdateOutcome::Failed;
        }
    }

    const UpdateReply offer = parseUpdateReply(body);
    if (!offer.link)
        return UpdateOutcome::NoUpdate;
    std::int32_t publishedSize = 0;
    try {
        publishedSize = readWholeNumber(offer.sizeText);
    } catch (const Failure& failure) {
        platform().showMessage(failure.message(), MessageKind::Error);
        return UpdateOutcome::Failed;
    }
    if (fileSizeOf(source.programPath) == publishedSize)
        return UpdateOutcome::NoUpdate;

    // Refuse what could never be installed before offering it: a name other
    // than the program's own (the script only renames that one), a size out
    // of bounds, a link that is not protected like the request was.
    const QString ownName = QFileInfo(source.programPath).fileName();
    if (!isPlainFileName(offer.fileName) || !sameProgramName(offer.fileName, ownName)) {
        platform().showMessage(msg(MsgUpdateRefusedName), MessageKind::Error);
        return UpdateOutcome::Rejected;
    }
    if (publishedSize <= ReleaseTrailerSize || publishedSize > MaxUpdateBytes) {
        platform().showMessage(msg(MsgUpdateRefusedSize), MessageKind::Error);
        return UpdateOutcome::Rejected;
    }
    const QUrl link(*offer.link, QUrl::TolerantMode);
    const QString serviceScheme = QUrl(source.service).scheme().toLower();
    const QString linkScheme = link.scheme().toLower();
    if (!link.isValid() || link.host().isEmpty() || (linkScheme != u"https" && linkScheme != serviceScheme)
        || (linkScheme != u"https" && linkScheme != u"http")) {
        platform().showMessage(msg(MsgUpdateRefusedLink), MessageKind::Error);
        return UpdateOutcome::Rejected;
    }

    if (!platform().askYesNo(QuestionNewVersion, QuestionTitle)) {
        const bool offerLater = platform().askYesNo(QuestionOfferLater, QuestionTitle);
        if (hooks.writeSettingsKey)
            hooks.writeSettingsKey(
                QStringLiteral("updates"), offerLater ? QStringLiteral("Yes") : QStringLiteral("No"));
        return UpdateOutcome::Declined;
    }

    const QString target = programDirFile(offer.fileName + QStringLiteral(".new"));
    switch (downloadFile(
        link, target, fileSizeOf(source.programPath), publishedSize, tlsOf(source), hooks, source.limits)) {
    case DownloadResult::Done:
        break;
    case DownloadResult::Failed:
        return UpdateOutcome::Failed;
    case DownloadResult::Cancelled:
        return UpdateOutcome::Cancelled;
    }

    // Verified through a mapping of the file: its pages are the disk's, not
    // a second copy in the program's memory.
    bool verified = false;
    {
        QFile file(target);
        if (file.open(QIODevice::ReadOnly) && file.size() == publishedSize) {
            if (uchar* mapped = file.map(0, file.size())) {
                verified = verifyRelease(
                    QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(file.size())),
                    source.publisherKey);
                file.unmap(mapped);
            }
        }
    }
    if (!verified) {
        QFile::remove(target);
        platform().showMessage(msg(MsgUpdateRefusedSignature), MessageKind::Error);
        return UpdateOutcome::Rejected;
    }

#ifdef Q_OS_WIN
    const ReplacementScript script = windowsReplacementScript();
#else
    QFile::setPermissions(target,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    const ReplacementScript script = posixReplacementScript(platform().programDirectory(), ownName);
#endif
    const QString scriptPath = currentDirFile(script.fileName);
    WriteFailure scriptFailure;
    if (!writeFileAtomically(scriptPath, script.bytes, scriptFailure)) {
        QFile::remove(target);
        platform().showMessage(cannotWriteFileText(scriptPath, scriptFailure), MessageKind::Error);
        return UpdateOutcome::Failed;
    }
    const bool started = hooks.startScript ? hooks.startScript(scriptPath) : startScriptThroughShell(scriptPath);
    if (!started) {
        QFile::remove(scriptPath);
        platform().showMessage(msg(MsgUpdateCannotStartScript), MessageKind::Error);
        return UpdateOutcome::Failed;
    }
    return UpdateOutcome::Installing;
}

UpdateOutcome startupUpdateCheck(const QString& updatesValue, const UpdateHooks& hooks,
    const std::optional<QSslConfiguration>& tls, const UpdateLimits& limits)
{
    if (updatesValue == u"No")
        return UpdateOutcome::NoUpdate;
    const InstallationSettings settings = readInstallationSettings();
    if (!settings.updateSourceConfigured())
        return UpdateOutcome::NoUpdate;
    UpdateSource source = UpdateSource::fromInstallation(settings);
    source.tls = tls;
    source.limits = limits;
    const UpdateOutcome outcome = checkForUpdate(source, hooks);
    if (outcome == UpdateOutcome::Installing) {
        if (hooks.endProgram)
            hooks.endProgram();
        else
            endProgramNow();
    }
    return outcome;
}

} // namespace kvorlan
