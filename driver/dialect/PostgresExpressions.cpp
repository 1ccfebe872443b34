// The emitter's expressions and calls for a server (see
// PostgresEmitterCore.h): Access's operators, LIKE, and its functions by
// their server forms.
#include "PostgresEmitterCore.h"

namespace mdblite::pg_emit {

// Every expression is written as a value first and then passed to truth, so a number, a column or
// a comparison all reach the server as a condition in the same way.
std::string Emitter::condition(const Expr& e) {
    Value v = value(e);
    return truth(v);
}

// The size check runs after each nested valueOf returns, so a chain that grows by writing an
// operand twice is stopped at the first level that passes the limit.
Value Emitter::value(const Expr& e) {
    Value v = valueOf(e);
    // The limit is 1 << 20 = 1,048,576 bytes: text of exactly that length passes, and one byte
    // more throws 54001.
    if (v.sql.size() > kLongestExpression)
        throw Failure{"54001", "The statement is too complex for a PostgreSQL server (its "
                               "expressions would take more than " +
                                   std::to_string(kLongestExpressionMiB) + " MiB written out)"};
    return v;
}

Value Emitter::valueOf(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Null:
        // Literals pass true as the last field, the constant flag that binary and Between read to
        // leave COLLATE off.
        return Value{"NULL", ServerType::Unknown, false, true};
    case ExprKind::Boolean:
        return Value{e.boolean ? "1" : "0", ServerType::Number, false, true};
    case ExprKind::Number:
        return Value{e.value, ServerType::Number, false, true};
    case ExprKind::Text: {
        // Unlike the other literals, this one is not built with the constant flag, so a text
        // column compared with it still gets COLLATE; the unquoted text is kept in text as well.
        Value v{textLiteral(e.value), ServerType::Text};
        v.literalText = true;
        v.text = e.value;
        return v;
    }
    case ExprKind::Date:
        return Value{"TIMESTAMP " + textLiteral(e.value), ServerType::Date, false, true};
    case ExprKind::Parameter:
        // at() needs numberParameters to have recorded this ?'s offset first; ? marks at offsets
        // 10 and 25 become $1 and $2 wherever the text places them.
        return Value{"$" + std::to_string(parameterNumbers_.at(e.offset))};
    case ExprKind::Column:
        return column(e);
    case ExprKind::AllColumns:
        return Value{"*"};
    case ExprKind::Unary:
        // NOT takes a condition, so NOT 5 negates the truth of 5 rather than the number.
        if (e.op == Op::Not)
            return Value{"(NOT " + condition(*e.operands[0]) + ")", ServerType::Boolean};
        {
            Value inner = value(*e.operands[0]);
            // A negated literal keeps its constant flag, so -5 is still treated as a literal.
            return Value{"(-" + numeric(inner) + ")", ServerType::Number, false, inner.constant};
        }
    case ExprKind::Binary:
        return binary(e);
    case ExprKind::Logical: {
        std::string out;
        for (std::size_t i = 0; i < e.operands.size(); ++i)
            out += (i ? (e.op == Op::Or ? " OR " : " AND ") : "") + condition(*e.operands[i]);
        return Value{pad(out), ServerType::Boolean};
    }
    case ExprKind::Like:
        return like(e);
    case ExprKind::Between: {
        Value v = value(*e.operands[0]);
        Value low = value(*e.operands[1]);
        Value high = value(*e.operands[2]);
        std::string subject = v.sql;
        // No COLLATE when both bounds are constant literals, as in x BETWEEN 1 AND 5; otherwise a
        // subject that needs it is compared case-blind.
        if (collation_.needsNoCase(v) && !(low.constant && high.constant))
            subject = pad(subject + " COLLATE " + noCase_);
        return Value{pad(subject + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + low.sql + " AND " +
                         high.sql),
                     ServerType::Boolean};
    }
    case ExprKind::In: {
        Value v = value(*e.operands[0]);
        // Unlike BETWEEN, the subject is collated whenever it needs it, for a list and for a
        // sub-select alike.
        std::string subject =
            collation_.needsNoCase(v) ? pad(v.sql + " COLLATE " + noCase_) : v.sql;
        std::string out = subject + (e.negated ? " NOT IN (" : " IN (");
        if (e.select) {
            out += select(*e.select, false).sql;
        } else {
            for (std::size_t i = 1; i < e.operands.size(); ++i)
                out += (i > 1 ? ", " : "") + value(*e.operands[i]).sql;
        }
        return Value{pad(out + ")"), ServerType::Boolean};
    }
    case ExprKind::IsNull:
        return Value{pad(value(*e.operands[0]).sql + (e.negated ? " IS NOT NULL" : " IS NULL")),
                     ServerType::Boolean};
    case ExprKind::Exists:
        return Value{"EXISTS (" + select(*e.select, false).sql + ")", ServerType::Boolean};
    case ExprKind::Subquery: {
        Emitted inner = select(*e.select, false);
        Value v{"(" + inner.sql + ")"};
        // Only a one-column sub-select passes on its column's type and case-blindness, so a
        // comparison with it can skip COLLATE as it would for the column itself.
        if (inner.outputs.size() == 1) {
            v.type = inner.outputs[0].type;
            v.caseBlind = inner.outputs[0].caseBlind;
        }
        return v;
    }
    case ExprKind::Call:
        return call(e);
    case ExprKind::Paren: {
        Value inner = value(*e.operands[0]);
        inner.sql = pad(inner.sql);
        return inner;
    }
    }
    return {};
}

Value Emitter::binary(const Expr& e) {
    Value l = value(*e.operands[0]);
    Value r = value(*e.operands[1]);
    if (isComparison(e.op)) {
        static const std::map<Op, const char*> symbols = {
            {Op::Equal, " = "},   {Op::NotEqual, " <> "},  {Op::Less, " < "},
            {Op::Greater, " > "}, {Op::LessEqual, " <= "}, {Op::GreaterEqual, " >= "}};
        // COLLATE goes on the right operand only, because in PostgreSQL an explicit collation on
        // either side governs the whole comparison.
        std::string right = r.sql;
        // Text compared without regard to case, unless a side is a column
        // that does so already (which keeps its index in use).
        if ((isText(l) || isText(r)) && !l.caseBlind && !r.caseBlind && !l.constant &&
            !r.constant && names_.hasNoCaseCollation &&
            (l.type == ServerType::Text || l.type == ServerType::Unknown) &&
            (r.type == ServerType::Text || r.type == ServerType::Unknown))
            right = pad(right + " COLLATE " + noCase_);
        // A Boolean compared with a number is first made numeric, so (a > b) = 1 compares numbers
        // on both sides.
        if (l.type == ServerType::Boolean && r.type == ServerType::Number)
            return Value{pad(numeric(l) + symbols.at(e.op) + right), ServerType::Boolean};
        if (r.type == ServerType::Boolean && l.type == ServerType::Number)
            return Value{pad(l.sql + symbols.at(e.op) + numeric(r)), ServerType::Boolean};
        return Value{pad(l.sql + symbols.at(e.op) + right), ServerType::Boolean};
    }
    switch (e.op) {
    case Op::Concat:
        return Value{capped(concat(l, r)), ServerType::Text};
    case Op::Add:
        // Text joined with a side of unknown type, such as a ? or NULL, is treated as text: 'a' +
        // ? becomes 'a' || $1.
        if (isText(l) && (isText(r) || r.type == ServerType::Unknown))
            return Value{capped(l.sql + " || " + r.sql), ServerType::Text};
        if (isText(r) && l.type == ServerType::Unknown)
            return Value{capped(l.sql + " || " + r.sql), ServerType::Text};
        // A date plus a number moves by days from either side, so d + 2 becomes d + 2 * INTERVAL
        // '1 day'; two dates fall through to numeric addition.
        if (isDate(l) && !isDate(r))
            return Value{pad(l.sql + " + " + numeric(r) + " * INTERVAL '1 day'"), ServerType::Date};
        if (isDate(r) && !isDate(l))
            return Value{pad(r.sql + " + " + numeric(l) + " * INTERVAL '1 day'"), ServerType::Date};
        return Value{pad(numeric(l) + " + " + numeric(r)), ServerType::Number};
    case Op::Subtract:
        if (isDate(l) && isDate(r))
            return Value{"CAST(EXTRACT(EPOCH FROM (" + l.sql + " - " + r.sql +
                             ")) / 86400 AS double precision)",
                         ServerType::Number};
        if (isDate(l))
            return Value{pad(l.sql + " - " + numeric(r) + " * INTERVAL '1 day'"), ServerType::Date};
        return Value{pad(numeric(l) + " - " + numeric(r)), ServerType::Number};
    case Op::Multiply:
        return Value{pad(numeric(l) + " * " + numeric(r)), ServerType::Number};
    case Op::Divide:
        // The left side is cast to double precision so that 7 / 2 gives 3.5 rather than
        // PostgreSQL's integer 3.
        return Value{"(CAST(" + numeric(l) + " AS double precision) / " + numeric(r) + ")",
                     ServerType::Number};
    case Op::IntDivide:
        return Value{"(" + wholeOf(l) + " / " + wholeOf(r) + ")", ServerType::Number};
    case Op::Mod:
        return Value{"mod(" + wholeOf(l) + ", " + wholeOf(r) + ")", ServerType::Number};
    case Op::Power:
        return Value{"power(" + numeric(l) + ", " + numeric(r) + ")", ServerType::Number};
    case Op::Xor:
        // With a Boolean on either side Xor is the inequality of two truths; otherwise it is a
        // bitwise # on bigint, so 6 Xor 3 = 5.
        if (l.type == ServerType::Boolean || r.type == ServerType::Boolean)
            return Value{pad(truth(l) + " <> " + truth(r)), ServerType::Boolean};
        return Value{"(CAST(" + numeric(l) + " AS bigint) # CAST(" + numeric(r) + " AS bigint))",
                     ServerType::Number};
    default:
        break;
    }
    return Value{pad(l.sql + " " + r.sql)};
}

std::string Emitter::concatenated(const Value& v) {
    return v.type == ServerType::Boolean ? asText(v) : v.sql;
}

// With l = 'ab' and r NULL the inner coalesce gives 'ab' || '' = 'ab'; with l NULL the join is
// NULL and the outer coalesce falls back to r, which is NULL only when both are.
std::string Emitter::concat(const Value& l, const Value& r) {
    const std::string left = "CAST(" + concatenated(l) + " AS text)";
    const std::string right = "CAST(" + concatenated(r) + " AS text)";
    if (right.size() <= left.size())
        return "coalesce(" + left + " || coalesce(" + right + ", ''), " + right + ")";
    return "coalesce(coalesce(" + left + ", '') || " + right + ", " + left + ")";
}

Value Emitter::like(const Expr& e) {
    Value subject = value(*e.operands[0]);
    const Expr& patternExpr = *e.operands[1];
    if (patternExpr.kind == ExprKind::Text)
        checkPatternLength(patternExpr.value);
    // A deterministic ICU collation: PostgreSQL takes no pattern under a
    // case-blind one; the comparison itself ignores case.
    const std::string text = searchable(subject);
    std::string out;
    // A literal with [ becomes an anchored regular expression matched case-blind by ~*: 'a[0-9]%'
    // becomes '^a[0-9].*$'.
    if (patternExpr.kind == ExprKind::Text && patternExpr.value.find('[') != std::string::npos) {
        out = text + " ~* " + textLiteral(likeRegex(patternExpr.value));
    } else if (patternExpr.kind == ExprKind::Text) {
        // ESCAPE '' turns off PostgreSQL's default backslash escape, so a backslash in the pattern
        // matches itself, as in Access.
        out = text + " ILIKE " + textLiteral(patternExpr.value) + " ESCAPE ''";
    } else {
        // A pattern known only when the statement runs: held to the same
        // length there.
        const std::string pattern = asText(value(patternExpr));
        out = text + " ILIKE (CASE WHEN char_length(" + pattern + ") > " +
              std::to_string(kMaxLikePatternLength) + " THEN " +
              runTimeError("22025", likePatternTooLong(), "text") + " ELSE " + pattern +
              " END) ESCAPE ''";
    }
    return Value{pad(e.negated ? "NOT (" + out + ")" : out), ServerType::Boolean};
}

Value Emitter::call(const Expr& e) {
    const functions::AccessFunction& function = *e.function;
    // The arguments of an aggregate read every text of the group.
    struct Depth {
        int& depth;
        bool counted;
        ~Depth() {
            if (counted)
                --depth;
        }
    } depth{aggregateDepth_, functions::isAggregate(function)};
    if (depth.counted)
        ++aggregateDepth_;
    std::vector<Value> args;
    for (const ExprPtr& operand : e.operands)
        args.push_back(value(*operand));
    // The arguments are written before this check, so errors in an argument are reported before
    // the function itself is refused.
    if (!function.server)
        notOnServer(function.name);
    return function.server(Call{e, args, collation_});
}

} // namespace mdblite::pg_emit
