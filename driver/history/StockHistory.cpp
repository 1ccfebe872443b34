// The history layout and its triggers for both engines; see StockHistory.h.
#include "StockHistory.h"

#include "ServerSql.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace mdblite::history {

const char* const kHistoryTable = "StockHistory";
const char* const kWhoTable = "StockHistoryWho";
const char* const kWhoSetting = "rackbook.who";
const char* const kChangesTable = "StockChanges";
const char* const kChangesColumn = "Changes";

const char* const kIdColumn = "History_ID";
const char* const kWhenColumn = "ChangedAt";
const char* const kWhoColumn = "ChangedBy";
const char* const kKindColumn = "Kind";
const char* const kKeyBeforeColumn = "KeyBefore";
const char* const kKeyAfterColumn = "KeyAfter";
const char* const kRecordBeforeColumn = "RecordBefore";
const char* const kRecordAfterColumn = "RecordAfter";
const char* const kRoleColumn = "ServerRole";

const char* const kSqliteSetWho = "INSERT INTO main.\"StockHistoryWho\" (\"Who\") VALUES (?1)";
const char* const kSqliteClearWho = "DELETE FROM main.\"StockHistoryWho\"";

namespace {

std::string userName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name)
        return found->pw_name;
    for (const char* variable : {"USER", "LOGNAME"})
        if (const char* value = std::getenv(variable))
            return value;
    return "";
}

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "";
    return name;
}

// `text` with every % doubled, to stand for itself in a printf format.
std::string percentsDoubled(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

// The insert column list of StockHistory without its id.
std::string insertColumns() {
    std::string sql;
    for (const char* name : {kWhenColumn, kWhoColumn, kKindColumn, kKeyBeforeColumn,
                             kKeyAfterColumn, kRecordBeforeColumn, kRecordAfterColumn})
        sql += (sql.empty() ? "" : ", ") + quotedName(name);
    return sql;
}

// True unless every column of OLD equals the one of NEW, byte for byte (a
// change of case is a change, although the columns compare without case).
std::string sqliteAnyColumnChanged(const std::vector<std::string>& columns) {
    std::string condition;
    for (const std::string& column : columns)
        condition += (condition.empty() ? "" : " OR ") + std::string("OLD.") + quotedName(column) +
                     " IS NOT NEW." + quotedName(column) + " COLLATE BINARY";
    return condition.empty() ? "0" : condition;
}

std::string sqliteRaiseCounter() {
    return "UPDATE " + quotedName(kChangesTable) + " SET " + quotedName(kChangesColumn) + " = " +
           quotedName(kChangesColumn) + " + 1";
}

// The counter's table with its one row, made when missing; `table` is its
// name as the engine's statements write it.
std::vector<std::string> counterTableStatements(const std::string& table,
                                                const std::string& integerType) {
    const std::string column = quotedName(kChangesColumn);
    return {"CREATE TABLE IF NOT EXISTS " + table + " (" + column + " " + integerType +
                " NOT NULL)",
            "INSERT INTO " + table + " (" + column + ") SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM " +
                table + ")"};
}

std::string sqliteTrigger(const std::string& table, const char* kind,
                          const std::vector<std::string>& columns, const std::string& keyColumn) {
    const std::string event = kind;
    const bool hasOld = event != "INSERT";
    const bool hasNew = event != "DELETE";
    const std::string name = std::string(kHistoryTable) + "_" +
                             (event == "INSERT"   ? "Insert"
                              : event == "UPDATE" ? "Update"
                                                  : "Delete");
    std::string sql = "CREATE TRIGGER " + quotedName(name) + " AFTER " + event + " ON " +
                      quotedName(table) + " FOR EACH ROW ";
    if (hasOld && hasNew)
        sql += "WHEN " + sqliteAnyColumnChanged(columns) + " ";
    sql += "BEGIN INSERT INTO " + quotedName(kHistoryTable) + " (" + insertColumns() +
           ") VALUES (strftime('%Y-%m-%d %H:%M:%f', 'now'), (SELECT " + quotedName("Who") +
           " FROM " + quotedName(kWhoTable) + " LIMIT 1), '" + event + "', ";
    sql += hasOld ? "OLD." + quotedName(keyColumn) : std::string("NULL");
    sql += ", ";
    sql += hasNew ? "NEW." + quotedName(keyColumn) : std::string("NULL");
    sql += ", ";
    sql += hasOld ? sqliteRecordExpression(columns, "OLD") : std::string("NULL");
    sql += ", ";
    sql += hasNew ? sqliteRecordExpression(columns, "NEW") : std::string("NULL");
    // The counter in the same body rather than a trigger of its own: SQLite
    // compiles every trigger a change sets off at each prepare of the change.
    return sql + "); " + sqliteRaiseCounter() + "; END";
}

// PostgreSQL: the counter, its function and its three statement triggers on
// `target` (the table, qualified).  A statement trigger sees the statement's
// records in transition tables, and a trigger with those takes one event
// only, hence three.  The counter is raised once per statement that changed
// a record; the row lock it takes is held to the writer's commit, which
// orders concurrent writers at the counter: at a lab's rate of saves, each
// its own short transaction, nobody notices the wait.
std::vector<std::string> postgresCounterStatements(const std::string& schema,
                                                   const std::string& target) {
    using rackbook::storage::serverName;
    using rackbook::storage::serverQualifiedName;
    const std::string counter = serverQualifiedName(schema, kChangesTable);
    const std::string function = serverQualifiedName(schema, std::string(kChangesTable) + "_Count");
    const std::string column = serverName(kChangesColumn);
    std::vector<std::string> statements = counterTableStatements(counter, "bigint");
    // A counter tells nothing but how often the table changed: every role
    // that reads the stock may read it (the program's notice of a stale list).
    statements.push_back("GRANT SELECT ON " + counter + " TO PUBLIC");
    statements.push_back(
        "CREATE OR REPLACE FUNCTION " + function +
        "() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = " +
        rackbook::storage::kServerSearchPath +
        " AS $body$\n"
        "BEGIN\n"
        "  IF TG_OP = 'INSERT' THEN\n"
        "    PERFORM 1 FROM new_rows LIMIT 1;\n"
        "  ELSIF TG_OP = 'DELETE' THEN\n"
        "    PERFORM 1 FROM old_rows LIMIT 1;\n"
        "  ELSE\n"
        // An UPDATE counts when a record came out other than it went in,
        // compared as the history compares records: case tells apart.
        "    PERFORM 1 FROM (\n"
        "      SELECT pg_catalog.row_to_json(n)::pg_catalog.text FROM new_rows n\n"
        "      EXCEPT SELECT pg_catalog.row_to_json(o)::pg_catalog.text FROM old_rows o\n"
        "    ) AS changed LIMIT 1;\n"
        "  END IF;\n"
        "  IF FOUND THEN\n"
        "    UPDATE " +
        counter + " SET " + column + " = " + column +
        " + 1;\n"
        "  END IF;\n"
        "  RETURN NULL;\n"
        "END\n"
        "$body$");
    statements.push_back("REVOKE ALL ON FUNCTION " + function + "() FROM PUBLIC");
    struct Event {
        const char* kind;
        const char* name;
        const char* tables;
    };
    const Event events[] = {
        {"INSERT", "Insert", "NEW TABLE AS new_rows"},
        {"UPDATE", "Update", "OLD TABLE AS old_rows NEW TABLE AS new_rows"},
        {"DELETE", "Delete", "OLD TABLE AS old_rows"},
    };
    for (const Event& event : events) {
        const std::string trigger = serverName(std::string(kChangesTable) + "_" + event.name);
        statements.push_back("DROP TRIGGER IF EXISTS " + trigger + " ON " + target);
        statements.push_back("CREATE TRIGGER " + trigger + " AFTER " + event.kind + " ON " +
                             target + " REFERENCING " + event.tables +
                             " FOR EACH STATEMENT EXECUTE FUNCTION " + function + "()");
    }
    return statements;
}

} // namespace

std::string sqliteRecordExpression(const std::vector<std::string>& columns,
                                   const std::string& row) {
    // One printf of quote()s per run of columns: SQLite parses a trigger
    // when a connection reads the schema and compiles its program again at
    // every prepare of a change (the program prepares anew for each save),
    // and one call with many arguments compiles in about half the time of
    // the same text joined with ||.  Both are core functions that SQLite
    // allows in a trigger also when trusted_schema is off, which its JSON
    // functions (3.40) are not.  A function takes at most 127 arguments,
    // hence the runs.
    constexpr std::size_t kColumnsPerCall = 100;
    std::string sql;
    for (std::size_t first = 0; first < columns.size(); first += kColumnsPerCall) {
        std::string format;
        std::string arguments;
        const std::size_t end = std::min(columns.size(), first + kColumnsPerCall);
        for (std::size_t i = first; i < end; ++i) {
            format += (i ? "," : "") + percentsDoubled(quotedText(columns[i])) + ",%s";
            arguments += ", quote(" + row + "." + quotedName(columns[i]) + ")";
        }
        sql +=
            (first ? " || " : "") + std::string("printf(") + quotedText(format) + arguments + ")";
    }
    return sql.empty() ? "''" : sql;
}

std::string currentWho() {
    return userName() + "@" + hostName();
}

std::string quotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string quotedText(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::vector<std::string> sqliteEnableStatements(const std::string& table,
                                                const std::vector<std::string>& columns,
                                                const std::string& keyColumn) {
    std::vector<std::string> statements;
    statements.push_back(
        "CREATE TABLE IF NOT EXISTS " + quotedName(kHistoryTable) + " (" + quotedName(kIdColumn) +
        " INTEGER PRIMARY KEY, " + quotedName(kWhenColumn) + " TEXT NOT NULL, " +
        quotedName(kWhoColumn) + " TEXT, " + quotedName(kKindColumn) + " TEXT NOT NULL, " +
        quotedName(kKeyBeforeColumn) + " TEXT, " + quotedName(kKeyAfterColumn) + " TEXT, " +
        quotedName(kRecordBeforeColumn) + " TEXT, " + quotedName(kRecordAfterColumn) + " TEXT)");
    statements.push_back("CREATE TABLE IF NOT EXISTS " + quotedName(kWhoTable) + " (" +
                         quotedName("Who") + " TEXT)");
    for (std::string& sql : counterTableStatements(quotedName(kChangesTable), "INTEGER"))
        statements.push_back(std::move(sql));
    for (const char* kind : {"INSERT", "UPDATE", "DELETE"}) {
        const std::string name = std::string(kHistoryTable) + "_" +
                                 (std::string(kind) == "INSERT"   ? "Insert"
                                  : std::string(kind) == "UPDATE" ? "Update"
                                                                  : "Delete");
        statements.push_back("DROP TRIGGER IF EXISTS " + quotedName(name));
        statements.push_back(sqliteTrigger(table, kind, columns, keyColumn));
    }
    return statements;
}

std::vector<std::string> postgresEnableStatements(const std::string& schema,
                                                  const std::string& table,
                                                  const std::string& keyColumn) {
    using rackbook::storage::serverName;
    using rackbook::storage::serverQualifiedName;
    const std::string history = serverQualifiedName(schema, kHistoryTable);
    const std::string function =
        serverQualifiedName(schema, std::string(kHistoryTable) + "_Record");
    const std::string target = serverQualifiedName(schema, table);
    const std::string trigger = serverName(std::string(kHistoryTable) + "_Record");
    const std::string key = serverName(keyColumn);
    std::vector<std::string> statements;
    statements.push_back("CREATE TABLE IF NOT EXISTS " + history + " (" + serverName(kIdColumn) +
                         " bigserial PRIMARY KEY, " + serverName(kWhenColumn) + " text NOT NULL, " +
                         serverName(kWhoColumn) + " text, " + serverName(kKindColumn) +
                         " text NOT NULL, " + serverName(kKeyBeforeColumn) + " text, " +
                         serverName(kKeyAfterColumn) + " text, " + serverName(kRecordBeforeColumn) +
                         " text, " + serverName(kRecordAfterColumn) + " text, " +
                         serverName(kRoleColumn) + " text)");
    // A history kept before the server's role was: the column added, every
    // entry kept (their role unknown).
    statements.push_back("ALTER TABLE " + history + " ADD COLUMN IF NOT EXISTS " +
                         serverName(kRoleColumn) + " text");
    statements.push_back(
        "CREATE OR REPLACE FUNCTION " + function +
        // Run with its owner's rights, so that a role allowed to write
        // StockTable alone still leaves its entries (and cannot edit them).
        // It finds functions and operators in the system catalog alone and
        // names every table with its schema, so that no role that may create
        // objects in a schema of the database can make it run code of its
        // own with the owner's rights.
        "() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = " +
        rackbook::storage::kServerSearchPath +
        " AS $body$\n"
        "DECLARE\n"
        "  record_before text;\n"
        "  record_after text;\n"
        "  key_before text;\n"
        "  key_after text;\n"
        "BEGIN\n"
        "  IF TG_OP <> 'INSERT' THEN\n"
        "    record_before := pg_catalog.row_to_json(OLD)::pg_catalog.text;\n"
        "    key_before := OLD." +
        key +
        ";\n"
        "  END IF;\n"
        "  IF TG_OP <> 'DELETE' THEN\n"
        "    record_after := pg_catalog.row_to_json(NEW)::pg_catalog.text;\n"
        "    key_after := NEW." +
        key +
        ";\n"
        "  END IF;\n"
        "  IF TG_OP = 'UPDATE' AND record_before = record_after THEN\n"
        "    RETURN NULL;\n"
        "  END IF;\n"
        "  INSERT INTO " +
        history + " (" + insertColumns() + ", " + serverName(kRoleColumn) +
        ") VALUES (\n"
        "    pg_catalog.to_char(pg_catalog.timezone('UTC', pg_catalog.clock_timestamp()), "
        "'YYYY-MM-DD HH24:MI:SS.MS'),\n"
        "    NULLIF(pg_catalog.current_setting('" +
        kWhoSetting +
        "', true), ''), TG_OP,\n"
        "    key_before, key_after, record_before, record_after, session_user);\n"
        "  RETURN NULL;\n"
        "END\n"
        "$body$");
    // Only a trigger calls it: no role may name it in a trigger of its own
    // and so write history entries with the owner's rights.
    statements.push_back("REVOKE ALL ON FUNCTION " + function + "() FROM PUBLIC");
    statements.push_back("DROP TRIGGER IF EXISTS " + trigger + " ON " + target);
    statements.push_back("CREATE TRIGGER " + trigger + " AFTER INSERT OR UPDATE OR DELETE ON " +
                         target + " FOR EACH ROW EXECUTE FUNCTION " + function + "()");
    for (std::string& sql : postgresCounterStatements(schema, target))
        statements.push_back(std::move(sql));
    return statements;
}

const std::string kPostgresSetWho =
    std::string("SELECT pg_catalog.set_config('") + kWhoSetting + "', $1, false)";

} // namespace mdblite::history
