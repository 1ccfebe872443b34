// The expressions of the Access SQL parser (see ParserCore.h): operators by
// Access's precedence, constants, columns and function calls.
#include "ParserCore.h"

#include "AccessDate.h"
#include "DialectMessages.h"

#include <utility>

namespace mdblite::parsing {

// ---------------------------------------------------------------------------
// Expressions

ExprPtr Parser::node(ExprKind kind, std::size_t start) {
    auto expr = std::make_unique<Expr>();
    expr->kind = kind;
    expr->offset = start;
    expr->source = sql_.substr(start, lastEnd_ > start ? lastEnd_ - start : 0);
    return expr;
}

void Parser::finish(Expr& expr, std::size_t start) {
    expr.offset = start;
    expr.source = sql_.substr(start, lastEnd_ > start ? lastEnd_ - start : 0);
    int deepest = 0;
    for (const ExprPtr& operand : expr.operands) {
        deepest = std::max(deepest, operand->depth);
    }
    expr.depth = deepest + 1;
    if (expr.depth > kMaxDepth) {
        fail("the statement nests expressions or sub-selects more than " +
                 std::to_string(kMaxDepth) + " deep" + position(start),
             start);
    }
}

ExprPtr Parser::binary(Op op, ExprPtr left, ExprPtr right, std::size_t start) {
    auto expr = std::make_unique<Expr>();
    expr->kind = ExprKind::Binary;
    expr->op = op;
    expr->operands.push_back(std::move(left));
    expr->operands.push_back(std::move(right));
    finish(*expr, start);
    return expr;
}

ExprPtr Parser::expression() {
    Nesting nesting(*this);
    return xorExpression();
}

ExprPtr Parser::xorExpression() {
    std::size_t start = peek().offset;
    ExprPtr left = logical(Op::Or);
    while (acceptKeyword("XOR")) {
        left = binary(Op::Xor, std::move(left), logical(Op::Or), start);
    }
    return left;
}

// A chain of operands joined by OR (or by AND) is one node, however long.
ExprPtr Parser::logical(Op op) {
    std::size_t start = peek().offset;
    const char* keyword = op == Op::Or ? "OR" : "AND";
    auto operand = [&]() { return op == Op::Or ? logical(Op::And) : notExpression(); };
    ExprPtr first = operand();
    if (!atKeyword(keyword)) {
        return first;
    }
    auto chain = std::make_unique<Expr>();
    chain->kind = ExprKind::Logical;
    chain->op = op;
    chain->operands.push_back(std::move(first));
    while (acceptKeyword(keyword)) {
        chain->operands.push_back(operand());
    }
    finish(*chain, start);
    return chain;
}

ExprPtr Parser::notExpression() {
    if (!atKeyword("NOT")) {
        return comparison();
    }
    Nesting nesting(*this);
    std::size_t start = take().offset;
    ExprPtr operand = notExpression();
    auto expr = std::make_unique<Expr>();
    expr->kind = ExprKind::Unary;
    expr->op = Op::Not;
    expr->operands.push_back(std::move(operand));
    finish(*expr, start);
    return expr;
}

ExprPtr Parser::comparison() {
    std::size_t start = peek().offset;
    ExprPtr left = concatenation();
    for (;;) {
        static const std::pair<const char*, Op> kOperators[] = {
            {"=", Op::Equal},   {"<>", Op::NotEqual},  {"!=", Op::NotEqual},     {"<", Op::Less},
            {">", Op::Greater}, {"<=", Op::LessEqual}, {">=", Op::GreaterEqual},
        };
        bool matched = false;
        for (const auto& [symbol, op] : kOperators) {
            if (acceptSymbol(symbol)) {
                left = binary(op, std::move(left), concatenation(), start);
                matched = true;
                break;
            }
        }
        if (matched) {
            continue;
        }
        bool negated = false;
        if (atKeyword("NOT") &&
            (atKeyword("LIKE", 1) || atKeyword("BETWEEN", 1) || atKeyword("IN", 1))) {
            take();
            negated = true;
        }
        auto expr = std::make_unique<Expr>();
        expr->negated = negated;
        expr->operands.push_back(std::move(left));
        if (acceptKeyword("LIKE")) {
            expr->kind = ExprKind::Like;
            expr->operands.push_back(concatenation());
            if (atKeyword("ESCAPE")) {
                fail("LIKE ... ESCAPE is not Access SQL: write [%] or [_] in the pattern" +
                         position(peek().offset),
                     peek().offset);
            }
        } else if (acceptKeyword("BETWEEN")) {
            expr->kind = ExprKind::Between;
            expr->operands.push_back(concatenation());
            expectKeyword("AND");
            expr->operands.push_back(concatenation());
        } else if (acceptKeyword("IN")) {
            expr->kind = ExprKind::In;
            expectSymbol("(");
            if (atKeyword("SELECT")) {
                expr->select = select(false);
            } else {
                Nesting nesting(*this);
                do {
                    expr->operands.push_back(expression());
                } while (acceptSymbol(","));
            }
            expectSymbol(")");
        } else if (acceptKeyword("IS")) {
            expr->kind = ExprKind::IsNull;
            expr->negated = acceptKeyword("NOT");
            expectKeyword("NULL");
        } else {
            return std::move(expr->operands.front());
        }
        finish(*expr, start);
        left = std::move(expr);
    }
}

ExprPtr Parser::concatenation() {
    std::size_t start = peek().offset;
    ExprPtr left = additive();
    while (acceptSymbol("&")) {
        left = binary(Op::Concat, std::move(left), additive(), start);
    }
    return left;
}

ExprPtr Parser::additive() {
    std::size_t start = peek().offset;
    ExprPtr left = modulo();
    for (;;) {
        if (acceptSymbol("+")) {
            left = binary(Op::Add, std::move(left), modulo(), start);
        } else if (acceptSymbol("-")) {
            left = binary(Op::Subtract, std::move(left), modulo(), start);
        } else {
            return left;
        }
    }
}

ExprPtr Parser::modulo() {
    std::size_t start = peek().offset;
    ExprPtr left = integerDivision();
    while (acceptKeyword("MOD")) {
        left = binary(Op::Mod, std::move(left), integerDivision(), start);
    }
    return left;
}

ExprPtr Parser::integerDivision() {
    std::size_t start = peek().offset;
    ExprPtr left = multiplicative();
    while (acceptSymbol("\\")) {
        left = binary(Op::IntDivide, std::move(left), multiplicative(), start);
    }
    return left;
}

ExprPtr Parser::multiplicative() {
    std::size_t start = peek().offset;
    ExprPtr left = unary();
    for (;;) {
        if (acceptSymbol("*")) {
            left = binary(Op::Multiply, std::move(left), unary(), start);
        } else if (acceptSymbol("/")) {
            left = binary(Op::Divide, std::move(left), unary(), start);
        } else {
            return left;
        }
    }
}

ExprPtr Parser::unary() {
    if (atSymbol("-") || atSymbol("+")) {
        Nesting nesting(*this);
        std::size_t start = peek().offset;
        bool minus = take().text == "-";
        ExprPtr operand = unary();
        if (!minus) {
            return operand;
        }
        auto expr = std::make_unique<Expr>();
        expr->kind = ExprKind::Unary;
        expr->op = Op::Negate;
        expr->operands.push_back(std::move(operand));
        finish(*expr, start);
        return expr;
    }
    return power();
}

ExprPtr Parser::power() {
    std::size_t start = peek().offset;
    ExprPtr left = primary();
    while (acceptSymbol("^")) {
        // The exponent may carry a sign of its own: 2 ^ -1.
        ExprPtr right;
        if (atSymbol("-") || atSymbol("+")) {
            Nesting nesting(*this);
            std::size_t signAt = peek().offset;
            bool minus = take().text == "-";
            right = primary();
            if (minus) {
                auto negated = std::make_unique<Expr>();
                negated->kind = ExprKind::Unary;
                negated->op = Op::Negate;
                negated->operands.push_back(std::move(right));
                finish(*negated, signAt);
                right = std::move(negated);
            }
        } else {
            right = primary();
        }
        left = binary(Op::Power, std::move(left), std::move(right), start);
    }
    return left;
}

ExprPtr Parser::primary() {
    const Token& token = peek();
    std::size_t start = token.offset;
    switch (token.kind) {
    case TokenKind::Number: {
        if (!isWellFormedNumber(token.text)) {
            fail("malformed number " + excerpt(token.text) + position(start), start);
        }
        take();
        ExprPtr expr = node(ExprKind::Number, start);
        expr->value = std::string(token.text);
        return expr;
    }
    case TokenKind::String:
    case TokenKind::QuotedText: {
        take();
        ExprPtr expr = node(ExprKind::Text, start);
        expr->value = unquote(token.text, token.kind == TokenKind::String ? '\'' : '"');
        return expr;
    }
    case TokenKind::DateLiteral: {
        take();
        ExprPtr expr = node(ExprKind::Date, start);
        expr->value = *parseAccessDate(token.text.substr(1, token.text.size() - 2));
        return expr;
    }
    case TokenKind::BracketName:
    case TokenKind::BacktickName:
        return columnReference();
    case TokenKind::Symbol:
        if (token.text == "?") {
            take();
            return node(ExprKind::Parameter, start);
        }
        if (token.text == "(") {
            Nesting nesting(*this);
            take();
            if (atKeyword("SELECT")) {
                auto expr = std::make_unique<Expr>();
                expr->kind = ExprKind::Subquery;
                expr->select = select(false);
                expectSymbol(")");
                finish(*expr, start);
                return expr;
            }
            auto expr = std::make_unique<Expr>();
            expr->kind = ExprKind::Paren;
            expr->operands.push_back(expression());
            expectSymbol(")");
            finish(*expr, start);
            return expr;
        }
        break;
    case TokenKind::Word:
        if (atKeyword("NULL") || atKeyword("TRUE") || atKeyword("FALSE")) {
            return constant();
        }
        if (atKeyword("EXISTS")) {
            Nesting nesting(*this);
            take();
            expectSymbol("(");
            auto expr = std::make_unique<Expr>();
            expr->kind = ExprKind::Exists;
            if (!atKeyword("SELECT")) {
                unexpected("SELECT after EXISTS (");
            }
            expr->select = select(false);
            expectSymbol(")");
            finish(*expr, start);
            return expr;
        }
        if (atSymbol("(", 1)) {
            take();
            return call(token);
        }
        if (atKeyword("ANY") || atKeyword("SOME") || (atKeyword("ALL") && atSymbol("(", 1))) {
            fail(std::string(token.text) + " (SELECT ...) is not supported" + position(start),
                 start);
        }
        return columnReference();
    default:
        break;
    }
    unexpected("a value, a name or '('");
}

ExprPtr Parser::constant() {
    const Token& token = peek();
    std::size_t start = token.offset;
    if (atKeyword("NULL")) {
        take();
        return node(ExprKind::Null, start);
    }
    if (atKeyword("TRUE") || atKeyword("FALSE")) {
        bool value = atKeyword("TRUE");
        take();
        ExprPtr expr = node(ExprKind::Boolean, start);
        expr->boolean = value;
        return expr;
    }
    bool negative = false;
    if (atSymbol("-")) {
        take();
        negative = true;
    }
    switch (peek().kind) {
    case TokenKind::Number:
    case TokenKind::String:
    case TokenKind::QuotedText:
    case TokenKind::DateLiteral: {
        if (negative && peek().kind != TokenKind::Number) {
            break;
        }
        ExprPtr value = primary();
        if (!negative) {
            return value;
        }
        auto expr = std::make_unique<Expr>();
        expr->kind = ExprKind::Unary;
        expr->op = Op::Negate;
        expr->operands.push_back(std::move(value));
        finish(*expr, start);
        return expr;
    }
    default:
        break;
    }
    unexpected("a constant (a number, 'text', #date#, TRUE, FALSE or NULL)");
}

ExprPtr Parser::columnReference() {
    std::size_t start = peek().offset;
    Name first = name("a value, a name or '('");
    if (!acceptSymbol(".")) {
        ExprPtr expr = node(ExprKind::Column, start);
        expr->name = std::move(first);
        return expr;
    }
    if (acceptSymbol("*")) {
        ExprPtr expr = node(ExprKind::AllColumns, start);
        expr->qualifier = std::move(first);
        return expr;
    }
    // After the dot any word names a column, even TRUE or a reserved word.
    const Token& after = peek();
    Name second;
    if (after.kind == TokenKind::Word) {
        take();
        second = Name{std::string(after.text), false};
    } else {
        second = name("a column name after the '.'");
    }
    if (atSymbol(".")) {
        unexpected("a name with at most one qualifier");
    }
    ExprPtr expr = node(ExprKind::Column, start);
    expr->qualifier = std::move(first);
    expr->name = std::move(second);
    return expr;
}

ExprPtr Parser::call(const Token& nameToken) {
    Nesting nesting(*this);
    std::size_t start = nameToken.offset;
    const functions::AccessFunction* function = functions::findFunction(nameToken.text);
    if (!function) {
        fail("unknown function " + excerpt(nameToken.text) + position(start), start);
    }
    expectSymbol("(");
    auto expr = std::make_unique<Expr>();
    expr->kind = ExprKind::Call;
    expr->function = function;
    expr->calledAs = std::string(nameToken.text);
    if (functions::isAggregate(*function) && acceptKeyword("DISTINCT")) {
        expr->distinct = true;
    }
    if (atSymbol("*") && (function->flags & functions::kStar)) {
        std::size_t starAt = take().offset;
        expr->operands.push_back(node(ExprKind::AllColumns, starAt));
    } else if (!atSymbol(")")) {
        do {
            expr->operands.push_back(expression());
        } while (acceptSymbol(","));
    }
    expectSymbol(")");
    int count = static_cast<int>(expr->operands.size());
    if (count < function->minArgs ||
        (function->maxArgs != functions::kAnyNumber && count > function->maxArgs)) {
        std::string wanted =
            function->minArgs == function->maxArgs ? std::to_string(function->minArgs)
            : function->maxArgs == functions::kAnyNumber
                ? "at least " + std::to_string(function->minArgs)
                : std::to_string(function->minArgs) + " to " + std::to_string(function->maxArgs);
        fail(std::string(function->name) + " takes " + wanted + " argument" +
                 (wanted == "1" ? "" : "s") + ", not " + std::to_string(count) + position(start),
             start);
    }
    if ((function->flags & functions::kPairs) && count % 2 != 0) {
        fail(std::string(function->name) + " takes pairs of a condition and a value" +
                 position(start),
             start);
    }
    finish(*expr, start);
    return expr;
}

} // namespace mdblite::parsing
