// The catalog of Access SQL functions; see AccessFunctionCatalog.h.
#include "AccessFunctionCatalog.h"

namespace mdblite::ast {
namespace {

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

constexpr FunctionKind S = FunctionKind::Scalar;
constexpr FunctionKind A = FunctionKind::Aggregate;

} // namespace

const std::vector<FunctionInfo>& accessFunctions() {
    static const std::vector<FunctionInfo> functions = {
        // Aggregates
        {"Count", 1, 1, A},
        {"Sum", 1, 1, A},
        {"Avg", 1, 1, A},
        {"Min", 1, 1, A},
        {"Max", 1, 1, A},
        {"First", 1, 1, A},
        {"Last", 1, 1, A},
        {"StDev", 1, 1, A},
        {"StDevP", 1, 1, A},
        {"Var", 1, 1, A},
        {"VarP", 1, 1, A},
        // Text
        {"UCase", 1, 1, S},
        {"LCase", 1, 1, S},
        {"Len", 1, 1, S},
        {"Left", 2, 2, S},
        {"Right", 2, 2, S},
        {"Mid", 2, 3, S},
        {"Trim", 1, 1, S},
        {"LTrim", 1, 1, S},
        {"RTrim", 1, 1, S},
        {"InStr", 2, 4, S},
        {"InStrRev", 2, 4, S},
        {"Replace", 3, 6, S},
        {"Space", 1, 1, S},
        {"String", 2, 2, S},
        {"StrReverse", 1, 1, S},
        {"StrComp", 2, 3, S},
        {"Chr", 1, 1, S},
        {"Asc", 1, 1, S},
        // Choices and tests
        {"IIf", 3, 3, S},
        {"Nz", 1, 2, S},
        {"Switch", 2, -1, S},
        {"Choose", 2, -1, S},
        {"IsNull", 1, 1, S},
        {"IsNumeric", 1, 1, S},
        {"IsDate", 1, 1, S},
        // Conversions
        {"Val", 1, 1, S},
        {"CStr", 1, 1, S},
        {"CInt", 1, 1, S},
        {"CLng", 1, 1, S},
        {"CByte", 1, 1, S},
        {"CDbl", 1, 1, S},
        {"CSng", 1, 1, S},
        {"CCur", 1, 1, S},
        {"CDec", 1, 1, S},
        {"CBool", 1, 1, S},
        {"CDate", 1, 1, S},
        {"Format", 1, 4, S},
        // Dates and times
        {"Now", 0, 0, S},
        {"Date", 0, 0, S},
        {"Time", 0, 0, S},
        {"Year", 1, 1, S},
        {"Month", 1, 1, S},
        {"Day", 1, 1, S},
        {"Hour", 1, 1, S},
        {"Minute", 1, 1, S},
        {"Second", 1, 1, S},
        {"Weekday", 1, 2, S},
        {"DateAdd", 3, 3, S},
        {"DateDiff", 3, 5, S},
        {"DatePart", 2, 4, S},
        {"DateSerial", 3, 3, S},
        {"TimeSerial", 3, 3, S},
        {"DateValue", 1, 1, S},
        {"TimeValue", 1, 1, S},
        {"MonthName", 1, 2, S},
        {"WeekdayName", 1, 3, S},
        // Numbers
        {"Abs", 1, 1, S},
        {"Int", 1, 1, S},
        {"Fix", 1, 1, S},
        {"Round", 1, 2, S},
        {"Sgn", 1, 1, S},
        {"Sqr", 1, 1, S},
        {"Exp", 1, 1, S},
        {"Log", 1, 1, S},
        {"Sin", 1, 1, S},
        {"Cos", 1, 1, S},
        {"Tan", 1, 1, S},
        {"Atn", 1, 1, S},
    };
    return functions;
}

const FunctionInfo* findFunction(std::string_view name) {
    for (const FunctionInfo& function : accessFunctions())
        if (sameWord(function.name, name))
            return &function;
    return nullptr;
}

bool isAggregate(const FunctionInfo& function) {
    return function.kind == FunctionKind::Aggregate;
}

} // namespace mdblite::ast
