// The Access SQL dialect for a PostgreSQL database: the statement is read
// into its tree by AccessParser (the same as for a file: dates, names, texts,
// one statement only, the same refusals), then PostgresEmitter writes the tree
// in PostgreSQL's terms, resolving names against the database's own.
//
// A pure function of the statement text and the names: no connection.
#pragma once

#include "ResultTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace mdblite {

// What a column holds, as far as the translation needs to know: PostgreSQL
// wants operands of the same kind where Access converts.
enum class ServerType { Unknown, Text, Number, Date, Boolean };

struct ServerColumn {
    std::string name; // as the database spells it
    ServerType type = ServerType::Unknown;
    bool caseBlind = false; // COLLATE nocase
    bool yesNo = false;     // of the yesno domain
    ValueType access;       // the Access type it reads back as
};

// The tables (and views) that statements may name, with their columns.
struct ServerTable {
    std::string name;
    std::vector<ServerColumn> columns;
    std::string schema; // where it lives: every name written is qualified with it
};

// The database as a statement may see it: its own tables and views (those of
// the schemas its role finds, in their order), and where the case-blind
// collation and the Yes/No domain that columns made for Rackbook use live
// (see ServerSql.h). A statement names nothing else: a
// table of the server's own catalog, another schema or a function beyond the
// Access dialect is refused before the server sees it.
struct ServerNames {
    std::vector<ServerTable> tables;
    bool hasNoCaseCollation = false; // the collation nocase is there to compare with
    std::string defaultSchema;       // where a new table (and the collation and domain) goes
    std::string noCaseSchema;        // where the collation nocase is; empty: not there yet
    std::string yesNoSchema;         // where the domain yesno is; empty: not there yet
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
    StatementTypes types;             // the result columns' Access types, when ok
};

// Limits that only the running statement can check (a value's length, a
// pattern from a parameter) make the server fail with an error whose text
// carries the ODBC state and message: runTimeErrorText writes that text,
// readRunTimeError finds it in the server's message (false when it holds
// none). The message holds no double quote.
std::string runTimeErrorText(const std::string& sqlstate, const std::string& message);
bool readRunTimeError(const std::string& serverMessage, std::string& sqlstate,
                      std::string& message);

// `parameters`: the Access types of the bound parameters, by position (the
// result columns' types may follow them).
PostgresTranslation translateAccessSqlForPostgres(std::string_view accessSql,
                                                  const ServerNames& names,
                                                  const std::vector<ValueType>& parameters = {});

} // namespace mdblite
