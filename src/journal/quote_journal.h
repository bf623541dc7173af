// The quote journal: every saved calculation in an SQLite file
// ("journal.sqlite" in the current directory, or the path install.ini gives
// as `journal`), written through Qt SQL.
//
// The file is in WAL mode with full synchronous commits: a save that
// reported success survives a crash of the program or the machine, and a
// crash at any moment leaves the file whole. Two running copies of the
// program may save at once; the one that finds the file busy waits up to
// BusyTimeoutMs for the other's commit.
//
// A file that is not a journal, is damaged, cannot be written or comes from
// a later version of the program is never changed or "repaired": the
// journal is then read-only or unavailable, and message() says why, naming
// the file. All values reach SQLite as bound parameters.
//
// The file is opened when the journal is first asked anything, not when the
// object is made: a start of the program that never uses the journal
// creates and locks nothing. Before the first write of a run the file is
// checked (PRAGMA quick_check, on a thread of its own when
// beginPreparingWrites asks for it early); damage found then, or reported by SQLite at
// any time by any connection of the process, stops all writing to that file
// until the program is restarted. A damaged journal's readable quotes can
// be saved into a new file (saveRecoveredCopy), the damaged one left as it
// is. Nothing but SQLite opens the journal's files.
//
// One object belongs to the thread that created it; readAllRows() may be
// called from any thread (it opens a connection of its own).
#pragma once

#include "journal/journal_store.h"
#include "journal/quote_query.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlDatabase;
class QSqlError;

namespace kvorlan {

class QuoteJournal : public JournalStore {
public:
    static constexpr int BusyTimeoutMs = 10000;
    // A disk I/O error with less room than this on the journal's disk is
    // reported as the full disk it is.
    static constexpr qint64 MinimumFreeBytes = 256 * 1024;
    static constexpr const char16_t* DefaultFileName = u"journal.sqlite";

    // The journal of this installation: install.ini's `journal` (a relative
    // path counts from the current directory), else journal.sqlite in the
    // current directory.
    static QString defaultPath();

    // At first use the file is opened, an empty journal created when it does
    // not exist, and an earlier version's journal brought up to this one.
    explicit QuoteJournal(const QString& path);
    ~QuoteJournal() override;
    QuoteJournal(const QuoteJournal&) = delete;
    QuoteJournal& operator=(const QuoteJournal&) = delete;

    const QString& path() const override { return path_; }
    // Whether the file has been opened yet (each of the calls below opens it).
    bool isOpen() const override { return opened_; }
    Access access() override { return opened().access_; }
    // Why the journal is read-only or unavailable, naming the file; empty
    // when it is writable.
    const QString& message() override { return opened().message_; }
    // What opening the file did that the estimator should know of though
    // nothing failed (an empty file made a new journal); empty otherwise.
    const QString& notice() override { return opened().notice_; }
    // The file was found damaged: nothing more is written to it in this run.
    bool damaged() override { return opened().damaged_ || knownDamaged(path_); }
    // The schema version found in the file when it was opened.
    int fileVersion() override { return opened().fileVersion_; }

    bool insert(std::vector<Quote>& quotes, QString* error) override;
    std::optional<Quote> load(qint64 id, QString* error) override;
    bool remove(const QList<qint64>& ids, std::vector<Quote>* removed, QString* error) override;
    std::vector<QuoteListRow> newestRows(int limit, QString* error) override;
    Source source() override;
    // Every quote's list row, newest first, read through a connection of the
    // calling thread's own, so a loader thread may call it. nullopt with a
    // message on failure, or when cancel became true.
    static std::optional<std::vector<QuoteListRow>> readAllRows(
        const Source& source, QString* error, const std::atomic<bool>* cancel = nullptr);
    // The quotes the query asks for, in its order, handed to sink one at a
    // time as they are read (the filter and the order are the database's
    // work), through a connection of the calling thread's own. sink returns
    // false to stop early. False with a message when the rows could not be
    // read, false with an empty error when cancel became true.
    static bool forEachRow(const Source& source, const QuoteQuery& query,
        const std::function<bool(const QuoteListRow&)>& sink, QString* error,
        const std::atomic<bool>* cancel = nullptr);
    QStringList recentCustomers(int limit) override;
    // Changes whenever another connection (another copy of the program)
    // commits to the file; -1 when the journal cannot be read.
    qint64 dataVersion() override;
    std::optional<QStringList> knownIdentities(QString* error) override;
    bool beginPreparingWrites() override;
    bool preparingWrites() override;

    // Every readable quote of the journal at source into a new journal at
    // target (which must not exist), row by row with their numbers, so that
    // a damaged file gives up what it still holds; the source is only read.
    static Recovery saveRecoveredCopy(
        const Source& source, const QString& target, const std::atomic<bool>* cancel = nullptr);

    // Damage found in the file at path by any connection of this process:
    // writing to it stops until the program is restarted.
    static void reportDamage(const QString& path);
    static bool knownDamaged(const QString& path);

private:
    QuoteJournal& opened()
    {
        if (!opened_)
            open();
        return *this;
    }
    void open();
    void openFile();
    // The first write of the run checks the file; false (and the journal
    // stopped) when it is damaged.
    bool checkBeforeFirstWrite(QSqlDatabase& db, QString* reason);
    struct BackgroundCheck;
    // Ends the background check, cancelled when it still runs.
    void stopBackgroundCheck();
    void stopAsDamaged(const QString& detail);
    // Why a step failed: like failureReason, and a disk I/O error on a disk
    // that has no room left is said to be the full disk it is.
    QString reasonFor(const QSqlError& error) const;
    bool openConnection(bool readOnly, bool immutable);
    // Reopens the file for reading only, in a way that creates no file;
    // reason is what message() says.
    void openReadOnly(const QString& reason);
    void setUnavailable(const QString& reason);
    QString describe(const QString& reason) const;
    // A failure on the way: a damaged file makes the journal unavailable.
    QString fail(const QString& what, const QSqlError& error);
    // Runs work in a write transaction, committed when it returns no error.
    bool write(const QString& what, const std::function<std::optional<QSqlError>()>& work, QString* error);

    QString path_;
    QString connection_;
    QString databaseName_;
    QString options_;
    Access access_ = Access::Unavailable;
    QString message_;
    QString notice_;
    int fileVersion_ = 0;
    bool opened_ = false;
    bool checked_ = false;
    bool damaged_ = false;
    std::unique_ptr<BackgroundCheck> check_;
};

} // namespace kvorlan
