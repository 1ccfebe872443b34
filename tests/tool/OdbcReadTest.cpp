// Files and server databases made by the tool, read back through the unixODBC
// driver manager and the project's driver with the connection string the
// program uses.
#include "OdbcHandle.h"
#include "PgServer.h"
#include "TempFolder.h"
#include "ToolTestSupport.h"
#include "db/Store.h"
#include "mdb/AccessDefaults.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <sys/stat.h>

#include <algorithm>

using namespace rackbook::test;
using namespace testsupport;

namespace {

// A connection to one database file as the program opens it, for one test.
class OdbcFile {
public:
    explicit OdbcFile(const std::string& path)
        : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE), dbc_(SQL_HANDLE_DBC, prepareEnvironment()) {
        std::string text = "DBQ=" + path + ";DRIVER={Microsoft Access Driver (*.mdb)};";
        SQLCHAR out[1024];
        SQLSMALLINT outLength = 0;
        SQLRETURN rc =
            SQLDriverConnect(dbc_.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                             out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
        connected_ = SQL_SUCCEEDED(rc);
        if (!connected_)
            error_ = diagnostics(SQL_HANDLE_DBC, dbc_.get());
    }
    ~OdbcFile() {
        if (connected_)
            SQLDisconnect(dbc_.get());
    }

    bool connected() const { return connected_; }

    // Runs a statement that returns no rows; false when the driver refuses
    // it, with its reason in error().
    bool run(const std::string& sql) {
        OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
        std::string text = sql;
        if (SQL_SUCCEEDED(
                SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)))
            return true;
        error_ = diagnostics(SQL_HANDLE_STMT, stmt.get());
        return false;
    }
    const std::string& error() const { return error_; }

    // Every row of `sql`, each column fetched as text; NULL stays nothing.
    std::vector<Row> rows(const std::string& sql) {
        OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
        std::string text = sql;
        if (!SQL_SUCCEEDED(
                SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
            ADD_FAILURE() << sql << ": " << diagnostics(SQL_HANDLE_STMT, stmt.get());
            return {};
        }
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt.get(), &columns);
        std::vector<Row> out;
        while (SQL_SUCCEEDED(SQLFetch(stmt.get()))) {
            Row row;
            for (SQLUSMALLINT c = 1; c <= columns; ++c)
                row.push_back(cell(stmt.get(), c));
            out.push_back(row);
        }
        return out;
    }

    // The first column of every row of `sql`, fetched as bytes
    // (SQL_C_BINARY) in pieces; NULL stays nothing.
    std::vector<std::optional<std::string>> bytes(const std::string& sql) {
        OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
        std::string text = sql;
        if (!SQL_SUCCEEDED(
                SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
            ADD_FAILURE() << sql << ": " << diagnostics(SQL_HANDLE_STMT, stmt.get());
            return {};
        }
        std::vector<std::optional<std::string>> out;
        while (SQL_SUCCEEDED(SQLFetch(stmt.get())))
            out.push_back(binaryCell(stmt.get()));
        return out;
    }

private:
    static std::optional<std::string> binaryCell(SQLHSTMT stmt) {
        std::string value;
        char buffer[4096];
        for (;;) {
            SQLLEN indicator = 0;
            SQLRETURN rc = SQLGetData(stmt, 1, SQL_C_BINARY, buffer, sizeof buffer, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc)) {
                ADD_FAILURE() << "SQLGetData: " << diagnostics(SQL_HANDLE_STMT, stmt);
                break;
            }
            if (indicator == SQL_NULL_DATA)
                return std::nullopt;
            const bool whole = rc == SQL_SUCCESS && indicator != SQL_NO_TOTAL &&
                               indicator <= static_cast<SQLLEN>(sizeof buffer);
            value.append(buffer, whole ? static_cast<std::size_t>(indicator) : sizeof buffer);
            if (rc == SQL_SUCCESS)
                break;
        }
        return value;
    }

    SQLHANDLE prepareEnvironment() {
        SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                      0);
        return env_.get();
    }

    // Reads a text of any length in pieces.
    static std::optional<std::string> cell(SQLHSTMT stmt, SQLUSMALLINT column) {
        std::string value;
        char buffer[256];
        for (;;) {
            SQLLEN indicator = 0;
            SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc)) {
                ADD_FAILURE() << "SQLGetData: " << diagnostics(SQL_HANDLE_STMT, stmt);
                break;
            }
            if (indicator == SQL_NULL_DATA)
                return std::nullopt;
            value += buffer;
            if (rc == SQL_SUCCESS)
                break;
        }
        return value;
    }

    OdbcHandle env_;
    OdbcHandle dbc_;
    bool connected_ = false;
    std::string error_;
};

TEST(ToolFilesThroughOdbc, DemoRecordsReadBackAsStored) {
    TempFolder folder;
    std::string db = folder.file("demo.mdb");
    ASSERT_EQ(runInProcess({"demo", db, "--records", "300", "--seed", "11"}).status, 0);
    OdbcFile odbc(db);
    ASSERT_TRUE(odbc.connected()) << odbc.error();
    auto viaOdbc = odbc.rows("SELECT * FROM StockTable ORDER BY Index_ID");
    auto direct = query(db, "SELECT * FROM StockTable ORDER BY Index_ID");
    ASSERT_EQ(viaOdbc.size(), 300u);
    EXPECT_EQ(viaOdbc, direct);
    EXPECT_EQ(odbc.rows("SELECT count(*) FROM StockTable WHERE Dates_ID between #2005-01-01# "
                        "and #2005-12-31#"),
              query(db, "SELECT count(*) FROM StockTable WHERE Dates_ID between '2005-01-01' "
                        "and '2005-12-31 23:59:59'"));
}

TEST(ToolFilesThroughOdbc, CreatedDatabaseHoldsTheDummyItem) {
    TempFolder folder;
    std::string db = folder.file("new.mdb");
    ASSERT_EQ(runInProcess({"create", db}).status, 0);
    OdbcFile odbc(db);
    ASSERT_TRUE(odbc.connected()) << odbc.error();
    auto rows = odbc.rows("SELECT Index_ID, Rack, Box, Position, Strain FROM StockTable");
    EXPECT_EQ(rows, (std::vector<Row>{{"1_1_1", "1", "1", "1", "dummy item"}}));
}

TEST(ToolFilesThroughOdbc, ImportedAccessDatesKeepTheirValue) {
    std::string source = RACKBOOK_TESTDATA "/DateTestDatabase.mdb";
    struct stat info {};
    if (stat(source.c_str(), &info) != 0)
        GTEST_SKIP() << source << " is not there";
    TempFolder folder;
    std::string db = folder.file("dates.mdb");
    ASSERT_EQ(runInProcess({"import-mdb", source, db, "--table", "DateTest"}).status, 0);
    OdbcFile odbc(db);
    ASSERT_TRUE(odbc.connected()) << odbc.error();
    EXPECT_EQ(odbc.rows("SELECT IDCol, DateTimeCol, LongTextCol FROM DateTest WHERE IDCol = 4 "
                        "or IDCol = 6 ORDER BY IDCol"),
              (std::vector<Row>{{"4", "0632-01-01 00:00:00", "Pre-1000 years"},
                                {"6", "2021-12-02 00:00:00", "New line\r\nin field"}}));
    EXPECT_EQ(odbc.rows("SELECT MIN(DateTimeCol), MAX(DateTimeCol) FROM DateTest"),
              (std::vector<Row>{{"0632-01-01 00:00:00", "9999-01-01 00:00:00"}}));
}

// An .accdb brought in as StockTable, on a file and on a server: the
// program's connection finds the table, and the Currency column sums
// exactly through the driver, as in Access.
TEST(ToolFilesThroughOdbc, AnAccdbBroughtInAsStockTableSumsItsCurrencyExactly) {
    const std::string source = RACKBOOK_TESTDATA "/ASampleDatabase.accdb";
    struct stat info {};
    if (stat(source.c_str(), &info) != 0)
        GTEST_SKIP() << source << " is not there";
    TempFolder folder;
    pgtest::TestDatabase server;
    for (const std::string& target : {folder.file("assets.mdb"), server.uri()}) {
        RunResult result =
            runInProcess({"import-mdb", source, target, "--as-stock", "Asset Items", "--places",
                          "Asset No,Owner,Serial No", "--date", "Acquired"});
        ASSERT_EQ(result.status, 0) << result.err;
        OdbcFile odbc(target);
        ASSERT_TRUE(odbc.connected()) << odbc.error();
        // A sum of Currency is a Currency, written with its four decimals.
        EXPECT_EQ(odbc.rows("SELECT Count(*), Sum(Cost) FROM StockTable"),
                  (std::vector<Row>{{"65", "98164.5000"}}))
            << target;
        EXPECT_EQ(odbc.rows("SELECT Index_ID, Cost FROM StockTable WHERE Index_ID = "
                            "'30050_Sales_344-667'"),
                  (std::vector<Row>{{"30050_Sales_344-667", "1995.5000"}}))
            << target;
    }
}

// A table of an Access file brought over whole, on a file and on a server:
// Currency sums exactly, and a record written through the driver takes
// Access's default values (Cost and Warranty default to 0 in the file).
TEST(ToolFilesThroughOdbc, AnAccessTableKeepsItsDefaultsAndExactCurrency) {
    const std::string source = RACKBOOK_TESTDATA "/ASampleDatabase.accdb";
    struct stat info {};
    if (stat(source.c_str(), &info) != 0)
        GTEST_SKIP() << source << " is not there";
    TempFolder folder;
    pgtest::TestDatabase server;
    for (const std::string& target : {folder.file("assets.mdb"), server.uri()}) {
        RunResult result = runInProcess({"import-mdb", source, target, "--all"});
        ASSERT_EQ(result.status, 0) << result.err;
        OdbcFile odbc(target);
        ASSERT_TRUE(odbc.connected()) << odbc.error();
        EXPECT_EQ(odbc.rows("SELECT Count(*), Sum(Cost) FROM [Asset Items]"),
                  (std::vector<Row>{{"65", "98164.5000"}}))
            << target;
        ASSERT_TRUE(odbc.run("INSERT INTO [Asset Items] ([Asset No]) VALUES ('N1')"))
            << odbc.error();
        EXPECT_EQ(odbc.rows("SELECT Cost, Warranty, Make FROM [Asset Items] "
                            "WHERE [Asset No] = 'N1'"),
                  (std::vector<Row>{{"0.0000", "0", std::nullopt}}))
            << target;
    }
}

// What neither real Access file has, made as import-mdb makes it from the
// column properties mdbtools reports (carriedColumnOf) on a file and on a
// server: an AutoNumber key that numbers on after the largest number brought
// over, Required as NOT NULL, defaults of Currency, Now() and Yes/No, and
// the table's indexes through the store's createIndex, a unique one over
// duplicates refused alone while the rest of the transaction goes on.
TEST(ToolFilesThroughOdbc, AccessColumnPropertiesAndIndexesHoldThroughTheDriver) {
    using namespace rackbook;
    auto access = [](const char* name, AccessType type, bool required, const char* given) {
        AccessColumn column{name, static_cast<int>(type), 20, 0, 0, false};
        column.required = required;
        column.defaultValue = given;
        return column;
    };
    const AccessColumn sources[] = {
        access("ID", AccessType::LongInteger, false, ""),
        access("Name", AccessType::Text, true, ""),
        access("Price", AccessType::Currency, false, "1.5"),
        access("Added", AccessType::DateTime, false, "Now()"),
        access("Flag", AccessType::YesNo, false, "True"),
    };
    std::vector<Column> columns;
    for (AccessColumn source : sources) {
        source.autoNumber = source.name == "ID";
        columns.push_back(carriedColumnOf(source, carriedTypeOf(source), 0));
    }
    ASSERT_EQ(columns[0].declaredType, "COUNTER");
    TempFolder folder;
    pgtest::TestDatabase server;
    for (const std::string& target : {folder.file("parts.mdb"), server.uri()}) {
        {
            NewTable made(target, "Parts");
            Store& store = made.store();
            store.createTable("Parts", columns, {"ID"});
            auto writer = store.insertInto("Parts", columns);
            writer->write({CellValue::ofInteger(5), CellValue::ofText("bolt"),
                           CellValue::ofExact("2"), CellValue::ofText("2020-01-01 00:00:00"),
                           CellValue::ofInteger(0)});
            writer->write({CellValue::ofInteger(9), CellValue::ofText("Bolt"),
                           CellValue::ofExact("3.25"), CellValue::null(), CellValue::ofInteger(1)});
            writer->finish();
            writer.reset(); // its statement ends before the indexes and the commit
            EXPECT_THROW(store.createIndex("Parts", "Parts_ByName", {columns[1]}, true), ToolError)
                << target;
            store.createIndex("Parts", "Parts_ByNameAndPrice", {columns[1], columns[2]}, false);
            made.commit();
        }
        const std::vector<std::string> indexes = openStore(target, false)->indexNames("Parts");
        EXPECT_NE(std::find(indexes.begin(), indexes.end(), "Parts_ByNameAndPrice"), indexes.end())
            << target;
        EXPECT_EQ(std::find(indexes.begin(), indexes.end(), "Parts_ByName"), indexes.end())
            << target;

        OdbcFile odbc(target);
        ASSERT_TRUE(odbc.connected()) << odbc.error();
        ASSERT_TRUE(odbc.run("INSERT INTO Parts (Name) VALUES ('nut')")) << odbc.error();
        EXPECT_FALSE(odbc.run("INSERT INTO Parts (Price) VALUES (1)")) << target;
        EXPECT_EQ(odbc.rows("SELECT ID, Price FROM Parts WHERE Name = 'nut'"),
                  (std::vector<Row>{{"10", "1.5000"}}))
            << target;
        EXPECT_EQ(odbc.rows("SELECT Count(*) FROM Parts WHERE Name = 'nut' AND Flag = True "
                            "AND Year(Added) = Year(Now())"),
                  (std::vector<Row>{{"1"}}))
            << target;
        EXPECT_EQ(odbc.rows("SELECT Count(*) FROM Parts"), (std::vector<Row>{{"3"}})) << target;
    }
}

// The program's statements on the same demo in a file and on a server: the
// same answers (in the same order where the statement orders them).
TEST(ToolFilesThroughOdbc, TheProgramsStatementsAnswerAlikeOnAFileAndOnAServer) {
    TempFolder folder;
    pgtest::TestDatabase server;
    const std::string file = folder.file("demo.mdb");
    for (const std::string& target : {file, server.uri()})
        ASSERT_EQ(runInProcess({"demo", target, "--records", "3000", "--seed", "5"}).status, 0);
    OdbcFile onFile(file);
    OdbcFile onServer(server.uri());
    ASSERT_TRUE(onFile.connected()) << onFile.error();
    ASSERT_TRUE(onServer.connected()) << onServer.error();

    std::vector<std::string> ordered = {"SELECT MIN(Dates_ID) FROM StockTable",
                                        "SELECT MAX(Dates_ID) FROM StockTable"};
    for (const char* column :
         {"Rack", "Box", "Position", "Strain", "Plasmid", "Subunit", "Mutation", "Antibiotic"})
        ordered.push_back(std::string("SELECT DISTINCT ") + column + " FROM StockTable ORDER BY " +
                          column);
    for (const std::string& sql : ordered) {
        const std::vector<Row> expected = onFile.rows(sql);
        EXPECT_GT(expected.size(), 0u) << sql;
        EXPECT_EQ(onServer.rows(sql), expected) << sql;
    }
    const std::vector<std::string> unordered = {
        "SELECT * from StockTable WHERE Rack='2' and Box='3' and Dates_ID between #2003-05-17# "
        "and #2007-01-02#",
        "SELECT * from StockTable WHERE Dates_ID between #2001-01-01# and #2008-12-14#",
        "SELECT * from StockTable WHERE Strain LIKE '%BL21%'",
        "SELECT * from StockTable WHERE Comments LIKE '%freezer%'",
        "SELECT * FROM StockTable WHERE Index_ID='1_2_A3'"};
    for (const std::string& sql : unordered) {
        std::vector<Row> expected = onFile.rows(sql);
        std::vector<Row> actual = onServer.rows(sql);
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_GT(expected.size(), 0u) << sql;
        EXPECT_EQ(actual, expected) << sql;
    }
}

// The statements of an open, a listing, a search and the occupancy lookup,
// with the program's texts; the lookups in another case than stored.
std::vector<std::string> programStatements() {
    std::vector<std::string> statements = {"SELECT MIN(Dates_ID) FROM StockTable",
                                           "SELECT MAX(Dates_ID) FROM StockTable"};
    for (const char* column :
         {"Rack", "Box", "Position", "Strain", "Plasmid", "Subunit", "Mutation", "Antibiotic"})
        statements.push_back(std::string("SELECT DISTINCT ") + column +
                             " FROM StockTable ORDER BY " + column);
    for (const char* more : {
             "SELECT * from StockTable WHERE Dates_ID between #2001-01-01# and #2008-12-14#",
             "SELECT * from StockTable WHERE Dates_ID between #2004-02-01# and #2004-03-01#",
             "SELECT * from StockTable WHERE Rack='2' and Box='3' and Dates_ID between "
             "#2003-05-17# and #2007-01-02#",
             "SELECT * from StockTable WHERE Strain='e. COLI bl21(de3)' and Dates_ID between "
             "#2001-01-01# and "
             "#2008-12-14#",
             "SELECT * from StockTable WHERE Strain LIKE '%BL21%'",
             "SELECT * FROM StockTable WHERE Index_ID='1_2_A3'",
             "SELECT * FROM StockTable WHERE Index_ID='1_2_a3'",
         })
        statements.push_back(more);
    return statements;
}

// Each statement's answer on `location`, through the driver.
std::vector<std::vector<Row>> answers(const std::string& location) {
    OdbcFile odbc(location);
    EXPECT_TRUE(odbc.connected()) << odbc.error();
    std::vector<std::vector<Row>> out;
    for (const std::string& sql : programStatements())
        out.push_back(odbc.rows(sql));
    return out;
}

// With the tool's indexes and without them the program reads the same rows in
// the same order, on a file and on a server; the occupancy lookup finds a
// place typed in another case either way.
TEST(ToolFilesThroughOdbc, TheProgramsStatementsAnswerAlikeWithAndWithoutTheIndexes) {
    TempFolder folder;
    pgtest::TestDatabase server;
    const std::string file = folder.file("demo.mdb");
    for (const std::string& target : {file, server.uri()}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(runInProcess({"demo", target, "--records", "3000", "--seed", "5"}).status, 0);
        const std::vector<std::vector<Row>> indexed = answers(target);
        ASSERT_EQ(runInProcess({"index", target, "--drop"}).status, 0);
        const std::vector<std::vector<Row>> plain = answers(target);
        const std::vector<std::string> statements = programStatements();
        for (std::size_t i = 0; i < statements.size(); ++i) {
            EXPECT_GT(plain[i].size(), 0u) << statements[i];
            EXPECT_EQ(indexed[i], plain[i]) << statements[i];
        }
        // Both lookups find the one record, stored as 1_2_A3.
        ASSERT_EQ(indexed[statements.size() - 1].size(), 1u);
        EXPECT_EQ(indexed[statements.size() - 1][0][0], std::optional<std::string>("1_2_A3"));
        EXPECT_EQ(indexed[statements.size() - 1], indexed[statements.size() - 2]);
    }
}

// A file of the released layout whose key compares case-sensitively: after
// `index` the lookup in another case finds the stored place, as before.
TEST(ToolFilesThroughOdbc, TheReleasedLayoutFindsACaseVariantPlaceThroughItsIndex) {
    TempFolder folder;
    const std::string file = folder.file("released.mdb");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE StockTable (Index_ID TEXT(255) PRIMARY KEY NOT NULL, "
                               "Rack TEXT, Box TEXT, Position TEXT, Dates_ID DATETIME); INSERT "
                               "INTO StockTable VALUES ('R1_Box_a', 'R1', 'Box', 'a', "
                               "'2003-05-17 00:00:00')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_EQ(runInProcess({"index", file}).status, 0);
    OdbcFile odbc(file);
    ASSERT_TRUE(odbc.connected()) << odbc.error();
    EXPECT_EQ(odbc.rows("SELECT Index_ID FROM StockTable WHERE Index_ID='r1_BOX_A'"),
              (std::vector<Row>{{"R1_Box_a"}}));
}

// `bytes` as "0x" and two upper-case hex digits a byte, as an export writes them.
std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "0x";
    for (unsigned char c : bytes)
        out += {digits[c >> 4], digits[c & 0x0f]};
    return out;
}

// Binary and OLE object columns (BINARY(n), LONGBINARY) keep their bytes
// whole, NUL and 0xFF bytes among them, from import-csv's hex into a file, to
// a server and back by copy, in every export, and through the driver; an
// empty value stays apart from NULL.
TEST(ToolFilesThroughOdbc, BinaryColumnsKeepTheirBytesOnAFileAServerAndBack) {
    TempFolder folder;
    pgtest::TestDatabase server;
    const std::string file = folder.file("binary.mdb");
    ASSERT_EQ(
        runInProcess({"create", file, "--columns",
                      "Index_ID,Rack,Box,Position,Dates_ID,Code:BINARY(4),Picture:LONGBINARY"})
            .status,
        0);
    std::string picture; // over several pages of a file
    for (int i = 0; i < 20000; ++i)
        picture += static_cast<char>(i * 7 % 256);
    const std::string code("\0\xFF\r\n", 4);
    const std::string csv = folder.file("in.csv");
    const std::string header = "Index_ID,Rack,Box,Position,Dates_ID,Code,Picture\r\n";
    const std::string rows = "A_1_x,A,1,x,2008-12-21," + hexOf(code) + "," + hexOf(picture) +
                             "\r\nA_1_y,A,1,y,2008-12-21,0x,\r\n";
    writeFile(csv, header + rows);
    RunResult imported = runInProcess({"import-csv", file, csv, "--replace"});
    ASSERT_EQ(imported.status, 0) << imported.err;

    RunResult there = runInProcess({"copy", file, server.uri()});
    ASSERT_EQ(there.status, 0) << there.err;
    EXPECT_EQ(server.query("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE "
                           "attrelid = '\"StockTable\"'::regclass AND attname IN ('Code', "
                           "'Picture') ORDER BY attnum"),
              (pgtest::Rows{{"bytea"}, {"bytea"}}));
    const std::string back = folder.file("back.mdb");
    RunResult home = runInProcess({"copy", server.uri(), back});
    ASSERT_EQ(home.status, 0) << home.err;

    for (const std::string& location : {file, server.uri(), back})
        EXPECT_EQ(runInProcess({"export-csv", location}).out, header + rows) << location;
    OdbcFile odbc(back);
    ASSERT_TRUE(odbc.connected()) << odbc.error();
    using Cells = std::vector<std::optional<std::string>>;
    EXPECT_EQ(odbc.bytes("SELECT Code FROM StockTable ORDER BY Index_ID"),
              (Cells{code, std::string()}));
    EXPECT_EQ(odbc.bytes("SELECT Picture FROM StockTable ORDER BY Index_ID"),
              (Cells{picture, std::nullopt}));
}

} // namespace
