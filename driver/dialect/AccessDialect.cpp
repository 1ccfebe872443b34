// Translation of one Access-dialect statement into SQLite SQL: parse, then
// emit; see AccessDialect.h.
#include "AccessDialect.h"

#include "AccessParser.h"
#include "SqliteEmitter.h"

namespace mdblite {

Translation translateAccessSql(std::string_view accessSql, const TypeContext& types) {
    Translation t;
    ParseResult parsed = parseAccessSql(accessSql);
    if (!parsed.ok) {
        t.sqlstate = std::move(parsed.sqlstate);
        t.message = std::move(parsed.message);
        return t;
    }
    const TypedStatement typed = typeStatement(parsed.statement, types);
    SqliteEmission emitted = emitSqlite(parsed.statement, &typed, types.columns);
    if (!emitted.ok) {
        t.sqlstate = std::move(emitted.sqlstate);
        t.message = std::move(emitted.message);
        return t;
    }
    t.ok = true;
    t.sql = std::move(emitted.sql);
    t.usesAccessFunctions = emitted.usesAccessFunctions;
    t.types = typed.result;
    return t;
}

} // namespace mdblite
