// Writes an Access statement tree (AccessAst.h) as the PostgreSQL SQL that
// runs it on a connection of the driver (DateStyle ISO, standard conforming
// strings), against the names of the database it runs on.
//
// What the PostgreSQL text does where Access and PostgreSQL differ:
//  - Names: every table and column is written quoted as the database spells
//    it, found without regard to case (PostgreSQL keeps quoted names exact and
//    folds bare ones); a name the database does not have (a new table, an
//    alias) is written as the statement spells it. Expression columns without
//    a name are named by their Access text, as on a file.
//  - Text is compared without regard to case: columns made for Rackbook are
//    COLLATE nocase, so comparisons, ORDER BY, DISTINCT, GROUP BY, MIN/MAX and
//    keys on them need nothing more; text of any other column or expression is
//    compared, ordered and grouped COLLATE nocase when the database has it.
//  - LIKE with Access's patterns (% _ [a-z] [!a-z]) becomes a case-blind
//    ILIKE with no escape character, or a case-blind regular expression for a
//    pattern with [...], under the deterministic ICU collation "und-x-icu"
//    (PostgreSQL refuses both under a case-blind collation).
//  - NULL sorts first going up and last going down, as in Access.
//  - & joins texts (NULL as empty; NULL & NULL is NULL); + joins two texts,
//    adds numbers, moves a date by days; - of two dates gives days; / divides
//    with a fraction; \ and Mod round both sides to whole numbers (half to
//    even) first; a number where a condition is wanted is true unless 0.
//  - Functions become PostgreSQL expressions with Access's results; those
//    that have no such expression are refused with HYC00, naming the function.
//  - #dates# become TIMESTAMP literals, TRUE/FALSE 1/0, TOP n a LIMIT, ? a $n
//    numbered in the order of the ? marks.
//  - CREATE TABLE: TEXT(n) is varchar(n), MEMO text (both COLLATE nocase),
//    DATETIME timestamp(0), YESNO the yesno domain, CURRENCY numeric(19,4),
//    COUNTER an identity column; a Yes/No value that is NULL stores No.
//  - A result column that Access types Currency or Decimal (ResultTypes.h)
//    and that is worked out, not read from a column, is checked against
//    Access's range when the statement runs: past it, 22003 as on a file.
#pragma once

#include "AccessAst.h"
#include "PostgresDialect.h"
#include "ResultTypes.h"

namespace mdblite {

// `types`: the statement's expressions typed as Access types them (none: no
// range checks on the results).
PostgresTranslation emitPostgres(const ast::Statement& statement, const ServerNames& names,
                                 const TypedStatement* types = nullptr);

} // namespace mdblite
