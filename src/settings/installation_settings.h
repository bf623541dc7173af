// Where this installation finds its network services: the time server, the
// update service and the key that release files must be signed with. Read
// from "install.ini" beside the executable; a missing file, a missing key or
// a value that makes no sense leaves that key at its default.
//
// File format: one "key = value" per line (blanks around both trimmed),
// lines starting with '#' or ';' and "[section]" lines ignored, unknown keys
// ignored, the first occurrence of a key counts. Windows-1251 or plain ASCII.
//
//   timeserver    host name of the SNTP server          default pool.ntp.org
//   timeport      its UDP port, 1..65535                 default 123
//   updateservice base address of the update service's   default empty
//                 public API, "https://host[:port]"
//   updatelink    public link of the published program   default empty
//   publisherkey  the publisher's Ed25519 public key,    default empty
//                 base64 of its 32 raw bytes
//   journal       the quote journal's file; a relative    default empty:
//                 path counts from the current directory journal.sqlite there
//                 — or a PostgreSQL server's address,
//                 postgresql://host:port/db?user=NAME
//   estimator     the name each saved quote carries as    default: the
//                 the estimator who saved it              system user's name
//   datafolder    the folder of the user's files (data.txt, default empty:
//                 prlist.txt, *.lng, the journal,         the current
//                 palletize.ini ...), made the current    directory, and
//                 directory at start and created when     palletize.ini
//                 missing; "~/" at its start is the       beside the
//                 user's home                             executable
//   languagefiles a folder whose *.lng files are copied   default empty
//                 into the data folder when it lacks them;
//                 a relative path counts from the
//                 executable's folder
//
// With updateservice, updatelink or publisherkey empty (or the key unusable)
// the update check is switched off for this installation: no update that
// cannot be verified is ever offered.
#pragma once

#include <QByteArray>
#include <QString>

namespace kvorlan {

struct InstallationSettings {
    QString timeServer = QStringLiteral("pool.ntp.org");
    quint16 timePort = 123;
    QString updateService;
    QString updateLink;
    QByteArray publisherKey; // 32 raw bytes when set
    QString journal; // the quote journal's file or server, empty for the default
    QString estimator; // who saves quotes here, empty for the system user's name
    QString dataFolder; // the user's files' folder as written, empty for the current directory
    QString languageFiles; // the folder language files are copied from into the data folder

    bool updateSourceConfigured() const;
};

// The file's name beside the executable.
inline constexpr char16_t InstallationSettingsFile[] = u"install.ini";

// Parses the file's bytes; never fails, anything unusable keeps its default.
InstallationSettings parseInstallationSettings(const QByteArray& bytes);
// Reads programDirFile("install.ini"); defaults when it is absent or unreadable.
InstallationSettings readInstallationSettings();

// The name saved quotes carry: install.ini's estimator, else the name of the
// user running the program.
QString currentEstimator();

} // namespace kvorlan
