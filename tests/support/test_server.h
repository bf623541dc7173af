// The private PostgreSQL server the test command starts
// (scripts/pg-test-server.sh): its address and password come from the
// environment, and each test gets a database of its own on it.
#pragma once

#include <QString>

namespace kvorlan::test {

// KVORLAN_TEST_PG, KVORLAN_TEST_PGPASSWORD and KVORLAN_TEST_PG_DIR; empty
// when the server was not started.
QString testServerAddress();
QString testServerPassword();
QString testServerFolder();
// KVORLAN_TEST_PG_CA, the certificate of the throwaway authority that signed
// the server's certificate (for 127.0.0.1 only), and KVORLAN_TEST_PG_OTHER_CA,
// one of an authority that signed nothing the server has.
QString testServerAuthority();
QString testServerOtherAuthority();

// A new, empty database on the test server, dropped when this goes. address()
// is its URI (no password); error() says why there is none. The password is
// put into PGPASSWORD, where libpq looks for it.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool ok() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    const QString& name() const { return name_; }
    const QString& error() const { return error_; }
    // Runs one statement in the database as the server's owner; false with error() set.
    bool run(const QString& sql);
    // The first column of a query's rows, as texts.
    QStringList column(const QString& sql);

private:
    QString address_, name_, error_;
};

// A database of that name on the test server, made when it is not there yet
// and kept (for data that takes long to make, as the benchmarks' journal);
// its address, or empty with error set. The password is put into PGPASSWORD.
QString keptServerDatabase(const QString& name, QString* error);
// One statement in such a database as the server's owner (VACUUM included).
bool runInServerDatabase(const QString& name, const QString& sql, QString* error);

// The address of a database on the server with the given user and database name.
QString serverDatabaseAddress(const QString& database);

} // namespace kvorlan::test
