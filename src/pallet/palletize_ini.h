// What the palletizer keeps in palletize.ini beside the executable: the
// pallet, its limits, the flute profile, the counts and the text switch.
// The file is read and written only when it exists; it is never created.
#pragma once

#include "pallet/profile_file.h"

#include <QString>

namespace kvorlan {

inline constexpr const char* kPalletizeIniName = "palletize.ini";

// The field texts and check marks the file holds.
struct PalletizerSettings {
    QString palletLength; // PALLETE L -> MaskEdit4
    QString palletWidth; // PALLETE B -> MaskEdit5
    QString maxHeight; // PALLETE H -> MaskEdit6
    bool includePallet = true; // PALLETE PH -> CheckBox1
    QString overhangLength; // OVERHANG L -> MaskEdit7
    QString overhangWidth; // OVERHANG B -> MaskEdit8
    QString profile; // BOX PROFILE -> ComboBox1's text
    QString boxCount; // BOX QUANTITY -> MaskEdit14
    bool addText = true; // PIC ADDTEXT -> N12's check mark
    bool bestPattern = false; // PIC BESTPATTERN -> N18's check mark
    QString packCount; // BATCH QUANTITY -> MaskEdit13
    QString boxesPerPack; // BATCH BOXES -> MaskEdit12
};

// Every key, a missing one giving its default: "1200", "800", "2000", PH and
// ADDTEXT checked, BESTPATTERN unchecked, "B - 3.1", the rest empty. A switch
// is set exactly when its value is "1".
PalletizerSettings readPalletizerSettings(const ProfileFile& file);
// Every key in the file's order of sections, BOX COLOR as "Yellow".
void writePalletizerSettings(ProfileFile& file, const PalletizerSettings& settings);

} // namespace kvorlan
