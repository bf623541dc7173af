// The journal's tables and how a journal written by an earlier version of
// the program is brought up to this one. The version lives in the file's
// PRAGMA user_version; every version has a step to the next, so a journal of
// any earlier version opens, and a later version is never downgraded.
//
//   1  one table, quotes: time as ISO 8601 text, customer, note, kind, and
//      the inputs, results and packing as JSON texts.
//   2  the list columns (texts as shown, numbers for sorting) in quotes, the
//      whole quote as a compressed JSON document in quote_documents; the
//      palletizer's plan; times in UTC milliseconds.
//   3  who saved each quote (estimator), and each quote's identity (uid), the
//      same in every journal a quote is copied to.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kvorlan::journal {

inline constexpr int SchemaVersion = 3;

// Both run inside the caller's write transaction and set user_version; on
// failure they return the reason and the caller rolls back.
// The current tables in an empty file.
std::optional<QString> createSchema(QSqlDatabase& db);
// A journal of version `from` (1 to SchemaVersion - 1) brought to SchemaVersion.
std::optional<QString> migrateSchema(QSqlDatabase& db, int from);

} // namespace kvorlan::journal
