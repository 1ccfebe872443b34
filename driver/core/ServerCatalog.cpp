// The catalogue queries and session settings of the PostgreSQL backend, and
// the reading of the names they answer; see ServerCatalog.h.
#include "ServerCatalog.h"

#include "ConnectionSettings.h"
#include "Limits.h"
#include "ServerSql.h"
#include "ServerTypes.h"
#include "StockHistory.h"

#include <cstdlib>

namespace mdblite {

namespace {

// The Access type a server column reads back as (storage's declaration of
// it); numeric(19,4), what CURRENCY makes, is a Currency.
ValueType accessTypeOfServerColumn(const std::string& typeName, const std::string& baseName,
                                   int typmod) {
    const std::string declared = rackbook::storage::accessDeclaredType(typeName, baseName, typmod);
    ValueType type = typeOfDeclaration(declared);
    if (type.type == functions::AccessType::Decimal && type.precision == kCurrencyPrecision &&
        type.scale == kCurrencyScale)
        return typeOfDeclaration("CURRENCY");
    return type;
}

// What a column of PostgreSQL's type category holds, for the translation.
ServerType typeOfCategory(char category) {
    switch (category) {
    case 'S': // strings
        return ServerType::Text;
    case 'N': // numbers
        return ServerType::Number;
    case 'D': // dates and times
        return ServerType::Date;
    case 'B':
        return ServerType::Boolean;
    default:
        return ServerType::Unknown;
    }
}

} // namespace

// Session settings: dates written 'YYYY-MM-DD HH:MM:SS' as the file holds them
// and read month first (12/21/2008) as Access reads them in English, numbers
// with the 15 digits Access shows, backslashes in texts taken literally, a
// writer that waits for another's lock as long as on a file before it gives
// up (55P03, reported as HYT00), and the writer named in the history of
// StockTable (the parameter $1; see StockHistory.h). Set with set_config, so
// that the name goes as a value, never as SQL text.
const std::string kSessionSettings =
    "SELECT pg_catalog.set_config('DateStyle', 'ISO, MDY', false), "
    "pg_catalog.set_config('IntervalStyle', 'postgres', false), "
    "pg_catalog.set_config('extra_float_digits', '0', false), "
    "pg_catalog.set_config('standard_conforming_strings', 'on', false), "
    "pg_catalog.set_config('lock_timeout', '" +
    std::to_string(rackbook::storage::kBusyTimeoutMs) +
    "', false), "
    "pg_catalog.set_config('" +
    std::string(history::kWhoSetting) + "', $1, false)";

const std::string kSetSearchPath = std::string("SELECT pg_catalog.set_config('search_path', '") +
                                   rackbook::storage::kServerSearchPath + "', false)";

// The schema list of the queries below: the role's own at connect, a
// parameter later.
const std::string kSchemasAtConnect =
    std::string("ARRAY(") + rackbook::storage::kServerSchemasQuery + ")::text[]";
const char* const kSchemasParameter = "$1::text[]";

// The relations of the database's own schemas (tables, views, ...) that a
// statement may name: of two with one name, the one in the earlier schema.
// `schemas` is one of the two lists above.
std::string ownRelations(const std::string& schemas) {
    return "c.relkind IN ('r', 'v', 'm', 'p', 'f') AND n.nspname = ANY (" + schemas +
           ") AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class c2 "
           "JOIN pg_catalog.pg_namespace n2 ON n2.oid = c2.relnamespace "
           "WHERE c2.relname = c.relname AND c2.relkind IN ('r', 'v', 'm', 'p', 'f') "
           "AND pg_catalog.array_position(" +
           schemas + ", n2.nspname::text) < pg_catalog.array_position(" + schemas +
           ", n.nspname::text))";
}

// Tables and views that statements may name, with their schema and what their
// columns hold: the type (of a domain, its base type), the case-blind
// collation, the Yes/No domain.
std::string namesQuery(const std::string& schemas) {
    return "SELECT c.oid, c.relname, a.attnum, a.attname, a.attnotnull, "
           "  t.typtype = 'd' AND t.typname = 'yesno', "
           "  CASE WHEN t.typtype = 'd' THEN b.typcategory ELSE t.typcategory END, "
           "  co.collname IS NOT NULL AND co.collname = 'nocase', n.nspname, "
           "  t.typname, COALESCE(b.typname, t.typname), "
           "  CASE WHEN t.typtype = 'd' THEN t.typtypmod ELSE a.atttypmod END "
           "FROM pg_catalog.pg_class c "
           "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
           "LEFT JOIN pg_catalog.pg_attribute a "
           "  ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
           "LEFT JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
           "LEFT JOIN pg_catalog.pg_type b ON b.oid = t.typbasetype "
           "LEFT JOIN pg_catalog.pg_collation co ON co.oid = a.attcollation "
           "WHERE " +
           ownRelations(schemas) + " ORDER BY c.relname COLLATE \"C\", c.oid, a.attnum";
}

// The columns of the database's own tables and views, for SQLColumns.
const std::string kColumnsQuery =
    "SELECT c.relname, a.attname, "
    "  CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE a.atttypid END, "
    "  CASE WHEN t.typtype = 'd' THEN t.typtypmod ELSE a.atttypmod END, "
    "  a.attnotnull, pg_catalog.pg_get_expr(d.adbin, d.adrelid), "
    "  t.typtype = 'd' AND t.typname = 'yesno' "
    "FROM pg_catalog.pg_class c "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "JOIN pg_catalog.pg_attribute a "
    "  ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
    "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
    "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
    "WHERE " +
    ownRelations(kSchemasParameter) + " ORDER BY c.relname COLLATE \"C\", c.oid, a.attnum";

// The database's own tables and views, for SQLTables.
const std::string kTablesQuery =
    "SELECT c.relname, CASE WHEN c.relkind IN ('v', 'm') THEN 'VIEW' ELSE 'TABLE' END "
    "FROM pg_catalog.pg_class c "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE " +
    ownRelations(kSchemasParameter);

void readServerTables(const PGresult* result, std::map<unsigned, TableNames>& tables) {
    for (int row = 0; row < PQntuples(result); ++row) {
        const auto oid =
            static_cast<unsigned>(std::strtoul(PQgetvalue(result, row, 0), nullptr, 10));
        TableNames& table = tables[oid];
        table.oid = oid;
        table.name = PQgetvalue(result, row, 1);
        table.schema = PQgetvalue(result, row, 8);
        if (PQgetisnull(result, row, 2))
            continue; // a table without columns
        ServerColumn column;
        column.name = PQgetvalue(result, row, 3);
        column.yesNo = PQgetvalue(result, row, 5)[0] == 't';
        column.type = typeOfCategory(PQgetvalue(result, row, 6)[0]);
        column.caseBlind = PQgetvalue(result, row, 7)[0] == 't';
        column.access =
            accessTypeOfServerColumn(PQgetvalue(result, row, 9), PQgetvalue(result, row, 10),
                                     std::atoi(PQgetvalue(result, row, 11)));
        table.numbers.push_back(std::atoi(PQgetvalue(result, row, 2)));
        table.columns.push_back(std::move(column));
        table.notNull.push_back(PQgetvalue(result, row, 4)[0] == 't');
    }
}

} // namespace mdblite
