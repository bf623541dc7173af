#include "journal/server_journal.h"

#include "journal/journal_sql.h"
#include "settings/message_table.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

namespace kvorlan {

using namespace journal;

namespace {

QString newConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("kvorlan-server-journal-%1").arg(++counter);
}

// Taken by the first writer of a new database while it sets it up, so that
// two copies starting on an empty database do not both create the tables.
constexpr qint64 SetupLockKey = 0x4b766f726c616e; // "Kvorlan"

const char* const kCreate[] = {
    "CREATE TABLE schema_version (version integer NOT NULL)",
    // Counts commits, so an open list sees that another estimator saved.
    "CREATE TABLE journal_revision (n bigint NOT NULL)",
    "INSERT INTO journal_revision (n) VALUES (0)",
    "CREATE TABLE quotes ("
    " id bigserial PRIMARY KEY,"
    " created_ms bigint NOT NULL," // UTC, milliseconds since 1970
    " kind integer NOT NULL," // -1 none, 0 sheet, 1 roll, 2 box
    " customer text NOT NULL,"
    " note text NOT NULL,"
    " length text NOT NULL,"
    " width text NOT NULL,"
    " height text NOT NULL,"
    " profile text NOT NULL,"
    " grade text NOT NULL,"
    " layers text NOT NULL,"
    " roll_kind text NOT NULL,"
    " roll_length text NOT NULL,"
    " order_text text NOT NULL,"
    " item_price_text text NOT NULL,"
    " order_total_text text NOT NULL,"
    " address text NOT NULL,"
    " city text NOT NULL,"
    " chart_number text NOT NULL,"
    " estimator text NOT NULL DEFAULT '',"
    " size_length bigint,"
    " size_width bigint,"
    " size_height bigint,"
    " order_quantity double precision,"
    " item_price double precision,"
    " order_total double precision,"
    " uid text NOT NULL UNIQUE,"
    // What the list searches and sorts on, made by the program as it saves
    // (serverDerivedValues): the server then finds and orders exactly as the list.
    " search_text text NOT NULL DEFAULT '',"
    " customer_key bytea NOT NULL DEFAULT '',"
    " board_key bytea NOT NULL DEFAULT '',"
    " estimator_key bytea NOT NULL DEFAULT '',"
    " estimator_fold text NOT NULL DEFAULT '')",
    "CREATE INDEX quotes_by_time ON quotes (created_ms, id)",
    "CREATE INDEX quotes_by_estimator ON quotes (estimator)",
    "CREATE INDEX quotes_by_customer ON quotes (customer_key, created_ms, id)",
    "CREATE TABLE quote_documents ("
    " id bigint PRIMARY KEY REFERENCES quotes (id) ON DELETE CASCADE,"
    " document bytea NOT NULL)",
};

// Schema 1 had no search text or sort keys: they are added and made from
// each quote's texts.
const char* const kMigrateFrom1[] = {
    "ALTER TABLE quotes ADD COLUMN search_text text NOT NULL DEFAULT '',"
    " ADD COLUMN customer_key bytea NOT NULL DEFAULT '',"
    " ADD COLUMN board_key bytea NOT NULL DEFAULT '',"
    " ADD COLUMN estimator_key bytea NOT NULL DEFAULT '',"
    " ADD COLUMN estimator_fold text NOT NULL DEFAULT ''",
    "CREATE INDEX quotes_by_customer ON quotes (customer_key, created_ms, id)",
    "DROP INDEX IF EXISTS quotes_customer_trgm",
    "DROP INDEX IF EXISTS quotes_note_trgm",
};

// A statement with no values: sent as it stands, since the server prepares
// only queries and changes of rows (not BEGIN, SET or CREATE).
std::optional<QSqlError> plain(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        return query.lastError();
    return std::nullopt;
}

// Search by any part of a quote's texts uses a trigram index when the
// server has the extension and lets this user create it.
void addTrigramIndex(QSqlDatabase& db)
{
    plain(db, QStringLiteral("SAVEPOINT trigram"));
    if (plain(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"))
        || plain(db, QStringLiteral("CREATE INDEX quotes_search_trgm ON quotes USING gin (search_text gin_trgm_ops)")))
        plain(db, QStringLiteral("ROLLBACK TO SAVEPOINT trigram"));
    else
        plain(db, QStringLiteral("RELEASE SAVEPOINT trigram"));
}

// Inside the caller's transaction: schema 1 to the current one, every
// quote's search text and sort keys made as a save makes them.
std::optional<QSqlError> migrateFrom1(QSqlDatabase& db)
{
    for (const char* sql : kMigrateFrom1)
        if (auto e = plain(db, QString::fromLatin1(sql)))
            return e;
    std::vector<QuoteListRow> rows;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (auto e = exec(q, QStringLiteral("SELECT %1 FROM quotes").arg(listColumns())))
            return e;
        while (q.next())
            rows.push_back(rowFromQuery(q));
    }
    QSqlQuery update(db);
    if (!update.prepare(
            QStringLiteral("UPDATE quotes SET (%1) = (?, ?, ?, ?, ?) WHERE id = ?").arg(serverDerivedColumns())))
        return update.lastError();
    for (const QuoteListRow& row : rows) {
        for (const QVariant& v : serverDerivedValues(row))
            update.addBindValue(v);
        update.addBindValue(row.id);
        if (!update.exec())
            return update.lastError();
    }
    addTrigramIndex(db);
    if (auto e = exec(db, QStringLiteral("UPDATE schema_version SET version = ?"), { ServerJournal::SchemaVersion }))
        return e;
    return std::nullopt;
}

// Single quotes around a value of a connection option, as libpq reads them.
QString quoted(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// The parts of the address, or the reason it cannot be used.
std::optional<QString> parseAddress(const QString& address, JournalStore::Source* s)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return msg(MsgJournalServerBadAddress).arg(url.errorString());
    if (!url.password().isEmpty())
        return msg(MsgJournalServerPasswordInAddress);
    s->driver = ServerJournal::driverName();
    s->host = url.host();
    s->port = url.port(-1);
    s->user = url.userName();
    s->databaseName = url.path().mid(1);
    s->path = url.toString(QUrl::RemovePassword | QUrl::RemoveQuery);
    QStringList options;
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == u"password")
            return msg(MsgJournalServerPasswordInAddress);
        if (key == u"user")
            s->user = value;
        else if (key == u"host")
            s->host = value;
        else if (key == u"dbname")
            s->databaseName = value;
        else if (key == u"port") {
            bool ok = false;
            s->port = value.toInt(&ok);
            if (!ok)
                return msg(MsgJournalServerBadAddress).arg(QStringLiteral("port=") + value);
        } else if (key == u"connect_timeout" || key == u"tcp_user_timeout") {
            continue; // the program's own bounds hold
        } else {
            // The driver turns ';' into a blank, which would end the quoted value.
            const bool plainKey = !key.isEmpty()
                && std::all_of(key.begin(), key.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
            if (!plainKey || value.contains(QLatin1Char(';')))
                return msg(MsgJournalServerBadAddress).arg(key);
            options << key + QLatin1Char('=') + quoted(value);
        }
    }
    options << QStringLiteral("connect_timeout=%1").arg(ServerJournal::ConnectTimeoutS)
            << QStringLiteral("tcp_user_timeout=%1").arg(ServerJournal::StatementTimeoutMs + 2000)
            << QStringLiteral("application_name='kvorlan'");
    s->options = options.join(QLatin1Char(';'));
    return std::nullopt;
}

// A connection of the given name with the source's parameters, its waits bounded.
bool openConnection(const QString& name, const JournalStore::Source& s, QSqlError* error)
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(ServerJournal::driverName(), name);
    if (db.isOpen())
        db.close();
    db.setHostName(s.host);
    if (s.port > 0)
        db.setPort(s.port);
    db.setDatabaseName(s.databaseName);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setConnectOptions(s.options);
    if (!db.open()) {
        *error = db.lastError();
        return false;
    }
    // Values of SET cannot be bound; the numbers are the program's own.
    for (const QString& sql : { QStringLiteral("SET statement_timeout = %1").arg(ServerJournal::StatementTimeoutMs),
             QStringLiteral("SET lock_timeout = %1").arg(ServerJournal::LockTimeoutMs),
             QStringLiteral("SET idle_in_transaction_session_timeout = %1").arg(ServerJournal::StatementTimeoutMs * 4),
             QStringLiteral("SET client_encoding = 'UTF8'") }) {
        if (auto e = plain(db, sql)) {
            *error = *e;
            db.close();
            return false;
        }
    }
    return true;
}

// A word for ILIKE: its own % and _ taken literally.
QString likePattern(const QString& word)
{
    QString w = word;
    w.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    w.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    w.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + w + QLatin1Char('%');
}

// " WHERE ..." for the filter (empty when it has none), its values appended
// in order. The search text and the folded estimator are the program's
// own (serverDerivedValues), so a plain LIKE finds what the list finds.
QString whereClause(const QuoteFilter& filter, QVariantList* values)
{
    const QuoteQueryTerms terms = quoteQueryTerms(filter);
    QStringList where;
    addDateAndSizeConditions(terms, &where, values);
    const QString estimator = filter.estimator.trimmed();
    if (!estimator.isEmpty()) {
        where << QStringLiteral("estimator_fold LIKE ? ESCAPE '\\'");
        *values << likePattern(estimator.toCaseFolded());
    }
    for (const QString& word : terms.textWords) {
        where << QStringLiteral("search_text LIKE ? ESCAPE '\\'");
        *values << likePattern(word);
    }
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

} // namespace

ServerJournal::Failure ServerJournal::classify(const QSqlError& error)
{
    const QString state = error.nativeErrorCode();
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    if (state == u"57014" || state == u"55P03" || text.contains(QStringLiteral("timeout expired"))
        || text.contains(QStringLiteral("timed out")))
        return Failure::Timeout;
    if (state.startsWith(QStringLiteral("28")) || text.contains(QStringLiteral("password authentication failed"))
        || text.contains(QStringLiteral("no password supplied")))
        return Failure::Login;
    if (state.startsWith(QStringLiteral("08")) || state.startsWith(QStringLiteral("57P"))
        || error.type() == QSqlError::ConnectionError || text.contains(QStringLiteral("server closed the connection"))
        || text.contains(QStringLiteral("no connection to the server"))
        || text.contains(QStringLiteral("could not connect")) || text.contains(QStringLiteral("terminating connection"))
        || text.contains(QStringLiteral("Connection refused")))
        return Failure::Unreachable;
    return Failure::Other;
}

QString ServerJournal::reason(const QSqlError& error)
{
    const QString text = (error.databaseText().isEmpty() ? error.text() : error.databaseText()).simplified();
    switch (classify(error)) {
    case Failure::Timeout:
        return msg(MsgJournalServerTimeout);
    case Failure::Login:
        return msg(MsgJournalServerLogin);
    case Failure::Unreachable:
        return msg(MsgJournalServerUnreachable).arg(text);
    case Failure::None:
    case Failure::Other:
        break;
    }
    return text.isEmpty() ? msg(MsgJournalUnknownError) : text;
}

ServerJournal::ServerJournal(const QString& address)
    : address_(address)
    , connection_(newConnectionName())
{
    // What messages name: never a password, wherever the address put it.
    QUrl url(address);
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setQuery(query);
    shown_ = url.toString(QUrl::RemovePassword);
}

ServerJournal::~ServerJournal()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    if (QSqlDatabase::contains(connection_))
        QSqlDatabase::removeDatabase(connection_);
}

QString ServerJournal::describe(const QString& reason) const { return msg(MsgJournalFile).arg(shown_, reason); }

void ServerJournal::setUnavailable(const QString& reason)
{
    access_ = Access::Unavailable;
    message_ = describe(msg(MsgJournalNotSaved).arg(reason));
    // The connection stays until the store goes: a query of the caller may
    // still be open on it.
}

void ServerJournal::setPassword(const QString& password)
{
    source_.password = password;
    opened_ = false;
    needsPassword_ = false;
}

bool ServerJournal::connect(QString* why)
{
    QSqlError e;
    if (openConnection(connection_, source_, &e)) {
        reconnect_ = false;
        return true;
    }
    if (classify(e) == Failure::Login && source_.password.isEmpty())
        needsPassword_ = true;
    *why = reason(e);
    return false;
}

void ServerJournal::open()
{
    opened_ = true;
    access_ = Access::Unavailable;
    message_.clear();
    notice_.clear();
    const QString password = source_.password;
    if (auto bad = parseAddress(address_, &source_)) {
        setUnavailable(*bad);
        return;
    }
    source_.password = password;
    if (!QSqlDatabase::isDriverAvailable(driverName())) {
        setUnavailable(msg(MsgJournalServerNoDriver));
        return;
    }
    QString why;
    if (!connect(&why)) {
        setUnavailable(why);
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const auto failed = [&](const QSqlError& e) {
        plain(db, QStringLiteral("ROLLBACK"));
        setUnavailable(reason(e));
    };
    // The setup lock is held to the end of the transaction: a second copy
    // finds the tables made when it gets it.
    if (auto e = plain(db, QStringLiteral("BEGIN"))) {
        failed(*e);
        return;
    }
    if (auto e = exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), { SetupLockKey })) {
        failed(*e);
        return;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (auto e = exec(q,
            QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"))) {
        failed(*e);
        return;
    }
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    q.finish();
    if (tables.isEmpty()) {
        for (const char* sql : kCreate)
            if (auto e = plain(db, QString::fromLatin1(sql))) {
                failed(*e);
                return;
            }
        if (auto e = exec(db, QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), { SchemaVersion })) {
            failed(*e);
            return;
        }
        addTrigramIndex(db);
        version_ = SchemaVersion;
    } else if (!tables.contains(QStringLiteral("schema_version")) || !tables.contains(QStringLiteral("quotes"))) {
        plain(db, QStringLiteral("ROLLBACK"));
        setUnavailable(msg(MsgJournalServerForeign));
        return;
    } else {
        if (auto e = exec(q, QStringLiteral("SELECT max(version) FROM schema_version"))) {
            failed(*e);
            return;
        }
        version_ = q.next() ? q.value(0).toInt() : 0;
        q.finish();
        if (version_ == 1) {
            if (auto e = migrateFrom1(db)) {
                failed(*e);
                return;
            }
            version_ = SchemaVersion;
        }
    }
    if (auto e = plain(db, QStringLiteral("COMMIT"))) {
        failed(*e);
        return;
    }
    {
        QSqlQuery t(db);
        trigram_
            = !exec(t, QStringLiteral("SELECT 1 FROM pg_indexes WHERE indexname = 'quotes_search_trgm'")) && t.next();
    }
    if (version_ > SchemaVersion) {
        access_ = Access::ReadOnly;
        message_ = describe(msg(MsgJournalNewerVersion).arg(version_).arg(SchemaVersion));
        return;
    }
    access_ = Access::Writable;
}

bool ServerJournal::write(const QString& what, const std::function<std::optional<QSqlError>()>& work, QString* error)
{
    transient_ = false;
    const auto report = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!canSave())
        return report(message_.isEmpty() ? describe(msg(MsgJournalCannotWrite)) : message_);
    QString why;
    if (reconnect_ && !connect(&why)) {
        transient_ = true;
        return report(describe(QStringLiteral("%1: %2").arg(what, why)));
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    std::optional<QSqlError> e = plain(db, QStringLiteral("BEGIN"));
    // A connection the server closed since the last write (a restart) is
    // found out at BEGIN, before anything was sent: connect again once.
    if (e && classify(*e) == Failure::Unreachable) {
        if (!connect(&why)) {
            transient_ = true;
            reconnect_ = true;
            return report(describe(QStringLiteral("%1: %2").arg(what, why)));
        }
        db = QSqlDatabase::database(connection_, false);
        e = plain(db, QStringLiteral("BEGIN"));
    }
    if (!e)
        e = work();
    if (!e)
        e = plain(db, QStringLiteral("UPDATE journal_revision SET n = n + 1"));
    if (!e)
        e = plain(db, QStringLiteral("COMMIT"));
    if (e) {
        plain(db, QStringLiteral("ROLLBACK"));
        const Failure kind = classify(*e);
        transient_ = kind == Failure::Unreachable || kind == Failure::Timeout;
        reconnect_ = reconnect_ || kind == Failure::Unreachable;
        return report(describe(QStringLiteral("%1: %2").arg(what, reason(*e))));
    }
    return true;
}

bool ServerJournal::insert(std::vector<Quote>& quotes, QString* error)
{
    opened();
    std::vector<Quote> saved = quotes;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const bool ok = write(
        msg(MsgJournalQuoteNotSaved),
        [&]() -> std::optional<QSqlError> {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            for (Quote& q : saved) {
                if (!q.created.isValid())
                    q.created = now;
                if (auto e = insertQuote(db, q, Dialect::Postgres))
                    return e;
            }
            return std::nullopt;
        },
        error);
    if (ok)
        quotes = std::move(saved);
    return ok;
}

std::optional<Quote> ServerJournal::load(qint64 id, QString* error)
{
    const auto report = [&](const QString& text) -> std::optional<Quote> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!canRead())
        return report(message_);
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (auto e = exec(q, quoteByIdSql(), { id })) {
        reconnect_ = classify(*e) == Failure::Unreachable;
        return report(describe(msg(MsgJournalQuoteUnreadable).arg(id) + QStringLiteral(": ") + reason(*e)));
    }
    if (!q.next())
        return report(describe(msg(MsgJournalQuoteMissing).arg(id)));
    Quote quote;
    QString why;
    if (!quoteFromQuery(q, id, &quote, &why))
        return report(describe(msg(MsgJournalQuoteUnreadable).arg(id) + QStringLiteral(": ") + why));
    return quote;
}

bool ServerJournal::remove(const QList<qint64>& ids, std::vector<Quote>* removed, QString* error)
{
    opened();
    std::vector<Quote> taken;
    const bool ok = write(
        msg(MsgJournalQuotesNotRemoved),
        [&]() -> std::optional<QSqlError> {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            for (qint64 id : ids) {
                if (std::optional<Quote> quote = load(id, nullptr))
                    taken.push_back(std::move(*quote));
                if (auto e = deleteQuote(db, id, Dialect::Postgres))
                    return e;
            }
            return std::nullopt;
        },
        error);
    if (ok && removed)
        *removed = std::move(taken);
    return ok;
}

std::vector<QuoteListRow> ServerJournal::newestRows(int limit, QString* error)
{
    std::vector<QuoteListRow> rows;
    if (!canRead()) {
        if (error)
            *error = message_;
        return rows;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (auto e = readNewestRows(db, limit, &rows)) {
        reconnect_ = classify(*e) == Failure::Unreachable;
        if (error)
            *error = describe(msg(MsgJournalListUnreadable) + QStringLiteral(": ") + reason(*e));
    }
    return rows;
}

JournalStore::Source ServerJournal::source()
{
    opened();
    return source_;
}

QStringList ServerJournal::recentCustomers(int limit)
{
    QStringList customers;
    if (!canRead())
        return customers;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (exec(q,
            QStringLiteral("SELECT customer FROM (SELECT customer, max(created_ms) AS last FROM quotes "
                           "WHERE customer <> '' GROUP BY customer) c ORDER BY last DESC LIMIT ?"),
            { limit }))
        return customers;
    while (q.next())
        customers << q.value(0).toString();
    return customers;
}

qint64 ServerJournal::dataVersion()
{
    if (!canRead())
        return -1;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    if (exec(q, QStringLiteral("SELECT n FROM journal_revision")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

std::optional<QStringList> ServerJournal::knownIdentities(QString* error)
{
    if (!canRead()) {
        if (error)
            *error = message_;
        return std::nullopt;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QStringList ids;
    if (auto e = readIdentities(db, &ids)) {
        if (error)
            *error = describe(msg(MsgJournalListUnreadable) + QStringLiteral(": ") + reason(*e));
        return std::nullopt;
    }
    return ids;
}

bool ServerJournal::forEachRow(const Source& source, const QuoteQuery& query,
    const std::function<bool(const QuoteListRow&)>& sink, QString* error, const std::atomic<bool>* cancel)
{
    const QString name = newConnectionName();
    QString reasonText;
    bool stopped = false;
    {
        QSqlError e;
        if (!openConnection(name, source, &e)) {
            reasonText = reason(e);
        } else {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            QVariantList values;
            const QString sql = QStringLiteral("SELECT %1 FROM quotes").arg(listColumns())
                + whereClause(query.filter, &values)
                + orderClause(query.sortColumn, query.sortOrder, Dialect::Postgres);
            // The query goes before the connection closes.
            std::optional<QSqlQuery> statement(std::in_place, db);
            QSqlQuery& q = *statement;
            q.setForwardOnly(true);
            if (auto qe = exec(q, sql, values)) {
                reasonText = reason(*qe);
            } else {
                qint64 n = 0;
                while (q.next()) {
                    if ((++n & 1023) == 0 && cancel && cancel->load(std::memory_order_relaxed)) {
                        stopped = true;
                        break;
                    }
                    if (!sink(rowFromQuery(q)))
                        break;
                }
                if (q.lastError().isValid())
                    reasonText = reason(q.lastError());
            }
            statement.reset();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!reasonText.isEmpty() && error)
        *error
            = msg(MsgJournalFile).arg(source.path, msg(MsgJournalListUnreadable) + QStringLiteral(": ") + reasonText);
    return reasonText.isEmpty() && !stopped;
}

bool ServerJournal::readPage(const QString& connection, const Source& source, const QuoteQuery& query, qint64 offset,
    int limit, bool counted, Page* page, QString* error)
{
    QString why;
    {
        QSqlError e;
        if (!QSqlDatabase::database(connection, false).isOpen() && !openConnection(connection, source, &e))
            why = reason(e);
    }
    if (why.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        QVariantList values;
        const QString where = whereClause(query.filter, &values);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Each statement in turn until one fails.
        const auto run = [&](const QString& sql, const QVariantList& bound) {
            if (auto qe = exec(q, sql, bound)) {
                why = reason(*qe);
                return false;
            }
            return true;
        };
        const auto count = [&](const QString& sql, const QVariantList& bound, qint64* n) {
            if (!run(sql, bound))
                return false;
            *n = q.next() ? q.value(0).toLongLong() : 0;
            q.finish();
            return true;
        };
        bool ok = !counted
            || (count(QStringLiteral("SELECT count(*) FROM quotes") + where, values, &page->matched)
                && count(QStringLiteral("SELECT count(*) FROM quotes"), {}, &page->total));
        QVariantList bound = values;
        bound << qint64(std::max(limit, 0)) << std::max<qint64>(offset, 0);
        ok = ok
            && run(QStringLiteral("SELECT %1 FROM quotes").arg(listColumns()) + where
                    + orderClause(query.sortColumn, query.sortOrder, Dialect::Postgres)
                    + QStringLiteral(" LIMIT ? OFFSET ?"),
                bound);
        while (ok && q.next())
            page->rows.push_back(rowFromQuery(q));
        if (ok && q.lastError().isValid())
            why = reason(q.lastError());
    }
    if (why.isEmpty())
        return true;
    closeConnection(connection);
    if (error)
        *error = msg(MsgJournalFile).arg(source.path, msg(MsgJournalListUnreadable) + QStringLiteral(": ") + why);
    return false;
}

void ServerJournal::closeConnection(const QString& connection)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (db.isOpen())
            db.close();
    }
    if (QSqlDatabase::contains(connection))
        QSqlDatabase::removeDatabase(connection);
}

std::optional<std::vector<QuoteListRow>> ServerJournal::readAllRows(
    const Source& source, QString* error, const std::atomic<bool>* cancel)
{
    std::vector<QuoteListRow> rows;
    if (!forEachRow(
            source, QuoteQuery {},
            [&rows](const QuoteListRow& row) {
                rows.push_back(row);
                return true;
            },
            error, cancel))
        return std::nullopt;
    return rows;
}

} // namespace kvorlan
