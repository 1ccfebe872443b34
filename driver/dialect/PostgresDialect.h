// The Access SQL dialect for a PostgreSQL database: the statement is read
// into its tree by AccessParser (the same as for a file: dates, names, texts,
// one statement only, the same refusals), then PostgresEmitter writes the tree
// in PostgreSQL's terms, resolving names against the database's own.
//
// A pure function of the statement text and the names: no connection.
#pragma once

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

// What a column holds, as far as the translation needs to know: PostgreSQL
// wants operands of the same kind where Access converts.
enum class ServerType { Unknown, Text, Number, Date, Boolean };

struct ServerColumn {
    std::string name; // as the database spells it
    ServerType type = ServerType::Unknown;
    bool caseBlind = false; // COLLATE nocase
    bool yesNo = false;     // of the yesno domain
};

// The tables (and views) that statements may name, with their columns.
struct ServerTable {
    std::string name;
    std::vector<ServerColumn> columns;
};

struct ServerNames {
    std::vector<ServerTable> tables;
    bool hasNoCaseCollation = false; // the collation nocase is there to compare with
};

struct PostgresTranslation {
    bool ok = false;
    std::string sql;                  // PostgreSQL SQL when ok
    std::string sqlstate;             // when !ok
    std::string message;              // cause, when !ok
    int parameters = 0;               // $1 .. $n, numbered in the order of the ? marks
    bool changesSchema = false;       // CREATE, DROP or ALTER: the names change
    bool usesNoCaseCollation = false; // makes a text column COLLATE nocase
    bool usesYesNoDomain = false;     // makes a yesno column
};

PostgresTranslation translateAccessSqlForPostgres(std::string_view accessSql,
                                                  const ServerNames& names);

} // namespace mdblite
