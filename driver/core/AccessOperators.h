// The operators of Access SQL, and LIKE, as SQLite functions: the translator
// writes a & b as mdb_concat(a, b), a + b as mdb_add(a, b), a LIKE p as
// mdb_like(p, a) and so on (see SqliteEmitter.h), and these compute what
// Access computes: texts join, a date moves by days, \ and Mod round both
// sides to whole numbers first, arithmetic on numbers with fractions is exact
// on their shortest decimal forms (Decimal.h), and LIKE takes Access's
// patterns (% _ [a-z] [!a-z]) without regard to case. Errors as the Access
// functions raise them (SqliteValues.h).
#pragma once

#include "FunctionCatalog.h"

#include <vector>

namespace mdblite {

struct SqliteOperator {
    const char* name; // the SQLite function, mdb_<operator>
    functions::SqliteBody body;
    // Arithmetic whose Access type is Currency or Decimal (mdb_add_exact, ...):
    // the result stays exact to all its digits. Otherwise a result of more
    // than 15 significant digits is the Double Access gives.
    bool exact;
};

// Every operator, registered with the Access functions (AccessFunctions.h).
const std::vector<SqliteOperator>& accessOperators();

} // namespace mdblite
