// The Access type of every column a SELECT gives, worked out from the
// statement before it runs, as Access types it: a column keeps its table's
// type, arithmetic on Currency is Currency, Sum, Min and Max keep their
// argument's type, Avg of integers is a Double, Count a Long, & a Text, a
// comparison a Yes/No, IIf the wider of its branches (the functions' rules are
// their rows' ResultRule, FunctionCatalog.h), a parameter what the client
// bound. The driver describes result columns with these types whether or not
// a row comes back, on a file and on a server alike.
#pragma once

#include "AccessAst.h"
#include "FunctionCatalog.h"
#include "StoredNumber.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mdblite {

// An Access type with, for a Decimal, its precision and scale (a Currency is
// always 19 digits, 4 of them after the point).
struct ValueType {
    functions::AccessType type = functions::AccessType::Unknown;
    int precision = 0;
    int scale = 0;
    int length = 0; // a Text column's declared size; 0 when not known
    // A column of a file that keeps exact numbers in a form of its own: how
    // (only a column itself has one, never an expression).
    rackbook::storage::StoredForm stored;

    bool known() const {
        return type != functions::AccessType::Unknown && type != functions::AccessType::Null;
    }
};

constexpr int kCurrencyPrecision = 19;
constexpr int kCurrencyScale = 4;
constexpr int kMaxDecimalPrecision = 28; // Access's Decimal holds 28 digits
constexpr int kDefaultDecimalPrecision = 18;

// The Access type of a column declared `declared` ("CURRENCY", "DECIMAL(10,2)",
// "TEXT(50)", "LONG", ...), as the driver's CREATE TABLE and the database tool
// write declarations; an empty or unknown declaration is Unknown.
ValueType typeOfDeclaration(std::string_view declared);

// Where the types of the tables' columns come from: the file's declarations
// or the server's catalog.
class ColumnTypeSource {
public:
    virtual ~ColumnTypeSource() = default;
    // The type of column `column` of table `table` (names as the statement
    // writes them, any case); nothing when the table has no such column.
    virtual std::optional<ValueType> columnType(const std::string& table,
                                                const std::string& column) const = 0;
    // The names of the table's columns in their order (an INSERT without a
    // list of columns fills them so); empty when not known.
    virtual std::vector<std::string> columnNames(const std::string& /*table*/) const { return {}; }
};

struct TypeContext {
    const ColumnTypeSource* columns = nullptr; // none: every column is Unknown
    std::vector<ValueType> parameters;         // the bound types, by position; Unknown past them
};

// One item of the outermost SELECT: its type, or `star` for * and t.*, whose
// columns the engine describes.
struct ResultColumnType {
    ValueType type;
    bool star = false;
};

struct StatementTypes {
    std::vector<ResultColumnType> columns; // empty for a statement that gives no rows
    bool followsParameters = false;        // some column's type is a parameter's
};

StatementTypes resultTypes(const ast::Statement& statement, const TypeContext& context);

// The types of the result columns and of every expression of the statement
// (what an emitter needs to keep exact numbers exact).
struct TypedStatement {
    StatementTypes result;
    std::unordered_map<const ast::Expr*, ValueType> expressions;

    // The type of `e`, Unknown when it was not typed.
    ValueType typeOf(const ast::Expr& e) const {
        auto found = expressions.find(&e);
        return found == expressions.end() ? ValueType{} : found->second;
    }
};

TypedStatement typeStatement(const ast::Statement& statement, const TypeContext& context);

} // namespace mdblite
