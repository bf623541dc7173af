// The palletizer's settings file (palletize.ini): section lines in square
// brackets and KEY=value lines, kept in Windows-1251 with CR LF. Sections and
// keys are matched without regard to case; writing a key replaces its value on
// its own line, appends a missing key at the end of its section and a missing
// section at the end of the file, and leaves every other line (comments,
// blank lines, other sections, unparsable lines) byte for byte as it was.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvorlan {

class ProfileFile {
public:
    ProfileFile() = default;
    // The file's bytes: lines end at CR LF, LF or CR.
    static ProfileFile parse(const QByteArray& bytes);
    // nullopt when the file does not exist; throws ioFailure when it exists
    // but cannot be read, is larger than MaxInputFileBytes, or has more than
    // MaxInputFileLines lines or a line longer than MaxInputLineChars
    // (text_file.h).
    static std::optional<ProfileFile> load(const QString& path);

    // The value of the first KEY in the first [SECTION] of that name, blanks
    // around it removed and one pair of matching quotes taken off; nullopt
    // when the section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Sets KEY=value (line breaks in value become blanks, so one value stays
    // on one line).
    void writeString(const QString& section, const QString& key, const QString& value);

    // The whole file as it would be written: every line followed by CR LF.
    QByteArray bytes() const;
    // Replaces the file atomically; false (file untouched) with *error set on failure.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    struct Line {
        QByteArray raw; // as read, written back unchanged
        QString section; // the name when this is a section line
        QString key; // the key when this is a KEY=value line
        bool isSection = false;
        bool isKey = false;
    };
    static Line parseLine(const QByteArray& raw);
    static QString valueOf(const Line& line);
    // Index of the first line of the first section named so, or -1.
    qsizetype findSection(const QString& section) const;
    // One past the last line of the section that starts at header.
    qsizetype sectionEnd(qsizetype header) const;

    std::vector<Line> lines_;
};

} // namespace kvorlan
