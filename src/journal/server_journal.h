// The quote journal on the office's PostgreSQL server, through Qt SQL's
// QPSQL driver, for several estimators at once.
//
// The address is a libpq connection URI (postgresql://host:port/db?user=..
// &sslmode=verify-full); its parts reach the driver as separate quoted
// values, never as text spliced into a statement. A password in the address
// is refused: it comes from libpq's own sources (~/.pgpass, PGPASSWORD) or
// from setPassword() after a prompt, and is kept in memory only.
//
// The database is set up at first use when it holds no tables; one that
// holds tables but not the journal's ("another program's database") is
// never written. The schema's version lives in the schema_version table; a
// later version opens read-only.
//
// Every wait on the server is bounded: connecting by ConnectTimeoutS,
// statements by StatementTimeoutMs, row locks by LockTimeoutMs, a peer that
// stopped answering by the TCP user timeout. A write that fails because the
// server went away keeps nothing half done (one transaction each) and the
// next write connects again.
#pragma once

#include "journal/journal_store.h"

#include <QSqlError>

class QSqlDatabase;

namespace kvorlan {

class ServerJournal : public JournalStore {
public:
    static QString driverName() { return QStringLiteral("QPSQL"); }
    static constexpr int SchemaVersion = 2;
    static constexpr int ConnectTimeoutS = 2;
    static constexpr int StatementTimeoutMs = 3000;
    static constexpr int LockTimeoutMs = 2000;

    explicit ServerJournal(const QString& address);
    ~ServerJournal() override;
    ServerJournal(const ServerJournal&) = delete;
    ServerJournal& operator=(const ServerJournal&) = delete;

    const QString& path() const override { return shown_; }
    bool isOpen() const override { return opened_; }
    Access access() override { return opened().access_; }
    const QString& message() override { return opened().message_; }
    const QString& notice() override { return opened().notice_; }
    bool damaged() override { return false; }
    int fileVersion() override { return opened().version_; }

    bool insert(std::vector<Quote>& quotes, QString* error) override;
    bool lastFailureTransient() const override { return transient_; }
    std::optional<Quote> load(qint64 id, QString* error) override;
    bool remove(const QList<qint64>& ids, std::vector<Quote>* removed, QString* error) override;
    std::vector<QuoteListRow> newestRows(int limit, QString* error) override;
    Source source() override;
    QStringList recentCustomers(int limit) override;
    qint64 dataVersion() override;
    std::optional<QStringList> knownIdentities(QString* error) override;
    bool needsPassword() override { return opened().needsPassword_; }
    void setPassword(const QString& password) override;

    bool searchesItself() const override { return true; }

    // Whether search has the trigram index (pg_trgm) or reads every row.
    bool hasTrigramIndex() { return opened().trigram_; }

    static std::optional<std::vector<QuoteListRow>> readAllRows(
        const Source& source, QString* error, const std::atomic<bool>* cancel = nullptr);
    static bool forEachRow(const Source& source, const QuoteQuery& query,
        const std::function<bool(const QuoteListRow&)>& sink, QString* error,
        const std::atomic<bool>* cancel = nullptr);

    // One page of the query's answer (at most limit rows from offset on),
    // with the counts when counted, through the named connection of the
    // calling thread, opened when it is not. On failure the connection is
    // closed, so that the next page connects again.
    static bool readPage(const QString& connection, const Source& source, const QuoteQuery& query, qint64 offset,
        int limit, bool counted, Page* page, QString* error);
    // Ends a connection readPage opened.
    static void closeConnection(const QString& connection);

    // How a failure on the server is told: the common cases in Russian.
    enum class Failure { None, Unreachable, Timeout, Login, Other };
    static Failure classify(const QSqlError& error);
    static QString reason(const QSqlError& error);

private:
    ServerJournal& opened()
    {
        if (!opened_)
            open();
        return *this;
    }
    void open();
    bool connect(QString* reason);
    void setUnavailable(const QString& reason);
    QString describe(const QString& reason) const;
    bool write(const QString& what, const std::function<std::optional<QSqlError>()>& work, QString* error);

    QString address_;
    QString shown_;
    Source source_;
    QString connection_;
    Access access_ = Access::Unavailable;
    QString message_;
    QString notice_;
    int version_ = 0;
    bool opened_ = false;
    bool needsPassword_ = false;
    bool trigram_ = false;
    bool transient_ = false;
    bool reconnect_ = false;
};

} // namespace kvorlan
