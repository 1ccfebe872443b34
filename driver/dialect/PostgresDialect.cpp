// The Access dialect for PostgreSQL: the statement read into its tree, then
// written for the server against its names; see PostgresDialect.h.
#include "PostgresDialect.h"

#include "AccessParser.h"
#include "PostgresEmitter.h"

namespace mdblite {

const char* const kNoCaseCollation = "nocase";
const char* const kCreateNoCaseCollation =
    "CREATE COLLATION IF NOT EXISTS nocase "
    "(provider = icu, locale = 'und-u-ks-level2', deterministic = false)";
const char* const kYesNoDomain = "yesno";
const char* const kCreateYesNoDomain =
    "DO $$BEGIN CREATE DOMAIN yesno AS smallint DEFAULT 0 NOT NULL; "
    "EXCEPTION WHEN duplicate_object THEN NULL; END$$";

PostgresTranslation translateAccessSqlForPostgres(std::string_view accessSql,
                                                  const ServerNames& names) {
    ParseResult parsed = parseAccessSql(accessSql);
    if (!parsed.ok) {
        PostgresTranslation refused;
        refused.sqlstate = std::move(parsed.sqlstate);
        refused.message = std::move(parsed.message);
        return refused;
    }
    return emitPostgres(parsed.statement, names);
}

} // namespace mdblite
