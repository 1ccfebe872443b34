// The statement handle: preparing Access-dialect text on the connection's
// database, running it, and walking its rows into the client's buffers.
#include "Handles.h"
#include "Limits.h"
#include "Parameters.h"
#include "PostgresRows.h"
#include "SqliteRows.h"
#include "Trace.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace mdblite {

namespace {

template <typename T> T* offsetPointer(T* pointer, const SQLLEN* offset) {
    if (!pointer || !offset)
        return pointer;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(pointer) + *offset);
}

} // namespace

// One execute or fetch while it runs: the deadline of the query timeout and
// the cancel flag go to the database, and a failure they caused is told as a
// timeout (HYT00) or a cancel (HY008), whatever the engine called it.
class Statement::Run {
public:
    Run(Statement& statement, bool writes) : statement_(statement), writes_(writes) {
        // Beyond a century a timeout is none (and the clock cannot overflow).
        constexpr SQLULEN kLongestTimeout = 100ULL * 366 * 24 * 3600;
        const SQLULEN seconds = statement_.attributes.queryTimeout;
        if (seconds > 0 && seconds < kLongestTimeout) {
            limits_.hasDeadline = true;
            limits_.deadline = std::chrono::steady_clock::now() +
                               std::chrono::seconds(static_cast<std::int64_t>(seconds));
        }
        limits_.cancelledRun = &statement_.cancelledRun_;
        limits_.run = statement_.run_.fetch_add(1) + 1; // odd: running
        wasInTransaction_ = writes_ && backend().inTransaction();
        backend().setRunLimits(&limits_);
    }
    ~Run() {
        backend().setRunLimits(nullptr);
        statement_.run_.fetch_add(1); // even: nothing runs
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    SQLRETURN finish(SQLRETURN rc) {
        if (rc != SQL_ERROR || !stoppedByLimits())
            return rc;
        std::string message =
            limits_.cancelRequested()
                ? "Operation canceled (SQLCancel stopped the statement"
                : "Timeout expired (the statement ran longer than its query timeout of " +
                      std::to_string(statement_.attributes.queryTimeout) +
                      " seconds and was stopped";
        if (writes_)
            message += "; nothing it changed was kept";
        if (wasInTransaction_ && !backend().inTransaction())
            message += "; the open transaction was rolled back";
        Diagnostics& diag = statement_.diag;
        diag.clear();
        return diag.error(limits_.cancelRequested() ? "HY008" : "HYT00", message + ")");
    }

private:
    Backend& backend() { return statement_.connection_.backend(); }

    // The engine reports a stop as an interrupt (HY008) or, on a server, a
    // statement cancelled (HYT00); only a stop the limits asked for counts.
    bool stoppedByLimits() const {
        const auto& records = statement_.diag.records();
        if (records.empty())
            return false;
        const std::string& state = records.front().sqlstate;
        return (state == "HY008" || state == "HYT00") &&
               (limits_.cancelRequested() || limits_.expired());
    }

    Statement& statement_;
    bool writes_;
    RunLimits limits_;
    bool wasInTransaction_ = false;
};

bool Statement::requestCancel() {
    const std::uint64_t running = run_.load();
    if (running % 2 == 0)
        return false;
    cancelledRun_.store(running);
    return true;
}

Statement::Statement(Connection& connection) : connection_(connection) {
    for (Descriptor& descriptor : descriptors_)
        descriptor.owner = this;
    traceAlloc("stmt", this);
}

Statement::~Statement() {
    cursor_.reset();
    prepared_.reset();
    tag_ = HandleTag::Dead;
    traceFree("stmt", this);
}

Statement* Statement::from(SQLHANDLE handle) {
    auto* statement = static_cast<Statement*>(handle);
    if (!statement || statement->tag_ != HandleTag::Statement)
        return nullptr;
    return statement;
}

SQLRETURN Statement::prepare(std::string_view accessSql) {
    closeCursor();
    prepared_.reset();
    preparedColumns_.clear();
    preparedColumnsKnown_ = false;
    rowCount_ = -1;
    receivedText_.assign(accessSql);
    if (!connection_.connected())
        return diag.error("08003", "Connection not open");
    if (accessSql.size() > kMaxStatementBytes)
        return diag.error("42000", "Syntax error or access violation (the statement is " +
                                       std::to_string(accessSql.size()) +
                                       " bytes long; a statement may have at most " +
                                       std::to_string(kMaxStatementBytes) + ")");
    prepared_ = connection_.backend().prepare(accessSql, diag);
    return prepared_ ? SQL_SUCCESS : SQL_ERROR;
}

SQLRETURN Statement::execute() {
    traceExec(receivedText_);
    if (!prepared_)
        return diag.error("HY010", "Function sequence error (no statement is prepared)");
    closeCursor();
    rowCount_ = -1;
    if (connection_.beginIfManual(diag) != SQL_SUCCESS)
        return SQL_ERROR;
    std::vector<ParameterValue> parameters;
    SQLRETURN rc = readParameters(parameters);
    if (rc == SQL_ERROR)
        return rc;
    Run run(*this, true);
    if (run.finish(prepared_->execute(parameters, cursor_, rowCount_, diag)) != SQL_SUCCESS)
        return SQL_ERROR;
    rowsFetched_ = 0;
    diag.setRowCount(rowCount_);
    return rc;
}

SQLRETURN Statement::executeDirect(std::string_view accessSql) {
    if (prepare(accessSql) != SQL_SUCCESS) {
        traceExec(accessSql);
        return SQL_ERROR;
    }
    return execute();
}

void Statement::openRows(std::unique_ptr<ResultSet> rows) {
    closeCursor();
    prepared_.reset();
    preparedColumnsKnown_ = false;
    rowCount_ = -1;
    rowsFetched_ = 0;
    cursor_ = std::move(rows);
}

void Statement::closeCursor() {
    cursor_.reset();
    fetchPlanReady_ = false;
    onRow_ = false;
    pieceColumn_ = -1;
    piece_ = PieceState{};
}

const std::vector<ColumnInfo>* Statement::columns() {
    if (cursor_)
        return &cursor_->columns();
    if (prepared_ && !preparedColumnsKnown_) {
        const size_t recordsBefore = diag.records().size();
        preparedColumns_ = prepared_->describe(parameterTypes(), diag);
        if (diag.records().size() != recordsBefore)
            return nullptr; // asked again next time
        preparedColumnsKnown_ = true;
    }
    return &preparedColumns_;
}

SQLRETURN Statement::fetch() {
    if (!cursor_)
        return diag.error("24000", "Invalid cursor state (no result set is open)");
    if (attributes.rowsFetched)
        *attributes.rowsFetched = 0;
    onRow_ = false;
    pieceColumn_ = -1;
    StepResult step = StepResult::End;
    if (attributes.maxRows == 0 || rowsFetched_ < attributes.maxRows) {
        Run run(*this, false);
        step = cursor_->next(diag);
        if (step == StepResult::Error)
            run.finish(SQL_ERROR);
    }
    if (step == StepResult::End)
        return SQL_NO_DATA;
    if (step == StepResult::Error) {
        if (attributes.rowStatus)
            attributes.rowStatus[0] = SQL_ROW_ERROR;
        return SQL_ERROR;
    }
    onRow_ = true;
    ++rowsFetched_;
    SQLRETURN rc = fetchBoundColumns();
    if (attributes.rowsFetched)
        *attributes.rowsFetched = 1;
    if (attributes.rowStatus)
        attributes.rowStatus[0] = rc == SQL_SUCCESS             ? SQL_ROW_SUCCESS
                                  : rc == SQL_SUCCESS_WITH_INFO ? SQL_ROW_SUCCESS_WITH_INFO
                                                                : SQL_ROW_ERROR;
    return rc;
}

SQLRETURN Statement::planFetch() {
    const std::vector<ColumnInfo>& columns = cursor_->columns();
    const bool engineRows = cursor_->source() != RowSource::Memory;
    fetchPlan_.clear();
    for (const BoundColumn& binding : bound_) {
        if (binding.column > columns.size())
            return diag.error("07009", "Invalid descriptor index (column " +
                                           std::to_string(binding.column) +
                                           " is bound but the "
                                           "result has " +
                                           std::to_string(columns.size()) + " columns)");
        FetchStep step;
        step.col = binding.column - 1;
        step.sqlType = columns[step.col].type.sqlType;
        step.path = engineRows && cursor_->textIsCharData(step.col)
                        ? fetchPathFor(step.sqlType, binding.target.cType)
                        : FetchPath::Convert;
        step.target = binding.target;
        fetchPlan_.push_back(step);
    }
    fetchPlanReady_ = true;
    return SQL_SUCCESS;
}

namespace {

// A text column of an SQLite row into a SQL_C_CHAR buffer. The column's value
// object is read directly: sqlite3_column_text and sqlite3_column_bytes would
// each enter the (absent) database mutex and check for a failed allocation,
// about 50 of the 130 instructions SQLite spends per value that way. The
// connection's call lock keeps the value to this thread, as it does for every
// SQLite call of the driver.
SQLRETURN copySqliteText(sqlite3_stmt* rows, int col, const CTarget& target, Diagnostics& diag) {
    sqlite3_value* value = sqlite3_column_value(rows, col);
    const unsigned char* text = sqlite3_value_text(value);
    if (!text) {
        if (sqlite3_value_type(value) == SQLITE_NULL)
            return storeNull(target, diag);
        // SQLite could not make the text. Asking once more through the column
        // call also clears the connection's failed-allocation state.
        text = sqlite3_column_text(rows, col);
        if (!text)
            throw std::bad_alloc();
        return storeCharText(reinterpret_cast<const char*>(text),
                             static_cast<size_t>(sqlite3_column_bytes(rows, col)), target, diag);
    }
    return storeCharText(reinterpret_cast<const char*>(text),
                         static_cast<size_t>(sqlite3_value_bytes(value)), target, diag);
}

// A text column of a PostgreSQL row into a SQL_C_CHAR buffer, as it came
// from the server. libpq gives NULL as an empty text, so only an empty value
// needs asking whether it is NULL.
SQLRETURN copyPostgresText(const PGresult* rows, int row, int col, const CTarget& target,
                           Diagnostics& diag) {
    const int length = PQgetlength(rows, row, col);
    if (length == 0 && PQgetisnull(rows, row, col))
        return storeNull(target, diag);
    return storeCharText(PQgetvalue(rows, row, col), static_cast<size_t>(length), target, diag);
}

} // namespace

template <typename CopyText> SQLRETURN Statement::fillBoundColumns(CopyText copyText) {
    const SQLLEN* const offset = attributes.rowBindOffset;
    SQLRETURN rc = SQL_SUCCESS;
    for (const FetchStep& step : fetchPlan_) {
        CTarget target = step.target;
        if (offset) {
            target.data = offsetPointer(target.data, offset);
            target.indicator = offsetPointer(target.indicator, offset);
        }
        const SQLRETURN one =
            step.path == FetchPath::CopyText
                ? copyText(step.col, target)
                : convertValue(*cursor_, step.col, step.sqlType, target, nullptr, diag);
        if (one != SQL_SUCCESS)
            rc = combineResults(rc, one);
    }
    return rc;
}

SQLRETURN Statement::fetchBoundColumns() {
    if (!fetchPlanReady_ && planFetch() != SQL_SUCCESS)
        return SQL_ERROR;
    // The way to the engine's values is chosen once per row, so that copying
    // a text costs no call through the result set.
    switch (cursor_->source()) {
    case RowSource::Sqlite: {
        sqlite3_stmt* const rows = static_cast<const SqliteResultSet&>(*cursor_).statement();
        return fillBoundColumns([rows, this](int col, const CTarget& target) {
            return copySqliteText(rows, col, target, diag);
        });
    }
    case RowSource::Postgres: {
        const auto& rows = static_cast<const PostgresResultSet&>(*cursor_);
        const PGresult* const result = rows.result();
        const int row = rows.row();
        return fillBoundColumns([result, row, this](int col, const CTarget& target) {
            return copyPostgresText(result, row, col, target, diag);
        });
    }
    case RowSource::Memory:
        break;
    }
    // Rows in memory always take the conversion.
    return fillBoundColumns([this](int col, const CTarget& target) {
        return convertValue(*cursor_, col, cursor_->columns()[col].type.sqlType, target, nullptr,
                            diag);
    });
}

SQLRETURN Statement::getData(SQLUSMALLINT column, const CTarget& target) {
    if (!cursor_ || !onRow_)
        return diag.error("24000", "Invalid cursor state (no current row)");
    const std::vector<ColumnInfo>& columns = cursor_->columns();
    if (column == 0 || column > columns.size())
        return diag.error("07009",
                          "Invalid descriptor index (column " + std::to_string(column) + ")");
    if (pieceColumn_ != column) {
        pieceColumn_ = column;
        piece_ = PieceState{};
    }
    return convertValue(*cursor_, column - 1, columns[column - 1].type.sqlType, target, &piece_,
                        diag);
}

SQLRETURN Statement::bindColumn(SQLUSMALLINT column, const CTarget& target) {
    if (column == 0)
        return diag.error("07009", "Invalid descriptor index (bookmarks are not supported)");
    auto place = std::lower_bound(
        bound_.begin(), bound_.end(), column,
        [](const BoundColumn& binding, SQLUSMALLINT wanted) { return binding.column < wanted; });
    const bool exists = place != bound_.end() && place->column == column;
    if (!target.data && !target.indicator) {
        if (exists)
            bound_.erase(place);
        fetchPlanReady_ = false;
        return SQL_SUCCESS;
    }
    if (exists)
        place->target = target;
    else
        bound_.insert(place, BoundColumn{column, target});
    fetchPlanReady_ = false;
    return SQL_SUCCESS;
}

SQLRETURN Statement::bindParameter(const BoundParameter& parameter) {
    if (parameter.number == 0)
        return diag.error("07009", "Invalid descriptor index (parameter 0)");
    auto place = std::find_if(parameters_.begin(), parameters_.end(),
                              [&](const auto& p) { return p.number == parameter.number; });
    if (place != parameters_.end())
        *place = parameter;
    else
        parameters_.push_back(parameter);
    preparedColumnsKnown_ = false; // a column may take the parameter's type
    return SQL_SUCCESS;
}

SQLSMALLINT Statement::parameterCount() const {
    return prepared_ ? prepared_->parameterCount() : 0;
}

SQLRETURN Statement::readParameters(std::vector<ParameterValue>& values) {
    const int wanted = prepared_->parameterCount();
    values.resize(static_cast<size_t>(wanted));
    for (int number = 1; number <= wanted; ++number) {
        auto found = std::find_if(parameters_.begin(), parameters_.end(),
                                  [&](const auto& p) { return p.number == number; });
        if (found == parameters_.end())
            return diag.error("07002", "COUNT field incorrect (parameter " +
                                           std::to_string(number) + " is not bound)");
        ParameterValue& value = values[static_cast<size_t>(number - 1)];
        if (readParameterValue(*found, attributes.paramBindOffset, value, diag) != SQL_SUCCESS)
            return SQL_ERROR;
        value.type = accessTypeOfSqlType(found->sqlType, found->columnSize, found->decimalDigits);
        if ((value.kind == ValueKind::Text || value.kind == ValueKind::Blob) &&
            value.text.size() > kMaxValueBytes)
            return diag.error("22001", "String data, right truncated (parameter " +
                                           std::to_string(number) + " holds " +
                                           std::to_string(value.text.size()) +
                                           " bytes; a value may have at most " +
                                           std::to_string(kMaxValueBytes) + ")");
    }
    if (attributes.paramsProcessed)
        *attributes.paramsProcessed = 1;
    if (attributes.paramStatus)
        attributes.paramStatus[0] = SQL_PARAM_SUCCESS;
    return SQL_SUCCESS;
}

std::vector<ValueType> Statement::parameterTypes() const {
    std::vector<ValueType> types;
    for (const BoundParameter& p : parameters_) {
        if (p.number == 0)
            continue;
        if (types.size() < p.number)
            types.resize(p.number);
        types[p.number - 1u] = accessTypeOfSqlType(p.sqlType, p.columnSize, p.decimalDigits);
    }
    return types;
}

Descriptor* Statement::descriptor(SQLINTEGER attribute) {
    switch (attribute) {
    case SQL_ATTR_APP_ROW_DESC:
        return &descriptors_[0];
    case SQL_ATTR_APP_PARAM_DESC:
        return &descriptors_[1];
    case SQL_ATTR_IMP_ROW_DESC:
        return &descriptors_[2];
    case SQL_ATTR_IMP_PARAM_DESC:
        return &descriptors_[3];
    default:
        return nullptr;
    }
}

} // namespace mdblite
