// The folder an installation keeps the user's writable files in: install.ini's
// datafolder, entered by both programs as they start, before any of those
// files is read. A program installed for every user in a system folder points
// it at a folder of each user's own.
#pragma once

#include "settings/installation_settings.h"

#include <QString>
#include <optional>

namespace kvorlan {

// The folder datafolder's value names: "~" or "~/..." (also "~\..." ) count
// from home; any other path is used as it stands (a relative one from the
// current directory). Empty for an empty value.
QString dataFolderPath(const QString& configured, const QString& home);

// With a data folder set: creates it when missing, makes it the current
// directory and copies into it every language file (*.lng) of the
// languagefiles folder (a relative one counts from the program's folder) that
// it does not hold yet. nullopt when that worked or
// no folder is set (the current directory stays); otherwise the message that
// the folder cannot be made or entered, and the program must not go on.
std::optional<QString> enterDataFolder(const InstallationSettings& settings);
// The same for install.ini beside the executable.
std::optional<QString> enterDataFolder();

// A file the program writes that lives beside the executable (palletize.ini):
// in the data folder when one is set, as the program's own folder is then not
// the user's to write.
QString writableProgramDirFile(const QString& name);

} // namespace kvorlan
