#include "support/test_server.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QVariant>

namespace kvorlan::test {
namespace {

// One statement on a connection of its own to database.
bool runOn(const QString& database, const QString& sql, QStringList* rows, QString* error)
{
    const QString name = QStringLiteral("kvorlan-test-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        const QUrl url(testServerAddress());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setUserName(QUrlQuery(url).queryItemValue(QStringLiteral("user")));
        db.setPassword(testServerPassword());
        db.setDatabaseName(database);
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            {
                QSqlQuery q(db);
                ok = q.exec(sql);
                if (!ok)
                    *error = q.lastError().text();
                while (ok && rows && q.next())
                    *rows << q.value(0).toString();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

QString testServerAddress() { return qEnvironmentVariable("KVORLAN_TEST_PG"); }
QString testServerPassword() { return qEnvironmentVariable("KVORLAN_TEST_PGPASSWORD"); }
QString testServerFolder() { return qEnvironmentVariable("KVORLAN_TEST_PG_DIR"); }
QString testServerAuthority() { return qEnvironmentVariable("KVORLAN_TEST_PG_CA"); }
QString testServerOtherAuthority() { return qEnvironmentVariable("KVORLAN_TEST_PG_OTHER_CA"); }

QString serverDatabaseAddress(const QString& database)
{
    QUrl url(testServerAddress());
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

QString keptServerDatabase(const QString& name, QString* error)
{
    if (testServerAddress().isEmpty()) {
        *error = QStringLiteral("KVORLAN_TEST_PG is not set: start the test server with "
                                "scripts/pg-test-server.sh start DIR and source DIR/env");
        return {};
    }
    qputenv("PGPASSWORD", testServerPassword().toUtf8());
    QStringList found;
    if (!runOn(QStringLiteral("postgres"),
            QStringLiteral("SELECT datname FROM pg_database WHERE datname = '%1'").arg(name), &found, error))
        return {};
    if (found.isEmpty()
        && !runOn(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name), nullptr, error))
        return {};
    return serverDatabaseAddress(name);
}

bool runInServerDatabase(const QString& name, const QString& sql, QString* error)
{
    return runOn(name, sql, nullptr, error);
}

TestDatabase::TestDatabase()
{
    if (testServerAddress().isEmpty()) {
        error_ = QStringLiteral("KVORLAN_TEST_PG is not set: start the test server with "
                                "scripts/pg-test-server.sh start DIR and source DIR/env");
        return;
    }
    qputenv("PGPASSWORD", testServerPassword().toUtf8());
    name_ = QStringLiteral("kvtest_") + QUuid::createUuid().toString(QUuid::Id128);
    if (!runOn(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name_), nullptr, &error_))
        return;
    address_ = serverDatabaseAddress(name_);
}

TestDatabase::~TestDatabase()
{
    if (!ok())
        return;
    QString ignored;
    runOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_), nullptr,
        &ignored);
}

bool TestDatabase::run(const QString& sql) { return runOn(name_, sql, nullptr, &error_); }

QStringList TestDatabase::column(const QString& sql)
{
    QStringList rows;
    runOn(name_, sql, &rows, &error_);
    return rows;
}

} // namespace kvorlan::test
