#include "pallet/profile_file.h"

#include "platform/text_file.h"
#include "settings/line_file.h"

namespace kvorlan {
namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString unquoted(const QString& value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

ProfileFile::Line ProfileFile::parseLine(const QByteArray& raw)
{
    Line line;
    line.raw = raw;
    const QString text = decodeAnsi(raw).trimmed();
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        line.isSection = true;
        line.section = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
    } else if (!text.startsWith(u';')) {
        const qsizetype eq = text.indexOf(u'=');
        if (eq > 0) {
            line.key = text.left(eq).trimmed();
            line.isKey = !line.key.isEmpty();
        }
    }
    return line;
}

// A key line's value is cut out of its text when asked for, so that a file's
// values are not held twice.
QString ProfileFile::valueOf(const Line& line)
{
    const QString text = decodeAnsi(line.raw).trimmed();
    return unquoted(text.mid(text.indexOf(u'=') + 1).trimmed());
}

ProfileFile ProfileFile::parse(const QByteArray& bytes)
{
    ProfileFile file;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char ch = bytes.at(i);
        if (ch != '\r' && ch != '\n')
            continue;
        file.lines_.push_back(parseLine(bytes.mid(start, i - start)));
        if (ch == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        file.lines_.push_back(parseLine(bytes.mid(start)));
    return file;
}

std::optional<ProfileFile> ProfileFile::load(const QString& path)
{
    const auto bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    checkLineLimits(path, *bytes);
    return parse(*bytes);
}

qsizetype ProfileFile::findSection(const QString& section) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].isSection && sameName(lines_[i].section, section))
            return qsizetype(i);
    return -1;
}

qsizetype ProfileFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < qsizetype(lines_.size()) && !lines_[size_t(i)].isSection)
        ++i;
    return i;
}

std::optional<QString> ProfileFile::value(const QString& section, const QString& key) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = lines_[size_t(i)];
        if (line.isKey && sameName(line.key, key))
            return valueOf(line);
    }
    return std::nullopt;
}

QString ProfileFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');

    qsizetype header = findSection(section);
    if (header < 0) {
        lines_.push_back(parseLine(encodeAnsi(u'[' + section + u']')));
        lines_.push_back(parseLine(encodeAnsi(key + u'=' + oneLine)));
        return;
    }
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        Line& line = lines_[size_t(i)];
        if (line.isKey && sameName(line.key, key)) {
            // The key keeps its spelling; only the value changes.
            line = parseLine(encodeAnsi(line.key + u'=' + oneLine));
            return;
        }
    }
    // After the section's last non-blank line, so a blank line that
    // separates it from the next section stays where it is.
    qsizetype at = end;
    while (at > header + 1 && lines_[size_t(at - 1)].raw.trimmed().isEmpty())
        --at;
    lines_.insert(lines_.begin() + at, parseLine(encodeAnsi(key + u'=' + oneLine)));
}

QByteArray ProfileFile::bytes() const
{
    QByteArray out;
    for (const Line& line : lines_) {
        out += line.raw;
        out += "\r\n";
    }
    return out;
}

bool ProfileFile::save(const QString& path, QString* error) const { return writeFileAtomically(path, bytes(), error); }

} // namespace kvorlan
