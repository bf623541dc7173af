#include "settings/installation_settings.h"

#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/text_file.h"

#include <QFile>

namespace kvorlan {
namespace {

// A file larger than this is not an installation file; its head is still read.
constexpr qsizetype MaxFileBytes = 64 * 1024;

bool hasControlCharacters(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

} // namespace

bool InstallationSettings::updateSourceConfigured() const
{
    return !updateService.isEmpty() && !updateLink.isEmpty() && publisherKey.size() == 32;
}

InstallationSettings parseInstallationSettings(const QByteArray& bytes)
{
    InstallationSettings settings;
    bool seenServer = false, seenPort = false, seenService = false, seenLink = false, seenKey = false,
         seenJournal = false, seenEstimator = false, seenDataFolder = false, seenLanguageFiles = false;
    const QStringList lines = splitLines(decodeAnsi(bytes.left(MaxFileBytes)));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (hasControlCharacters(value))
            continue;
        if (key == u"timeserver" && !seenServer) {
            seenServer = true;
            if (!value.isEmpty())
                settings.timeServer = value;
        } else if (key == u"timeport" && !seenPort) {
            seenPort = true;
            bool ok = false;
            const uint port = value.toUInt(&ok);
            if (ok && port >= 1 && port <= 65535)
                settings.timePort = static_cast<quint16>(port);
        } else if (key == u"updateservice" && !seenService) {
            seenService = true;
            settings.updateService = value;
        } else if (key == u"updatelink" && !seenLink) {
            seenLink = true;
            settings.updateLink = value;
        } else if (key == u"journal" && !seenJournal) {
            seenJournal = true;
            settings.journal = value;
        } else if (key == u"estimator" && !seenEstimator) {
            seenEstimator = true;
            settings.estimator = value;
        } else if (key == u"datafolder" && !seenDataFolder) {
            seenDataFolder = true;
            settings.dataFolder = value;
        } else if (key == u"languagefiles" && !seenLanguageFiles) {
            seenLanguageFiles = true;
            settings.languageFiles = value;
        } else if (key == u"publisherkey" && !seenKey) {
            seenKey = true;
            const auto decoded
                = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (decoded && decoded.decoded.size() == 32)
                settings.publisherKey = decoded.decoded;
        }
    }
    return settings;
}

InstallationSettings readInstallationSettings()
{
    QFile file(programDirFile(QString::fromUtf16(InstallationSettingsFile)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseInstallationSettings(file.read(MaxFileBytes));
}

QString currentEstimator()
{
    const QString configured = readInstallationSettings().estimator;
    return configured.isEmpty() ? systemUserName() : configured;
}

} // namespace kvorlan
