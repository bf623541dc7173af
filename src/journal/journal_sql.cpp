/*
 * Turns quotes into rows of two tables and back, for an SQLite file and a PostgreSQL server alike.
 * Statements go through exec, which binds values by position, so column and value lists must stay
 * in step, as must listColumns with rowFromQuery and quoteByIdSql with quoteFromQuery. Failures
 * travel up as the QSqlError, which failureReason puts into words. No function here begins or
 * commits a transaction; the caller holds one around insertQuote and deleteQuote.
 */
#include "journal/journal_sql.h"

#include "settings/message_table.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QUuid>
#include <QVariant>
#include <cmath>
#include <sqlite3.h>

namespace kvorlan::journal {
namespace {

// An absent size becomes a typed null, bound as SQL NULL, so the marker value never lands in a
// column; rowFromQuery turns NULL back into NoSize.
QVariant sizeValue(std::int32_t v)
{
    return v == QuoteListRow::NoSize ? QVariant(QMetaType::fromType<qint64>()) : QVariant(qint64(v));
}
QVariant numberValue(double v) { return std::isnan(v) ? QVariant(QMetaType::fromType<double>()) : QVariant(v); }

} // namespace

int sqliteCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // SQLite's extended codes carry the primary code in their low byte: 522 & 0xff is 10,
    // SqliteIoErr. A native code that is not a whole number gives 0, which failureReason sends to
    // its default branch.
    return ok ? code & 0xff : 0;
}

QString failureReason(const QSqlError& error)
{
    switch (sqliteCode(error)) {
    case SqliteBusy:
    case SqliteLocked:
        return msg(MsgJournalBusy);
    case SqliteReadOnly:
        return msg(MsgJournalFileReadOnly);
    case SqliteIoErr:
        return msg(MsgJournalDiskError).arg(error.databaseText());
    case SqliteCorrupt:
        return msg(MsgJournalCorrupt);
    case SqliteFull:
        return msg(MsgJournalDiskFull);
    case SqliteCantOpen:
        return msg(MsgJournalCannotOpen);
    case SqliteNotADb:
        return msg(MsgJournalNotSqlite);
    default:
        break;
    }
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? msg(MsgJournalUnknownError) : text;
}

// Preparing replaces the statement the query held, so one QSqlQuery can serve several calls. After
// success the result stays open for the caller to step through.
std::optional<QSqlError> exec(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return query.lastError();
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        return query.lastError();
    return std::nullopt;
}

std::optional<QSqlError> exec(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    return exec(query, sql, values);
}

QByteArray packDocument(const QByteArray& json) { return qCompress(json, 6); }
QByteArray unpackDocument(const QByteArray& blob) { return qUncompress(blob); }

QString newQuoteIdentity() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Writes the list row first and the document second, under the same id. quote.id changes only
// after both inserts succeed, but a new uid is set at the start and stays in the quote even when
// an insert fails.
std::optional<QSqlError> insertQuote(QSqlDatabase& db, Quote& quote, Dialect dialect)
{
    if (quote.uid.isEmpty())
        quote.uid = newQuoteIdentity();
    const QuoteListRow row = quoteListRow(quote);
    QSqlQuery query(db);
    const auto t = [&row](QuoteText field) { return row.text(field); };
    QString columns = QStringLiteral(
        "created_ms, kind, customer, note, length, width, height, profile, grade, layers, roll_kind, roll_length, "
        "order_text, item_price_text, order_total_text, address, city, chart_number, estimator, size_length, "
        "size_width, size_height, order_quantity, item_price, order_total, uid");
    // Values follow the column names one for one: 26 of each here, 31 with the five server
    // columns, and one more when an id is kept. A new column goes at the same place in both lists.
    QVariantList values { row.createdMs, row.kind, t(QuoteText::Customer), t(QuoteText::Note), t(QuoteText::Length),
        t(QuoteText::Width), t(QuoteText::Height), t(QuoteText::Profile), t(QuoteText::Grade), t(QuoteText::Layers),
        t(QuoteText::RollKind), t(QuoteText::RollLength), t(QuoteText::Order), t(QuoteText::ItemPrice),
        t(QuoteText::OrderTotal), t(QuoteText::Address), t(QuoteText::City), t(QuoteText::ChartNumber),
        t(QuoteText::Estimator), sizeValue(row.length), sizeValue(row.width), sizeValue(row.height),
        numberValue(row.order), numberValue(row.itemPrice), numberValue(row.orderTotal), quote.uid };
    if (dialect == Dialect::Postgres) {
        columns += QStringLiteral(", ") + serverDerivedColumns();
        values += serverDerivedValues(row);
    }
    if (quote.id > 0) {
        columns.prepend(QStringLiteral("id, "));
        values.prepend(quote.id);
    }
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    QString sql = QStringLiteral("INSERT INTO quotes (%1) VALUES (%2)").arg(columns, marks.join(QLatin1Char(',')));
    if (dialect == Dialect::Postgres)
        sql += QStringLiteral(" RETURNING id");
    if (auto e = exec(query, sql, values))
        return e;
    qint64 newId = 0;
    // PostgreSQL hands the id back through RETURNING as a result row, while SQLite reports the
    // last rowid, which is the id column itself, also when the id was given.
    if (dialect == Dialect::Postgres)
        newId = query.next() ? query.value(0).toLongLong() : quote.id;
    else
        newId = query.lastInsertId().toLongLong();
    query.finish();
    if (auto e = exec(query, QStringLiteral("INSERT INTO quote_documents (id, document) VALUES (?, ?)"),
            { newId, packDocument(quoteDocument(quote)) }))
        return e;
    quote.id = newId;
    return std::nullopt;
}

QString serverDerivedColumns()
{
    return QStringLiteral("search_text, customer_key, board_key, estimator_key, estimator_fold");
}

// The high byte goes first so that comparing bytes orders like comparing code units: U+00FF gives
// 00 FF and U+0100 gives 01 00, which sorts after it. Low byte first would compare FF 00 with 00
// 01 and turn them round.
QByteArray sortKeyBytes(const QString& key)
{
    QByteArray bytes(key.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t u = key[i].unicode();
        bytes[2 * i] = char(u >> 8);
        bytes[2 * i + 1] = char(u & 0xff);
    }
    return bytes;
}

QVariantList serverDerivedValues(const QuoteListRow& row)
{
    const QString estimator = row.text(QuoteText::Estimator);
    return { row.searchText(), sortKeyBytes(quoteSortKey(row.text(QuoteText::Customer))),
        sortKeyBytes(quoteSortKey(row.boardText())), sortKeyBytes(quoteSortKey(estimator)), estimator.toCaseFolded() };
}

QString listColumns()
{
    return QStringLiteral(
        "id, created_ms, kind, customer, note, length, width, height, profile, grade, layers, "
        "roll_kind, roll_length, order_text, item_price_text, order_total_text, address, city, "
        "chart_number, estimator, size_length, size_width, size_height, order_quantity, item_price, order_total");
}

QuoteListRow rowFromQuery(const QSqlQuery& query)
{
    QuoteListRow row;
    row.id = query.value(0).toLongLong();
    row.createdMs = query.value(1).toLongLong();
    row.kind = query.value(2).toInt();
    std::array<QString, QuoteListRow::TextCount> texts;
    for (int i = 0; i < QuoteListRow::TextCount; ++i)
        texts[size_t(i)] = query.value(3 + i).toString();
    const auto size = [&query](int column) {
        const QVariant v = query.value(column);
        return v.isNull() ? QuoteListRow::NoSize : std::int32_t(v.toLongLong());
    };
    const auto number = [&query](int column) {
        const QVariant v = query.value(column);
        return v.isNull() ? std::nan("") : v.toDouble();
    };
    // Columns 0 to 2 are id, time and kind, and the texts start at 3. listColumns names 17 texts,
    // so size_length sits at column 20, and TextCount must be 17 for n to land on it.
    const int n = 3 + QuoteListRow::TextCount;
    row.setTexts(texts,
        QuoteListRow::Numbers { size(n), size(n + 1), size(n + 2), number(n + 3), number(n + 4), number(n + 5) });
    return row;
}

void addDateAndSizeConditions(const QuoteQueryTerms& terms, QStringList* where, QVariantList* values)
{
    if (terms.hasFrom) {
        *where << QStringLiteral("created_ms >= ?");
        *values << terms.fromMs;
    }
    if (terms.hasTo) {
        *where << QStringLiteral("created_ms < ?");
        *values << terms.toMs;
    }
    static const char* const dimensions[] = { "size_length", "size_width", "size_height" };
    // Each word adds a test on kind and one equality per dimension: 300 and 200 with a count of 2
    // ask for length 300 and width 200. The count must not exceed 3, the length of dimensions. In
    // the three-dimension test a NULL height passes and a stored 0 does not.
    for (const QuoteSearchWord& w : terms.sizeWords) {
        // A roll has no dimensions, a sheet two (a quote of no kind with no
        // height is a sheet), a box three.
        *where << (w.dimensionsNeeded() >= 3
                ? QStringLiteral("kind NOT IN (0, 1) AND (size_height IS NULL OR size_height <> 0)")
                : QStringLiteral("kind <> 1"));
        for (int i = 0; i < w.count; ++i) {
            *where << QStringLiteral("%1 = ?").arg(QLatin1String(dimensions[i]));
            *values << qint64(w.dims[size_t(i)]);
        }
    }
}

// The chosen column comes first, then created_ms and id. As id is unique no two rows tie, and as
// all terms share one direction, descending is the exact reverse. Item price descending on the
// server gives item_price DESC NULLS LAST, created_ms DESC, id DESC.
QString orderClause(QuoteColumn column, Qt::SortOrder order, Dialect dialect)
{
    const bool sqlite = dialect == Dialect::Sqlite;
    // Columns that may hold no number. The others are never NULL and are left
    // without NULLS, so that the server's time and customer indexes serve the order.
    QStringList keys, nullable;
    switch (column) {
    case QuoteColumn::Customer:
        keys << (sqlite ? QStringLiteral("kvorlan_sort_key(customer)") : QStringLiteral("customer_key"));
        break;
    case QuoteColumn::Kind:
        keys << QStringLiteral("kind");
        break;
    case QuoteColumn::Size:
        nullable << QStringLiteral("size_length") << QStringLiteral("size_width") << QStringLiteral("size_height");
        break;
    case QuoteColumn::Board:
        keys << (sqlite ? QStringLiteral("kvorlan_board_key(kind, profile, grade, roll_kind, roll_length)")
                        : QStringLiteral("board_key"));
        break;
    case QuoteColumn::Order:
        nullable << QStringLiteral("order_quantity");
        break;
    case QuoteColumn::ItemPrice:
        nullable << QStringLiteral("item_price");
        break;
    case QuoteColumn::OrderTotal:
        nullable << QStringLiteral("order_total");
        break;
    case QuoteColumn::Estimator:
        keys << (sqlite ? QStringLiteral("kvorlan_sort_key(estimator)") : QStringLiteral("estimator_key"));
        break;
    case QuoteColumn::Date:
    case QuoteColumn::Count:
        break;
    }
    // PostgreSQL counts NULL as larger than any value, so its place is spelled out in both
    // directions to match SQLite.
    const bool ascending = order == Qt::AscendingOrder;
    const QString direction = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    // SQLite sorts NULL below every number by itself.
    const QString nullsAt
        = sqlite ? QString() : (ascending ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
    QStringList terms;
    for (const QString& key : nullable)
        terms << key + direction + nullsAt;
    keys << QStringLiteral("created_ms") << QStringLiteral("id");
    for (const QString& key : keys)
        terms << key + direction;
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

std::optional<QSqlError> readNewestRows(QSqlDatabase& db, int limit, std::vector<QuoteListRow>* rows)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (auto e
        = exec(q, QStringLiteral("SELECT %1 FROM quotes ORDER BY created_ms DESC, id DESC LIMIT ?").arg(listColumns()),
            { limit }))
        return e;
    while (q.next())
        rows->push_back(rowFromQuery(q));
    return std::nullopt;
}

std::optional<QSqlError> readIdentities(QSqlDatabase& db, QStringList* ids)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (auto e = exec(q, QStringLiteral("SELECT uid FROM quotes")))
        return e;
    while (q.next())
        *ids << q.value(0).toString();
    return std::nullopt;
}

std::optional<QSqlError> deleteQuote(QSqlDatabase& db, qint64 id, Dialect dialect)
{
    QSqlQuery q(db);
    // SQLite applies ON DELETE CASCADE only when foreign keys are switched on for the connection,
    // so the document is deleted explicitly, and first, since it refers to the quote. An id that
    // is not there deletes nothing and counts as success.
    if (dialect == Dialect::Sqlite)
        if (auto e = exec(q, QStringLiteral("DELETE FROM quote_documents WHERE id = ?"), { id }))
            return e;
    return exec(q, QStringLiteral("DELETE FROM quotes WHERE id = ?"), { id });
}

// The variable part comes last, so the other columns keep positions 0 to 3 in both forms. The
// inner join yields no record for a quote whose document is absent.
QString quoteByIdSql(bool withoutEstimator)
{
    return QStringLiteral("SELECT q.created_ms, q.customer, q.note, d.document, %1 FROM quotes q "
                          "JOIN quote_documents d ON d.id = q.id WHERE q.id = ?")
        .arg(withoutEstimator ? QStringLiteral("'', NULL") : QStringLiteral("q.estimator, q.uid"));
}

// The query must already stand on a record. The columns are copied before the document is read, so
// *quote is already altered when this returns false.
bool quoteFromQuery(const QSqlQuery& query, qint64 id, Quote* quote, QString* reason)
{
    quote->id = id;
    quote->created = QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC);
    quote->customer = query.value(1).toString();
    quote->note = query.value(2).toString();
    quote->estimator = query.value(4).toString();
    quote->uid = query.value(5).toString();
    return readQuoteDocument(unpackDocument(query.value(3).toByteArray()), *quote, reason);
}

namespace {
// SQLite calls this while a statement runs, and a nonzero answer interrupts it. Relaxed order is
// enough because the callback reads nothing but the flag.
int stopWhenCancelled(void* cancel)
{
    return static_cast<const std::atomic<bool>*>(cancel)->load(std::memory_order_relaxed) ? 1 : 0;
}
} // namespace

QSqlDatabase addReadOnlyConnection(const QString& name, const QString& databaseName, QString options)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(databaseName);
    if (!options.contains(QStringLiteral("QSQLITE_OPEN_READONLY")))
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    return db;
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The type name is compared before the cast, because other drivers put other pointers in the
    // variant. constData points at the stored handle, hence the extra dereference.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void interruptWhenCancelled(sqlite3* db, const std::atomic<bool>* cancel)
{
    // SQLite calls back about every 1000 virtual machine instructions, so a cancel takes effect
    // with a short delay. A connection has one progress handler, and a later call replaces this
    // one.
    if (db && cancel)
        sqlite3_progress_handler(db, 1000, stopWhenCancelled, const_cast<std::atomic<bool>*>(cancel));
}

} // namespace kvorlan::journal
