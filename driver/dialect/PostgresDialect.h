// The Access SQL dialect translated for a PostgreSQL database. The statement
// is first checked and translated as for SQLite (AccessDialect.h: dates,
// [names], "texts", TOP, DELETE *, one statement only), then written in
// PostgreSQL's terms:
//
//   names         -> "Name" as the database spells it: Access resolves names
//                    without regard to case, PostgreSQL keeps quoted names
//                    exact and folds bare ones to lower case, so every name
//                    the database knows is written quoted, as it is stored;
//                    a name it does not know (an alias, a new column) is
//                    quoted as written, unless it is one of the server's key
//                    words or type names
//   x LIKE p      -> CAST(x AS text) COLLATE "und-x-icu" ILIKE p ESCAPE ''
//                    (case-blind over all of Unicode, no escape character as
//                    in Access; PostgreSQL refuses LIKE under the case-blind
//                    collation of the columns themselves)
//   ?             -> $1, $2, ...
//   column types  -> TEXT -> varchar, TEXT(n) -> varchar(n), MEMO -> text
//                    (all COLLATE nocase), DATETIME -> timestamp(0), LONG ->
//                    integer, DOUBLE -> double precision, YESNO -> yesno, ...
//
// A pure function of the statement text and the names: no connection.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mdblite {

// The case-blind collation of text columns made for Rackbook on a server:
// created by the database tool (and by the driver before it makes a text
// column) as
//   CREATE COLLATION nocase (provider = icu, locale = 'und-u-ks-level2',
//                            deterministic = false)
// so that =, IN, ORDER BY, DISTINCT, GROUP BY, MIN/MAX and unique keys ignore
// case (not accents), as Access does, and indexes serve them.
extern const char* const kNoCaseCollation;       // "nocase"
extern const char* const kCreateNoCaseCollation; // CREATE COLLATION IF NOT EXISTS ...

// The type of Yes/No columns on a server: a domain over smallint holding 1
// and 0, as a file holds them (so that comparisons with numbers and TRUE and
// FALSE work alike), No unless given, never NULL; the driver describes it as
// SQL_BIT:
//   CREATE DOMAIN yesno AS smallint DEFAULT 0 NOT NULL
extern const char* const kYesNoDomain;       // "yesno"
extern const char* const kCreateYesNoDomain; // made unless it exists

// The tables (and views) that statements may name, with their columns, as the
// database spells them.
struct ServerTable {
    std::string name;
    std::vector<std::string> columns;
};

struct ServerNames {
    std::vector<ServerTable> tables;
    // The server's key words (pg_get_keywords), in lower case: a bare word
    // that is neither a known name nor one of these is a name the statement
    // gives (an alias, a new table or column) and keeps its spelling.
    std::set<std::string> keywords;
};

struct PostgresTranslation {
    bool ok = false;
    std::string sql;                  // PostgreSQL SQL when ok
    std::string sqlstate;             // when !ok
    std::string message;              // cause, when !ok
    int parameters = 0;               // $1 .. $n
    bool changesSchema = false;       // CREATE, DROP or ALTER: the names change
    bool usesNoCaseCollation = false; // makes a text column COLLATE nocase
    bool usesYesNoDomain = false;     // makes a yesno column
};

PostgresTranslation translateAccessSqlForPostgres(std::string_view accessSql,
                                                  const ServerNames& names);

} // namespace mdblite
