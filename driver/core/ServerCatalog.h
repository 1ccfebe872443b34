// What the PostgreSQL backend asks a server's catalogue, and how it sets up
// a session: the statements' texts, and the reading of the tables and
// columns a statement may name from the names query's rows.
#pragma once

#include "PostgresDialect.h"

#include <libpq-fe.h>

#include <map>
#include <string>
#include <vector>

namespace mdblite {

// The session's settings in one SELECT of set_config calls, the writer's
// name for the history as its parameter $1.
extern const std::string kSessionSettings;

// Confines the session's search path to the catalog (and pg_temp).
extern const std::string kSetSearchPath;

// The schema list of the queries below: the role's own at connect, or the
// parameter $1 (a text[]) later.
extern const std::string kSchemasAtConnect;
extern const char* const kSchemasParameter;

// The database's own relations, with their columns and what these hold
// (one row per column, ordered by table), from the schemas `schemas` names
// (one of the two lists above); read by readServerTables.
std::string namesQuery(const std::string& schemas);

// The columns of the database's own tables and views, for SQLColumns ($1:
// the schemas).
extern const std::string kColumnsQuery;

// The database's own tables and views, for SQLTables ($1: the schemas).
extern const std::string kTablesQuery;

// A table or view as the names query gives it.
struct TableNames {
    unsigned oid = 0;
    std::string name;
    std::string schema;
    std::vector<int> numbers; // of the columns, as PostgreSQL numbers them
    std::vector<ServerColumn> columns;
    std::vector<bool> notNull;
};

// The names query's rows, by table oid, added to `tables`.
void readServerTables(const PGresult* result, std::map<unsigned, TableNames>& tables);

} // namespace mdblite
