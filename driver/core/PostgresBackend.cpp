// The PostgreSQL backend: the connection and its session settings, the names
// the database knows (for resolving Access names without regard to case),
// statements run with PQexecParams (one statement per call, so a second one
// can never ride along), transactions with statement-level rollback, the
// catalog read from pg_catalog, and the server's errors as ODBC SQLSTATEs.
#include "PostgresBackend.h"

#include "DatabaseFile.h"
#include "Diagnostics.h"
#include "Limits.h"
#include "PostgresDialect.h"
#include "PostgresRows.h"
#include "ServerAddress.h"
#include "ServerCatalog.h"
#include "ServerMessage.h"
#include "ServerSql.h"
#include "ServerTypes.h"
#include "StockHistory.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>

namespace mdblite {

namespace {

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

struct ConnectionDeleter {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using ServerConnection = std::unique_ptr<PGconn, ConnectionDeleter>;

// The session's time zone: the client's offset from UTC now, so that Now(),
// Date() and Time() read the client's clock, as they do on a file.
std::string clientTimeZone() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long offset = local.tm_gmtoff / 60; // minutes east of UTC
    char text[64];
    std::snprintf(text, sizeof text, "SET TIME ZONE INTERVAL '%c%02ld:%02ld' HOUR TO MINUTE",
                  offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

using rackbook::storage::oneLine;

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The notices a server sends (NOTICE, WARNING) would go to standard error.
void discardNotice(void*, const char*) {}

// A record's message without the driver's "[mdblite]" origin.
std::string causeOf(const DiagRecord& record) {
    const std::string origin = "[mdblite]";
    return record.message.rfind(origin, 0) == 0 ? record.message.substr(origin.size())
                                                : record.message;
}

// A refusal for a name the database may have made since its names were read.
bool isUnknownName(const PostgresTranslation& translation) {
    return !translation.ok && (translation.sqlstate == "42S02" || translation.sqlstate == "42S22");
}

class PostgresBackend;

class PostgresPrepared : public PreparedStatement {
public:
    PostgresPrepared(PostgresBackend& backend, std::string accessSql)
        : backend_(backend), accessSql_(std::move(accessSql)) {}

    // Translates the text for the names the database has now.
    bool translate(Diagnostics& diag);

    SQLSMALLINT parameterCount() const override {
        return static_cast<SQLSMALLINT>(translation_.parameters);
    }
    std::vector<ColumnInfo> describe(const std::vector<ValueType>& parameterTypes,
                                     Diagnostics& diag) override;
    SQLRETURN execute(const std::vector<ParameterValue>& parameters,
                      std::unique_ptr<ResultSet>& rows, SQLLEN& rowCount,
                      Diagnostics& diag) override;

private:
    // The result columns' types for parameters of `parameterTypes`.
    StatementTypes typesFor(const std::vector<ValueType>& parameterTypes) const;

    PostgresBackend& backend_;
    std::string accessSql_;
    PostgresTranslation translation_;
    int namesGeneration_ = -1;
};

class PostgresBackend : public Backend {
public:
    PostgresBackend(ServerConnection connection, std::string location)
        : connection_(std::move(connection)), location_(std::move(location)) {}

    PGconn* connection() const { return connection_.get(); }

    // Applies the session settings, reads the database's schemas and names,
    // and confines the session's search path to the catalog: one exchange.
    bool start(const std::string& timeZone, std::string& error) {
        const std::string who = history::currentWho();
        std::vector<PipelinedStatement> statements = {
            {timeZone, {}},
            {kSessionSettings, {who}},
            {rackbook::storage::kServerSchemasQuery, {}},
            {namesQuery(kSchemasAtConnect), {}},
            {rackbook::storage::serverOwnTypesQuery(kSchemasAtConnect), {}},
            {kSetSearchPath, {}},
        };
        Diagnostics diag;
        std::vector<Result> results;
        if (!runPipeline(statements, results, diag)) {
            error = diag.records().empty() ? "the session could not be set up"
                                           : causeOf(diag.records().front());
            return false;
        }
        // Every literal the driver writes reads the same either way; this
        // is the server's own promise that the session reads them as written.
        const char* conforming = PQparameterStatus(connection(), "standard_conforming_strings");
        if (!conforming || std::strcmp(conforming, "on") != 0) {
            error = "the server keeps standard_conforming_strings off for this session";
            return false;
        }
        schemas_.clear();
        for (int row = 0; row < PQntuples(results[2].get()); ++row)
            schemas_.push_back(PQgetvalue(results[2].get(), row, 0));
        takeNames(results[3].get(), results[4].get());
        return true;
    }

    // The database's schemas as a text[] parameter.
    std::string schemaList() const { return rackbook::storage::serverTextArray(schemas_); }

    // Reads the tables and columns the statements may name again. False with
    // the cause in `diag`.
    bool loadNames(Diagnostics& diag) {
        const std::string schemas = schemaList();
        std::vector<Result> results;
        if (!runPipeline({{namesQuery(kSchemasParameter), {schemas}},
                          {rackbook::storage::serverOwnTypesQuery(kSchemasParameter), {schemas}}},
                         results, diag))
            return false;
        takeNames(results[0].get(), results[1].get());
        return true;
    }

    // The names of a names query's and an own-types query's rows.
    void takeNames(const PGresult* namesRows, const PGresult* typesRows) {
        std::map<unsigned, TableNames> tables;
        readServerTables(namesRows, tables);
        ServerNames names;
        for (auto& [oid, table] : tables)
            names.tables.push_back(ServerTable{table.name, table.columns, table.schema});
        names.defaultSchema = schemas_.empty() ? std::string() : schemas_.front();
        for (int row = 0; row < PQntuples(typesRows); ++row) {
            std::string& schema =
                PQgetvalue(typesRows, row, 0)[0] == 'c' ? names.noCaseSchema : names.yesNoSchema;
            if (schema.empty()) // the first in the schemas' order
                schema = PQgetvalue(typesRows, row, 1);
        }
        names.hasNoCaseCollation = !names.noCaseSchema.empty();
        names_ = std::move(names);
        tables_ = std::move(tables);
        ++namesGeneration_;
    }

    // A statement of a pipeline, with its text parameters.
    struct PipelinedStatement {
        std::string sql;
        std::vector<std::string> parameters;
    };

    // Sends `statements` in one exchange (libpq's pipeline mode) and keeps
    // each one's result in `results`. False with the first failure in `diag`.
    bool runPipeline(const std::vector<PipelinedStatement>& statements,
                     std::vector<Result>& results, Diagnostics& diag) {
        PGconn* conn = connection();
        if (!PQenterPipelineMode(conn)) {
            reportLost(diag);
            return false;
        }
        bool sent = true;
        for (const PipelinedStatement& statement : statements) {
            std::vector<const char*> values;
            values.reserve(statement.parameters.size());
            for (const std::string& parameter : statement.parameters)
                values.push_back(parameter.c_str());
            sent = sent &&
                   PQsendQueryParams(conn, statement.sql.c_str(), static_cast<int>(values.size()),
                                     nullptr, values.data(), nullptr, nullptr, 0) == 1;
        }
        sent = sent && PQpipelineSync(conn) == 1;
        bool ok = sent;
        results.clear();
        for (std::size_t i = 0; sent && i < statements.size(); ++i) {
            Result result(PQgetResult(conn));
            while (result && PQgetResult(conn)) // a statement's results end with a null
                ;
            const ExecStatusType status = PQresultStatus(result.get());
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
                if (ok && status != PGRES_PIPELINE_ABORTED)
                    reportError(result.get(), diag);
                ok = false;
            }
            results.push_back(std::move(result));
        }
        if (sent) {
            Result sync(PQgetResult(conn)); // PGRES_PIPELINE_SYNC
        }
        if (!PQexitPipelineMode(conn) || !sent) {
            if (diag.records().empty())
                reportLost(diag);
            return false;
        }
        if (!ok && diag.records().empty())
            diag.error("HY000", "the server did not answer the driver's own statements");
        return ok;
    }

    const ServerNames& names() const { return names_; }
    int namesGeneration() const { return namesGeneration_; }
    void forgetNames() { namesStale_ = true; }

    // Names read again when a statement changed them, before the next one.
    bool refreshNamesIfStale(Diagnostics& diag) {
        if (!namesStale_)
            return true;
        namesStale_ = false;
        return loadNames(diag);
    }

    std::optional<ColumnOrigin> origin(unsigned tableOid, int column) const {
        auto table = tables_.find(tableOid);
        if (table == tables_.end())
            return std::nullopt;
        for (size_t i = 0; i < table->second.columns.size(); ++i)
            if (table->second.numbers[i] == column)
                return ColumnOrigin{table->second.name, table->second.columns[i].name,
                                    table->second.notNull[i], table->second.columns[i].yesNo};
        return std::nullopt;
    }

    // The case-blind collation and the Yes/No domain, made when a statement
    // makes a column of them.
    SQLRETURN ensureOwnTypes(const PostgresTranslation& translation, Diagnostics& diag) {
        if (translation.usesNoCaseCollation && names_.noCaseSchema.empty()) {
            if (run(rackbook::storage::createNoCaseCollation(names_.defaultSchema).c_str(), diag) !=
                SQL_SUCCESS)
                return SQL_ERROR;
            names_.noCaseSchema = names_.defaultSchema;
        }
        if (translation.usesYesNoDomain && names_.yesNoSchema.empty()) {
            if (run(rackbook::storage::createYesNoDomain(names_.defaultSchema).c_str(), diag) !=
                SQL_SUCCESS)
                return SQL_ERROR;
            names_.yesNoSchema = names_.defaultSchema;
        }
        return SQL_SUCCESS;
    }

    std::unique_ptr<PreparedStatement> prepare(std::string_view accessSql,
                                               Diagnostics& diag) override {
        if (!refreshNamesIfStale(diag))
            return nullptr;
        auto prepared = std::make_unique<PostgresPrepared>(*this, std::string(accessSql));
        if (!prepared->translate(diag))
            return nullptr;
        return prepared;
    }

    SQLRETURN nativeSql(std::string_view accessSql, std::string& out, Diagnostics& diag) override {
        if (!refreshNamesIfStale(diag))
            return SQL_ERROR;
        PostgresTranslation translation = translateAccessSqlForPostgres(accessSql, names_);
        Diagnostics ignored;
        if (isUnknownName(translation) && loadNames(ignored))
            translation = translateAccessSqlForPostgres(accessSql, names_);
        if (!translation.ok)
            return diag.error(translation.sqlstate.empty() ? "42000" : translation.sqlstate,
                              translation.message);
        out = std::move(translation.sql);
        return SQL_SUCCESS;
    }

    bool inTransaction() const override {
        return PQtransactionStatus(connection()) != PQTRANS_IDLE &&
               PQtransactionStatus(connection()) != PQTRANS_UNKNOWN;
    }

    SQLRETURN begin(Diagnostics& diag) override { return run("BEGIN", diag); }

    SQLRETURN endTransaction(bool commit, Diagnostics& diag) override {
        if (!inTransaction())
            return SQL_SUCCESS;
        Result result(PQexec(connection(), commit ? "COMMIT" : "ROLLBACK"));
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            return reportError(result.get(), diag);
        // A commit of a transaction that failed is answered with ROLLBACK.
        if (commit && std::strcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0)
            return diag.error("40001", "The transaction could not be committed and was rolled "
                                       "back");
        return SQL_SUCCESS;
    }

    std::unique_ptr<ResultSet> listTables(const CatalogArgument& catalog,
                                          const CatalogArgument& schema,
                                          const CatalogArgument& tablePattern,
                                          const CatalogArgument& tableTypes,
                                          Diagnostics& diag) override {
        auto rows = tablesResult();
        if (answerTableEnumeration(catalog, schema, tablePattern, tableTypes, *rows))
            return rows;
        Result result = query(kTablesQuery, diag, {schemaList()});
        if (!result)
            return nullptr;
        std::vector<CatalogTable> tables;
        tables.reserve(static_cast<size_t>(PQntuples(result.get())));
        for (int row = 0; row < PQntuples(result.get()); ++row)
            tables.push_back({PQgetvalue(result.get(), row, 0), PQgetvalue(result.get(), row, 1)});
        addTableRows(std::move(tables), tablePattern, tableTypes, *rows);
        return rows;
    }

    std::unique_ptr<ResultSet> listColumns(const CatalogArgument& tablePattern,
                                           const CatalogArgument& columnPattern,
                                           Diagnostics& diag) override {
        auto rows = columnsResult();
        Result result = query(kColumnsQuery, diag, {schemaList()});
        if (!result)
            return nullptr;
        std::string table;
        int ordinal = 0;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            const char* tableName = PQgetvalue(result.get(), row, 0);
            if (table != tableName) {
                table = tableName;
                ordinal = 0;
            }
            ++ordinal;
            CatalogColumn column;
            column.table = table;
            column.name = PQgetvalue(result.get(), row, 1);
            if (tablePattern && !matchesPattern(column.table, *tablePattern))
                continue;
            if (columnPattern && !matchesPattern(column.name, *columnPattern))
                continue;
            column.type = PQgetvalue(result.get(), row, 6)[0] == 't'
                              ? typeFromSqlType(SQL_BIT)
                              : typeOfPostgres(static_cast<unsigned>(std::strtoul(
                                                   PQgetvalue(result.get(), row, 2), nullptr, 10)),
                                               std::atoi(PQgetvalue(result.get(), row, 3)), true);
            column.notNull = PQgetvalue(result.get(), row, 4)[0] == 't';
            if (!PQgetisnull(result.get(), row, 5))
                column.defaultValue = PQgetvalue(result.get(), row, 5);
            column.ordinal = ordinal;
            addColumnRow(column, *rows);
        }
        return rows;
    }

    bool alive() const override { return PQstatus(connection()) == CONNECTION_OK; }

    void setRunLimits(const RunLimits* limits) override { limits_ = limits; }

    // Runs a statement with parameters as PQexecParams does, but waits for
    // the server's answer in short steps, asking the server to cancel the
    // statement when the run limits say stop (it then fails with 57014, and
    // the server undoes what it wrote). Null when the connection is lost.
    Result execParams(const std::string& sql, int count, const Oid* types,
                      const char* const* values, const int* lengths, const int* formats) {
        PGconn* conn = connection();
        if (!PQsendQueryParams(conn, sql.c_str(), count, types, values, lengths, formats, 0))
            return nullptr;
        bool cancelSent = false;
        while (PQisBusy(conn)) {
            if (!cancelSent && limits_ && limits_->shouldStop()) {
                cancelSent = true;
                sendCancel();
            }
            pollfd socket{PQsocket(conn), POLLIN, 0};
            if (::poll(&socket, 1, kCancelPollMs) < 0 && errno != EINTR)
                break;
            if (!PQconsumeInput(conn))
                break;
        }
        // The last result, as PQexec keeps it, unless an earlier one failed.
        Result last;
        while (PGresult* raw = PQgetResult(conn)) {
            const ExecStatusType status = PQresultStatus(last.get());
            if (!last || status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
                last.reset(raw);
            else
                PQclear(raw);
        }
        return last;
    }

    std::string dbmsName() const override { return "mdblite (PostgreSQL)"; }
    std::string dbmsVersion() const override {
        const char* version = PQparameterStatus(connection(), "server_version");
        return version ? version : "";
    }
    std::string databaseName() const override { return PQdb(connection()); }

    // Runs a statement whose rows are not wanted.
    SQLRETURN run(const char* sql, Diagnostics& diag) {
        Result result(PQexec(connection(), sql));
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            return reportError(result.get(), diag);
        return SQL_SUCCESS;
    }

    // Runs a query with text parameters; null with the cause in `diag` when
    // it fails.
    Result query(const std::string& sql, Diagnostics& diag,
                 const std::vector<std::string>& parameters = {}) {
        std::vector<const char*> values;
        values.reserve(parameters.size());
        for (const std::string& parameter : parameters)
            values.push_back(parameter.c_str());
        Result result(PQexecParams(connection(), sql.c_str(), static_cast<int>(values.size()),
                                   nullptr, values.data(), nullptr, nullptr, 0));
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
            reportError(result.get(), diag);
            return nullptr;
        }
        return result;
    }

    // The diagnostic for a failed result (or a lost connection).
    SQLRETURN reportError(const PGresult* result, Diagnostics& diag) {
        if (PQstatus(connection()) == CONNECTION_BAD)
            return reportLost(diag);
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const char* primary =
            result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const char* detail = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr;
        std::string message = primary ? primary : oneLine(PQerrorMessage(connection()));
        std::string limitState;
        std::string limitMessage;
        if (readRunTimeError(message, limitState, limitMessage))
            return diag.error(limitState, limitMessage); // a limit of the translation
        if (state && std::strcmp(state, "22001") == 0 &&
            message.find("character varying(" + std::to_string(kMaxValueBytes + 1) + ")") !=
                std::string::npos)
            return diag.error("22001", "A text made by the statement would be longer than " +
                                           std::to_string(kMaxValueBytes) + " characters");
        if (detail)
            message += " (" + oneLine(detail) + ")";
        if (state && std::strcmp(state, "55P03") == 0)
            message += " (another connection kept the record locked for too long)";
        // A CURRENCY column's range (ServerTypes.h): an overflow, as on a file.
        const char* constraint =
            result ? PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME) : nullptr;
        if (state && std::strcmp(state, "23514") == 0 && constraint &&
            std::strncmp(constraint, "mdb_range_", 10) == 0)
            return diag.error("22003", "Overflow in Currency (" + message + ")");
        return diag.error(state ? odbcStateForPostgres(state) : "HY000", message);
    }

    SQLRETURN reportLost(Diagnostics& diag) {
        const std::string reason =
            rackbook::storage::scrubbed(oneLine(PQerrorMessage(connection())), location_);
        return diag.error("08S01", "Communication link failure (the connection to the server of " +
                                       rackbook::storage::maskedAddress(location_) +
                                       " was lost: " + reason + ")");
    }

private:
    // How often a running statement looks whether it must stop (milliseconds).
    static constexpr int kCancelPollMs = 50;

    void sendCancel() {
        PGcancel* cancel = PQgetCancel(connection());
        if (!cancel)
            return;
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }

    ServerConnection connection_;
    std::string location_;
    ServerNames names_;
    std::map<unsigned, TableNames> tables_;
    int namesGeneration_ = 0;
    bool namesStale_ = false;
    std::vector<std::string> schemas_; // the database's own, in the order the role finds them
    const RunLimits* limits_ = nullptr;
};

bool PostgresPrepared::translate(Diagnostics& diag) {
    translation_ = translateAccessSqlForPostgres(accessSql_, backend_.names());
    // A table or column made by another connection: the names read again,
    // once.
    Diagnostics ignored;
    if (isUnknownName(translation_) && backend_.loadNames(ignored))
        translation_ = translateAccessSqlForPostgres(accessSql_, backend_.names());
    namesGeneration_ = backend_.namesGeneration();
    if (!translation_.ok) {
        diag.add(translation_.sqlstate.empty() ? "42000" : translation_.sqlstate,
                 translation_.message);
        return false;
    }
    return true;
}

// A statement inside a transaction runs under a savepoint, so that its
// failure undoes only itself (PostgreSQL would otherwise refuse every later
// statement of the transaction), as on a file.
class StatementScope {
public:
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;
    StatementScope(PostgresBackend& backend, Diagnostics& diag)
        : backend_(backend), guarded_(backend.inTransaction()) {
        if (guarded_)
            ok_ = backend_.run("SAVEPOINT mdblite_statement", diag) == SQL_SUCCESS;
    }
    bool ok() const { return ok_; }
    // Ends the scope: keeps the statement's work, or undoes it.
    void finish(bool succeeded) {
        if (!guarded_ || !ok_)
            return;
        Diagnostics ignored;
        if (!succeeded)
            backend_.run("ROLLBACK TO SAVEPOINT mdblite_statement", ignored);
        backend_.run("RELEASE SAVEPOINT mdblite_statement", ignored);
        guarded_ = false;
    }
    ~StatementScope() { finish(false); }

private:
    PostgresBackend& backend_;
    bool guarded_;
    bool ok_ = true;
};

bool isNameError(const PGresult* result) {
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state && (std::strcmp(state, "42P01") == 0 || std::strcmp(state, "42703") == 0);
}

std::vector<ColumnInfo> PostgresPrepared::describe(const std::vector<ValueType>& parameterTypes,
                                                   Diagnostics& diag) {
    if (namesGeneration_ != backend_.namesGeneration() && !translate(diag))
        return {};
    StatementScope scope(backend_, diag);
    if (!scope.ok())
        return {};
    PGconn* connection = backend_.connection();
    Result prepared(
        PQprepare(connection, "", translation_.sql.c_str(), translation_.parameters, nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
        backend_.reportError(prepared.get(), diag);
        return {};
    }
    Result description(PQdescribePrepared(connection, ""));
    if (PQresultStatus(description.get()) != PGRES_COMMAND_OK) {
        backend_.reportError(description.get(), diag);
        return {};
    }
    scope.finish(true);
    std::vector<ColumnInfo> columns =
        describePostgresColumns(description.get(), [this](unsigned table, int column) {
            return backend_.origin(table, column);
        });
    applyResultTypes(columns, typesFor(parameterTypes));
    return columns;
}

StatementTypes PostgresPrepared::typesFor(const std::vector<ValueType>& parameterTypes) const {
    if (!translation_.types.followsParameters || parameterTypes.empty())
        return translation_.types;
    PostgresTranslation again =
        translateAccessSqlForPostgres(accessSql_, backend_.names(), parameterTypes);
    return again.ok ? again.types : translation_.types;
}

SQLRETURN PostgresPrepared::execute(const std::vector<ParameterValue>& parameters,
                                    std::unique_ptr<ResultSet>& rows, SQLLEN& rowCount,
                                    Diagnostics& diag) {
    if (!backend_.refreshNamesIfStale(diag))
        return SQL_ERROR;
    if (namesGeneration_ != backend_.namesGeneration() && !translate(diag))
        return SQL_ERROR;
    if (backend_.ensureOwnTypes(translation_, diag) != SQL_SUCCESS)
        return SQL_ERROR;

    // Parameters go as text, with the server choosing their types from the
    // statement; bytes go in binary.
    std::vector<std::string> texts(parameters.size());
    std::vector<const char*> values(parameters.size(), nullptr);
    std::vector<int> lengths(parameters.size(), 0);
    std::vector<int> formats(parameters.size(), 0);
    std::vector<Oid> types(parameters.size(), 0);
    for (size_t i = 0; i < parameters.size(); ++i) {
        const ParameterValue& value = parameters[i];
        switch (value.kind) {
        case ValueKind::Null:
            continue;
        case ValueKind::Integer:
            texts[i] = std::to_string(value.integer);
            break;
        case ValueKind::Real: {
            if (!value.text.empty()) { // an exact decimal
                texts[i] = value.text;
                break;
            }
            char buffer[32];
            auto written = std::to_chars(buffer, buffer + sizeof buffer, value.real);
            texts[i].assign(buffer, written.ptr);
            break;
        }
        case ValueKind::Blob:
            formats[i] = 1;
            types[i] = 17; // bytea
            texts[i] = value.text;
            break;
        case ValueKind::Text:
            // libpq would end the text at a NUL, and a server text holds none.
            if (value.text.find('\0') != std::string::npos)
                return diag.error("22P05", "A text on a PostgreSQL server cannot hold the "
                                           "character NUL (byte 0x00); parameter " +
                                               std::to_string(i + 1) + " holds one");
            texts[i] = value.text;
            break;
        }
        values[i] = texts[i].c_str();
        lengths[i] = static_cast<int>(texts[i].size());
    }

    std::optional<StatementScope> scope;
    scope.emplace(backend_, diag);
    if (!scope->ok())
        return SQL_ERROR;
    Result result;
    for (int attempt = 0; attempt < 2; ++attempt) {
        result = backend_.execParams(translation_.sql, static_cast<int>(parameters.size()),
                                     types.data(), values.data(), lengths.data(), formats.data());
        const ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
            break;
        // A table or column made since the names were read: read them again
        // and retry once, when that changes the statement.
        if (attempt > 0 || !isNameError(result.get()))
            break;
        const std::string before = translation_.sql;
        Diagnostics ignored;
        scope->finish(false);
        if (!backend_.loadNames(ignored) || !translate(ignored) || translation_.sql == before)
            break;
        scope.emplace(backend_, diag);
        if (!scope->ok())
            return SQL_ERROR;
    }
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_TUPLES_OK) {
        std::vector<ColumnInfo> columns =
            describePostgresColumns(result.get(), [this](unsigned table, int column) {
                return backend_.origin(table, column);
            });
        std::vector<ValueType> parameterTypes;
        parameterTypes.reserve(parameters.size());
        for (const ParameterValue& p : parameters)
            parameterTypes.push_back(p.type);
        applyResultTypes(columns, typesFor(parameterTypes));
        rows = std::make_unique<PostgresResultSet>(result.release(), std::move(columns));
        scope->finish(true);
        return SQL_SUCCESS;
    }
    if (status != PGRES_COMMAND_OK)
        return backend_.reportError(result.get(), diag);
    scope->finish(true);
    const char* command = PQcmdStatus(result.get());
    if (startsWith(command, "INSERT") || startsWith(command, "UPDATE") ||
        startsWith(command, "DELETE"))
        rowCount = std::atol(PQcmdTuples(result.get()));
    if (translation_.changesSchema)
        backend_.forgetNames();
    return SQL_SUCCESS;
}

} // namespace

const char* odbcStateForPostgres(const char* state) {
    struct Mapping {
        const char* postgres;
        const char* odbc;
    };
    // Exact states first, then whole classes.
    static const Mapping exact[] = {
        {"42P01", "42S02"}, // undefined table
        {"42703", "42S22"}, // undefined column
        {"42P07", "42S01"}, // duplicate table
        {"42701", "42S21"}, // duplicate column
        {"42P06", "42S01"}, // duplicate schema
        {"22P02", "22018"}, // invalid text for the type
        {"22007", "22018"}, // a text that is no date (a #date# is checked before)
        {"22008", "22018"}, // a date out of range
        {"42883", "22018"}, // no operator for these types: a type mismatch
        {"42804", "22018"}, // a value of the wrong type
        {"2201E", "22023"}, // invalid argument for a logarithm
        {"2201F", "22023"}, // invalid argument for a power (a root of -1)
        {"22001", "22001"}, {"22003", "22003"},
        {"22012", "22012"}, {"40P01", "40001"}, // deadlock: the transaction was undone
        {"55P03", "HYT00"},                     // lock not available within lock_timeout
        {"57014", "HYT00"},                     // statement timeout or cancel
        {"53200", "HY001"},                     // out of memory
    };
    for (const Mapping& mapping : exact)
        if (std::strcmp(state, mapping.postgres) == 0)
            return mapping.odbc;
    static const Mapping classes[] = {
        {"23", "23000"}, {"42", "42000"}, {"08", "08S01"}, {"57P", "08S01"}, {"40", "40001"},
        {"25", "25000"}, {"28", "28000"}, {"22", "22000"}, {"0A", "0A000"},
    };
    for (const Mapping& mapping : classes)
        if (startsWith(state, mapping.postgres))
            return mapping.odbc;
    return "HY000";
}

std::unique_ptr<Backend> openPostgresBackend(const std::string& uri, const ServerLogin& login,
                                             unsigned loginTimeoutSeconds, std::string& error) {
    // Parameters before the URI are defaults it may override; those after it
    // override it (see PQconnectdbParams).
    std::vector<const char*> keys;
    std::vector<const char*> values;
    const std::string timeout = std::to_string(loginTimeoutSeconds);
    if (loginTimeoutSeconds > 0) {
        keys.push_back("connect_timeout");
        values.push_back(timeout.c_str());
    }
    keys.push_back("fallback_application_name");
    values.push_back("mdblite");
    keys.push_back("dbname");
    values.push_back(uri.c_str());
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    if (login.user) {
        keys.push_back("user");
        values.push_back(login.user->c_str());
    }
    if (login.password) {
        keys.push_back("password");
        values.push_back(login.password->c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    ServerConnection connection(PQconnectdbParams(keys.data(), values.data(), 1));
    // The caller takes every secret of the URI and the login out of `error`.
    const std::string where =
        "Cannot open the database '" + rackbook::storage::maskedAddress(uri) + "': ";
    if (!connection) {
        error = where + "out of memory";
        return nullptr;
    }
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        error = where + oneLine(PQerrorMessage(connection.get()));
        return nullptr;
    }
    PQsetNoticeProcessor(connection.get(), discardNotice, nullptr);
    auto backend = std::make_unique<PostgresBackend>(std::move(connection), uri);
    std::string cause;
    if (!backend->start(clientTimeZone(), cause)) {
        error = where + cause;
        return nullptr;
    }
    return backend;
}

} // namespace mdblite
