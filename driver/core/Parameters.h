// Reading the values of a statement's parameters (SQLBindParameter) from the
// client's buffers when it runs, into values that every backend binds.
#pragma once

#include "Backend.h"
#include "Handles.h"

namespace mdblite {

class Diagnostics;

// Reads the parameter described by `p` (its buffers moved by *bindOffset when
// set). Texts come out as UTF-8, numbers as numbers, dates and timestamps as
// 'YYYY-MM-DD HH:MM:SS'. Returns SQL_SUCCESS, or SQL_ERROR with HYC00 for data
// at execution or an unsupported C type.
SQLRETURN readParameterValue(const BoundParameter& p, const SQLLEN* bindOffset, ParameterValue& out,
                             Diagnostics& diag);

} // namespace mdblite
