// SQLite SQL from Access statement trees; see SqliteEmitter.h.
#include "SqliteEmitter.h"

#include "DialectMessages.h"
#include "ExactDecimal.h"
#include "SqliteText.h"
#include "StoredNumber.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace mdblite {
namespace {

using namespace ast;
using namespace sqlite;

struct Failure {
    std::string sqlstate;
    std::string message;
};

using rackbook::storage::StoredForm;
using rackbook::storage::StoredKind;

class Emitter {
public:
    Emitter(const TypedStatement* types, const ColumnTypeSource* columns)
        : types_(types), columns_(columns) {}
    SqliteEmission run(const Statement& statement);

private:
    std::string statement(const Statement& s);
    std::string select(const Select& s, bool outermost);
    std::string selectItems(const Select& s);
    std::string tableRef(const TableRef& ref);
    std::string insert(const InsertStatement& s);
    std::string update(const UpdateStatement& s);
    std::string remove(const DeleteStatement& s);
    std::string createTable(const CreateTableStatement& s);
    // `added`: by ALTER TABLE ... ADD COLUMN.
    std::string columnDefinition(const ColumnDef& column, bool inTablePrimaryKey,
                                 bool tableHasPrimaryKey, bool added = false);
    std::string createIndex(const CreateIndexStatement& s);
    std::string drop(const DropStatement& s);
    std::string alterTable(const AlterTableStatement& s);

    std::string expr(const Expr& e);
    std::string operand(const Expr& e, int parentLevel);
    std::string caseBlind(const Expr& e);
    std::string orderTerm(const Expr& e);
    std::string call(const Expr& e);
    std::string functionCall(const char* name, const std::vector<ExprPtr>& operands);
    std::string chainCall(const char* name, const Expr& e);
    std::string iifChain(const Expr& e);
    std::string constant(const Expr& e);
    std::string name(const Name& n);

    // Exact numbers (see SqliteEmitter.h).
    ValueType typeOf(const Expr& e) const { return types_ ? types_->typeOf(e) : ValueType{}; }
    const StoredForm* storedForm(const Expr& e) const;
    std::string column(const Expr& e);
    std::string asStored(const Expr& e);
    std::string exactResult(const Expr& e, std::string text);
    bool comparesExactly(const Expr& a, const Expr& b) const;
    std::string exactComparison(const Expr& left, Op op, const Expr& right);
    std::string storing(const std::string& value, const StoredForm* form);
    std::vector<const StoredForm*> targetForms(const Name& table, const std::vector<Name>& columns);
    std::string select(const Select& s, bool outermost,
                       const std::vector<const StoredForm*>& storeAs);

    const TypedStatement* types_;
    const ColumnTypeSource* columns_;
    // The stored forms of the columns a statement writes, kept for their
    // addresses.
    std::deque<StoredForm> targetForms_;
    bool usesFunctions_ = false;
};

const StoredForm* Emitter::storedForm(const Expr& e) const {
    if (e.kind != ExprKind::Column || !types_)
        return nullptr;
    auto found = types_->expressions.find(&e);
    if (found == types_->expressions.end() || !found->second.stored.exact())
        return nullptr;
    return &found->second.stored;
}

// A column as it is stored (its name).
std::string Emitter::column(const Expr& e) {
    return e.qualifier.empty() ? name(e.name) : name(e.qualifier) + "." + name(e.name);
}

// `e` as stored where it is a column of an exact form, else as a value.
std::string Emitter::asStored(const Expr& e) {
    return storedForm(e) ? column(e) : expr(e);
}

// Arithmetic whose Access type is Currency or Decimal keeps that type's
// limits: mdb_currency rounds to 4 digits after the point, and both refuse
// what lies beyond (22003).
std::string Emitter::exactResult(const Expr& e, std::string text) {
    const functions::AccessType type = typeOf(e).type;
    if (!isExactAccessType(type))
        return text;
    usesFunctions_ = true;
    return (type == functions::AccessType::Currency ? "mdb_currency(" : "mdb_decimal(") + text +
           ")";
}

// Whether a comparison of a and b needs mdb_compare: one side is a column of
// an exact form, or a Currency or Decimal value that may be carried in a form
// SQLite cannot compare (more than 15 digits).
bool Emitter::comparesExactly(const Expr& a, const Expr& b) const {
    auto exact = [this](const Expr& e) {
        return storedForm(e) != nullptr ||
               (e.kind != ExprKind::Column && isExactAccessType(typeOf(e).type));
    };
    return exact(a) || exact(b);
}

std::string Emitter::exactComparison(const Expr& left, Op op, const Expr& right) {
    for (int side = 0; side < 2; ++side) {
        const Expr& columnSide = side == 0 ? left : right;
        const Expr& other = side == 0 ? right : left;
        const StoredForm* form = storedForm(columnSide);
        if (!form)
            continue;
        const std::string literal = storedLiteral(other, *form);
        if (literal.empty())
            continue;
        return column(columnSide) + comparisonText(side == 0 ? op : mirrored(op)) + literal;
    }
    usesFunctions_ = true;
    return "mdb_compare(" + expr(left) + ", " + expr(right) + ")" + comparisonText(op) + "0";
}

std::string Emitter::storing(const std::string& value, const StoredForm* form) {
    if (!form)
        return value;
    usesFunctions_ = true;
    return "mdb_store(" + value + formArguments(*form) + ")";
}

// The stored forms of the columns an INSERT or UPDATE writes, in order (null
// where a column keeps plain values); `columns` empty: every column of the
// table.
std::vector<const StoredForm*> Emitter::targetForms(const Name& table,
                                                    const std::vector<Name>& columns) {
    std::vector<const StoredForm*> forms;
    if (!columns_)
        return forms;
    std::vector<std::string> names;
    names.reserve(columns.size());
    for (const Name& n : columns)
        names.push_back(n.text);
    if (names.empty())
        names = columns_->columnNames(table.text);
    for (const std::string& n : names) {
        std::optional<ValueType> type = columns_->columnType(table.text, n);
        if (!type || !type->stored.exact()) {
            forms.push_back(nullptr);
            continue;
        }
        targetForms_.push_back(type->stored);
        forms.push_back(&targetForms_.back());
    }
    return forms;
}

SqliteEmission Emitter::run(const Statement& s) {
    SqliteEmission result;
    try {
        result.sql = statement(s);
        result.ok = true;
        result.usesAccessFunctions = usesFunctions_;
    } catch (const Failure& failure) {
        result.sqlstate = failure.sqlstate;
        result.message = failure.message;
    }
    return result;
}

std::string Emitter::statement(const Statement& s) {
    switch (s.kind) {
    case Statement::Kind::Select:
        return select(*s.select.select, true);
    case Statement::Kind::Insert:
        return insert(s.insert);
    case Statement::Kind::Update:
        return update(s.update);
    case Statement::Kind::Delete:
        return remove(s.remove);
    case Statement::Kind::CreateTable:
        return createTable(s.createTable);
    case Statement::Kind::CreateIndex:
        return createIndex(s.createIndex);
    case Statement::Kind::Drop:
        return drop(s.drop);
    case Statement::Kind::AlterTable:
        return alterTable(s.alterTable);
    }
    return {};
}

std::string Emitter::name(const Name& n) {
    if (!n.quoted && isPlainIdentifier(n.text) && !isSqliteKeyword(n.text))
        return n.text;
    return quotedSql(n.text, '"');
}

// ---------------------------------------------------------------------------
// SELECT

// A DISTINCT select whose items are plain expressions becomes a GROUP BY of
// them, compared without regard to case; the items keep their column types,
// which an item with a COLLATE would lose.
bool distinctAsGroupBy(const Select& s) {
    if (!s.distinct || !s.groupBy.empty() || s.having || !s.unions.empty())
        return false;
    for (const SelectItem& item : s.items)
        if (item.expr->kind == ExprKind::AllColumns || containsAggregate(*item.expr))
            return false;
    for (const OrderItem& item : s.orderBy)
        if (containsAggregate(*item.expr))
            return false;
    return true;
}

bool isLiteralOrParameter(const Expr& e) {
    return isNonTextConstant(e) || e.kind == ExprKind::Text || e.kind == ExprKind::Parameter;
}

std::string Emitter::selectItems(const Select& s) {
    std::string out;
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const SelectItem& item = s.items[i];
        if (i)
            out += ", ";
        std::string text = asStored(*item.expr);
        out += text;
        if (!item.alias.empty()) {
            out += " AS " + name(item.alias);
        } else if (item.expr->kind != ExprKind::Column && item.expr->kind != ExprKind::AllColumns &&
                   text != item.expr->source) {
            out += " AS " + quotedSql(item.expr->source, '"');
        }
    }
    return out;
}

std::string Emitter::select(const Select& s, bool outermost) {
    return select(s, outermost, {});
}

// `storeAs`: the stored forms of the columns an INSERT ... SELECT fills with
// the items (by position; null or missing: as they are).
std::string Emitter::select(const Select& s, bool outermost,
                            const std::vector<const StoredForm*>& storeAs) {
    bool grouped = distinctAsGroupBy(s);
    std::vector<const Expr*> groupTerms;
    if (grouped) {
        for (const SelectItem& item : s.items)
            if (!isLiteralOrParameter(*item.expr))
                groupTerms.push_back(item.expr.get());
        grouped = !groupTerms.empty();
    }
    std::string out = "SELECT ";
    if (s.distinct && !grouped)
        out += "DISTINCT ";
    if (storeAs.empty()) {
        out += selectItems(s);
    } else {
        for (std::size_t i = 0; i < s.items.size(); ++i)
            out += (i ? ", " : "") +
                   storing(expr(*s.items[i].expr), i < storeAs.size() ? storeAs[i] : nullptr);
    }
    if (!s.from.empty()) {
        out += " FROM ";
        for (std::size_t i = 0; i < s.from.size(); ++i)
            out += (i ? ", " : "") + tableRef(*s.from[i]);
    }
    if (s.where)
        out += " WHERE " + expr(*s.where);
    if (grouped) {
        out += " GROUP BY ";
        for (std::size_t i = 0; i < groupTerms.size(); ++i)
            out += (i ? ", " : "") + caseBlind(*groupTerms[i]);
    } else if (!s.groupBy.empty()) {
        out += " GROUP BY ";
        for (std::size_t i = 0; i < s.groupBy.size(); ++i)
            out += (i ? ", " : "") + orderTerm(*s.groupBy[i]);
    }
    if (s.having)
        out += " HAVING " + expr(*s.having);
    for (const Select::Union& part : s.unions)
        out += std::string(part.all ? " UNION ALL " : " UNION ") +
               select(*part.select, false, storeAs);
    if (!s.orderBy.empty()) {
        out += " ORDER BY ";
        for (std::size_t i = 0; i < s.orderBy.size(); ++i) {
            const OrderItem& item = s.orderBy[i];
            out += (i ? ", " : "") + orderTerm(*item.expr);
            if (item.descending)
                out += " DESC";
        }
    }
    if (outermost && !s.top.empty())
        out += " LIMIT " + s.top;
    return out;
}

std::string Emitter::tableRef(const TableRef& ref) {
    std::string out;
    switch (ref.kind) {
    case TableRef::Kind::Table:
        out = name(ref.table);
        break;
    case TableRef::Kind::Subquery:
        out = "(" + select(*ref.select, false) + ")";
        break;
    case TableRef::Kind::Join: {
        const char* join = ref.join == JoinKind::Inner  ? " INNER JOIN "
                           : ref.join == JoinKind::Left ? " LEFT JOIN "
                                                        : " RIGHT JOIN ";
        out = tableRef(*ref.left) + join + tableRef(*ref.right) + " ON " + expr(*ref.on);
        break;
    }
    }
    if (!ref.alias.empty())
        out += " AS " + name(ref.alias);
    if (ref.parenthesized)
        out = "(" + out + ")";
    return out;
}

// ---------------------------------------------------------------------------
// Other statements

std::string Emitter::insert(const InsertStatement& s) {
    std::string out = "INSERT INTO " + name(s.table);
    if (!s.columns.empty()) {
        out += " (";
        for (std::size_t i = 0; i < s.columns.size(); ++i)
            out += (i ? ", " : "") + name(s.columns[i]);
        out += ")";
    }
    const std::vector<const StoredForm*> forms = targetForms(s.table, s.columns);
    auto formAt = [&](std::size_t i) { return i < forms.size() ? forms[i] : nullptr; };
    if (s.select)
        return out + " " + select(*s.select, false, forms);
    out += " VALUES ";
    for (std::size_t r = 0; r < s.rows.size(); ++r) {
        out += r ? ", (" : "(";
        for (std::size_t i = 0; i < s.rows[r].size(); ++i)
            out += (i ? ", " : "") + storing(expr(*s.rows[r][i]), formAt(i));
        out += ")";
    }
    return out;
}

std::string Emitter::update(const UpdateStatement& s) {
    std::string out = "UPDATE " + name(s.table);
    if (!s.alias.empty())
        out += " AS " + name(s.alias);
    out += " SET ";
    for (std::size_t i = 0; i < s.assignments.size(); ++i) {
        const std::vector<const StoredForm*> form = targetForms(s.table, {s.assignments[i].column});
        out += (i ? ", " : "") + name(s.assignments[i].column) + " = " +
               storing(expr(*s.assignments[i].value), form.empty() ? nullptr : form[0]);
    }
    if (s.where)
        out += " WHERE " + expr(*s.where);
    return out;
}

std::string Emitter::remove(const DeleteStatement& s) {
    std::string out = "DELETE FROM " + name(s.table);
    if (!s.alias.empty())
        out += " AS " + name(s.alias);
    if (s.where)
        out += " WHERE " + expr(*s.where);
    return out;
}

std::string Emitter::columnDefinition(const ColumnDef& column, bool inTablePrimaryKey,
                                      bool tableHasPrimaryKey, bool added) {
    const TypeSpec& type = column.type;
    std::string out = name(column.name) + " ";
    bool caseBlind = false;
    StoredForm stored; // of an exact number
    switch (type.kind) {
    case TypeKind::Text: {
        bool textAffinity = type.written.find("CHAR") != std::string::npos ||
                            type.written.find("TEXT") != std::string::npos;
        out += textAffinity ? type.written : "TEXT";
        if (type.size > 0)
            out += "(" + std::to_string(type.size) + ")";
        caseBlind = true;
        break;
    }
    case TypeKind::Memo:
        // SQLite gives a type name without CHAR, CLOB or TEXT numeric affinity,
        // which would store a memo such as '007' as the number 7.
        out += "LONGTEXT";
        caseBlind = true;
        break;
    case TypeKind::Byte:
        out += "BYTE";
        break;
    case TypeKind::Short:
        out += "SMALLINT";
        break;
    case TypeKind::Long:
        out += type.written == "LONG" ? "LONG" : "INTEGER";
        break;
    case TypeKind::Counter:
        if (tableHasPrimaryKey && !column.primaryKey)
            throw Failure{"HYC00", "a COUNTER column must be the table's key here (column " +
                                       excerpt(column.name.text) + ")"};
        return out + "INTEGER PRIMARY KEY AUTOINCREMENT";
    case TypeKind::Single:
        out += "REAL";
        break;
    case TypeKind::Double:
        out += "DOUBLE";
        break;
    case TypeKind::Currency:
        out += rackbook::storage::currencyDeclaration();
        stored = rackbook::storage::storedFormOf(rackbook::storage::currencyDeclaration());
        break;
    case TypeKind::Decimal: {
        const int precision = type.precision < 0 ? kDefaultDecimalPrecision : type.precision;
        const int scale = type.scale < 0 ? 0 : type.scale;
        if (precision < 1 || precision > kMaxDecimalPrecision || scale > precision)
            throw Failure{"HYC00", type.written + "(" + std::to_string(precision) + ", " +
                                       std::to_string(scale) + "): a decimal column holds 1 to " +
                                       std::to_string(kMaxDecimalPrecision) +
                                       " digits, as in Access, and at most as many after the "
                                       "point"};
        const std::string declared = rackbook::storage::decimalDeclaration(precision, scale);
        out += declared;
        stored = rackbook::storage::storedFormOf(declared);
        break;
    }
    case TypeKind::DateTime:
        out += type.written;
        caseBlind = true;
        break;
    case TypeKind::YesNo:
        out += type.written == "BIT" ? "BIT" : "YESNO";
        break;
    case TypeKind::Binary:
        out += type.written;
        if (type.size > 0)
            out += "(" + std::to_string(type.size) + ")";
        break;
    case TypeKind::LongBinary:
        out += "LONGBINARY";
        break;
    case TypeKind::Guid:
        out += "GUID";
        caseBlind = true;
        break;
    }
    if (caseBlind)
        out += " COLLATE NOCASE";
    if (column.primaryKey)
        out += " PRIMARY KEY";
    if (type.kind == TypeKind::YesNo) {
        // A Yes/No field holds no NULL: storing NULL stores its default, No.
        out += " NOT NULL ON CONFLICT REPLACE";
    } else if (column.notNull || column.primaryKey || inTablePrimaryKey) {
        out += " NOT NULL";
    }
    if (column.unique)
        out += " UNIQUE";
    if (column.defaultValue && stored.exact() && column.defaultValue->kind != ExprKind::Null) {
        const std::string literal = storedLiteral(*column.defaultValue, stored);
        if (literal.empty())
            throw Failure{"22003", "the DEFAULT of column " + excerpt(column.name.text) +
                                       " is not one of its values"};
        out += " DEFAULT " + literal;
    } else if (column.defaultValue) {
        out += " DEFAULT " + constant(*column.defaultValue);
    } else if (type.kind == TypeKind::YesNo) {
        out += " DEFAULT 0";
    }
    // The CHECK that keeps the stored form; SQLite checks an added column's
    // CHECK with pragma_quick_check, which no statement may reach, and the
    // new column holds nothing yet: it goes without.
    if (stored.exact() && !added)
        out +=
            " " + rackbook::storage::storedFormCheck(column.name.text, name(column.name), stored);
    for (const ForeignKey& key : column.references) {
        out += " REFERENCES " + name(key.table);
        if (!key.columns.empty()) {
            out += " (";
            for (std::size_t i = 0; i < key.columns.size(); ++i)
                out += (i ? ", " : "") + name(key.columns[i]);
            out += ")";
        }
    }
    return out;
}

std::string Emitter::createTable(const CreateTableStatement& s) {
    std::vector<std::string> keyColumns;
    bool hasKey = false;
    for (const ColumnDef& column : s.columns)
        hasKey = hasKey || column.primaryKey;
    for (const TableConstraint& constraint : s.constraints) {
        if (constraint.kind != TableConstraint::Kind::PrimaryKey)
            continue;
        hasKey = true;
        for (const Name& column : constraint.columns)
            keyColumns.push_back(column.text);
    }
    std::string out = "CREATE TABLE " + name(s.table) + " (";
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const ColumnDef& column = s.columns[i];
        bool inKey = std::any_of(keyColumns.begin(), keyColumns.end(), [&](const std::string& key) {
            return sameNameText(key, column.name.text);
        });
        out += (i ? ", " : "") + columnDefinition(column, inKey, hasKey);
    }
    for (const TableConstraint& constraint : s.constraints) {
        out += ", ";
        if (!constraint.name.empty())
            out += "CONSTRAINT " + name(constraint.name) + " ";
        out += constraint.kind == TableConstraint::Kind::PrimaryKey ? "PRIMARY KEY ("
               : constraint.kind == TableConstraint::Kind::Unique   ? "UNIQUE ("
                                                                    : "FOREIGN KEY (";
        for (std::size_t i = 0; i < constraint.columns.size(); ++i)
            out += (i ? ", " : "") + name(constraint.columns[i]);
        out += ")";
        if (constraint.kind == TableConstraint::Kind::ForeignKey) {
            out += " REFERENCES " + name(constraint.references.table);
            if (!constraint.references.columns.empty()) {
                out += " (";
                for (std::size_t i = 0; i < constraint.references.columns.size(); ++i)
                    out += (i ? ", " : "") + name(constraint.references.columns[i]);
                out += ")";
            }
        }
    }
    return out + ")";
}

std::string Emitter::createIndex(const CreateIndexStatement& s) {
    std::string out = s.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    out += name(s.index) + " ON " + name(s.table) + " (";
    for (std::size_t i = 0; i < s.columns.size(); ++i)
        out +=
            (i ? ", " : "") + name(s.columns[i].column) + (s.columns[i].descending ? " DESC" : "");
    return out + ")";
}

std::string Emitter::drop(const DropStatement& s) {
    return (s.index ? "DROP INDEX " : "DROP TABLE ") + name(s.name);
}

std::string Emitter::alterTable(const AlterTableStatement& s) {
    std::string out = "ALTER TABLE " + name(s.table);
    if (s.action == AlterTableStatement::Action::DropColumn)
        return out + " DROP COLUMN " + name(s.droppedColumn);
    return out + " ADD COLUMN " + columnDefinition(s.column, false, true, true);
}

// ---------------------------------------------------------------------------
// Expressions

std::string Emitter::operand(const Expr& e, int parentLevel) {
    std::string text = expr(e);
    if (levelOf(e) <= parentLevel)
        return "(" + text + ")";
    return text;
}

// `e` compared without regard to case.
std::string Emitter::caseBlind(const Expr& e) {
    if (storedForm(e))
        return column(e); // numbers: nothing to fold, and the column's own order
    return operand(e, kUnary) + " COLLATE NOCASE";
}

std::string Emitter::orderTerm(const Expr& e) {
    bool position = e.kind == ExprKind::Number;
    if (isNonTextConstant(e) && !position)
        return expr(e);
    return caseBlind(e);
}

std::string Emitter::constant(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Null:
        return "NULL";
    case ExprKind::Boolean:
        return e.boolean ? "1" : "0";
    case ExprKind::Number: {
        // SQLite would read a literal of more digits than a double holds as
        // the nearest double: it goes as the exact value it is.
        rackbook::storage::Decimal exact;
        if (rackbook::storage::Decimal::fromText(e.value, exact) &&
            exact.significantDigits() > 15 && !(exact.isInteger() && exact.fitsInt64()))
            return hexBlob(rackbook::storage::exactValueBlob(exact));
        return e.value;
    }
    case ExprKind::Text:
    case ExprKind::Date:
        return quotedSql(e.value, '\'');
    case ExprKind::Unary: {
        const std::string operand = constant(*e.operands[0]);
        if (operand.rfind("X'", 0) == 0) {
            rackbook::storage::Decimal exact;
            rackbook::storage::Decimal::fromText(e.operands[0]->value, exact);
            exact.digits = -exact.digits;
            return hexBlob(rackbook::storage::exactValueBlob(exact));
        }
        return "-" + operand;
    }
    default:
        return expr(e);
    }
}

std::string Emitter::functionCall(const char* function, const std::vector<ExprPtr>& operands) {
    usesFunctions_ = true;
    std::string out = function;
    out += "(";
    for (std::size_t i = 0; i < operands.size(); ++i)
        out += (i ? ", " : "") + expr(*operands[i]);
    return out + ")";
}

// The operand of `e` that continues a chain of the same kind, seen through
// the parentheses written around it: the left operand of a & b, a + b (Access
// reads them left to right), the third argument of IIf.
const Expr* chainLink(const Expr& e, std::size_t index) {
    const Expr* link = e.operands[index].get();
    while (link->kind == ExprKind::Paren)
        link = link->operands[0].get();
    return link;
}

bool continuesChain(const Expr& link, const Expr& head) {
    if (head.kind == ExprKind::Call)
        return link.kind == ExprKind::Call && link.function == head.function;
    return link.kind == ExprKind::Binary && link.op == head.op && !isNativeArithmetic(link);
}

// A chain of & or + (a & b & c ..., read as ((a & b) & c) ...) as one call of
// the operator's function over all its operands, which it takes left to
// right: SQLite's parser holds about twenty nested calls, and report tools
// write chains of a hundred.
std::string Emitter::chainCall(const char* function, const Expr& e) {
    std::vector<const Expr*> operands{e.operands[1].get()};
    const Expr* link = &e;
    while (continuesChain(*chainLink(*link, 0), e)) {
        link = chainLink(*link, 0);
        operands.push_back(link->operands[1].get());
    }
    operands.push_back(link->operands[0].get());
    usesFunctions_ = true;
    std::string out = function;
    out += "(";
    for (auto it = operands.rbegin(); it != operands.rend(); ++it)
        out += (it == operands.rbegin() ? "" : ", ") + expr(**it);
    return out + ")";
}

// IIf(c1, a1, IIf(c2, a2, ... x)) as one call mdb_iif(c1, a1, c2, a2, ..., x):
// the first true condition's value, else the last (every part is still
// evaluated, as Access does), so that an IIf nested twenty deep stays one
// level for SQLite's parser.
std::string Emitter::iifChain(const Expr& e) {
    usesFunctions_ = true;
    std::string out = functions::sqliteFunctionName(*e.function) + "(";
    const Expr* link = &e;
    while (true) {
        out += expr(*link->operands[0]) + ", " + expr(*link->operands[1]) + ", ";
        const Expr* next = chainLink(*link, 2);
        if (!continuesChain(*next, e))
            return out + expr(*next) + ")";
        link = next;
    }
}

// A call as its SQLite form (FunctionCatalog.h) writes it: the driver's mdb_
// function, or SQLite's own, whose arguments are compared without regard to
// case where the form says so.
std::string Emitter::call(const Expr& e) {
    const functions::SqliteForm& form = e.function->sqlite;
    if (form.body == functions::findFunction("IIf")->sqlite.body && e.operands.size() == 3)
        return iifChain(e);
    if (!form.builtIn)
        usesFunctions_ = true;
    std::string out = functions::sqliteFunctionName(*e.function) + "(";
    if (e.distinct)
        out += "DISTINCT ";
    const bool collated =
        form.arguments == functions::SqliteCase::Blind ||
        (e.distinct && form.arguments == functions::SqliteCase::BlindWhenDistinct);
    const StoredForm* storedArgument = nullptr;
    for (std::size_t i = 0; i < e.operands.size(); ++i) {
        const Expr& argument = *e.operands[i];
        out += i ? ", " : "";
        if (form.builtIn && storedForm(argument)) {
            // Count, Min and Max of a stored column: as stored, in its order.
            storedArgument = storedForm(argument);
            out += column(argument);
        } else if (collated && !isNonTextConstant(argument) &&
                   argument.kind != ExprKind::AllColumns) {
            out += caseBlind(argument);
        } else {
            out += expr(argument);
        }
    }
    out += ")";
    if (storedArgument && e.function->result.kind == functions::ResultKind::SameAs) {
        usesFunctions_ = true;
        return "mdb_exact(" + out + formArguments(*storedArgument) + ")";
    }
    if (functions::isAggregate(*e.function) && !form.builtIn && isExactAccessType(typeOf(e).type)) {
        // Sum and Avg of Currency or Decimal keep every digit (their mark).
        out.insert(out.size() - 1, ", 1");
        return exactResult(e, out);
    }
    return out;
}

std::string Emitter::expr(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Null:
    case ExprKind::Boolean:
    case ExprKind::Number:
    case ExprKind::Text:
    case ExprKind::Date:
        return constant(e);
    case ExprKind::Parameter:
        return "?";
    case ExprKind::Column:
        if (const StoredForm* form = storedForm(e)) {
            usesFunctions_ = true;
            return "mdb_exact(" + column(e) + formArguments(*form) + ")";
        }
        return column(e);
    case ExprKind::AllColumns:
        return e.qualifier.empty() ? "*" : name(e.qualifier) + ".*";
    case ExprKind::Unary:
        if (e.op == Op::Not)
            return "NOT " + operand(*e.operands[0], kAnd);
        if (isWholeNumberLiteral(e) || e.operands[0]->kind == ExprKind::Number)
            return constant(e);
        if (isExactAccessType(typeOf(e).type)) {
            usesFunctions_ = true;
            return exactResult(e, "mdb_sub_exact(0, " + expr(*e.operands[0]) + ")");
        }
        return "-" + operand(*e.operands[0], kUnary);
    case ExprKind::Binary: {
        const Expr& left = *e.operands[0];
        const Expr& right = *e.operands[1];
        if (isComparison(e.op)) {
            if (comparesExactly(left, right))
                return exactComparison(left, e.op, right);
            std::string out = operand(left, kCompare) + comparisonText(e.op);
            if (isNonTextConstant(left) || isNonTextConstant(right))
                return out + operand(right, kCompare);
            return out + caseBlind(right);
        }
        if (isNativeArithmetic(e)) {
            const char* symbol = e.op == Op::Add ? " + " : e.op == Op::Subtract ? " - " : " * ";
            return expr(left) + symbol + expr(right);
        }
        const bool exact = isExactAccessType(typeOf(e).type);
        if (e.op == Op::Concat || e.op == Op::Add)
            return exactResult(e, chainCall(exact ? exactFunctionOf(e.op) : functionOf(e.op), e));
        return exactResult(
            e, functionCall(exact ? exactFunctionOf(e.op) : functionOf(e.op), e.operands));
    }
    case ExprKind::Logical: {
        std::string out;
        int level = levelOf(e);
        for (std::size_t i = 0; i < e.operands.size(); ++i)
            out += (i ? (e.op == Op::Or ? " OR " : " AND ") : "") + operand(*e.operands[i], level);
        return out;
    }
    case ExprKind::Like: {
        // mdb_like(pattern, value): Access's patterns, case-blind.
        usesFunctions_ = true;
        std::string out = "mdb_like(" + expr(*e.operands[1]) + ", " + expr(*e.operands[0]) + ")";
        return e.negated ? "NOT " + out : out;
    }
    case ExprKind::Between: {
        const Expr& value = *e.operands[0];
        if (comparesExactly(value, *e.operands[1]) || comparesExactly(value, *e.operands[2])) {
            const std::string range = exactComparison(value, Op::GreaterEqual, *e.operands[1]) +
                                      " AND " +
                                      exactComparison(value, Op::LessEqual, *e.operands[2]);
            return e.negated ? "NOT (" + range + ")" : "(" + range + ")";
        }
        bool blind = !isNonTextConstant(value) &&
                     !(isNonTextConstant(*e.operands[1]) && isNonTextConstant(*e.operands[2]));
        std::string out = blind ? caseBlind(value) : operand(value, kCompare);
        out += e.negated ? " NOT BETWEEN " : " BETWEEN ";
        out += operand(*e.operands[1], kCompare) + " AND " + operand(*e.operands[2], kCompare);
        // A range of #dates# is a date filter, which mostly spans the whole
        // table. Knowing nothing of how the dates spread, SQLite takes a
        // BETWEEN to keep 1/64 of the rows and would read every row through
        // an index on the dates, slower than the table and out of stored
        // order. Said to keep most rows, it keeps the table scan (or an index
        // that an equality serves); MIN/MAX still use the dates' index.
        if (!e.negated && e.operands[1]->kind == ExprKind::Date &&
            e.operands[2]->kind == ExprKind::Date)
            return "likelihood(" + out + ", 0.9375)";
        return out;
    }
    case ExprKind::In: {
        const Expr& value = *e.operands[0];
        if (!e.select &&
            std::any_of(e.operands.begin() + 1, e.operands.end(),
                        [&](const ExprPtr& item) { return comparesExactly(value, *item); })) {
            std::string any;
            for (std::size_t i = 1; i < e.operands.size(); ++i)
                any += (i > 1 ? " OR " : "") + exactComparison(value, Op::Equal, *e.operands[i]);
            return e.negated ? "NOT (" + any + ")" : "(" + any + ")";
        }
        bool blind = !isNonTextConstant(value);
        if (blind && !e.select) {
            blind = std::any_of(e.operands.begin() + 1, e.operands.end(),
                                [](const ExprPtr& item) { return !isNonTextConstant(*item); });
        }
        std::string out = blind ? caseBlind(value) : operand(value, kCompare);
        out += e.negated ? " NOT IN (" : " IN (";
        if (e.select) {
            out += select(*e.select, false);
        } else {
            for (std::size_t i = 1; i < e.operands.size(); ++i)
                out += (i > 1 ? ", " : "") + expr(*e.operands[i]);
        }
        return out + ")";
    }
    case ExprKind::IsNull:
        return operand(*e.operands[0], kCompare) + (e.negated ? " IS NOT NULL" : " IS NULL");
    case ExprKind::Exists:
        return "EXISTS (" + select(*e.select, false) + ")";
    case ExprKind::Subquery:
        return "(" + select(*e.select, false) + ")";
    case ExprKind::Call:
        return call(e);
    case ExprKind::Paren:
        return "(" + expr(*e.operands[0]) + ")";
    }
    return {};
}

} // namespace

SqliteEmission emitSqlite(const ast::Statement& statement, const TypedStatement* types,
                          const ColumnTypeSource* columns) {
    return Emitter(types, columns).run(statement);
}

} // namespace mdblite
