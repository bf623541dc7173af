#include "journal/quote_journal.h"

#include "journal/journal_schema.h"
#include "journal/journal_sql.h"
#include "platform/platform.h"
#include "settings/installation_settings.h"
#include "settings/message_table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>
#include <set>

namespace kvorlan {

using namespace journal;

namespace {

const QString kDriver = QStringLiteral("QSQLITE");

QString newConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("kvorlan-journal-%1").arg(++counter);
}

// The files found damaged in this run, by absolute path.
QMutex damagedMutex;
QSet<QString>& damagedFiles()
{
    static QSet<QString> files;
    return files;
}

QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// A write-ahead log that holds committed pages: more than its 32-byte header.
bool holdsLog(const QString& path)
{
    const QFileInfo wal(path + QStringLiteral("-wal"));
    return wal.exists() && wal.size() > 32;
}

} // namespace

void QuoteJournal::reportDamage(const QString& path)
{
    const QMutexLocker lock(&damagedMutex);
    damagedFiles().insert(absolute(path));
}

bool QuoteJournal::knownDamaged(const QString& path)
{
    const QMutexLocker lock(&damagedMutex);
    return damagedFiles().contains(absolute(path));
}

QString QuoteJournal::defaultPath()
{
    const QString configured = readInstallationSettings().journal;
    if (configured.isEmpty())
        return currentDirFile(QString::fromUtf16(DefaultFileName));
    if (QFileInfo(configured).isAbsolute() || isServerJournal(configured))
        return configured;
    return QDir(platform().currentDirectory()).filePath(configured);
}

QuoteJournal::QuoteJournal(const QString& path)
    : path_(path)
    , connection_(newConnectionName())
{
}

// The file's check before the first write, run early on a thread of its
// own through a read-only connection of that thread. It is a QThread rather
// than a thread Qt has to adopt: Qt SQL keeps data per thread, and on Windows
// Qt cleans up after an adopted thread from a watcher thread of its own; that
// path crashed under Wine.
struct QuoteJournal::BackgroundCheck {
    enum class Outcome { Sound, Damaged, NotDone };
    std::atomic<bool> cancel { false };
    std::atomic<bool> ended { false };
    Outcome outcome = Outcome::NotDone; // written by the thread before ended
    QString detail;
    std::unique_ptr<QThread> thread;
};

QuoteJournal::~QuoteJournal()
{
    stopBackgroundCheck();
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    if (QSqlDatabase::contains(connection_))
        QSqlDatabase::removeDatabase(connection_);
}

QString QuoteJournal::describe(const QString& reason) const
{
    return msg(MsgJournalFile).arg(QDir::toNativeSeparators(path_), reason);
}

void QuoteJournal::setUnavailable(const QString& reason)
{
    access_ = Access::Unavailable;
    message_ = describe(msg(MsgJournalNotSaved).arg(reason));
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (db.isOpen())
        db.close();
}

bool QuoteJournal::openConnection(bool readOnly, bool immutable)
{
    {
        QSqlDatabase old = QSqlDatabase::database(connection_, false);
        if (old.isOpen())
            old.close();
    }
    QSqlDatabase db = QSqlDatabase::contains(connection_) ? QSqlDatabase::database(connection_, false)
                                                          : QSqlDatabase::addDatabase(kDriver, connection_);
    QStringList options { QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs) };
    if (readOnly)
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
    databaseName_ = path_;
    if (immutable) {
        // With no write-ahead log to read, the file is read as it stands, and
        // SQLite creates no shared-memory file beside it.
        options << QStringLiteral("QSQLITE_OPEN_URI");
        databaseName_ = QUrl::fromLocalFile(QFileInfo(path_).absoluteFilePath()).toString(QUrl::FullyEncoded)
            + QStringLiteral("?immutable=1");
    }
    options_ = options.join(QLatin1Char(';'));
    db.setDatabaseName(databaseName_);
    db.setConnectOptions(options_);
    return db.open();
}

namespace {

// What a file holds, as far as opening it needs to know.
struct Contents {
    int version = 0;
    QStringList tables;
};

std::optional<QSqlError> readContents(QSqlDatabase& db, Contents* contents)
{
    QSqlQuery q(db);
    // One statement, so the version and the tables come from the same state
    // of the file: read apart, another copy setting up a new journal between
    // the two reads made it look like version 0 with tables, someone else's
    // database. Reading the header is where a file that is not SQLite shows.
    if (auto e = exec(q,
            QStringLiteral("SELECT (SELECT user_version FROM pragma_user_version), "
                           "(SELECT group_concat(name, char(10)) FROM sqlite_master WHERE type = 'table')")))
        return e;
    if (q.next()) {
        contents->version = q.value(0).toInt();
        const QString names = q.value(1).toString();
        if (!names.isEmpty())
            contents->tables = names.split(QLatin1Char('\n'));
    }
    return std::nullopt;
}

// Two copies setting up a new journal at the same moment both ask to change
// the file's journal mode; SQLite answers one of them "busy" at once rather
// than wait (waiting could deadlock), so these setup steps are tried again
// until the busy timeout has passed.
std::optional<QSqlError> execWhileBusy(QSqlQuery& q, const QString& sql, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        auto e = exec(q, sql);
        if (!e || (sqliteCode(*e) != SqliteBusy && sqliteCode(*e) != SqliteLocked) || waited.elapsed() >= timeoutMs)
            return e;
        q.finish();
        QThread::msleep(5);
    }
}

bool isJournal(const Contents& c)
{
    return c.version == 0 ? c.tables.isEmpty() : c.tables.contains(QStringLiteral("quotes"));
}

bool cannotWrite(const QSqlError& e)
{
    const int code = sqliteCode(e);
    return code == SqliteReadOnly || code == SqliteCantOpen;
}

QString foreignDatabase() { return msg(MsgJournalForeign); }
QString readOnlyFile() { return msg(MsgJournalReadOnly); }

QString newerVersion(int version) { return msg(MsgJournalNewerVersion).arg(version).arg(SchemaVersion); }

} // namespace

void QuoteJournal::openReadOnly(const QString& reason)
{
    // Reading a write-ahead log needs its shared-memory file. Created by a
    // process that may not write the journal, it would get the journal's
    // read-only rights and keep the journal read-only after they are mended;
    // so where it is missing and this process may not write, it is not
    // created, and a journal whose log would be left unread is not opened.
    const QFileInfo info(path_);
    const bool writable = info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
    const bool log = holdsLog(path_);
    if (log && !writable && !QFileInfo::exists(path_ + QStringLiteral("-shm"))) {
        setUnavailable(msg(MsgJournalLogWithoutShm)
                           .arg(QFileInfo(path_ + QStringLiteral("-wal")).fileName(),
                               QFileInfo(path_ + QStringLiteral("-shm")).fileName()));
        return;
    }
    if (!openConnection(true, !log && !writable)) {
        setUnavailable(
            msg(MsgJournalUnreadable).arg(reasonFor(QSqlDatabase::database(connection_, false).lastError())));
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    Contents contents;
    if (auto e = readContents(db, &contents)) {
        setUnavailable(msg(MsgJournalUnreadable).arg(reasonFor(*e)));
        return;
    }
    fileVersion_ = contents.version;
    if (!isJournal(contents)) {
        setUnavailable(foreignDatabase());
        return;
    }
    if (contents.version < SchemaVersion) {
        setUnavailable(msg(MsgJournalNeedsUpgradeReadOnly));
        return;
    }
    QSqlQuery probe(db);
    if (auto e = exec(probe, QStringLiteral("SELECT count(*) FROM quotes"))) {
        setUnavailable(msg(MsgJournalUnreadable).arg(reasonFor(*e)));
        return;
    }
    access_ = Access::ReadOnly;
    message_ = describe(contents.version > SchemaVersion ? newerVersion(contents.version) : reason);
}

QString QuoteJournal::reasonFor(const QSqlError& error) const
{
    const int code = sqliteCode(error);
    if (code == SqliteIoErr || code == SqliteCantOpen) {
        // SQLite words a shared-memory file that cannot grow as a disk I/O
        // error; on a disk with no room left that is what it is.
        const QStorageInfo disk(QFileInfo(path_).absolutePath());
        if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < MinimumFreeBytes)
            return failureReason(
                QSqlError(QString(), QString(), QSqlError::StatementError, QString::number(SqliteFull)));
    }
    return failureReason(error);
}

void QuoteJournal::stopAsDamaged(const QString& detail)
{
    reportDamage(path_);
    damaged_ = true;
    access_ = Access::ReadOnly;
    message_ = describe(msg(MsgJournalDamaged).arg(detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)));
}

bool QuoteJournal::beginPreparingWrites()
{
    if (checked_ || check_ || !canSave())
        return false;
    check_ = std::make_unique<BackgroundCheck>();
    const Source file = source();
    check_->thread.reset(QThread::create([check = check_.get(), file] {
        const QString name = newConnectionName();
        {
            QSqlDatabase db = addReadOnlyConnection(name, file.databaseName, file.options);
            if (db.open()) {
                interruptWhenCancelled(sqliteHandle(db), &check->cancel);
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (auto e = exec(q, QStringLiteral("PRAGMA quick_check(10)"))) {
                    if (sqliteCode(*e) == SqliteCorrupt || sqliteCode(*e) == SqliteNotADb)
                        check->outcome = BackgroundCheck::Outcome::Damaged;
                } else {
                    QStringList problems;
                    while (q.next())
                        problems << q.value(0).toString();
                    if (!q.lastError().isValid())
                        check->outcome = problems == QStringList { QStringLiteral("ok") }
                            ? BackgroundCheck::Outcome::Sound
                            : BackgroundCheck::Outcome::Damaged;
                    check->detail = problems.value(0);
                }
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        check->ended.store(true, std::memory_order_release);
    }));
    check_->thread->start();
    return true;
}

bool QuoteJournal::preparingWrites() { return check_ && !check_->ended.load(std::memory_order_acquire); }

void QuoteJournal::stopBackgroundCheck()
{
    if (!check_)
        return;
    check_->cancel.store(true);
    if (check_->thread)
        check_->thread->wait();
}

bool QuoteJournal::checkBeforeFirstWrite(QSqlDatabase& db, QString* error)
{
    if (checked_)
        return true;
    if (check_) {
        // The check begun early: its finding stands; one that could not be
        // made (busy, cancelled) is made here instead.
        if (check_->thread)
            check_->thread->wait();
        const std::unique_ptr<BackgroundCheck> check = std::move(check_);
        if (check->outcome == BackgroundCheck::Outcome::Sound) {
            checked_ = true;
            return true;
        }
        if (check->outcome == BackgroundCheck::Outcome::Damaged) {
            stopAsDamaged(check->detail);
            return false;
        }
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (auto e = exec(q, QStringLiteral("PRAGMA quick_check(10)"))) {
        const int code = sqliteCode(*e);
        if (code == SqliteCorrupt || code == SqliteNotADb)
            stopAsDamaged(QString());
        else
            *error = reasonFor(*e);
        return false;
    }
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    if (problems != QStringList { QStringLiteral("ok") }) {
        stopAsDamaged(problems.value(0));
        return false;
    }
    checked_ = true;
    return true;
}

void QuoteJournal::open()
{
    opened_ = true;
    const bool walBefore = QFileInfo::exists(path_ + QStringLiteral("-wal"));
    const bool shmBefore = QFileInfo::exists(path_ + QStringLiteral("-shm"));
    openFile();
    if (access_ != Access::Unavailable)
        return;
    // An opening that failed leaves no empty log or shared-memory file of its
    // own behind (a disk with no room for them, say); one in use by another
    // copy of the program is never this small.
    for (const auto& [suffix, before] :
        { std::pair { QStringLiteral("-wal"), walBefore }, std::pair { QStringLiteral("-shm"), shmBefore } }) {
        const QFileInfo side(path_ + suffix);
        // A shared-memory file in use holds at least its first 32 KiB region.
        const qint64 unused = suffix == u"-shm" ? 32 * 1024 : 1;
        if (!before && side.exists() && side.size() < unused)
            QFile::remove(side.filePath());
    }
}

void QuoteJournal::openFile()
{
    if (!QSqlDatabase::isDriverAvailable(kDriver)) {
        setUnavailable(msg(MsgJournalNoDriver));
        return;
    }
    const QFileInfo info(path_);
    const bool existed = info.exists();
    if (existed && !info.isFile()) {
        setUnavailable(msg(MsgJournalNotAFile));
        return;
    }
    // A file this process may not write is opened for reading from the
    // start: opened for writing, SQLite would first create the files a
    // write needs, with the journal's read-only rights.
    if (existed && !(info.isWritable() && QFileInfo(info.absolutePath()).isWritable())) {
        openReadOnly(readOnlyFile());
        return;
    }
    const bool wasEmpty = existed && info.size() == 0;
    if (!existed && !QFileInfo(info.absolutePath()).isDir()) {
        setUnavailable(msg(MsgJournalNoFolder));
        return;
    }
    // A journal this run created but could not set up is not left behind.
    // Only an empty file with no write-ahead log: a new journal another copy
    // set up meanwhile keeps everything in its log until a checkpoint, and
    // removing the files would take that copy's quotes with them.
    const auto dropCreated = [&] {
        const QFileInfo wal(path_ + QStringLiteral("-wal"));
        if (!existed && QFileInfo(path_).exists() && QFileInfo(path_).size() == 0
            && (!wal.exists() || wal.size() == 0)) {
            QFile::remove(path_);
            QFile::remove(path_ + QStringLiteral("-wal"));
            QFile::remove(path_ + QStringLiteral("-shm"));
        }
    };
    const auto failed = [&](const QSqlError& e) {
        if (sqliteCode(e) == SqliteCorrupt)
            reportDamage(path_);
        if (cannotWrite(e) && existed)
            openReadOnly(readOnlyFile());
        else
            setUnavailable(reasonFor(e));
        if (sqliteCode(e) != SqliteBusy && sqliteCode(e) != SqliteLocked)
            dropCreated();
    };
    if (!openConnection(false, false)) {
        failed(QSqlDatabase::database(connection_, false).lastError());
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    Contents contents;
    if (auto e = readContents(db, &contents)) {
        failed(*e);
        return;
    }
    fileVersion_ = contents.version;
    if (!isJournal(contents)) {
        setUnavailable(foreignDatabase());
        return;
    }
    if (contents.version > SchemaVersion) {
        openReadOnly(newerVersion(contents.version));
        return;
    }

    QSqlQuery q(db);
    // A journal of an earlier version is upgraded in the mode it is in, and
    // only then switched to WAL: a failed upgrade of a file in rollback mode
    // so leaves it exactly as it was, header and all. A new file switches
    // at once (its first write).
    const bool upgrade = contents.version > 0 && contents.version < SchemaVersion;
    QString mode;
    if (contents.version > 0) {
        if (!exec(q, QStringLiteral("PRAGMA journal_mode")) && q.next())
            mode = q.value(0).toString().toLower();
        q.finish();
        QString error;
        if ((upgrade || mode != u"wal") && !checkBeforeFirstWrite(db, &error)) {
            if (!damaged_)
                setUnavailable(error);
            return;
        }
    }
    const auto switchToWal
        = [&] { return execWhileBusy(q, QStringLiteral("PRAGMA journal_mode = WAL"), BusyTimeoutMs); };
    if (!upgrade) {
        if (auto e = switchToWal()) {
            failed(*e);
            return;
        }
    }
    exec(q, QStringLiteral("PRAGMA synchronous = FULL"));
    exec(q, QStringLiteral("PRAGMA foreign_keys = ON"));
    if (auto e = execWhileBusy(q, QStringLiteral("BEGIN IMMEDIATE"), BusyTimeoutMs)) {
        failed(*e);
        return;
    }
    q.finish();
    // Another copy of the program may have set the file up meanwhile.
    std::optional<QString> reason;
    Contents now;
    if (auto e = readContents(db, &now))
        reason = failureReason(*e);
    else if (!isJournal(now))
        reason = foreignDatabase();
    else if (now.version == 0)
        reason = createSchema(db);
    else if (now.version < SchemaVersion)
        reason = migrateSchema(db, now.version);
    if (!reason) {
        if (auto e = exec(db, QStringLiteral("COMMIT")))
            reason = failureReason(*e);
    }
    if (reason) {
        exec(db, QStringLiteral("ROLLBACK"));
        setUnavailable(now.version > 0 && now.version < SchemaVersion
                ? msg(MsgJournalUpgradeFailed).arg(now.version).arg(*reason)
                : *reason);
        dropCreated();
        return;
    }
    if (now.version > SchemaVersion) {
        openReadOnly(newerVersion(now.version));
        return;
    }
    if (upgrade) {
        if (auto e = switchToWal()) {
            failed(*e);
            return;
        }
    }
    access_ = Access::Writable;
    message_.clear();
    if (wasEmpty && now.version == 0)
        notice_ = describe(msg(MsgJournalWasEmpty));
}

QString QuoteJournal::fail(const QString& what, const QSqlError& error)
{
    const int code = sqliteCode(error);
    if (code == SqliteCorrupt || code == SqliteNotADb) {
        stopAsDamaged(QString());
        return describe(what) + QStringLiteral(": ") + message_;
    }
    return describe(QStringLiteral("%1: %2").arg(what, reasonFor(error)));
}

bool QuoteJournal::write(const QString& what, const std::function<std::optional<QSqlError>()>& work, QString* error)
{
    const auto report = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (canSave() && knownDamaged(path_))
        stopAsDamaged(QString()); // another connection of this run found the damage
    if (!canSave())
        return report(message_.isEmpty() ? describe(msg(MsgJournalCannotWrite)) : message_);
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (auto e = exec(db, QStringLiteral("BEGIN IMMEDIATE")))
        return report(fail(what, *e));
    // Checked inside the transaction, unless the check was begun early:
    // no other copy writes between the check and this write.
    QString checkError;
    if (!checkBeforeFirstWrite(db, &checkError)) {
        exec(db, QStringLiteral("ROLLBACK"));
        return report(damaged_ ? describe(what) + QStringLiteral(": ") + message_
                               : describe(QStringLiteral("%1: %2").arg(what, checkError)));
    }
    std::optional<QSqlError> e = work();
    if (!e)
        e = exec(db, QStringLiteral("COMMIT"));
    if (e) {
        exec(db, QStringLiteral("ROLLBACK"));
        return report(fail(what, *e));
    }
    return true;
}

bool QuoteJournal::insert(std::vector<Quote>& quotes, QString* error)
{
    opened();
    std::vector<Quote> saved = quotes;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const bool ok = write(
        msg(MsgJournalQuoteNotSaved),
        [&]() -> std::optional<QSqlError> {
            for (Quote& q : saved) {
                if (!q.created.isValid())
                    q.created = now;
                if (auto e = insertQuote(db, q))
                    return e;
            }
            return std::nullopt;
        },
        error);
    if (ok)
        quotes = std::move(saved);
    return ok;
}

namespace {

enum class Read { Ok, Missing, Unreadable, Failed };

// One whole quote: Unreadable (reason set) when its document does not
// read, Failed (error set) when SQLite could not read its rows.
Read readQuote(QSqlDatabase& db, qint64 id, Quote* quote, QString* reason, QSqlError* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (auto e = exec(q, quoteByIdSql(), { id })) {
        // A damaged journal of an earlier version (its quotes being
        // recovered) has neither column.
        q.finish();
        if (exec(q, quoteByIdSql(true), { id })) {
            *error = *e;
            return Read::Failed;
        }
    }
    if (!q.next()) {
        if (q.lastError().isValid()) {
            *error = q.lastError();
            return Read::Failed;
        }
        return Read::Missing;
    }
    if (!quoteFromQuery(q, id, quote, reason))
        return Read::Unreadable;
    return Read::Ok;
}

} // namespace

std::optional<Quote> QuoteJournal::load(qint64 id, QString* error)
{
    const auto report = [&](const QString& text) -> std::optional<Quote> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!canRead())
        return report(message_);
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    Quote quote;
    QString reason;
    QSqlError failure;
    switch (readQuote(db, id, &quote, &reason, &failure)) {
    case Read::Ok:
        return quote;
    case Read::Missing:
        return report(describe(msg(MsgJournalQuoteMissing).arg(id)));
    case Read::Unreadable:
        return report(describe(msg(MsgJournalQuoteUnreadable).arg(id) + QStringLiteral(": ") + reason));
    case Read::Failed:
        break;
    }
    return report(fail(msg(MsgJournalQuoteUnreadable).arg(id), failure));
}

bool QuoteJournal::remove(const QList<qint64>& ids, std::vector<Quote>* removed, QString* error)
{
    opened();
    std::vector<Quote> taken;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const bool ok = write(
        msg(MsgJournalQuotesNotRemoved),
        [&]() -> std::optional<QSqlError> {
            for (qint64 id : ids) {
                QString reason;
                if (std::optional<Quote> quote = load(id, &reason))
                    taken.push_back(std::move(*quote));
                if (auto e = deleteQuote(db, id))
                    return e;
            }
            return std::nullopt;
        },
        error);
    if (ok && removed)
        *removed = std::move(taken);
    return ok;
}

std::vector<QuoteListRow> QuoteJournal::newestRows(int limit, QString* error)
{
    std::vector<QuoteListRow> rows;
    if (!canRead()) {
        if (error)
            *error = message_;
        return rows;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (auto e = readNewestRows(db, limit, &rows)) {
        if (error)
            *error = fail(msg(MsgJournalListUnreadable), *e);
    }
    return rows;
}

QuoteJournal::Source QuoteJournal::source()
{
    opened();
    Source source;
    source.driver = kDriver;
    source.databaseName = databaseName_;
    source.options = options_;
    source.path = path_;
    return source;
}

std::optional<std::vector<QuoteListRow>> QuoteJournal::readAllRows(
    const Source& source, QString* error, const std::atomic<bool>* cancel)
{
    const QString name = newConnectionName();
    std::optional<std::vector<QuoteListRow>> rows;
    QString reason;
    bool damage = false;
    const auto failedWith = [&](const QSqlError& e) {
        reason = failureReason(e);
        damage = damage || sqliteCode(e) == SqliteCorrupt || sqliteCode(e) == SqliteNotADb;
    };
    {
        QSqlDatabase db = addReadOnlyConnection(name, source.databaseName, source.options);
        if (!db.open()) {
            failedWith(db.lastError());
        } else {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (auto e = exec(
                    q, QStringLiteral("SELECT %1 FROM quotes ORDER BY created_ms DESC, id DESC").arg(listColumns()))) {
                failedWith(*e);
            } else {
                std::vector<QuoteListRow> all;
                bool stopped = false;
                while (q.next()) {
                    if ((all.size() & 1023) == 0 && cancel && cancel->load(std::memory_order_relaxed)) {
                        stopped = true;
                        break;
                    }
                    all.push_back(rowFromQuery(q));
                }
                if (q.lastError().isValid())
                    failedWith(q.lastError());
                else if (!stopped)
                    rows = std::move(all);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (damage)
        reportDamage(source.path);
    if (!reason.isEmpty() && error)
        *error = msg(MsgJournalFile)
                     .arg(QDir::toNativeSeparators(source.path),
                         msg(MsgJournalListUnreadable) + QStringLiteral(": ") + reason);
    return rows;
}

QStringList QuoteJournal::recentCustomers(int limit)
{
    QStringList customers;
    if (!canRead())
        return customers;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (exec(q,
            QStringLiteral("SELECT customer FROM quotes WHERE customer <> '' "
                           "ORDER BY created_ms DESC, id DESC LIMIT 2000")))
        return customers;
    QSet<QString> seen;
    while (q.next() && customers.size() < limit) {
        const QString c = q.value(0).toString();
        if (!seen.contains(c)) {
            seen.insert(c);
            customers << c;
        }
    }
    return customers;
}

std::optional<QStringList> QuoteJournal::knownIdentities(QString* error)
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
            *error = fail(msg(MsgJournalListUnreadable), *e);
        return std::nullopt;
    }
    return ids;
}

qint64 QuoteJournal::dataVersion()
{
    if (!canRead())
        return -1;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    if (exec(q, QStringLiteral("PRAGMA data_version")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

QuoteJournal::Recovery QuoteJournal::saveRecoveredCopy(
    const Source& source, const QString& target, const std::atomic<bool>* cancel)
{
    Recovery r;
    const QString from = QDir::toNativeSeparators(source.path);
    const QString to = QDir::toNativeSeparators(target);
    if (QFileInfo::exists(target)) {
        r.message = msg(MsgJournalRecoveryTargetExists).arg(to);
        return r;
    }
    const QString name = newConnectionName();
    {
        QSqlDatabase db = addReadOnlyConnection(name, source.databaseName, source.options);
        if (!db.open()) {
            r.message = msg(MsgJournalFile).arg(from, msg(MsgJournalUnreadable).arg(failureReason(db.lastError())));
        } else {
            // The numbers of the quotes, from every structure that lists
            // them, each read until damage stops it: the table from both
            // ends, the time index, the documents.
            std::set<qint64> ids;
            for (const char* sql :
                { "SELECT id FROM quotes ORDER BY id", "SELECT id FROM quotes ORDER BY id DESC",
                    "SELECT id FROM quotes INDEXED BY quotes_by_time ORDER BY created_ms",
                    "SELECT id FROM quotes INDEXED BY quotes_by_time ORDER BY created_ms DESC",
                    "SELECT id FROM quote_documents ORDER BY id", "SELECT id FROM quote_documents ORDER BY id DESC" }) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (!exec(q, QString::fromLatin1(sql)))
                    while (q.next())
                        ids.insert(q.value(0).toLongLong());
            }
            qint64 lastNumber = 0;
            {
                QSqlQuery q(db);
                if (!exec(q, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'quotes'")) && q.next())
                    lastNumber = q.value(0).toLongLong();
            }
            // A damaged index page read as cells gives numbers never handed
            // out: past the last number given, they are no quotes at all.
            if (lastNumber > 0)
                ids.erase(ids.upper_bound(lastNumber), ids.end());
            ids.erase(ids.begin(), ids.upper_bound(0));
            lastNumber = std::max(lastNumber, ids.empty() ? 0 : *ids.rbegin());
            bool stopped = false;
            {
                QuoteJournal copy(target);
                if (!copy.canSave()) {
                    r.message = copy.message();
                } else {
                    std::vector<Quote> batch;
                    QString error;
                    const auto flush = [&] {
                        if (batch.empty() || !r.message.isEmpty())
                            return;
                        const qint64 n = qint64(batch.size());
                        if (copy.insert(batch, &error))
                            r.recovered += n;
                        else
                            r.message = error;
                        batch.clear();
                    };
                    for (qint64 id : ids) {
                        if (cancel && cancel->load(std::memory_order_relaxed)) {
                            stopped = true;
                            break;
                        }
                        Quote quote;
                        QString reason;
                        QSqlError failure;
                        if (readQuote(db, id, &quote, &reason, &failure) == Read::Ok)
                            batch.push_back(std::move(quote));
                        else
                            ++r.lost;
                        if (batch.size() >= 500)
                            flush();
                    }
                    flush();
                    // Numbers given out before are not given out again.
                    QSqlDatabase out = QSqlDatabase::database(copy.connection_, false);
                    if (r.message.isEmpty() && !stopped
                        && (exec(out,
                                QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = 'quotes'"),
                                { lastNumber })
                            || exec(out,
                                QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT 'quotes', ? WHERE NOT "
                                               "EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'quotes')"),
                                { lastNumber })))
                        r.message = copy.describe(msg(MsgJournalNumberingNotSaved));
                }
            }
            if (stopped || !r.message.isEmpty()) {
                for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
                    QFile::remove(target + suffix);
                if (stopped)
                    r.message = msg(MsgJournalRecoveryStopped);
            } else {
                r.written = true;
                r.message = msg(MsgJournalRecovered).arg(from, to).arg(r.recovered).arg(r.lost);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return r;
}

} // namespace kvorlan
