// Helpers for the driver's tests.
#include "DriverTestSupport.h"

#include "PgServer.h"

#include <stdexcept>

namespace drivertest {

// In EXPLAIN QUERY PLAN output the fourth column (index 3) holds the detail text; a NULL detail
// becomes "".
std::vector<std::string> queryPlan(const std::string& path, const std::string& sql) {
    std::vector<std::string> lines;
    for (const Row& row : sqliteQuery(path, "EXPLAIN QUERY PLAN " + sql))
        lines.push_back(row.at(3).value_or(""));
    return lines;
}

// Any value other than File is named "Server".
const char* backendName(Backend backend) {
    return backend == Backend::File ? "File" : "Server";
}

// Built once; the static vector outlives every ValuesIn that reads it.
const std::vector<Backend>& allBackends() {
    static const std::vector<Backend> backends = {Backend::File, Backend::Server};
    return backends;
}

namespace {

// NULL stays an unquoted keyword; any other cell is single-quoted with each quote doubled, so
// O'Brien becomes 'O''Brien'.
std::string serverLiteral(const Cell& cell) {
    if (!cell)
        return "NULL";
    std::string out = "'";
    for (char c : *cell) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

} // namespace

// The file branch returns early; the server branch builds one SQL batch, table creation plus every
// insert, and runs it with a single exec.
StockDatabase::StockDatabase(Backend backend, const Rows& rows, bool plainServerTable)
    : backend_(backend) {
    if (backend == Backend::File) {
        folder_ = std::make_unique<TempFolder>();
        location_ = folder_->file("stock.mdb");
        createStandardDatabase(location_, rows, Layout::Tool);
        return;
    }
    server_ = std::make_unique<pgtest::TestDatabase>();
    location_ = server_->uri();
    std::string sql;
    // The plain table's columns are created with no collation clause; Dates_ID becomes
    // timestamp(0), the rest varchar, and the statement is closed only after Comments, so Comments
    // must be the last of stockColumns.
    if (plainServerTable) {
        sql = "CREATE COLLATION nocase "
              "(provider = icu, locale = 'und-u-ks-level2', deterministic = false); "
              "CREATE TABLE \"StockTable\" (\"Index_ID\" varchar(255) PRIMARY KEY, ";
        for (const std::string& column : stockColumns())
            if (column != "Index_ID")
                sql += "\"" + column + "\" " + (column == "Dates_ID" ? "timestamp(0)" : "varchar") +
                       (column == "Comments" ? ");" : ", ");
    } else {
        // The tool's own table on the server, without its dummy item.
        if (runProgram({RACKBOOK_DB_BINARY, "create", location_}) != 0)
            throw std::runtime_error("rackbook-db create " + location_ + " failed");
        sql = "DELETE FROM \"StockTable\";";
    }
    // Inserts are positional, so each row's cells must follow the table's column order.
    for (const Row& row : rows) {
        sql += "INSERT INTO \"StockTable\" VALUES (";
        for (size_t i = 0; i < row.size(); ++i)
            sql += (i ? ", " : "") + serverLiteral(row[i]);
        sql += ");";
    }
    server_->exec(sql);
}

// Defined here, where pgtest::TestDatabase is a complete type, because deleting through unique_ptr
// needs it.
StockDatabase::~StockDatabase() = default;

std::string StockDatabase::serverName() const {
    return server_ ? server_->name() : std::string();
}

void StockDatabase::exec(const std::string& sql) const {
    if (server_)
        server_->exec(sql);
    else
        sqliteExec(location_, sql);
}

Rows StockDatabase::query(const std::string& sql) const {
    if (server_)
        return server_->query(sql);
    return sqliteQuery(location_, sql);
}

// Records are numbered from 1; the loop stops at the first result that is neither success nor
// success-with-info, usually SQL_NO_DATA. The state buffer holds five characters plus NUL, and a
// message over 1023 bytes is kept truncated, since SQL_SUCCESS_WITH_INFO still counts.
std::vector<DiagRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<DiagRecord> records;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = "";
        SQLINTEGER native = 0;
        SQLCHAR message[1024] = "";
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, state, &native, message,
                                     sizeof message, &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        records.push_back(
            {reinterpret_cast<char*>(state), reinterpret_cast<char*>(message), native});
    }
    return records;
}

// The ODBC version must be set on the environment before a connection handle is allocated from it;
// return codes go unchecked.
Connection::Connection() {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
}

// Disconnects first, then frees the connection before the environment it came from.
Connection::~Connection() {
    close();
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

// connected_ is also set on SQL_SUCCESS_WITH_INFO, so close disconnects whenever the connect was
// accepted.
SQLRETURN Connection::open(const std::string& path) {
    std::string text = "DBQ=" + path + ";DRIVER={Microsoft Access Driver (*.mdb)};";
    SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                    nullptr, 0, nullptr, SQL_DRIVER_COMPLETE);
    connected_ = rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
    return rc;
}

// Safe to call repeatedly: only a live connection is disconnected.
void Connection::close() {
    if (connected_)
        SQLDisconnect(dbc_);
    connected_ = false;
}

std::vector<DiagRecord> Connection::diagnostics() const {
    return drivertest::diagnostics(SQL_HANDLE_DBC, dbc_);
}

Statement::Statement(const Connection& connection) {
    SQLAllocHandle(SQL_HANDLE_STMT, connection.dbc(), &stmt_);
}

Statement::~Statement() {
    if (stmt_ != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

std::vector<DiagRecord> Statement::diagnostics() const {
    return drivertest::diagnostics(SQL_HANDLE_STMT, stmt_);
}

// Copies the text because SQLExecDirect takes a non-const buffer, and passes its length instead of
// SQL_NTS.
SQLRETURN Statement::execute(const std::string& sql) {
    std::string text = sql;
    return SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(text.data()),
                         static_cast<SQLINTEGER>(text.size()));
}

// The output buffer is twice the input plus 4096 bytes, e.g. 4296 for a 100-byte statement; a
// failed call throws rather than returning partial text.
std::string nativeSql(const Connection& connection, const std::string& accessSql) {
    std::string in = accessSql;
    std::vector<char> out(in.size() * 2 + 4096);
    SQLINTEGER length = 0;
    SQLRETURN rc = SQLNativeSql(
        connection.dbc(), reinterpret_cast<SQLCHAR*>(in.data()), static_cast<SQLINTEGER>(in.size()),
        reinterpret_cast<SQLCHAR*>(out.data()), static_cast<SQLINTEGER>(out.size()), &length);
    if (!SQL_SUCCEEDED(rc))
        throw std::runtime_error("SQLNativeSql failed for " + accessSql);
    return std::string(out.data(), static_cast<size_t>(length));
}

// A failed execute returns at once with the statement's diagnostics and no rows. A statement
// without result columns returns with just its row count. Otherwise each column is bound as a
// 256-byte character buffer and rows are fetched until SQL_NO_DATA. Truncated values still arrive
// as SQL_SUCCESS_WITH_INFO. Any other fetch result replaces rc and adds diagnostics but keeps the
// rows already fetched.
Outcome run(const Connection& connection, const std::string& sql) {
    Statement statement(connection);
    Outcome outcome;
    outcome.rc = statement.execute(sql);
    if (outcome.rc != SQL_SUCCESS && outcome.rc != SQL_SUCCESS_WITH_INFO) {
        outcome.diags = statement.diagnostics();
        return outcome;
    }
    SQLRowCount(statement.handle(), &outcome.rowCount);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement.handle(), &columns);
    if (columns == 0)
        return outcome;
    std::vector<std::vector<char>> buffers(columns, std::vector<char>(256));
    std::vector<SQLLEN> indicators(columns);
    // Column numbers are 1-based in SQLBindCol, hence c + 1.
    for (SQLUSMALLINT c = 0; c < columns; ++c)
        SQLBindCol(statement.handle(), c + 1, SQL_C_CHAR, buffers[c].data(), 256, &indicators[c]);
    SQLRETURN rc;
    while ((rc = SQLFetch(statement.handle())) == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
        Row row;
        for (SQLUSMALLINT c = 0; c < columns; ++c)
            row.push_back(indicators[c] == SQL_NULL_DATA ? Cell() : Cell(buffers[c].data()));
        outcome.rows.push_back(row);
    }
    if (rc != SQL_NO_DATA) {
        outcome.rc = rc;
        outcome.diags = statement.diagnostics();
    }
    return outcome;
}

// A refused connect yields an Outcome with the connect's code and the connection's diagnostics and
// no statement; otherwise the connection closes when it goes out of scope after the run.
Outcome runOnce(const std::string& path, const std::string& sql) {
    Connection connection;
    SQLRETURN rc = connection.open(path);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
        Outcome failed;
        failed.rc = rc;
        failed.diags = connection.diagnostics();
        return failed;
    }
    return run(connection, sql);
}

// An empty row and a NULL first cell both become "<NULL>".
std::vector<std::string> firstColumn(const Rows& rows) {
    std::vector<std::string> values;
    for (const Row& row : rows)
        values.push_back(row.empty() || !row[0] ? "<NULL>" : *row[0]);
    return values;
}

} // namespace drivertest
