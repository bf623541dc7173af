/*
 * Chooses between the SQLite file and the PostgreSQL server, so that callers need not. The static
 * readers go by the driver name in the Source, while makeJournalStore and journalExists go by the
 * prefix of the location text. A Source must therefore carry ServerJournal's driver name to reach
 * the server; any other name is handled as an SQLite journal.
 */
#include "journal/journal_store.h"

#include "journal/quote_journal.h"
#include "journal/server_journal.h"
#include "settings/message_table.h"

#include <QFileInfo>

namespace kvorlan {

bool JournalStore::save(Quote& quote, QString* error)
{
    // insert works on a copy, so a failed save leaves the caller's quote as it was; on success the
    // copy, with whatever insert set in it, replaces the original.
    std::vector<Quote> one { quote };
    if (!insert(one, error))
        return false;
    quote = std::move(one.front());
    return true;
}

std::optional<std::vector<QuoteListRow>> JournalStore::readAllRows(
    const Source& source, QString* error, const std::atomic<bool>* cancel)
{
    if (source.driver == ServerJournal::driverName())
        return ServerJournal::readAllRows(source, error, cancel);
    return QuoteJournal::readAllRows(source, error, cancel);
}

bool JournalStore::forEachRow(const Source& source, const QuoteQuery& query,
    const std::function<bool(const QuoteListRow&)>& sink, QString* error, const std::atomic<bool>* cancel)
{
    if (source.driver == ServerJournal::driverName())
        return ServerJournal::forEachRow(source, query, sink, error, cancel);
    return QuoteJournal::forEachRow(source, query, sink, error, cancel);
}

JournalStore::Recovery JournalStore::saveRecoveredCopy(
    const Source& source, const QString& target, const std::atomic<bool>* cancel)
{
    if (source.driver == ServerJournal::driverName()) {
        Recovery r;
        r.message = msg(MsgJournalServerNoRecovery);
        return r;
    }
    return QuoteJournal::saveRecoveredCopy(source, target, cancel);
}

bool isServerJournal(const QString& location)
{
    return location.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive)
        || location.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

QString journalLocation() { return QuoteJournal::defaultPath(); }

std::unique_ptr<JournalStore> makeJournalStore(const QString& location)
{
    if (isServerJournal(location))
        return std::make_unique<ServerJournal>(location);
    return std::make_unique<QuoteJournal>(location);
}

// A server address counts as existing without a connection being tried; only a file is looked up.
bool journalExists(const QString& location) { return isServerJournal(location) || QFileInfo::exists(location); }

} // namespace kvorlan
