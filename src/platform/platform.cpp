#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include <pwd.h>
#include <unistd.h>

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
    QString clipboardText() override { return clipboard_; }
    void setClipboardText(const QString& text) override { clipboard_ = text; }
    void setClipboardImage(const QImage&) override {}
    QString programDirectory() override
    {
        return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    }
    QString currentDirectory() override { return QDir::currentPath(); }

private:
    QString clipboard_;
};

HeadlessPlatform& headless()
{
    static HeadlessPlatform instance;
    return instance;
}

Platform* installed = nullptr;

} // namespace

Platform& platform() { return installed ? *installed : headless(); }

Platform* setPlatform(Platform* p)
{
    Platform* previous = installed;
    installed = p;
    return previous;
}

QString currentDirFile(const QString& name) { return QDir(platform().currentDirectory()).filePath(name); }
QString programDirFile(const QString& name) { return QDir(platform().programDirectory()).filePath(name); }

QString systemUserName()
{
    for (const char* name : { "USER", "LOGNAME", "USERNAME" }) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    // A service or a root shell may set none of them: the account's name.
    if (const passwd* account = getpwuid(geteuid()); account && account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
    return QString();
}

} // namespace kvorlan
