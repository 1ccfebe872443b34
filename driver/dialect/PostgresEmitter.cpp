// PostgreSQL SQL from Access statement trees; see PostgresEmitter.h.  The
// emitter's names, parameters, queries and changes of rows.
#include "PostgresEmitterCore.h"

namespace mdblite::pg_emit {

PostgresTranslation Emitter::run(const Statement& statement) {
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

void Emitter::checkWritten(const std::string& sql) {
    if (sql.find('\0') != std::string::npos)
        throw Failure{"22P05", "A text on a PostgreSQL server cannot hold the character NUL "
                               "(byte 0x00)"};
    if (sql.size() > kMaxTranslatedBytes)
        throw Failure{"42000", "The statement is too long (more than " +
                                   std::to_string(kMaxTranslatedBytes) +
                                   " bytes written for the server)"};
}

void Emitter::checkPatternLength(const std::string& pattern) {
    if (pattern.size() > kMaxLikePatternLength &&
        text::characterCount(pattern) > kMaxLikePatternLength)
        throw Failure{"22025", likePatternTooLong()};
}

const ServerTable* Emitter::findTable(const Name& name) const {
    const ServerTable* caseVariant = nullptr;
    for (const ServerTable& table : names_.tables) {
        if (table.name == name.text)
            return &table;
        if (!caseVariant && sameName(table.name, name.text))
            caseVariant = &table;
    }
    return caseVariant;
}

const ServerTable& Emitter::knownTable(const Name& name) const {
    if (const ServerTable* table = findTable(name))
        return *table;
    throw Failure{"42S02", "The table '" + excerpt(name.text) + "' does not exist"};
}

std::string Emitter::qualified(const ServerTable& table) {
    return rackbook::storage::serverQualifiedName(table.schema, table.name);
}

const ServerColumn* Emitter::findColumn(const std::vector<ServerColumn>& columns,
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

Source Emitter::tableSource(const Name& table, const Name& alias) const {
    const ServerTable& found = knownTable(table);
    Source source;
    source.name = alias.empty() ? table.text : alias.text;
    source.emitted = alias.empty() ? qualified(found) : quotedName(alias.text);
    source.columns = found.columns;
    return source;
}

Value Emitter::column(const Expr& e) const {
    for (const Scope* scope = scope_; scope; scope = scope->outer) {
        for (const Source& source : scope->sources) {
            if (!e.qualifier.empty() && !sameName(source.name, e.qualifier.text))
                continue;
            if (const ServerColumn* found = findColumn(source.columns, e.name.text)) {
                Value v;
                v.sql = (e.qualifier.empty() ? "" : source.emitted + ".") + quotedName(found->name);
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

void Emitter::collectParameters(const Expr& e) {
    if (e.kind == ExprKind::Parameter)
        parameterNumbers_[e.offset] = 0;
    for (const ExprPtr& operand : e.operands)
        collectParameters(*operand);
    if (e.select)
        collectParameters(*e.select);
}

void Emitter::collectParameters(const Select& s) {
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

void Emitter::numberParameters(const Statement& s) {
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

std::string Emitter::statement(const Statement& s) {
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

void Emitter::collectSources(const TableRef& ref, Scope& scope) {
    switch (ref.kind) {
    case TableRef::Kind::Table:
        scope.sources.push_back(tableSource(ref.table, ref.alias));
        break;
    case TableRef::Kind::Subquery: {
        Emitted inner = select(*ref.select, false);
        Source source;
        // PostgreSQL wants a name for every sub-select in FROM.
        source.name =
            ref.alias.empty() ? "mdb_subquery_" + std::to_string(++subqueries_) : ref.alias.text;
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

std::string Emitter::tableRef(const TableRef& ref) {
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

std::string Emitter::withinExactRange(const Expr& e, const std::string& sql) const {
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

std::string Emitter::itemName(const SelectItem& item, const Value& value) {
    if (!item.alias.empty())
        return item.alias.text;
    if (item.expr->kind == ExprKind::Column)
        return value.column;
    return std::string(item.expr->source);
}

Emitter::Emitted Emitter::select(const Select& s, bool outermost) {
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
            if (found && (term->qualifier.empty() || sameName(source.name, term->qualifier.text))) {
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
            out += item.expr->qualifier.empty() ? "*" : qualifierOf(item.expr->qualifier) + ".*";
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
        out += std::string(part.all ? " UNION ALL " : " UNION ") + select(*part.select, false).sql;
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

std::string Emitter::qualifierOf(const Name& qualifier) const {
    for (const Source& source : scope_->sources)
        if (sameName(source.name, qualifier.text))
            return source.emitted;
    throw Failure{"42S02", "The table '" + excerpt(qualifier.text) +
                               "' is not in the statement's FROM list"};
}

std::size_t Emitter::itemPosition(const Expr& e, const Select& s,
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

bool Emitter::isAliasOnly(const Expr& e, const Select& s) const {
    if (e.kind != ExprKind::Column || !e.qualifier.empty())
        return false;
    for (const Source& source : scope_->sources)
        if (findColumn(source.columns, e.name.text))
            return false;
    return std::any_of(s.items.begin(), s.items.end(), [&](const SelectItem& item) {
        return !item.alias.empty() && sameName(item.alias.text, e.name.text);
    });
}

std::string Emitter::orderTerm(const Expr& e, const Select& s,
                               const std::vector<std::string>& itemSql) {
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

std::string Emitter::groupTerm(const Expr& e, const Select& s,
                               const std::vector<std::string>& itemSql) {
    if (e.kind == ExprKind::Number || isAliasOnly(e, s)) {
        if (std::size_t position = itemPosition(e, s, itemSql, {}))
            return std::to_string(position);
    }
    Value v = value(e);
    return collation_.needsNoCase(v) ? v.sql + " COLLATE " + noCase_ : v.sql;
}

Scope Emitter::targetScope(const Name& table, const Name& alias) const {
    Scope scope;
    scope.sources.push_back(tableSource(table, alias));
    return scope;
}

std::string Emitter::insert(const InsertStatement& s) {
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

std::string Emitter::assigned(const Expr& e, const ServerColumn* target) {
    Value v = value(e);
    if (target && target->yesNo)
        return "COALESCE(" + numeric(v) + ", 0)";
    return v.sql;
}

std::string Emitter::update(const UpdateStatement& s) {
    Scope scope = targetScope(s.table, s.alias);
    const EnteredScope entered(scope_, scope);
    std::string out = "UPDATE " + tableName(s.table);
    if (!s.alias.empty())
        out += " AS " + quotedName(s.alias.text);
    out += " SET ";
    for (std::size_t i = 0; i < s.assignments.size(); ++i) {
        const ServerColumn* target =
            findColumn(scope.sources[0].columns, s.assignments[i].column.text);
        out += (i ? ", " : "") + quotedName(target ? target->name : s.assignments[i].column.text) +
               " = " + assigned(*s.assignments[i].value, target);
    }
    if (s.where)
        out += " WHERE " + condition(*s.where);
    return out;
}

std::string Emitter::remove(const DeleteStatement& s) {
    Scope scope = targetScope(s.table, s.alias);
    const EnteredScope entered(scope_, scope);
    std::string out = "DELETE FROM " + tableName(s.table);
    if (!s.alias.empty())
        out += " AS " + quotedName(s.alias.text);
    if (s.where)
        out += " WHERE " + condition(*s.where);
    return out;
}

} // namespace mdblite::pg_emit

namespace mdblite {

PostgresTranslation emitPostgres(const ast::Statement& statement, const ServerNames& names,
                                 const TypedStatement* types) {
    return pg_emit::Emitter(names, types).run(statement);
}

} // namespace mdblite
