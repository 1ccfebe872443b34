// Reading one Access SQL statement into its tree (AccessAst.h). A pure
// function of the text: no database, no state, time linear in the length of
// the statement (the nesting of expressions is bounded).
//
// Refused with 42000: more than one statement, comments, NUL bytes,
// unterminated texts, names or dates, an empty statement, a statement that
// does not begin with SELECT, INSERT, UPDATE, DELETE, CREATE, DROP or ALTER,
// an unknown function (named in the message), and any other syntax error.
// Refused with 22007: a #date# that does not exist in the calendar.
#pragma once

#include "AccessAst.h"

#include <string>
#include <string_view>

namespace mdblite {

struct ParseResult {
    bool ok = false;
    ast::Statement statement; // when ok
    std::string sqlstate;     // "42000" or "22007" when !ok
    std::string message;      // the cause, when !ok
};

ParseResult parseAccessSql(std::string_view accessSql);

} // namespace mdblite
