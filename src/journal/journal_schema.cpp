#include "journal/journal_schema.h"

#include "journal/journal_sql.h"

#include "settings/message_table.h"

#include <QSqlRecord>

namespace kvorlan::journal {
namespace {

const char* const kCreateCurrent[] = {
    "CREATE TABLE quotes ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " created_ms INTEGER NOT NULL," // UTC, milliseconds since 1970
    " kind INTEGER NOT NULL," // -1 none, 0 sheet, 1 roll, 2 box
    " customer TEXT NOT NULL,"
    " note TEXT NOT NULL,"
    " length TEXT NOT NULL," // the fields as typed
    " width TEXT NOT NULL,"
    " height TEXT NOT NULL,"
    " profile TEXT NOT NULL," // the choices' item texts
    " grade TEXT NOT NULL,"
    " layers TEXT NOT NULL,"
    " roll_kind TEXT NOT NULL,"
    " roll_length TEXT NOT NULL,"
    " order_text TEXT NOT NULL,"
    " item_price_text TEXT NOT NULL," // the results as shown
    " order_total_text TEXT NOT NULL,"
    " address TEXT NOT NULL,"
    " city TEXT NOT NULL,"
    " chart_number TEXT NOT NULL,"
    " size_length INTEGER," // the same as numbers, NULL when a text is not one
    " size_width INTEGER,"
    " size_height INTEGER,"
    " order_quantity REAL,"
    " item_price REAL,"
    " order_total REAL,"
    " estimator TEXT NOT NULL DEFAULT ''," // who saved it
    " uid TEXT)", // the quote's identity in every journal
    "CREATE INDEX quotes_by_time ON quotes (created_ms)",
    "CREATE INDEX quotes_by_customer ON quotes (customer)",
    "CREATE UNIQUE INDEX quotes_by_uid ON quotes (uid)",
    // JSON of inputs, results, packing and pallet, zlib-compressed after a
    // four-byte big-endian length of the text.
    "CREATE TABLE quote_documents ("
    " id INTEGER PRIMARY KEY REFERENCES quotes (id) ON DELETE CASCADE,"
    " document BLOB NOT NULL)",
};

std::optional<QString> setVersion(QSqlDatabase& db, int version)
{
    // A pragma takes no bound values; the number is ours.
    if (auto e = exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version)))
        return failureReason(*e);
    return std::nullopt;
}

std::optional<QString> createCurrent(QSqlDatabase& db)
{
    for (const char* sql : kCreateCurrent)
        if (auto e = exec(db, QString::fromLatin1(sql)))
            return failureReason(*e);
    return std::nullopt;
}

// Version 1 kept each part as its own JSON text: they become the one
// document, written straight into the current tables.
std::optional<QString> migrateFrom1(QSqlDatabase& db)
{
    if (auto e = exec(db, QStringLiteral("ALTER TABLE quotes RENAME TO quotes_v1")))
        return failureReason(*e);
    if (auto e = exec(db, QStringLiteral("DROP INDEX IF EXISTS quotes_created")))
        return failureReason(*e);
    if (auto reason = createCurrent(db))
        return reason;

    QSqlQuery seq(db);
    if (auto e = exec(seq, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'quotes_v1'")))
        return failureReason(*e);
    const qint64 lastId = seq.next() ? seq.value(0).toLongLong() : 0;
    seq.finish();

    QSqlQuery old(db);
    old.setForwardOnly(true);
    if (auto e = exec(old,
            QStringLiteral("SELECT id, created, customer, note, kind, inputs, results, packing "
                           "FROM quotes_v1 ORDER BY id")))
        return failureReason(*e);
    while (old.next()) {
        Quote q;
        q.id = old.value(0).toLongLong();
        q.created = QDateTime::fromString(old.value(1).toString(), Qt::ISODateWithMs);
        if (!q.created.isValid())
            return msg(MsgJournalBadTime).arg(q.id).arg(old.value(1).toString());
        q.created = q.created.toUTC();
        q.customer = old.value(2).toString();
        q.note = old.value(3).toString();
        const QString packing = old.value(7).isNull() ? QStringLiteral("null") : old.value(7).toString();
        const QString json = QStringLiteral("{\"inputs\":%1,\"results\":%2,\"packing\":%3}")
                                 .arg(old.value(5).toString(), old.value(6).toString(), packing);
        QString error;
        if (!readQuoteDocument(json.toUtf8(), q, &error))
            return msg(MsgJournalQuoteUnreadable).arg(q.id) + QStringLiteral(": ") + error;
        q.inputs.type = old.value(4).toInt();
        if (auto e = insertQuote(db, q))
            return failureReason(*e);
    }
    // A table still being read cannot be dropped.
    old.finish();
    if (auto e = exec(db, QStringLiteral("DROP TABLE quotes_v1")))
        return failureReason(*e);
    // Numbers of deleted quotes are not given out again.
    if (auto e
        = exec(db, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = 'quotes'"), { lastId }))
        return failureReason(*e);
    if (auto e = exec(db,
            QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT 'quotes', ? "
                           "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'quotes')"),
            { lastId }))
        return failureReason(*e);
    return std::nullopt;
}

// Version 3 adds who saved each quote (unknown for the older ones) and each
// quote's identity, new for every quote already there.
std::optional<QString> migrate2to3(QSqlDatabase& db)
{
    for (const char* sql : { "ALTER TABLE quotes ADD COLUMN estimator TEXT NOT NULL DEFAULT ''",
             "ALTER TABLE quotes ADD COLUMN uid TEXT" })
        if (auto e = exec(db, QString::fromLatin1(sql)))
            return failureReason(*e);
    QSqlQuery ids(db);
    ids.setForwardOnly(true);
    if (auto e = exec(ids, QStringLiteral("SELECT id FROM quotes")))
        return failureReason(*e);
    std::vector<qint64> all;
    while (ids.next())
        all.push_back(ids.value(0).toLongLong());
    ids.finish();
    QSqlQuery set(db);
    if (!set.prepare(QStringLiteral("UPDATE quotes SET uid = ? WHERE id = ?")))
        return failureReason(set.lastError());
    for (qint64 id : all) {
        set.addBindValue(newQuoteIdentity());
        set.addBindValue(id);
        if (!set.exec())
            return failureReason(set.lastError());
    }
    if (auto e = exec(db, QStringLiteral("CREATE UNIQUE INDEX quotes_by_uid ON quotes (uid)")))
        return failureReason(*e);
    return std::nullopt;
}

} // namespace

std::optional<QString> createSchema(QSqlDatabase& db)
{
    if (auto reason = createCurrent(db))
        return reason;
    return setVersion(db, SchemaVersion);
}

std::optional<QString> migrateSchema(QSqlDatabase& db, int from)
{
    for (int v = from; v < SchemaVersion; ++v) {
        std::optional<QString> reason;
        switch (v) {
        case 1:
            reason = migrateFrom1(db);
            v = SchemaVersion; // straight into the current tables
            break;
        case 2:
            reason = migrate2to3(db);
            break;
        default:
            reason = msg(MsgJournalNoMigration).arg(v);
        }
        if (reason)
            return reason;
    }
    return setVersion(db, SchemaVersion);
}

} // namespace kvorlan::journal
