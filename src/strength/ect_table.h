// The board's edge crush resistance (ECT) per flute profile and grade, the
// figure the box compression estimate starts from. A plant keeps its own
// measured values in "ectlist.txt" beside the executable (Windows-1251, CR LF,
// one line "profile grade ECT" each, e.g. "В Т23 4.1"); without the file the
// built-in values hold.
//
// ECT is the edgewise crush resistance of ISO 3037 (a short specimen with the
// flutes upright, loaded along them), in kN/m of specimen width, which is N/mm.
//
// Built-in values: typical ECT figures per three-layer grade (Т21 2.2, Т22
// 3.0, Т23 3.8, Т24 4.6 kN/m), as restated in public packaging notes (pack24
// project, section 6.2, "Markalar va sinflar"), which give them as the
// minima of GOST R 52901-2007, class 2, with burst resistance 0.7 / 0.9 /
// 1.1 / 1.2 MPa; Т23's 3.8 kN/m is quoted alike elsewhere. They could not be
// checked against the standard's own table, so they stand as typical values
// for a start, the same for both profiles, to be replaced by the plant's
// measured ones in the file.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace kvorlan {

inline constexpr char16_t kEctTableFileName[] = u"ectlist.txt";
QString ectTablePath(); // beside the executable

struct EctTable {
    static constexpr int Profiles = 2; // "В", "С"
    static constexpr int Grades = 4; // "Т21" .. "Т24"
    // kN/m, each finite and within (0, kMaxEct].
    std::array<std::array<double, Grades>, Profiles> ect {};

    static EctTable defaults();
    // nullopt for a profile or grade outside the table.
    std::optional<double> at(int profile, int grade) const;
    bool operator==(const EctTable&) const = default;
};

// Above this a figure is taken for a typing error (N/m instead of kN/m):
// even seven-layer board stays well below it.
inline constexpr double kMaxEct = 100.0;

struct EctTableReading {
    EctTable table = EctTable::defaults();
    bool fromFile = false; // the file existed and was taken
    // Set when the file exists but cannot be read, breaks the line files'
    // bounds or holds a line that is not "profile grade ECT": the message
    // names the file (and the line), and the whole table stays at the
    // built-in values.
    std::optional<QString> message;
};

// The file's bytes; path only names the file in the message. Blank lines and
// lines starting with ';' or '#' are skipped. Profile and grade may be written
// with Latin look-alike letters (B, C, T), in small letters, and the grade with
// a hyphen ("Т-23"); the ECT figure may use ',' or '.' as decimal point.
// Entries the file leaves out keep their built-in value; a repeated entry
// takes its first line.
EctTableReading parseEctTable(const QByteArray& bytes, const QString& path);
// The file at path; a missing file gives the built-in values and no message.
EctTableReading readEctTable(const QString& path = ectTablePath());

// A file holding the table, with comment lines that explain the format:
// what a plant starts from. parseEctTable reads it back unchanged.
QByteArray ectTableBytes(const EctTable& table);

} // namespace kvorlan
