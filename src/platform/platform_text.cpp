/*
 * Turns a message key into a sentence for the user. platformText asks the wording function
 * installed by setPlatformWording, or the built-in English table when there is none. Both return
 * templates, whose %N the caller fills in.
 */
#include "platform/platform_text.h"

#include "platform/failure.h"

#include <atomic>

namespace kvorlan {
namespace {

// Installed at start, read by work on other threads too.
std::atomic<PlatformWording> installedWording = nullptr;

QString plainWording(PlatformText text)
{
    // There is no default label: a value without a case leaves the switch and gets the empty text
    // below.
    switch (text) {
    case PlatformText::Overflow:
        return QStringLiteral("Overflow in a calculation: the result is too large. Check the values entered.");
    case PlatformText::FileTooLarge:
        // The %2 is itself a filled text, SizeMegabytes or SizeOverMegabytes, so it brings its own
        // unit, while %3 is a bare number.
        return QStringLiteral("The file \"%1\" is too large (%2): such a file is never over %3 MB. It was not read.");
    case PlatformText::SizeMegabytes:
        return QStringLiteral("%1 MB");
    case PlatformText::SizeOverMegabytes:
        return QStringLiteral("over %1 MB");
    case PlatformText::TooManyLines:
        return QStringLiteral("The file \"%1\" has more than %2 lines: the program does not read such a file.");
    case PlatformText::DiskFull:
        return QStringLiteral("no space left on the disk");
    case PlatformText::DiskQuota:
        return QStringLiteral("disk quota exceeded");
    case PlatformText::NoWriteRights:
        return QStringLiteral("no permission to write this folder or file");
    case PlatformText::ReadOnlyDisk:
        return QStringLiteral("the disk is read-only");
    case PlatformText::InputOutputError:
        return QStringLiteral("input/output error");
    case PlatformText::NoSuchFolder:
        return QStringLiteral("the folder does not exist");
    case PlatformText::FolderInTheWay:
        return QStringLiteral("a folder stands in this place");
    case PlatformText::FileTooLargeForDisk:
        return QStringLiteral("the file is too large for this disk");
    case PlatformText::NameTooLong:
        return QStringLiteral("the file name is too long");
    case PlatformText::NoLinks:
        return QStringLiteral("the file system gives a file no second name");
    }
    return QString();
}

} // namespace

void setPlatformWording(PlatformWording wording) { installedWording = wording; }

QString platformText(PlatformText text)
{
    // Loaded once into a local: the test and the call then use the same pointer even if another
    // thread installs a different wording in between.
    const PlatformWording wording = installedWording;
    return wording ? wording(text) : plainWording(text);
}

// The text is fetched when the failure is made, so a wording installed later does not change it.
Failure overflowFailure() { return Failure(QStringLiteral("EOverflow"), platformText(PlatformText::Overflow)); }

} // namespace kvorlan
