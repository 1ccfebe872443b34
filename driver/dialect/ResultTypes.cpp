// The Access types of a statement's result columns; see ResultTypes.h.
#include "ResultTypes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

namespace mdblite {
namespace {

using namespace ast;
using functions::AccessType;
using T = AccessType;

// The significant digits a double carries exactly: a literal with more is
// kept as an exact Decimal.
constexpr int kDoubleDigits = 15;

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool has(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The numbers between the parentheses of "DECIMAL(10,2)": -1 where none.
void declaredNumbers(const std::string& d, int& first, int& second) {
    first = second = -1;
    const std::size_t open = d.find('(');
    if (open == std::string::npos)
        return;
    char* end = nullptr;
    const long a = std::strtol(d.c_str() + open + 1, &end, 10);
    if (end == d.c_str() + open + 1)
        return;
    first = static_cast<int>(std::clamp(a, 0L, 1000000L));
    while (*end == ' ')
        ++end;
    if (*end == ',') {
        const long b = std::strtol(end + 1, nullptr, 10);
        second = static_cast<int>(std::clamp(b, 0L, 1000L));
    }
}

ValueType of(AccessType type, int precision = 0, int scale = 0) {
    ValueType v;
    v.type = type;
    if (type == T::Currency) {
        v.precision = kCurrencyPrecision;
        v.scale = kCurrencyScale;
    } else if (type == T::Decimal) {
        v.precision =
            precision > 0 ? std::min(precision, kMaxDecimalPrecision) : kMaxDecimalPrecision;
        v.scale = std::clamp(scale, 0, v.precision);
    }
    return v;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && upper(a) == upper(b);
}

bool isNumber(AccessType t) {
    switch (t) {
    case T::Boolean:
    case T::Byte:
    case T::Integer:
    case T::Long:
    case T::Single:
    case T::Double:
    case T::Currency:
    case T::Decimal:
        return true;
    default:
        return false;
    }
}

bool isText(AccessType t) {
    return t == T::Text || t == T::Memo;
}

// The scale a Decimal operand brings to arithmetic.
int scaleOf(const ValueType& v) {
    switch (v.type) {
    case T::Decimal:
    case T::Currency:
        return v.scale;
    case T::Single:
    case T::Double:
        return 10; // a fraction of no fixed length
    default:
        return 0;
    }
}

// The names a FROM element gives its columns, with their types.
struct Source {
    std::string name;                 // the alias, else the table's name
    std::string table;                // a stored table; empty for a sub-select
    std::vector<std::string> columns; // a sub-select's
    std::vector<ValueType> types;
};

class Typer {
public:
    explicit Typer(const TypeContext& context) : context_(context) {}

    TypedStatement run(const Statement& statement) {
        TypedStatement out;
        switch (statement.kind) {
        case Statement::Kind::Select:
            collectParameters(*statement.select.select);
            std::sort(parameterOffsets_.begin(), parameterOffsets_.end());
            out.result.columns = selectTypes(*statement.select.select);
            out.result.followsParameters = followsParameters_;
            break;
        case Statement::Kind::Insert:
            for (const std::vector<ExprPtr>& row : statement.insert.rows)
                for (const ExprPtr& value : row)
                    typeOf(*value);
            if (statement.insert.select)
                selectTypes(*statement.insert.select);
            break;
        case Statement::Kind::Update: {
            const UpdateStatement& u = statement.update;
            scopes_.push_back({tableSource(u.table, u.alias)});
            for (const Assignment& assignment : u.assignments)
                typeOf(*assignment.value);
            if (u.where)
                typeOf(*u.where);
            scopes_.pop_back();
            break;
        }
        case Statement::Kind::Delete:
            scopes_.push_back({tableSource(statement.remove.table, statement.remove.alias)});
            if (statement.remove.where)
                typeOf(*statement.remove.where);
            scopes_.pop_back();
            break;
        default:
            break;
        }
        out.expressions = std::move(types_);
        return out;
    }

private:
    static Source tableSource(const Name& table, const Name& alias) {
        Source source;
        source.table = table.text;
        source.name = alias.empty() ? table.text : alias.text;
        return source;
    }

    std::vector<ResultColumnType> selectTypes(const Select& s) {
        scopes_.push_back(sourcesOf(s));
        std::vector<ResultColumnType> columns;
        for (const SelectItem& item : s.items) {
            ResultColumnType column;
            column.star = item.expr->kind == ExprKind::AllColumns;
            if (!column.star)
                column.type = typeOf(*item.expr);
            columns.push_back(column);
        }
        for (const Expr* e : {s.where.get(), s.having.get()})
            if (e)
                typeOf(*e);
        for (const ExprPtr& e : s.groupBy)
            typeOf(*e);
        for (const OrderItem& item : s.orderBy)
            typeOf(*item.expr);
        scopes_.pop_back();
        for (const Select::Union& part : s.unions) {
            std::vector<ResultColumnType> other = selectTypes(*part.select);
            if (other.size() != columns.size())
                continue;
            for (std::size_t i = 0; i < columns.size(); ++i)
                columns[i].type = common(columns[i].type, other[i].type);
        }
        return columns;
    }

    std::vector<Source> sourcesOf(const Select& s) {
        std::vector<Source> sources;
        for (const TableRefPtr& ref : s.from)
            addSources(*ref, sources);
        return sources;
    }

    void addSources(const TableRef& ref, std::vector<Source>& sources) {
        switch (ref.kind) {
        case TableRef::Kind::Table: {
            Source source;
            source.table = ref.table.text;
            source.name = ref.alias.empty() ? ref.table.text : ref.alias.text;
            sources.push_back(std::move(source));
            return;
        }
        case TableRef::Kind::Subquery: {
            Source source;
            source.name = ref.alias.text;
            const std::vector<ResultColumnType> columns = selectTypes(*ref.select);
            for (std::size_t i = 0; i < ref.select->items.size() && i < columns.size(); ++i) {
                const SelectItem& item = ref.select->items[i];
                std::string name = !item.alias.empty() ? item.alias.text
                                   : item.expr->kind == ExprKind::Column
                                       ? item.expr->name.text
                                       : std::string(item.expr->source);
                source.columns.push_back(std::move(name));
                source.types.push_back(columns[i].type);
            }
            sources.push_back(std::move(source));
            return;
        }
        case TableRef::Kind::Join:
            addSources(*ref.left, sources);
            addSources(*ref.right, sources);
            if (ref.on) {
                scopes_.push_back(sources);
                typeOf(*ref.on);
                scopes_.pop_back();
            }
            return;
        }
    }

    std::optional<ValueType> fromSource(const Source& source, const std::string& column) const {
        if (!source.table.empty()) {
            if (!context_.columns)
                return std::nullopt;
            return context_.columns->columnType(source.table, column);
        }
        for (std::size_t i = 0; i < source.columns.size(); ++i)
            if (sameName(source.columns[i], column))
                return source.types[i];
        return std::nullopt;
    }

    ValueType columnType(const Expr& e) const {
        for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
            for (const Source& source : *scope) {
                if (!e.qualifier.empty() && !sameName(source.name, e.qualifier.text))
                    continue;
                if (std::optional<ValueType> type = fromSource(source, e.name.text))
                    return *type;
                if (!e.qualifier.empty())
                    return ValueType{};
            }
        }
        return ValueType{};
    }

    static ValueType common(const ValueType& a, const ValueType& b) {
        ValueType out = of(functions::commonType(a.type, b.type));
        if (out.type == T::Decimal)
            out = of(T::Decimal, kMaxDecimalPrecision, std::max(scaleOf(a), scaleOf(b)));
        if (out.type == T::Text && a.type == T::Text && b.type == T::Text)
            out.length = std::max(a.length, b.length);
        return out;
    }

    // The type of a + b, a - b, a * b on numbers, VBA's order of precision.
    static ValueType arithmetic(Op op, const ValueType& a, const ValueType& b) {
        const AccessType x = functions::numberType(a.type);
        const AccessType y = functions::numberType(b.type);
        const AccessType type = functions::commonType(x, y);
        if (type != T::Decimal)
            return of(type);
        const int scale =
            op == Op::Multiply ? scaleOf(a) + scaleOf(b) : std::max(scaleOf(a), scaleOf(b));
        return of(T::Decimal, kMaxDecimalPrecision, std::min(scale, kMaxDecimalPrecision));
    }

    ValueType binaryType(const Expr& e) {
        const ValueType a = typeOf(*e.operands[0]);
        const ValueType b = typeOf(*e.operands[1]);
        if (isComparison(e.op) || e.op == Op::Xor)
            return of(T::Boolean);
        const bool untyped = !a.known() || !b.known();
        switch (e.op) {
        case Op::Concat:
            return of(a.type == T::Memo || b.type == T::Memo ? T::Memo : T::Text);
        case Op::Add:
            if (isText(a.type) && isText(b.type))
                return of(a.type == T::Memo || b.type == T::Memo ? T::Memo : T::Text);
            if (a.type == T::Date || b.type == T::Date)
                return of(T::Date);
            break;
        case Op::Subtract:
            if (a.type == T::Date && b.type == T::Date)
                return of(T::Double);
            if (a.type == T::Date)
                return of(T::Date);
            break;
        case Op::Divide: {
            if (a.type == T::Null || b.type == T::Null)
                return of(T::Null);
            if (untyped)
                return ValueType{};
            const AccessType x = functions::numberType(a.type), y = functions::numberType(b.type);
            if (x == T::Decimal || y == T::Decimal)
                return of(T::Decimal, kMaxDecimalPrecision,
                          std::min(kMaxDecimalPrecision, std::max(scaleOf(a), scaleOf(b)) + 6));
            const auto small = [](AccessType t) {
                return t == T::Single || t == T::Byte || t == T::Integer;
            };
            if ((x == T::Single || y == T::Single) && small(x) && small(y))
                return of(T::Single);
            return of(T::Double);
        }
        case Op::IntDivide:
        case Op::Mod: {
            if (untyped)
                return of(a.type == T::Null || b.type == T::Null ? T::Null : T::Unknown);
            const AccessType x = functions::numberType(a.type), y = functions::numberType(b.type);
            if (x == T::Byte && y == T::Byte)
                return of(T::Byte);
            const auto upToInteger = [](AccessType t) { return t == T::Byte || t == T::Integer; };
            return of(upToInteger(x) && upToInteger(y) ? T::Integer : T::Long);
        }
        case Op::Power:
            return of(a.type == T::Null || b.type == T::Null ? T::Null : T::Double);
        default:
            break;
        }
        if (a.type == T::Null || b.type == T::Null)
            return of(T::Null);
        if (untyped)
            return ValueType{};
        return arithmetic(e.op, a, b);
    }

    ValueType callType(const Expr& e) {
        std::vector<AccessType> arguments;
        std::vector<ValueType> full;
        for (const ExprPtr& operand : e.operands) {
            full.push_back(operand->kind == ExprKind::AllColumns ? ValueType{} : typeOf(*operand));
            arguments.push_back(full.back().type);
        }
        const AccessType type = functions::resultType(*e.function, arguments);
        const functions::ResultRule& rule = e.function->result;
        const ValueType* first =
            rule.first >= 0 && static_cast<std::size_t>(rule.first) < full.size()
                ? &full[static_cast<std::size_t>(rule.first)]
                : nullptr;
        // A rule that passes its argument's type on passes its size too.
        if (first && first->type == type &&
            (rule.kind == functions::ResultKind::SameAs ||
             rule.kind == functions::ResultKind::NumberFrom))
            return *first;
        if (type == T::Decimal && first && first->type == T::Decimal) {
            if (rule.kind == functions::ResultKind::Total)
                return of(T::Decimal, kMaxDecimalPrecision, first->scale);
            if (rule.kind == functions::ResultKind::Mean)
                return of(T::Decimal, kMaxDecimalPrecision,
                          std::min(kMaxDecimalPrecision, first->scale + 6));
        }
        if (rule.kind == functions::ResultKind::Common && type == T::Decimal) {
            int scale = 0;
            for (const ValueType& argument : full)
                scale = std::max(scale, scaleOf(argument));
            return of(T::Decimal, kMaxDecimalPrecision, scale);
        }
        return of(type);
    }

    // The type of `e`, kept for the emitter. Only a column itself carries its
    // stored form; anything computed from it is a value.
    ValueType typeOf(const Expr& e) {
        ValueType type = typeOfKind(e);
        if (e.kind != ExprKind::Column)
            type.stored = {};
        types_[&e] = type;
        return type;
    }

    ValueType typeOfKind(const Expr& e) {
        switch (e.kind) {
        case ExprKind::Null:
            return of(T::Null);
        case ExprKind::Boolean:
            return of(T::Boolean);
        case ExprKind::Number:
            return numberLiteral(e.value);
        case ExprKind::Text:
            return of(T::Text);
        case ExprKind::Date:
            return of(T::Date);
        case ExprKind::Parameter:
            return parameterType(e);
        case ExprKind::Column:
            return columnType(e);
        case ExprKind::AllColumns:
            return ValueType{};
        case ExprKind::Unary: {
            const ValueType operand = typeOf(*e.operands[0]);
            if (e.op == Op::Not)
                return isNumber(operand.type) && operand.type != T::Boolean
                           ? of(functions::numberType(operand.type))
                           : of(operand.type == T::Unknown ? T::Unknown : T::Boolean);
            if (operand.type == T::Decimal || operand.type == T::Currency)
                return operand;
            return of(functions::numberType(operand.type));
        }
        case ExprKind::Binary:
            return binaryType(e);
        case ExprKind::Logical:
        case ExprKind::Like:
        case ExprKind::Between:
        case ExprKind::In:
        case ExprKind::IsNull:
        case ExprKind::Exists:
            visitOperands(e);
            return of(T::Boolean);
        case ExprKind::Subquery: {
            std::vector<ResultColumnType> columns = selectTypes(*e.select);
            return columns.empty() || columns[0].star ? ValueType{} : columns[0].type;
        }
        case ExprKind::Call:
            return callType(e);
        case ExprKind::Paren:
            return typeOf(*e.operands[0]);
        }
        return ValueType{};
    }

    // Operands are typed for what they contain (parameters whose type a
    // column follows); their types do not change a condition's.
    void visitOperands(const Expr& e) {
        for (const ExprPtr& operand : e.operands)
            typeOf(*operand);
        if (e.select)
            selectTypes(*e.select);
    }

    // A whole number literal is a Long when it fits one, else a Double, as
    // is any literal with a point or an exponent.
    static ValueType numberLiteral(const std::string& digits) {
        rackbook::storage::Decimal exact;
        if (rackbook::storage::Decimal::fromText(digits, exact) &&
            exact.significantDigits() > kDoubleDigits && !(exact.isInteger() && exact.fitsInt64()))
            return of(T::Decimal, kMaxDecimalPrecision, std::max(0, exact.normalized().scale));
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 10)
            return of(T::Double);
        return of(std::stoll(digits) <= 2147483647LL ? T::Long : T::Double);
    }

    ValueType parameterType(const Expr& e) {
        followsParameters_ = true;
        const auto at =
            std::lower_bound(parameterOffsets_.begin(), parameterOffsets_.end(), e.offset);
        const auto index = static_cast<std::size_t>(at - parameterOffsets_.begin());
        if (index < context_.parameters.size())
            return context_.parameters[index];
        return ValueType{};
    }

    // The offsets of every ? of the statement, which number them.
    void collectParameters(const Select& s) {
        for (const SelectItem& item : s.items)
            collectParameters(*item.expr);
        for (const TableRefPtr& ref : s.from)
            collectParameters(*ref);
        for (const Expr* e : {s.where.get(), s.having.get()})
            if (e)
                collectParameters(*e);
        for (const ExprPtr& e : s.groupBy)
            collectParameters(*e);
        for (const Select::Union& part : s.unions)
            collectParameters(*part.select);
        for (const OrderItem& item : s.orderBy)
            collectParameters(*item.expr);
    }
    void collectParameters(const TableRef& ref) {
        if (ref.select)
            collectParameters(*ref.select);
        if (ref.left)
            collectParameters(*ref.left);
        if (ref.right)
            collectParameters(*ref.right);
        if (ref.on)
            collectParameters(*ref.on);
    }
    void collectParameters(const Expr& e) {
        if (e.kind == ExprKind::Parameter)
            parameterOffsets_.push_back(e.offset);
        for (const ExprPtr& operand : e.operands)
            collectParameters(*operand);
        if (e.select)
            collectParameters(*e.select);
    }

    const TypeContext& context_;
    std::unordered_map<const Expr*, ValueType> types_;
    std::vector<std::vector<Source>> scopes_;
    std::vector<std::size_t> parameterOffsets_;
    bool followsParameters_ = false;
};

} // namespace

ValueType typeOfDeclaration(std::string_view declared) {
    const std::string d = upper(declared);
    int first = -1, second = -1;
    declaredNumbers(d, first, second);
    if (d.empty())
        return ValueType{};
    if (has(d, "MEMO") || has(d, "LONGTEXT") || has(d, "LONGCHAR") || has(d, "CLOB"))
        return of(T::Memo);
    if (has(d, "DATE") || has(d, "TIME"))
        return of(T::Date);
    if (has(d, "BIT") || has(d, "BOOL") || has(d, "YESNO") || has(d, "LOGICAL"))
        return of(T::Boolean);
    if (has(d, "CURRENCY") || has(d, "MONEY")) {
        ValueType currency = of(T::Currency);
        currency.stored = rackbook::storage::storedFormOf(d);
        return currency;
    }
    if (has(d, "DEC") || has(d, "NUMERIC")) {
        ValueType decimal =
            of(T::Decimal, first > 0 ? first : kDefaultDecimalPrecision, std::max(second, 0));
        decimal.stored = rackbook::storage::storedFormOf(d);
        return decimal;
    }
    if (has(d, "BYTE") || has(d, "TINYINT"))
        return of(T::Byte);
    if (has(d, "SMALLINT") || has(d, "SHORT"))
        return of(T::Integer);
    if (has(d, "BLOB") || has(d, "BINARY") || has(d, "OLE") || has(d, "IMAGE") || has(d, "GUID"))
        return ValueType{};
    if (has(d, "BIGINT"))
        return of(T::Decimal, 19, 0);
    if (has(d, "INT") || has(d, "LONG") || has(d, "COUNTER"))
        return of(T::Long);
    if (has(d, "CHAR") || has(d, "TEXT")) {
        ValueType text = of(T::Text);
        text.length = std::max(first, 0);
        return text;
    }
    if (has(d, "SINGLE") || has(d, "REAL") || has(d, "FLOAT4"))
        return of(T::Single);
    if (has(d, "FLOA") || has(d, "DOUB") || has(d, "NUM"))
        return of(T::Double);
    return ValueType{};
}

StatementTypes resultTypes(const Statement& statement, const TypeContext& context) {
    return Typer(context).run(statement).result;
}

TypedStatement typeStatement(const Statement& statement, const TypeContext& context) {
    return Typer(context).run(statement);
}

} // namespace mdblite
