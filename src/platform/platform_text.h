// The few sentences the bottom layer has to say to the user: a number too
// large, a file too large or too long, why a write was refused. Their wording
// belongs to the interface's message table, which sits above this layer, so
// the program installs a wording at start; until then (tools, benchmarks)
// they read in plain English.
#pragma once

#include <QString>

namespace kvorlan {

enum class PlatformText {
    Overflow, // a result too large for a number
    FileTooLarge, // %1 the file, %2 its size (SizeMegabytes or SizeOverMegabytes), %3 the limit in MB
    SizeMegabytes, // %1 megabytes
    SizeOverMegabytes, // %1 megabytes: the size was not known, only that it passes this
    TooManyLines, // %1 the file, %2 the line limit
    // Why a write was refused:
    DiskFull,
    DiskQuota,
    NoWriteRights,
    ReadOnlyDisk,
    InputOutputError,
    NoSuchFolder,
    FolderInTheWay,
    FileTooLargeForDisk,
    NameTooLong,
    NoLinks, // the file system has no second names (hard links)
};

using PlatformWording = QString (*)(PlatformText);

// Installs the wording (nullptr: the plain English one again).
void setPlatformWording(PlatformWording wording);
// The text in the installed wording, its %N still to fill.
QString platformText(PlatformText text);

} // namespace kvorlan
