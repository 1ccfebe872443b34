// ODBC handles for tests that go through the driver manager: one handle,
// freed when it goes out of scope, and the first diagnostic record of a
// handle as text. Header-only, so that test_support itself links no ODBC:
// a test that includes it links PkgConfig::ODBC.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

namespace testsupport {

// One ODBC handle of `type` allocated on `parent`; get() is SQL_NULL_HANDLE
// when the allocation failed.
class OdbcHandle {
public:
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle_)))
            handle_ = SQL_NULL_HANDLE;
    }
    ~OdbcHandle() {
        if (handle_ != SQL_NULL_HANDLE)
            SQLFreeHandle(type_, handle_);
    }
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;
    SQLHANDLE get() const { return handle_; }

private:
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// "SQLSTATE message" of the handle's first diagnostic record, or
// "(no diagnostics)" when it has none.
inline std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    SQLCHAR state[6] = {};
    SQLCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length)))
        return "(no diagnostics)";
    return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message);
}

} // namespace testsupport
