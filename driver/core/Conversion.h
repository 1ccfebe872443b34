// Converting a value of the current row into the C type a client asked for
// (SQLBindCol at fetch time, SQLGetData), with ODBC's truncation and NULL rules.
#pragma once

#include "ResultSet.h"

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace mdblite {

class Diagnostics;

struct CTarget {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLPOINTER data = nullptr;
    SQLLEN capacity = 0;         // bytes, for variable-length types
    SQLLEN* indicator = nullptr; // length or SQL_NULL_DATA
};

// Where SQLGetData stands in one column of the current row: texts and binary
// values may be read in pieces.
struct PieceState {
    size_t offset = 0; // bytes of the converted value already returned
    bool done = false; // the whole value has been returned
    // A wide (SQL_C_WCHAR) read converts the value once, not once per piece.
    bool wideReady = false;
    std::basic_string<SQLWCHAR> wide;
};

// Converts column `col` (from 0) of the current row of `rows`, whose SQL type is
// `sqlType`, into `target`. Returns SQL_SUCCESS; SQL_SUCCESS_WITH_INFO with 01004
// (text cut, NUL-terminated, full length in the indicator) or 01S07; SQL_ERROR
// with 22002, 22003, 22018 or 07006; SQL_NO_DATA when `piece` shows the value has
// been returned already. `piece` is null for bound columns.
SQLRETURN convertValue(const ResultSet& rows, int col, SQLSMALLINT sqlType, const CTarget& target,
                       PieceState* piece, Diagnostics& diag);

// How the values of a bound column reach the client's buffer. A statement
// works this out once per binding and result set, so a fetch does not decide
// it again for every value.
enum class FetchPath : unsigned char {
    CopyText, // the value's text copied by its length: storeCharText / storeNull
    Convert,  // convertValue, for every other pairing
};

// The path for a column of `sqlType` bound as `cType` (SQL_C_DEFAULT allowed).
// Only SQL types whose SQL_C_CHAR form is the stored text as it is take
// CopyText; a type that needs formatting (binary in hex, or one added later)
// takes Convert until it is listed here.
FetchPath fetchPathFor(SQLSMALLINT sqlType, SQLSMALLINT cType);

// A NULL into a bound buffer: SQL_NULL_DATA in the indicator, or 22002 when
// there is no indicator.
SQLRETURN storeNull(const CTarget& target, Diagnostics& diag);

// A text longer than its SQL_C_CHAR buffer, or a buffer without data pointer:
// what storeCharText does outside its common case.
SQLRETURN storeCutText(const char* text, size_t length, const CTarget& target, Diagnostics& diag);

// Stores a whole text into a SQL_C_CHAR target as convertValue does: the
// length in the indicator, the text NUL-terminated, or the cut with 01004.
// Inline because a listing does this for nearly every value it reads.
inline SQLRETURN storeCharText(const char* text, size_t length, const CTarget& target,
                               Diagnostics& diag) {
    if (target.indicator)
        *target.indicator = static_cast<SQLLEN>(length);
    if (target.data && static_cast<SQLLEN>(length) < target.capacity) {
        std::memcpy(target.data, text, length);
        static_cast<char*>(target.data)[length] = '\0';
        return SQL_SUCCESS;
    }
    return storeCutText(text, length, target, diag);
}

// Parses 'YYYY-MM-DD', 'YYYY/MM/DD' or either followed by ' HH:MM:SS[.fraction]'.
bool parseTimestamp(std::string_view text, SQL_TIMESTAMP_STRUCT& out);

// UTF-8 to UTF-16 (SQLWCHAR) and back, for the wide C types.
std::basic_string<SQLWCHAR> utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(const SQLWCHAR* text, size_t units);

} // namespace mdblite
