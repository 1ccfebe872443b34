// The program's statements alone: a lean ODBC client that replays
// connections from the driver's statement log through the driver manager
// and the project's driver, binding every result column as the program does
// (SQL_C_CHAR into a 256-byte buffer, a longer value read whole with
// SQLGetData) and fetching every row.  A connection of the log without
// statements asked the catalogue for the columns (SQLColumns of StockTable),
// which is read as the program's column discovery reads it.
//
// Usage: bench_statements [--warm] DATABASE LOG FIRST COUNT
// replays connections FIRST .. FIRST+COUNT-1 (0-based) of LOG on DATABASE
// and prints "<CPU ms of this whole process> <CPU ms of the replay> <rows
// fetched>".  With --warm a connection without statements is made first,
// untimed, so that the replay finds the driver loaded, as a program that
// has opened its database does.
#include "ProgramProcess.h"

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool ok(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

// Reads what did not fit its buffer, as the program does.
void readRest(SQLHSTMT statement, SQLUSMALLINT column) {
    char piece[256];
    SQLLEN left = 0;
    while (ok(SQLGetData(statement, column, SQL_C_CHAR, piece, sizeof piece, &left)))
        ;
}

long fetchAll(SQLHSTMT statement) {
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement, &columns);
    std::vector<std::vector<char>> buffers(columns, std::vector<char>(256));
    std::vector<SQLLEN> indicators(columns);
    for (SQLSMALLINT c = 0; c < columns; ++c)
        SQLBindCol(statement, c + 1, SQL_C_CHAR, buffers[c].data(), 256, &indicators[c]);
    long rows = 0;
    for (SQLRETURN r = SQLFetch(statement); ok(r); r = SQLFetch(statement)) {
        ++rows;
        if (r != SQL_SUCCESS_WITH_INFO)
            continue;
        for (SQLSMALLINT c = 0; c < columns; ++c) {
            if (indicators[c] >= 256 || indicators[c] == SQL_NO_TOTAL)
                readRest(statement, c + 1);
        }
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    return rows;
}

// The catalogue's rows as the program's column discovery reads them: the
// name (COLUMN_NAME) into 64 bytes and DATA_TYPE as a number; the result
// set is left to the disconnect.
long fetchColumnNames(SQLHSTMT statement) {
    char name[64];
    SQLLEN nameIndicator = 0;
    SQLINTEGER dataType = 0;
    SQLLEN typeIndicator = 0;
    SQLBindCol(statement, 4, SQL_C_CHAR, name, sizeof name, &nameIndicator);
    SQLBindCol(statement, 5, SQL_C_LONG, &dataType, sizeof dataType, &typeIndicator);
    long rows = 0;
    while (ok(SQLFetch(statement)))
        ++rows;
    SQLFreeStmt(statement, SQL_UNBIND);
    return rows;
}

// One connection as the program makes it; the rows fetched, -1 on failure.
long replay(const std::string& database, const bench::LoggedConnection& connection) {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    bool good = ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)) &&
                ok(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                 reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) &&
                ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc));
    std::string text = "DBQ=" + database + ";DRIVER={Microsoft Access Driver (*.mdb)};";
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const bool connected =
        good && ok(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                    out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT));
    good = connected && ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement));
    long rows = 0;
    if (good && connection.statements.empty()) {
        SQLCHAR table[] = "StockTable";
        good = ok(SQLColumns(statement, nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0));
        if (good)
            rows += fetchColumnNames(statement);
    }
    for (const std::string& s : connection.statements) {
        if (!good)
            break;
        std::string copy = s;
        good = ok(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(copy.data()),
                                static_cast<SQLINTEGER>(copy.size())));
        if (good)
            rows += fetchAll(statement);
    }
    if (statement != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    if (connected)
        SQLDisconnect(dbc);
    if (dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    return good ? rows : -1;
}

} // namespace

int main(int argc, char** argv) {
    const bool warm = argc == 6 && std::string(argv[1]) == "--warm";
    if (argc != 5 && !warm) {
        std::fprintf(stderr, "usage: %s [--warm] DATABASE LOG FIRST COUNT\n", argv[0]);
        return 2;
    }
    char** args = warm ? argv + 1 : argv;
    const std::string database = args[1];
    const std::vector<bench::LoggedConnection> log = bench::readConnections(args[2]);
    const size_t first = std::strtoul(args[3], nullptr, 10);
    const size_t count = std::strtoul(args[4], nullptr, 10);
    if (first + count > log.size()) {
        std::fprintf(stderr, "the log holds %zu connections\n", log.size());
        return 2;
    }
    if (warm && replay(database, bench::LoggedConnection{}) < 0)
        return 1;
    const double before = bench::ownCpuMs();
    long rows = 0;
    for (size_t c = first; c < first + count; ++c) {
        const long got = replay(database, log[c]);
        if (got < 0) {
            std::fprintf(stderr, "connection %zu failed on its own\n", c);
            return 1;
        }
        rows += got;
    }
    const double cpu = bench::ownCpuMs();
    std::printf("%.3f %.3f %ld\n", cpu, cpu - before, rows);
    return 0;
}
