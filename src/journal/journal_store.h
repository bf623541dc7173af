// What every store of the quote journal offers the windows, the command
// line, the offers and the exports: an SQLite file on this computer
// (QuoteJournal) or a database on the office's PostgreSQL server
// (ServerJournal). Callers hold a JournalStore and never ask which it is.
//
// Both open at first use, not when made; a store that is damaged, foreign
// or of a later version is never changed: it is then read-only or
// unavailable and message() says why, naming the file or the server.
#pragma once

#include "journal/quote.h"
#include "journal/quote_list.h"
#include "journal/quote_query.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kvorlan {

class JournalStore {
public:
    enum class Access {
        Writable,
        ReadOnly, // quotes can be listed and opened, not saved or removed
        Unavailable, // nothing can be read (message() says why)
    };

    // Where a loader thread finds the journal: taken on the store's thread,
    // used with a connection of the loader's own.
    struct Source {
        QString driver; // the Qt SQL driver
        QString databaseName, options, path;
        // The server's connection, the password typed at the prompt included
        // (kept in memory only).
        QString host, user, password;
        int port = -1;
    };

    // What saving a damaged journal's readable quotes into a new file did.
    struct Recovery {
        bool written = false;
        qint64 recovered = 0; // quotes in the new file
        qint64 lost = 0; // quotes known to exist whose rows could not be read
        QString message; // the outcome, naming both files
    };

    // A part of a query's answer, as a store that searches itself hands it
    // over: the rows from an offset on, and the counts when they were asked.
    struct Page {
        std::vector<QuoteListRow> rows;
        qint64 matched = -1; // quotes the filter finds
        qint64 total = -1; // quotes in the store
    };

    virtual ~JournalStore() = default;

    // The file, or the server's address without any password: what messages name.
    virtual const QString& path() const = 0;
    // Whether the store has been opened yet (each call below opens it).
    virtual bool isOpen() const = 0;
    virtual Access access() = 0;
    bool canSave() { return access() == Access::Writable; }
    bool canRead() { return access() != Access::Unavailable; }
    // Why the journal is read-only or unavailable; empty when writable.
    virtual const QString& message() = 0;
    // What opening did that the estimator should know though nothing failed.
    virtual const QString& notice() = 0;
    // Damage was found: nothing more is written in this run.
    virtual bool damaged() = 0;
    // The schema version found when it was opened.
    virtual int fileVersion() = 0;

    // Saves the quote in one transaction: its id, identity and, when null,
    // its time (now) are set. False with a message when it was not saved;
    // the store then holds what it held before.
    bool save(Quote& quote, QString* error);
    // Saves several in one transaction. A quote whose id is set keeps it (a
    // removed quote brought back); the others get new ones.
    virtual bool insert(std::vector<Quote>& quotes, QString* error) = 0;
    // Whether the last failed write failed because the server could not be
    // reached or did not answer in time: saving again later may work.
    virtual bool lastFailureTransient() const { return false; }
    // The whole quote; nullopt with a message when it is missing or unreadable.
    virtual std::optional<Quote> load(qint64 id, QString* error) = 0;
    // Removes the quotes in one transaction and hands them back whole, so
    // that insert() can bring them back.
    virtual bool remove(const QList<qint64>& ids, std::vector<Quote>* removed, QString* error) = 0;
    // The newest quotes first, at most limit of them.
    virtual std::vector<QuoteListRow> newestRows(int limit, QString* error) = 0;
    virtual Source source() = 0;
    // The customers of the latest quotes, most recent first, each once.
    virtual QStringList recentCustomers(int limit) = 0;
    // Changes whenever another connection commits; -1 when it cannot be read.
    virtual qint64 dataVersion() = 0;
    // Which of the identities (Quote::uid) the store already holds.
    virtual std::optional<QStringList> knownIdentities(QString* error) = 0;

    // Begins on a thread of its own what the store does once before its
    // first write and may take long (the file's check), so that the window
    // goes on meanwhile; the first write waits for it to end. True when it
    // was begun by this call.
    virtual bool beginPreparingWrites() { return false; }
    // Whether what beginPreparingWrites began still runs.
    virtual bool preparingWrites() { return false; }

    // A server that asked for a password it was not given: the password
    // typed at a prompt, kept in memory; the store is opened again at its
    // next use.
    virtual bool needsPassword() { return false; }
    // Whether the list is best searched and ordered by the store itself, a
    // page at a time (ListPageReader), rather than read whole into memory.
    virtual bool searchesItself() const { return false; }
    virtual void setPassword(const QString&) { }

    // Every quote's list row, newest first, through a connection of the
    // calling thread's own. nullopt with a message on failure or cancel.
    static std::optional<std::vector<QuoteListRow>> readAllRows(
        const Source& source, QString* error, const std::atomic<bool>* cancel = nullptr);
    // The rows the query matches, in its order, handed to sink as they are
    // read until it returns false. False with a message on failure or cancel.
    static bool forEachRow(const Source& source, const QuoteQuery& query,
        const std::function<bool(const QuoteListRow&)>& sink, QString* error,
        const std::atomic<bool>* cancel = nullptr);
    // A damaged SQLite journal's readable quotes into a new file.
    static Recovery saveRecoveredCopy(
        const Source& source, const QString& target, const std::atomic<bool>* cancel = nullptr);
};

// Whether a journal location names a server (postgresql:// or postgres://).
bool isServerJournal(const QString& location);

// The journal of this installation: install.ini's `journal` — a server's
// address as it stands, a relative path counted from the current directory —
// else journal.sqlite in the current directory.
QString journalLocation();

// The store for a location: the server's for an address, else the file's.
std::unique_ptr<JournalStore> makeJournalStore(const QString& location);

// Whether the store at location exists yet (a server always does).
bool journalExists(const QString& location);

} // namespace kvorlan
