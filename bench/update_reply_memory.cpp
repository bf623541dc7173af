// kvorlan_update_memory: the update check against a loopback service whose
// reply never ends (a chunked body sent as fast as it is taken); prints what
// the program said, how much the service got out, and the process's peak
// memory before and after (scripts/update-memory.sh).
#include "platform/platform.h"
#include "settings/program_update.h"
#include "support/endless_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <cstdio>
#include <sys/resource.h>

using namespace kvorlan;

namespace {

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Messages go to standard output; nothing else is asked.
class PrintingPlatform : public Platform {
public:
    void showMessage(const QString& text, MessageKind) override
    {
        std::printf("message: %s\n", text.toUtf8().constData());
    }
    bool askYesNo(const QString&, const QString&) override { return false; }
    std::optional<QString> askSaveFileName(const QString&, const QString&) override { return std::nullopt; }
    bool openDocument(const QString&) override { return true; }
    QString clipboardText() override { return {}; }
    void setClipboardText(const QString&) override { }
    void setClipboardImage(const QImage&) override { }
    QString programDirectory() override { return QDir::tempPath(); }
    QString currentDirectory() override { return QDir::tempPath(); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PrintingPlatform platform;
    setPlatform(&platform);
    const long before = peakKilobytes();
    // The service stops by itself after 2 GB.
    test::EndlessHttpServer server(2048LL * 1024 * 1024);
    if (!server.listening()) {
        std::fprintf(stderr, "no loopback server\n");
        return 1;
    }
    UpdateSource source;
    source.service = server.base();
    source.publicLink = QStringLiteral("https://pub.invalid/d/x");
    source.programPath = QCoreApplication::applicationFilePath();
    source.limits.checkDeadline = std::chrono::seconds(60);
    QElapsedTimer clock;
    clock.start();
    const UpdateOutcome outcome = checkForUpdate(source, UpdateHooks {});
    const qint64 ms = clock.elapsed();
    server.waitUntilDone();
    std::printf("outcome %d after %lld ms; the service sent %.1f MB\n", int(outcome), static_cast<long long>(ms),
        double(server.sent()) / (1024.0 * 1024.0));
    std::printf("peak memory %.1f MB (%.1f MB at start)\n", double(peakKilobytes()) / 1024.0, double(before) / 1024.0);
    setPlatform(nullptr);
    return 0;
}
