// Fuzzes the reader of palletize.ini: any bytes parse, every key reads, and
// after the palletizer's settings are written each reads back as written
// while the file still parses the same way.
#include "pallet/palletize_ini.h"

#include <cstdlib>

using namespace kvorlan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ProfileFile file = ProfileFile::parse(bytes);
    const PalletizerSettings read = readPalletizerSettings(file);

    PalletizerSettings written = read;
    written.palletLength = QStringLiteral("1200");
    written.overhangWidth = QString();
    written.profile = QStringLiteral("B+C - 7");
    writePalletizerSettings(file, written);

    const ProfileFile again = ProfileFile::parse(file.bytes());
    const PalletizerSettings back = readPalletizerSettings(again);
    if (back.palletLength != written.palletLength || back.overhangWidth != written.overhangWidth
        || back.profile != written.profile || back.includePallet != written.includePallet
        || back.addText != written.addText)
        std::abort();
    return 0;
}
