// The SQLite functions of exact numbers; see ExactOperators.h.
#include "ExactOperators.h"

#include "SqliteValues.h"
#include "StoredNumber.h"
#include "UnicodeCase.h"

#include <string>

namespace mdblite {
namespace {

using namespace sqlite;
using rackbook::storage::StoredForm;
using rackbook::storage::StoredKind;

// Reads the stored form from arguments 1 to 3: kind 3 gives a 128-bit blob, kinds 1 and 2 give
// scaled integers, and only kind 1 is Currency. The form is filled before the range check, so
// invalidArgument sees any kind outside 1 to 3, a precision below 1 or a negative scale.
StoredForm formOf(Args a, const char* function) {
    StoredForm form;
    const auto kind = sqlite3_value_int(a[1]);
    form.precision = sqlite3_value_int(a[2]);
    form.scale = sqlite3_value_int(a[3]);
    form.currency = kind == kExactCurrency;
    form.kind = kind == kExactBlob ? StoredKind::Blob128 : StoredKind::Scaled;
    if (kind < kExactCurrency || kind > kExactBlob || form.precision < 1 || form.scale < 0)
        invalidArgument(function, "not a stored form");
    return form;
}

// The exact value of an argument that should be a number.
Decimal exactOf(sqlite3_value* v, const char* function) {
    Decimal d;
    // An exact value is taken as it is; anything else goes through a double, and a double that
    // Decimal cannot hold is reported through overflow.
    if (decimalOf(v, d))
        return d;
    if (!Decimal::fromDouble(numberOf(v, function), d))
        overflow(function);
    return d;
}

void exactValue(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        return;
    const StoredForm form = formOf(a, "a stored number");
    Decimal value;
    // An integer is a count of units at the form's scale, and a blob is decoded by the form. Any
    // other storage class is read as a plain number.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
        value = rackbook::storage::fromScaled(sqlite3_value_int64(a[0]), form);
    } else if (sqlite3_value_type(a[0]) == SQLITE_BLOB) {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(a[0]));
        const auto size = static_cast<std::size_t>(sqlite3_value_bytes(a[0]));
        if (!rackbook::storage::fromBlob128(std::string_view(bytes, size), form, value))
            typeMismatch("a stored number");
    } else {
        // Written around the driver (the sqlite3 shell) as a plain value.
        value = exactOf(a[0], "a stored number");
    }
    resultDecimal(ctx, value, "a stored number");
}

void storeValue(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        return;
    const StoredForm form = formOf(a, "a stored number");
    const char* what = form.currency ? "Currency" : "Decimal";
    // Dates kept as text are rejected before parsing, and other text must parse as a Decimal, so a
    // non-numeric string is a type mismatch and never reaches exactOf.
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT && storedDate(a[0]))
        typeMismatch(what);
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT) {
        Decimal d;
        if (!Decimal::fromText(rawText(a[0]), d))
            typeMismatch(what);
    }
    const Decimal value = exactOf(a[0], what);
    // Scaled forms become one 64-bit integer of units. A value that does not fit the column's
    // digits or Currency's range is reported through overflow.
    if (form.kind == StoredKind::Scaled) {
        std::int64_t units = 0;
        if (!rackbook::storage::toScaled(value, form, units))
            overflow(what);
        sqlite3_result_int64(ctx, units);
        return;
    }
    std::string bytes;
    if (!rackbook::storage::toBlob128(value, form, bytes))
        overflow(what);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because `bytes` is gone once the function
    // returns.
    sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void currencyResult(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        return;
    std::int64_t units = 0;
    if (!asCurrency(exactOf(a[0], "Currency"), units))
        overflow("Currency");
    // asCurrency yields units of 1/10000, so units 12345 become the Decimal 1.2345.
    resultDecimal(ctx, Decimal{DecimalDigits(units), 4}, "Currency");
}

void decimalResult(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        return;
    Decimal fitted;
    if (!asAccessDecimal(exactOf(a[0], "Decimal"), fitted))
        overflow("Decimal");
    resultDecimal(ctx, fitted, "Decimal");
}

bool isText(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_TEXT && !storedDate(v);
}

// Two texts that are not dates compare without case, two exact values compare exactly, and any
// other pair compares as doubles. Any sign from the comparison is clamped to -1, 0 or 1.
void compareValues(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]) || isNull(a[1]))
        return;
    int order = 0;
    Decimal x, y;
    if (isText(a[0]) && isText(a[1])) {
        order = text::compareNoCase(rawText(a[0]), rawText(a[1]));
    } else if (decimalOf(a[0], x) && decimalOf(a[1], y)) {
        order = compareDecimals(x, y);
    } else {
        const double p = numberOf(a[0], "a comparison"), q = numberOf(a[1], "a comparison");
        order = p < q ? -1 : p > q ? 1 : 0;
    }
    sqlite3_result_int(ctx, order < 0 ? -1 : order > 0 ? 1 : 0);
}

} // namespace

const std::vector<SqliteOperator>& exactOperators() {
    // Built once, on the first call, and shared by every later caller.
    static const std::vector<SqliteOperator> operators = {
        {"mdb_exact", exactValue, true},        {"mdb_store", storeValue, true},
        {"mdb_currency", currencyResult, true}, {"mdb_decimal", decimalResult, true},
        {"mdb_compare", compareValues, true},
    };
    return operators;
}

} // namespace mdblite
