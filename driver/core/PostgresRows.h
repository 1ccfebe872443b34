// The rows of a PostgreSQL query as a result set: the whole result as libpq
// received it, read in place. Values come as the server's text; the few types
// whose text is not what ODBC delivers (boolean 't'/'f', bytea '\x..') are
// converted here.
#pragma once

#include "ResultSet.h"

#include <libpq-fe.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mdblite {

// What the driver reports for a column of PostgreSQL type `typeOid` with
// modifier `typmod`; `fromTable` says whether the column is a table's (a text
// column then is a memo) rather than an expression's. A column of the yesno
// domain (a smallint) is a SQL_BIT; the caller knows it by its origin.
SqlTypeInfo typeOfPostgres(unsigned typeOid, int typmod, bool fromTable);

class PostgresResultSet : public ResultSet {
public:
    // Takes `result` (PGRES_TUPLES_OK) and the description of its columns.
    PostgresResultSet(PGresult* result, std::vector<ColumnInfo> columns);
    ~PostgresResultSet() override;

    StepResult next(Diagnostics& diag) override;
    ValueKind kind(int col) const override;
    std::int64_t integer(int col) const override;
    double real(int col) const override;
    std::string_view text(int col) const override;
    bool textUnlessNull(int col, std::string_view& out) const override;
    bool textIsCharData(int col) const override;

    // The result and the current row: a fetch reads its values directly.
    const PGresult* result() const { return result_; }
    int row() const { return row_; }

private:
    enum class Shape : unsigned char { Text, Integer, Real, Boolean, Bytes };

    PGresult* result_;
    std::vector<Shape> shapes_;
    int rows_;
    int row_ = -1;
    mutable std::string scratch_; // decoded bytea
};

// The table column a result column comes from.
struct ColumnOrigin {
    std::string table;
    std::string column;
    bool notNull = false;
    bool yesNo = false; // of the yesno domain: described as SQL_BIT
};

// Finds the table column of a table's OID and column number, if known.
using OriginLookup = std::function<std::optional<ColumnOrigin>(unsigned tableOid, int column)>;

// The description of the result columns of `result` (a query's result or a
// prepared statement's description).
std::vector<ColumnInfo> describePostgresColumns(const PGresult* result, const OriginLookup& origin);

} // namespace mdblite
