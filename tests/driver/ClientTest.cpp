// Clients the project did not write load the driver through the driver manager:
// unixODBC's isql and Python's pyodbc open a database, list its tables and run
// statements. (Debian's own python3 carries pyodbc, hence /usr/bin/python3.)
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace drivertest;

namespace {

// Runs a shell command; returns its standard output and standard error.
std::string capture(const std::string& command, int& status) {
    std::string output;
    // "2>&1" merges standard error into the pipe; on failure to start, status is -1 and the output
    // stays empty.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    // Reads 4096-byte chunks until fread returns 0 at end of stream.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // pclose returns the shell's wait status, so 0 means the command exited with code 0.
    status = pclose(pipe);
    return output;
}

// Creates a two-row database, plus an odbc.ini with one data source, stock, that names the driver
// and the file; unixODBC resolves the Driver name among its installed drivers.
class Clients : public ::testing::Test {
protected:
    void SetUp() override {
        createStandardDatabase(db, {stockRow("1", "A", "1", "2003-05-17 00:00:00"),
                                    stockRow("3", "B", "2", "2008-12-21 00:00:00", "model")});
        // A user data source for isql, which connects by name.
        std::ofstream(odbcIni) << "[stock]\nDriver = Microsoft Access Driver (*.mdb)\nDBQ = " << db
                               << "\n";
    }

    // folder comes first because the initializers of db and odbcIni call it.
    TempFolder folder;
    std::string db = folder.file("stock.mdb");
    std::string odbcIni = folder.file("odbc.ini");
};

TEST_F(Clients, IsqlRunsTheProgramsStatements) {
    const std::string input = folder.file("input.sql");
    // isql reads one statement per line; the last statement names a missing table and must produce
    // an error message instead of rows.
    std::ofstream(input)
        << "SELECT Index_ID, Dates_ID FROM StockTable WHERE Rack='3' and Box='B' and Dates_ID "
           "between #2003-05-17# and #2009-01-02#\n"
           "INSERT INTO StockTable (Index_ID, Rack, Box, Position, Dates_ID) VALUES "
           "('R1_B2_P3', 'R1', 'B2', 'P3', #1900-04-24#)\n"
           "SELECT MIN(Dates_ID) FROM StockTable\n"
           "SELECT * FROM NoSuchTable\n";
    int status = 0;
    // ODBCINI points the driver manager at this test's file; -v prints error details, -b runs in
    // batch mode, and -d'|' separates columns with '|'.
    const std::string output =
        capture("ODBCINI=" + odbcIni + " isql -v -b -d'|' stock < " + input, status);
    // The row from stockRow("3", "B", "2", ...) appears with Index_ID 3_B_2, and the #date#
    // literals become full timestamps.
    EXPECT_NE(output.find("3_B_2|2008-12-21 00:00:00"), std::string::npos) << output;
    EXPECT_NE(output.find("1900-04-24 00:00:00"), std::string::npos) << output;
    EXPECT_NE(output.find("no such table: NoSuchTable"), std::string::npos) << output;
    // Reading the file directly through SQLite shows that the INSERT reached the database.
    EXPECT_EQ(sqliteQuery(db, "SELECT Rack FROM StockTable WHERE Index_ID='R1_B2_P3'"),
              (Rows{{"R1"}}));
}

TEST_F(Clients, PyodbcListsTablesAndSelects) {
    const std::string script = folder.file("client.py");
    // The connection string names DBQ and DRIVER directly, with no data source; LIKE '%ODE%' must
    // match the stored value "model", so the match ignores case.
    std::ofstream(script)
        << "import sys, pyodbc\n"
           "cnxn = pyodbc.connect('DBQ=' + sys.argv[1] + ';DRIVER={Microsoft Access Driver "
           "(*.mdb)};')\n"
           "cur = cnxn.cursor()\n"
           "print('tables:', sorted(t.table_name for t in cur.tables(tableType='TABLE')))\n"
           "print('columns:', [c.column_name for c in cur.columns(table='StockTable')])\n"
           "for row in cur.execute(\"SELECT Index_ID, Strain, Dates_ID FROM StockTable WHERE "
           "Strain LIKE '%ODE%'\"):\n"
           "    print('row:', row[0], row[1], row[2].isoformat())\n"
           "cur.execute('UPDATE StockTable SET Strain = ? WHERE Index_ID = ?', 'XL1', '1_A_1')\n"
           "print('updated:', cur.rowcount)\n"
           "cnxn.commit()\n"
           "cnxn.close()\n";
    int status = 0;
    const std::string output = capture("/usr/bin/python3 " + script + " " + db, status);
    // Status 0 means the script finished without an uncaught Python exception.
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("tables: ['StockTable']"), std::string::npos) << output;
    // Only the start of the column list is checked, so further columns may follow Strain.
    EXPECT_NE(output.find("columns: ['Index_ID', 'Rack', 'Box', 'Position', 'Strain'"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("row: 3_B_2 model 2008-12-21T00:00:00"), std::string::npos) << output;
    EXPECT_NE(output.find("updated: 1"), std::string::npos) << output;
    // The UPDATE was bound with two parameters and committed; the file must now hold XL1 for
    // 1_A_1.
    EXPECT_EQ(sqliteQuery(db, "SELECT Strain FROM StockTable WHERE Index_ID='1_A_1'"),
              (Rows{{"XL1"}}));
}

// A generic client reads the types before it fetches: pyodbc's description,
// for an answer without rows too, the Python types of the values, and the
// dtypes pandas gives a frame read with read_sql.
TEST_F(Clients, PyodbcAndPandasReadTheDescribedTypes) {
    // autocommit=True makes CREATE TABLE and INSERT take effect without a commit; the query groups
    // by every plain column, so the aggregates sit beside them, and it runs first on the empty
    // table so that the description is checked before any row exists.
    const std::string script = folder.file("typed_client.py");
    std::ofstream(script)
        << "import sys, datetime, decimal, warnings, pyodbc, pandas\n"
           "cnxn = pyodbc.connect('DBQ=' + sys.argv[1] + ';DRIVER={Microsoft Access Driver "
           "(*.mdb)};', autocommit=True)\n"
           "cur = cnxn.cursor()\n"
           "cur.execute('CREATE TABLE Prices (Item TEXT(20) PRIMARY KEY, Price MONEY, "
           "Amount NUMERIC(19,4), Wide DECIMAL(28,10), Qty LONG, Small SMALLINT, Ratio DOUBLE, "
           "Made DATETIME, Done YESNO)')\n"
           "query = ('SELECT Item, Price, Amount, Wide, Qty, Small, Ratio, Made, Done, "
           "Sum(Price) AS Total, Price * 3 AS Triple, Avg(Qty) AS Mean, Count(*) AS N, "
           "Qty > 1 AS Big FROM Prices GROUP BY Item, Price, Amount, Wide, Qty, Small, Ratio, "
           "Made, Done')\n"
           "def names(description):\n"
           "    return [(d[0], d[1].__name__) for d in description]\n"
           "print('empty:', names(cur.execute(query).description))\n"
           "print('empty rows:', cur.fetchall())\n"
           "cur.execute('INSERT INTO Prices VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)', 'a', "
           "decimal.Decimal('1234.5678'), decimal.Decimal('-12.3456'), "
           "decimal.Decimal('123456789012345678.0123456789'), 7, 3, 0.5, "
           "datetime.datetime(2020, 1, 2, 3, 4, 5), True)\n"
           "row = cur.execute(query).fetchone()\n"
           "print('rows:', names(cur.description))\n"
           "print('values:', [type(v).__name__ for v in row])\n"
           "print('price:', row[1], 'wide:', row[3], 'triple:', repr(row[10]))\n"
           "with warnings.catch_warnings():\n"
           "    warnings.simplefilter('ignore')\n"
           "    frame = pandas.read_sql(query, cnxn)\n"
           "    exact = pandas.read_sql(query, cnxn, coerce_float=False)\n"
           "    far = pandas.read_sql('SELECT Made, #2300-01-02# AS Far FROM Prices', cnxn)\n"
           "print('dtypes:', [str(t) for t in frame.dtypes])\n"
           "print('exact:', type(exact['Price'][0]).__name__, exact['Total'][0])\n"
           "print('far:', [str(t) for t in far.dtypes], type(far['Far'][0]).__name__)\n"
           "cnxn.close()\n";
    int status = 0;
    const std::string output = capture("/usr/bin/python3 " + script + " " + db, status);
    EXPECT_EQ(status, 0) << output;
    // The same name and type list must come from the empty answer and from the answer with a row.
    const std::string described =
        "[('Item', 'str'), ('Price', 'Decimal'), ('Amount', 'Decimal'), ('Wide', 'Decimal'), "
        "('Qty', 'int'), ('Small', 'int'), ('Ratio', 'float'), ('Made', 'datetime'), "
        "('Done', 'bool'), ('Total', 'Decimal'), ('Triple', 'Decimal'), ('Mean', 'float'), "
        "('N', 'int'), ('Big', 'bool')]";
    EXPECT_NE(output.find("empty: " + described), std::string::npos) << output;
    EXPECT_NE(output.find("empty rows: []"), std::string::npos) << output;
    EXPECT_NE(output.find("rows: " + described), std::string::npos) << output;
    EXPECT_NE(output.find("values: ['str', 'Decimal', 'Decimal', 'Decimal', 'int', 'int', "
                          "'float', 'datetime', 'bool', 'Decimal', 'Decimal', 'float', 'int', "
                          "'bool']"),
              std::string::npos)
        << output;
    // Triple is 1234.5678 × 3 = 3703.7034, which must stay a Decimal; Wide keeps all 28 digits.
    EXPECT_NE(output.find("price: 1234.5678 wide: 123456789012345678.0123456789 triple: "
                          "Decimal('3703.7034')"),
              std::string::npos)
        << output;
    // read_sql turns Decimals into floats unless told not to (coerce_float).
    EXPECT_NE(output.find("dtypes: ['object', 'float64', 'float64', 'float64', 'int64', 'int64', "
                          "'float64', 'datetime64[ns]', 'bool', 'float64', 'float64', 'float64', "
                          "'int64', 'bool']"),
              std::string::npos)
        << output;
    // With coerce_float=False, Price stays a Decimal, and Total over the single row equals its
    // Price.
    EXPECT_NE(output.find("exact: Decimal 1234.5678"), std::string::npos) << output;
    // A date past 2262 does not fit datetime64 and stays a datetime object.
    EXPECT_NE(output.find("far: ['datetime64[ns]', 'object'] datetime"), std::string::npos)
        << output;
}

} // namespace
