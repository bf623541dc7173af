// Language files (<name>.lng in the current directory): plain Windows-1251
// text whose message lines replace the shared message table in order and
// whose caption lines rename controls of the three windows. This unit reads
// and classifies them; the windows look up the controls and set captions.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kvorlan {

// Where a caption line's text goes.
enum class CaptionWindow {
    None, // a point in the name but neither window prefix, or no name at all
    MainTitle, // exactly "Form1": the main window's title
    Main, // a name without a point: a control of the main window
    Packing, // a name containing "Form2.": a control of the packing window
    Palletizer, // a name containing "SDIAppForm.": a control of the palletizer
    // Added with the quote journal, names that reached nothing before:
    JournalTitle, // exactly "JournalForm": the journal window's title
    Journal, // a name containing "JournalForm.": a control of the journal window or its dialogs
    // Added with commercial offers:
    OfferTitle, // exactly "OfferForm": the offer dialog's title
    OfferSettingsTitle, // exactly "OfferSettingsForm": the title of the offer's settings dialog
    Offer, // a name containing "OfferForm.": a control of the offer dialog or its settings dialog
};

struct CaptionTarget {
    CaptionWindow window = CaptionWindow::None;
    QString control; // the control's name (empty for the title); match it with sameControlName
};

// Classifies a caption line's target name. "Form1" and the two prefixes are
// matched exactly (so "form2.Label1" reaches nothing); the control is the
// part after the first point.
CaptionTarget captionTarget(const QString& name);

// Control names compare without regard to the case of Latin letters only.
bool sameControlName(QStringView a, QStringView b);

struct CaptionLine {
    CaptionWindow window = CaptionWindow::None;
    QString control;
    QString text; // everything after the first space, further spaces kept
    bool operator==(const CaptionLine&) const = default;
};

struct LanguageFile {
    // Texts of the message lines in file order: the first replaces message
    // table entry 0. There may be more lines than entries.
    QStringList messages;
    // Caption lines that reach a window, in file order (a later line for the
    // same control wins). Lines reaching nothing are left out.
    QList<CaptionLine> captions;

    // Three or more message lines: the product-kind list takes entries 0 to 2.
    bool replacesKindList() const { return messages.size() >= 3; }
};

// A line holding "#" anywhere is a message line: its text is the line
// without its first character. Any other line is a caption line: the target
// name up to the first space, the caption after it (no space: no target).
LanguageFile parseLanguageLines(const QStringList& lines);

// The file of a ComboBox2 entry: the entry followed by ".lng".
QString languageFileName(const QString& entry);

// Reads the entry's file from the current directory in Windows-1251. A file
// that cannot be opened (missing included), or is larger than
// MaxInputFileBytes, has more than MaxInputFileLines lines or a line longer
// than MaxInputLineChars (text_file.h), throws ioFailure
// naming it; the caller has already rebuilt the other windows by then.
LanguageFile readLanguageFile(const QString& entry);

// Message lines into the message table, entry 0 first; lines beyond the
// table's last entry are ignored.
void applyLanguageMessages(const LanguageFile& file);

// ComboBox2's list: "Default", then for every *.lng file of the directory
// (hidden ones too, by name) its name up to the first point.
QStringList languageEntries(const QString& directory);
QStringList languageEntries(); // the current directory

} // namespace kvorlan
