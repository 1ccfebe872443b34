// What is the server's own: connecting by URI (refusals with the server's
// reason, credentials the libpq ways, the password never shown), text
// compared without regard to case, names resolved as Access resolves them,
// dates as the file gives them, and names made after the connection opened.
#include "DriverTestSupport.h"
#include "PgServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace drivertest;

namespace {

// The password of the role the login tests use; the refusal and trace checks search for it to show
// it never appears in a message or a trace.
const std::string kPassword = pgtest::kPasswordRolePassword;

// The URI of `database` on the test server with `userInfo` ("user" or
// "user:password") before the host part.
std::string uriWithUser(const std::string& database, const std::string& userInfo,
                        const std::string& parameters = "") {
    const pgtest::ServerAddress& server = pgtest::server();
    return "postgresql://" + userInfo + "@/" + database + "?host=" + server.folder +
           "&port=" + std::to_string(server.port) + parameters;
}

// Everything written to standard output and standard error while `body` runs.
template <typename Body> std::string capturedOutput(Body body) {
    // mkstemp rewrites the XXXXXX in place, so the path must be a writable array and not a pointer
    // to a literal.
    char path[] = "/tmp/mdblite-output-XXXXXX";
    const int file = mkstemp(path);
    // The original descriptors are kept so they can be put back after `body`, whatever it printed.
    const int savedOut = dup(STDOUT_FILENO);
    const int savedErr = dup(STDERR_FILENO);
    // Flushing first sends output buffered before the capture to the real streams, so it does not
    // land in the file.
    fflush(stdout);
    fflush(stderr);
    // Both streams share one file, so their output is interleaved in the order it was written.
    dup2(file, STDOUT_FILENO);
    dup2(file, STDERR_FILENO);
    // An ASSERT inside `body` returns only from the lambda, so the restore below still runs.
    body();
    // Flushing again pushes whatever `body` wrote through stdio into the file before the
    // descriptors are switched back.
    fflush(stdout);
    fflush(stderr);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    // The file is read back by its name once the descriptor is closed, then removed so no
    // temporary file is left behind.
    close(file);
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    unlink(path);
    return text.str();
}

// One refused connection: `name` becomes the test's name, `location` builds the URI from the
// test's database, and each of `fragments` must occur in the first diagnostic message.
struct RefusedServer {
    const char* name;
    // A captureless lambda converts to this function pointer, which is how the cases below supply
    // it.
    std::string (*location)(const pgtest::TestDatabase& db);
    std::vector<std::string> fragments; // in the message
};

class ServerRefusal : public ::testing::TestWithParam<RefusedServer> {};

// Each case must fail with SQL_ERROR and SQLSTATE 08001, keep the server's reason in the message,
// show no password (neither the right one nor the wrong one tried), and print nothing.
TEST_P(ServerRefusal, Fails08001WithTheServersReasonAndNoPassword) {
    // The database is made even for cases that ignore it, so each location can name a real
    // database on the running server.
    pgtest::TestDatabase db;
    const std::string location = GetParam().location(db);
    std::string message;
    // The open runs inside the capture, so anything the driver or libpq printed during the refusal
    // would show up in `output`.
    const std::string output = capturedOutput([&] {
        Connection connection;
        EXPECT_EQ(connection.open(location), SQL_ERROR);
        auto diags = connection.diagnostics();
        ASSERT_FALSE(diags.empty());
        EXPECT_EQ(diags[0].state, "08001");
        // The message is copied out because the diagnostics belong to the connection, which is
        // destroyed at the end of the lambda.
        message = diags[0].message;
    });
    for (const std::string& fragment : GetParam().fragments)
        EXPECT_NE(message.find(fragment), std::string::npos) << message;
    EXPECT_EQ(message.find(kPassword), std::string::npos) << message;
    EXPECT_EQ(message.find("wrong-Secret"), std::string::npos) << message;
    // An empty capture means the refusal reaches the caller only through the diagnostics.
    EXPECT_EQ(output, "");
}

// The last lambda names each instance after RefusedServer::name.
INSTANTIATE_TEST_SUITE_P(
    Driver, ServerRefusal,
    ::testing::Values(
        RefusedServer{"NoServer",
                      [](const pgtest::TestDatabase&) {
                          // No server listens in this folder; the expected message repeats the URI
                          // and the socket error "No such file".
                          return std::string("postgresql:///stock?host=/tmp/no-such-folder-9q");
                      },
                      {"postgresql:///stock?host=/tmp/no-such-folder-9q", "No such file"}},
        RefusedServer{"NoDatabase",
                      [](const pgtest::TestDatabase&) {
                          // The server is running but has no such database, so the refusal comes
                          // from the server itself.
                          return pgtest::uriFor(pgtest::server(), "no_such_database");
                      },
                      {"no_such_database", "does not exist"}},
        RefusedServer{"WrongPasswordInTheUri",
                      [](const pgtest::TestDatabase& db) {
                          // The wrong password sits in the user-info part; the message must show
                          // the URI with it masked as "pwuser:***".
                          return uriWithUser(db.name(), "pwuser:wrong-Secret");
                      },
                      {"postgresql://pwuser:***@/", "password authentication failed"}},
        RefusedServer{"WrongPasswordParameter",
                      [](const pgtest::TestDatabase& db) {
                          // The wrong password is given as a query parameter, which the message
                          // must show masked as "&password=***".
                          return uriWithUser(db.name(), "pwuser", "&password=wrong-Secret");
                      },
                      {"&password=***", "password authentication failed"}},
        RefusedServer{
            "NoPasswordGiven",
            [](const pgtest::TestDatabase& db) { return uriWithUser(db.name(), "pwuser"); },
            {"password"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each test logs in as the password role through SQLDriverConnect, by one of libpq's ways of
// supplying a password, and proves the login by reading a table.
class ServerLogin : public ::testing::Test {
protected:
    // Connects with `connectionString` and runs one statement.
    SQLRETURN connectAndRead(const std::string& connectionString) {
        Connection connection;
        // SQLDriverConnect takes a non-const SQLCHAR*, hence the copy.
        std::string text = connectionString;
        // SQL_NTS takes the length from the terminating NUL; SQL_DRIVER_NOPROMPT with no window
        // means missing information fails instead of prompting.
        SQLRETURN rc =
            SQLDriverConnect(connection.dbc(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                             SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        // On failure every diagnostic is reported as a test failure so the reason is visible, and
        // the caller's SQL_SUCCESS check fails on the returned code as well.
        if (!SQL_SUCCEEDED(rc)) {
            for (const DiagRecord& record : connection.diagnostics())
                ADD_FAILURE() << record.state << " " << record.message;
            return rc;
        }
        // The read succeeds only for a role holding the grant from SetUp, which confirms which
        // user actually logged in.
        Outcome outcome = run(connection, "SELECT count(*) FROM StockTable");
        SQLDisconnect(connection.dbc());
        EXPECT_TRUE(outcome.ok()) << outcome.state() << " " << outcome.message();
        // Returning the statement's code means SQL_SUCCESS only when both the connect and the read
        // succeeded.
        return outcome.rc;
    }

    void SetUp() override {
        // "StockTable" is quoted because the server keeps its mixed-case name.
        stock.exec(std::string("GRANT SELECT ON \"StockTable\" TO ") + pgtest::kPasswordRole);
    }

    // The leading semicolon ends the DBQ value; the trailing one lets more keywords such as UID
    // and PWD follow.
    static std::string driver() { return ";DRIVER={Microsoft Access Driver (*.mdb)};"; }

    StockDatabase stock{Backend::Server, {}};
    // Members initialise in declaration order, so `stock` exists before its name is read here.
    const std::string name = stock.serverName();
};

// The password is given in the URI's user info.
TEST_F(ServerLogin, APasswordInTheUriLogsIn) {
    EXPECT_EQ(connectAndRead("DBQ=" + uriWithUser(name, "pwuser:" + kPassword) + driver()),
              SQL_SUCCESS);
}

TEST_F(ServerLogin, UidAndPwdOfTheConnectionStringLogIn) {
    // The URI names a different user; success means UID and PWD from the connection string were
    // the credentials used.
    EXPECT_EQ(connectAndRead("DBQ=" + uriWithUser(name, "nobody-in-particular") + driver() +
                             "UID=pwuser;PWD=" + kPassword + ";"),
              SQL_SUCCESS);
}

TEST_F(ServerLogin, PgpasswordAndAPasswordFileLogIn) {
    const std::string dbq = "DBQ=" + uriWithUser(name, "pwuser") + driver();
    // The URI carries a user but no password, so the password can come only from the environment.
    setenv("PGPASSWORD", kPassword.c_str(), 1);
    EXPECT_EQ(connectAndRead(dbq), SQL_SUCCESS);
    // Unsetting it here makes the second half prove that the password file alone is enough.
    unsetenv("PGPASSWORD");

    TempFolder folder;
    const std::string passFile = folder.file("pgpass");
    // The libpq password file format is host:port:database:user:password, and * matches any value.
    writeFile(passFile, "*:*:*:pwuser:" + kPassword + "\n");
    // libpq ignores a password file that group or others can read, hence 0600.
    chmod(passFile.c_str(), 0600);
    setenv("PGPASSFILE", passFile.c_str(), 1);
    EXPECT_EQ(connectAndRead(dbq), SQL_SUCCESS);
    // Unset so that later tests do not inherit the password file.
    unsetenv("PGPASSFILE");
}

TEST_F(ServerLogin, TheTraceNamesNoPassword) {
    TempFolder folder;
    const std::string trace = folder.file("trace.log");
    // Set before both connections so that the successful login and the refused one are each
    // traced.
    setenv("MDBLITE_TRACE", trace.c_str(), 1);
    const std::string uri = uriWithUser(name, "pwuser:" + kPassword);
    EXPECT_EQ(connectAndRead("DBQ=" + uri + driver()), SQL_SUCCESS);
    Connection refused;
    EXPECT_EQ(refused.open(uriWithUser(name, "pwuser:wrong-Secret")), SQL_ERROR);
    unsetenv("MDBLITE_TRACE");
    std::ifstream in(trace);
    std::ostringstream text;
    text << in.rdbuf();
    // Finding the statement shows the trace was actually written, so the two absence checks below
    // are not passing on an empty file.
    EXPECT_NE(text.str().find("exec SELECT count(*) FROM StockTable"), std::string::npos);
    EXPECT_EQ(text.str().find(kPassword), std::string::npos);
    EXPECT_EQ(text.str().find("wrong-Secret"), std::string::npos);
}

TEST_F(ServerLogin, TlsParametersReachLibpq) {
    // libpq checks the value of sslmode (and uses TLS on TCP connections only,
    // so the test server's socket connects with any valid mode).
    Connection connection;
    // "sometimes" is not a valid sslmode, so libpq rejects it and its message names the parameter.
    EXPECT_EQ(connection.open(pgtest::uriFor(pgtest::server(), name) + "&sslmode=sometimes"),
              SQL_ERROR);
    ASSERT_FALSE(connection.diagnostics().empty());
    EXPECT_NE(connection.diagnostics()[0].message.find("sslmode"), std::string::npos)
        << connection.diagnostics()[0].message;
    // Both modes are valid; over the Unix socket no TLS is used, so each must connect and read.
    for (const char* mode : {"disable", "prefer"})
        EXPECT_EQ(connectAndRead("DBQ=" + pgtest::uriFor(pgtest::server(), name) +
                                 "&sslmode=" + mode + driver()),
                  SQL_SUCCESS)
            << mode;
}

class ServerDatabase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(connection.open(db.location()), SQL_SUCCESS); }

    std::vector<std::string> keys(const std::string& sql) {
        Outcome outcome = run(connection, sql);
        EXPECT_TRUE(outcome.ok()) << sql << ": " << outcome.state() << " " << outcome.message();
        return firstColumn(outcome.rows);
    }

    // "K12" and "k12" differ only in case, and "Émile" brings a non-ASCII letter into case
    // folding.
    StockDatabase db{Backend::Server,
                     {stockRow("R1", "B2", "P3", "2003-05-17 00:00:00", "Émile"),
                      stockRow("R1", "B2", "P4", "2009-01-02 13:30:00", "K12"),
                      stockRow("r2", "b1", "p1", "2008-12-21 00:00:00", "k12")}};
    Connection connection;
};

TEST_F(ServerDatabase, TextIsComparedWithoutRegardToCase) {
    // A lower-case literal finds the key stored in upper case.
    EXPECT_EQ(keys("SELECT Index_ID FROM StockTable WHERE Index_ID='r1_b2_p3'"),
              (std::vector<std::string>{"R1_B2_P3"}));
    // 'ÉMILE' matches 'Émile', so case folding covers letters beyond ASCII.
    EXPECT_EQ(keys("SELECT Index_ID FROM StockTable WHERE Strain='ÉMILE'"),
              (std::vector<std::string>{"R1_B2_P3"}));
    EXPECT_EQ(keys("SELECT Index_ID FROM StockTable WHERE Rack IN ('R2') ORDER BY Index_ID"),
              (std::vector<std::string>{"r2_b1_p1"}));
    EXPECT_EQ(keys("SELECT Index_ID FROM StockTable WHERE Strain LIKE '%émi%'"),
              (std::vector<std::string>{"R1_B2_P3"}));
    // The strains are Émile, K12 and k12; K12 and k12 count as one value, giving 2.
    EXPECT_EQ(keys("SELECT count(*) FROM (SELECT DISTINCT Strain FROM StockTable) AS s"),
              (std::vector<std::string>{"2"}));
}

// 'r1_B2_p3' differs from the existing key R1_B2_P3 only in case, so the insert must fail with
// 23000 and leave the 3 rows as they were.
TEST_F(ServerDatabase, AKeyThatDiffersOnlyInCaseIsTheSamePlace) {
    Outcome outcome = run(connection, "INSERT INTO StockTable (Index_ID, Rack, Box, Position) "
                                      "VALUES ('r1_B2_p3', 'r1', 'B2', 'p3')");
    EXPECT_EQ(outcome.state(), "23000") << outcome.message();
    // The row count is read directly on the server, bypassing the driver.
    EXPECT_EQ(db.query("SELECT count(*) FROM \"StockTable\""), (Rows{{"3"}}));
}

TEST_F(ServerDatabase, NamesResolveWithoutRegardToCase) {
    // Bracketed and bare names in any case resolve to the stored columns and table.
    EXPECT_EQ(keys("SELECT [index_id], RACK FROM stocktable WHERE [POSITION]='P4'"),
              (std::vector<std::string>{"R1_B2_P4"}));
    // Only success is checked for this alias form with names in other cases.
    Outcome outcome = run(connection, "SELECT index_id AS Key FROM STOCKTABLE WHERE rack='r2'");
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    Statement statement(connection);
    ASSERT_EQ(statement.execute("SELECT [index_id], Dates_ID AS Stored FROM stocktable"),
              SQL_SUCCESS);
    SQLCHAR name[64];
    SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    ASSERT_EQ(SQLDescribeCol(statement.handle(), 1, name, sizeof name, &length, &type, &size,
                             &digits, &nullable),
              SQL_SUCCESS);
    // The column is described with its stored spelling "Index_ID", not the spelling the query
    // used.
    EXPECT_STREQ(reinterpret_cast<char*>(name), "Index_ID");
    EXPECT_EQ(type, SQL_VARCHAR);
    EXPECT_EQ(nullable, SQL_NO_NULLS);
    ASSERT_EQ(SQLDescribeCol(statement.handle(), 2, name, sizeof name, &length, &type, &size,
                             &digits, &nullable),
              SQL_SUCCESS);
    // An alias keeps the spelling it was given in the query.
    EXPECT_STREQ(reinterpret_cast<char*>(name), "Stored");
    EXPECT_EQ(type, SQL_TYPE_TIMESTAMP);
}

TEST_F(ServerDatabase, DatesReadAsTheFileGivesThem) {
    // Dates are read as text in the form "yyyy-mm-dd hh:mm:ss".
    EXPECT_EQ(keys("SELECT MIN(Dates_ID) FROM StockTable"),
              (std::vector<std::string>{"2003-05-17 00:00:00"}));
    EXPECT_EQ(keys("SELECT MAX(Dates_ID) FROM StockTable"),
              (std::vector<std::string>{"2009-01-02 13:30:00"}));
    Statement statement(connection);
    ASSERT_EQ(statement.execute("SELECT Dates_ID FROM StockTable WHERE Index_ID='R1_B2_P4'"),
              SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
    SQL_TIMESTAMP_STRUCT stamp{};
    SQLLEN indicator = 0;
    // The same value read as a timestamp struct must carry its time of day, 13:30.
    ASSERT_EQ(
        SQLGetData(statement.handle(), 1, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp, &indicator),
        SQL_SUCCESS);
    EXPECT_EQ(stamp.year, 2009);
    EXPECT_EQ(stamp.hour, 13);
    EXPECT_EQ(stamp.minute, 30);
}

// The table is made on another connection after this one opened, and must be found without
// reconnecting.
TEST_F(ServerDatabase, ATableMadeByAnotherConnectionIsFoundAtOnce) {
    ASSERT_EQ(keys("SELECT count(*) FROM StockTable"), (std::vector<std::string>{"3"}));
    // The quoted names make mixed-case identifiers, which the lower-case names in the query below
    // must still resolve.
    db.exec("CREATE TABLE \"Freezers\" (\"Name\" varchar, \"Shelves\" integer); "
            "INSERT INTO \"Freezers\" VALUES ('Minus80', 5)");
    EXPECT_EQ(keys("SELECT name FROM freezers WHERE shelves = 5"),
              (std::vector<std::string>{"Minus80"}));
}

TEST_F(ServerDatabase, TablesMadeThroughTheDriverKeepTheirNamesAndTypes) {
    ASSERT_TRUE(run(connection, "CREATE TABLE Freezers (Name TEXT(40), Notes MEMO, Shelves LONG, "
                                "Checked DATETIME, Working YESNO)")
                    .ok());
    // '007' in a MEMO keeps its leading zeros as text; #...# is the Access date literal.
    ASSERT_TRUE(run(connection, "INSERT INTO Freezers (Name, Notes, Shelves, Checked, Working) "
                                "VALUES ('Minus80', '007', 5, #2008-12-21 14:30#, TRUE)")
                    .ok());
    Outcome outcome = run(connection, "SELECT * FROM freezers WHERE name='MINUS80'");
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    // YESNO reads back as "1", and the date gains seconds.
    EXPECT_EQ(outcome.rows, (Rows{{"Minus80", "007", "5", "2008-12-21 14:30:00", "1"}}));

    Statement statement(connection);
    SQLCHAR table[] = "Freezers";
    ASSERT_EQ(SQLColumns(statement.handle(), nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    char name[64];
    SQLINTEGER type = 0;
    SQLLEN i1 = 0, i2 = 0;
    // In the SQLColumns result set, column 4 is COLUMN_NAME and column 5 is DATA_TYPE.
    SQLBindCol(statement.handle(), 4, SQL_C_CHAR, name, sizeof name, &i1);
    SQLBindCol(statement.handle(), 5, SQL_C_LONG, &type, 0, &i2);
    std::vector<std::pair<std::string, SQLINTEGER>> columns;
    // Each fetch refills the bound buffers; the loop stops at SQL_NO_DATA or on any error.
    while (SQL_SUCCEEDED(SQLFetch(statement.handle())))
        columns.emplace_back(name, type);
    // The columns come back in creation order, each Access type mapped to its ODBC type: TEXT to
    // VARCHAR, MEMO to LONGVARCHAR, LONG to INTEGER, DATETIME to TIMESTAMP and YESNO to BIT.
    EXPECT_EQ(columns,
              (std::vector<std::pair<std::string, SQLINTEGER>>{{"Name", SQL_VARCHAR},
                                                               {"Notes", SQL_LONGVARCHAR},
                                                               {"Shelves", SQL_INTEGER},
                                                               {"Checked", SQL_TYPE_TIMESTAMP},
                                                               {"Working", SQL_BIT}}));
}

TEST_F(ServerDatabase, LikePatternsHaveNoEscapeCharacter) {
    ASSERT_TRUE(run(connection, "UPDATE StockTable SET Comments='50% glycerol \\ PBS' WHERE "
                                "Index_ID='R1_B2_P3'")
                    .ok());
    // The backslash is an ordinary character here, so the pattern asks for "50\" and does not
    // match "50%".
    EXPECT_EQ(keys("SELECT Index_ID FROM StockTable WHERE Comments LIKE '%50\\%%'"),
              std::vector<std::string>{});
    // The literal backslash before " PBS" matches the backslash in the text.
    EXPECT_EQ(keys("SELECT Index_ID FROM StockTable WHERE Comments LIKE '%\\ PBS'"),
              (std::vector<std::string>{"R1_B2_P3"}));
    // NOT LIKE is not true when Comments is NULL, so the IS NULL test is what brings in any row
    // without a comment.
    EXPECT_EQ(keys("SELECT Index_ID FROM StockTable WHERE Comments NOT LIKE '%GLYCEROL%' OR "
                   "Comments IS NULL ORDER BY Index_ID"),
              (std::vector<std::string>{"R1_B2_P4", "r2_b1_p1"}));
}

TEST_F(ServerDatabase, ParametersTopAndAccessFormsReachTheServer) {
    Statement statement(connection);
    std::string sql = "SELECT TOP 1 Index_ID FROM StockTable WHERE Rack = ? AND Dates_ID > ? "
                      "ORDER BY Dates_ID DESC";
    ASSERT_EQ(SQLPrepare(statement.handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS),
              SQL_SUCCESS);
    SQLSMALLINT parameters = 0;
    ASSERT_EQ(SQLNumParams(statement.handle(), &parameters), SQL_SUCCESS);
    // Two ? markers are counted right after the prepare.
    EXPECT_EQ(parameters, 2);
    char rack[] = "r1";
    // The fields are in order year, month, day, hour, minute, second and fraction.
    SQL_TIMESTAMP_STRUCT after{2000, 1, 1, 0, 0, 0, 0};
    SQLLEN rackLength = SQL_NTS, afterLength = sizeof after;
    ASSERT_EQ(SQLBindParameter(statement.handle(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10,
                               0, rack, sizeof rack, &rackLength),
              SQL_SUCCESS);
    // A column size of 19 is the length of "yyyy-mm-dd hh:mm:ss".
    ASSERT_EQ(SQLBindParameter(statement.handle(), 2, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                               SQL_TYPE_TIMESTAMP, 19, 0, &after, sizeof after, &afterLength),
              SQL_SUCCESS);
    SQLSMALLINT columns = 0;
    // The column count must already be known after the prepare, before the statement has run.
    ASSERT_EQ(SQLNumResultCols(statement.handle(), &columns), SQL_SUCCESS); // before it runs
    EXPECT_EQ(columns, 1);
    // 'r1' matches R1 without regard to case; of R1_B2_P3 (2003) and R1_B2_P4 (2009), DESC with
    // TOP 1 keeps only R1_B2_P4.
    ASSERT_EQ(SQLExecute(statement.handle()), SQL_SUCCESS);
    char key[64];
    SQLLEN keyLength = 0;
    ASSERT_EQ(SQLBindCol(statement.handle(), 1, SQL_C_CHAR, key, sizeof key, &keyLength),
              SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
    EXPECT_STREQ(key, "R1_B2_P4");
    EXPECT_EQ(SQLFetch(statement.handle()), SQL_NO_DATA);

    // DELETE * and a double-quoted string are Access forms; "k12" matches both K12 and k12, so 2
    // rows go.
    Outcome removed = run(connection, "DELETE * FROM StockTable WHERE Strain = \"k12\"");
    ASSERT_TRUE(removed.ok()) << removed.message();
    EXPECT_EQ(removed.rowCount, 2);
}

// CURRENCY and DECIMAL made through the driver are numeric on a server:
// exact through insert, sums, arithmetic and comparison, read with their scale
// and described with their precision and scale.
TEST_F(ServerDatabase, ExactNumbersStayExact) {
    ASSERT_TRUE(run(connection, "CREATE TABLE Prices (Item TEXT(20) PRIMARY KEY, Price CURRENCY, "
                                "Amount DECIMAL(10,2))")
                    .ok());
    std::string values;
    for (int i = 0; i < 10; ++i)
        values += (i ? ", ('i" : "('i") + std::to_string(i) + "', 0.1, 0.1)";
    ASSERT_TRUE(run(connection, "INSERT INTO Prices (Item, Price, Amount) VALUES " + values).ok());
    // Ten exact 0.1 values add up to exactly 1, so the comparison is true and reads as "1".
    EXPECT_EQ(keys("SELECT Sum(Price) = 1 FROM Prices"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(keys("SELECT Count(*) FROM Prices WHERE Price * 3 = 0.3 AND Amount + 0.2 = 0.3"),
              (std::vector<std::string>{"10"}));
    // The average keeps CURRENCY's four decimal places.
    EXPECT_EQ(keys("SELECT Avg(Price) FROM Prices"), (std::vector<std::string>{"0.1000"}));
    // 'I0' finds 'i0' without regard to case; each value is read with its own column's scale.
    Outcome texts = run(connection, "SELECT Price, Amount FROM Prices WHERE Item = 'I0'");
    ASSERT_TRUE(texts.ok()) << texts.message();
    EXPECT_EQ(texts.rows, (Rows{{"0.1000", "0.10"}}));
    // 123456789 needs 9 digits before the point, but DECIMAL(10,2) allows 8, so the insert fails
    // with 22003.
    EXPECT_EQ(run(connection, "INSERT INTO Prices (Item, Amount) VALUES ('x', 123456789)").state(),
              "22003");

    Statement statement(connection);
    ASSERT_TRUE(SQL_SUCCEEDED(statement.execute("SELECT Price, Amount FROM Prices")));
    // CURRENCY is expected as precision 19 and scale 4; DECIMAL(10,2) as 10 and 2.
    const std::pair<SQLULEN, SQLSMALLINT> expected[] = {{19, 4}, {10, 2}};
    for (SQLUSMALLINT c = 1; c <= 2; ++c) {
        SQLSMALLINT type = 0, scale = 0;
        SQLULEN size = 0;
        ASSERT_EQ(SQLDescribeCol(statement.handle(), c, nullptr, 0, nullptr, &type, &size, &scale,
                                 nullptr),
                  SQL_SUCCESS);
        EXPECT_EQ(type, c == 1 ? SQL_NUMERIC : SQL_DECIMAL) << c; // CURRENCY as on a file
        EXPECT_EQ(size, expected[c - 1].first) << c;
        EXPECT_EQ(scale, expected[c - 1].second) << c;
    }
    ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
    // val holds the scaled integer in little-endian bytes.
    SQL_NUMERIC_STRUCT numeric{};
    SQLLEN indicator = 0;
    ASSERT_EQ(
        SQLGetData(statement.handle(), 1, SQL_C_NUMERIC, &numeric, sizeof numeric, &indicator),
        SQL_SUCCESS);
    EXPECT_EQ(numeric.scale, 4);
    // 0.1000 at scale 4 is 1000, which is 0xE8 in the low byte and 0x03 in the next.
    EXPECT_EQ(numeric.val[0] | (numeric.val[1] << 8), 1000); // 0.1000
}

TEST_F(ServerDatabase, AConnectionLostLaterIsACommunicationFailure) {
    ASSERT_EQ(keys("SELECT count(*) FROM StockTable"), (std::vector<std::string>{"3"}));
    // This ends every other session on this database, the driver's included, while db's own
    // session stays connected.
    db.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
            "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    Outcome outcome = run(connection, "SELECT count(*) FROM StockTable");
    EXPECT_EQ(outcome.rc, SQL_ERROR);
    // The lost link is reported as 08S01, and the message names the database location.
    EXPECT_EQ(outcome.state(), "08S01") << outcome.message();
    EXPECT_NE(outcome.message().find(db.location()), std::string::npos) << outcome.message();
    // Starting at FALSE shows that the driver itself reports the connection as dead.
    SQLUINTEGER dead = SQL_CD_FALSE;
    ASSERT_EQ(SQLGetConnectAttr(connection.dbc(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(dead, static_cast<SQLUINTEGER>(SQL_CD_TRUE));
}

TEST_F(ServerDatabase, InfoNamesTheServer) {
    char name[64];
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQLGetInfo(connection.dbc(), SQL_DBMS_NAME, name, sizeof name, &length), SQL_SUCCESS);
    EXPECT_STREQ(name, "mdblite (PostgreSQL)");
    ASSERT_EQ(SQLGetInfo(connection.dbc(), SQL_DATABASE_NAME, name, sizeof name, &length),
              SQL_SUCCESS);
    // The database name must be the part of the location between "/" and "?".
    EXPECT_NE(db.location().find(std::string("/") + name + "?"), std::string::npos) << name;
}

} // namespace
