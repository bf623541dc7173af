// A language file's caption lines applied to a window: the controls named by
// the lines for that window take the text when they are labels, tab sheets,
// radio group frames, buttons, check boxes or radio buttons; fields, lists, menus and
// pictures keep theirs.
#pragma once

#include "settings/language_file.h"

class QWidget;

namespace kvorlan {

// The file's caption lines that reach `which`, in file order, applied to the
// controls of `window` itself (not to those of windows it owns). Control
// names match without regard to the case of Latin letters.
void applyCaptions(const LanguageFile& file, CaptionWindow which, QWidget& window);

// The caption lines that give every control of `window` a caption line
// reaches its present caption, "<prefix><name> <caption>", in the order of the
// window's controls. Controls without a name, pictures, and controls showing
// no text or only digits (result fields before a calculation) are left out.
QStringList captionLinesOf(QWidget& window, const QString& prefix);

// The text of the last line for the window's title (MainTitle or
// JournalTitle) becomes the window's title.
void applyTitle(const LanguageFile& file, CaptionWindow which, QWidget& window);

} // namespace kvorlan
