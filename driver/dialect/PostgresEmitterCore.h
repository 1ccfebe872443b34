// The emitter of PostgreSQL text from Access statement trees, shared by the
// files that make it up: PostgresEmitter.cpp (names, parameters, queries and
// changes of rows), PostgresSchema.cpp (tables and indexes) and
// PostgresExpressions.cpp (expressions and calls).  Private to the dialect.
#pragma once

#include "PostgresEmitter.h"
#include "PostgresLike.h"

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

namespace mdblite::pg_emit {

using namespace ast;
using namespace server;

inline bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lowerAscii(a) == lowerAscii(b);
}

inline std::string quotedName(std::string_view text) {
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

class Emitter {
public:
    Emitter(const ServerNames& names, const TypedStatement* types)
        : names_(names), types_(types),
          noCase_(rackbook::storage::serverQualifiedName(
              names.noCaseSchema.empty() ? names.defaultSchema : names.noCaseSchema,
              rackbook::storage::kNoCaseCollation)),
          collation_(names.hasNoCaseCollation, noCase_) {}

    PostgresTranslation run(const Statement& statement);

private:
    // The whole text as the server will read it: no NUL (PQexecParams would
    // end the statement there, and a server text cannot hold one), and no
    // longer than SQLite would take a translation.
    static void checkWritten(const std::string& sql);

    // A literal LIKE pattern held to the longest pattern here; one known only
    // when the statement runs is held there (like, runTimeError).
    static void checkPatternLength(const std::string& pattern);

    // --- names -------------------------------------------------------------

    const ServerTable* findTable(const Name& name) const;

    // A table the database has; any other name is refused here, so that a
    // statement reaches no table of the server's own catalog.
    const ServerTable& knownTable(const Name& name) const;

    static std::string qualified(const ServerTable& table);

    std::string tableName(const Name& name) const { return qualified(knownTable(name)); }

    static const ServerColumn* findColumn(const std::vector<ServerColumn>& columns,
                                          const std::string& name);

    Source tableSource(const Name& table, const Name& alias) const;

    // A column of the scope (or of those around it), by its qualifier and name.
    Value column(const Expr& e) const;

    // --- parameters --------------------------------------------------------

    void collectParameters(const Expr& e);

    void collectParameters(const Select& s);

    // The ? marks numbered in the order they stand in the statement, whatever
    // order the PostgreSQL text puts them in.
    void numberParameters(const Statement& s);

    // --- statements --------------------------------------------------------

    std::string statement(const Statement& s);

    struct Emitted {
        std::string sql;
        std::vector<ServerColumn> outputs; // the result's columns, for a derived table
    };

    // Collects the sources of a FROM element into `scope` (a sub-select is
    // written now, in the scope around it) and keeps their SQL.
    void collectSources(const TableRef& ref, Scope& scope);

    std::string tableRef(const TableRef& ref);

    // The name of a select item's result column when it has none of its own.
    // A result that Access types Currency or Decimal, worked out by the
    // statement: the value when it lies within Access's range, else the
    // overflow (22003) that Access gives. A column read as it is needs none.
    std::string withinExactRange(const Expr& e, const std::string& sql) const;

    static std::string itemName(const SelectItem& item, const Value& value);

    Emitted select(const Select& s, bool outermost);

    std::string qualifierOf(const Name& qualifier) const;

    // The position of the select item an ORDER BY or GROUP BY term names
    // (a number as written, an alias, or the same expression), from 1; 0 when
    // none.
    std::size_t itemPosition(const Expr& e, const Select& s,
                             const std::vector<std::string>& itemSql,
                             const std::string& termSql) const;

    bool isAliasOnly(const Expr& e, const Select& s) const;

    std::string orderTerm(const Expr& e, const Select& s, const std::vector<std::string>& itemSql);

    std::string groupTerm(const Expr& e, const Select& s, const std::vector<std::string>& itemSql);

    // The columns of a target table, in a scope of its own.
    Scope targetScope(const Name& table, const Name& alias) const;

    std::string insert(const InsertStatement& s);

    // A value stored into `target`: a Yes/No column holds No for NULL.
    std::string assigned(const Expr& e, const ServerColumn* target);

    std::string update(const UpdateStatement& s);

    std::string remove(const DeleteStatement& s);

    // The server type of a column that a CREATE TABLE makes (storage/ServerTypes.h).
    std::string columnType(const ColumnDef& column);

    std::string columnDefinition(const ColumnDef& column, bool inTablePrimaryKey);

    // The table a key refers to: one the database has, or the one being made.
    std::string reference(const ForeignKey& key) const;

    std::string createTable(const CreateTableStatement& s);

    // A column of the table being made, spelt as its definition spells it.
    static std::string definedColumn(const CreateTableStatement& s, const Name& name);

    std::string createIndex(const CreateIndexStatement& s);

    std::string drop(const DropStatement& s) const;

    std::string alterTable(const AlterTableStatement& s);

    // --- expressions -------------------------------------------------------

    // An expression where a condition is wanted: a number is true unless 0.
    std::string condition(const Expr& e);

    // An expression as written for the server. Some forms name an operand
    // more than once; a statement that grows past any sensible size that way
    // is refused before it takes the memory.
    Value value(const Expr& e);

    Value valueOf(const Expr& e);

    static bool isText(const Value& v) { return v.type == ServerType::Text; }
    static bool isDate(const Value& v) { return v.type == ServerType::Date; }

    Value binary(const Expr& e);

    // A value as & joins it: a condition as 1 or 0.
    static std::string concatenated(const Value& v);

    // l & r: NULL joins as empty, but two NULLs give NULL. The shorter side
    // is written twice and the longer once (a form naming both twice would
    // double a chain of & at every step), and no sub-select, whose pull-up
    // would name them twice again in the plan.
    static std::string concat(const Value& l, const Value& r);

    Value like(const Expr& e);

    // --- functions ---------------------------------------------------------

    // A call as its server form (FunctionCatalog.h) writes it, from its
    // arguments as written for the server.
    Value call(const Expr& e);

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

} // namespace mdblite::pg_emit
