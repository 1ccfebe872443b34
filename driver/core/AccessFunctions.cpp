// The Access functions and operators registered on an SQLite connection; see
// AccessFunctions.h.
#include "AccessFunctions.h"

#include "AccessOperators.h"
#include "ExactOperators.h"
#include "FunctionCatalog.h"
#include "SqliteValues.h"

#include <new>
#include <string>

namespace mdblite {
namespace {

using functions::AccessFunction;

void reportError(sqlite3_context* ctx, const sqlite::AccessError& error) {
    std::string message = std::string("[") + error.sqlstate + "] " + error.message;
    sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

// Calls a body and turns what it throws into SQLite's error of the call: no
// exception leaves a callback.
template <typename Body> void guarded(sqlite3_context* ctx, Body body) {
    try {
        body();
    } catch (const sqlite::AccessError& error) {
        reportError(ctx, error);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (...) {
        sqlite3_result_error(ctx, "internal error in an Access function", -1);
    }
}

// The entries SQLite calls, each with the row or operator it was registered
// for as its user data.
void functionEntry(sqlite3_context* ctx, int n, sqlite3_value** args) {
    auto* function = static_cast<const AccessFunction*>(sqlite3_user_data(ctx));
    guarded(ctx, [&] { function->sqlite.body(ctx, n, args); });
}

void finalEntry(sqlite3_context* ctx) {
    auto* function = static_cast<const AccessFunction*>(sqlite3_user_data(ctx));
    guarded(ctx, [&] { function->sqlite.final(ctx); });
}

void operatorEntry(sqlite3_context* ctx, int n, sqlite3_value** args) {
    auto* op = static_cast<const SqliteOperator*>(sqlite3_user_data(ctx));
    guarded(ctx, [&] { op->body(ctx, n, args); });
}

// Innocuous: no function of the driver has a side effect, so views and
// triggers in a file may call them although its schema is not trusted.
constexpr int kFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS;

int registerFunction(sqlite3* db, const AccessFunction& f) {
    const std::string name = functions::sqliteFunctionName(f);
    auto* data = const_cast<AccessFunction*>(&f);
    if (functions::isAggregate(f))
        // Any number of arguments: Sum and Avg take the translator's mark of
        // an exact total beside the Access argument.
        return sqlite3_create_function_v2(db, name.c_str(), -1, kFlags | SQLITE_DETERMINISTIC, data,
                                          nullptr, functionEntry, finalEntry, nullptr);
    const int deterministic = f.flags & functions::kVolatile ? 0 : SQLITE_DETERMINISTIC;
    return sqlite3_create_function_v2(db, name.c_str(), -1, kFlags | deterministic, data,
                                      functionEntry, nullptr, nullptr, nullptr);
}

} // namespace

int registerAccessFunctions(sqlite3* db) {
    for (const AccessFunction& f : functions::accessFunctions()) {
        if (f.sqlite.builtIn)
            continue; // SQLite's own (count, min, max)
        if (int rc = registerFunction(db, f); rc != SQLITE_OK)
            return rc;
    }
    for (const std::vector<SqliteOperator>* table : {&accessOperators(), &exactOperators()}) {
        for (const SqliteOperator& op : *table) {
            int rc = sqlite3_create_function_v2(db, op.name, -1, kFlags | SQLITE_DETERMINISTIC,
                                                const_cast<SqliteOperator*>(&op), operatorEntry,
                                                nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                return rc;
        }
    }
    return SQLITE_OK;
}

} // namespace mdblite
