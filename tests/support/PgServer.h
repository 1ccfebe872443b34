// A private PostgreSQL server for the tests: initdb into a fresh temporary
// folder, the server listening on a Unix socket in that folder only (no TCP
// port), stopped and removed when the tests are done.
//
// One server serves a whole ctest run: the fixture test pg_server_start
// starts it and writes where it listens into a state file (named by the
// environment variable RACKBOOK_PG_SERVER), pg_server_stop stops and removes
// it, also when tests failed. A test program run on its own, without that
// variable, starts a server of its own at the first use and stops it when it
// exits.
//
// Run as root (as CI does), the server runs as the system user postgres (or
// nobody), which owns the folder: PostgreSQL refuses to run as root.
#pragma once

#include <libpq-fe.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pgtest {

// Where a running test server listens.
struct ServerAddress {
    std::string folder;    // the temporary folder: data, log and socket
    int port = 5432;       // names the socket file .s.PGSQL.<port>
    std::string superuser; // a role with every right, trusted on the socket
};

// The role that logs in with a password (scram-sha-256), for the tests of
// credentials; every other role is trusted on the socket.
extern const char* const kPasswordRole;         // "pwuser"
extern const char* const kPasswordRolePassword; // its password

// Starts a server in a new temporary folder; throws std::runtime_error with
// the cause (and the end of the server's log) when it cannot.
ServerAddress startServer();

// Stops the server and removes its folder; quiet when it is already gone.
void stopServer(const ServerAddress& address);

// The state file's text and back.
std::string describe(const ServerAddress& address);
std::optional<ServerAddress> readState(const std::string& stateFile);

// The server of this run: the shared one when RACKBOOK_PG_SERVER names a
// state file, else one started for this process (stopped at its exit).
const ServerAddress& server();

// A libpq connection URI for `database` on `address` as `user` (default: the
// superuser).
std::string uriFor(const ServerAddress& address, const std::string& database,
                   const std::string& user = "");

using Cell = std::optional<std::string>; // nullopt is NULL
using Row = std::vector<Cell>;
using Rows = std::vector<Row>;

// An open libpq connection; every failure throws std::runtime_error.
class Session {
public:
    explicit Session(const std::string& uri);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs one or more statements whose rows are not wanted.
    void exec(const std::string& sql);
    // Runs one query; every value as text (NULL as nullopt).
    Rows query(const std::string& sql);
    PGconn* handle() const { return connection_; }

private:
    PGconn* connection_;
};

// A fresh, empty database on the test server for one test, dropped (with any
// connection still open on it) when the object goes.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& name() const { return name_; }
    // postgresql:///NAME?host=FOLDER&port=PORT&user=SUPERUSER
    std::string uri() const;

    // Runs SQL straight on the database, bypassing the driver.
    void exec(const std::string& sql) const;
    Rows query(const std::string& sql) const;

private:
    std::string name_;
};

} // namespace pgtest
