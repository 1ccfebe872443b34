// The rows of a PostgreSQL query, and the ODBC types of PostgreSQL's types.
#include "PostgresRows.h"

#include "NumberText.h"

#include <cstdlib>

namespace mdblite {

namespace {

// Type OIDs from PostgreSQL's catalog (pg_type.dat); fixed for all versions.
enum : unsigned {
    kBool = 16,
    kBytea = 17,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kNumeric = 1700,
};

SqlTypeInfo textOfLength(SQLULEN length) {
    SqlTypeInfo info = typeFromSqlType(SQL_VARCHAR);
    info.columnSize = length;
    info.bufferLength = static_cast<SQLLEN>(length);
    info.displaySize = static_cast<SQLLEN>(length);
    return info;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

} // namespace

SqlTypeInfo typeOfPostgres(unsigned typeOid, int typmod, bool fromTable) {
    switch (typeOid) {
    case kBool:
        return typeFromSqlType(SQL_BIT);
    case kBytea:
        return typeFromSqlType(SQL_LONGVARBINARY);
    case kInt2:
        return typeFromSqlType(SQL_SMALLINT);
    case kInt4:
    case kInt8: // count(*) and the like: an integer, as SQLite gives it
    case kOid:
        return typeFromSqlType(SQL_INTEGER);
    case kFloat4:
    case kFloat8:
        return typeFromSqlType(SQL_DOUBLE);
    case kNumeric: {
        // numeric(p,s) keeps p and s in its modifier: an exact number as a
        // file's DECIMAL(p,s) (CURRENCY is numeric(19,4) on a server).
        if (typmod < 4)
            return typeFromDeclaration("DECIMAL");
        const int packed = typmod - 4;
        return typeFromDeclaration("DECIMAL(" + std::to_string((packed >> 16) & 0xffff) + "," +
                                   std::to_string(packed & 0xffff) + ")");
    }
    case kDate:
    case kTimestamp:
        return typeFromSqlType(SQL_TYPE_TIMESTAMP);
    case kVarchar:
    case kBpchar:
        // varchar(n) carries n + 4 as its modifier; a plain varchar is a TEXT.
        return textOfLength(typmod > 4 ? static_cast<SQLULEN>(typmod - 4) : 255);
    case kName:
        return textOfLength(63);
    case kText:
        // A table's text column is a memo; an expression's text is ordinary.
        return fromTable ? typeFromSqlType(SQL_LONGVARCHAR) : textOfLength(255);
    default:
        // Everything else as the server writes it (timestamptz, time, ...).
        return textOfLength(255);
    }
}

PostgresResultSet::PostgresResultSet(PGresult* result, std::vector<ColumnInfo> columns)
    : ResultSet(RowSource::Postgres), result_(result), rows_(PQntuples(result)) {
    columns_ = std::move(columns);
    const int count = PQnfields(result);
    shapes_.reserve(static_cast<size_t>(count));
    for (int col = 0; col < count; ++col) {
        switch (PQftype(result, col)) {
        case kBool:
            shapes_.push_back(Shape::Boolean);
            break;
        case kBytea:
            shapes_.push_back(Shape::Bytes);
            break;
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            shapes_.push_back(Shape::Integer);
            break;
        case kFloat4:
        case kFloat8:
        case kNumeric:
            shapes_.push_back(Shape::Real);
            break;
        default:
            shapes_.push_back(Shape::Text);
            break;
        }
    }
}

PostgresResultSet::~PostgresResultSet() {
    PQclear(result_);
}

StepResult PostgresResultSet::next(Diagnostics&) {
    if (row_ < rows_)
        ++row_;
    return row_ < rows_ ? StepResult::Row : StepResult::End;
}

ValueKind PostgresResultSet::kind(int col) const {
    if (PQgetisnull(result_, row_, col))
        return ValueKind::Null;
    switch (shapes_[static_cast<size_t>(col)]) {
    case Shape::Integer:
    case Shape::Boolean:
        return ValueKind::Integer;
    case Shape::Real:
        return ValueKind::Real;
    case Shape::Bytes:
        return ValueKind::Blob;
    case Shape::Text:
        break;
    }
    return ValueKind::Text;
}

std::int64_t PostgresResultSet::integer(int col) const {
    const char* value = PQgetvalue(result_, row_, col);
    if (shapes_[static_cast<size_t>(col)] == Shape::Boolean)
        return value[0] == 't' ? 1 : 0;
    return std::strtoll(value, nullptr, 10);
}

double PostgresResultSet::real(int col) const {
    if (shapes_[static_cast<size_t>(col)] == Shape::Boolean)
        return static_cast<double>(integer(col));
    return rackbook::storage::leadingDouble(PQgetvalue(result_, row_, col)).value_or(0.0);
}

std::string_view PostgresResultSet::text(int col) const {
    const char* value = PQgetvalue(result_, row_, col);
    const size_t length = static_cast<size_t>(PQgetlength(result_, row_, col));
    switch (shapes_[static_cast<size_t>(col)]) {
    case Shape::Boolean:
        return value[0] == 't' ? "1" : "0";
    case Shape::Bytes:
        // The server's hex form "\x0a1b..." back to bytes.
        scratch_.clear();
        if (length >= 2 && value[0] == '\\' && value[1] == 'x')
            for (size_t i = 2; i + 1 < length; i += 2)
                scratch_ += static_cast<char>(hexDigit(value[i]) * 16 + hexDigit(value[i + 1]));
        return scratch_;
    default:
        return {value, length};
    }
}

bool PostgresResultSet::textUnlessNull(int col, std::string_view& out) const {
    if (PQgetisnull(result_, row_, col))
        return false;
    out = text(col);
    return true;
}

bool PostgresResultSet::textIsCharData(int col) const {
    const Shape shape = shapes_[static_cast<size_t>(col)];
    return shape != Shape::Boolean && shape != Shape::Bytes;
}

std::vector<ColumnInfo> describePostgresColumns(const PGresult* result,
                                                const OriginLookup& origin) {
    std::vector<ColumnInfo> columns;
    const int count = PQnfields(result);
    columns.reserve(static_cast<size_t>(count));
    for (int col = 0; col < count; ++col) {
        ColumnInfo info;
        info.name = PQfname(result, col);
        std::optional<ColumnOrigin> from;
        if (PQftable(result, col) != InvalidOid && origin)
            from = origin(PQftable(result, col), PQftablecol(result, col));
        info.type = from && from->yesNo ? typeFromSqlType(SQL_BIT)
                                        : typeOfPostgres(PQftype(result, col), PQfmod(result, col),
                                                         from.has_value());
        if (from) {
            info.tableName = from->table;
            info.baseColumnName = from->column;
            info.nullable = from->notNull ? SQL_NO_NULLS : SQL_NULLABLE;
        }
        columns.push_back(std::move(info));
    }
    return columns;
}

} // namespace mdblite
