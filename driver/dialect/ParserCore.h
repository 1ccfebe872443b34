// The Access SQL parser's own declarations, shared by the files that make
// it up: AccessParser.cpp (the tokens and the statements) and
// AccessExpressions.cpp (the expressions).  Private to the parser.
#pragma once

#include "AccessAst.h"
#include "AccessLexer.h"
#include "AccessParser.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mdblite::parsing {

using namespace ast;

inline const char* const kSyntaxError = "42000";
inline const char* const kBadDateTime = "22007";

// How deeply expressions and sub-selects may nest: enough for any statement a
// person or a program writes, and it keeps recursion within a small stack.
constexpr int kMaxDepth = 200;

struct Refusal {
    const char* sqlstate;
    std::string message;
};

// `word` equals the upper-case `upper` without regard to ASCII case.
bool equalsNoCase(std::string_view word, std::string_view upper);

// The body of an enclosed token with its doubled delimiters made single.
std::string unquote(std::string_view raw, char close);

// Words that end or join clauses; a bare word among them is never a name.
bool isReservedWord(std::string_view word);

// Words that may follow a table in FROM and so are never its alias (LIMIT is
// refused there with a message of its own; elsewhere it names a column, as
// Access has no such keyword).
bool endsTableReference(std::string_view word);

// A keyword a statement may begin with.
bool isStatementKeyword(const Token& token);

// A number as Access writes one: digits with at most one point and an
// optional exponent.
bool isWellFormedNumber(std::string_view text);

// Column types by the names Access gives them.
struct TypeName {
    const char* name;
    TypeKind kind;
    bool sized;     // takes (n)
    bool precision; // takes (p[, s])
};

// The column type Access knows by `word` (without regard to case), or null.
const TypeName* findTypeName(std::string_view word);

class Parser {
public:
    explicit Parser(std::string_view sql) : sql_(sql) {}

    ParseResult run();

private:
    // Step one: the tokens, checked one by one.
    std::optional<Refusal> scan();

    // Step two: the tree.
    Statement statement();
    SelectPtr select(bool outermost);
    void selectHead(Select& select, bool outermost);
    void selectBody(Select& select);
    SelectItem selectItem();
    TableRefPtr tableReference();
    TableRefPtr joinOperand();
    void orderBy(std::vector<OrderItem>& items);
    InsertStatement insert();
    UpdateStatement update();
    DeleteStatement remove();
    Statement create();
    CreateTableStatement createTable();
    ColumnDef columnDefinition();
    TypeSpec columnType();
    void columnConstraints(ColumnDef& column);
    TableConstraint tableConstraint();
    ForeignKey references();
    std::vector<Name> nameList();
    CreateIndexStatement createIndex(bool unique);
    DropStatement drop();
    AlterTableStatement alterTable();

    ExprPtr expression();
    ExprPtr xorExpression();
    ExprPtr logical(Op op);
    ExprPtr notExpression();
    ExprPtr comparison();
    ExprPtr concatenation();
    ExprPtr additive();
    ExprPtr modulo();
    ExprPtr integerDivision();
    ExprPtr multiplicative();
    ExprPtr unary();
    ExprPtr power();
    ExprPtr primary();
    ExprPtr call(const Token& nameToken);
    ExprPtr columnReference();
    ExprPtr constant();

    ExprPtr node(ExprKind kind, std::size_t start);
    ExprPtr binary(Op op, ExprPtr left, ExprPtr right, std::size_t start);
    void finish(Expr& expr, std::size_t start);

    // Tokens
    const Token& peek(std::size_t ahead = 0) const;
    const Token& take();
    bool atKeyword(std::string_view upper, std::size_t ahead = 0) const;
    bool atSymbol(std::string_view symbol, std::size_t ahead = 0) const;
    bool acceptKeyword(std::string_view upper);
    bool acceptSymbol(std::string_view symbol);
    void expectKeyword(std::string_view upper);
    void expectSymbol(std::string_view symbol);
    Name name(const char* what);
    bool atName() const;
    std::string integer(const char* what);

    [[noreturn]] void fail(const std::string& message, std::size_t offset) const;
    [[noreturn]] void unexpected(const char* expected) const;

    // Counts the nesting of the parser's own recursion.
    class Nesting {
    public:
        explicit Nesting(Parser& parser) : parser_(parser) {
            if (++parser_.nesting_ > kMaxDepth) {
                parser_.fail("the statement nests expressions or sub-selects more than " +
                                 std::to_string(kMaxDepth) + " deep",
                             parser_.peek().offset);
            }
        }
        ~Nesting() { --parser_.nesting_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& parser_;
    };

    std::string_view sql_;
    std::vector<Token> tokens_; // significant tokens, then End
    std::size_t pos_ = 0;
    std::size_t lastEnd_ = 0; // where the last token taken ends
    int nesting_ = 0;
};

struct ParseFailure {
    Refusal refusal;
};

} // namespace mdblite::parsing
