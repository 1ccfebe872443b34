// The Access SQL dialect that mdblite accepts, translated into the SQLite SQL
// that runs it: AccessParser reads the statement into a tree, SqliteEmitter
// writes the tree as SQLite SQL. A pure function of the statement text: no
// database, no state, time linear in the length of the text.
//
// Refused with 42000: more than one statement, comments, unterminated texts,
// names or dates, an empty statement, any statement that does not begin with
// SELECT, INSERT, UPDATE, DELETE, CREATE, DROP or ALTER (so nothing reaches
// SQLite that could attach or write other files), unknown functions and other
// syntax errors; with 22007 a #date# that does not exist; with HYC00 a column
// type that SQLite cannot hold as declared. See AccessParser.h and
// SqliteEmitter.h for what is accepted and how it is written.
#pragma once
#include "ResultTypes.h"

#include <string>
#include <string_view>

namespace mdblite {

struct Translation {
    bool ok = false;
    std::string sql;                  // SQLite SQL when ok
    bool usesAccessFunctions = false; // the SQL calls the driver's mdb_* functions
    std::string sqlstate;             // e.g. "22007", "42000" when !ok
    std::string message;              // cause, when !ok
    StatementTypes types;             // the result columns' Access types, when ok
};

// Translates one Access-dialect statement into SQLite SQL. Refuses more than one statement.
// Runs in time linear in the length of the text. The result columns' types
// come from `types` (the tables' columns and the bound parameters); without
// it, what the statement alone tells.
Translation translateAccessSql(std::string_view accessSql, const TypeContext& types = {});

} // namespace mdblite
