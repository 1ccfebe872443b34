// PostgreSQL SQL from Access statement trees; see PostgresEmitter.h.
#include "PostgresEmitter.h"

#include "DialectMessages.h"
#include "Limits.h"
#include "ServerExpression.h"
#include "ServerSql.h"
#include "ServerTypes.h"
#include "UnicodeCase.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace mdblite {
namespace {

using namespace ast;
using namespace server;

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lowerAscii(a) == lowerAscii(b);
}

std::string quotedName(std::string_view text) {
    return rackbook::storage::serverName(text);
}

// The longest expression written for a server, in MiB and in bytes.
constexpr std::size_t kLongestExpressionMiB = 1;
constexpr std::size_t kLongestExpression = kLongestExpressionMiB << 20;

// A table or sub-select that a statement's names can refer to.
struct Source {
    std::string name;    // how the statement calls it: its alias, else its table's name
    std::string emitted; // how the SQL calls it
    std::vector<ServerColumn> columns;
};

// The names visible in one SELECT (or UPDATE, DELETE), and those around it.
struct Scope {
    std::vector<Source> sources;
    const Scope* outer = nullptr;
};

// Makes `scope` the innermost one for as long as it lives, and the one
// around it innermost again after (also when a Failure is thrown).
class EnteredScope {
public:
    EnteredScope(const Scope*& current, Scope& scope) : current_(current), saved_(current) {
        scope.outer = current;
        current = &scope;
    }
    ~EnteredScope() { current_ = saved_; }
    EnteredScope(const EnteredScope&) = delete;
    EnteredScope& operator=(const EnteredScope&) = delete;

private:
    const Scope*& current_;
    const Scope* saved_;
};

// One character of a list, as it stands in a bracket expression.
std::string bracketMember(std::string_view character) {
    const bool special = character.size() == 1 &&
                         std::string_view("\\][^-").find(character[0]) != std::string_view::npos;
    return (special ? "\\" : "") + std::string(character);
}

// The characters of an Access list ([a-z0-9_]) as a bracket expression's:
// ranges of two characters and single ones. A range whose end comes before
// its start is refused, as Access refuses it.
std::string bracketBody(std::string_view body) {
    struct Member {
        std::string_view text;
        char32_t code;
    };
    std::vector<Member> members;
    for (std::size_t at = 0; at < body.size();) {
        char32_t code = 0;
        std::size_t length = text::decodeUtf8(body, at, code);
        if (length == 0) { // a byte that is no UTF-8 stands for itself
            code = static_cast<unsigned char>(body[at]);
            length = 1;
        }
        members.push_back({body.substr(at, length), code});
        at += length;
    }
    std::string out;
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (k + 2 < members.size() && members[k + 1].text == "-") {
            if (members[k].code > members[k + 2].code)
                throw Failure{"22025", "Invalid pattern string in LIKE (the range " +
                                           excerpt(std::string(members[k].text) + "-" +
                                                   std::string(members[k + 2].text)) +
                                           " goes backwards)"};
            out += bracketMember(members[k].text) + "-" + bracketMember(members[k + 2].text);
            k += 2;
        } else {
            out += bracketMember(members[k].text);
        }
    }
    return out;
}

// An Access LIKE pattern (% _ [list] [!list]) as a PostgreSQL regular
// expression matching the whole value.
std::string likeRegex(std::string_view pattern) {
    static const std::string special = "\\.^$|?*+()[]{}";
    std::string out = "^";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%') {
            out += ".*";
        } else if (c == '_') {
            out += '.';
        } else if (c == '[') {
            const std::size_t close = pattern.find(']', i + 1);
            if (close == std::string_view::npos)
                throw Failure{"22025", "Invalid pattern string in LIKE (a [ without ])"};
            std::string_view body = pattern.substr(i + 1, close - i - 1);
            i = close;
            bool negated = !body.empty() && (body[0] == '!' || body[0] == '^');
            if (negated)
                body.remove_prefix(1);
            if (body.empty()) {
                if (negated)
                    out += '.'; // [!] is any one character
                continue;       // [] stands for no character at all
            }
            out += negated ? "[^" : "[";
            out += bracketBody(body);
            out += ']';
        } else {
            if (special.find(c) != std::string::npos)
                out += '\\';
            out += c;
        }
    }
    return out + "$";
}

class Emitter {
public:
    Emitter(const ServerNames& names, const TypedStatement* types)
        : names_(names), types_(types),
          noCase_(rackbook::storage::serverQualifiedName(
              names.noCaseSchema.empty() ? names.defaultSchema : names.noCaseSchema,
              rackbook::storage::kNoCaseCollation)),
          collation_(names.hasNoCaseCollation, noCase_) {}

    PostgresTranslation run(const Statement& statement) {
        PostgresTranslation result;
        try {
            numberParameters(statement);
            result.sql = this->statement(statement);
            checkWritten(result.sql);
            result.ok = true;
            result.parameters = static_cast<int>(parameterNumbers_.size());
            result.changesSchema = statement.kind == Statement::Kind::CreateTable ||
                                   statement.kind == Statement::Kind::CreateIndex ||
                                   statement.kind == Statement::Kind::Drop ||
                                   statement.kind == Statement::Kind::AlterTable;
            result.usesNoCaseCollation = usesNoCase_;
            result.usesYesNoDomain = usesYesNo_;
        } catch (const Failure& failure) {
            result.sqlstate = failure.sqlstate;
            result.message = failure.message;
        }
        return result;
    }

private:
    // The whole text as the server will read it: no NUL (PQexecParams would
    // end the statement there, and a server text cannot hold one), and no
    // longer than SQLite would take a translation.
    static void checkWritten(const std::string& sql) {
        if (sql.find('\0') != std::string::npos)
            throw Failure{"22P05", "A text on a PostgreSQL server cannot hold the character NUL "
                                   "(byte 0x00)"};
        if (sql.size() > kMaxTranslatedBytes)
            throw Failure{"42000", "The statement is too long (more than " +
                                       std::to_string(kMaxTranslatedBytes) +
                                       " bytes written for the server)"};
    }

    // A literal LIKE pattern held to the longest pattern here; one known only
    // when the statement runs is held there (like, runTimeError).
    static void checkPatternLength(const std::string& pattern) {
        if (pattern.size() > kMaxLikePatternLength &&
            text::characterCount(pattern) > kMaxLikePatternLength)
            throw Failure{"22025", likePatternTooLong()};
    }

    // --- names -------------------------------------------------------------

    const ServerTable* findTable(const Name& name) const {
        const ServerTable* caseVariant = nullptr;
        for (const ServerTable& table : names_.tables) {
            if (table.name == name.text)
                return &table;
            if (!caseVariant && sameName(table.name, name.text))
                caseVariant = &table;
        }
        return caseVariant;
    }

    // A table the database has; any other name is refused here, so that a
    // statement reaches no table of the server's own catalog.
    const ServerTable& knownTable(const Name& name) const {
        if (const ServerTable* table = findTable(name))
            return *table;
        throw Failure{"42S02", "The table '" + excerpt(name.text) + "' does not exist"};
    }

    static std::string qualified(const ServerTable& table) {
        return rackbook::storage::serverQualifiedName(table.schema, table.name);
    }

    std::string tableName(const Name& name) const { return qualified(knownTable(name)); }

    static const ServerColumn* findColumn(const std::vector<ServerColumn>& columns,
                                          const std::string& name) {
        const ServerColumn* caseVariant = nullptr;
        for (const ServerColumn& column : columns) {
            if (column.name == name)
                return &column;
            if (!caseVariant && sameName(column.name, name))
                caseVariant = &column;
        }
        return caseVariant;
    }

    Source tableSource(const Name& table, const Name& alias) const {
        const ServerTable& found = knownTable(table);
        Source source;
        source.name = alias.empty() ? table.text : alias.text;
        source.emitted = alias.empty() ? qualified(found) : quotedName(alias.text);
        source.columns = found.columns;
        return source;
    }

    // A column of the scope (or of those around it), by its qualifier and name.
    Value column(const Expr& e) const {
        for (const Scope* scope = scope_; scope; scope = scope->outer) {
            for (const Source& source : scope->sources) {
                if (!e.qualifier.empty() && !sameName(source.name, e.qualifier.text))
                    continue;
                if (const ServerColumn* found = findColumn(source.columns, e.name.text)) {
                    Value v;
                    v.sql =
                        (e.qualifier.empty() ? "" : source.emitted + ".") + quotedName(found->name);
                    v.type = found->type;
                    v.caseBlind = found->caseBlind;
                    v.column = found->name;
                    // A text grouped without regard to case: outside an
                    // aggregate the select reads one of the group's texts
                    // (PostgreSQL does not see the grouped text in an
                    // expression around it).
                    if (collatedColumns_.count(source.emitted + "." + found->name)) {
                        v.sql = "(" + v.sql + " COLLATE " + noCase_ + ")";
                        if (!inGroupBy_ && aggregateDepth_ == 0)
                            v.sql = "min(" + v.sql + ")";
                        v.caseBlind = true;
                    }
                    return v;
                }
                // The table is known, the column is not: refused, as the
                // server would read t.name as a call name(t) of a function.
                if (!e.qualifier.empty())
                    throw Failure{"42S22", "The column '" + excerpt(e.qualifier.text) + "." +
                                               excerpt(e.name.text) + "' does not exist"};
            }
        }
        // A qualifier that names no table of the statement.
        if (!e.qualifier.empty())
            throw Failure{"42S02", "The table '" + excerpt(e.qualifier.text) +
                                       "' is not in the statement's FROM list"};
        // Not a column the database has: as written, for the server to name
        // (an output name of the select, or else an unknown column).
        Value v;
        v.sql = quotedName(e.name.text);
        v.column = e.name.text;
        return v;
    }

    // --- parameters --------------------------------------------------------

    void collectParameters(const Expr& e) {
        if (e.kind == ExprKind::Parameter)
            parameterNumbers_[e.offset] = 0;
        for (const ExprPtr& operand : e.operands)
            collectParameters(*operand);
        if (e.select)
            collectParameters(*e.select);
    }

    void collectParameters(const Select& s) {
        for (const SelectItem& item : s.items)
            collectParameters(*item.expr);
        std::function<void(const TableRef&)> walk = [&](const TableRef& ref) {
            if (ref.select)
                collectParameters(*ref.select);
            if (ref.left)
                walk(*ref.left);
            if (ref.right)
                walk(*ref.right);
            if (ref.on)
                collectParameters(*ref.on);
        };
        for (const TableRefPtr& ref : s.from)
            walk(*ref);
        for (const ExprPtr* e : {&s.where, &s.having})
            if (*e)
                collectParameters(**e);
        for (const ExprPtr& e : s.groupBy)
            collectParameters(*e);
        for (const Select::Union& part : s.unions)
            collectParameters(*part.select);
        for (const OrderItem& item : s.orderBy)
            collectParameters(*item.expr);
    }

    // The ? marks numbered in the order they stand in the statement, whatever
    // order the PostgreSQL text puts them in.
    void numberParameters(const Statement& s) {
        switch (s.kind) {
        case Statement::Kind::Select:
            collectParameters(*s.select.select);
            break;
        case Statement::Kind::Insert:
            for (const auto& row : s.insert.rows)
                for (const ExprPtr& e : row)
                    collectParameters(*e);
            if (s.insert.select)
                collectParameters(*s.insert.select);
            break;
        case Statement::Kind::Update:
            for (const Assignment& a : s.update.assignments)
                collectParameters(*a.value);
            if (s.update.where)
                collectParameters(*s.update.where);
            break;
        case Statement::Kind::Delete:
            if (s.remove.where)
                collectParameters(*s.remove.where);
            break;
        default:
            break;
        }
        int number = 0;
        for (auto& [offset, assigned] : parameterNumbers_)
            assigned = ++number;
    }

    // --- statements --------------------------------------------------------

    std::string statement(const Statement& s) {
        switch (s.kind) {
        case Statement::Kind::Select:
            return select(*s.select.select, true).sql;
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

    struct Emitted {
        std::string sql;
        std::vector<ServerColumn> outputs; // the result's columns, for a derived table
    };

    // Collects the sources of a FROM element into `scope` (a sub-select is
    // written now, in the scope around it) and keeps their SQL.
    void collectSources(const TableRef& ref, Scope& scope) {
        switch (ref.kind) {
        case TableRef::Kind::Table:
            scope.sources.push_back(tableSource(ref.table, ref.alias));
            break;
        case TableRef::Kind::Subquery: {
            Emitted inner = select(*ref.select, false);
            Source source;
            // PostgreSQL wants a name for every sub-select in FROM.
            source.name = ref.alias.empty() ? "mdb_subquery_" + std::to_string(++subqueries_)
                                            : ref.alias.text;
            source.emitted = quotedName(source.name);
            source.columns = inner.outputs;
            scope.sources.push_back(source);
            subquerySql_[&ref] = "(" + inner.sql + ") AS " + source.emitted;
            break;
        }
        case TableRef::Kind::Join:
            collectSources(*ref.left, scope);
            collectSources(*ref.right, scope);
            break;
        }
    }

    std::string tableRef(const TableRef& ref) {
        std::string out;
        switch (ref.kind) {
        case TableRef::Kind::Table:
            out = tableName(ref.table);
            if (!ref.alias.empty())
                out += " AS " + quotedName(ref.alias.text);
            break;
        case TableRef::Kind::Subquery:
            out = subquerySql_[&ref];
            break;
        case TableRef::Kind::Join: {
            const char* join = ref.join == JoinKind::Inner  ? " INNER JOIN "
                               : ref.join == JoinKind::Left ? " LEFT JOIN "
                                                            : " RIGHT JOIN ";
            out = tableRef(*ref.left) + join + tableRef(*ref.right) + " ON " + condition(*ref.on);
            break;
        }
        }
        return ref.parenthesized ? "(" + out + ")" : out;
    }

    // The name of a select item's result column when it has none of its own.
    // A result that Access types Currency or Decimal, worked out by the
    // statement: the value when it lies within Access's range, else the
    // overflow (22003) that Access gives. A column read as it is needs none.
    std::string withinExactRange(const Expr& e, const std::string& sql) const {
        if (!types_ || e.kind == ExprKind::Column)
            return sql;
        const functions::AccessType type = types_->typeOf(e).type;
        std::string inRange;
        if (type == functions::AccessType::Currency)
            inRange = sql + " BETWEEN -922337203685477.5808 AND 922337203685477.5807";
        else if (type == functions::AccessType::Decimal)
            inRange = "abs(" + sql + ") < 1e" + std::to_string(kMaxDecimalPrecision);
        else
            return sql;
        const char* name = type == functions::AccessType::Currency ? "Currency" : "Decimal";
        return "(CASE WHEN " + sql + " IS NULL OR " + inRange + " THEN " + sql + " ELSE " +
               runTimeError("22003", std::string("Overflow in ") + name, "numeric") + " END)";
    }

    static std::string itemName(const SelectItem& item, const Value& value) {
        if (!item.alias.empty())
            return item.alias.text;
        if (item.expr->kind == ExprKind::Column)
            return value.column;
        return std::string(item.expr->source);
    }

    Emitted select(const Select& s, bool outermost) {
        Scope scope;
        scope.outer = scope_; // names of the FROM list may refer outwards
        for (const TableRefPtr& ref : s.from)
            collectSources(*ref, scope);
        const EnteredScope entered(scope_, scope);

        // Texts of GROUP BY that the nocase collation groups.
        const std::set<std::string> savedCollated = collatedColumns_;
        collatedColumns_.clear();
        for (const ExprPtr& term : s.groupBy) {
            if (term->kind != ExprKind::Column)
                continue;
            inGroupBy_ = true;
            Value v = value(*term);
            inGroupBy_ = false;
            if (!collation_.needsNoCase(v))
                continue;
            for (const Source& source : scope.sources) {
                const ServerColumn* found = findColumn(source.columns, term->name.text);
                if (found &&
                    (term->qualifier.empty() || sameName(source.name, term->qualifier.text))) {
                    collatedColumns_.insert(source.emitted + "." + found->name);
                    break;
                }
            }
        }

        Emitted result;
        std::string out = "SELECT ";
        if (s.distinct)
            out += "DISTINCT ";
        std::vector<std::string> itemSql; // as an ORDER BY term would write them
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            const SelectItem& item = s.items[i];
            out += i ? ", " : "";
            if (item.expr->kind == ExprKind::AllColumns) {
                out +=
                    item.expr->qualifier.empty() ? "*" : qualifierOf(item.expr->qualifier) + ".*";
                for (const Source& source : scope.sources)
                    if (item.expr->qualifier.empty() ||
                        sameName(source.name, item.expr->qualifier.text))
                        result.outputs.insert(result.outputs.end(), source.columns.begin(),
                                              source.columns.end());
                itemSql.emplace_back();
                continue;
            }
            Value v = value(*item.expr);
            itemSql.push_back(v.sql);
            std::string text = outermost ? withinExactRange(*item.expr, v.sql) : v.sql;
            // DISTINCT of text compares it without regard to case.
            if (s.distinct && collation_.needsNoCase(v))
                text += " COLLATE " + noCase_;
            out += text;
            const std::string name = itemName(item, v);
            if (!item.alias.empty() || item.expr->kind != ExprKind::Column || text != v.sql)
                out += " AS " + quotedName(name);
            ServerColumn output;
            output.name = name;
            output.type = v.type;
            output.caseBlind = v.caseBlind || text != v.sql;
            result.outputs.push_back(output);
        }
        if (!s.from.empty()) {
            out += " FROM ";
            for (std::size_t i = 0; i < s.from.size(); ++i)
                out += (i ? ", " : "") + tableRef(*s.from[i]);
        }
        if (s.where)
            out += " WHERE " + condition(*s.where);
        if (!s.groupBy.empty()) {
            out += " GROUP BY ";
            inGroupBy_ = true;
            for (std::size_t i = 0; i < s.groupBy.size(); ++i)
                out += (i ? ", " : "") + groupTerm(*s.groupBy[i], s, itemSql);
            inGroupBy_ = false;
        }
        if (s.having)
            out += " HAVING " + condition(*s.having);
        for (const Select::Union& part : s.unions)
            out +=
                std::string(part.all ? " UNION ALL " : " UNION ") + select(*part.select, false).sql;
        if (!s.orderBy.empty()) {
            out += " ORDER BY ";
            for (std::size_t i = 0; i < s.orderBy.size(); ++i) {
                const OrderItem& item = s.orderBy[i];
                out += (i ? ", " : "") + orderTerm(*item.expr, s, itemSql);
                // Access sorts NULL below every value.
                out += item.descending ? " DESC NULLS LAST" : " NULLS FIRST";
            }
        }
        if (outermost && !s.top.empty())
            out += " LIMIT " + s.top;
        collatedColumns_ = savedCollated;
        result.sql = out;
        return result;
    }

    std::string qualifierOf(const Name& qualifier) const {
        for (const Source& source : scope_->sources)
            if (sameName(source.name, qualifier.text))
                return source.emitted;
        throw Failure{"42S02", "The table '" + excerpt(qualifier.text) +
                                   "' is not in the statement's FROM list"};
    }

    // The position of the select item an ORDER BY or GROUP BY term names
    // (a number as written, an alias, or the same expression), from 1; 0 when
    // none.
    std::size_t itemPosition(const Expr& e, const Select& s,
                             const std::vector<std::string>& itemSql,
                             const std::string& termSql) const {
        // A number too long for any position is none (and no overflow).
        if (e.kind == ExprKind::Number && !e.value.empty() && e.value.size() <= 9 &&
            e.value.find_first_not_of("0123456789") == std::string::npos) {
            const std::size_t n = std::stoul(e.value);
            if (n >= 1 && n <= s.items.size())
                return n;
        }
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            if (e.kind == ExprKind::Column && e.qualifier.empty() && !s.items[i].alias.empty() &&
                sameName(s.items[i].alias.text, e.name.text))
                return i + 1;
            if (!termSql.empty() && itemSql[i] == termSql)
                return i + 1;
        }
        return 0;
    }

    bool isAliasOnly(const Expr& e, const Select& s) const {
        if (e.kind != ExprKind::Column || !e.qualifier.empty())
            return false;
        for (const Source& source : scope_->sources)
            if (findColumn(source.columns, e.name.text))
                return false;
        return std::any_of(s.items.begin(), s.items.end(), [&](const SelectItem& item) {
            return !item.alias.empty() && sameName(item.alias.text, e.name.text);
        });
    }

    std::string orderTerm(const Expr& e, const Select& s, const std::vector<std::string>& itemSql) {
        // PostgreSQL reads an output name or position only as the whole term:
        // DISTINCT and UNION results, aliases and numbers go by position.
        const bool byPosition =
            s.distinct || !s.unions.empty() || isAliasOnly(e, s) || e.kind == ExprKind::Number;
        if (byPosition) {
            const std::string termSql =
                e.kind == ExprKind::Number || isAliasOnly(e, s) ? std::string() : value(e).sql;
            if (std::size_t position = itemPosition(e, s, itemSql, termSql))
                return std::to_string(position);
        }
        Value v = value(e);
        return collation_.needsNoCase(v) ? v.sql + " COLLATE " + noCase_ : v.sql;
    }

    std::string groupTerm(const Expr& e, const Select& s, const std::vector<std::string>& itemSql) {
        if (e.kind == ExprKind::Number || isAliasOnly(e, s)) {
            if (std::size_t position = itemPosition(e, s, itemSql, {}))
                return std::to_string(position);
        }
        Value v = value(e);
        return collation_.needsNoCase(v) ? v.sql + " COLLATE " + noCase_ : v.sql;
    }

    // The columns of a target table, in a scope of its own.
    Scope targetScope(const Name& table, const Name& alias) const {
        Scope scope;
        scope.sources.push_back(tableSource(table, alias));
        return scope;
    }

    std::string insert(const InsertStatement& s) {
        Scope scope = targetScope(s.table, {});
        const std::vector<ServerColumn>& columns = scope.sources[0].columns;
        std::string out = "INSERT INTO " + tableName(s.table);
        std::vector<const ServerColumn*> targets; // per value, when known
        if (!s.columns.empty()) {
            out += " (";
            for (std::size_t i = 0; i < s.columns.size(); ++i) {
                const ServerColumn* found = findColumn(columns, s.columns[i].text);
                out += (i ? ", " : "") + quotedName(found ? found->name : s.columns[i].text);
                targets.push_back(found);
            }
            out += ")";
        } else {
            for (const ServerColumn& column : columns)
                targets.push_back(&column);
        }
        if (s.select)
            return out + " " + select(*s.select, false).sql;
        out += " VALUES ";
        for (std::size_t r = 0; r < s.rows.size(); ++r) {
            out += r ? ", (" : "(";
            for (std::size_t i = 0; i < s.rows[r].size(); ++i) {
                const ServerColumn* target = i < targets.size() ? targets[i] : nullptr;
                out += (i ? ", " : "") + assigned(*s.rows[r][i], target);
            }
            out += ")";
        }
        return out;
    }

    // A value stored into `target`: a Yes/No column holds No for NULL.
    std::string assigned(const Expr& e, const ServerColumn* target) {
        Value v = value(e);
        if (target && target->yesNo)
            return "COALESCE(" + numeric(v) + ", 0)";
        return v.sql;
    }

    std::string update(const UpdateStatement& s) {
        Scope scope = targetScope(s.table, s.alias);
        const EnteredScope entered(scope_, scope);
        std::string out = "UPDATE " + tableName(s.table);
        if (!s.alias.empty())
            out += " AS " + quotedName(s.alias.text);
        out += " SET ";
        for (std::size_t i = 0; i < s.assignments.size(); ++i) {
            const ServerColumn* target =
                findColumn(scope.sources[0].columns, s.assignments[i].column.text);
            out += (i ? ", " : "") +
                   quotedName(target ? target->name : s.assignments[i].column.text) + " = " +
                   assigned(*s.assignments[i].value, target);
        }
        if (s.where)
            out += " WHERE " + condition(*s.where);
        return out;
    }

    std::string remove(const DeleteStatement& s) {
        Scope scope = targetScope(s.table, s.alias);
        const EnteredScope entered(scope_, scope);
        std::string out = "DELETE FROM " + tableName(s.table);
        if (!s.alias.empty())
            out += " AS " + quotedName(s.alias.text);
        if (s.where)
            out += " WHERE " + condition(*s.where);
        return out;
    }

    // The server type of a column that a CREATE TABLE makes (storage/ServerTypes.h).
    std::string columnType(const ColumnDef& column) {
        using rackbook::storage::AccessColumnKind;
        const TypeSpec& type = column.type;
        if (type.kind == TypeKind::Decimal &&
            (type.precision > kMaxDecimalPrecision || type.precision == 0 ||
             type.scale > std::max(type.precision, 0)))
            throw Failure{"HYC00", type.written + "(" + std::to_string(type.precision) + ", " +
                                       std::to_string(std::max(type.scale, 0)) +
                                       "): a decimal column holds 1 to " +
                                       std::to_string(kMaxDecimalPrecision) +
                                       " digits, as in Access, and at most as many after the "
                                       "point"};
        const AccessColumnKind kind = [&] {
            switch (type.kind) {
            case TypeKind::Text:
                return AccessColumnKind::Text;
            case TypeKind::Memo:
                return AccessColumnKind::Memo;
            case TypeKind::Byte:
                return AccessColumnKind::Byte;
            case TypeKind::Short:
                return AccessColumnKind::Short;
            case TypeKind::Long:
                return AccessColumnKind::Long;
            case TypeKind::Counter:
                return AccessColumnKind::Counter;
            case TypeKind::Single:
                return AccessColumnKind::Single;
            case TypeKind::Double:
                return AccessColumnKind::Double;
            case TypeKind::Currency:
                return AccessColumnKind::Currency;
            case TypeKind::Decimal:
                return AccessColumnKind::Decimal;
            case TypeKind::DateTime:
                return AccessColumnKind::DateTime;
            case TypeKind::YesNo:
                return AccessColumnKind::YesNo;
            case TypeKind::Binary:
                return AccessColumnKind::Binary;
            case TypeKind::LongBinary:
                return AccessColumnKind::LongBinary;
            case TypeKind::Guid:
                return AccessColumnKind::Guid;
            }
            return AccessColumnKind::Text;
        }();
        usesNoCase_ = usesNoCase_ || rackbook::storage::usesNoCaseCollation(kind);
        usesYesNo_ = usesYesNo_ || rackbook::storage::usesYesNoDomain(kind);
        const rackbook::storage::ServerOwnTypes own{
            noCase_, rackbook::storage::serverQualifiedName(
                         names_.yesNoSchema.empty() ? names_.defaultSchema : names_.yesNoSchema,
                         rackbook::storage::kYesNoDomain)};
        auto given = [](int number) {
            return number < 0 ? std::nullopt : std::optional<int>(number);
        };
        return rackbook::storage::serverColumnType(
            {kind, type.size, given(type.precision), given(type.scale)}, column.name.text, own);
    }

    std::string columnDefinition(const ColumnDef& column, bool inTablePrimaryKey) {
        std::string out = quotedName(column.name.text) + " " + columnType(column);
        if (column.primaryKey)
            out += " PRIMARY KEY";
        if ((column.notNull || inTablePrimaryKey) && !column.primaryKey)
            out += " NOT NULL";
        if (column.unique)
            out += " UNIQUE";
        if (column.defaultValue)
            out += " DEFAULT " + value(*column.defaultValue).sql;
        for (const ForeignKey& key : column.references)
            out += " REFERENCES " + reference(key);
        return out;
    }

    // The table a key refers to: one the database has, or the one being made.
    std::string reference(const ForeignKey& key) const {
        const ServerTable* table = nullptr;
        std::string out;
        if (creating_ && sameName(creating_->text, key.table.text) && !findTable(key.table)) {
            out = rackbook::storage::serverQualifiedName(names_.defaultSchema, creating_->text);
        } else {
            table = &knownTable(key.table);
            out = qualified(*table);
        }
        if (!key.columns.empty()) {
            out += " (";
            for (std::size_t i = 0; i < key.columns.size(); ++i) {
                const ServerColumn* found =
                    table ? findColumn(table->columns, key.columns[i].text) : nullptr;
                out += (i ? ", " : "") + quotedName(found ? found->name : key.columns[i].text);
            }
            out += ")";
        }
        return out;
    }

    std::string createTable(const CreateTableStatement& s) {
        std::vector<std::string> keyColumns;
        for (const TableConstraint& constraint : s.constraints)
            if (constraint.kind == TableConstraint::Kind::PrimaryKey)
                for (const Name& column : constraint.columns)
                    keyColumns.push_back(column.text);
        if (const ServerTable* existing = findTable(s.table))
            throw Failure{"42S01", "The table '" + excerpt(existing->name) + "' already exists"};
        creating_ = &s.table;
        // A new table goes into the database's own schema, named as written.
        std::string out =
            "CREATE TABLE " +
            rackbook::storage::serverQualifiedName(names_.defaultSchema, s.table.text) + " (";
        for (std::size_t i = 0; i < s.columns.size(); ++i) {
            const ColumnDef& column = s.columns[i];
            bool inKey =
                std::any_of(keyColumns.begin(), keyColumns.end(), [&](const std::string& key) {
                    return sameName(key, column.name.text);
                });
            out += (i ? ", " : "") + columnDefinition(column, inKey);
        }
        for (const TableConstraint& constraint : s.constraints) {
            out += ", ";
            if (!constraint.name.empty())
                out += "CONSTRAINT " + quotedName(constraint.name.text) + " ";
            out += constraint.kind == TableConstraint::Kind::PrimaryKey ? "PRIMARY KEY ("
                   : constraint.kind == TableConstraint::Kind::Unique   ? "UNIQUE ("
                                                                        : "FOREIGN KEY (";
            for (std::size_t i = 0; i < constraint.columns.size(); ++i)
                out += (i ? ", " : "") + definedColumn(s, constraint.columns[i]);
            out += ")";
            if (constraint.kind == TableConstraint::Kind::ForeignKey)
                out += " REFERENCES " + reference(constraint.references);
        }
        return out + ")";
    }

    // A column of the table being made, spelt as its definition spells it.
    static std::string definedColumn(const CreateTableStatement& s, const Name& name) {
        for (const ColumnDef& column : s.columns)
            if (sameName(column.name.text, name.text))
                return quotedName(column.name.text);
        return quotedName(name.text);
    }

    std::string createIndex(const CreateIndexStatement& s) {
        const ServerTable& table = knownTable(s.table);
        std::string out = s.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        // The index goes into its table's schema.
        out += quotedName(s.index.text) + " ON " + qualified(table) + " (";
        for (std::size_t i = 0; i < s.columns.size(); ++i) {
            const ServerColumn* found = findColumn(table.columns, s.columns[i].column.text);
            out += (i ? ", " : "") + quotedName(found ? found->name : s.columns[i].column.text) +
                   (s.columns[i].descending ? " DESC" : "");
        }
        return out + ")";
    }

    std::string drop(const DropStatement& s) const {
        if (s.index) // in its table's schema, or the database's own
            return "DROP INDEX " +
                   rackbook::storage::serverQualifiedName(
                       s.table.empty() ? names_.defaultSchema : knownTable(s.table).schema,
                       s.name.text);
        return "DROP TABLE " + tableName(s.name);
    }

    std::string alterTable(const AlterTableStatement& s) {
        const ServerTable& table = knownTable(s.table);
        std::string out = "ALTER TABLE " + qualified(table);
        if (s.action == AlterTableStatement::Action::DropColumn) {
            const ServerColumn* found = findColumn(table.columns, s.droppedColumn.text);
            return out + " DROP COLUMN " + quotedName(found ? found->name : s.droppedColumn.text);
        }
        return out + " ADD COLUMN " + columnDefinition(s.column, false);
    }

    // --- expressions -------------------------------------------------------

    // An expression where a condition is wanted: a number is true unless 0.
    std::string condition(const Expr& e) {
        Value v = value(e);
        return truth(v);
    }

    // An expression as written for the server. Some forms name an operand
    // more than once; a statement that grows past any sensible size that way
    // is refused before it takes the memory.
    Value value(const Expr& e) {
        Value v = valueOf(e);
        if (v.sql.size() > kLongestExpression)
            throw Failure{"54001", "The statement is too complex for a PostgreSQL server (its "
                                   "expressions would take more than " +
                                       std::to_string(kLongestExpressionMiB) + " MiB written out)"};
        return v;
    }

    Value valueOf(const Expr& e) {
        switch (e.kind) {
        case ExprKind::Null:
            return Value{"NULL", ServerType::Unknown, false, true};
        case ExprKind::Boolean:
            return Value{e.boolean ? "1" : "0", ServerType::Number, false, true};
        case ExprKind::Number:
            return Value{e.value, ServerType::Number, false, true};
        case ExprKind::Text: {
            Value v{textLiteral(e.value), ServerType::Text};
            v.literalText = true;
            v.text = e.value;
            return v;
        }
        case ExprKind::Date:
            return Value{"TIMESTAMP " + textLiteral(e.value), ServerType::Date, false, true};
        case ExprKind::Parameter:
            return Value{"$" + std::to_string(parameterNumbers_.at(e.offset))};
        case ExprKind::Column:
            return column(e);
        case ExprKind::AllColumns:
            return Value{"*"};
        case ExprKind::Unary:
            if (e.op == Op::Not)
                return Value{"(NOT " + condition(*e.operands[0]) + ")", ServerType::Boolean};
            {
                Value inner = value(*e.operands[0]);
                return Value{"(-" + numeric(inner) + ")", ServerType::Number, false,
                             inner.constant};
            }
        case ExprKind::Binary:
            return binary(e);
        case ExprKind::Logical: {
            std::string out;
            for (std::size_t i = 0; i < e.operands.size(); ++i)
                out += (i ? (e.op == Op::Or ? " OR " : " AND ") : "") + condition(*e.operands[i]);
            return Value{pad(out), ServerType::Boolean};
        }
        case ExprKind::Like:
            return like(e);
        case ExprKind::Between: {
            Value v = value(*e.operands[0]);
            Value low = value(*e.operands[1]);
            Value high = value(*e.operands[2]);
            std::string subject = v.sql;
            if (collation_.needsNoCase(v) && !(low.constant && high.constant))
                subject = pad(subject + " COLLATE " + noCase_);
            return Value{pad(subject + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + low.sql +
                             " AND " + high.sql),
                         ServerType::Boolean};
        }
        case ExprKind::In: {
            Value v = value(*e.operands[0]);
            std::string subject =
                collation_.needsNoCase(v) ? pad(v.sql + " COLLATE " + noCase_) : v.sql;
            std::string out = subject + (e.negated ? " NOT IN (" : " IN (");
            if (e.select) {
                out += select(*e.select, false).sql;
            } else {
                for (std::size_t i = 1; i < e.operands.size(); ++i)
                    out += (i > 1 ? ", " : "") + value(*e.operands[i]).sql;
            }
            return Value{pad(out + ")"), ServerType::Boolean};
        }
        case ExprKind::IsNull:
            return Value{pad(value(*e.operands[0]).sql + (e.negated ? " IS NOT NULL" : " IS NULL")),
                         ServerType::Boolean};
        case ExprKind::Exists:
            return Value{"EXISTS (" + select(*e.select, false).sql + ")", ServerType::Boolean};
        case ExprKind::Subquery: {
            Emitted inner = select(*e.select, false);
            Value v{"(" + inner.sql + ")"};
            if (inner.outputs.size() == 1) {
                v.type = inner.outputs[0].type;
                v.caseBlind = inner.outputs[0].caseBlind;
            }
            return v;
        }
        case ExprKind::Call:
            return call(e);
        case ExprKind::Paren: {
            Value inner = value(*e.operands[0]);
            inner.sql = pad(inner.sql);
            return inner;
        }
        }
        return {};
    }

    static bool isText(const Value& v) { return v.type == ServerType::Text; }
    static bool isDate(const Value& v) { return v.type == ServerType::Date; }

    Value binary(const Expr& e) {
        Value l = value(*e.operands[0]);
        Value r = value(*e.operands[1]);
        if (isComparison(e.op)) {
            static const std::map<Op, const char*> symbols = {
                {Op::Equal, " = "},   {Op::NotEqual, " <> "},  {Op::Less, " < "},
                {Op::Greater, " > "}, {Op::LessEqual, " <= "}, {Op::GreaterEqual, " >= "}};
            std::string right = r.sql;
            // Text compared without regard to case, unless a side is a column
            // that does so already (which keeps its index in use).
            if ((isText(l) || isText(r)) && !l.caseBlind && !r.caseBlind && !l.constant &&
                !r.constant && names_.hasNoCaseCollation &&
                (l.type == ServerType::Text || l.type == ServerType::Unknown) &&
                (r.type == ServerType::Text || r.type == ServerType::Unknown))
                right = pad(right + " COLLATE " + noCase_);
            if (l.type == ServerType::Boolean && r.type == ServerType::Number)
                return Value{pad(numeric(l) + symbols.at(e.op) + right), ServerType::Boolean};
            if (r.type == ServerType::Boolean && l.type == ServerType::Number)
                return Value{pad(l.sql + symbols.at(e.op) + numeric(r)), ServerType::Boolean};
            return Value{pad(l.sql + symbols.at(e.op) + right), ServerType::Boolean};
        }
        switch (e.op) {
        case Op::Concat:
            return Value{capped(concat(l, r)), ServerType::Text};
        case Op::Add:
            if (isText(l) && (isText(r) || r.type == ServerType::Unknown))
                return Value{capped(l.sql + " || " + r.sql), ServerType::Text};
            if (isText(r) && l.type == ServerType::Unknown)
                return Value{capped(l.sql + " || " + r.sql), ServerType::Text};
            if (isDate(l) && !isDate(r))
                return Value{pad(l.sql + " + " + numeric(r) + " * INTERVAL '1 day'"),
                             ServerType::Date};
            if (isDate(r) && !isDate(l))
                return Value{pad(r.sql + " + " + numeric(l) + " * INTERVAL '1 day'"),
                             ServerType::Date};
            return Value{pad(numeric(l) + " + " + numeric(r)), ServerType::Number};
        case Op::Subtract:
            if (isDate(l) && isDate(r))
                return Value{"CAST(EXTRACT(EPOCH FROM (" + l.sql + " - " + r.sql +
                                 ")) / 86400 AS double precision)",
                             ServerType::Number};
            if (isDate(l))
                return Value{pad(l.sql + " - " + numeric(r) + " * INTERVAL '1 day'"),
                             ServerType::Date};
            return Value{pad(numeric(l) + " - " + numeric(r)), ServerType::Number};
        case Op::Multiply:
            return Value{pad(numeric(l) + " * " + numeric(r)), ServerType::Number};
        case Op::Divide:
            return Value{"(CAST(" + numeric(l) + " AS double precision) / " + numeric(r) + ")",
                         ServerType::Number};
        case Op::IntDivide:
            return Value{"(" + wholeOf(l) + " / " + wholeOf(r) + ")", ServerType::Number};
        case Op::Mod:
            return Value{"mod(" + wholeOf(l) + ", " + wholeOf(r) + ")", ServerType::Number};
        case Op::Power:
            return Value{"power(" + numeric(l) + ", " + numeric(r) + ")", ServerType::Number};
        case Op::Xor:
            if (l.type == ServerType::Boolean || r.type == ServerType::Boolean)
                return Value{pad(truth(l) + " <> " + truth(r)), ServerType::Boolean};
            return Value{"(CAST(" + numeric(l) + " AS bigint) # CAST(" + numeric(r) +
                             " AS bigint))",
                         ServerType::Number};
        default:
            break;
        }
        return Value{pad(l.sql + " " + r.sql)};
    }

    // A value as & joins it: a condition as 1 or 0.
    static std::string concatenated(const Value& v) {
        return v.type == ServerType::Boolean ? asText(v) : v.sql;
    }

    // l & r: NULL joins as empty, but two NULLs give NULL. The shorter side
    // is written twice and the longer once (a form naming both twice would
    // double a chain of & at every step), and no sub-select, whose pull-up
    // would name them twice again in the plan.
    static std::string concat(const Value& l, const Value& r) {
        const std::string left = "CAST(" + concatenated(l) + " AS text)";
        const std::string right = "CAST(" + concatenated(r) + " AS text)";
        if (right.size() <= left.size())
            return "coalesce(" + left + " || coalesce(" + right + ", ''), " + right + ")";
        return "coalesce(coalesce(" + left + ", '') || " + right + ", " + left + ")";
    }

    Value like(const Expr& e) {
        Value subject = value(*e.operands[0]);
        const Expr& patternExpr = *e.operands[1];
        if (patternExpr.kind == ExprKind::Text)
            checkPatternLength(patternExpr.value);
        // A deterministic ICU collation: PostgreSQL takes no pattern under a
        // case-blind one; the comparison itself ignores case.
        const std::string text = searchable(subject);
        std::string out;
        if (patternExpr.kind == ExprKind::Text &&
            patternExpr.value.find('[') != std::string::npos) {
            out = text + " ~* " + textLiteral(likeRegex(patternExpr.value));
        } else if (patternExpr.kind == ExprKind::Text) {
            out = text + " ILIKE " + textLiteral(patternExpr.value) + " ESCAPE ''";
        } else {
            // A pattern known only when the statement runs: held to the same
            // length there.
            const std::string pattern = asText(value(patternExpr));
            out = text + " ILIKE (CASE WHEN char_length(" + pattern + ") > " +
                  std::to_string(kMaxLikePatternLength) + " THEN " +
                  runTimeError("22025", likePatternTooLong(), "text") + " ELSE " + pattern +
                  " END) ESCAPE ''";
        }
        return Value{pad(e.negated ? "NOT (" + out + ")" : out), ServerType::Boolean};
    }

    // --- functions ---------------------------------------------------------

    // A call as its server form (FunctionCatalog.h) writes it, from its
    // arguments as written for the server.
    Value call(const Expr& e) {
        const functions::AccessFunction& function = *e.function;
        // The arguments of an aggregate read every text of the group.
        struct Depth {
            int& depth;
            bool counted;
            ~Depth() {
                if (counted)
                    --depth;
            }
        } depth{aggregateDepth_, functions::isAggregate(function)};
        if (depth.counted)
            ++aggregateDepth_;
        std::vector<Value> args;
        for (const ExprPtr& operand : e.operands)
            args.push_back(value(*operand));
        if (!function.server)
            notOnServer(function.name);
        return function.server(Call{e, args, collation_});
    }

    const ServerNames& names_;
    const TypedStatement* types_;    // none: results are not range-checked
    const std::string noCase_;       // the case-blind collation, qualified
    const Collation collation_;      // ... and what compares with it
    const Name* creating_ = nullptr; // the table CREATE TABLE makes
    const Scope* scope_ = nullptr;
    std::map<std::size_t, int> parameterNumbers_; // offset of a ? -> its $n
    std::map<const TableRef*, std::string> subquerySql_;
    std::set<std::string> collatedColumns_; // "source.column" grouped COLLATE nocase
    bool inGroupBy_ = false;
    int aggregateDepth_ = 0;
    int subqueries_ = 0;
    bool usesNoCase_ = false;
    bool usesYesNo_ = false;
};

} // namespace

PostgresTranslation emitPostgres(const ast::Statement& statement, const ServerNames& names,
                                 const TypedStatement* types) {
    return Emitter(names, types).run(statement);
}

} // namespace mdblite
