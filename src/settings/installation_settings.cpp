#include "settings/installation_settings.h"

#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/text_file.h"

#include <QFile>
#include <QSet>

#include <utility>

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
    // Keys whose value is kept as written.
    static const std::pair<QStringView, QString InstallationSettings::*> textKeys[] = {
        { u"updateservice", &InstallationSettings::updateService },
        { u"updatelink", &InstallationSettings::updateLink },
        { u"journal", &InstallationSettings::journal },
        { u"estimator", &InstallationSettings::estimator },
        { u"datafolder", &InstallationSettings::dataFolder },
        { u"languagefiles", &InstallationSettings::languageFiles },
    };
    // Only the first line of a key counts.
    QSet<QString> seen;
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
        if (hasControlCharacters(value) || seen.contains(key))
            continue;
        seen.insert(key);
        if (key == u"timeserver") {
            if (!value.isEmpty())
                settings.timeServer = value;
        } else if (key == u"timeport") {
            bool ok = false;
            const uint port = value.toUInt(&ok);
            if (ok && port >= 1 && port <= 65535)
                settings.timePort = static_cast<quint16>(port);
        } else if (key == u"publisherkey") {
            const auto decoded
                = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (decoded && decoded.decoded.size() == 32)
                settings.publisherKey = decoded.decoded;
        } else {
            for (const auto& [name, field] : textKeys)
                if (key == name)
                    settings.*field = value;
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
