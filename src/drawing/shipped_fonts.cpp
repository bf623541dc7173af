/*
 * Registers fonts in file name order and counts only files for which Qt returns a font id, since
 * it reports failure as -1.
 */
#include "drawing/shipped_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

namespace kvorlan {

int useFontsIn(const QString& folder)
{
    int taken = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({ QStringLiteral("*.ttf") }, QDir::Files, QDir::Name))
        if (QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0)
            ++taken;
    return taken;
}

int useShippedFonts() { return useFontsIn(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts")); }

} // namespace kvorlan
