// The SQLite functions through which the translator reaches the exact
// numbers a file keeps (StoredNumber.h) and keeps Access's limits on them:
//   mdb_exact(stored, kind, precision, scale)  a stored integer or blob as its value
//   mdb_store(value, kind, precision, scale)   a value in the stored form, rounded
//                                              half to even to the scale; 22003 past
//                                              the column's digits or Currency's range
//   mdb_currency(value)                        a Currency result: 4 digits after the
//                                              point, 22003 past Currency's range
//   mdb_decimal(value)                         a Decimal result: 28 digits, 22003 past
//   mdb_compare(a, b)                          -1, 0 or 1 as Access compares a and b
//                                              (exact for numbers; NULL with a NULL)
// `kind` is 1 for CURRENCY_INT64, 2 for DECIMAL_INT64, 3 for DECIMAL_BLOB128.
#pragma once

#include "AccessOperators.h"

#include <vector>

namespace mdblite {

enum ExactKind : int { kExactCurrency = 1, kExactScaled = 2, kExactBlob = 3 };

const std::vector<SqliteOperator>& exactOperators();

} // namespace mdblite
