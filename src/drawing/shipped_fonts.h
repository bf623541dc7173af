#pragma once
// Fonts shipped in a "fonts" folder beside the programs, for systems without
// the face the drawings and documents are set in (Windows has no DejaVu Sans).
#include <QString>

namespace kvorlan {

// Registers every TrueType file in the folder with the application (a
// QGuiApplication must exist); returns how many were taken. A missing folder
// takes none.
int useFontsIn(const QString& folder);

// The "fonts" folder beside the executable.
int useShippedFonts();

} // namespace kvorlan
