#include "pallet/palletize_ini.h"

namespace kvorlan {

PalletizerSettings readPalletizerSettings(const ProfileFile& f)
{
    const auto read = [&f](const char* section, const char* key, const char* defaultValue) {
        return f.readString(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(defaultValue));
    };
    PalletizerSettings s;
    s.palletLength = read("PALLETE", "L", "1200");
    s.palletWidth = read("PALLETE", "B", "800");
    s.maxHeight = read("PALLETE", "H", "2000");
    s.includePallet = read("PALLETE", "PH", "1") == u"1";
    s.overhangLength = read("OVERHANG", "L", "");
    s.overhangWidth = read("OVERHANG", "B", "");
    s.profile = read("BOX", "PROFILE", "B - 3.1");
    s.boxCount = read("BOX", "QUANTITY", "");
    s.addText = read("PIC", "ADDTEXT", "1") == u"1";
    s.bestPattern = read("PIC", "BESTPATTERN", "0") == u"1";
    s.packCount = read("BATCH", "QUANTITY", "");
    s.boxesPerPack = read("BATCH", "BOXES", "");
    return s;
}

void writePalletizerSettings(ProfileFile& f, const PalletizerSettings& s)
{
    const auto write = [&f](const char* section, const char* key, const QString& value) {
        f.writeString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    };
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    write("PALLETE", "L", s.palletLength);
    write("PALLETE", "B", s.palletWidth);
    write("PALLETE", "H", s.maxHeight);
    write("PALLETE", "PH", flag(s.includePallet));
    write("OVERHANG", "L", s.overhangLength);
    write("OVERHANG", "B", s.overhangWidth);
    write("BOX", "PROFILE", s.profile);
    write("BOX", "COLOR", QStringLiteral("Yellow"));
    write("BOX", "QUANTITY", s.boxCount);
    write("PIC", "ADDTEXT", flag(s.addText));
    write("PIC", "BESTPATTERN", flag(s.bestPattern));
    write("BATCH", "QUANTITY", s.packCount);
    write("BATCH", "BOXES", s.boxesPerPack);
}

} // namespace kvorlan
