// Catalog functions: SQLColumns as the program reads it (name into 64 bytes,
// type as SQL_C_LONG), SQLTables, SQLGetTypeInfo, SQLGetInfo, SQLGetFunctions.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

using namespace drivertest;

namespace {

// Column discovery as the program makes it, alike on a file and on a server.
class ProgramCatalog : public ::testing::TestWithParam<Backend> {};

// SQLColumns on StockTable must give the 18-column result set that ODBC 3 defines, and one row per
// table column in table order, read the way the program reads it.
TEST_P(ProgramCatalog, ColumnsListsEveryColumnInTableOrderWithItsType) {
    StockDatabase db(GetParam(), {stockRow("1", "A", "1", "2003-05-17 00:00:00")});
    Connection connection;
    ASSERT_EQ(connection.open(db.location()), SQL_SUCCESS);
    Statement statement(connection);
    SQLCHAR table[] = "StockTable";
    ASSERT_EQ(SQLColumns(statement.handle(), nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    SQLSMALLINT resultColumns = 0;
    SQLNumResultCols(statement.handle(), &resultColumns);
    EXPECT_EQ(resultColumns, 18);

    char name[64];
    SQLINTEGER type = 0;
    SQLLEN nameIndicator = 0, typeIndicator = 0;
    // Both buffers are bound once, and each SQLFetch overwrites them in place, so the loop copies
    // their values out after every fetch; a name longer than 63 bytes would be cut short with
    // SQL_SUCCESS_WITH_INFO, which the loop still accepts.
    SQLBindCol(statement.handle(), 4, SQL_C_CHAR, name, sizeof name, &nameIndicator);
    SQLBindCol(statement.handle(), 5, SQL_C_LONG, &type, 0, &typeIndicator);
    std::vector<std::string> names;
    std::vector<SQLINTEGER> types;
    SQLRETURN rc;
    // The loop stops at the first code that is not a success; the check after it requires that
    // code to be SQL_NO_DATA and not an error.
    while ((rc = SQLFetch(statement.handle())) == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
        names.push_back(name);
        types.push_back(type);
    }
    EXPECT_EQ(rc, SQL_NO_DATA);
    EXPECT_EQ(names, stockColumns());
    // Eleven rows are expected, all SQL_VARCHAR except the tenth (index 9), which must come back
    // as SQL_TYPE_TIMESTAMP.
    std::vector<SQLINTEGER> expectedTypes(11, SQL_VARCHAR);
    expectedTypes[9] = SQL_TYPE_TIMESTAMP;
    EXPECT_EQ(types, expectedTypes);
}

// Runs the test once for each entry of allBackends(), and names each run with backendName instead
// of a numeric index.
INSTANTIATE_TEST_SUITE_P(Driver, ProgramCatalog, ::testing::ValuesIn(allBackends()),
                         [](const auto& info) { return std::string(backendName(info.param)); });

// A BINARY(n) column (an Access Binary brought over) is SQL_BINARY of n bytes
// in a file, a LONGBINARY (an OLE object) and a server's bytea
// SQL_LONGVARBINARY, alike in SQLColumns and in SQLDescribeCol; their values
// come as the bytes into SQL_C_BINARY and as two hex digits a byte into
// SQL_C_CHAR.
class BinaryColumns : public ::testing::TestWithParam<Backend> {};

TEST_P(BinaryColumns, HaveTheirTypesAndGiveBytesOrHexDigits) {
    StockDatabase db(GetParam(), {stockRow("1", "A", "1", "2003-05-17 00:00:00")});
    // The file dialect uses bare names, BINARY/LONGBINARY and X'..' literals, while the server
    // dialect uses quoted names, bytea and '\x..' escapes; both store the bytes 00 FF 0A 0D and FF
    // 00.
    const bool file = GetParam() == Backend::File;
    db.exec(file ? "CREATE TABLE Blobs (Code BINARY(4), Picture LONGBINARY)"
                 : "CREATE TABLE \"Blobs\" (\"Code\" bytea, \"Picture\" bytea)");
    db.exec(file ? "INSERT INTO Blobs VALUES (X'00FF0A0D', X'FF00')"
                 : "INSERT INTO \"Blobs\" VALUES ('\\x00FF0A0D', '\\xFF00')");
    Connection connection;
    ASSERT_EQ(connection.open(db.location()), SQL_SUCCESS);
    struct Expected {
        SQLSMALLINT type;
        const char* name;
        SQLULEN size;
    };
    // On a server both columns are bytea, so Code reports the same type, type name and size as
    // Picture; the type name is LONGBINARY even there.
    const Expected expected[] = {file ? Expected{SQL_BINARY, "BINARY", 4}
                                      : Expected{SQL_LONGVARBINARY, "LONGBINARY", 1073741823},
                                 {SQL_LONGVARBINARY, "LONGBINARY", 1073741823}};
    Statement listing(connection);
    SQLCHAR table[] = "Blobs";
    ASSERT_EQ(SQLColumns(listing.handle(), nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    // SQLColumns rows arrive in table order, one per Expected entry; DATA_TYPE (5), TYPE_NAME (6)
    // and COLUMN_SIZE (7) are read with SQLGetData instead of bound buffers.
    for (const Expected& column : expected) {
        ASSERT_EQ(SQLFetch(listing.handle()), SQL_SUCCESS);
        SQLSMALLINT type = 0;
        char name[32];
        SQLINTEGER size = 0;
        SQLLEN i1 = 0, i2 = 0, i3 = 0;
        SQLGetData(listing.handle(), 5, SQL_C_SSHORT, &type, 0, &i1);
        SQLGetData(listing.handle(), 6, SQL_C_CHAR, name, sizeof name, &i2);
        SQLGetData(listing.handle(), 7, SQL_C_SLONG, &size, 0, &i3);
        EXPECT_EQ(type, column.type) << column.name;
        EXPECT_STREQ(name, column.name);
        // The size is read as a 32-bit SQL_C_SLONG and widened to SQLULEN so that it compares with
        // the expected value.
        EXPECT_EQ(static_cast<SQLULEN>(size), column.size) << column.name;
    }
    Statement select(connection);
    SQLCHAR sql[] = "SELECT Code, Picture FROM Blobs";
    ASSERT_EQ(SQLExecDirect(select.handle(), sql, SQL_NTS), SQL_SUCCESS);
    // SQLDescribeCol on a real SELECT must agree with the catalog: column c (from 1) is checked
    // against expected[c - 1].
    for (SQLUSMALLINT c = 1; c <= 2; ++c) {
        SQLCHAR name[32];
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(select.handle(), c, name, sizeof name, &length, &type, &size, &digits,
                       &nullable);
        EXPECT_EQ(type, expected[c - 1].type) << c;
        EXPECT_EQ(size, expected[c - 1].size) << c;
    }
    ASSERT_EQ(SQLFetch(select.handle()), SQL_SUCCESS);
    char bytes[16];
    SQLLEN length = 0;
    ASSERT_EQ(SQLGetData(select.handle(), 1, SQL_C_BINARY, bytes, sizeof bytes, &length),
              SQL_SUCCESS);
    // The string is built with an explicit length because the first byte is NUL; 00 FF 0A 0D is
    // "\0\xFF\n\r".
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(length)), std::string("\0\xFF\n\r", 4));
    char hex[16];
    // Into SQL_C_CHAR each byte becomes two hex digits, so FF 00 reads "FF00", and the length
    // indicator gives 4 characters, without the terminator.
    ASSERT_EQ(SQLGetData(select.handle(), 2, SQL_C_CHAR, hex, sizeof hex, &length), SQL_SUCCESS);
    EXPECT_STREQ(hex, "FF00");
    EXPECT_EQ(length, 4);
}

INSTANTIATE_TEST_SUITE_P(Driver, BinaryColumns, ::testing::ValuesIn(allBackends()),
                         [](const auto& info) { return std::string(backendName(info.param)); });

// Builds a standard database file, adds the table Other and the view Racks directly through
// SQLite, then opens the driver's connection to it.
class Catalog : public ::testing::Test {
protected:
    void SetUp() override {
        createStandardDatabase(db, {stockRow("1", "A", "1", "2003-05-17 00:00:00")});
        sqliteExec(db, "CREATE TABLE Other (Id INTEGER, Notes MEMO); "
                       "CREATE VIEW Racks AS SELECT DISTINCT Rack FROM StockTable");
        ASSERT_EQ(connection.open(db), SQL_SUCCESS);
    }

    // folder is declared first because the initializer of db calls it; connection, declared last,
    // is destroyed first, before the folder goes away.
    TempFolder folder;
    std::string db = folder.file("stock.mdb");
    Connection connection;
};

// The result columns of SQLColumns must carry the 18 standard names in order, and the rows of
// Other must give its two columns with their type names and ordinals.
TEST_F(Catalog, ColumnsResultHasTheStandardColumnNames) {
    Statement statement(connection);
    SQLCHAR table[] = "Other";
    ASSERT_EQ(SQLColumns(statement.handle(), nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    const char* expected[] = {"TABLE_CAT",         "TABLE_SCHEM",      "TABLE_NAME",
                              "COLUMN_NAME",       "DATA_TYPE",        "TYPE_NAME",
                              "COLUMN_SIZE",       "BUFFER_LENGTH",    "DECIMAL_DIGITS",
                              "NUM_PREC_RADIX",    "NULLABLE",         "REMARKS",
                              "COLUMN_DEF",        "SQL_DATA_TYPE",    "SQL_DATETIME_SUB",
                              "CHAR_OCTET_LENGTH", "ORDINAL_POSITION", "IS_NULLABLE"};
    for (SQLUSMALLINT c = 1; c <= 18; ++c) {
        SQLCHAR name[64];
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(statement.handle(), c, name, sizeof name, &length, &type, &size, &digits,
                       &nullable);
        EXPECT_STREQ(reinterpret_cast<char*>(name), expected[c - 1]);
    }
    // A fresh statement runs SQLColumns again, so fetching starts at the first row without closing
    // the cursor of the first statement.
    Statement rows(connection);
    Outcome outcome;
    ASSERT_EQ(SQLColumns(rows.handle(), nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    char typeName[32], ordinal[8];
    SQLLEN i1 = 0, i2 = 0;
    SQLBindCol(rows.handle(), 6, SQL_C_CHAR, typeName, sizeof typeName, &i1);
    SQLBindCol(rows.handle(), 17, SQL_C_CHAR, ordinal, sizeof ordinal, &i2);
    ASSERT_EQ(SQLFetch(rows.handle()), SQL_SUCCESS);
    // INTEGER is reported as "INTEGER" and MEMO as "LONGCHAR"; ORDINAL_POSITION, read as text,
    // counts from 1.
    EXPECT_STREQ(typeName, "INTEGER");
    EXPECT_STREQ(ordinal, "1");
    ASSERT_EQ(SQLFetch(rows.handle()), SQL_SUCCESS);
    EXPECT_STREQ(typeName, "LONGCHAR");
    EXPECT_STREQ(ordinal, "2");
    EXPECT_EQ(SQLFetch(rows.handle()), SQL_NO_DATA);
}

// An unknown table is not an error: the call succeeds and the result has no rows.
TEST_F(Catalog, ColumnsOfAnUnknownTableIsEmpty) {
    Statement statement(connection);
    SQLCHAR table[] = "Nothing";
    ASSERT_EQ(SQLColumns(statement.handle(), nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    EXPECT_EQ(SQLFetch(statement.handle()), SQL_NO_DATA);
}

TEST_F(Catalog, TablesListsTablesAndViewsByType) {
    // Each call uses a new statement; a null type list is passed with length 0, meaning no filter,
    // and each row is recorded as "name:type".
    auto list = [&](SQLCHAR* types) {
        Statement statement(connection);
        EXPECT_EQ(SQLTables(statement.handle(), nullptr, 0, nullptr, 0, nullptr, 0, types,
                            types ? SQL_NTS : 0),
                  SQL_SUCCESS);
        char name[64], type[32];
        SQLLEN i1 = 0, i2 = 0;
        SQLBindCol(statement.handle(), 3, SQL_C_CHAR, name, sizeof name, &i1);
        SQLBindCol(statement.handle(), 4, SQL_C_CHAR, type, sizeof type, &i2);
        std::vector<std::string> found;
        while (SQL_SUCCEEDED(SQLFetch(statement.handle())))
            found.push_back(std::string(name) + ":" + type);
        return found;
    };
    // Unfiltered, the tables come first, sorted by name (Other before StockTable), and the view
    // Racks follows.
    EXPECT_EQ(list(nullptr),
              (std::vector<std::string>{"Other:TABLE", "StockTable:TABLE", "Racks:VIEW"}));
    // The type list holds the quoted value 'TABLE', which leaves out the view.
    SQLCHAR onlyTables[] = "'TABLE'";
    EXPECT_EQ(list(onlyTables), (std::vector<std::string>{"Other:TABLE", "StockTable:TABLE"}));
}

TEST_F(Catalog, TypeInfoListsTheDateTimeType) {
    Statement statement(connection);
    // Exactly one type must match SQL_TYPE_TIMESTAMP: DATETIME, whose LITERAL_PREFIX (column 4) is
    // "#".
    ASSERT_EQ(SQLGetTypeInfo(statement.handle(), SQL_TYPE_TIMESTAMP), SQL_SUCCESS);
    char name[32], prefix[4];
    SQLINTEGER type = 0;
    SQLLEN i1 = 0, i2 = 0, i3 = 0;
    SQLBindCol(statement.handle(), 1, SQL_C_CHAR, name, sizeof name, &i1);
    SQLBindCol(statement.handle(), 2, SQL_C_LONG, &type, 0, &i2);
    SQLBindCol(statement.handle(), 4, SQL_C_CHAR, prefix, sizeof prefix, &i3);
    ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
    EXPECT_STREQ(name, "DATETIME");
    EXPECT_EQ(type, SQL_TYPE_TIMESTAMP);
    EXPECT_STREQ(prefix, "#");
    EXPECT_EQ(SQLFetch(statement.handle()), SQL_NO_DATA);
}

TEST_F(Catalog, InfoAndFunctionsDescribeTheDriver) {
    char version[16];
    SQLSMALLINT length = 0;
    // SQL_DRIVER_ODBC_VER is a string; SQL_TXN_CAPABLE is a 16-bit value, so it is read into an
    // SQLUSMALLINT with no length pointer.
    ASSERT_EQ(SQLGetInfo(connection.dbc(), SQL_DRIVER_ODBC_VER, version, sizeof version, &length),
              SQL_SUCCESS);
    EXPECT_STREQ(version, "03.00");
    SQLUSMALLINT txn = 0;
    ASSERT_EQ(SQLGetInfo(connection.dbc(), SQL_TXN_CAPABLE, &txn, sizeof txn, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(txn, SQL_TC_ALL);

    SQLUSMALLINT supported = SQL_FALSE;
    // Each listed function must be reported as supported, while SQLProcedures must be reported as
    // unsupported.
    for (SQLUSMALLINT function : {SQL_API_SQLCOLUMNS, SQL_API_SQLGETDIAGFIELD, SQL_API_SQLGETDATA,
                                  SQL_API_SQLEXECDIRECT, SQL_API_SQLTABLES}) {
        ASSERT_EQ(SQLGetFunctions(connection.dbc(), function, &supported), SQL_SUCCESS);
        EXPECT_EQ(supported, SQL_TRUE) << function;
    }
    ASSERT_EQ(SQLGetFunctions(connection.dbc(), SQL_API_SQLPROCEDURES, &supported), SQL_SUCCESS);
    EXPECT_EQ(supported, SQL_FALSE);
}

TEST_F(Catalog, NativeSqlShowsTheTranslatedStatement) {
    // The #2008-12-21# literal must come back as the quoted timestamp '2008-12-21 00:00:00' with
    // no '#' left, and the returned length must equal the text length.
    SQLCHAR in[] = "SELECT [Index_ID] FROM StockTable WHERE Dates_ID < #2008-12-21#";
    SQLCHAR out[256];
    SQLINTEGER length = 0;
    ASSERT_EQ(SQLNativeSql(connection.dbc(), in, SQL_NTS, out, sizeof out, &length), SQL_SUCCESS);
    const std::string translated(reinterpret_cast<char*>(out));
    EXPECT_NE(translated.find("'2008-12-21 00:00:00'"), std::string::npos) << translated;
    EXPECT_EQ(translated.find('#'), std::string::npos) << translated;
    EXPECT_EQ(length, static_cast<SQLINTEGER>(translated.size()));

    // Month 13 is not a valid date, so translation fails with SQLSTATE 22007 (invalid datetime
    // format), recorded on the connection handle.
    SQLCHAR bad[] = "SELECT * FROM StockTable WHERE Dates_ID < #2008-13-01#";
    EXPECT_EQ(SQLNativeSql(connection.dbc(), bad, SQL_NTS, out, sizeof out, &length), SQL_ERROR);
    EXPECT_EQ(connection.diagnostics().at(0).state, "22007");
}

TEST_F(Catalog, DeclaredTypesMapToTheirSqlTypes) {
    // Each declared type becomes one column of the table Types, in order, and must map to the SQL
    // type beside it; CHAR(3) maps to SQL_VARCHAR, and both REAL and FLOAT map to SQL_DOUBLE.
    const std::vector<std::pair<std::string, SQLINTEGER>> cases = {
        {"TEXT", SQL_VARCHAR},    {"TEXT(40)", SQL_VARCHAR},       {"VARCHAR(20)", SQL_VARCHAR},
        {"CHAR(3)", SQL_VARCHAR}, {"MEMO", SQL_LONGVARCHAR},       {"LONGTEXT", SQL_LONGVARCHAR},
        {"INTEGER", SQL_INTEGER}, {"LONG", SQL_INTEGER},           {"DOUBLE", SQL_DOUBLE},
        {"REAL", SQL_DOUBLE},     {"FLOAT", SQL_DOUBLE},           {"YESNO", SQL_BIT},
        {"BIT", SQL_BIT},         {"DATETIME", SQL_TYPE_TIMESTAMP}};
    std::string create = "CREATE TABLE Types (";
    // Builds "c0 TEXT, c1 TEXT(40), ..." so that column i carries cases[i].
    for (size_t i = 0; i < cases.size(); ++i)
        create += (i ? ", c" : "c") + std::to_string(i) + " " + cases[i].first;
    sqliteExec(db, create + ")");
    // The table is created through SQLite, outside the driver, and the connection is reopened
    // before the catalog is queried.
    connection.close();
    ASSERT_EQ(connection.open(db), SQL_SUCCESS);

    Statement statement(connection);
    SQLCHAR table[] = "Types";
    ASSERT_EQ(SQLColumns(statement.handle(), nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    SQLINTEGER type = 0, size = 0;
    SQLLEN i1 = 0, i2 = 0;
    SQLBindCol(statement.handle(), 5, SQL_C_LONG, &type, 0, &i1);
    SQLBindCol(statement.handle(), 7, SQL_C_LONG, &size, 0, &i2);
    // Rows come in declaration order, one per case; only TEXT(40) also has its COLUMN_SIZE
    // checked, which must be 40.
    for (const auto& [declared, expected] : cases) {
        ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS) << declared;
        EXPECT_EQ(type, expected) << declared;
        if (declared == "TEXT(40)") {
            EXPECT_EQ(size, 40);
        }
    }
    EXPECT_EQ(SQLFetch(statement.handle()), SQL_NO_DATA);
}

} // namespace
