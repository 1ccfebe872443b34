// The Store of a PostgreSQL database; see Postgres.h.
#include "db/Postgres.h"

#include "NumberText.h"
#include "ServerAddress.h"
#include "ServerMessage.h"
#include "ServerSql.h"
#include "ServerTypes.h"
#include "StockHistory.h"
#include "db/Sqlite.h" // quoteName: SQL's quoting of names, as both engines read it
#include "schema/DateText.h"
#include "text/LineEscapes.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace rackbook {

namespace {

using rackbook::storage::serverName;
using rackbook::storage::serverQualifiedName;

// Writes go to the server in pieces of about this many bytes.
constexpr std::size_t kCopyChunk = 1 << 16;

// Lets Result own a PGresult, so PQclear runs on every path out of a scope, including a throw from
// fail.
struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

using rackbook::storage::oneLine;

// A cell in COPY's text format.
void appendCopyField(std::string& out, const CellValue& cell, ColumnKind kind) {
    // COPY's text format uses a tab between fields, \N for NULL and backslash escapes inside a
    // field. Here one field is written; the caller adds the tabs and the newline.
    switch (cell.type) {
    case CellValue::Type::Null:
        // A Yes/No column holds no NULL, as in Access: NULL stores No.
        out += kind == ColumnKind::YesNo ? "0" : "\\N";
        return;
    case CellValue::Type::Integer:
        // Integers go out as plain decimal, reals as the shortest text that reads back to the same
        // double.
        out += std::to_string(cell.integer);
        return;
    case CellValue::Type::Real:
        out += formatReal(cell.real);
        return;
    case CellValue::Type::Exact:
        // Exact digits go as they are, so the server parses them into numeric without passing
        // through a double.
        out += cell.text;
        return;
    case CellValue::Type::Binary: // a bytea's hex form, its backslash escaped for COPY
        out += "\\\\x";
        // substr(2) drops binaryText's "0x". The bytes 0 and 255 go out as two backslashes, then
        // x00FF, which COPY unescapes to bytea's hex input \x00FF.
        out += binaryText(cell.text).substr(2);
        return;
    case CellValue::Type::Text:
        break;
    }
    // Each character that appendLineEscape handles is written as its escape; every other byte is
    // written as it is, UTF-8 sequences included.
    for (char c : cell.text)
        if (!appendLineEscape(out, c))
            out += c;
}

// "COPY StockTable, line 57: ..." -> 57; 0 when the context names no line.
std::uint64_t copyLine(const PGresult* result) {
    // The context field is absent for errors outside a COPY, which gives 0.
    const char* context = PQresultErrorField(result, PG_DIAG_CONTEXT);
    if (!context)
        return 0;
    const char* line = std::strstr(context, ", line ");
    return line ? std::strtoull(line + 7, nullptr, 10) : 0;
}

// SQLSTATE is a five-character code; a result without one, such as a lost connection, never
// matches.
bool isState(const PGresult* result, const char* state) {
    const char* actual = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return actual && std::strcmp(actual, state) == 0;
}

// The bytes of a bytea as the server writes it in text (hex or escape
// format, whichever the server is set to).
std::string byteaBytes(const char* text) {
    std::size_t length = 0;
    // PQunescapeBytea allocates the bytes, which must be released through PQfreemem; a null return
    // is its only failure report.
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    if (!bytes)
        throw ToolError("out of memory reading binary data");
    std::string out(reinterpret_cast<const char*>(bytes), length);
    PQfreemem(bytes);
    return out;
}

// Declared ahead because CopyWriter holds a reference to it; the CopyWriter members that call into
// the store are defined after ServerStore.
class ServerStore;

// Feeds one COPY ... FROM STDIN that insertInto has started. write buffers rows as COPY text, send
// hands full buffers to libpq, and finish ends the COPY and reads its outcome. The destructor
// aborts a COPY that finish never ended. While the COPY is open the connection takes no other
// command, so the writer must be finished or destroyed before the store is used again.
class CopyWriter : public RowWriter {
public:
    CopyWriter(ServerStore& store, std::vector<ColumnKind> kinds)
        : store_(store), kinds_(std::move(kinds)) {}
    ~CopyWriter() override;

    // Each row must have one cell per column given to insertInto, because kinds_[i] is indexed
    // without a check.
    void write(const std::vector<CellValue>& row) override {
        ++rows_;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                buffer_ += '\t';
            appendCopyField(buffer_, row[i], kinds_[i]);
        }
        buffer_ += '\n';
        // Sent once the buffer reaches 64 KiB (1 << 16 bytes), so memory stays bounded however
        // many rows come.
        if (buffer_.size() >= kCopyChunk)
            send();
    }

    void finish() override;

private:
    void send();
    // The server refused a row (or the connection went): the error for it.
    [[noreturn]] void fail(const PGresult* result);

    // A reference, so the store must outlive the writer.
    ServerStore& store_;
    std::vector<ColumnKind> kinds_;
    std::string buffer_;
    std::uint64_t rows_ = 0;
    // True until finish starts; it tells the destructor whether the COPY still needs ending.
    bool open_ = true;
};

// The Store of one libpq connection. The constructor connects, fixes the session's date and string
// settings, records the schemas the role finds, and sets search_path. Later methods name tables
// through findTable's qualified spelling, and they throw ToolError, prefixed with the masked
// address, when the server refuses a statement.
class ServerStore : public Store {
public:
    // name_ is the masked address, so no message built from it carries the password.
    explicit ServerStore(const std::string& uri) : name_(storage::maskedAddress(uri)) {
        const char* keys[] = {"fallback_application_name", "dbname", "client_encoding", nullptr};
        const char* values[] = {"rackbook-db", uri.c_str(), "UTF8", nullptr};
        // The last argument, 1, makes libpq read the URI given as dbname as a full connection
        // string. fallback_application_name applies only when the URI names no application.
        connection_ = PQconnectdbParams(keys, values, 1);
        // libpq returns null only when it cannot allocate the connection at all; every other
        // failure shows in PQstatus.
        if (!connection_)
            throw ToolError(name_ + ": cannot connect: out of memory");
        if (PQstatus(connection_) != CONNECTION_OK) {
            // libpq's text about a malformed URI may repeat parts of it.
            const std::string reason = storage::scrubbed(oneLine(PQerrorMessage(connection_)), uri);
            // A failed connection must still be freed with PQfinish.
            PQfinish(connection_);
            connection_ = nullptr;
            throw ToolError(name_ + ": cannot connect: " + reason);
        }
        // Notices and warnings are dropped instead of being printed to stderr, which is libpq's
        // default.
        PQsetNoticeProcessor(
            connection_, [](void*, const char*) {}, nullptr);
        // ISO, YMD gives dates as YYYY-MM-DD HH:MM:SS text, the form that exportValue passes to
        // exportDateText. With standard_conforming_strings on, backslashes in string literals are
        // taken literally.
        exec("SET DateStyle = 'ISO, YMD'; SET IntervalStyle = 'postgres'; "
             "SET standard_conforming_strings = on");
        // The database's schemas as the role finds them; then functions and
        // types from the system catalog alone, every table named with its
        // schema (see ServerSql.h).
        Result schemas = query(rackbook::storage::kServerSchemasQuery);
        // Kept in the order the query returns them: findTable prefers the earliest schema, and
        // defaultSchema takes the first.
        for (int row = 0; row < PQntuples(schemas.get()); ++row)
            schemas_.push_back(PQgetvalue(schemas.get(), row, 0));
        // set_config's false makes the setting last for the session, not only the current
        // transaction. It goes through query because the SELECT returns a row.
        query(std::string("SELECT pg_catalog.set_config('search_path', '") +
              rackbook::storage::kServerSearchPath + "', false)");
    }

    ~ServerStore() override {
        if (connection_)
            PQfinish(connection_); // the server drops an unfinished transaction
    }

    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    PGconn* connection() const { return connection_; }
    const std::string& name() const override { return name_; }

    // Runs statements whose rows are not wanted.
    void exec(const std::string& sql) {
        // PQexec may run several statements separated by semicolons, as the constructor does; an
        // error stops the rest and is the result returned.
        Result result(PQexec(connection_, sql.c_str()));
        const ExecStatusType status = PQresultStatus(result.get());
        // A null result (out of memory) reads as PGRES_FATAL_ERROR, and fail then falls back to
        // the connection's message.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(result.get());
    }

    // Runs one query with text parameters.
    Result query(const std::string& sql, const std::vector<std::string>& parameters = {}) {
        std::vector<const char*> values;
        values.reserve(parameters.size());
        for (const std::string& parameter : parameters)
            values.push_back(parameter.c_str());
        // Parameters are sent as text with their types left to the server, and results come back
        // as text (the final 0).
        Result result(PQexecParams(connection_, sql.c_str(), static_cast<int>(values.size()),
                                   nullptr, values.data(), nullptr, nullptr, 0));
        // Only a statement that returns rows passes here, so statements without rows go through
        // exec or change.
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            fail(result.get());
        return result;
    }

    // Sets each new COUNTER to number the next row after the largest number
    // written (after 0 when none is above it), as Access's AutoNumber does.
    void continueCounters() {
        // setval with false makes the next nextval return the value itself: a largest value of 41
        // gives 42, and an empty column or one with only negatives gives 1. The qualified table
        // name is used twice, as the parameter for pg_get_serial_sequence and spliced into FROM.
        for (const auto& [table, column] : counters_)
            query("SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence($1, $2), "
                  "greatest(coalesce(max(" +
                      quoteName(column) + "), 0), 0) + 1, false) FROM " + table,
                  {table, column});
        // Cleared so that a later commit does not reset the same sequences again.
        counters_.clear();
    }

    [[noreturn]] void fail(const PGresult* result) {
        const char* primary =
            result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const char* detail = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr;
        // Without a result, or when the result has no primary field, the connection's own last
        // message is used, flattened to one line.
        std::string message = primary ? primary : oneLine(PQerrorMessage(connection_));
        if (detail)
            message += " (" + oneLine(detail) + ")";
        throw ToolError(name_ + ": " + message);
    }

    // A table of the database as the server knows it.
    struct FoundTable {
        std::string oid;
        std::string name;      // as the server spells it
        std::string schema;    // where it lives
        std::string qualified; // "schema"."name", for SQL
    };

    // The table in the database's schemas (in their order) with the exact
    // name, or else the one whose name differs from it only in case.
    std::optional<FoundTable> findTable(const std::string& table) {
        Result found =
            query("SELECT c.oid, c.relname, n.nspname FROM pg_catalog.pg_class c "
                  "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND n.nspname = ANY ($2::text[]) "
                  "AND pg_catalog.lower(c.relname) = pg_catalog.lower($1) "
                  "ORDER BY pg_catalog.array_position($2::text[], n.nspname::text), "
                  "c.relname = $1 DESC, c.relname LIMIT 1",
                  {table, rackbook::storage::serverTextArray(schemas_)});
        if (PQntuples(found.get()) == 0)
            return std::nullopt;
        FoundTable out{PQgetvalue(found.get(), 0, 0), PQgetvalue(found.get(), 0, 1),
                       PQgetvalue(found.get(), 0, 2), ""};
        // qualified is built from the server's own spelling, so later SQL needs no further case
        // matching.
        out.qualified = serverQualifiedName(out.schema, out.name);
        return out;
    }

    FoundTable requireTable(const std::string& table) {
        auto found = findTable(table);
        if (!found)
            throw ToolError(name_ + ": has no table " + table);
        return *found;
    }

    // The schema new tables go into: the first of the database's.
    const std::string& defaultSchema() const {
        if (schemas_.empty())
            throw ToolError(name_ + ": the role finds no schema of its own to make tables in");
        // The first schema found is where createTable puts tables and where a missing collation or
        // domain is made.
        return schemas_.front();
    }

    // The case-blind collation and the Yes/No domain, qualified: those in
    // the first of the database's schemas that has one, else made in the
    // default schema.
    const storage::ServerOwnTypes& ownTypes() {
        // Looked up, and made when missing, once per store; later calls reuse the cached names.
        if (ownTypes_)
            return *ownTypes_;
        Result found = query(rackbook::storage::serverOwnTypesQuery("$1::text[]"),
                             {rackbook::storage::serverTextArray(schemas_)});
        std::string noCaseSchema;
        std::string yesNoSchema;
        for (int row = 0; row < PQntuples(found.get()); ++row) {
            // A row whose first column begins with 'c' names a collation and any other row the
            // domain; only the first row of each kind is kept.
            std::string& schema =
                PQgetvalue(found.get(), row, 0)[0] == 'c' ? noCaseSchema : yesNoSchema;
            if (schema.empty())
                schema = PQgetvalue(found.get(), row, 1);
        }
        if (noCaseSchema.empty()) {
            noCaseSchema = defaultSchema();
            // Made through exec, inside whatever transaction is open.
            exec(rackbook::storage::createNoCaseCollation(noCaseSchema));
        }
        if (yesNoSchema.empty()) {
            yesNoSchema = defaultSchema();
            exec(rackbook::storage::createYesNoDomain(yesNoSchema));
        }
        ownTypes_ = storage::ServerOwnTypes{
            serverQualifiedName(noCaseSchema, rackbook::storage::kNoCaseCollation),
            serverQualifiedName(yesNoSchema, rackbook::storage::kYesNoDomain)};
        return *ownTypes_;
    }

    bool hasTable(const std::string& table) override { return findTable(table).has_value(); }

    std::vector<Column> readColumns(const std::string& table) override {
        // attnum > 0 leaves out the system columns, and dropped columns are skipped. A domain
        // column reports its base type and the domain's type modifier, so a domain over
        // numeric(19,4) still shows its precision.
        const std::string oid = requireTable(table).oid;
        Result columns = query("SELECT a.attname, t.typname, "
                               "  CASE WHEN t.typtype = 'd' THEN b.typname ELSE t.typname END, "
                               "  CASE WHEN t.typtype = 'd' THEN t.typtypmod ELSE a.atttypmod END "
                               "FROM pg_catalog.pg_attribute a "
                               "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                               "LEFT JOIN pg_catalog.pg_type b ON b.oid = t.typbasetype "
                               "WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped "
                               "ORDER BY a.attnum",
                               {oid});
        std::vector<Column> out;
        for (int row = 0; row < PQntuples(columns.get()); ++row) {
            Column column;
            column.name = PQgetvalue(columns.get(), row, 0);
            column.declaredType = storage::accessDeclaredType(
                PQgetvalue(columns.get(), row, 1), PQgetvalue(columns.get(), row, 2),
                std::atoi(PQgetvalue(columns.get(), row, 3)));
            // numeric(19,4) is what a CURRENCY column becomes on a server,
            // bytea what BINARY(n) and LONGBINARY become.
            if (column.declaredType == "NUMERIC(19,4)")
                column.declaredType = "CURRENCY";
            if (std::strcmp(PQgetvalue(columns.get(), row, 2), "bytea") == 0)
                column.declaredType = "LONGBINARY";
            // The kind follows the corrected declared type, so a CURRENCY column is read as exact.
            column.kind = kindOfDeclaredType(column.declaredType);
            out.push_back(std::move(column));
        }
        return out;
    }

    std::vector<std::string> readPrimaryKey(const std::string& table) override {
        const std::string oid = requireTable(table).oid;
        // Ordered by position in the key, not in the table, so a key (B, A) comes back as B, A.
        // The result is empty when the table has no primary key.
        Result key = query("SELECT a.attname FROM pg_catalog.pg_index i "
                           "JOIN pg_catalog.pg_attribute a "
                           "  ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) "
                           "WHERE i.indrelid = $1::oid AND i.indisprimary "
                           "ORDER BY array_position(i.indkey::int2[], a.attnum)",
                           {oid});
        std::vector<std::string> out;
        out.reserve(static_cast<std::size_t>(PQntuples(key.get())));
        for (int row = 0; row < PQntuples(key.get()); ++row)
            out.push_back(PQgetvalue(key.get(), row, 0));
        return out;
    }

    void begin() override {
        // inTransaction_ is set only after BEGIN has succeeded.
        exec("BEGIN");
        inTransaction_ = true;
    }

    void commit() override {
        // Without a begin there is nothing to commit.
        if (!inTransaction_)
            return;
        // The sequences are set inside the transaction, so they commit together with the tables
        // they number.
        continueCounters();
        Result result(PQexec(connection_, "COMMIT"));
        // Cleared before the status is checked, so a failed COMMIT never leaves the store thinking
        // a transaction is open.
        inTransaction_ = false;
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            fail(result.get());
        // After an error earlier in the transaction, the server answers COMMIT with a successful
        // status but the command tag ROLLBACK; this turns that answer into a failure.
        if (std::strcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0)
            throw ToolError(name_ + ": the transaction was rolled back; nothing was written");
    }

    void createTable(const std::string& table, const std::vector<Column>& columns,
                     const std::vector<std::string>& primaryKey) override {
        // Called first, because the collation and domain must exist before the CREATE TABLE that
        // names them.
        const storage::ServerOwnTypes& types = ownTypes();
        std::string sql = "CREATE TABLE " + serverQualifiedName(defaultSchema(), table) + " (";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ", " : "") + quoteName(columns[i].name) + " " +
                   serverTypeOf(columns[i], types) + serverColumnTail(columns[i]);
            if (sameName(columns[i].declaredType, "COUNTER"))
                counters_.push_back({serverQualifiedName(defaultSchema(), table), columns[i].name});
            // A primary-key column not already marked notNull gets NOT NULL here.
            if (!columns[i].notNull && std::find(primaryKey.begin(), primaryKey.end(),
                                                 columns[i].name) != primaryKey.end())
                sql += " NOT NULL";
        }
        if (!primaryKey.empty()) {
            sql += ", PRIMARY KEY (";
            for (std::size_t i = 0; i < primaryKey.size(); ++i)
                sql += (i ? ", " : "") + quoteName(primaryKey[i]);
            sql += ")";
        }
        exec(sql + ")");
    }

    void deleteAllRows(const std::string& table) override {
        exec("DELETE FROM " + requireTable(table).qualified);
    }

    std::unique_ptr<RowWriter> insertInto(const std::string& table,
                                          const std::vector<Column>& columns) override {
        // The columns are named in the COPY so that their order matches the cells the writer
        // receives; columns left out take their defaults.
        std::string sql = "COPY " + requireTable(table).qualified + " (";
        std::vector<ColumnKind> kinds;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ", " : "") + quoteName(columns[i].name);
            kinds.push_back(columns[i].kind);
        }
        Result result(PQexec(connection_, (sql + ") FROM STDIN").c_str()));
        // PGRES_COPY_IN means the server is waiting for data, and the connection stays in that
        // state until the writer finishes.
        if (PQresultStatus(result.get()) != PGRES_COPY_IN)
            fail(result.get());
        return std::make_unique<CopyWriter>(*this, std::move(kinds));
    }

    std::uint64_t countRows(const std::string& table) override {
        Result count = query("SELECT count(*) FROM " + requireTable(table).qualified);
        // count(*) comes back as decimal text.
        return std::strtoull(PQgetvalue(count.get(), 0, 0), nullptr, 10);
    }

    void readRows(const std::string& table, const std::vector<Column>& columns,
                  const std::function<void(const ExportRow&)>& each) override {
        // Row by row, so that a large table is not held in memory at once;
        // one statement, so one snapshot of the table.
        const std::string sql = "SELECT * FROM " + requireTable(table).qualified + " ORDER BY ctid";
        // Single-row mode is set right after PQsendQuery, before any result is read. Each row then
        // arrives as its own PGRES_SINGLE_TUPLE result, and a final PGRES_TUPLES_OK with no rows
        // ends the set.
        if (!PQsendQuery(connection_, sql.c_str()) || !PQsetSingleRowMode(connection_))
            throw ToolError(name_ + ": " + oneLine(PQerrorMessage(connection_)));
        // One vector is reused for every row. exportValue takes cells by position, so SELECT *
        // must yield the columns in the order of `columns`.
        ExportRow values(columns.size());
        std::optional<std::string> failure;
        // Results are read until libpq returns null, even after a failure, because the connection
        // accepts no new command until the query is drained.
        while (PGresult* raw = PQgetResult(connection_)) {
            Result result(raw);
            const ExecStatusType status = PQresultStatus(raw);
            if (status == PGRES_SINGLE_TUPLE) {
                if (failure)
                    continue;
                for (std::size_t i = 0; i < columns.size(); ++i)
                    values[i] = exportValue(raw, static_cast<int>(i));
                try {
                    each(values);
                } catch (const std::exception& e) {
                    failure = e.what(); // the rest is read and dropped
                }
            } else if (status != PGRES_TUPLES_OK && !failure) {
                try {
                    fail(raw);
                } catch (const ToolError& e) {
                    failure = e.what();
                }
            }
        }
        if (failure)
            throw ToolError(*failure);
    }

    std::vector<std::string> indexNames(const std::string& table) override {
        // Lists every index of the table, the primary key's included.
        Result names = query("SELECT c.relname FROM pg_catalog.pg_index i "
                             "JOIN pg_catalog.pg_class c ON c.oid = i.indexrelid "
                             "WHERE i.indrelid = $1::oid",
                             {requireTable(table).oid});
        const int rows = PQntuples(names.get());
        std::vector<std::string> out;
        out.reserve(static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row)
            out.push_back(PQgetvalue(names.get(), row, 0));
        return out;
    }

    bool hasCaseBlindUniqueIndex(const std::string& table, const std::string& column) override {
        // Matches a unique index on exactly one key column, with no predicate and no expression,
        // whose key uses a collation named kNoCaseCollation in any schema. The column name is
        // compared case-blind.
        Result found =
            query("SELECT 1 FROM pg_catalog.pg_index i "
                  "JOIN pg_catalog.pg_attribute a "
                  "  ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0] "
                  "JOIN pg_catalog.pg_collation co ON co.oid = i.indcollation[0] "
                  "WHERE i.indrelid = $1::oid AND i.indisunique AND i.indnkeyatts = 1 "
                  "AND i.indpred IS NULL AND i.indexprs IS NULL "
                  "AND lower(a.attname) = lower($2) AND co.collname = $3",
                  {requireTable(table).oid, column, rackbook::storage::kNoCaseCollation});
        return PQntuples(found.get()) > 0;
    }

    std::vector<std::vector<std::string>> caseVariants(const std::string& table,
                                                       const std::string& column) override {
        // A table made by hand may have come without the collation.
        Result variants = query(caseVariantsSql(requireTable(table).qualified,
                                                quoteName(columnNamed(table, column)),
                                                ownTypes().noCase, "pg_catalog.\"C\""));
        // Rows arrive as (group, variant) pairs, and a new group starts whenever the first value
        // changes. Rows (a, A), (a, a), (b, B) give [[A, a], [B]], which relies on equal first
        // values arriving next to each other.
        std::vector<std::vector<std::string>> groups;
        for (int row = 0; row < PQntuples(variants.get()); ++row) {
            const std::string first = PQgetvalue(variants.get(), row, 0);
            if (row == 0 || first != PQgetvalue(variants.get(), row - 1, 0))
                groups.emplace_back();
            groups.back().push_back(PQgetvalue(variants.get(), row, 1));
        }
        return groups;
    }

    void createIndex(const std::string& table, const std::string& name,
                     const std::vector<Column>& columns, bool unique) override {
        std::string keys;
        for (const Column& column : columns) {
            // Text and Memo keys get the collation; other kinds keep their own comparison.
            const bool text = column.kind == ColumnKind::Text || column.kind == ColumnKind::Memo;
            // Text under the case-blind collation, whatever the column's own: the
            // driver compares text of other columns COLLATE nocase too.
            keys += (keys.empty() ? "" : ", ") + quoteName(columnNamed(table, column.name)) +
                    (text ? " COLLATE " + ownTypes().noCase : std::string());
        }
        const std::string sql = std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                                quoteName(name) + " ON " + requireTable(table).qualified + " (" +
                                keys + ")";
        // Outside a transaction a refused index fails only its own statement, so no savepoint is
        // needed.
        if (!inTransaction_) {
            exec(sql);
            return;
        }
        // A failed statement would end the transaction: the index is tried
        // under a savepoint, given up alone when refused.
        exec("SAVEPOINT rackbook_index");
        try {
            exec(sql);
        } catch (const ToolError&) {
            // Rolling back to the savepoint before the rethrow leaves the transaction usable for
            // whatever the caller does next.
            exec("ROLLBACK TO SAVEPOINT rackbook_index");
            throw;
        }
        exec("RELEASE SAVEPOINT rackbook_index");
    }

    void dropIndex(const std::string& table, const std::string& name) override {
        // An index lives in its table's schema, so the name is qualified with that schema.
        exec("DROP INDEX " + serverQualifiedName(requireTable(table).schema, name));
    }

    void updateStatistics(const std::string& table) override {
        exec("ANALYZE " + requireTable(table).qualified);
    }

    // Nothing to do on a server.
    void compact() override {}

    bool hasHistory() override { return findTable(mdblite::history::kHistoryTable).has_value(); }

    void enableHistory(const std::string& table) override {
        const FoundTable found = requireTable(table);
        const std::vector<std::string> key = readPrimaryKey(found.name);
        // The history keys on the first primary-key column, or on the table's first column when
        // there is no key. at(0) throws for a table with no columns.
        const std::string keyColumn = key.empty() ? readColumns(found.name).at(0).name : key[0];
        for (const std::string& sql :
             mdblite::history::postgresEnableStatements(found.schema, found.name, keyColumn))
            exec(sql);
    }

    void nameWriter() override {
        // currentWho's name goes in as a parameter, and the statement runs through query, so it
        // must return a row.
        query(mdblite::history::kPostgresSetWho, {mdblite::history::currentWho()});
    }

    std::vector<HistoryEntry> readHistory() override {
        using namespace mdblite::history;
        // The role is read through the whole row: a history kept before the
        // role was has no such column until --enable upgrades it.
        Result rows = query(
            "SELECT h." + quoteName(kIdColumn) + ", h." + quoteName(kWhenColumn) + ", h." +
            quoteName(kWhoColumn) + ", h." + quoteName(kKindColumn) + ", h." +
            quoteName(kKeyBeforeColumn) + ", h." + quoteName(kKeyAfterColumn) + ", h." +
            quoteName(kRecordBeforeColumn) + ", h." + quoteName(kRecordAfterColumn) +
            ", pg_catalog.row_to_json(h) ->> " + rackbook::storage::serverLiteral(kRoleColumn) +
            " FROM " + requireTable(kHistoryTable).qualified + " AS h ORDER BY h." +
            quoteName(kIdColumn));
        // Rows come in ascending id order. row_to_json ->> yields NULL when the role key is
        // absent, and `optional` turns that NULL into nothing.
        const PGresult* raw = rows.get();
        auto optional = [&](int row, int column) -> std::optional<std::string> {
            if (PQgetisnull(raw, row, column))
                return std::nullopt;
            return std::string(PQgetvalue(raw, row, column));
        };
        std::vector<HistoryEntry> entries;
        for (int row = 0; row < PQntuples(raw); ++row) {
            HistoryEntry entry;
            // The id column's text is read as a whole number.
            entry.id = std::strtoll(PQgetvalue(raw, row, 0), nullptr, 10);
            entry.when = PQgetvalue(raw, row, 1);
            entry.who = optional(row, 2);
            entry.kind = PQgetvalue(raw, row, 3);
            entry.keyBefore = optional(row, 4);
            entry.keyAfter = optional(row, 5);
            entry.recordBefore = optional(row, 6);
            entry.recordAfter = optional(row, 7);
            entry.role = optional(row, 8);
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    std::uint64_t pruneHistory(const std::string& when) override {
        using namespace mdblite::history;
        // The cut-off goes in as a text parameter that the server compares in the column's type.
        // Only entries strictly before it are deleted, so entries at exactly `when` stay. The
        // temporary vector lives to the end of the full expression, so its data pointer is valid
        // throughout the call.
        Result result(PQexecParams(connection_,
                                   ("DELETE FROM " + requireTable(kHistoryTable).qualified +
                                    " WHERE " + quoteName(kWhenColumn) + " < $1")
                                       .c_str(),
                                   1, nullptr, std::vector<const char*>{when.c_str()}.data(),
                                   nullptr, nullptr, 0));
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            fail(result.get());
        // PQcmdTuples gives the number of deleted rows as text, e.g. "12".
        return std::strtoull(PQcmdTuples(result.get()), nullptr, 10);
    }

    std::optional<std::string> findKey(const std::string& table, const std::string& keyColumn,
                                       const std::string& key) override {
        // Equality follows the column's own comparison. The first row found is returned in the
        // server's spelling, or nothing when there is none.
        Result found =
            query("SELECT " + quoteName(keyColumn) + " FROM " + requireTable(table).qualified +
                      " WHERE " + quoteName(keyColumn) + " = $1",
                  {key});
        if (PQntuples(found.get()) == 0)
            return std::nullopt;
        return std::string(PQgetvalue(found.get(), 0, 0));
    }

    void putRecord(const std::string& table, const std::vector<Column>& columns,
                   const std::string& json, const std::optional<std::string>& at) override {
        // The server reads the object back into the table's own row type.
        const std::string spelled = requireTable(table).qualified;
        // The object's fields map to columns by name, and columns the object lacks become NULL. A
        // value that does not fit its column's type makes the server refuse the statement.
        const std::string record =
            "pg_catalog.json_populate_record(NULL::" + spelled + ", $1::pg_catalog.json)";
        std::string sql;
        std::vector<const char*> values{json.c_str()};
        // With `at`, the row whose first column equals `at` is overwritten in every listed column,
        // its key included, so a record can go back to an earlier key. Without `at`, a whole new
        // row is inserted.
        if (at) {
            std::string names;
            std::string fields;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                names += (i ? ", " : "") + quoteName(columns[i].name);
                fields += (i ? ", r." : "r.") + quoteName(columns[i].name);
            }
            sql = "UPDATE " + spelled + " SET (" + names + ") = (SELECT " + fields + " FROM " +
                  record + " r) WHERE " + quoteName(columns[0].name) + " = $2";
            values.push_back(at->c_str());
        } else {
            sql = "INSERT INTO " + spelled + " SELECT * FROM " + record;
        }
        Result result(PQexecParams(connection_, sql.c_str(), static_cast<int>(values.size()),
                                   nullptr, values.data(), nullptr, nullptr, 0));
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            fail(result.get());
    }

    void selectRows(const std::string& table, const std::vector<std::string>& columns,
                    const Match& match, bool lock,
                    const std::function<void(const ExportRow&)>& each) override {
        std::string names;
        for (const std::string& column : columns)
            names += (names.empty() ? "" : ", ") + quoteName(columnNamed(table, column));
        // FOR UPDATE locks the selected rows until the transaction ends. Unlike readRows, the
        // values are the server's text as is, so a bool comes back as "t" or "f".
        Result rows = query("SELECT " + names + " FROM " + requireTable(table).qualified +
                                where(table, match, 1) + (lock ? " FOR UPDATE" : ""),
                            valuesOf(match));
        for (int row = 0; row < PQntuples(rows.get()); ++row) {
            ExportRow values;
            for (int col = 0; col < static_cast<int>(columns.size()); ++col)
                values.push_back(
                    PQgetisnull(rows.get(), row, col)
                        ? std::nullopt
                        : std::optional<std::string>(
                              std::in_place, PQgetvalue(rows.get(), row, col),
                              static_cast<std::size_t>(PQgetlength(rows.get(), row, col))));
            each(values);
        }
    }

    std::uint64_t updateRows(const std::string& table, const Match& set,
                             const Match& match) override {
        std::string assignments;
        // Parameters are numbered across both parts: SET takes $1 onward and the WHERE continues
        // after them. For set {Rack: 2} and match {Box: 5} the SQL is SET "Rack" = $1 WHERE "Box"
        // = $2, with values 2 and 5.
        int parameter = 1;
        for (const auto& [column, value] : set)
            assignments += (assignments.empty() ? "" : ", ") +
                           quoteName(columnNamed(table, column)) + " = $" +
                           std::to_string(parameter++);
        std::vector<std::string> values = valuesOf(set);
        for (std::string& value : valuesOf(match))
            values.push_back(std::move(value));
        return change("UPDATE " + requireTable(table).qualified + " SET " + assignments +
                          where(table, match, parameter),
                      values);
    }

    std::uint64_t deleteRows(const std::string& table, const Match& match) override {
        // An empty match gives no WHERE and so deletes every row.
        return change("DELETE FROM " + requireTable(table).qualified + where(table, match, 1),
                      valuesOf(match));
    }

    void close() override {
        // An open transaction ends with the connection, and the server undoes its changes.
        // connection_ is nulled so the destructor does not finish the connection a second time.
        PQfinish(connection_);
        connection_ = nullptr;
        inTransaction_ = false;
    }

private:
    // " WHERE a = $n AND b = $n+1" for `match`, from parameter `first` on
    // (nothing when empty).
    std::string where(const std::string& table, const Match& match, int first) {
        std::string sql;
        // Each pair adds one placeholder, numbered on from `first`. valuesOf walks the same
        // container in the same order, so placeholders and values line up.
        for (const auto& [column, value] : match)
            sql += (sql.empty() ? " WHERE " : " AND ") + quoteName(columnNamed(table, column)) +
                   " = $" + std::to_string(first++);
        return sql;
    }

    static std::vector<std::string> valuesOf(const Match& match) {
        std::vector<std::string> values;
        for (const auto& [column, value] : match)
            values.push_back(value);
        return values;
    }

    // Runs a change with text parameters; how many rows it changed.
    std::uint64_t change(const std::string& sql, const std::vector<std::string>& parameters) {
        std::vector<const char*> values;
        values.reserve(parameters.size());
        for (const std::string& parameter : parameters)
            values.push_back(parameter.c_str());
        Result result(PQexecParams(connection_, sql.c_str(), static_cast<int>(values.size()),
                                   nullptr, values.data(), nullptr, nullptr, 0));
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            fail(result.get());
        // A command that reports no count gives an empty string, which is read as 0.
        return std::strtoull(PQcmdTuples(result.get()), nullptr, 10);
    }

    // The column's name as the server spells it (found without regard to case).
    std::string columnNamed(const std::string& table, const std::string& column) {
        // readColumns queries the catalog on each call. The first case-blind match wins, so "rack"
        // finds "Rack".
        for (const Column& each : readColumns(table))
            if (sameName(each.name, column))
                return each.name;
        throw ToolError(name_ + ": " + table + " has no column " + column);
    }

    static std::optional<std::string> exportValue(const PGresult* row, int col) {
        // Always row 0, because in single-row mode each result holds one row.
        if (PQgetisnull(row, 0, col))
            return std::nullopt;
        const char* value = PQgetvalue(row, 0, col);
        // Branches on PostgreSQL's built-in type OIDs. Any other type, timestamptz among them,
        // goes out as the server's text.
        switch (PQftype(row, col)) {
        case 700: // float4
        case 701: // float8
            // A float text that leadingDouble cannot read is written as 0.
            return formatReal(storage::leadingDouble(value).value_or(0.0));
        case 1700: // numeric: exact, as its digits
            return exactText(value);
        case 1082: // date
        case 1114: // timestamp
            return exportDateText(value);
        case 16: // bool
            // The server writes a bool as "t" or "f"; exports use 1 and 0.
            return std::string(value[0] == 't' ? "1" : "0");
        case 17: // bytea
            return binaryText(byteaBytes(value));
        default:
            return std::string(value, static_cast<std::size_t>(PQgetlength(row, 0, col)));
        }
    }

    // Null after close() or a failed connect.
    PGconn* connection_ = nullptr;
    std::string name_;
    // The COUNTER columns of the tables made in this transaction, as
    // (qualified table, column): their numbering continues at commit.
    std::vector<std::pair<std::string, std::string>> counters_;
    std::vector<std::string> schemas_; // the database's own, in the order the role finds them
    std::optional<storage::ServerOwnTypes> ownTypes_;
    // Set by begin and cleared by commit and close. It decides whether commit does anything and
    // whether createIndex uses a savepoint.
    bool inTransaction_ = false;
};

CopyWriter::~CopyWriter() {
    // Skipped after finish, and after close when there is no connection left to end the COPY on.
    if (open_ && store_.connection()) {
        // Abandoned (an exception on the way): end the COPY as failed.
        PQputCopyEnd(store_.connection(), "abandoned");
        while (PGresult* result = PQgetResult(store_.connection()))
            PQclear(result);
    }
}

void CopyWriter::send() {
    if (buffer_.empty())
        return;
    // PQputCopyData returns 1 once the data is queued. Any other value is reported with the
    // connection's message, as a plain ToolError without a row number.
    if (PQputCopyData(store_.connection(), buffer_.data(), static_cast<int>(buffer_.size())) != 1)
        store_.fail(nullptr);
    buffer_.clear();
}

void CopyWriter::finish() {
    send();
    // open_ goes false before the end is sent, so even if this throws, the destructor does not end
    // the COPY a second time.
    open_ = false;
    if (PQputCopyEnd(store_.connection(), nullptr) != 1)
        store_.fail(nullptr);
    // The COPY's own result is read first and any further results drained, so the connection is
    // ready for its next command before the status is checked.
    Result result(PQgetResult(store_.connection()));
    while (PGresult* extra = PQgetResult(store_.connection()))
        PQclear(extra);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        fail(result.get());
}

void CopyWriter::fail(const PGresult* result) {
    // COPY counts lines from 1 and this writer sends no header, so line N is the Nth row passed to
    // write.
    const std::uint64_t row = result ? copyLine(result) : 0;
    try {
        store_.fail(result);
    } catch (const ToolError& e) {
        // 23505 is PostgreSQL's unique_violation code. The flag tells a duplicate key from other
        // refusals, and the store's message is kept.
        throw RowWriteError(row, result && isState(result, "23505"), e.what());
    }
}

} // namespace

std::unique_ptr<Store> openServerStore(const std::string& uri) {
    // The constructor connects at once, so a bad address or a refused login throws here.
    return std::make_unique<ServerStore>(uri);
}

} // namespace rackbook
