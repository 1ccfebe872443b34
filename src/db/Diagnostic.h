// The first diagnostic record of a handle: its SQLSTATE and its message, for
// a data step that tells one failure from another (a missing table, 42S02;
// a key that is taken, 23000) or quotes the driver's reason in its alert.
#pragma once

#include "db/Odbc.h"

#include <string>

struct Diagnostic {
    std::string state;   // five characters, or empty when there is none
    std::string message; // the driver's text
};

// Record 1 of the statement handle's diagnostics.
Diagnostic statementDiagnostic(SQLHSTMT statement);

// The SQLSTATEs the data steps look for.
constexpr char kStateNoTable[] = "42S02";
constexpr char kStateConstraint[] = "23000";
constexpr char kStateTimeout[] = "HYT00";

// True when the failure was another writer's lock held too long: HYT00, or
// a message that says the database or record was locked (a driver may report
// a lock met inside its own bookkeeping as a general error, HY000; Access's
// driver says "currently locked").
bool lockedByAnother(const Diagnostic& diagnostic);
