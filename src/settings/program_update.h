// The update check at start-up: asks the update service for the published
// program, offers it when its size differs from the running program's,
// downloads it beside the program, accepts it only with the publisher's
// signature, and leaves a script that replaces the program once it has ended.
#pragma once

#include "settings/installation_settings.h"

#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

namespace kvorlan {

// The file version of the program built here.
inline constexpr char16_t ProgramVersion[] = u"8.0.0.0";

// Starts the replacement script through the system's shell (cmd.exe on
// Windows), detached, in the current directory; false when it cannot start.
bool startScriptThroughShell(const QString& scriptPath);

// Size in bytes of the file at path; 0 when there is no such file.
qint64 fileSizeOf(const QString& path);
// The version text of a program file: its version record where executables
// carry one (Windows); elsewhere ProgramVersion for the running program and
// empty for any other file.
QString fileVersionOf(const QString& path);

// What the update check needs from the main window and the platform. Empty
// functions do nothing, except startScript and endProgram, which default to
// starting the script detached through the system's shell and to ending the
// process at once.
struct UpdateHooks {
    // writeSettingsKey of the settings file; required for the "later?" answer.
    std::function<void(const QString& key, const QString& value)> writeSettingsKey;
    std::function<void(bool busy)> setBusyCursor;
    // ProgressBar1: shown while downloading, positions 0..100.
    std::function<void(bool visible)> showProgress;
    std::function<void(int position)> setProgress;
    // The cancel button: called with the function that cancels the request
    // or the download when each starts, and with an empty one when it ends
    // (the function must not be called any more).
    std::function<void(const std::function<void()>& cancel)> offerCancel;
    // Starts the script at the given path; false when it could not be started.
    std::function<bool(const QString& scriptPath)> startScript;
    std::function<void()> endProgram;
};

// How long a slow or stalled service may hold start-up. The program uses the
// defaults; tests shorten them.
struct UpdateLimits {
    // The request and its whole reply; on expiry the check fails as after a
    // network error and start-up goes on.
    std::chrono::milliseconds checkDeadline { 5000 };
    // The download must bring at least minimumBytesPerSecond on average over
    // each consecutive window of this length (the first one included), or it
    // fails the same way.
    std::chrono::milliseconds rateWindow { 20000 };
    qint64 minimumBytesPerSecond = 2048;
};

// Where updates come from and what they must prove; the installation's values.
struct UpdateSource {
    QString service; // base address of the service's API
    QString publicLink; // public link of the published program file
    QByteArray publisherKey; // Ed25519, 32 raw bytes
    // The callers' TLS configuration: none for the system's trust store
    // (taken when the first request is made, as it loads the TLS library), a
    // test authority in tests. Certificates are always verified.
    std::optional<QSslConfiguration> tls;
    // The running program's file; its name is the only name an update may carry.
    QString programPath;
    UpdateLimits limits;

    static UpdateSource fromInstallation(const InstallationSettings& settings);
};

enum class UpdateOutcome {
    NoUpdate, // nothing offered, or the same size: start-up goes on
    Declined, // the user said No; `updates` written
    Failed, // a request, download or file failed, or the service was too slow; the error was shown
    Cancelled, // the user cancelled the check or the download; nothing replaced, nothing shown
    Rejected, // the offer or the downloaded file was refused; nothing replaced
    Installing, // the script was started: the program must end now
};

// Limits on what a service may make the program download.
inline constexpr qint64 MaxUpdateBytes = 512LL * 1024 * 1024;

// The whole check. Blocks (with the busy cursor) while the network works.
UpdateOutcome checkForUpdate(const UpdateSource& source, const UpdateHooks& hooks);

enum class DownloadResult { Done, Failed, Cancelled };

// Streams url into target in blocks of 1024 bytes, setting the progress
// position before every block from expectedBytes (the running program's
// size) and offering the cancel button while it runs. Fails (with the error
// shown) on a network error, when more than maxBytes arrive, when the pace
// falls below limits' minimum rate, or when the target cannot be written
// (every step checked); the target is replaced only by a complete download.
DownloadResult downloadFile(const QUrl& url, const QString& target, qint64 expectedBytes, qint64 maxBytes,
    const QSslConfiguration& tls, const UpdateHooks& hooks, const UpdateLimits& limits = {});

// Step 1 of the main window's start-up: unless updatesValue (the settings
// file's `updates`) is exactly "No" and when the installation names an update
// source, runs the check; after an accepted update ends the program at once
// through hooks.endProgram. Returns the outcome (NoUpdate when skipped).
// tls is the caller's TLS configuration (tests add their own authority);
// none means the system's, which is loaded only when a request is made: a
// start-up without an update service loads no TLS library.
UpdateOutcome startupUpdateCheck(const QString& updatesValue, const UpdateHooks& hooks,
    const std::optional<QSslConfiguration>& tls = std::nullopt, const UpdateLimits& limits = {});

} // namespace kvorlan
