// The rows of an SQLite query as a result set, and the description of an
// SQLite statement's result columns.
#pragma once

#include "ResultSet.h"

#include <sqlite3.h>

#include <vector>

namespace mdblite {

// The rows of a prepared SQLite statement that has been stepped once. The
// statement stays owned by its prepared statement; the result set resets it
// when the rows end or the result set goes away, so no lock outlives the cursor.
class SqliteResultSet : public ResultSet {
public:
    // `firstStepHadRow` tells whether the execute's first step produced a row,
    // which is delivered by the first next().
    SqliteResultSet(sqlite3_stmt* statement, bool firstStepHadRow);
    ~SqliteResultSet() override;

    StepResult next(Diagnostics& diag) override;
    ValueKind kind(int col) const override;
    std::int64_t integer(int col) const override;
    double real(int col) const override;
    std::string_view text(int col) const override;
    bool textUnlessNull(int col, std::string_view& out) const override;

    // The statement whose current row this is: a fetch reads its values directly.
    sqlite3_stmt* statement() const { return statement_; }

private:
    sqlite3_stmt* statement_;
    bool pendingRow_;
    bool finished_;
};

// Describes the result columns of a prepared statement. When the statement has
// a current row, a column without declared type (an expression such as
// MIN(Dates_ID)) takes the type of its value.
std::vector<ColumnInfo> describeSqliteColumns(sqlite3_stmt* statement, bool hasCurrentRow);

} // namespace mdblite
