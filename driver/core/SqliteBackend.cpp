// The SQLite backend: Access-dialect statements translated into SQLite SQL and
// prepared on the file, its transactions, and its catalog read from the schema.
#include "SqliteBackend.h"

#include "AccessDialect.h"
#include "DatabaseFile.h"
#include "Diagnostics.h"
#include "IdleConnections.h"
#include "SqliteErrors.h"
#include "SqliteHardening.h"
#include "SqliteRows.h"
#include "StockHistory.h"

#include <cctype>

namespace mdblite {

namespace {

// The first word of an SQL text, in upper case.
std::string firstKeyword(const std::string& sql) {
    size_t i = 0;
    while (i < sql.size() && !std::isalpha(static_cast<unsigned char>(sql[i])))
        ++i;
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
    return word;
}

// True when `tail` holds another statement (not only blanks, comments, semicolons).
bool holdsAnotherStatement(sqlite3* db, const char* tail) {
    while (tail && *tail) {
        sqlite3_stmt* extra = nullptr;
        const char* rest = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, -1, &extra, &rest);
        if (rc != SQLITE_OK || extra) {
            sqlite3_finalize(extra);
            return true;
        }
        if (rest == tail)
            break;
        tail = rest;
    }
    return false;
}

// The declared types of a file's columns, read from the connection's schema.
class FileColumnTypes : public ColumnTypeSource {
public:
    explicit FileColumnTypes(sqlite3* db) : db_(db) {}

    std::optional<ValueType> columnType(const std::string& table,
                                        const std::string& column) const override {
        const char* declared = nullptr;
        if (sqlite3_table_column_metadata(db_, "main", table.c_str(), column.c_str(), &declared,
                                          nullptr, nullptr, nullptr, nullptr) != SQLITE_OK)
            return std::nullopt;
        return typeOfDeclaration(declared ? declared : "");
    }

    std::vector<std::string> columnNames(const std::string& table) const override {
        // The columns of a statement that reads them all, prepared and never run.
        std::string quotedName = "\"";
        for (char c : table)
            quotedName += c == '"' ? std::string("\"\"") : std::string(1, c);
        const std::string sql = "SELECT * FROM " + quotedName + "\"";
        sqlite3_stmt* statement = nullptr;
        std::vector<std::string> names;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                names.emplace_back(sqlite3_column_name(statement, i));
        }
        sqlite3_finalize(statement);
        return names;
    }

private:
    sqlite3* db_;
};

SQLRETURN translateForSqlite(std::string_view accessSql, sqlite3* db,
                             const std::vector<ValueType>& parameterTypes, Translation& out,
                             Diagnostics& diag) {
    const FileColumnTypes columns(db);
    TypeContext context;
    context.columns = &columns;
    context.parameters = parameterTypes;
    out = translateAccessSql(accessSql, context);
    if (!out.ok) {
        const std::string state = out.sqlstate.empty() ? "42000" : out.sqlstate;
        return diag.error(state, out.message);
    }
    return SQL_SUCCESS;
}

int bindValue(sqlite3_stmt* statement, int number, const ParameterValue& value) {
    switch (value.kind) {
    case ValueKind::Integer:
        return sqlite3_bind_int64(statement, number, value.integer);
    case ValueKind::Real:
        return sqlite3_bind_double(statement, number, value.real);
    case ValueKind::Text:
        return sqlite3_bind_text64(statement, number, value.text.data(), value.text.size(),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    case ValueKind::Blob:
        return sqlite3_bind_blob64(statement, number, value.text.data(), value.text.size(),
                                   SQLITE_TRANSIENT);
    case ValueKind::Null:
        break;
    }
    return sqlite3_bind_null(statement, number);
}

// Names this process as the writer of the history rows that a change adds,
// when the file keeps a history: its name goes into StockHistoryWho before
// the change and out again after it, inside the change's transaction (one is
// opened around a change made in autocommit mode), so it is never committed.
class HistoryWriter {
public:
    explicit HistoryWriter(sqlite3* db) : db_(db), who_(history::currentWho()) {}
    ~HistoryWriter() {
        sqlite3_finalize(set_);
        sqlite3_finalize(clear_);
    }
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // Runs `change` (which returns SQL_SUCCESS or SQL_ERROR with the cause in
    // `diag`) with this process named as the writer. Without a history table
    // the change runs alone.
    template <typename Change> SQLRETURN run(Change change, Diagnostics& diag) {
        if (!ready())
            return change();
        const bool ownTransaction = sqlite3_get_autocommit(db_) != 0;
        if (ownTransaction && !exec("BEGIN", diag))
            return SQL_ERROR;
        const int named = stepWith(set_, true);
        if (named != SQLITE_DONE && !stillThere()) {
            // The history was dropped while the connection was open.
            forget();
            const SQLRETURN rc = change();
            if (ownTransaction)
                return finish(rc, diag);
            return rc;
        }
        SQLRETURN rc = SQL_ERROR;
        if (named == SQLITE_DONE)
            rc = change();
        else
            reportSqliteError(db_, named, SqlitePhase::Run, diag);
        // Taken out also after a failed change: the name must not stay behind
        // for a later write of the same transaction by another hand.
        const bool cleared = step(clear_, false, diag);
        if (rc == SQL_SUCCESS && !cleared)
            rc = SQL_ERROR;
        return ownTransaction ? finish(rc, diag) : rc;
    }

private:
    // Ends the transaction opened for one change: committed after a success,
    // else rolled back.
    SQLRETURN finish(SQLRETURN rc, Diagnostics& diag) {
        if (rc == SQL_SUCCESS && !exec("COMMIT", diag))
            rc = SQL_ERROR;
        if (rc != SQL_SUCCESS && !sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }

    bool stillThere() {
        return sqlite3_table_column_metadata(db_, "main", history::kWhoTable, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    void forget() {
        sqlite3_finalize(set_);
        sqlite3_finalize(clear_);
        set_ = clear_ = nullptr;
    }

    // True when the file has StockHistoryWho (looked for again while it has
    // not: a history may be enabled while the connection is open).
    bool ready() {
        if (set_ && clear_)
            return true;
        // Another connection may have made the table since this one last
        // read the schema: a statement on the file reads it again if so.
        sqlite3_exec(db_, "SELECT 1 FROM main.sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
        if (!stillThere())
            return false;
        if (sqlite3_prepare_v2(db_, history::kSqliteSetWho, -1, &set_, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db_, history::kSqliteClearWho, -1, &clear_, nullptr) != SQLITE_OK) {
            forget();
            return false;
        }
        return true;
    }

    int stepWith(sqlite3_stmt* statement, bool bindWho) {
        if (bindWho)
            sqlite3_bind_text(statement, 1, who_.c_str(), static_cast<int>(who_.size()),
                              SQLITE_STATIC);
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        return rc;
    }

    bool step(sqlite3_stmt* statement, bool bindWho, Diagnostics& diag) {
        const int rc = stepWith(statement, bindWho);
        if (rc == SQLITE_DONE)
            return true;
        reportSqliteError(db_, rc, SqlitePhase::Run, diag);
        return false;
    }

    bool exec(const char* sql, Diagnostics& diag) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return true;
        reportSqliteError(db_, rc, SqlitePhase::Run, diag);
        return false;
    }

    sqlite3* db_;
    std::string who_;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
};

class SqlitePrepared : public PreparedStatement {
public:
    SqlitePrepared(sqlite3_stmt* statement, bool isChange, HistoryWriter& history,
                   std::string accessSql, StatementTypes types)
        : statement_(statement), isChange_(isChange), history_(history),
          accessSql_(std::move(accessSql)), types_(std::move(types)) {}
    ~SqlitePrepared() override { sqlite3_finalize(statement_); }
    SqlitePrepared(const SqlitePrepared&) = delete;
    SqlitePrepared& operator=(const SqlitePrepared&) = delete;

    SQLSMALLINT parameterCount() const override {
        return static_cast<SQLSMALLINT>(sqlite3_bind_parameter_count(statement_));
    }

    std::vector<ColumnInfo> describe(const std::vector<ValueType>& parameterTypes,
                                     Diagnostics&) override {
        std::vector<ColumnInfo> columns = describeSqliteColumns(statement_, false);
        applyResultTypes(columns, typesFor(parameterTypes));
        return columns;
    }

    SQLRETURN execute(const std::vector<ParameterValue>& parameters,
                      std::unique_ptr<ResultSet>& rows, SQLLEN& rowCount,
                      Diagnostics& diag) override {
        if (!isChange_)
            return run(parameters, rows, rowCount, diag);
        return history_.run([&] { return run(parameters, rows, rowCount, diag); }, diag);
    }

private:
    SQLRETURN run(const std::vector<ParameterValue>& parameters, std::unique_ptr<ResultSet>& rows,
                  SQLLEN& rowCount, Diagnostics& diag) {
        sqlite3* db = sqlite3_db_handle(statement_);
        sqlite3_clear_bindings(statement_);
        for (size_t i = 0; i < parameters.size(); ++i) {
            int rc = bindValue(statement_, static_cast<int>(i + 1), parameters[i]);
            if (rc != SQLITE_OK) {
                reportSqliteError(db, rc, SqlitePhase::Run, diag);
                return SQL_ERROR;
            }
        }
        int step = sqlite3_step(statement_);
        if (step == SQLITE_ROW || (step == SQLITE_DONE && sqlite3_column_count(statement_) > 0)) {
            rows = std::make_unique<SqliteResultSet>(statement_, step == SQLITE_ROW);
            rows->describeAs(typesFor(parameterTypesOf(parameters)));
        } else if (step == SQLITE_DONE) {
            {
                if (isChange_)
                    rowCount = static_cast<SQLLEN>(sqlite3_changes64(db));
                sqlite3_reset(statement_);
            }
        } else {
            reportSqliteError(db, step, SqlitePhase::Run, diag);
            sqlite3_reset(statement_);
            return SQL_ERROR;
        }
        return SQL_SUCCESS;
    }

    static std::vector<ValueType> parameterTypesOf(const std::vector<ParameterValue>& parameters) {
        std::vector<ValueType> types;
        types.reserve(parameters.size());
        for (const ParameterValue& p : parameters)
            types.push_back(p.type);
        return types;
    }

    // The result columns' types; where they follow the parameters', worked
    // out again for the types bound now.
    StatementTypes typesFor(const std::vector<ValueType>& parameterTypes) const {
        if (!types_.followsParameters || parameterTypes.empty())
            return types_;
        Translation again;
        Diagnostics ignored;
        if (translateForSqlite(accessSql_, sqlite3_db_handle(statement_), parameterTypes, again,
                               ignored) != SQL_SUCCESS)
            return types_;
        return again.types;
    }

    sqlite3_stmt* statement_;
    bool isChange_; // INSERT, UPDATE or DELETE: SQLRowCount counts rows
    HistoryWriter& history_;
    std::string accessSql_;
    StatementTypes types_;
};

// Tables and views in name order; false with a diagnostic on failure.
bool readSchema(sqlite3* db, std::vector<CatalogTable>& tables, Diagnostics& diag) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT name, type FROM sqlite_master "
                                "WHERE type IN ('table','view') ORDER BY name",
                                -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(statement)) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        if (name.rfind("sqlite_", 0) == 0)
            type = "SYSTEM TABLE";
        else
            type = type == "view" ? "VIEW" : "TABLE";
        tables.push_back({std::move(name), std::move(type)});
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        reportSqliteError(db, rc, SqlitePhase::Run, diag);
        return false;
    }
    return true;
}

// SQLite calls the progress handler every this many virtual machine steps
// (a few microseconds) while a statement runs.
constexpr int kProgressSteps = 1000;

// Non-zero stops the running statement with SQLITE_INTERRUPT. `current`
// points to the backend's pointer to the limits of what runs now.
int stopWhenLimitsSay(void* current) {
    const RunLimits* limits = *static_cast<const RunLimits* const*>(current);
    return limits && limits->shouldStop() ? 1 : 0;
}

class SqliteBackend : public Backend {
public:
    SqliteBackend(FileConnection connection, std::string path)
        : db_(connection.db), file_(connection.file), path_(std::move(path)),
          history_(std::make_unique<HistoryWriter>(db_)) {
        installFunctionAllowList(db_, refusal_);
        // Installed once: setting the limits of each execute and fetch is then
        // only a pointer's store.
        sqlite3_progress_handler(db_, kProgressSteps, stopWhenLimitsSay, &limits_);
    }
    ~SqliteBackend() override {
        history_.reset();
        // Closing without a commit drops the unfinished transaction.
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // The handlers point into this object; the next owner installs its own.
        sqlite3_set_authorizer(db_, nullptr, nullptr);
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        keepIdleConnection(path_, {db_, file_});
    }
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    std::unique_ptr<PreparedStatement> prepare(std::string_view accessSql,
                                               Diagnostics& diag) override {
        Translation translation;
        if (translateForSqlite(accessSql, db_, {}, translation, diag) != SQL_SUCCESS)
            return nullptr;
        const std::string& sql = translation.sql;
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(raw);
            if ((rc & 0xff) == SQLITE_AUTH && !refusal_.what.empty())
                diag.add("42000", "Syntax error or access violation (" + refusal_.what +
                                      " may not be used in a statement)");
            else
                reportSqliteError(db_, rc, SqlitePhase::Prepare, diag);
            refusal_.what.clear();
            return nullptr;
        }
        if (!raw) {
            diag.add("42000", "Syntax error or access violation (the statement is empty)");
            return nullptr;
        }
        const std::string keyword = firstKeyword(sql);
        const bool isChange = keyword == "INSERT" || keyword == "UPDATE" || keyword == "DELETE" ||
                              keyword == "REPLACE" ||
                              (keyword == "WITH" && !sqlite3_stmt_readonly(raw));
        auto prepared = std::make_unique<SqlitePrepared>(
            raw, isChange, *history_, std::string(accessSql), std::move(translation.types));
        const std::string rest(tail, sql.c_str() + sql.size());
        if (holdsAnotherStatement(db_, rest.c_str())) {
            diag.add("42000", "Syntax error or access violation (the text holds more than "
                              "one statement; nothing was run)");
            return nullptr;
        }
        return prepared;
    }

    SQLRETURN nativeSql(std::string_view accessSql, std::string& out, Diagnostics& diag) override {
        Translation translation;
        if (translateForSqlite(accessSql, db_, {}, translation, diag) != SQL_SUCCESS)
            return SQL_ERROR;
        out = std::move(translation.sql);
        return SQL_SUCCESS;
    }

    bool inTransaction() const override { return !sqlite3_get_autocommit(db_); }

    void setRunLimits(const RunLimits* limits) override { limits_ = limits; }

    SQLRETURN begin(Diagnostics& diag) override { return run("BEGIN", diag); }

    SQLRETURN endTransaction(bool commit, Diagnostics& diag) override {
        if (!inTransaction())
            return SQL_SUCCESS;
        return run(commit ? "COMMIT" : "ROLLBACK", diag);
    }

    std::unique_ptr<ResultSet> listTables(const CatalogArgument& catalog,
                                          const CatalogArgument& schema,
                                          const CatalogArgument& tablePattern,
                                          const CatalogArgument& tableTypes,
                                          Diagnostics& diag) override {
        auto rows = tablesResult();
        if (answerTableEnumeration(catalog, schema, tablePattern, tableTypes, *rows))
            return rows;
        std::vector<CatalogTable> tables;
        if (!readSchema(db_, tables, diag))
            return nullptr;
        addTableRows(std::move(tables), tablePattern, tableTypes, *rows);
        return rows;
    }

    std::unique_ptr<ResultSet> listColumns(const CatalogArgument& tablePattern,
                                           const CatalogArgument& columnPattern,
                                           Diagnostics& diag) override;

    std::string dbmsName() const override { return "mdblite (SQLite)"; }
    std::string dbmsVersion() const override { return sqlite3_libversion(); }
    std::string databaseName() const override { return path_; }

private:
    SQLRETURN run(const char* sql, Diagnostics& diag) {
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            reportSqliteError(db_, rc, SqlitePhase::Run, diag);
            return SQL_ERROR;
        }
        return SQL_SUCCESS;
    }

    sqlite3* db_;
    std::optional<FileIdentity> file_; // the file db_ was opened on
    std::string path_;
    AllowListRefusal refusal_;               // the authorizer's, for the message
    const RunLimits* limits_ = nullptr;      // of the execute or fetch that runs now
    std::unique_ptr<HistoryWriter> history_; // finalized before db_ closes
};

std::unique_ptr<ResultSet> SqliteBackend::listColumns(const CatalogArgument& tablePattern,
                                                      const CatalogArgument& columnPattern,
                                                      Diagnostics& diag) {
    auto rows = columnsResult();
    std::vector<CatalogTable> tables;
    if (!readSchema(db_, tables, diag))
        return nullptr;
    // The driver's own statement reads the pragma table the authorizer keeps
    // from clients.
    struct OwnStatements {
        AllowListRefusal& refusal;
        explicit OwnStatements(AllowListRefusal& r) : refusal(r) { refusal.driversOwn = true; }
        ~OwnStatements() { refusal.driversOwn = false; }
        OwnStatements(const OwnStatements&) = delete;
        OwnStatements& operator=(const OwnStatements&) = delete;
    } own(refusal_);
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_,
                                "SELECT cid, name, type, \"notnull\", dflt_value, pk "
                                "FROM pragma_table_info(?1)",
                                -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        reportSqliteError(db_, rc, SqlitePhase::Run, diag);
        return nullptr;
    }
    for (const CatalogTable& table : tables) {
        if (table.type == "SYSTEM TABLE" ||
            (tablePattern && !matchesPattern(table.name, *tablePattern)))
            continue;
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, table.name.c_str(), -1, SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            CatalogColumn column;
            column.table = table.name;
            column.name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            if (columnPattern && !matchesPattern(column.name, *columnPattern))
                continue;
            const char* declared = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
            column.type = typeFromDeclaration(declared ? declared : "");
            column.notNull = sqlite3_column_int(statement, 3) != 0;
            if (const unsigned char* text = sqlite3_column_text(statement, 4))
                column.defaultValue = reinterpret_cast<const char*>(text);
            column.ordinal = sqlite3_column_int(statement, 0) + 1;
            addColumnRow(column, *rows);
        }
        if (rc != SQLITE_DONE) {
            reportSqliteError(db_, rc, SqlitePhase::Run, diag);
            sqlite3_finalize(statement);
            return nullptr;
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

std::unique_ptr<Backend> openSqliteBackend(const std::string& path, std::string& error) {
    FileConnection connection = takeIdleConnection(path);
    if (!connection.db) {
        // The file is known for sure only when the path named the same one
        // before and after the open.
        const std::optional<FileIdentity> before = fileIdentity(path);
        OpenResult opened = openDatabaseFile(path);
        if (!opened.db) {
            error = opened.error;
            return nullptr;
        }
        connection.db = opened.db;
        const std::optional<FileIdentity> after = fileIdentity(path);
        if (before && after && *before == *after)
            connection.file = after;
    }
    return std::make_unique<SqliteBackend>(connection, path);
}

} // namespace mdblite
