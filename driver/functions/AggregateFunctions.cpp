// The aggregate functions of Access SQL (Count, Sum, Avg, Min, Max, First,
// Last, StDev, StDevP, Var, VarP): each one's SQLite form and server form,
// and their rows of the catalog (FunctionCatalog.h) at the end.
//
// On a file Count, Min and Max are SQLite's own, Min and Max comparing text
// without regard to case (and Count too over DISTINCT values); Sum and Avg add
// exact decimals while they can; StDev and Var give a Double of fifteen
// significant digits, as Access shows one.
#include "FunctionCatalog.h"
#include "ServerExpression.h"
#include "SqliteValues.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace mdblite::functions {
namespace {

using namespace sqlite;
using namespace server;
using ast::ExprKind;
using T = AccessType;

// --- SQLite forms --------------------------------------------------------------

struct SumState {
    bool any = false;
    bool keepExact = false; // a Sum or Avg of Currency or Decimal: all its digits
    bool exact = true;
    bool allIntegers = true;
    Decimal total;
    double approximate = 0;
    std::int64_t count = 0;
};

// SQLite's aggregate memory is only 8-byte aligned, too little for a Decimal;
// it holds a pointer to the state instead, freed by the final call.
SumState* sumState(sqlite3_context* ctx, bool create) {
    auto** slot =
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the slot holds a pointer, not a state
        static_cast<SumState**>(sqlite3_aggregate_context(ctx, create ? sizeof(SumState*) : 0));
    if (!slot) {
        if (create)
            throw std::bad_alloc();
        return nullptr;
    }
    if (!*slot && create)
        *slot = new SumState();
    return *slot;
}

// `keepExact`: the translator's second argument, written where the Access
// type of the Sum or Avg is Currency or Decimal.
void sumStep(sqlite3_context* ctx, sqlite3_value* v, const char* function, bool keepExact) {
    if (isNull(v))
        return;
    SumState* state = sumState(ctx, true);
    state->any = true;
    state->keepExact = keepExact;
    ++state->count;
    double number = numberOf(v, function);
    state->approximate += number;
    state->allIntegers = state->allIntegers && sqlite3_value_type(v) == SQLITE_INTEGER;
    Decimal d;
    if (state->exact) {
        if (storedDate(v) || !decimalOf(v, d) || !addDecimals(state->total, d, state->total))
            state->exact = false;
    }
}

void sqliteSumStep(sqlite3_context* ctx, int n, Args a) {
    sumStep(ctx, a[0], "Sum", n > 1);
}

void resultTotal(sqlite3_context* ctx, const SumState& state, const Decimal& d,
                 const char* function) {
    if (state.keepExact)
        resultDecimal(ctx, d, function);
    else
        resultApproximate(ctx, d, function);
}

void sqliteSumFinal(sqlite3_context* ctx) {
    std::unique_ptr<SumState> state(sumState(ctx, false));
    if (!state || !state->any)
        return;
    if (state->exact)
        resultTotal(ctx, *state, state->total, "Sum");
    else
        resultNumber(ctx, state->approximate, "Sum");
}

void sqliteAvgStep(sqlite3_context* ctx, int n, Args a) {
    sumStep(ctx, a[0], "Avg", n > 1);
}

void sqliteAvgFinal(sqlite3_context* ctx) {
    std::unique_ptr<SumState> state(sumState(ctx, false));
    if (!state || !state->any)
        return;
    Decimal mean;
    if (state->exact && divideDecimals(state->total, Decimal::fromInteger(state->count), mean))
        resultTotal(ctx, *state, mean, "Avg");
    else
        resultNumber(ctx, state->approximate / static_cast<double>(state->count), "Avg");
}

// Welford's running mean and sum of squared deviations.
struct SpreadState {
    std::int64_t count = 0;
    double mean = 0;
    double squares = 0;
};

void sqliteSpreadStep(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]))
        return;
    auto* state = static_cast<SpreadState*>(sqlite3_aggregate_context(ctx, sizeof(SpreadState)));
    if (!state)
        throw std::bad_alloc();
    double x = numberOf(a[0], "StDev");
    ++state->count;
    double delta = x - state->mean;
    state->mean += delta / static_cast<double>(state->count);
    state->squares += delta * (x - state->mean);
}

void spreadFinal(sqlite3_context* ctx, bool sample, bool root) {
    auto* state = static_cast<SpreadState*>(sqlite3_aggregate_context(ctx, 0));
    std::int64_t n = state ? state->count : 0;
    if (n == 0 || (sample && n < 2))
        return;
    double variance = state->squares / static_cast<double>(sample ? n - 1 : n);
    double value = root ? std::sqrt(variance) : variance;
    // Fifteen significant digits, as Access shows a Double.
    double shown = value;
    readDouble(doubleText(value, 15), shown);
    resultNumber(ctx, shown, "StDev");
}

void sqliteStDevFinal(sqlite3_context* ctx) {
    spreadFinal(ctx, true, true);
}
void sqliteStDevPFinal(sqlite3_context* ctx) {
    spreadFinal(ctx, false, true);
}
void sqliteVarFinal(sqlite3_context* ctx) {
    spreadFinal(ctx, true, false);
}
void sqliteVarPFinal(sqlite3_context* ctx) {
    spreadFinal(ctx, false, false);
}

// First and Last: the value of the first and the last record of the group,
// NULL included.
struct KeptValue {
    sqlite3_value* value = nullptr;
    bool seen = false;
};

void keepValue(sqlite3_context* ctx, sqlite3_value* v, bool replace) {
    auto* state = static_cast<KeptValue*>(sqlite3_aggregate_context(ctx, sizeof(KeptValue)));
    if (!state)
        throw std::bad_alloc();
    if (state->seen && !replace)
        return;
    sqlite3_value* copy = sqlite3_value_dup(v);
    if (!copy)
        throw std::bad_alloc();
    sqlite3_value_free(state->value);
    state->value = copy;
    state->seen = true;
}

void sqliteFirstStep(sqlite3_context* ctx, int, Args a) {
    keepValue(ctx, a[0], false);
}

void sqliteLastStep(sqlite3_context* ctx, int, Args a) {
    keepValue(ctx, a[0], true);
}

void sqliteKeptFinal(sqlite3_context* ctx) {
    auto* state = static_cast<KeptValue*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->value)
        return;
    sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
    state->value = nullptr;
}

// --- Server forms --------------------------------------------------------------
// The arguments of an aggregate read every text of the group (PostgresEmitter
// writes a grouped column's text as it is inside one).

// Count(*) or Count([DISTINCT] value), text counted without regard to case.
Value serverCount(const Call& call) {
    if (call.operand(0).kind == ExprKind::AllColumns)
        return numberValue("count(*)");
    return numberValue("count(" + call.distinct() + call.collation.caseBlind(call.arg(0)) + ")");
}

// Min and Max compare text without regard to case; the result is the value's kind.
Value extreme(const Call& call, const char* function) {
    Value v = call.arg(0);
    v.sql = std::string(function) + "(" + call.distinct() + call.collation.caseBlind(v) + ")";
    v.constant = false;
    return v;
}

Value serverMin(const Call& call) {
    return extreme(call, "min");
}

Value serverMax(const Call& call) {
    return extreme(call, "max");
}

Value serverSum(const Call& call) {
    return numberValue("sum(" + call.distinct() + numeric(call.arg(0)) + ")");
}

// A fraction, as Access gives it.
Value serverAvg(const Call& call) {
    return numberValue("CAST(avg(" + call.distinct() + numeric(call.arg(0)) +
                       ") AS double precision)");
}

// First and Last: the value of the first and the last record of the group.
Value serverFirst(const Call& call) {
    Value v = call.arg(0);
    v.sql = "(array_agg(" + v.sql + "))[1]";
    v.constant = false;
    return v;
}

Value serverLast(const Call& call) {
    Value v = call.arg(0);
    v.sql = "(array_agg(" + v.sql + "))[count(*)]";
    v.constant = false;
    return v;
}

Value spread(const Call& call, const char* function) {
    return numberValue("CAST(" + std::string(function) + "(" + call.distinct() +
                       numeric(call.arg(0)) + ") AS double precision)");
}

Value serverStDev(const Call& call) {
    return spread(call, "stddev_samp");
}

Value serverStDevP(const Call& call) {
    return spread(call, "stddev_pop");
}

Value serverVar(const Call& call) {
    return spread(call, "var_samp");
}

Value serverVarP(const Call& call) {
    return spread(call, "var_pop");
}

} // namespace

const FunctionTable& aggregateFunctions() {
    static const FunctionTable table = {
        {"Count", 1, 1, kAggregate | kStar, fixed(T::Long),
         sqliteOwn("count", SqliteCase::BlindWhenDistinct), serverCount},
        {"Sum", 1, 1, kAggregate, total(0), onFile(sqliteSumStep, sqliteSumFinal), serverSum},
        {"Avg", 1, 1, kAggregate, mean(0), onFile(sqliteAvgStep, sqliteAvgFinal), serverAvg},
        {"Min", 1, 1, kAggregate, sameAs(0), sqliteOwn("min", SqliteCase::Blind), serverMin},
        {"Max", 1, 1, kAggregate, sameAs(0), sqliteOwn("max", SqliteCase::Blind), serverMax},
        {"First", 1, 1, kAggregate, sameAs(0), onFile(sqliteFirstStep, sqliteKeptFinal),
         serverFirst},
        {"Last", 1, 1, kAggregate, sameAs(0), onFile(sqliteLastStep, sqliteKeptFinal), serverLast},
        {"StDev", 1, 1, kAggregate, fixed(T::Double), onFile(sqliteSpreadStep, sqliteStDevFinal),
         serverStDev},
        {"StDevP", 1, 1, kAggregate, fixed(T::Double), onFile(sqliteSpreadStep, sqliteStDevPFinal),
         serverStDevP},
        {"Var", 1, 1, kAggregate, fixed(T::Double), onFile(sqliteSpreadStep, sqliteVarFinal),
         serverVar},
        {"VarP", 1, 1, kAggregate, fixed(T::Double), onFile(sqliteSpreadStep, sqliteVarPFinal),
         serverVarP},
    };
    return table;
}

} // namespace mdblite::functions
