/*
 * Keeps the one pointer through which the program reaches its surroundings, and answers for itself
 * while nothing is installed. platform() picks the installed object or the headless one at each
 * call, so a replacement takes effect at once, also for the path helpers built on it. The user
 * name and the version record are read from the system directly, with one implementation for
 * Windows and one for the rest.
 */
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace kvorlan {
namespace {

class HeadlessPlatform : public Platform {
public:
    void showMessage(const QString& text, MessageKind) override
    {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
    bool askYesNo(const QString&, const QString&) override { return false; }
    std::optional<QString> askSaveFileName(const QString&, const QString&) override { return std::nullopt; }
    bool openDocument(const QString&) override { return false; }
    // Text set earlier is given back, so copy and paste work within the process without a real
    // clipboard.
    QString clipboardText() override { return clipboard_; }
    void setClipboardText(const QString& text) override { clipboard_ = text; }
    void setClipboardImage(const QImage&) override { }
    QString programDirectory() override
    {
        // Qt knows the executable's folder only once an application object exists; a tool without
        // one gets the current folder.
        return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    }
    QString currentDirectory() override { return QDir::currentPath(); }

private:
    QString clipboard_;
};

HeadlessPlatform& headless()
{
    // Made at the first call, so it is ready even for code that runs during static initialisation.
    static HeadlessPlatform instance;
    return instance;
}

Platform* installed = nullptr;

} // namespace

Platform& platform() { return installed ? *installed : headless(); }

Platform* setPlatform(Platform* p)
{
    // The caller can hand the returned pointer back later to restore the earlier state; nullptr
    // means the headless one was in force.
    Platform* previous = installed;
    installed = p;
    return previous;
}

QString currentDirFile(const QString& name) { return QDir(platform().currentDirectory()).filePath(name); }
QString programDirFile(const QString& name) { return QDir(platform().programDirectory()).filePath(name); }

#ifdef Q_OS_WIN

QString systemUserName()
{
    wchar_t name[257];
    // Counted in characters, not bytes, as GetUserNameW expects; a result of 1 would be the end
    // mark alone, an empty name.
    DWORD length = sizeof name / sizeof name[0];
    if (GetUserNameW(name, &length) && length > 1)
        return QString::fromWCharArray(name, int(length - 1)); // the count holds the end mark
    return qEnvironmentVariable("USERNAME").trimmed();
}

QString executableFileVersion(const QString& path)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &ignored);
    if (size == 0)
        return QString();
    QByteArray record(qsizetype(size), Qt::Uninitialized);
    if (!GetFileVersionInfoW(name.c_str(), 0, size, record.data()))
        return QString();
    // Will point into record, so it must not be used after record goes.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueW(record.constData(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) || !fixed
        || fixedSize < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BD)
        return QString();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(HIWORD(fixed->dwFileVersionMS))
        .arg(LOWORD(fixed->dwFileVersionMS))
        .arg(HIWORD(fixed->dwFileVersionLS))
        .arg(LOWORD(fixed->dwFileVersionLS));
}

#else

QString systemUserName()
{
    for (const char* name : { "USER", "LOGNAME", "USERNAME" }) {
        // A variable holding only spaces counts as unset, and the next one is tried.
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    // A service or a root shell may set none of them: the account's name.
    if (const passwd* account = getpwuid(geteuid()); account && account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
    return QString();
}

QString executableFileVersion(const QString&) { return QString(); }

#endif

} // namespace kvorlan
