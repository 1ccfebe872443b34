// Test databases made and read with the SQLite C API.
#include "StockDatabase.h"

#include "NoCaseCollation.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

const char* const kStandardColumns =
    "Index_ID TEXT(255) PRIMARY KEY NOT NULL, Rack TEXT, Box TEXT, Position TEXT, Strain TEXT, "
    "Plasmid TEXT, Subunit TEXT, Mutation TEXT, Antibiotic TEXT, Dates_ID DATETIME, Comments MEMO";
const char* const kSevenColumns = "Index_ID TEXT(255) PRIMARY KEY NOT NULL, Rack TEXT, Box TEXT, "
                                  "Position TEXT, Strain TEXT, Dates_ID DATETIME, Comments MEMO";
const char* const kSevenColumnsTextComments =
    "Index_ID TEXT(255) PRIMARY KEY NOT NULL, Rack TEXT, Box TEXT, Position TEXT, Strain TEXT, "
    "Dates_ID DATETIME, Comments TEXT";

const char* const kNull = "<NULL>";

namespace {

// The standard columns with Comments a text, the table of stockRow records.
const char* const kStandardColumnsTextComments =
    "Index_ID TEXT(255) PRIMARY KEY NOT NULL, Rack TEXT, Box TEXT, Position TEXT, Strain TEXT, "
    "Plasmid TEXT, Subunit TEXT, Mutation TEXT, Antibiotic TEXT, Dates_ID DATETIME, Comments TEXT";

// An open database file that closes itself.  It knows the driver's
// case-blind collation, so that the tool's tables (keys and indexes COLLATE
// NOCASE) can be written, and waits for a lock another process holds.
class Database {
public:
    Database(const std::string& path, int flags) {
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + path + ": " + message);
        }
        mdblite::text::registerNoCaseCollation(db_);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw std::runtime_error(sql + ": " + message);
        }
    }

    CellRows query(const std::string& sql) {
        sqlite3_stmt* statement = prepare(sql);
        CellRows rows;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            CellRow row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const unsigned char* text = sqlite3_column_text(statement, i);
                row.push_back(text != nullptr ? Cell(reinterpret_cast<const char*>(text))
                                              : std::nullopt);
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }

    // Inserts each row into StockTable, its values bound as texts.
    void insertRows(const CellRows& rows) {
        sqlite3_stmt* insert = prepare("INSERT INTO StockTable VALUES (?,?,?,?,?,?,?,?,?,?,?)");
        exec("BEGIN");
        for (const CellRow& row : rows) {
            sqlite3_reset(insert);
            for (size_t i = 0; i < row.size(); ++i) {
                if (row[i])
                    sqlite3_bind_text(insert, static_cast<int>(i + 1), row[i]->c_str(), -1,
                                      SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(insert, static_cast<int>(i + 1));
            }
            if (sqlite3_step(insert) != SQLITE_DONE) {
                const std::string message = sqlite3_errmsg(db_);
                sqlite3_finalize(insert);
                throw std::runtime_error("insert: " + message);
            }
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
    }

private:
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        return statement;
    }

    sqlite3* db_ = nullptr;
};

} // namespace

void createStockDatabase(const std::string& path, const std::string& columns,
                         const std::vector<std::string>& statements) {
    Database db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.exec("PRAGMA journal_mode=DELETE");
    db.exec("CREATE TABLE StockTable (" + std::string(columns) + ")");
    for (const std::string& statement : statements)
        db.exec(statement);
}

const std::vector<std::string>& stockColumns() {
    static const std::vector<std::string> columns = {
        "Index_ID", "Rack",     "Box",        "Position", "Strain",  "Plasmid",
        "Subunit",  "Mutation", "Antibiotic", "Dates_ID", "Comments"};
    return columns;
}

CellRow stockRow(const std::string& rack, const std::string& box, const std::string& position,
                 const Cell& date, const std::string& strain, const Cell& comments) {
    return {rack + "_" + box + "_" + position,
            rack,
            box,
            position,
            strain,
            "pUC19",
            "alpha",
            "delta" + position,
            "Amp",
            date,
            comments};
}

void createStandardDatabase(const std::string& path, const CellRows& rows, Layout layout) {
    if (layout == Layout::Tool) {
        // The tool's own file, without the one dummy item it starts with.
        if (runProgram({RACKBOOK_DB_BINARY, "create", path}) != 0)
            throw std::runtime_error("rackbook-db create " + path + " failed");
        Database db(path, SQLITE_OPEN_READWRITE);
        db.exec("DELETE FROM StockTable");
        db.insertRows(rows);
        return;
    }
    createStockDatabase(path, kStandardColumnsTextComments);
    Database db(path, SQLITE_OPEN_READWRITE);
    db.insertRows(rows);
}

void sqliteExec(const std::string& path, const std::string& sql) {
    Database db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.exec(sql);
}

CellRows sqliteQuery(const std::string& path, const std::string& sql) {
    Database db(path, SQLITE_OPEN_READONLY);
    return db.query(sql);
}

std::vector<TextRow> queryRows(const std::string& path, const std::string& sql) {
    std::vector<TextRow> rows;
    for (const CellRow& cells : sqliteQuery(path, sql)) {
        TextRow row;
        for (const Cell& cell : cells)
            row.push_back(cell.value_or(kNull));
        rows.push_back(row);
    }
    return rows;
}

std::vector<TextRow> stockRows(const std::string& path) {
    return queryRows(path, "SELECT * FROM StockTable ORDER BY 1");
}

int runProgram(const std::vector<std::string>& argv, std::string* out) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return -1;
    }
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
