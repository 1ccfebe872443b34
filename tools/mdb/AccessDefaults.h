// The properties of Access columns that a new column keeps besides its type:
// Required as NOT NULL, and the default value where its DefaultValue
// expression is a plain literal that a new database can keep as its DEFAULT
// (a number, a quoted text, a #date#, True/False, Now() and Date()) rather
// than an expression only Access evaluates.  Pure.
#pragma once

#include "mdb/AccessTypes.h"
#include "schema/Schema.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rackbook {

struct CarriedDefault {
    // The column's default; nothing when it has none or it cannot be kept.
    std::optional<ColumnDefault> value;
    // True when the column has a default (not Null) that cannot be kept: an
    // expression, or a literal that does not suit the column.
    bool leftOut = false;
};

// Reads the DefaultValue `expression` of an Access column for a column of
// `kind`: "0", "-1.5", "=0" for numbers (whole ones only for whole-number
// columns), "\"abc\"" or "'abc'" for texts (a number too), "#12/31/2020#",
// "#2020-12-31 10:30:00#", "Now()" and "Date()" for dates, True/False,
// Yes/No, On/Off and numbers for Yes/No; empty or Null is no default.
CarriedDefault readAccessDefault(const std::string& expression, ColumnKind kind);

// The new table's column for the Access column `source` carried as
// `carried` (supported): its name, type and kind, its default (as
// readAccessDefault reads it), and NOT NULL where Access requires a value
// and `emptyRequired` (the records that leave it empty all the same) is 0.
Column carriedColumnOf(const AccessColumn& source, const CarriedType& carried,
                       std::uint64_t emptyRequired);

} // namespace rackbook
