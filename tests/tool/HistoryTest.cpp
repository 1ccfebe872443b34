// The history of StockTable on a file and on a server, from one table of
// cases: changes written through the unixODBC driver manager and the
// project's driver are kept with the writer's name, in the same transaction;
// changes made around the driver (the plain sqlite3 shell, straight SQL on
// the server) are kept without one; rackbook-db lists, restores and prunes.
#include "history/History.h"
#include "OdbcHandle.h"
#include "PgServer.h"
#include "StockHistory.h"
#include "TempFolder.h"
#include "ToolPlaces.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace rackbook::test;
using namespace testsupport;

namespace {

// A connection through the driver manager, as the program opens one.
class Odbc {
public:
    // The environment handle is made first and gets ODBC 3 set in prepareEnvironment before the
    // connection handle is allocated from it, as the driver manager requires. This relies on env_
    // being declared before dbc_, since members are built in declaration order.
    explicit Odbc(const std::string& location)
        : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE), dbc_(SQL_HANDLE_DBC, prepareEnvironment()) {
        // The connection string names the database by DBQ, as the place gives its location, and
        // names the driver; SQL_DRIVER_NOPROMPT keeps the driver from asking for anything.
        std::string text = "DBQ=" + location + ";DRIVER={Microsoft Access Driver (*.mdb)};";
        SQLRETURN rc =
            SQLDriverConnect(dbc_.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        // A failed connect is recorded as a test failure rather than thrown, so the object still
        // exists and each later statement fails with its own diagnostics.
        if (!SQL_SUCCEEDED(rc))
            ADD_FAILURE() << "connect: " << diagnostics(SQL_HANDLE_DBC, dbc_.get());
        connected_ = SQL_SUCCEEDED(rc);
    }
    // Only a connection that was made is disconnected. The members are destroyed after this, dbc_
    // before env_, the reverse of their declaration.
    ~Odbc() {
        if (connected_)
            SQLDisconnect(dbc_.get());
    }
    Odbc(const Odbc&) = delete;
    Odbc& operator=(const Odbc&) = delete;

    // Runs a change; returns the rows it changed, or -2 when it failed.
    SQLLEN change(const std::string& sql, std::string* error = nullptr) {
        // Each call gets a statement handle of its own, so the results of one statement are not
        // read by the next.
        OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
        // The SQL is copied because SQLExecDirect takes a non-const SQLCHAR pointer.
        std::string text = sql;
        SQLRETURN rc = SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        if (!SQL_SUCCEEDED(rc)) {
            if (error)
                *error = diagnostics(SQL_HANDLE_STMT, stmt.get());
            // This returns -2 rather than -1 because SQLRowCount itself may report -1 when a count
            // is unknown; the tests expect -2 for a refused statement.
            return -2;
        }
        // The value stays -1 if the driver gives no count.
        SQLLEN rows = -1;
        SQLRowCount(stmt.get(), &rows);
        return rows;
    }

    // The first value of the first row of a query, as text.
    std::optional<std::string> value(const std::string& sql) {
        OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
        std::string text = sql;
        // A failed query is a test failure, while no row or a NULL value is simply no value.
        if (!SQL_SUCCEEDED(
                SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
            ADD_FAILURE() << sql << ": " << diagnostics(SQL_HANDLE_STMT, stmt.get());
            return std::nullopt;
        }
        // 64 bytes hold the counters read here; a longer value comes back cut short by SQLGetData.
        char buffer[64] = {};
        SQLLEN indicator = 0;
        if (!SQL_SUCCEEDED(SQLFetch(stmt.get())) ||
            !SQL_SUCCEEDED(
                SQLGetData(stmt.get(), 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator)) ||
            indicator == SQL_NULL_DATA)
            return std::nullopt;
        return std::string(buffer);
    }

    // Turns autocommit off. From then on, changes wait for end(), which commits or rolls back, and
    // the connection stays in manual mode.
    void manualCommit() {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(
            dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
    }
    void end(bool commit) {
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), commit ? SQL_COMMIT : SQL_ROLLBACK)));
    }

private:
    // This is called from dbc_'s initializer, so env_ must already exist. It returns the
    // environment that the connection handle is allocated under.
    SQLHANDLE prepareEnvironment() {
        SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                      0);
        return env_.get();
    }

    OdbcHandle env_;
    OdbcHandle dbc_;
    // Set only by a successful connect, and read by the destructor.
    bool connected_ = false;
};

// Rows of this query are indexed as 0 Kind, 1 KeyBefore, 2 KeyAfter, 3 ChangedBy, 4 RecordBefore
// and 5 RecordAfter. Ordering by History_ID lists entries in the order they were written.
const char* const kHistory =
    "SELECT \"Kind\", \"KeyBefore\", \"KeyAfter\", \"ChangedBy\", \"RecordBefore\", "
    "\"RecordAfter\" FROM \"StockHistory\" ORDER BY \"History_ID\"";

// A field of a kept record as a text ("NULL" for NULL).
std::string field(const std::optional<std::string>& json, const std::string& name) {
    // Gives distinct texts for a missing record, a missing field and NULL, so an expectation
    // cannot pass on the wrong one.
    if (!json)
        return "(no record)";
    // parseRecord throws ToolError on a malformed record, which fails the test.
    for (const auto& [fieldName, value] : rackbook::parseRecord(*json))
        if (fieldName == name)
            return value.type == rackbook::KeptValue::Type::Null ? "NULL" : value.text;
    return "(no field)";
}

// Each test runs twice, once against a file and once against a server, as the parameter chooses.
class History : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // Makes a fresh place and creates the database in it with the tool itself. The tests
        // expect the created table to hold one record, 1_1_1, with Strain "dummy item" and
        // Comments NULL.
        place_ = makePlace(GetParam() == "file");
        ASSERT_EQ(runInProcess({"create", location()}).status, 0);
    }
    std::string location() const { return place_->location(); }
    Place& place() { return *place_; }
    std::vector<Row> history() { return place_->rows(kHistory); }
    RunResult tool(const std::vector<std::string>& args) { return runInProcess(args); }

    std::unique_ptr<Place> place_;
};

// This is the name the history must keep in ChangedBy for writes through the driver and through
// the tool, read once for every test.
const std::string kWho = mdblite::history::currentWho();

TEST_P(History, EveryChangeThroughTheDriverIsKeptWithItsWriter) {
    {
        Odbc odbc(location());
        EXPECT_EQ(odbc.change("INSERT INTO StockTable (Index_ID, Rack, Box, Position, Strain) "
                              "VALUES ('1_1_2', '1', '1', '2', 'E. coli K12')"),
                  1);
        EXPECT_EQ(odbc.change("UPDATE StockTable SET Strain = 'B. subtilis' "
                              "WHERE Index_ID = '1_1_2'"),
                  1);
        EXPECT_EQ(odbc.change("UPDATE StockTable SET Index_ID = '2_1_1', Rack = '2', "
                              "Position = '1' WHERE Index_ID = '1_1_2'"),
                  1);
        // One statement, two records: two entries; the row count is the
        // statement's own, not the history's.
        EXPECT_EQ(odbc.change("UPDATE StockTable SET Comments = 'checked'"), 2);
        // A save that changes nothing is no change.
        EXPECT_EQ(odbc.change("UPDATE StockTable SET Strain = 'B. subtilis' "
                              "WHERE Index_ID = '2_1_1'"),
                  1);
        EXPECT_EQ(odbc.change("DELETE FROM StockTable WHERE Index_ID = '2_1_1'"), 1);
    }
    const auto rows = history();
    // There are six entries. The Comments update touches 1_1_1 and 2_1_1 and makes two. The update
    // that sets Strain to what it already was makes none, although it still reports one row.
    ASSERT_EQ(rows.size(), 6u);
    struct Expected {
        const char* kind;
        std::optional<std::string> before;
        std::optional<std::string> after;
    };
    const Expected expected[] = {
        {"INSERT", std::nullopt, "1_1_2"}, {"UPDATE", "1_1_2", "1_1_2"},
        {"UPDATE", "1_1_2", "2_1_1"},      {"UPDATE", "1_1_1", "1_1_1"},
        {"UPDATE", "2_1_1", "2_1_1"},      {"DELETE", "2_1_1", std::nullopt}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i][0], expected[i].kind);
        EXPECT_EQ(rows[i][1], expected[i].before);
        EXPECT_EQ(rows[i][2], expected[i].after);
        EXPECT_EQ(rows[i][3], kWho);
    }
    // Each entry keeps the record before and after: the insert has only an after, and the first
    // update shows the Strain it replaced.
    EXPECT_EQ(field(rows[0][5], "Strain"), "E. coli K12");
    EXPECT_EQ(field(rows[1][4], "Strain"), "E. coli K12");
    EXPECT_EQ(field(rows[1][5], "Strain"), "B. subtilis");
    EXPECT_EQ(field(rows[2][5], "Position"), "1");
    // Comments was NULL in the record that create made, and it shows as "NULL".
    EXPECT_EQ(field(rows[3][4], "Comments"), "NULL");
    EXPECT_EQ(field(rows[3][5], "Comments"), "checked");
    EXPECT_EQ(field(rows[5][4], "Comments"), "checked");
    EXPECT_EQ(rows[5][5], std::nullopt);
    if (GetParam() == "file") {
        // On a file, the table that carries the writer's name holds nothing once the connection is
        // gone.
        EXPECT_TRUE(place().rows("SELECT * FROM StockHistoryWho").empty())
            << "the writer's name is never committed";
    }
}

// The change counter beside the history rises with every statement that
// changed a record, in the writer's transaction, and with nothing else; any
// ODBC client reads it with a plain SELECT.
TEST_P(History, TheChangeCounterRisesWithEveryChange) {
    const bool file = GetParam() == "file";
    Odbc odbc(location());
    // value() throws if the counter is NULL or missing, which ends the test with an error.
    auto counter = [&] {
        return std::stoll(odbc.value("SELECT Changes FROM StockChanges").value());
    };
    // A file counts each changed record, a server each statement that changed any. The Comments
    // update over two records therefore adds 2 on a file and 1 on a server.
    struct Step {
        const char* sql;
        long long fileRise;   // one per changed record
        long long serverRise; // one per statement that changed any
    };
    const Step steps[] = {
        {"INSERT INTO StockTable (Index_ID, Rack, Box, Position) VALUES ('1_1_2', '1', '1', '2')",
         1, 1},
        {"UPDATE StockTable SET Strain = 'x' WHERE Index_ID = '1_1_2'", 1, 1},
        {"UPDATE StockTable SET Strain = 'x' WHERE Index_ID = '1_1_2'", 0, 0}, // changes nothing
        {"UPDATE StockTable SET Strain = 'X' WHERE Index_ID = '1_1_2'", 1, 1}, // case is a change
        {"UPDATE StockTable SET Comments = 'both'", 2, 1},
        {"UPDATE StockTable SET Comments = 'none' WHERE Index_ID = 'no such'", 0, 0},
        {"DELETE FROM StockTable WHERE Index_ID = '1_1_2'", 1, 1},
    };
    long long expected = counter();
    EXPECT_EQ(expected, 0) << "a new database starts at 0";
    // After each statement the counter must equal the running sum, so a miscount shows at the step
    // where it happened.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sql);
        EXPECT_GE(odbc.change(step.sql), 0);
        expected += file ? step.fileRise : step.serverRise;
        EXPECT_EQ(counter(), expected);
    }
    // Around the driver too.
    place().around("UPDATE \"StockTable\" SET \"Strain\" = 'by hand'");
    EXPECT_EQ(counter(), ++expected);
    // A failed statement and a rolled-back change count nothing.
    EXPECT_EQ(odbc.change("INSERT INTO StockTable (Index_ID) VALUES ('1_1_1')"), -2);
    EXPECT_EQ(counter(), expected);
    odbc.manualCommit();
    EXPECT_EQ(odbc.change("UPDATE StockTable SET Strain = 'rolled back'"), 1);
    odbc.end(false);
    EXPECT_EQ(counter(), expected);
    // Commits the now empty transaction, so the connection ends with none open.
    odbc.end(true);
}

TEST_P(History, EveryWayOfMakingADatabaseKeepsItsHistoryFromTheStart) {
    const bool file = GetParam() == "file";
    const std::unique_ptr<Place> demo = makePlace(file);
    // A database made by demo, and one copied from it, both start with no entries. Deleting their
    // five records then gives five entries, so their history is live from the start.
    ASSERT_EQ(tool({"demo", demo->location(), "--records", "5"}).status, 0);
    const std::unique_ptr<Place> copy = makePlace(file);
    ASSERT_EQ(tool({"copy", demo->location(), copy->location()}).status, 0);
    for (Place* made : {demo.get(), copy.get()}) {
        EXPECT_TRUE(made->rows(kHistory).empty()) << "the first records are no changes";
        Odbc odbc(made->location());
        EXPECT_EQ(odbc.change("DELETE FROM StockTable"), 5);
        EXPECT_EQ(made->rows(kHistory).size(), 5u);
    }

    // An import into an existing database keeps every record it adds.
    TempFolder folder;
    // Two rows with empty fields, the second with an empty Dates_ID; import-csv adds both to the
    // fixture's database.
    const std::string csv = folder.file("more.csv");
    {
        std::ofstream out(csv);
        out << "Index_ID,Rack,Box,Position,Strain,Plasmid,Subunit,Mutation,Antibiotic,Dates_ID,"
               "Comments\n2_2_1,2,2,1,A,,,,,2024-01-02,\n2_2_2,2,2,2,B,,,,,,\n";
    }
    RunResult imported = tool({"import-csv", location(), csv});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The fixture's own database had no entries before, so these two are the import's, each an
    // INSERT with the writer's name.
    const auto rows = history();
    ASSERT_EQ(rows.size(), 2u);
    for (const Row& row : rows) {
        EXPECT_EQ(row[0], "INSERT");
        EXPECT_EQ(row[3], kWho);
    }
    if (GetParam() == "file") {
        EXPECT_TRUE(place().rows("SELECT * FROM StockHistoryWho").empty());
    }
}

TEST_P(History, AChangeAndItsEntryStandOrFallTogether) {
    Odbc odbc(location());
    odbc.manualCommit();
    // Rolled back, the update leaves no entry.
    EXPECT_EQ(odbc.change("UPDATE StockTable SET Strain = 'rolled back'"), 1);
    odbc.end(false);
    EXPECT_TRUE(history().empty());

    std::string error;
    // Refused because 1_1_1 exists; the same transaction then takes the next update, and the
    // commit keeps only that one entry.
    EXPECT_EQ(odbc.change("INSERT INTO StockTable (Index_ID) VALUES ('1_1_1')", &error), -2);
    EXPECT_EQ(odbc.change("UPDATE StockTable SET Strain = 'kept'"), 1);
    odbc.end(true);
    const auto rows = history();
    ASSERT_EQ(rows.size(), 1u) << "the refused insert left nothing";
    EXPECT_EQ(field(rows[0][5], "Strain"), "kept");
    EXPECT_EQ(rows[0][3], kWho);
}

TEST_P(History, ChangesAroundTheDriverAreKeptWithoutAWriter) {
    { Odbc odbc(location()); } // a driver connection came and went
    // These changes go through the place's own access, not the driver, after a driver connection
    // has closed, and are kept with no ChangedBy.
    place().around("INSERT INTO \"StockTable\" (\"Index_ID\", \"Rack\", \"Box\", \"Position\") "
                   "VALUES ('9_9_9', '9', '9', '9')");
    place().around("UPDATE \"StockTable\" SET \"Strain\" = 'by hand' WHERE \"Index_ID\" = '9_9_9'");
    const auto rows = history();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "INSERT");
    EXPECT_EQ(rows[0][3], std::nullopt);
    EXPECT_EQ(rows[1][3], std::nullopt);
    const RunResult listing = tool({"history", location(), "9_9_9"});
    EXPECT_EQ(listing.status, 0) << listing.err;
    // Without a name, but on a server with the role that logged in.
    const std::string writer =
        GetParam() == "file" ? "-" : "- (role " + pgtest::server().superuser + ")";
    // The listing line gives writer, kind, and keys before and after, with each changed field
    // indented on its own line below.
    EXPECT_NE(listing.out.find("  " + writer +
                               "  UPDATE  9_9_9 -> 9_9_9\n    Strain: NULL -> \"by hand\""),
              std::string::npos)
        << listing.out;
}

TEST_P(History, AwkwardTextsAreKeptAndPutBackExactly) {
    // The SQL literal holds a doubled quote, which the database stores as one. The kept text must
    // equal what is stored, not the statement's text.
    const std::string awkward = "a \"quoted\" \\ back\\slash, it''s\nnext line\r\n\ttab, "
                                "\xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xF0\x9F\xA7\xAA";
    {
        Odbc odbc(location());
        EXPECT_EQ(odbc.change("UPDATE StockTable SET Comments = '" + awkward + "'"), 1);
        EXPECT_EQ(odbc.change("UPDATE StockTable SET Comments = 'plain'"), 1);
    }
    const auto rows = history();
    ASSERT_EQ(rows.size(), 2u);
    std::string stored = awkward;
    // Turns the first doubled quote into one, giving the text that the table holds.
    stored.replace(stored.find("''"), 2, "'");
    EXPECT_EQ(field(rows[0][5], "Comments"), stored);
    // Restore undoes the last change, taking Comments back from "plain" to the awkward text.
    RunResult restored = tool({"restore", location(), "1_1_1"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(place().rows("SELECT \"Comments\" FROM \"StockTable\""),
              (std::vector<Row>{{stored}}));
    if (GetParam() == "file") {
        // The plain shell, with the schema distrusted, still writes and keeps.
        place().around("PRAGMA trusted_schema = OFF; UPDATE StockTable SET Comments = 'shell'");
        EXPECT_EQ(field(history().back()[5], "Comments"), "shell");
    }
}

TEST_P(History, TheListingFollowsARecordThroughItsMoves) {
    {
        Odbc odbc(location());
        // There are four steps: edit 1_1_1, move it to 1_1_5, insert a newcomer at the freed
        // 1_1_1, and move the first record on to 3_1_1.
        odbc.change("UPDATE StockTable SET Strain = 'first' WHERE Index_ID = '1_1_1'");
        odbc.change("UPDATE StockTable SET Index_ID = '1_1_5', Position = '5' "
                    "WHERE Index_ID = '1_1_1'");
        odbc.change("INSERT INTO StockTable (Index_ID, Rack, Box, Position, Strain) "
                    "VALUES ('1_1_1', '1', '1', '1', 'newcomer')");
        odbc.change("UPDATE StockTable SET Index_ID = '3_1_1', Rack = '3', Position = '1' "
                    "WHERE Index_ID = '1_1_5'");
    }
    // The record that started at 1_1_1, asked for by its key now: its whole
    // trail, newest first, and not the newcomer at 1_1_1.
    RunResult trail = tool({"history", location(), "3_1_1"});
    ASSERT_EQ(trail.status, 0) << trail.err;
    const std::string& out = trail.out;
    // Newest first means the move out of 1_1_5 is found before the move into it, and that move
    // before the first edit.
    const auto moveOut = out.find("UPDATE  1_1_5 -> 3_1_1");
    const auto moveIn = out.find("UPDATE  1_1_1 -> 1_1_5");
    // "dummy item" is the Strain the created record started with.
    const auto edit = out.find("UPDATE  1_1_1 -> 1_1_1\n    Strain: \"dummy item\" -> \"first\"");
    EXPECT_NE(moveOut, std::string::npos) << out;
    EXPECT_LT(moveOut, moveIn) << out;
    EXPECT_LT(moveIn, edit) << out;
    EXPECT_NE(edit, std::string::npos) << out;
    EXPECT_EQ(out.find("newcomer"), std::string::npos) << out;
    // The move entry lists the Position it changed as well as the key.
    EXPECT_NE(out.find("    Position: \"1\" -> \"5\"\n"), std::string::npos) << out;
    // This is the writer's name, followed on a server by the role in parentheses.
    EXPECT_NE(out.find(" " + kWho +
                       (GetParam() == "file" ? "" : " (role " + pgtest::server().superuser + ")") +
                       "  "),
              std::string::npos)
        << out;

    // By the old key, both records that had it.
    RunResult both = tool({"history", location(), "1_1_1"});
    // By 1_1_1 both the newcomer and the moved record match, so both trails are listed.
    EXPECT_NE(both.out.find("newcomer"), std::string::npos) << both.out;
    EXPECT_NE(both.out.find("1_1_5 -> 3_1_1"), std::string::npos) << both.out;

    // CSV: a line per changed field.
    RunResult csv = tool({"history", location(), "3_1_1", "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // rfind at position 0 checks that the output starts with the header; lines end in CRLF.
    EXPECT_EQ(csv.out.rfind("When,Who,Role,Kind,KeyBefore,KeyAfter,Field,Before,After\r\n", 0), 0u);
    // A server keeps the role it logged in beside the name; a file has none.
    const std::string role = GetParam() == "file" ? "" : pgtest::server().superuser;
    // For the move there is a line with the field Index_ID and its old and new key; the Role
    // column is empty on a file.
    EXPECT_NE(
        csv.out.find("," + kWho + "," + role + ",UPDATE,1_1_5,3_1_1,Index_ID,1_1_5,3_1_1\r\n"),
        std::string::npos)
        << csv.out;

    // --since: nothing is newer than tomorrow, everything is newer than 2000.
    EXPECT_EQ(tool({"history", location(), "--since", "2999-01-01"}).out, "");
    EXPECT_NE(tool({"history", location(), "--since", "2000-01-01 00:00"}).out, "");
}

TEST_P(History, RestoreUndoesAnEditAMoveAndADelete) {
    {
        Odbc odbc(location());
        odbc.change("UPDATE StockTable SET Strain = 'changed' WHERE Index_ID = '1_1_1'");
    }
    // Without --at, restore undoes the last change of the record, so Strain goes back to "dummy
    // item".
    RunResult undoEdit = tool({"restore", location(), "1_1_1"});
    ASSERT_EQ(undoEdit.status, 0) << undoEdit.err;
    EXPECT_EQ(place().rows("SELECT \"Strain\" FROM \"StockTable\"")[0][0], "dummy item");

    {
        Odbc odbc(location());
        odbc.change("UPDATE StockTable SET Index_ID = '1_1_7', Position = '7' "
                    "WHERE Index_ID = '1_1_1'");
    }
    // Asked for by the key it has now, the restore moves the record back to 1_1_1 and says where
    // it had been.
    RunResult undoMove = tool({"restore", location(), "1_1_7"});
    ASSERT_EQ(undoMove.status, 0) << undoMove.err;
    EXPECT_NE(undoMove.out.find("(it was at 1_1_7)"), std::string::npos) << undoMove.out;
    EXPECT_EQ(place().rows("SELECT \"Index_ID\", \"Position\" FROM \"StockTable\""),
              (std::vector<Row>{{"1_1_1", "1"}}));

    {
        Odbc odbc(location());
        odbc.change("DELETE FROM StockTable WHERE Index_ID = '1_1_1'");
    }
    // After a delete, the key finds the deleted record and the restore inserts it again.
    RunResult undoDelete = tool({"restore", location(), "1_1_1"});
    ASSERT_EQ(undoDelete.status, 0) << undoDelete.err;
    EXPECT_NE(undoDelete.out.find("(it had been deleted)"), std::string::npos);
    EXPECT_EQ(place().rows("SELECT \"Index_ID\", \"Strain\", \"Position\" FROM \"StockTable\""),
              (std::vector<Row>{{"1_1_1", "dummy item", "1"}}));

    // Every restore is itself kept, with its writer, and the record's trail
    // goes on through the delete and the return.
    const auto rows = history();
    // There are six entries: the edit, its undo, the move, its undo, the delete, and the INSERT
    // that the last restore made.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[5][0], "INSERT");
    EXPECT_EQ(rows[5][3], kWho);
    RunResult trail = tool({"history", location(), "1_1_1"});
    // Asked for by 1_1_1, the trail still reaches the first edit, across the delete and the
    // return.
    EXPECT_NE(trail.out.find("Strain: \"dummy item\" -> \"changed\""), std::string::npos)
        << trail.out;
}

TEST_P(History, RestoreAtATimeAndRefusalsWriteNothing) {
    {
        Odbc odbc(location());
        odbc.change("UPDATE StockTable SET Strain = 'one' WHERE Index_ID = '1_1_1'");
        // The history tells times apart to the millisecond.
        usleep(5000);
        odbc.change("UPDATE StockTable SET Strain = 'two' WHERE Index_ID = '1_1_1'");
        odbc.change("UPDATE StockTable SET Index_ID = '1_1_2', Position = '2' "
                    "WHERE Index_ID = '1_1_1'");
        odbc.change("INSERT INTO StockTable (Index_ID, Rack, Box, Position, Strain) "
                    "VALUES ('1_1_1', '1', '1', '1', 'in the way')");
    }
    // This is the time of the first entry, when the record at 1_1_1 had Strain "one".
    const std::string firstChange =
        *place().rows("SELECT \"ChangedAt\" FROM \"StockHistory\" ORDER BY \"History_ID\"")[0][0];
    // Refused commands must leave the entry count at this.
    const std::size_t before = history().size();

    // The place is held by another record: refused, naming it.
    RunResult refused = tool({"restore", location(), "1_1_1", "--at", firstChange});
    // Status 1: the restore is refused because the newcomer holds 1_1_1.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("the place 1_1_1 is now held by the record 1_1_1"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(history().size(), before);
    // Ordered by key: the newcomer at 1_1_1, and the wanted record still at 1_1_2 with "two".
    EXPECT_EQ(place().rows("SELECT \"Strain\" FROM \"StockTable\" ORDER BY \"Index_ID\""),
              (std::vector<Row>{{"in the way"}, {"two"}}));

    // Once the place is free, the record comes back as it was then.
    {
        Odbc odbc(location());
        odbc.change("DELETE FROM StockTable WHERE Index_ID = '1_1_1'");
    }
    // Once the newcomer is deleted, the same command succeeds. It moves the record from 1_1_2 back
    // to 1_1_1 with its Strain of then, leaving 1_1_2 empty.
    RunResult restored = tool({"restore", location(), "1_1_1", "--at", firstChange});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(place().rows("SELECT \"Index_ID\", \"Strain\" FROM \"StockTable\""),
              (std::vector<Row>{{"1_1_1", "one"}}));

    struct Refusal {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Status 1 means nothing to restore and status 2 an argument that is not a time. 5_5_5 was
    // never changed, and on 1999-01-01, before any entry, no record was at 1_1_2.
    const Refusal refusals[] = {
        {{"restore", location(), "5_5_5"}, 1, "no change of the record 5_5_5"},
        {{"restore", location(), "1_1_2", "--at", "1999-01-01"}, 1, "no record had the key 1_1_2"},
        {{"restore", location(), "1_1_1", "--at", "yesterday"}, 2, "is not a time"},
        {{"history", location(), "--since", "2024-13-01"}, 2, "is not a time"},
    };
    const std::size_t now = history().size();
    for (const Refusal& refusal : refusals) {
        RunResult result = tool(refusal.args);
        EXPECT_EQ(result.status, refusal.status) << refusal.says;
        EXPECT_NE(result.err.find(refusal.says), std::string::npos) << result.err;
    }
    // None of the refused commands wrote an entry.
    EXPECT_EQ(history().size(), now);
}

// A restore writes over nothing it has not seen.  Another writer holds a
// change of the record, uncommitted, while the restore starts: on a server
// the restore plans from the history without it, waits at the record's row
// lock, finds the change in the history once it is committed, and writes
// nothing; on a file it waits for the write lock before it reads the
// history, and then undoes the change it has seen.
TEST_P(History, RestoreWritesOverNothingChangedMeanwhile) {
    const bool file = GetParam() == "file";
    {
        Odbc odbc(location());
        // This change is committed first, so the restore has a change of its own to undo.
        odbc.change("UPDATE StockTable SET Strain = 'changed' WHERE Index_ID = '1_1_1'");
    }
    // A second connection holds an uncommitted update of the same record while the restore starts.
    Odbc other(location());
    other.manualCommit();
    EXPECT_EQ(other.change("UPDATE StockTable SET Strain = 'meanwhile' WHERE Index_ID = '1_1_1'"),
              1);
    std::atomic<bool> done{false};
    RunResult restored;
    // restored is written in the thread and read only after join, which orders the two.
    std::thread restore([&] {
        restored = tool({"restore", location(), "1_1_1"});
        done = true;
    });
    // Until the other writer commits, the restore waits for it.
    bool waiting = false;
    // Polls every 50 ms for up to 10 seconds. On a file the wait cannot be seen, so after seven
    // polls, about 350 ms, the restore counts as waiting. On a server it is waiting when exactly
    // one lock request in pg_locks is not granted.
    for (int i = 0; i < 200 && !waiting; ++i) {
        usleep(50 * 1000);
        waiting = file ? i >= 6
                       : place().rows("SELECT count(*) FROM pg_locks WHERE NOT granted") ==
                             std::vector<Row>{{"1"}};
    }
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(done) << "the restore went past the other writer's lock";
    // Committing releases the lock and lets the restore go on.
    other.end(true);
    restore.join();
    const auto strain = place().rows("SELECT \"Strain\" FROM \"StockTable\"");
    // On a file the restore read the history after the commit and undid "meanwhile" back to
    // "changed". On a server it planned without that change, found it, refused with status 1 and
    // wrote nothing, leaving two entries.
    if (file) {
        ASSERT_EQ(restored.status, 0) << restored.err;
        EXPECT_EQ(strain, (std::vector<Row>{{"changed"}})) << "the change it saw is undone";
    } else {
        EXPECT_EQ(restored.status, 1);
        EXPECT_NE(restored.err.find("the record 1_1_1 was changed meanwhile (UPDATE 1_1_1 -> "
                                    "1_1_1 at "),
                  std::string::npos)
            << restored.err;
        EXPECT_EQ(strain, (std::vector<Row>{{"meanwhile"}}));
        EXPECT_EQ(history().size(), 2u) << "the restore kept nothing";
    }
}

TEST_P(History, PruningDropsTheOlderEntriesAndSaysHowMany) {
    {
        Odbc odbc(location());
        // Three updates of the one record make three entries.
        for (int i = 0; i < 3; ++i)
            odbc.change("UPDATE StockTable SET Strain = 'v" + std::to_string(i) + "'");
    }
    const auto times =
        place().rows("SELECT \"ChangedAt\" FROM \"StockHistory\" ORDER BY \"History_ID\"");
    ASSERT_EQ(times.size(), 3u);
    // The options come before the location here. 2000-01-01 is older than every entry, so none are
    // removed.
    RunResult none = tool({"history", "--prune-before", "2000-01-01", location()});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.out.find("Removed 0 history entries made before 2000-01-01 UTC"),
              std::string::npos)
        << none.out;
    // 2999-01-01 is later than all three entries, so all of them go.
    RunResult all = tool({"history", "--prune-before", "2999-01-01", location()});
    EXPECT_NE(all.out.find("Removed 3 history entries"), std::string::npos) << all.out;
    EXPECT_TRUE(history().empty());
}

// Takes the history out of the database, as a database made before it.
void dropHistory(Place& place, bool file) {
    // Undoes what create made for the history, leaving the stock table itself in place.
    place.around("DROP TABLE \"StockHistory\"");
    // On a server, CASCADE also drops what depends on the counter table.
    place.around("DROP TABLE IF EXISTS \"StockChanges\"" + std::string(file ? "" : " CASCADE"));
    if (!file)
        place.around("DROP FUNCTION IF EXISTS \"StockChanges_Count\"() CASCADE");
    if (file) {
        // A file has a table for the writer's name and one trigger per kind of change. A server
        // has one trigger function, dropped with CASCADE together with its trigger.
        place.around("DROP TABLE \"StockHistoryWho\"");
        for (const char* kind : {"Insert", "Update", "Delete"})
            place.around(std::string("DROP TRIGGER \"StockHistory_") + kind + "\"");
    } else {
        place.around("DROP FUNCTION \"StockHistory_Record\"() CASCADE");
    }
}

TEST_P(History, AnOlderDatabaseGetsItsHistoryWithoutATouchOfItsTable) {
    dropHistory(place(), GetParam() == "file");
    // A client stays connected while the history is turned on and off.
    Odbc client(location());
    // Made while there is no history, so it is not kept.
    EXPECT_EQ(client.change("UPDATE StockTable SET Strain = 'unkept'"), 1);
    RunResult without = tool({"history", location()});
    // The listing refuses with status 1 and points to history --enable.
    EXPECT_EQ(without.status, 1);
    EXPECT_NE(without.err.find("history --enable"), std::string::npos) << without.err;

    // Reads the stored definition of StockTable on a file, or its columns and types on a server.
    // It is compared before and after enabling to show that the table is not altered.
    const char* layout = GetParam() == "file"
                             ? "SELECT sql FROM sqlite_master WHERE name = 'StockTable'"
                             : "SELECT attname || format_type(atttypid, atttypmod) FROM "
                               "pg_attribute WHERE attrelid = '\"StockTable\"'::regclass "
                               "ORDER BY attnum";
    const auto tableBefore = place().rows(layout);
    RunResult enabled = tool({"history", "--enable", location()});
    ASSERT_EQ(enabled.status, 0) << enabled.err;
    EXPECT_NE(enabled.out.find("turned on"), std::string::npos);
    EXPECT_EQ(place().rows(layout), tableBefore);
    // Enabling again makes the triggers anew, without doubling them.
    EXPECT_EQ(tool({"history", "--enable", location()}).status, 0);
    EXPECT_EQ(client.change("UPDATE StockTable SET Strain = 'kept'"), 1);
    // After two --enable runs, one change counts once.
    EXPECT_EQ(client.value("SELECT Changes FROM StockChanges"), "1")
        << "the counter came with the history, and counted once";
    const auto rows = history();
    ASSERT_EQ(rows.size(), 1u);
    // The before record holds "unkept", so the change made while the history was off is in the
    // table, though not in the history.
    EXPECT_EQ(field(rows[0][4], "Strain"), "unkept");
    EXPECT_EQ(rows[0][3], kWho) << "the open connection names its writer too";

    // Dropped again under the open connection: its writes go on.
    dropHistory(place(), GetParam() == "file");
    std::string error;
    // The error text is passed only to show why, if the write fails.
    EXPECT_EQ(client.change("UPDATE StockTable SET Strain = 'after'", &error), 1) << error;
}

TEST_P(History, TheTriggersFollowTheTablesOwnColumns) {
    // Drops the place that SetUp made and makes a new one, so the database can be created with its
    // own columns.
    place_.reset();
    if (GetParam() == "file")
        place_ = std::make_unique<FilePlace>();
    else
        place_ = std::make_unique<ServerPlace>();
    // Columns of several types besides text: INTEGER, MEMO, YESNO and DOUBLE.
    ASSERT_EQ(runInProcess({"create", location(), "--columns",
                            "Index_ID,Shelf:INTEGER,Box,Slot,Dates_ID,Notes:MEMO,Ok:YESNO,"
                            "Volume:DOUBLE"})
                  .status,
              0);
    {
        Odbc odbc(location());
        EXPECT_EQ(odbc.change("UPDATE StockTable SET Notes = 'long note', Ok = True, "
                              "Volume = 2.5, Shelf = 4"),
                  1);
    }
    const auto rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(field(rows[0][4], "Notes"), "NULL");
    EXPECT_EQ(field(rows[0][5], "Notes"), "long note");
    EXPECT_EQ(field(rows[0][5], "Volume"), "2.5");
    EXPECT_EQ(field(rows[0][5], "Shelf"), "4");
    // True in a YESNO column is kept as "1".
    EXPECT_EQ(field(rows[0][5], "Ok"), "1");
    // And restore puts every kind of column back.
    RunResult restored = tool({"restore", location(), "1_1_1"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    // Restore puts back each column's before value: Notes and Volume are NULL again and Shelf is
    // 1.
    EXPECT_EQ(place().rows("SELECT \"Notes\", \"Volume\", \"Shelf\" FROM \"StockTable\""),
              (std::vector<Row>{{std::nullopt, std::nullopt, "1"}}));
}

// Currency and Decimal are listed as the numbers they hold (a file keeps them
// in forms of its own) and put back exactly.
TEST_P(History, ExactNumbersAreListedAsNumbersAndPutBackExactly) {
    place_.reset();
    if (GetParam() == "file")
        place_ = std::make_unique<FilePlace>();
    else
        place_ = std::make_unique<ServerPlace>();
    // One CURRENCY and two DECIMAL columns get values that use their whole width: 28 digits before
    // the point and 28 after.
    ASSERT_EQ(runInProcess({"create", location(), "--columns",
                            "Index_ID,Rack,Box,Position,Price:CURRENCY,Whole:DECIMAL(28,0),"
                            "Tiny:DECIMAL(28,28),Dates_ID"})
                  .status,
              0);
    {
        Odbc odbc(location());
        EXPECT_EQ(odbc.change("UPDATE StockTable SET Price = 922337203685477.5807, Whole = "
                              "-9999999999999999999999999999, Tiny = "
                              "0.0000000000000000000000000001"),
                  1);
        EXPECT_EQ(odbc.change("UPDATE StockTable SET Price = 0.5, Whole = 7, Tiny = 0.25"), 1);
    }
    RunResult listed = tool({"history", location(), "--csv"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Each line is field, before, after, and a value is listed at its column's scale: 0.5 shows as
    // 0.5000 in Price and with 28 decimals in Tiny.
    for (const char* line :
         {"Price,922337203685477.5807,0.5000", "Whole,-9999999999999999999999999999,7",
          "Tiny,0.0000000000000000000000000001,0.2500000000000000000000000000"})
        EXPECT_NE(listed.out.find(line), std::string::npos) << line << "\n" << listed.out;
    // Restore undoes the second update, so the export must show the first values digit for digit.
    RunResult restored = tool({"restore", location(), "1_1_1"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    RunResult exported = tool({"export-csv", location()});
    EXPECT_NE(exported.out.find(",922337203685477.5807,-9999999999999999999999999999,"
                                "0.0000000000000000000000000001,"),
              std::string::npos)
        << exported.out;
}

// A record wider than one call of SQLite's printf takes (127 arguments) is
// kept whole, each value under its own name.
TEST_P(History, AWideRecordIsKeptWhole) {
    place_.reset();
    if (GetParam() == "file")
        place_ = std::make_unique<FilePlace>();
    else
        place_ = std::make_unique<ServerPlace>();
    std::string layout = "Index_ID";
    // 150 fields between Index_ID and Dates_ID make 152 columns in all, more than the 127
    // arguments.
    for (int i = 1; i <= 150; ++i)
        layout += ",Field" + std::to_string(i);
    layout += ",Dates_ID";
    ASSERT_EQ(runInProcess({"create", location(), "--columns", layout}).status, 0);
    {
        Odbc odbc(location());
        // The update touches fields on both sides of 100 and the last one; "100%" holds a percent
        // sign that must be kept as text.
        EXPECT_EQ(odbc.change("UPDATE StockTable SET Field99 = 'a', Field101 = 'b', "
                              "Field150 = '100%'"),
                  1);
    }
    const auto rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(field(rows[0][5], "Field99"), "a");
    EXPECT_EQ(field(rows[0][5], "Field101"), "b");
    EXPECT_EQ(field(rows[0][5], "Field150"), "100%");
    // Before the update the field was NULL.
    EXPECT_EQ(field(rows[0][4], "Field150"), "NULL");
}

// The parameter's value names each instance, so every test is reported with file or server.
INSTANTIATE_TEST_SUITE_P(Backends, History, ::testing::Values("file", "server"),
                         [](const auto& info) { return info.param; });

} // namespace

// A server's history kept by an earlier version (no ServerRole column, a
// trigger function that looked in the table's own schema first): --enable
// brings table and function up to date and keeps every entry.
TEST(ServerHistory, EnablingAgainUpgradesAnOlderHistoryKeepingItsEntries) {
    // This place is made directly on a server, outside the parameterized fixture.
    ServerPlace place;
    ASSERT_EQ(runInProcess({"create", place.location()}).status, 0);
    // Gives the history the layout that --enable must bring up to date. It drops the trigger and
    // the ServerRole column and puts in a function that writes a fixed ChangedAt and ChangedBy
    // with public first on its search_path. It then attaches that function and makes one update
    // through it.
    place.around(
        "DROP TRIGGER \"StockHistory_Record\" ON \"StockTable\"; "
        "ALTER TABLE \"StockHistory\" DROP COLUMN \"ServerRole\"; "
        "CREATE OR REPLACE FUNCTION \"StockHistory_Record\"() RETURNS trigger LANGUAGE plpgsql "
        "SECURITY DEFINER SET search_path = public, pg_temp AS $b$BEGIN "
        "INSERT INTO \"StockHistory\" (\"ChangedAt\", \"ChangedBy\", \"Kind\", \"KeyBefore\", "
        "\"KeyAfter\", \"RecordBefore\", \"RecordAfter\") VALUES ('2026-01-02 03:04:05.000', "
        "'old@bench', TG_OP, OLD.\"Index_ID\", NEW.\"Index_ID\", row_to_json(OLD)::text, "
        "row_to_json(NEW)::text); RETURN NULL; END$b$; "
        "CREATE TRIGGER \"StockHistory_Record\" AFTER INSERT OR UPDATE OR DELETE ON "
        "\"StockTable\" FOR EACH ROW EXECUTE FUNCTION \"StockHistory_Record\"(); "
        "UPDATE \"StockTable\" SET \"Strain\" = 'before the upgrade'");
    // The listing reads an older history too.
    RunResult older = runInProcess({"history", place.location()});
    ASSERT_EQ(older.status, 0) << older.err;
    // The listing reads the table without ServerRole and shows the fixed name.
    EXPECT_NE(older.out.find("old@bench  UPDATE"), std::string::npos) << older.out;

    RunResult enabled = runInProcess({"history", "--enable", place.location()});
    ASSERT_EQ(enabled.status, 0) << enabled.err;
    {
        Odbc odbc(place.location());
        EXPECT_EQ(odbc.change("UPDATE StockTable SET Strain = 'after the upgrade'"), 1);
    }
    const auto rows = place.rows("SELECT \"ChangedBy\", \"ServerRole\", \"ChangedAt\" FROM "
                                 "\"StockHistory\" ORDER BY \"History_ID\"");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "old@bench");
    // The earlier entry gets no role; its name and time stay as they were.
    EXPECT_EQ(rows[0][1], std::nullopt);
    EXPECT_EQ(rows[0][2], "2026-01-02 03:04:05.000");
    // The new entry has the writer's name and the role that logged in.
    EXPECT_EQ(rows[1][0], kWho);
    EXPECT_EQ(rows[1][1], pgtest::server().superuser);
    // --enable replaced the function, and its search_path now starts at pg_catalog.
    EXPECT_EQ(place.rows("SELECT pg_catalog.array_to_string(proconfig, ';') FROM pg_proc "
                         "WHERE proname = 'StockHistory_Record'"),
              (std::vector<Row>{{"search_path=pg_catalog, pg_temp"}}));
    // Exactly one trigger of that name remains.
    EXPECT_EQ(place.rows("SELECT count(*) FROM pg_trigger WHERE tgname = 'StockHistory_Record'"),
              (std::vector<Row>{{"1"}}));
}
