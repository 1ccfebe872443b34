// The functions of Access SQL that choose a value or test one (IIf, Nz,
// Switch, Choose, IsNull, IsNumeric, IsDate): each one's SQLite form beside
// its server form, and their rows of the catalog (FunctionCatalog.h) at the
// end.
//
// On a file a choice gives the chosen value as it is; on a server the
// choices of one expression must have one type, so values of different kinds
// are chosen as texts.
#include "FunctionCatalog.h"
#include "ServerExpression.h"
#include "SqliteValues.h"

#include <string>
#include <utility>

namespace mdblite::functions {
namespace {

using namespace sqlite;
using namespace server;
using T = AccessType;

// Two values that must give one type (IIf's and Nz's choices): texts when
// they differ.
std::pair<std::string, std::string> alike(const Value& a, const Value& b) {
    if (a.type == b.type || a.sql == "NULL" || b.sql == "NULL" || a.type == ServerType::Unknown ||
        b.type == ServerType::Unknown)
        return {a.sql, b.sql};
    return {asText(a), asText(b)};
}

ServerType commonServerType(const Value& a, const Value& b) {
    if (a.type == b.type || b.sql == "NULL" || b.type == ServerType::Unknown)
        return a.type;
    if (a.sql == "NULL" || a.type == ServerType::Unknown)
        return b.type;
    return ServerType::Text;
}

// IIf(condition, yes, no); the translator writes IIfs nested in their no part
// as one call (condition, yes, condition, yes, ..., no), taken in order.
void sqliteIIf(sqlite3_context* ctx, int n, Args a) {
    // Access evaluates both parts; SQLite has done so before this call.
    int at = 0;
    for (; at + 2 < n; at += 2)
        if (!isNull(a[at]) && truthOf(a[at], "IIf"))
            break;
    sqlite3_result_value(ctx, a[at + 2 < n ? at + 1 : n - 1]);
}

// Access evaluates both parts; the server only the one it takes.
Value serverIIf(const Call& call) {
    auto [a, b] = alike(call.arg(1), call.arg(2));
    return Value{"(CASE WHEN " + truth(call.arg(0)) + " THEN " + a + " ELSE " + b + " END)",
                 commonServerType(call.arg(1), call.arg(2))};
}

void sqliteNz(sqlite3_context* ctx, int n, Args a) {
    if (!isNull(a[0]))
        sqlite3_result_value(ctx, a[0]);
    else if (n > 1)
        sqlite3_result_value(ctx, a[1]);
    else
        resultText(ctx, ""); // in a query Nz gives a zero-length text
}

Value serverNz(const Call& call) {
    if (call.count() > 1) {
        auto [a, b] = alike(call.arg(0), call.arg(1));
        return Value{"COALESCE(" + a + ", " + b + ")", commonServerType(call.arg(0), call.arg(1))};
    }
    // In a query Nz gives a zero-length text for NULL.
    return textValue("COALESCE(" + asText(call.arg(0)) + ", '')");
}

void sqliteSwitch(sqlite3_context* ctx, int n, Args a) {
    for (int i = 0; i + 1 < n; i += 2) {
        if (!isNull(a[i]) && truthOf(a[i], "Switch")) {
            sqlite3_result_value(ctx, a[i + 1]);
            return;
        }
    }
}

Value serverSwitch(const Call& call) {
    std::string out = "(CASE";
    for (std::size_t i = 0; i + 1 < call.count(); i += 2)
        out += " WHEN " + truth(call.arg(i)) + " THEN " + asText(call.arg(i + 1));
    return textValue(out + " END)");
}

void sqliteChoose(sqlite3_context* ctx, int n, Args a) {
    if (isNull(a[0]))
        return;
    std::int64_t index = wholeOf(a[0], "Choose");
    if (index >= 1 && index < n)
        sqlite3_result_value(ctx, a[index]);
}

Value serverChoose(const Call& call) {
    std::string out = "(CASE trunc(" + numeric(call.arg(0)) + ")";
    for (std::size_t i = 1; i < call.count(); ++i)
        out += " WHEN " + std::to_string(i) + " THEN " + asText(call.arg(i));
    return textValue(out + " END)");
}

void sqliteIsNull(sqlite3_context* ctx, int, Args a) {
    resultBool(ctx, isNull(a[0]));
}

Value serverIsNull(const Call& call) {
    return booleanValue(pad(call.arg(0).sql + " IS NULL"));
}

void sqliteIsNumeric(sqlite3_context* ctx, int, Args a) {
    switch (sqlite3_value_type(a[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        resultBool(ctx, true);
        return;
    case SQLITE_TEXT:
        resultBool(ctx, !storedDate(a[0]) && access::readNumberText(rawText(a[0])).has_value());
        return;
    default:
        resultBool(ctx, false);
    }
}

Value serverIsNumeric(const Call& call) {
    if (call.arg(0).type == ServerType::Number)
        return booleanValue(pad(call.arg(0).sql + " IS NOT NULL"));
    return booleanValue(
        "COALESCE(" + searchable(call.arg(0)) + " ~ " +
        textLiteral("^\\s*[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?\\s*$") + ", false)");
}

void sqliteIsDate(sqlite3_context* ctx, int, Args a) {
    resultBool(ctx, sqlite3_value_type(a[0]) == SQLITE_TEXT &&
                        access::readDateText(rawText(a[0])).has_value());
}

Value serverIsDate(const Call& call) {
    if (call.arg(0).type != ServerType::Date)
        notOnServer("IsDate of a value that is no date");
    return booleanValue(pad(call.arg(0).sql + " IS NOT NULL"));
}

} // namespace

const FunctionTable& choiceFunctions() {
    static const FunctionTable table = {
        {"IIf", 3, 3, kScalar, commonOf(1, 2), onFile(sqliteIIf), serverIIf},
        {"Nz", 1, 2, kScalar, commonOf(0, 1, 1, T::Text), onFile(sqliteNz), serverNz},
        {"Switch", 2, kAnyNumber, kPairs, commonOf(1, kLastArgument, 2), onFile(sqliteSwitch),
         serverSwitch},
        {"Choose", 2, kAnyNumber, kScalar, commonOf(1, kLastArgument), onFile(sqliteChoose),
         serverChoose},
        {"IsNull", 1, 1, kScalar, fixed(T::Boolean), onFile(sqliteIsNull), serverIsNull},
        {"IsNumeric", 1, 1, kScalar, fixed(T::Boolean), onFile(sqliteIsNumeric), serverIsNumeric},
        {"IsDate", 1, 1, kScalar, fixed(T::Boolean), onFile(sqliteIsDate), serverIsDate},
    };
    return table;
}

} // namespace mdblite::functions
