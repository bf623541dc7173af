#include "settings/data_folder.h"

#include "platform/folder.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "settings/message_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvorlan {
namespace {

// Language files the user does not have yet come from the installation's
// copies; one that cannot be read or written is left out, the built-in
// interface and the other languages still work.
void copyMissingLanguageFiles(const QString& sourceFolder)
{
    const QDir source(sourceFolder);
    const QStringList names = source.entryList({ QStringLiteral("*.lng") }, QDir::Files | QDir::Readable);
    for (const QString& name : names) {
        const QString target = QDir::current().filePath(name);
        if (QFileInfo::exists(target))
            continue;
        QFile file(source.filePath(name));
        if (file.size() > MaxInputFileBytes || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.read(MaxInputFileBytes);
        if (file.error() == QFileDevice::NoError)
            writeFileAtomically(target, bytes);
    }
}

} // namespace

QString dataFolderPath(const QString& configured, const QString& home)
{
    if (configured == u"~")
        return home;
    if (configured.startsWith(u"~/") || configured.startsWith(u"~\\"))
        return QDir(home).filePath(configured.mid(2));
    return configured;
}

std::optional<QString> enterDataFolder(const InstallationSettings& settings)
{
    const QString folder = dataFolderPath(settings.dataFolder, QDir::homePath());
    if (folder.isEmpty())
        return std::nullopt;
    const WriteFailure failure = enterFolder(folder);
    if (failure.reason != WriteReason::None)
        return msg(MsgDataFolderUnusable).arg(QDir::toNativeSeparators(folder), writeFailureText(failure));
    if (!settings.languageFiles.isEmpty())
        copyMissingLanguageFiles(QDir(platform().programDirectory()).absoluteFilePath(settings.languageFiles));
    return std::nullopt;
}

std::optional<QString> enterDataFolder() { return enterDataFolder(readInstallationSettings()); }

QString writableProgramDirFile(const QString& name)
{
    return readInstallationSettings().dataFolder.isEmpty() ? programDirFile(name) : currentDirFile(name);
}

} // namespace kvorlan
