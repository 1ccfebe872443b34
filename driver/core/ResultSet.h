// Result sets that a statement's cursor walks: the rows of a query (kept by
// the backend that ran it: SqliteRows.h, PostgresRows.h) or rows built in
// memory (catalog functions such as SQLColumns).
#pragma once

#include "ColumnTypes.h"
#include "StoredNumber.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mdblite {

class Diagnostics;

struct ColumnInfo {
    std::string name;
    SqlTypeInfo type;
    // How a file keeps the column's exact numbers (a scaled integer, 16
    // bytes), read back as their values; Plain for everything else.
    rackbook::storage::StoredForm stored;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
    std::string tableName;      // empty for expressions
    std::string baseColumnName; // empty for expressions
};

// Describes the columns that are expressions with the types the translator
// worked out for the statement's items (ResultTypes.h); a table's column
// keeps what the engine says of it, and so does every column of a *.
void applyResultTypes(std::vector<ColumnInfo>& columns, const StatementTypes& types);

enum class ValueKind { Null, Integer, Real, Text, Blob };

enum class StepResult { Row, End, Error };

// Where the rows of a result set live. A fetch reads the texts of SQLite and
// PostgreSQL rows straight from the engine's own values, choosing the way once
// per row rather than through a call per value.
enum class RowSource : unsigned char { Memory, Sqlite, Postgres };

class ResultSet {
public:
    explicit ResultSet(RowSource source) : source_(source) {}
    virtual ~ResultSet() = default;
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    RowSource source() const { return source_; }

    const std::vector<ColumnInfo>& columns() const { return columns_; }
    // The description as the statement's types give it (applyResultTypes).
    void describeAs(const StatementTypes& types) { applyResultTypes(columns_, types); }

    // Moves to the next row. On Error the cause is in `diag`.
    virtual StepResult next(Diagnostics& diag) = 0;

    // Values of the current row; `col` counts from 0.
    virtual ValueKind kind(int col) const = 0;
    virtual std::int64_t integer(int col) const = 0;
    virtual double real(int col) const = 0;
    // The value as text (numbers in their usual decimal form); valid until the
    // next call on this result set.
    virtual std::string_view text(int col) const = 0;
    // Whether the engine's own text of column `col` is what a SQL_C_CHAR buffer
    // gets (so a fetch may copy it as it is); false where it needs converting,
    // such as a PostgreSQL boolean ('t' for 1).
    virtual bool textIsCharData(int /*col*/) const { return true; }

    // The value as text, or false when it is NULL: one call for the common case.
    virtual bool textUnlessNull(int col, std::string_view& out) const {
        if (kind(col) == ValueKind::Null)
            return false;
        out = text(col);
        return true;
    }

protected:
    std::vector<ColumnInfo> columns_;

private:
    RowSource source_;
};

// A value held in memory.
struct Value {
    ValueKind kind = ValueKind::Null;
    std::int64_t integer = 0;
    std::string text;

    static Value null() { return Value{}; }
    static Value of(std::int64_t number) { return Value{ValueKind::Integer, number, {}}; }
    static Value of(std::string textValue) {
        return Value{ValueKind::Text, 0, std::move(textValue)};
    }
};

// Rows built in memory: the catalog functions' result sets.
class RowsResultSet : public ResultSet {
public:
    explicit RowsResultSet(std::vector<ColumnInfo> columns) : ResultSet(RowSource::Memory) {
        columns_ = std::move(columns);
    }

    void addRow(std::vector<Value> row) { rows_.push_back(std::move(row)); }
    size_t rowCount() const { return rows_.size(); }

    StepResult next(Diagnostics& diag) override;
    ValueKind kind(int col) const override;
    std::int64_t integer(int col) const override;
    double real(int col) const override;
    std::string_view text(int col) const override;

private:
    const Value& value(int col) const { return rows_[current_][static_cast<size_t>(col)]; }

    std::vector<std::vector<Value>> rows_;
    size_t current_ = 0;
    bool started_ = false;
    mutable std::string scratch_; // text form of a number
};

} // namespace mdblite
