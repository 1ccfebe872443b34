// The conversion functions of Access SQL (Val, CStr, CInt, CLng, CByte, CDbl,
// CSng, CCur, CDec, CBool, CDate) and Format: each one's SQLite form beside
// its server form, and their rows of the catalog (FunctionCatalog.h) at the
// end.
//
// On a file a conversion raises Access's errors (invalid use of Null, type
// mismatch, overflow) and CCur and CDec keep exact decimals; Format writes
// Access's named and custom formats (AccessValues.h). On a server Format
// writes the named formats and those of dates, times and the placeholders
// 0 # , . % with to_char, in a fixed English (United States) locale.
#include "DialectMessages.h"
#include "FunctionCatalog.h"
#include "ServerExpression.h"
#include "SqliteValues.h"

#include <charconv>
#include <cmath>
#include <map>
#include <string>

namespace mdblite::functions {
namespace {

using namespace sqlite;
using namespace server;
using ast::Expr;
using ast::ExprKind;
using T = AccessType;

void sqliteVal(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        invalidUseOfNull("Val");
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER || sqlite3_value_type(a[0]) == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, a[0]);
        return;
    }
    resultNumber(ctx, access::valOf(textOf(a[0])), "Val");
}

Value serverVal(const Call& call) {
    if (call.arg(0).type == ServerType::Number)
        return call.arg(0);
    return numberValue("COALESCE(CAST(substring(replace(" + searchable(call.arg(0)) +
                       ", ' ', '') FROM " +
                       textLiteral("^[-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?") +
                       ") AS double precision), 0)");
}

void sqliteCStr(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        invalidUseOfNull("CStr");
    resultText(ctx, textOf(a[0]));
}

Value serverCStr(const Call& call) {
    return textValue(asText(call.arg(0)));
}

void wholeInRange(sqlite3_context* ctx, sqlite3_value* v, double low, double high,
                  const char* function) {
    if (isNull(v))
        invalidUseOfNull(function);
    double n = access::roundHalfEven(numberOf(v, function), 0);
    if (!(n >= low && n <= high))
        overflow(function);
    sqlite3_result_int64(ctx, static_cast<std::int64_t>(n));
}

// A whole number of a server type, rounded half to even.
Value wholeNumber(const Call& call, const char* type) {
    return numberValue("CAST(CAST(" + numeric(call.arg(0)) + " AS double precision) AS " + type +
                       ")");
}

void sqliteCInt(sqlite3_context* ctx, int, Args a) {
    wholeInRange(ctx, a[0], -32768, 32767, "CInt");
}

Value serverCInt(const Call& call) {
    return wholeNumber(call, "smallint");
}

void sqliteCLng(sqlite3_context* ctx, int, Args a) {
    wholeInRange(ctx, a[0], -2147483648.0, 2147483647.0, "CLng");
}

Value serverCLng(const Call& call) {
    return wholeNumber(call, "integer");
}

void sqliteCByte(sqlite3_context* ctx, int, Args a) {
    wholeInRange(ctx, a[0], 0, 255, "CByte");
}

Value serverCByte(const Call& call) {
    return wholeNumber(call, "smallint");
}

void sqliteCDbl(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        invalidUseOfNull("CDbl");
    resultNumber(ctx, numberOf(a[0], "CDbl"), "CDbl");
}

Value serverCDbl(const Call& call) {
    return numberValue("CAST(" + numeric(call.arg(0)) + " AS double precision)");
}

void sqliteCSng(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        invalidUseOfNull("CSng");
    double n = numberOf(a[0], "CSng");
    if (std::fabs(n) > 3.402823466e38)
        overflow("CSng");
    // The single nearest the number, as the shortest decimal that reads back as it.
    float single = static_cast<float>(n);
    char text[32];
    std::to_chars_result written = std::to_chars(text, text + sizeof text, single);
    double widened = 0;
    readDouble(std::string_view(text, static_cast<std::size_t>(written.ptr - text)), widened);
    resultNumber(ctx, widened, "CSng");
}

Value serverCSng(const Call& call) {
    return numberValue("CAST(CAST(" + numeric(call.arg(0)) + " AS real) AS double precision)");
}

void sqliteCCur(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        invalidUseOfNull("CCur");
    Decimal d;
    if (!decimalOf(a[0], d) && !Decimal::fromDouble(numberOf(a[0], "CCur"), d))
        typeMismatch("CCur");
    std::int64_t units = 0;
    if (!asCurrency(d, units))
        overflow("CCur");
    resultDecimal(ctx, Decimal{DecimalDigits(units), 4}, "CCur");
}

Value serverCCur(const Call& call) {
    return numberValue("CAST(" + numeric(call.arg(0)) + " AS numeric(19,4))");
}

void sqliteCDec(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        invalidUseOfNull("CDec");
    Decimal d;
    if (!decimalOf(a[0], d) && !Decimal::fromDouble(numberOf(a[0], "CDec"), d))
        typeMismatch("CDec");
    Decimal fitted;
    if (!asAccessDecimal(d, fitted))
        overflow("CDec");
    resultDecimal(ctx, fitted, "CDec");
}

Value serverCDec(const Call& call) {
    return numberValue("CAST(" + numeric(call.arg(0)) + " AS numeric)");
}

void sqliteCBool(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        invalidUseOfNull("CBool");
    resultBool(ctx, truthOf(a[0], "CBool"));
}

Value serverCBool(const Call& call) {
    return booleanValue(truth(call.arg(0)));
}

void sqliteCDate(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        invalidUseOfNull("CDate");
    resultDate(ctx, dateOf(a[0], "CDate"), "CDate");
}

Value serverCDate(const Call& call) {
    return dateValue("CAST(" + asTimestampOrSerial(call.arg(0)) + " AS timestamp(0))");
}

void sqliteFormat(sqlite3_context* ctx, int n, Args a) {
    if (isNull(a[0]))
        return;
    std::string formatText = n > 1 && !isNull(a[1]) ? textOf(a[1]) : "";
    int firstDay = optionalInt(n, a, 2, 1, "Format");
    int firstWeek = optionalInt(n, a, 3, 1, "Format");
    access::FormatValue value;
    switch (sqlite3_value_type(a[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        value.isNumber = true;
        value.number = sqlite3_value_double(a[0]);
        break;
    default: {
        std::string t = textOf(a[0]);
        if (auto dt = access::readDateText(t)) {
            value.isDate = true;
            value.date = *dt;
        } else if (auto number = access::readNumberText(t); number && !formatText.empty()) {
            value.isNumber = true;
            value.number = *number;
        } else {
            value.text = t;
        }
    }
    }
    resultText(ctx, access::format(value, formatText, firstDay == 0 ? 1 : firstDay, firstWeek));
}

// Access's General Date: the short date, and the long time when the
// time is not midnight (a time alone, on 1899-12-30, shows as the time).
Value generalDate(const Value& v) {
    const std::string t = asTimestampOrSerial(v);
    return Value{"(CASE WHEN CAST(" + t + " AS date) = DATE '1899-12-30' THEN to_char(" + t +
                     ", 'FMHH12:MI:SS AM') WHEN CAST(" + t +
                     " AS time) = TIME '00:00' THEN "
                     "to_char(" +
                     t + ", 'FMMM/FMDD/YYYY') ELSE to_char(" + t +
                     ", 'FMMM/FMDD/YYYY FMHH12:MI:SS AM') END)",
                 ServerType::Text};
}

// "#,##0.00" as to_char's picture of the number.
std::string numberPicture(const std::string& n, const std::string& f) {
    const std::size_t point = f.find('.');
    const std::string whole = f.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : f.substr(point + 1);
    const bool grouped = whole.find(',') != std::string::npos;
    std::size_t required = 0; // digits always shown before the point
    for (char c : whole)
        required += c == '0' ? 1 : 0;
    std::string picture;
    const int digits = 15;
    for (int i = digits; i >= 1; --i) {
        picture += static_cast<std::size_t>(i) <= required ? '0' : '9';
        if (grouped && i > 1 && (i - 1) % 3 == 0)
            picture += ',';
    }
    if (!fraction.empty())
        picture += "." + std::string(fraction.size(), '0');
    return "btrim(to_char(" + n + ", " + textLiteral("FM" + picture) + "))";
}

// Access date placeholders as to_char's; anything else is text, quoted.
std::string datePicture(const std::string& f) {
    std::string out;
    std::string literal;
    bool afterHour = false; // m right after an hour is the minute, as in Access
    const bool twelveHour = lowerAscii(f).find("am/pm") != std::string::npos;
    auto emit = [&](const char* picture) {
        if (!literal.empty())
            out += "\"" + literal + "\"";
        literal.clear();
        out += picture;
    };
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = (f[i] >= 'A' && f[i] <= 'Z') ? static_cast<char>(f[i] + 32) : f[i];
        std::size_t n = 1;
        while (c >= 'a' && c <= 'z' && i + n < f.size() &&
               ((f[i + n] >= 'A' && f[i + n] <= 'Z') ? f[i + n] + 32 : f[i + n]) == c)
            ++n;
        bool hour = false;
        if (c == 'y') {
            emit(n >= 3 ? "YYYY" : "YY");
        } else if (c == 'm' && n >= 3) {
            emit(n >= 4 ? "FMMonth" : "Mon");
        } else if (c == 'm') {
            emit(afterHour ? (n == 2 ? "MI" : "FMMI") : (n == 2 ? "MM" : "FMMM"));
        } else if (c == 'd') {
            emit(n >= 4 ? "FMDay" : n == 3 ? "Dy" : n == 2 ? "DD" : "FMDD");
        } else if (c == 'h') {
            emit(twelveHour ? (n == 2 ? "HH12" : "FMHH12") : (n == 2 ? "HH24" : "FMHH24"));
            hour = true;
        } else if (c == 'a' && lowerAscii(f.substr(i, 5)) == "am/pm") {
            emit(f[i] == 'A' ? "AM" : "am");
            i += 5;
            continue;
        } else if (c == 'n') {
            emit(n == 2 ? "MI" : "FMMI");
        } else if (c == 's') {
            emit(n == 2 ? "SS" : "FMSS");
        } else if (c >= 'a' && c <= 'z') {
            notOnServer("Format with \"" + excerpt(f) + "\"");
        } else if (c == '"') {
            const std::size_t close = f.find('"', i + 1);
            literal +=
                f.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            i = close == std::string::npos ? f.size() : close + 1;
            continue;
        } else if (c == '\\' && i + 1 < f.size()) {
            literal += f[i + 1];
            i += 2;
            continue;
        } else {
            literal += f[i];
            i += 1;
            continue; // separators keep an hour's claim on the next m
        }
        afterHour = hour;
        i += n;
    }
    emit("");
    return out;
}

// Format(value, "format"): the named and the common formats of dates and
// numbers, in a fixed English (United States) locale; a format that is not
// a literal text, or one beyond these, is refused.
Value serverFormat(const Call& call) {
    if (call.count() > 2)
        notOnServer("Format with a first day of the week or year");
    const Value& v = call.arg(0);
    if (v.sql == "NULL")
        return Value{"NULL", ServerType::Text};
    if (call.count() == 1)
        return v.type == ServerType::Date ? generalDate(v) : Value{asText(v), ServerType::Text};
    const Expr& formatExpr = call.operand(1);
    if (formatExpr.kind != ExprKind::Text)
        notOnServer("Format with a format that is not a literal text");
    const std::string f = formatExpr.value;
    const std::string lower = lowerAscii(f);
    auto picture = [&](const char* p) {
        return Value{"to_char(" + asTimestampOrSerial(v) + ", " + textLiteral(p) + ")",
                     ServerType::Text};
    };
    if (lower == "general date")
        return generalDate(v);
    static const std::map<std::string, const char*> namedDates = {
        {"short date", "FMMM/FMDD/YYYY"}, {"long date", "FMDay, FMMonth FMDD, YYYY"},
        {"medium date", "FMDD-Mon-YY"},   {"long time", "FMHH12:MI:SS AM"},
        {"short time", "HH24:MI"},        {"medium time", "HH12:MI AM"}};
    if (auto named = namedDates.find(lower); named != namedDates.end())
        return picture(named->second);
    const std::string n = numeric(v);
    if (lower == "yes/no" || lower == "true/false" || lower == "on/off") {
        const std::size_t slash = f.find('/');
        return Value{"(CASE WHEN " + n + " <> 0 THEN " + textLiteral(f.substr(0, slash)) +
                         " ELSE " + textLiteral(f.substr(slash + 1)) + " END)",
                     ServerType::Text};
    }
    if (lower == "currency")
        return Value{"(CASE WHEN " + n + " < 0 THEN '($' || " +
                         numberPicture("abs(" + n + ")", "#,##0.00") + " || ')' ELSE '$' || " +
                         numberPicture(n, "#,##0.00") + " END)",
                     ServerType::Text};
    if (lower == "percent")
        return Value{numberPicture("(" + n + ") * 100", "0.00") + " || '%'", ServerType::Text};
    if (lower == "scientific" || lower == "0.00e+00")
        return Value{"upper(btrim(to_char(" + n + ", '9.99EEEE')))", ServerType::Text};
    std::string numberFormat = lower == "fixed" ? "0.00" : lower == "standard" ? "#,##0.00" : f;
    const bool percent = !numberFormat.empty() && numberFormat.back() == '%';
    if (percent)
        numberFormat.pop_back();
    if (!numberFormat.empty() && numberFormat.find_first_not_of("0#,.") == std::string::npos)
        return Value{percent ? numberPicture("(" + n + ") * 100", numberFormat) + " || '%'"
                             : numberPicture(n, numberFormat),
                     ServerType::Text};
    if (f.find(';') != std::string::npos)
        notOnServer("Format with sections (" + excerpt(f) + ")");
    return picture(datePicture(f).c_str());
}

} // namespace

const FunctionTable& conversionFunctions() {
    static const FunctionTable table = {
        {"Val", 1, 1, kScalar, fixed(T::Double), onFile(sqliteVal), serverVal},
        {"CStr", 1, 1, kScalar, fixed(T::Text), onFile(sqliteCStr), serverCStr},
        {"CInt", 1, 1, kScalar, fixed(T::Integer), onFile(sqliteCInt), serverCInt},
        {"CLng", 1, 1, kScalar, fixed(T::Long), onFile(sqliteCLng), serverCLng},
        {"CByte", 1, 1, kScalar, fixed(T::Byte), onFile(sqliteCByte), serverCByte},
        {"CDbl", 1, 1, kScalar, fixed(T::Double), onFile(sqliteCDbl), serverCDbl},
        {"CSng", 1, 1, kScalar, fixed(T::Single), onFile(sqliteCSng), serverCSng},
        {"CCur", 1, 1, kScalar, fixed(T::Currency), onFile(sqliteCCur), serverCCur},
        {"CDec", 1, 1, kScalar, fixed(T::Decimal), onFile(sqliteCDec), serverCDec},
        {"CBool", 1, 1, kScalar, fixed(T::Boolean), onFile(sqliteCBool), serverCBool},
        {"CDate", 1, 1, kScalar, fixed(T::Date), onFile(sqliteCDate), serverCDate},
        {"Format", 1, 4, kScalar, fixed(T::Text), onFile(sqliteFormat), serverFormat},
    };
    return table;
}

} // namespace mdblite::functions
