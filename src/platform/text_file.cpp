/*
 * Reads whole text files under a size limit and replaces files so that a reader finds either the
 * old content or the new. Reading goes from readFileBytes through decodeAnsi to lines; a missing
 * file gives nullopt, while any other trouble throws a Failure. Writing goes through
 * AtomicFileWriter in the order open, write, commit; it throws no Failure but returns false and
 * keeps the reason. The bytes gather in a temporary file beside the target, and
 * removeLeftoverTemporaryFiles later recognises by name those that an interrupted run left behind.
 */
#include "platform/text_file.h"

#include "platform/failure.h"
#include "platform/platform_text.h"
#include "platform/text_file_os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>

namespace kvorlan {

#ifndef Q_OS_WIN // Windows' own code page functions: text_file_win.cpp (its Qt has no converter by name)
QString decodeAnsi(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}

QByteArray encodeAnsi(const QString& text)
{
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Default);
    QByteArray out = encoder.encode(text);
    return out;
}
#endif

QStringList splitLines(const QString& text)
{
    QStringList lines;
    forEachLine(text, [&lines](QStringView line) { lines.append(line.toString()); });
    return lines;
}

// ---- Reading ---------------------------------------------------------------

namespace {

// One decimal place: 1572864 bytes read as "1.5".
QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1); }

Failure tooLarge(const QString& path, qint64 size, qint64 maxBytes)
{
    // A size of 0 means the true size is not known, so the message says "over" the limit instead
    // of naming a size.
    const QString found = size > 0 ? platformText(PlatformText::SizeMegabytes).arg(megabytes(size))
                                   : platformText(PlatformText::SizeOverMegabytes).arg(megabytes(maxBytes));
    return ioFailure(
        platformText(PlatformText::FileTooLarge).arg(QDir::toNativeSeparators(path), found, megabytes(maxBytes)));
}

} // namespace

std::optional<QByteArray> readFileBytes(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    // Absence is an ordinary answer, kept apart from an empty file, which gives an empty array.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw ioFailure(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // The size is known before anything is read; a file that grows while it
    // is read is still cut off at the limit.
    const qint64 size = file.size();
    if (size > maxBytes)
        throw tooLarge(path, size, maxBytes);
    QByteArray bytes;
    // The size is only a hint for the allocation; the loop reads until nothing comes, so a file
    // that reports 0 but has content is still read whole.
    bytes.reserve(qsizetype(size));
    char block[64 * 1024];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        if (n < 0)
            throw ioFailure(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
        if (n == 0)
            break;
        // Tested before appending, so the array never grows past maxBytes; a file of exactly
        // maxBytes is still accepted.
        if (bytes.size() + n > maxBytes)
            throw tooLarge(path, 0, maxBytes);
        bytes.append(block, qsizetype(n));
    }
    return bytes;
}

std::optional<QString> readJoinedLines(const QString& path)
{
    auto bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    QString text = decodeAnsi(*bytes);
    // The raw bytes are released as soon as the text exists, so a large file is not held twice
    // during the work that follows.
    bytes.reset();
    // Nothing is put in place of a line end: "ab\r\ncd" becomes "abcd".
    text.removeIf([](QChar c) { return c == u'\r' || c == u'\n'; });
    return text;
}

// Counts on the raw bytes, without decoding. CR, LF and the pair CR LF each end one line, and an
// unfinished last line counts too: "a\r\nb" gives 2, "a\n" gives 1 and empty input 0.
qsizetype countLines(QByteArrayView bytes)
{
    qsizetype lines = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            ++lines;
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
        }
    }
    if (n > 0 && bytes[n - 1] != '\r' && bytes[n - 1] != '\n')
        ++lines;
    return lines;
}

// Returns the first breach with its line number, counted from 1. Lines are divided as in
// countLines, but the loop runs one step past the data and treats that position as a line end, so
// a last line without one is checked like the others.
std::optional<LineLimitBreach> findLineLimitBreach(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    qsizetype line = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        const bool end = i == n;
        const char c = end ? '\n' : bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        if (end && start == n)
            break; // a line end after the last line adds no line
        // The count is tested before the length, so a line past the limit is reported as one too
        // many even if it is also too long.
        if (line > MaxInputFileLines)
            return LineLimitBreach { LineLimitBreach::Kind::TooManyLines, line };
        // The length is in bytes and leaves out the line end; in an eight-bit code page that is
        // also the number of characters.
        if (i - start > MaxInputLineChars)
            return LineLimitBreach { LineLimitBreach::Kind::LineTooLong, line };
        // The LF of a CR LF pair is skipped, or it would count as an empty line of its own.
        if (!end && c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
        ++line;
    }
    return std::nullopt;
}

std::optional<QStringList> readTextLines(const QString& path)
{
    auto bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    QString text = decodeAnsi(*bytes);
    bytes.reset();
    return splitLines(text);
}

// ---- Writing ---------------------------------------------------------------

namespace {

// What tests make fail, when they do.
std::optional<std::pair<WriteStep, int>> injectedFault;

} // namespace

bool fileos::injectedFaultAt(WriteStep step, int* code)
{
    // Without a match code is left as it was, so callers may use it only after true.
    if (!injectedFault || injectedFault->first != step)
        return false;
    *code = injectedFault->second;
    return true;
}

namespace {

// Part of the names on disk: after a change here or in RandomLetters, leftovers with the old form
// are no longer recognised.
constexpr char TempMarker[] = ".kvtmp-";
constexpr int RandomLetters = 6;

QString randomLetters()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    // sizeof counts the closing zero of the string, hence the minus one: 63 - 1 = 62, and bounded
    // gives 0 to 61.
    for (int i = 0; i < RandomLetters; ++i)
        out.append(QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]));
    return out;
}

} // namespace

// The name keeps the target's folder and begins with the target's full name, as in
// "data.txt.kvtmp-aB3dE9"; removeLeftoverTemporaryFiles searches by that prefix.
QString fileos::temporaryCandidate(const QString& path) { return path + QLatin1String(TempMarker) + randomLetters(); }

QString writeErrorText(int code) { return writeFailureText(writeFailureOf(code)); }

WriteFailure writeFailureOf(int code)
{
    // Several codes share a reason where the user would be told the same thing; a code without a
    // case keeps the system's own text under Other.
    switch (code) {
    case 0:
        return {};
    case ENOSPC:
        return { WriteReason::DiskFull, {} };
#ifdef EDQUOT
    case EDQUOT:
        return { WriteReason::QuotaExceeded, {} };
#endif
    case EACCES:
    case EPERM:
        return { WriteReason::NoPermission, {} };
    case EROFS:
        return { WriteReason::ReadOnlyDisk, {} };
    case EIO:
        return { WriteReason::InputOutput, {} };
    case ENOENT:
    case ENOTDIR:
        return { WriteReason::NoFolder, {} };
    case EISDIR:
        return { WriteReason::IsFolder, {} };
    case EFBIG:
        return { WriteReason::FileTooLarge, {} };
    case ENAMETOOLONG:
        return { WriteReason::NameTooLong, {} };
    case EXDEV:
    case EMLINK:
    case ENOTSUP:
        return { WriteReason::NoLinks, {} };
    default:
        return { WriteReason::Other, QString::fromLocal8Bit(std::strerror(code)) };
    }
}

QString writeFailureText(const WriteFailure& failure)
{
    // Only Other uses systemText; None gives an empty text, so a success has nothing to show.
    switch (failure.reason) {
    case WriteReason::None:
        return QString();
    case WriteReason::DiskFull:
        return platformText(PlatformText::DiskFull);
    case WriteReason::QuotaExceeded:
        return platformText(PlatformText::DiskQuota);
    case WriteReason::NoPermission:
        return platformText(PlatformText::NoWriteRights);
    case WriteReason::ReadOnlyDisk:
        return platformText(PlatformText::ReadOnlyDisk);
    case WriteReason::InputOutput:
        return platformText(PlatformText::InputOutputError);
    case WriteReason::NoFolder:
        return platformText(PlatformText::NoSuchFolder);
    case WriteReason::IsFolder:
        return platformText(PlatformText::FolderInTheWay);
    case WriteReason::FileTooLarge:
        return platformText(PlatformText::FileTooLargeForDisk);
    case WriteReason::NameTooLong:
        return platformText(PlatformText::NameTooLong);
    case WriteReason::NoLinks:
        return platformText(PlatformText::NoLinks);
    case WriteReason::Other:
        break;
    }
    return failure.systemText;
}

QString unusedTemporaryName(const QString& path)
{
    QString candidate;
    // Six characters out of 62 make about 56.8 billion names, so a second attempt is rare; after a
    // hundred the last candidate is returned as it is.
    for (int attempt = 0; attempt < 100; ++attempt) {
        candidate = fileos::temporaryCandidate(path);
        if (!QFileInfo::exists(candidate))
            break;
    }
    return candidate;
}

AtomicFileWriter::AtomicFileWriter(QString path)
    : path_(std::move(path))
{
}

// A writer destroyed without a commit gives up its temporary file, so callers can simply return
// early on an error.
AtomicFileWriter::~AtomicFileWriter() { cancel(); }

bool AtomicFileWriter::fail(WriteStep step, int code) { return fail(step, writeFailureOf(code)); }

bool AtomicFileWriter::fail(WriteStep step, const WriteFailure& failure)
{
    // The step and reason are stored before cancel() gives up the temporary file. The result is
    // always false, so a failing step can end with "return fail(...)".
    failedStep_ = step;
    error_ = writeFailureText(failure);
    failure_ = failure;
    cancel();
    return false;
}

bool AtomicFileWriter::open()
{
    // A writer may be opened again: an unfinished attempt is dropped first, and its error is
    // cleared so that it cannot pass for the new one's.
    cancel();
    failedStep_.reset();
    error_.clear();
    failure_ = {};
    int code = 0;
    if (fileos::injectedFaultAt(WriteStep::Create, &code))
        return fail(WriteStep::Create, code);

    // A link is followed: the file it points to is the one replaced.
    QFileInfo target(path_);
    // Replacing the link itself would leave its target with the old content. A chain is followed
    // link by link, and the bound of 32 ends the walk when links point at each other.
    for (int depth = 0; depth < 32 && target.isSymbolicLink(); ++depth)
        target.setFile(target.symLinkTarget());
    path_ = target.filePath();
    // A folder in the target's place is refused here, before a temporary file is made.
    if (target.isDir())
        return fail(WriteStep::Create, EISDIR);
    if (!openTemporary())
        return false;
    // Bytes left from an earlier attempt would otherwise stand at the head of the new file.
    buffer_.clear();
    return true;
}

bool AtomicFileWriter::commit()
{
    // The error text is not touched here, so after a failed step errorString() still tells the
    // original reason.
    if (fd_ < 0)
        return false;
    int code = 0;
    if (fileos::injectedFaultAt(WriteStep::Flush, &code))
        return fail(WriteStep::Flush, code);
    // Small writes may still sit in the buffer and must reach the file before it is synced. A full
    // disk can therefore show itself only here, although each write() returned true.
    if (!writeOut(WriteStep::Flush, buffer_.constData(), buffer_.size()))
        return false;
    buffer_.clear();
    // The order matters: the content is synced and the file closed before it takes the target's
    // place, so that the name does not come to stand for a half-written file. The first failing
    // step ends the commit.
    for (const WriteStep step : { WriteStep::Sync, WriteStep::Close, WriteStep::Commit }) {
        if (fileos::injectedFaultAt(step, &code))
            return fail(step, code);
        if (!finishStep(step))
            return false;
    }
    // The temporary file has become the target; with its name forgotten, the cancel() in the
    // destructor has nothing to remove.
    tempPath_.clear();
    return true;
}

bool AtomicFileWriter::write(QByteArrayView bytes)
{
    if (fd_ < 0)
        return false;
    int code = 0;
    if (fileos::injectedFaultAt(WriteStep::Write, &code))
        return fail(WriteStep::Write, code);
    // Small pieces are only collected. One that no longer fits first sends out the buffer and then
    // goes out directly, uncopied, which keeps the bytes in the order of the calls.
    if (buffer_.size() + bytes.size() <= fileos::BufferBytes) {
        buffer_.append(bytes);
        return true;
    }
    if (!writeOut(WriteStep::Write, buffer_.constData(), buffer_.size()))
        return false;
    buffer_.clear();
    return writeOut(WriteStep::Write, bytes.data(), bytes.size());
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    AtomicFileWriter file(path);
    // The chain stops at the first step that fails, and that step's reason is the one reported.
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, WriteFailure& failure)
{
    AtomicFileWriter file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    // Set only on failure; after a success the caller's variable keeps its earlier value.
    failure = file.failure();
    return false;
}

QByteArray encodeLines(const QStringList& lines)
{
    // Line by line, so that no second copy of a long list is made as text.
#ifdef Q_OS_WIN
    QByteArray out;
    // Each line gets its CR LF, the last one too: "a" and "b" give "a\r\nb\r\n", which countLines
    // counts as 2. An empty list gives an empty file.
    for (const QString& line : lines) {
        out += encodeAnsi(line);
        out += "\r\n";
    }
#else
    // One encoder serves the whole list, which spares looking up the codec by name for each line
    // as encodeAnsi would.
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Default);
    QByteArray out;
    for (const QString& line : lines) {
        out += QByteArray(encoder.encode(line));
        out += "\r\n";
    }
#endif
    return out;
}

bool writeTextLines(const QString& path, const QStringList& lines, QString* error)
{
    return writeFileAtomically(path, encodeLines(lines), error);
}

// One fault is in force at a time, and a second object replaces the first one's. Until the
// destructor runs, the chosen step fails each time it is reached.
InjectedWriteFault::InjectedWriteFault(WriteStep step, int errorCode) { injectedFault = { step, errorCode }; }

InjectedWriteFault::~InjectedWriteFault() { injectedFault.reset(); }

// ---- Leftovers -------------------------------------------------------------

namespace {

bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isUpper(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isLower(QChar c) { return c >= u'a' && c <= u'z'; }

// The suffix of this program's temporary files: letters and digits.
bool isOwnSuffix(QStringView s)
{
    // Exactly what randomLetters makes; a longer or shorter ending belongs to some other file.
    if (s.size() != RandomLetters)
        return false;
    for (QChar c : s)
        if (!isLetter(c) && !(c >= u'0' && c <= u'9'))
            return false;
    return true;
}

// The suffix earlier versions gave their temporary files: six random Latin
// letters. Words a user might give a copy ("backup", "BACKUP", "Backup")
// are not taken for one: both cases must occur, and not as a capital
// followed by small letters.
bool looksLikeEarlierSuffix(QStringView s)
{
    if (s.size() != RandomLetters)
        return false;
    bool upper = false, lower = false;
    for (QChar c : s) {
        if (!isLetter(c))
            return false;
        upper = upper || isUpper(c);
        lower = lower || isLower(c);
    }
    // True only for a capital followed by small letters alone: "Backup" is such a word and is
    // spared, while "aBcDeF" is not and counts as a random suffix.
    bool capitalisedWord = isUpper(s.front());
    for (QChar c : s.mid(1))
        capitalisedWord = capitalisedWord && isLower(c);
    return upper && lower && !capitalisedWord;
}

} // namespace

int removeLeftoverTemporaryFiles(const QString& path, bool earlierVersions)
{
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    const QString name = target.fileName();
    // A path ending in a slash has no file name; the prefix would shrink to "." and match
    // unrelated hidden files.
    if (name.isEmpty())
        return 0;
    const QString ownPrefix = name + QLatin1String(TempMarker);
    // The marker starts with a dot too, so "data.txt." is also the beginning of "data.txt.kvtmp-"
    // and one test in the loop sifts for both kinds.
    const QString earlierPrefix = name + u'.';
    int removed = 0;
    // Hidden entries are asked for because the temporary file of a target whose name starts with a
    // dot is hidden as well.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (!entry.startsWith(earlierPrefix))
            continue;
        const QFileInfo info(dir.filePath(entry));
        // Links are passed over even if their names fit: the temporary files are regular files.
        if (info.isSymLink() || !info.isFile())
            continue;
        bool leftover = false;
        // A name with this marker is judged by its suffix alone, whatever its date; the comparison
        // of dates below is for the less certain earlier form.
        if (entry.startsWith(ownPrefix)) {
            leftover = isOwnSuffix(QStringView(entry).mid(ownPrefix.size()));
        } else if (earlierVersions) {
            // An earlier version's leftover is newer than the file it was to
            // replace; a user's copy made before the last save is older.
            leftover = looksLikeEarlierSuffix(QStringView(entry).mid(earlierPrefix.size()))
                && (!target.exists() || info.lastModified() >= target.lastModified());
        }
        if (!leftover)
            continue;
        // The count covers only files that really went; one that could not be removed does not
        // stop the loop.
        if (fileos::removeUnlessHeld(info.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace kvorlan
