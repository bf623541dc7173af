#include "journal/quote_query.h"

#include "journal/journal_sql.h"
#include "journal/quote_journal.h"
#include "settings/message_table.h"

#include <QDir>
#include <QSqlDriver>
#include <array>
#include <cmath>
#include <new>
#include <optional>
#include <sqlite3.h>

namespace kvorlan {

using namespace journal;

QuoteQueryTerms quoteQueryTerms(const QuoteFilter& filter)
{
    QuoteQueryTerms terms;
    for (const QString& word : filterWords(filter.text)) {
        QuoteSearchWord w = quoteSearchWord(word);
        if (w.count > 0)
            terms.sizeWords.push_back(std::move(w));
        else
            terms.textWords << word;
    }
    const auto [fromMs, toMs] = quoteFilterSpan(filter);
    terms.hasFrom = filter.from.has_value();
    terms.hasTo = filter.to.has_value();
    terms.fromMs = fromMs;
    terms.toMs = toMs;
    return terms;
}

namespace {

// The SQL functions below see the texts SQLite holds and read them as the
// in-memory list reads its rows, so that a query finds and orders what the
// list would (SQLite's own lower() and LIKE fold ASCII letters only).

// Texts are read as UTF-16 made by SQLite, as Qt's driver reads them for
// the list: the two agree even on bytes in the file that are no UTF-8.
QStringView textOf(sqlite3_value* value)
{
    const auto* text = static_cast<const QChar*>(sqlite3_value_text16(value));
    return text ? QStringView(text, sqlite3_value_bytes16(value) / 2) : QStringView();
}

std::int32_t sizeOf(sqlite3_value* value)
{
    return sqlite3_value_type(value) == SQLITE_NULL ? QuoteListRow::NoSize : std::int32_t(sqlite3_value_int64(value));
}

// kvorlan_has_words(kind, size_height, length, width, height, customer, note,
// address, city, chart_number, words): whether every word (the last argument,
// one word a line) is in the quote's search text.
constexpr int HasWordsArguments = 11;
void hasWords(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != HasWordsArguments) {
        sqlite3_result_error(context, "kvorlan_has_words: wrong number of arguments", -1);
        return;
    }
    try {
        constexpr int WordsArgument = HasWordsArguments - 1;
        const auto* words = static_cast<const QStringList*>(sqlite3_get_auxdata(context, WordsArgument));
        QStringList parsed;
        if (!words) {
            parsed = textOf(argv[WordsArgument]).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            words = &parsed;
            // Kept for the next rows while the argument stays the same.
            sqlite3_set_auxdata(
                context, WordsArgument, new QStringList(parsed), [](void* p) { delete static_cast<QStringList*>(p); });
        }
        // The row's search text, made in a buffer the connection keeps.
        QString& search = *static_cast<QString*>(sqlite3_user_data(context));
        writeQuoteSearchText(search,
            { textOf(argv[5]), textOf(argv[6]), textOf(argv[7]), textOf(argv[8]), textOf(argv[2]), textOf(argv[3]),
                textOf(argv[4]), textOf(argv[9]), sqlite3_value_int(argv[0]), sizeOf(argv[1]) });
        bool all = true;
        for (const QString& w : *words)
            all = all && search.contains(w);
        sqlite3_result_int(context, all ? 1 : 0);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

// The key as a blob of big-endian UTF-16 units: SQLite orders blobs byte by
// byte, which is the order of the units, as the list compares its keys.
void resultKey(sqlite3_context* context, const QString& key)
{
    QByteArray blob(key.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t u = key[i].unicode();
        blob[2 * i] = char(u >> 8);
        blob[2 * i + 1] = char(u & 0xff);
    }
    sqlite3_result_blob64(context, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT);
}

// kvorlan_sort_key(text)
void sortKey(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    try {
        resultKey(context, argc == 1 ? quoteSortKey(textOf(argv[0]).toString()) : QString());
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

// kvorlan_board_key(kind, profile, grade, roll_kind, roll_length)
void boardKey(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 5) {
        sqlite3_result_error(context, "kvorlan_board_key: wrong number of arguments", -1);
        return;
    }
    try {
        resultKey(context,
            quoteSortKey(quoteBoardText(sqlite3_value_int(argv[0]), textOf(argv[1]).toString(),
                textOf(argv[2]).toString(), textOf(argv[3]).toString(), textOf(argv[4]).toString())));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

// Stops a statement (a long sort included) once cancel is set.
// search: the buffer kvorlan_has_words makes each row's search text in; it
// must outlive the connection's statements.
bool registerFunctions(sqlite3* db, QString* search, const std::atomic<bool>* cancel)
{
    // Deterministic, and callable only from the query itself, never from
    // anything stored in the file.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    const bool ok = sqlite3_create_function_v2(
                        db, "kvorlan_has_words", HasWordsArguments, flags, search, hasWords, nullptr, nullptr, nullptr)
            == SQLITE_OK
        && sqlite3_create_function_v2(db, "kvorlan_sort_key", 1, flags, nullptr, sortKey, nullptr, nullptr, nullptr)
            == SQLITE_OK
        && sqlite3_create_function_v2(db, "kvorlan_board_key", 5, flags, nullptr, boardKey, nullptr, nullptr, nullptr)
            == SQLITE_OK;
    if (ok)
        interruptWhenCancelled(db, cancel);
    return ok;
}

// The statement of a query, its values bound in order.
QString selectFor(const QuoteQuery& query, QVariantList* values)
{
    const QuoteQueryTerms terms = quoteQueryTerms(query.filter);
    QStringList where;
    addDateAndSizeConditions(terms, &where, values);
    if (!terms.textWords.isEmpty()) {
        where << QStringLiteral("kvorlan_has_words(kind, size_height, length, width, height, customer, note, "
                                "address, city, chart_number, ?)");
        *values << terms.textWords.join(QLatin1Char('\n'));
    }

    QString sql = QStringLiteral("SELECT %1 FROM quotes").arg(listColumns());
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return sql + orderClause(query.sortColumn, query.sortOrder, Dialect::Sqlite);
}

QString newQueryConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("kvorlan-journal-query-%1").arg(++counter);
}

// The error SQLite reports on the connection, as the driver words its own.
QSqlError lastError(sqlite3* db)
{
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
        QString::number(sqlite3_extended_errcode(db)));
}

QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = static_cast<const QChar*>(sqlite3_column_text16(statement, column));
    return text ? QString(text, sqlite3_column_bytes16(statement, column) / 2) : QString();
}

// The list row of the current row of a statement that selected listColumns()
// (what rowFromQuery reads, without a variant per value).
QuoteListRow rowFromStatement(sqlite3_stmt* statement)
{
    QuoteListRow row;
    row.id = sqlite3_column_int64(statement, 0);
    row.createdMs = sqlite3_column_int64(statement, 1);
    row.kind = int(sqlite3_column_int64(statement, 2));
    std::array<QString, QuoteListRow::TextCount> texts;
    for (int i = 0; i < QuoteListRow::TextCount; ++i)
        texts[size_t(i)] = columnText(statement, 3 + i);
    const auto size = [statement](int column) {
        return sqlite3_column_type(statement, column) == SQLITE_NULL
            ? QuoteListRow::NoSize
            : std::int32_t(sqlite3_column_int64(statement, column));
    };
    const auto number = [statement](int column) {
        return sqlite3_column_type(statement, column) == SQLITE_NULL ? std::nan("")
                                                                     : sqlite3_column_double(statement, column);
    };
    const int n = 3 + QuoteListRow::TextCount;
    row.setTexts(texts,
        QuoteListRow::Numbers { size(n), size(n + 1), size(n + 2), number(n + 3), number(n + 4), number(n + 5) },
        QuoteListRow::Search::WhenAsked);
    return row;
}

struct Statement {
    sqlite3_stmt* statement = nullptr;
    ~Statement() { sqlite3_finalize(statement); }
};

// Prepares the statement and binds its values (whole numbers and texts).
std::optional<QSqlError> prepare(sqlite3* db, const QString& sql, const QVariantList& values, Statement* out)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &out->statement, nullptr) != SQLITE_OK)
        return lastError(db);
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant& v = values[i];
        int result = SQLITE_OK;
        if (v.typeId() == QMetaType::QString) {
            const QByteArray utf8 = v.toString().toUtf8();
            result = sqlite3_bind_text64(
                out->statement, i + 1, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            result = sqlite3_bind_int64(out->statement, i + 1, v.toLongLong());
        }
        if (result != SQLITE_OK)
            return lastError(db);
    }
    return std::nullopt;
}

} // namespace

bool QuoteJournal::forEachRow(const Source& source, const QuoteQuery& query,
    const std::function<bool(const QuoteListRow&)>& sink, QString* error, const std::atomic<bool>* cancel)
{
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    const QString name = newQueryConnectionName();
    QString search; // kvorlan_has_words' buffer, for as long as the connection is open
    bool read = false;
    bool failed = false;
    QString reason;
    bool damage = false;
    const auto failedWith = [&](const QSqlError& e) {
        failed = true;
        reason = failureReason(e);
        damage = damage || sqliteCode(e) == SqliteCorrupt || sqliteCode(e) == SqliteNotADb;
    };
    {
        QSqlDatabase db = addReadOnlyConnection(name, source.databaseName, source.options);
        if (!db.open()) {
            failedWith(db.lastError());
        } else if (sqlite3* handle = sqliteHandle(db); !handle || !registerFunctions(handle, &search, cancel)) {
            failed = true; // the driver is not SQLite's: nothing to say beyond "cannot be read"
        } else {
            // Stepped straight through SQLite: a row is made from its values
            // as they are read, and nothing else is kept.
            QVariantList values;
            const QString sql = selectFor(query, &values);
            Statement statement;
            if (auto e = prepare(handle, sql, values, &statement)) {
                failedWith(*e);
            } else {
                int step = SQLITE_ROW;
                bool more = true;
                // The estimator's name is matched as the list matches it, in any letter case.
                const bool byEstimator = !query.filter.estimator.trimmed().isEmpty();
                for (qint64 n = 0; more && (step = sqlite3_step(statement.statement)) == SQLITE_ROW; ++n) {
                    if ((n & 255) == 0 && cancelled())
                        break;
                    const QuoteListRow row = rowFromStatement(statement.statement);
                    if (!byEstimator || estimatorMatches(row, query.filter))
                        more = sink(row);
                }
                if (cancelled())
                    read = false;
                else if (step != SQLITE_ROW && step != SQLITE_DONE)
                    failedWith(lastError(handle));
                else
                    read = true;
            }
            if (cancel)
                sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (damage)
        reportDamage(source.path);
    if (error) {
        if (failed) {
            QString what = msg(MsgJournalListUnreadable);
            if (!reason.isEmpty())
                what += QStringLiteral(": ") + reason;
            *error = msg(MsgJournalFile).arg(QDir::toNativeSeparators(source.path), what);
        } else if (!read) {
            error->clear();
        }
    }
    return read;
}

} // namespace kvorlan
