// What the journal's store and its schema steps share: running statements
// with their values bound (never spliced into the text), SQLite's result
// codes in the estimator's words, and writing one quote's rows.
#pragma once

#include "journal/quote.h"
#include "journal/quote_list.h"
#include "journal/quote_query.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <optional>
#include <vector>

struct sqlite3;

namespace kvorlan::journal {

// SQLite's primary result codes the journal tells apart.
enum SqliteCode {
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteIoErr = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteNotADb = 26,
};

// The primary result code of an error (0 when it carries none).
int sqliteCode(const QSqlError& error);

// Why a statement failed, for a message: the common cases in Russian, the
// rest as SQLite words them.
QString failureReason(const QSqlError& error);

// The error of a failed statement, or nullopt. Values are bound in order.
std::optional<QSqlError> exec(QSqlQuery& query, const QString& sql, const QVariantList& values = {});
std::optional<QSqlError> exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// A new connection, not yet opened, named name, to the SQLite journal at
// databaseName with the connect options given, read-only.
QSqlDatabase addReadOnlyConnection(const QString& name, const QString& databaseName, QString options);

// The SQLite connection under a Qt connection; null for another driver.
sqlite3* sqliteHandle(const QSqlDatabase& db);
// From now on the connection's statements stop with SQLITE_INTERRUPT soon
// after *cancel becomes true; cancel must outlive the connection's use.
void interruptWhenCancelled(sqlite3* db, const std::atomic<bool>* cancel);

// The two stores' ways of saying the same thing.
enum class Dialect { Sqlite, Postgres };

// One quote into quotes and quote_documents, inside the caller's
// transaction. A quote whose id is set keeps it; otherwise the new id is
// written into it, and a new identity when it has none. created must be
// valid.
std::optional<QSqlError> insertQuote(QSqlDatabase& db, Quote& quote, Dialect dialect = Dialect::Sqlite);

// What the server keeps beside a quote's texts so that it finds and orders
// quotes exactly as the in-memory list does: the search text, the sort keys
// of the customer, the board and the estimator (big-endian UTF-16, so that
// bytes compare as the list compares its keys) and the estimator's name
// case-folded. Columns in the order of serverDerivedValues().
QString serverDerivedColumns();
QVariantList serverDerivedValues(const QuoteListRow& row);
QByteArray sortKeyBytes(const QString& key);

// A new quote identity (a random UUID, lower case, no braces).
QString newQuoteIdentity();

// The list columns, in the order rowFromQuery reads them.
QString listColumns();
// The list row of the current record of a query that selected listColumns().
QuoteListRow rowFromQuery(const QSqlQuery& query);

// The conditions of the filter's days and size words, as both stores' columns
// hold them, appended to where with their values appended in order.
void addDateAndSizeConditions(const QuoteQueryTerms& terms, QStringList* where, QVariantList* values);

// " ORDER BY ..." as the in-memory list orders by the column: ties in time
// order, then by number; a descending order is the ascending one turned
// round; no number sorts first. SQLite works the sort keys out with the
// journal's own SQL functions, the server keeps them in columns of their own.
QString orderClause(QuoteColumn column, Qt::SortOrder order, Dialect dialect);

// The newest quotes' list rows (newest first, ties by number), at most limit.
std::optional<QSqlError> readNewestRows(QSqlDatabase& db, int limit, std::vector<QuoteListRow>* rows);

// The identity of every quote in the journal.
std::optional<QSqlError> readIdentities(QSqlDatabase& db, QStringList* ids);

// A quote and its document, inside the caller's transaction. The server's
// documents go with their quote by themselves (ON DELETE CASCADE).
std::optional<QSqlError> deleteQuote(QSqlDatabase& db, qint64 id, Dialect dialect = Dialect::Sqlite);

// The statement that reads one quote by its number (the one value bound), in
// the order quoteFromQuery reads it. A journal of an earlier version has no
// estimator or identity: withoutEstimator reads '' and NULL in their place.
QString quoteByIdSql(bool withoutEstimator = false);
// The quote of the current record of a query of quoteByIdSql(); false with
// the reason when its document cannot be read.
bool quoteFromQuery(const QSqlQuery& query, qint64 id, Quote* quote, QString* reason);

// The quote's document as stored (zlib, with Qt's four-byte length in front)
// and back.
QByteArray packDocument(const QByteArray& json);
QByteArray unpackDocument(const QByteArray& blob);

} // namespace kvorlan::journal
