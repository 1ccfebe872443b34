// The functions of Access SQL that the dialect accepts: their names (matched
// without regard to case) and how many arguments each takes. What each one
// computes is the business of the engine an emitter writes for.
#pragma once

#include <string_view>
#include <vector>

namespace mdblite::ast {

enum class FunctionKind { Scalar, Aggregate };

struct FunctionInfo {
    const char* name; // as Access spells it, e.g. "UCase"
    int minArgs;
    int maxArgs; // -1: no upper limit
    FunctionKind kind;
};

// The function called `name` (any case), or null when Access has none.
const FunctionInfo* findFunction(std::string_view name);

// Every function, for documentation and tests.
const std::vector<FunctionInfo>& accessFunctions();

bool isAggregate(const FunctionInfo& function);

} // namespace mdblite::ast
