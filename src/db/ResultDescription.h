// What a result set says of its own columns (SQLDescribeCol): their names,
// and how their values are compared and written back (db/StoredRecord.h).
// A data step that reads "SELECT *" learns the table's columns from it.
#pragma once

#include "db/StoredRecord.h"

#include "db/Odbc.h"

#include <string>
#include <vector>

struct ResultDescription {
    std::vector<std::string> names;
    std::vector<ValueKind> kinds;
};

// Columns 1..count of the executed statement's result.  A column the driver
// does not describe has an empty name and the kind Other.
ResultDescription describeResult(SQLHSTMT statement, int count);

// The kind of an ODBC SQL data type (SQL_VARCHAR -> Text, SQL_TYPE_TIMESTAMP
// -> Date, SQL_DOUBLE -> Number, SQL_BIT -> YesNo, SQL_LONGVARBINARY ->
// Other, ...).
ValueKind kindOfSqlType(SQLSMALLINT type);
