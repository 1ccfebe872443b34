// A recursive-descent parser for the Access SQL dialect; see AccessParser.h.
//
// It runs in two steps. The first walks the tokens in the order written and
// refuses what is wrong with a token on its own (lexer errors, a second
// statement, a date that does not exist, an empty [name], a statement that
// does not begin with a known keyword), so that the first such fault in the
// text is the one reported. The second builds the tree from the significant
// tokens. Operators follow Access's precedence, from the loosest:
// XOR, OR, AND, NOT, comparisons (=, <>, <, >, <=, >=, LIKE, BETWEEN, IN, IS),
// &, + and -, MOD, \, * and /, unary minus, ^.
#include "AccessParser.h"

#include "ParserCore.h"

#include "AccessDate.h"
#include "AccessLexer.h"
#include "DialectMessages.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace mdblite::parsing {

void Parser::fail(const std::string& message, std::size_t offset) const {
    (void)offset;
    throw ParseFailure{{kSyntaxError, message}};
}

void Parser::unexpected(const char* expected) const {
    const Token& token = peek();
    std::string found = token.kind == TokenKind::End ? std::string("the end of the statement")
                                                     : excerpt(token.text);
    fail("syntax error" + position(token.offset) + ": expected " + expected + ", found " + found,
         token.offset);
}

std::optional<Refusal> Parser::scan() {
    AccessLexer lexer(sql_);
    for (Token token = lexer.next(); token.kind != TokenKind::End; token = lexer.next()) {
        if (token.kind == TokenKind::Space) {
            continue;
        }
        if (token.kind == TokenKind::Error) {
            return Refusal{kSyntaxError, std::string(token.problem) + position(token.offset) +
                                             ": " + excerpt(token.text) + byteCode(token.text[0])};
        }
        if (token.kind == TokenKind::Semicolon) {
            // Only white space may follow the semicolon that ends the statement.
            Token after = lexer.next();
            while (after.kind == TokenKind::Space) {
                after = lexer.next();
            }
            if (after.kind != TokenKind::End) {
                return Refusal{kSyntaxError, "only one statement is accepted; text follows the ;" +
                                                 position(token.offset) + ": " +
                                                 excerpt(sql_.substr(after.offset))};
            }
            break;
        }
        if (tokens_.empty() && !isStatementKeyword(token)) {
            return Refusal{kSyntaxError,
                           "a statement begins with SELECT, INSERT, UPDATE, DELETE, CREATE, DROP "
                           "or ALTER, not with: " +
                               excerpt(token.text)};
        }
        if (token.kind == TokenKind::DateLiteral &&
            !parseAccessDate(token.text.substr(1, token.text.size() - 2))) {
            return Refusal{kBadDateTime,
                           "invalid date " + excerpt(token.text) + position(token.offset) +
                               ": a date is written #YYYY-MM-DD#, #YYYY/MM/DD# or #M/D/YYYY#, "
                               "optionally with a time HH:MM[:SS], and must exist in the calendar"};
        }
        if ((token.kind == TokenKind::BracketName || token.kind == TokenKind::BacktickName) &&
            token.text.size() == 2) {
            return Refusal{kSyntaxError,
                           "empty name " + std::string(token.text) + position(token.offset)};
        }
        tokens_.push_back(token);
    }
    if (tokens_.empty()) {
        return Refusal{kSyntaxError, "empty statement"};
    }
    Token end;
    end.kind = TokenKind::End;
    end.offset = sql_.size();
    end.text = sql_.substr(sql_.size());
    tokens_.push_back(end);
    return std::nullopt;
}

ParseResult Parser::run() {
    ParseResult result;
    if (std::optional<Refusal> refused = scan()) {
        result.sqlstate = refused->sqlstate;
        result.message = std::move(refused->message);
        return result;
    }
    try {
        result.statement = statement();
        result.ok = true;
    } catch (const ParseFailure& failure) {
        result.sqlstate = failure.refusal.sqlstate;
        result.message = failure.refusal.message;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Tokens

const Token& Parser::peek(std::size_t ahead) const {
    std::size_t at = std::min(pos_ + ahead, tokens_.size() - 1);
    return tokens_[at];
}

const Token& Parser::take() {
    const Token& token = tokens_[pos_];
    if (token.kind != TokenKind::End) {
        lastEnd_ = token.offset + token.text.size();
        ++pos_;
    }
    return token;
}

bool Parser::atKeyword(std::string_view upper, std::size_t ahead) const {
    const Token& token = peek(ahead);
    return token.kind == TokenKind::Word && equalsNoCase(token.text, upper);
}

bool Parser::atSymbol(std::string_view symbol, std::size_t ahead) const {
    const Token& token = peek(ahead);
    return token.kind == TokenKind::Symbol && token.text == symbol;
}

bool Parser::acceptKeyword(std::string_view upper) {
    if (!atKeyword(upper)) {
        return false;
    }
    take();
    return true;
}

bool Parser::acceptSymbol(std::string_view symbol) {
    if (!atSymbol(symbol)) {
        return false;
    }
    take();
    return true;
}

void Parser::expectKeyword(std::string_view upper) {
    if (!acceptKeyword(upper)) {
        std::string expected(upper);
        unexpected(expected.c_str());
    }
}

void Parser::expectSymbol(std::string_view symbol) {
    if (!acceptSymbol(symbol)) {
        std::string expected = "'" + std::string(symbol) + "'";
        unexpected(expected.c_str());
    }
}

bool Parser::atName() const {
    const Token& token = peek();
    return token.kind == TokenKind::BracketName || token.kind == TokenKind::BacktickName ||
           (token.kind == TokenKind::Word && !isReservedWord(token.text));
}

Name Parser::name(const char* what) {
    const Token& token = peek();
    switch (token.kind) {
    case TokenKind::BracketName:
        take();
        return Name{unquote(token.text, ']'), true};
    case TokenKind::BacktickName:
        take();
        return Name{unquote(token.text, '`'), true};
    case TokenKind::Word:
        if (!isReservedWord(token.text)) {
            take();
            return Name{std::string(token.text), false};
        }
        break;
    default:
        break;
    }
    unexpected(what);
}

std::string Parser::integer(const char* what) {
    const Token& token = peek();
    if (token.kind != TokenKind::Number ||
        token.text.find_first_not_of("0123456789") != std::string_view::npos ||
        token.text.size() > 9) {
        unexpected(what);
    }
    take();
    return std::string(token.text);
}

// ---------------------------------------------------------------------------
// Statements

Statement Parser::statement() {
    Statement result;
    const Token& first = peek();
    if (atKeyword("SELECT")) {
        result.kind = Statement::Kind::Select;
        result.select.select = select(true);
    } else if (acceptKeyword("INSERT")) {
        result.kind = Statement::Kind::Insert;
        result.insert = insert();
    } else if (acceptKeyword("UPDATE")) {
        result.kind = Statement::Kind::Update;
        result.update = update();
    } else if (acceptKeyword("DELETE")) {
        result.kind = Statement::Kind::Delete;
        result.remove = remove();
    } else if (acceptKeyword("CREATE")) {
        result = create();
    } else if (acceptKeyword("DROP")) {
        result.kind = Statement::Kind::Drop;
        result.drop = drop();
    } else if (acceptKeyword("ALTER")) {
        result.kind = Statement::Kind::AlterTable;
        result.alterTable = alterTable();
    } else {
        fail("a statement begins with SELECT, INSERT, UPDATE, DELETE, CREATE, DROP or ALTER, "
             "not with: " +
                 excerpt(first.text),
             first.offset);
    }
    if (peek().kind != TokenKind::End) {
        if (atKeyword("LIMIT")) {
            fail("LIMIT is not Access SQL: write SELECT TOP n" + position(peek().offset),
                 peek().offset);
        }
        unexpected("the end of the statement");
    }
    return result;
}

SelectPtr Parser::select(bool outermost) {
    Nesting nesting(*this);
    auto result = std::make_unique<Select>();
    selectHead(*result, outermost);
    selectBody(*result);
    while (atKeyword("UNION")) {
        std::size_t at = take().offset;
        if (!result->top.empty()) {
            fail("TOP is supported only in a SELECT without LIMIT, UNION, INTERSECT or EXCEPT" +
                     position(at),
                 at);
        }
        Select::Union part;
        part.all = acceptKeyword("ALL");
        part.select = std::make_unique<Select>();
        selectHead(*part.select, false);
        selectBody(*part.select);
        result->unions.push_back(std::move(part));
    }
    if (atKeyword("INTERSECT") || atKeyword("EXCEPT")) {
        fail(std::string(peek().text) + " is not Access SQL" + position(peek().offset),
             peek().offset);
    }
    if (acceptKeyword("ORDER")) {
        expectKeyword("BY");
        orderBy(result->orderBy);
    }
    if (atKeyword("LIMIT")) {
        std::string what = result->top.empty() ? "LIMIT is not Access SQL: write SELECT TOP n"
                                               : "TOP is supported only in a SELECT without "
                                                 "LIMIT, UNION, INTERSECT or EXCEPT";
        fail(what + position(peek().offset), peek().offset);
    }
    return result;
}

void Parser::selectHead(Select& select, bool outermost) {
    expectKeyword("SELECT");
    if (acceptKeyword("DISTINCT")) {
        select.distinct = true;
    } else if (atKeyword("DISTINCTROW")) {
        fail("DISTINCTROW is not supported; write DISTINCT" + position(peek().offset),
             peek().offset);
    } else {
        acceptKeyword("ALL");
    }
    if (atKeyword("TOP")) {
        const Token& top = take();
        const Token& count = peek();
        bool digitsOnly = count.kind == TokenKind::Number &&
                          count.text.find_first_not_of("0123456789") == std::string_view::npos;
        if (!outermost || !digitsOnly || atKeyword("PERCENT", 1)) {
            fail("TOP is supported only as SELECT [DISTINCT] TOP n at the start of the "
                 "statement" +
                     position(top.offset),
                 top.offset);
        }
        take();
        select.top = std::string(count.text);
    }
}

void Parser::selectBody(Select& select) {
    do {
        select.items.push_back(selectItem());
    } while (acceptSymbol(","));
    if (atKeyword("INTO")) {
        fail("SELECT ... INTO is not supported; use CREATE TABLE and INSERT INTO ... SELECT" +
                 position(peek().offset),
             peek().offset);
    }
    if (acceptKeyword("FROM")) {
        do {
            select.from.push_back(tableReference());
        } while (acceptSymbol(","));
    }
    if (acceptKeyword("WHERE")) {
        select.where = expression();
    }
    if (acceptKeyword("GROUP")) {
        expectKeyword("BY");
        do {
            select.groupBy.push_back(expression());
        } while (acceptSymbol(","));
    }
    if (acceptKeyword("HAVING")) {
        select.having = expression();
    }
}

SelectItem Parser::selectItem() {
    SelectItem item;
    std::size_t start = peek().offset;
    if (atSymbol("*")) {
        take();
        item.expr = node(ExprKind::AllColumns, start);
        return item;
    }
    item.expr = expression();
    if (acceptKeyword("AS")) {
        item.alias = name("a name after AS");
    }
    return item;
}

void Parser::orderBy(std::vector<OrderItem>& items) {
    do {
        OrderItem item;
        item.expr = expression();
        if (acceptKeyword("DESC")) {
            item.descending = true;
            item.directionWritten = true;
        } else if (acceptKeyword("ASC")) {
            item.directionWritten = true;
        }
        items.push_back(std::move(item));
    } while (acceptSymbol(","));
}

TableRefPtr Parser::tableReference() {
    Nesting nesting(*this);
    TableRefPtr left = joinOperand();
    for (;;) {
        JoinKind kind;
        if (acceptKeyword("INNER")) {
            kind = JoinKind::Inner;
        } else if (acceptKeyword("LEFT")) {
            kind = JoinKind::Left;
            acceptKeyword("OUTER");
        } else if (acceptKeyword("RIGHT")) {
            kind = JoinKind::Right;
            acceptKeyword("OUTER");
        } else {
            if (atKeyword("JOIN")) {
                unexpected("INNER, LEFT or RIGHT before JOIN");
            }
            return left;
        }
        expectKeyword("JOIN");
        auto join = std::make_unique<TableRef>();
        join->kind = TableRef::Kind::Join;
        join->join = kind;
        join->left = std::move(left);
        join->right = joinOperand();
        expectKeyword("ON");
        join->on = expression();
        left = std::move(join);
    }
}

TableRefPtr Parser::joinOperand() {
    auto ref = std::make_unique<TableRef>();
    if (acceptSymbol("(")) {
        if (atKeyword("SELECT")) {
            ref->kind = TableRef::Kind::Subquery;
            ref->select = select(false);
            expectSymbol(")");
        } else {
            ref = tableReference();
            ref->parenthesized = true;
            expectSymbol(")");
            return ref;
        }
    } else {
        ref->table = name("a table name");
        if (atSymbol(".")) {
            unexpected("a table name without a qualifier");
        }
        if (atKeyword("IN")) {
            fail("tables of other databases (IN '...') are not supported" + position(peek().offset),
                 peek().offset);
        }
    }
    if (acceptKeyword("AS")) {
        ref->alias = name("an alias after AS");
    } else if (peek().kind == TokenKind::BracketName || peek().kind == TokenKind::BacktickName ||
               (peek().kind == TokenKind::Word && !endsTableReference(peek().text))) {
        ref->alias = name("an alias");
    }
    if (ref->kind == TableRef::Kind::Subquery && ref->alias.empty()) {
        unexpected("an alias for the sub-select");
    }
    return ref;
}

InsertStatement Parser::insert() {
    InsertStatement result;
    expectKeyword("INTO");
    result.table = name("a table name");
    if (acceptSymbol("(")) {
        result.columns = nameList();
        expectSymbol(")");
    }
    if (acceptKeyword("VALUES")) {
        do {
            expectSymbol("(");
            std::vector<ExprPtr> row;
            do {
                row.push_back(expression());
            } while (acceptSymbol(","));
            expectSymbol(")");
            result.rows.push_back(std::move(row));
        } while (acceptSymbol(","));
    } else if (atKeyword("SELECT")) {
        result.select = select(false);
    } else {
        unexpected("VALUES or SELECT");
    }
    return result;
}

UpdateStatement Parser::update() {
    UpdateStatement result;
    result.table = name("a table name");
    if (acceptKeyword("AS") || (atName() && !atKeyword("SET"))) {
        result.alias = name("an alias");
    }
    if (atKeyword("INNER") || atKeyword("LEFT") || atKeyword("RIGHT")) {
        fail("UPDATE of joined tables is not supported" + position(peek().offset), peek().offset);
    }
    expectKeyword("SET");
    do {
        Assignment assignment;
        assignment.column = name("a column name");
        if (acceptSymbol(".")) {
            assignment.column = name("a column name"); // t.column: the table is the one updated
        }
        expectSymbol("=");
        assignment.value = expression();
        result.assignments.push_back(std::move(assignment));
    } while (acceptSymbol(","));
    if (acceptKeyword("WHERE")) {
        result.where = expression();
    }
    return result;
}

DeleteStatement Parser::remove() {
    DeleteStatement result;
    // Access writes DELETE * FROM t, or DELETE t.* FROM t.
    if (!acceptSymbol("*") && !atKeyword("FROM")) {
        name("*, a table name or FROM");
        expectSymbol(".");
        expectSymbol("*");
    }
    expectKeyword("FROM");
    result.table = name("a table name");
    if (acceptKeyword("AS") || atName()) {
        result.alias = name("an alias");
    }
    if (acceptKeyword("WHERE")) {
        result.where = expression();
    }
    return result;
}

Statement Parser::create() {
    Statement result;
    if (acceptKeyword("TABLE")) {
        result.kind = Statement::Kind::CreateTable;
        result.createTable = createTable();
    } else if (acceptKeyword("UNIQUE")) {
        expectKeyword("INDEX");
        result.kind = Statement::Kind::CreateIndex;
        result.createIndex = createIndex(true);
    } else if (acceptKeyword("INDEX")) {
        result.kind = Statement::Kind::CreateIndex;
        result.createIndex = createIndex(false);
    } else {
        unexpected("TABLE, INDEX or UNIQUE INDEX after CREATE");
    }
    return result;
}

CreateTableStatement Parser::createTable() {
    CreateTableStatement result;
    result.table = name("a table name");
    expectSymbol("(");
    do {
        if (atKeyword("CONSTRAINT") || atKeyword("PRIMARY") || atKeyword("UNIQUE") ||
            atKeyword("FOREIGN")) {
            result.constraints.push_back(tableConstraint());
        } else {
            result.columns.push_back(columnDefinition());
        }
    } while (acceptSymbol(","));
    expectSymbol(")");
    if (result.columns.empty()) {
        unexpected("a column definition");
    }
    return result;
}

ColumnDef Parser::columnDefinition() {
    ColumnDef column;
    column.offset = peek().offset;
    column.name = name("a column name");
    column.type = columnType();
    columnConstraints(column);
    return column;
}

TypeSpec Parser::columnType() {
    const Token& word = peek();
    const TypeName* type = word.kind == TokenKind::Word ? findTypeName(word.text) : nullptr;
    if (!type) {
        unexpected("a column type (TEXT(n), MEMO, LONG, DOUBLE, CURRENCY, DECIMAL(p,s), "
                   "DATETIME, YESNO, ...)");
    }
    take();
    TypeSpec spec;
    spec.kind = type->kind;
    spec.written = type->name;
    if (spec.kind == TypeKind::Double && acceptKeyword("PRECISION")) {
        spec.written = "DOUBLE";
    }
    if (atSymbol("(")) {
        if (type->sized) {
            take();
            spec.size = std::stoi(integer("a size"));
            expectSymbol(")");
        } else if (type->precision) {
            take();
            spec.precision = std::stoi(integer("a precision"));
            spec.scale = acceptSymbol(",") ? std::stoi(integer("a scale")) : 0;
            expectSymbol(")");
        } else if (spec.kind == TypeKind::Counter) {
            // COUNTER(seed, increment): the numbering starts at 1 and steps by 1 here.
            take();
            integer("a seed");
            expectSymbol(",");
            integer("an increment");
            expectSymbol(")");
        }
    }
    if (spec.kind == TypeKind::Text && spec.size > 255) {
        fail("a TEXT column holds at most 255 characters; use MEMO for longer texts" +
                 position(word.offset),
             word.offset);
    }
    if (spec.kind == TypeKind::Decimal &&
        (spec.precision == 0 || spec.precision > 28 || spec.scale > spec.precision)) {
        fail("DECIMAL(p, s) needs 1 <= p <= 28 and s <= p" + position(word.offset), word.offset);
    }
    return spec;
}

void Parser::columnConstraints(ColumnDef& column) {
    for (;;) {
        if (acceptKeyword("CONSTRAINT")) {
            name("a constraint name");
            continue; // the constraint that follows is read below
        }
        if (acceptKeyword("NOT")) {
            expectKeyword("NULL");
            column.notNull = true;
        } else if (acceptKeyword("NULL")) {
            // nullable, as by default
        } else if (acceptKeyword("PRIMARY")) {
            expectKeyword("KEY");
            column.primaryKey = true;
        } else if (acceptKeyword("UNIQUE")) {
            column.unique = true;
        } else if (acceptKeyword("DEFAULT")) {
            column.defaultValue = constant();
        } else if (atKeyword("REFERENCES")) {
            column.references.push_back(references());
        } else if (atKeyword("WITH")) {
            // WITH COMPRESSION / WITH COMP: how Access stores Unicode; nothing to do here.
            take();
            if (!acceptKeyword("COMPRESSION") && !acceptKeyword("COMP")) {
                unexpected("COMPRESSION after WITH");
            }
        } else if (atKeyword("CHECK")) {
            fail("CHECK constraints are not supported" + position(peek().offset), peek().offset);
        } else {
            return;
        }
    }
}

TableConstraint Parser::tableConstraint() {
    TableConstraint constraint;
    if (acceptKeyword("CONSTRAINT")) {
        constraint.name = name("a constraint name");
    }
    if (acceptKeyword("PRIMARY")) {
        expectKeyword("KEY");
        constraint.kind = TableConstraint::Kind::PrimaryKey;
    } else if (acceptKeyword("UNIQUE")) {
        constraint.kind = TableConstraint::Kind::Unique;
    } else if (acceptKeyword("FOREIGN")) {
        expectKeyword("KEY");
        constraint.kind = TableConstraint::Kind::ForeignKey;
    } else if (atKeyword("CHECK")) {
        fail("CHECK constraints are not supported" + position(peek().offset), peek().offset);
    } else {
        unexpected("PRIMARY KEY, UNIQUE or FOREIGN KEY");
    }
    expectSymbol("(");
    constraint.columns = nameList();
    expectSymbol(")");
    if (constraint.kind == TableConstraint::Kind::ForeignKey) {
        constraint.references = references();
    }
    return constraint;
}

ForeignKey Parser::references() {
    expectKeyword("REFERENCES");
    ForeignKey key;
    key.table = name("a table name");
    if (acceptSymbol("(")) {
        key.columns = nameList();
        expectSymbol(")");
    }
    if (atKeyword("ON")) {
        fail("ON UPDATE and ON DELETE actions are not supported" + position(peek().offset),
             peek().offset);
    }
    return key;
}

std::vector<Name> Parser::nameList() {
    std::vector<Name> names;
    do {
        names.push_back(name("a column name"));
    } while (acceptSymbol(","));
    return names;
}

CreateIndexStatement Parser::createIndex(bool unique) {
    CreateIndexStatement result;
    result.unique = unique;
    result.index = name("an index name");
    expectKeyword("ON");
    result.table = name("a table name");
    expectSymbol("(");
    do {
        IndexColumn column;
        column.column = name("a column name");
        if (acceptKeyword("DESC")) {
            column.descending = true;
        } else {
            acceptKeyword("ASC");
        }
        result.columns.push_back(std::move(column));
    } while (acceptSymbol(","));
    expectSymbol(")");
    if (atKeyword("WITH")) {
        fail("WITH PRIMARY, DISALLOW NULL and IGNORE NULL are not supported; make a key with "
             "PRIMARY KEY in CREATE TABLE" +
                 position(peek().offset),
             peek().offset);
    }
    return result;
}

DropStatement Parser::drop() {
    DropStatement result;
    if (acceptKeyword("INDEX")) {
        result.index = true;
        result.name = name("an index name");
        if (acceptKeyword("ON")) {
            result.table = name("a table name");
        }
    } else {
        expectKeyword("TABLE");
        result.name = name("a table name");
    }
    return result;
}

AlterTableStatement Parser::alterTable() {
    AlterTableStatement result;
    expectKeyword("TABLE");
    result.table = name("a table name");
    if (acceptKeyword("ADD")) {
        if (atKeyword("CONSTRAINT") || atKeyword("PRIMARY") || atKeyword("UNIQUE") ||
            atKeyword("FOREIGN")) {
            fail("ALTER TABLE ... ADD CONSTRAINT is not supported" + position(peek().offset),
                 peek().offset);
        }
        acceptKeyword("COLUMN");
        result.action = AlterTableStatement::Action::AddColumn;
        result.column = columnDefinition();
    } else if (acceptKeyword("DROP")) {
        if (atKeyword("CONSTRAINT")) {
            fail("ALTER TABLE ... DROP CONSTRAINT is not supported" + position(peek().offset),
                 peek().offset);
        }
        acceptKeyword("COLUMN");
        result.action = AlterTableStatement::Action::DropColumn;
        result.droppedColumn = name("a column name");
    } else if (atKeyword("ALTER")) {
        fail("ALTER TABLE ... ALTER COLUMN is not supported" + position(peek().offset),
             peek().offset);
    } else {
        unexpected("ADD or DROP");
    }
    return result;
}

} // namespace mdblite::parsing

namespace mdblite {

ParseResult parseAccessSql(std::string_view accessSql) {
    return parsing::Parser(accessSql).run();
}

} // namespace mdblite
