// Text files in the single-byte Cyrillic code page (Windows-1251) with CR LF
// line ends, as the existing installations write them; bounded reading of the
// files the program takes in, and atomic writing of every file it puts out.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace kvorlan {

// Windows-1251 bytes to text and back. Characters the code page lacks become '?'.
QString decodeAnsi(const QByteArray& bytes);
QByteArray encodeAnsi(const QString& text);

// Calls line(QStringView) for each line of text, split at CR LF, a lone LF or
// a lone CR; a line end after the last line does not add an empty line.
template <typename Line> void forEachLine(QStringView text, Line&& line)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (ch != u'\r' && ch != u'\n')
            continue;
        line(text.mid(start, i - start));
        if (ch == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        line(text.mid(start));
}

// The same lines as a list; each takes no more memory than its text.
QStringList splitLines(const QString& text);

// ---- Reading ---------------------------------------------------------------

// The settings, price list, language and INI files never legitimately exceed
// a few hundred kilobytes; anything larger is refused before it is read, so a
// hostile or damaged file cannot take the program's memory.
inline constexpr qint64 MaxInputFileBytes = 16 * 1024 * 1024;
// The line files (price list, language files, palletize.ini, ectlist.txt)
// hold a few hundred lines at most; one with more is refused (each line read
// costs memory of its own, whatever its length).
inline constexpr qsizetype MaxInputFileLines = 65536;
// No line of them is legitimately longer than a caption or a price; a longer
// one (a caption of 200 000 characters freezes the window that shows it) is
// refused, naming the line.
inline constexpr qsizetype MaxInputLineChars = 4096;

// Reads a whole file of at most maxBytes; nullopt when it does not exist. A
// file that exists but cannot be read, or is larger, throws ioFailure naming
// the file (a larger one is not read at all).
std::optional<QByteArray> readFileBytes(const QString& path, qint64 maxBytes = MaxInputFileBytes);
// The file's text (Windows-1251) with every CR and LF removed: its lines
// joined with nothing between them. Bounded like readFileBytes.
std::optional<QString> readJoinedLines(const QString& path);
// Reads a text file as lines; nullopt when it does not exist. Bounded like
// readFileBytes only: the line files' own bounds are checked where their
// refusal is worded (settings/line_file.h).
std::optional<QStringList> readTextLines(const QString& path);
// The number of lines splitLines would give for these bytes.
qsizetype countLines(QByteArrayView bytes);

// The first place where single-byte text breaks a line file's bounds: line
// MaxInputFileLines + 1, or the first line of more than MaxInputLineChars
// characters, whichever comes first (line numbers from 1).
struct LineLimitBreach {
    enum class Kind { TooManyLines, LineTooLong } kind;
    qsizetype line;
    bool operator==(const LineLimitBreach&) const = default;
};
std::optional<LineLimitBreach> findLineLimitBreach(QByteArrayView bytes);

// ---- Writing ---------------------------------------------------------------

// The steps of an atomic write, each of which the system may refuse (a full
// disk shows at Write or, for data still buffered, at Flush or Close).
enum class WriteStep {
    Create, // the temporary file beside the target
    Write, // data handed over while writing
    Flush, // the data still buffered, at the end
    Sync, // to the disk (fsync)
    Close,
    Commit, // the rename over the target
};

// Why a write failed, for the layers above to put into words.
enum class WriteReason {
    None,
    DiskFull,
    QuotaExceeded,
    NoPermission,
    ReadOnlyDisk,
    InputOutput,
    NoFolder,
    IsFolder,
    FileTooLarge,
    NameTooLong,
    NoLinks, // the file system keeps one name per file
    Other, // systemText says what
};
struct WriteFailure {
    WriteReason reason = WriteReason::None;
    QString systemText; // the system's own words, for Other
};
// The reason behind a system error number.
WriteFailure writeFailureOf(int code);
// The reason as the user reads it after the file's name ("на диске нет
// свободного места"), in the installed wording.
QString writeFailureText(const WriteFailure& failure);

// Writes a file through a temporary file beside it and a rename, checking
// every step: on any failure the temporary file is removed and the target is
// left byte for byte as it was. The temporary file is named
// "<name>.kvtmp-XXXXXX" and held locked while the write runs, so that
// removeLeftoverTemporaryFiles recognises it and leaves it alone.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(QString path);
    ~AtomicFileWriter(); // a write not committed is cancelled
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open();
    bool write(QByteArrayView bytes);
    // Flush, sync, close and rename; the folder is synced afterwards (a
    // failure there no longer changes which file is in place).
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void cancel();

    // Why the last step failed, in the user's words (writeErrorText).
    QString errorString() const { return error_; }
    // The step that failed, when one did.
    std::optional<WriteStep> failedStep() const { return failedStep_; }
    // Why it failed, for words of the caller's choosing.
    WriteFailure failure() const { return failure_; }

private:
    bool fail(WriteStep step, int code);
    bool fail(WriteStep step, const WriteFailure& failure);
    bool writeOut(WriteStep step, const char* data, qsizetype size);
    // What the system does its own way (text_file_posix.cpp, text_file_win.cpp):
    // creating the temporary file beside path_, locked, and the sync, close and
    // rename of the commit. Each reports its own failure through fail().
    bool openTemporary();
    bool finishStep(WriteStep step);

    QString path_;
    QString tempPath_;
    qintptr fd_ = -1; // a descriptor, or a handle where the system has those
    QByteArray buffer_;
    QString error_;
    std::optional<WriteStep> failedStep_;
    WriteFailure failure_;
};

// Replaces the file with bytes through AtomicFileWriter: a crash or a full
// disk leaves either the old file or the new one, never a mix. Returns false
// (old file untouched, no temporary file left) with the reason in *error.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The same with the reason as a WriteFailure.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, WriteFailure& failure);

// Gives the existing file at path a second name, linkPath, beside it: a hard
// link, so no byte is copied and it works on a full disk; whatever later
// replaces path, the data stays under linkPath. linkPath must not exist.
// False, with the reason, where the file system refuses or has no such links.
bool linkFile(const QString& path, const QString& linkPath, WriteFailure* failure = nullptr);
// Renames from to to, replacing what is there; false, with the reason.
bool renameFile(const QString& from, const QString& to, WriteFailure* failure = nullptr);
// A name for a temporary file beside path that nothing uses yet, of the form
// removeLeftoverTemporaryFiles recognises ("<name>.kvtmp-XXXXXX").
QString unusedTemporaryName(const QString& path);

// Each line followed by CR LF, in Windows-1251.
QByteArray encodeLines(const QStringList& lines);
bool writeTextLines(const QString& path, const QStringList& lines, QString* error = nullptr);

// A system error number in the user's words: the common reasons in the
// installed wording (platform_text.h), others as the system says them.
QString writeErrorText(int code);

// Test seam: while an instance lives, the given step of every atomic write
// fails with the given error number, as if the system had refused it.
class InjectedWriteFault {
public:
    explicit InjectedWriteFault(WriteStep step, int errorCode);
    ~InjectedWriteFault();
    InjectedWriteFault(const InjectedWriteFault&) = delete;
    InjectedWriteFault& operator=(const InjectedWriteFault&) = delete;
};

// Removes the temporary files that saves of the file at path left behind
// when they were killed mid-way, in the file's folder: "<name>.kvtmp-XXXXXX"
// of this program, and "<name>.XXXXXX" of earlier versions (six random Latin
// letters of both cases, newer than the file itself). A temporary file a
// running save still holds stays. Returns how many were removed. Without
// earlierVersions only this program's own are removed (for a file earlier
// versions never wrote, where "<name>.backup" is the user's).
int removeLeftoverTemporaryFiles(const QString& path, bool earlierVersions = true);

} // namespace kvorlan
