// Arguments and results of the driver's SQLite functions; see SqliteValues.h.
#include "SqliteValues.h"

#include "StoredNumber.h"
#include "UnicodeCase.h"

#include <cmath>

namespace mdblite::sqlite {

using access::DateTime;

// --- Errors --------------------------------------------------------------------

void invalidUseOfNull(const char* function) {
    throw AccessError{"22004", std::string("Invalid use of Null in ") + function};
}

void typeMismatch(const char* function) {
    throw AccessError{"22018", std::string("Type mismatch in ") + function};
}

void invalidArgument(const char* function, const std::string& why) {
    throw AccessError{"22023", std::string("Invalid procedure call or argument: ") + function +
                                   " (" + why + ")"};
}

void overflow(const char* function) {
    throw AccessError{"22003", std::string("Overflow in ") + function};
}

void divisionByZero() {
    throw AccessError{"22012", "Division by zero"};
}

// --- Arguments -----------------------------------------------------------------

// The exact value an exact-value blob carries (StoredNumber.h).
bool exactBlobOf(sqlite3_value* v, Decimal& out) {
    if (sqlite3_value_type(v) != SQLITE_BLOB ||
        static_cast<std::size_t>(sqlite3_value_bytes(v)) != rackbook::storage::kExactValueBlobSize)
        return false;
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(v));
    return rackbook::storage::readExactValueBlob(
        std::string_view(bytes, rackbook::storage::kExactValueBlobSize), out);
}

std::string textOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return access::numberText(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        Decimal exact;
        if (exactBlobOf(v, exact))
            return exact.toText();
        return std::string(rawText(v));
    }
    default:
        return std::string(rawText(v));
    }
}

std::optional<DateTime> storedDate(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    return access::readStored(rawText(v));
}

double numberOf(sqlite3_value* v, const char* function) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_BLOB: {
        Decimal exact;
        if (exactBlobOf(v, exact))
            return exact.toDouble();
        break;
    }
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT: {
        if (auto dt = storedDate(v))
            return access::toSerial(*dt);
        if (auto n = access::readNumberText(rawText(v)))
            return *n;
        break;
    }
    default:
        break;
    }
    typeMismatch(function);
}

bool decimalOf(sqlite3_value* v, Decimal& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = Decimal::fromInteger(sqlite3_value_int64(v));
        return true;
    case SQLITE_FLOAT:
        return Decimal::fromDouble(sqlite3_value_double(v), out);
    case SQLITE_TEXT:
        if (storedDate(v))
            return false;
        return Decimal::fromText(rawText(v), out);
    case SQLITE_BLOB:
        return exactBlobOf(v, out);
    default:
        return false;
    }
}

DateTime dateOf(sqlite3_value* v, const char* function) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        if (auto dt = access::fromSerial(sqlite3_value_double(v)))
            return *dt;
        overflow(function);
    case SQLITE_TEXT:
        if (auto dt = access::readDateText(rawText(v)))
            return *dt;
        if (auto n = access::readNumberText(rawText(v)))
            if (auto dt = access::fromSerial(*n))
                return *dt;
        break;
    default:
        break;
    }
    typeMismatch(function);
}

std::int64_t wholeOf(sqlite3_value* v, const char* function) {
    if (isNull(v))
        invalidUseOfNull(function);
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    double n = access::roundHalfEven(numberOf(v, function), 0);
    if (!(n >= -9.2e18 && n <= 9.2e18))
        overflow(function);
    return static_cast<std::int64_t>(n);
}

bool truthOf(sqlite3_value* v, const char* function) {
    if (sqlite3_value_type(v) == SQLITE_TEXT && !storedDate(v)) {
        std::string_view t = rawText(v);
        std::string folded = text::toFolded(t);
        if (folded == "true" || folded == "yes" || folded == "on")
            return true;
        if (folded == "false" || folded == "no" || folded == "off")
            return false;
    }
    return numberOf(v, function) != 0;
}

int optionalInt(int n, Args a, int index, int fallback, const char* function) {
    if (n <= index || isNull(a[index]))
        return fallback;
    return static_cast<int>(wholeOf(a[index], function));
}

// --- Results -------------------------------------------------------------------

void resultText(sqlite3_context* ctx, const std::string& text) {
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double value, const char* function) {
    if (!std::isfinite(value))
        overflow(function);
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        sqlite3_result_int64(ctx, static_cast<std::int64_t>(value));
    else
        sqlite3_result_double(ctx, value);
}

void resultDecimal(sqlite3_context* ctx, const Decimal& d, const char* function) {
    if (d.fitsInt64()) {
        sqlite3_result_int64(ctx, d.toInt64());
    } else if (d.significantDigits() <= 15 || d.normalized().scale > 60) {
        // A double stands for the shortest decimal that reads back as it.
        resultNumber(ctx, d.toDouble(), function);
    } else {
        const std::string blob = rackbook::storage::exactValueBlob(d);
        if (blob.empty()) {
            resultNumber(ctx, d.toDouble(), function);
            return;
        }
        sqlite3_result_blob(ctx, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    }
}

void resultApproximate(sqlite3_context* ctx, const Decimal& d, const char* function) {
    if (d.fitsInt64())
        sqlite3_result_int64(ctx, d.toInt64());
    else
        resultNumber(ctx, d.toDouble(), function);
}

void resultDate(sqlite3_context* ctx, const DateTime& dt, const char* function) {
    if (!access::validDate(dt))
        invalidArgument(function, "the date lies outside the years 100 to 9999");
    resultText(ctx, access::storedText(dt));
}

void resultBool(sqlite3_context* ctx, bool value) {
    sqlite3_result_int(ctx, value ? 1 : 0);
}

} // namespace mdblite::sqlite
