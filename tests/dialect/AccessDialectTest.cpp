// Table tests of translateAccessSql: Access-dialect statements in, SQLite SQL
// or a refusal (SQLSTATE and the cause named in the message) out. What the
// SQLite text then computes is tested through the driver (tests/driver).
#include "AccessDialect.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;
using mdblite::translateAccessSql;
using mdblite::Translation;

// Pairs an Access-dialect statement with the exact SQLite text translateAccessSql must emit for
// it; kAccepted, kCaseBlind, kExpressions and kDefinitions are all arrays of it. Both fields view
// string literals with static storage, so the entries stay valid for the whole run, and a view
// (not a C string) can hold any byte, such as the \x01 and \xff pieces the tables split into
// separate literals.
struct Accepted {
    // The input, handed to translateAccessSql unchanged, leading and trailing white space and
    // semicolons included.
    std::string_view access;
    // The whole expected output, compared with EXPECT_EQ: spacing, keyword spelling, the quoting
    // of names and where COLLATE NOCASE lands must all match byte for byte.
    std::string_view sqlite;
};

// clang-format off
const Accepted kAccepted[] = {
    // The statements the program sends.
    {"SELECT * from StockTable WHERE Rack='3' and Box='A' and Dates_ID between #2003-05-17# and #2009-01-02#",
     "SELECT * FROM StockTable WHERE Rack = '3' COLLATE NOCASE AND Box = 'A' COLLATE NOCASE AND likelihood(Dates_ID BETWEEN '2003-05-17 00:00:00' AND '2009-01-02 00:00:00', 0.9375)"},
    {"SELECT * from StockTable WHERE Dates_ID between #1900-04-24# and #2500-12-31#",
     "SELECT * FROM StockTable WHERE likelihood(Dates_ID BETWEEN '1900-04-24 00:00:00' AND '2500-12-31 00:00:00', 0.9375)"},
    {"SELECT DISTINCT Rack FROM StockTable ORDER BY Rack",
     "SELECT Rack FROM StockTable GROUP BY Rack COLLATE NOCASE ORDER BY Rack COLLATE NOCASE"},
    {"SELECT MIN(Dates_ID) FROM StockTable",
     "SELECT min(Dates_ID COLLATE NOCASE) AS \"MIN(Dates_ID)\" FROM StockTable"},
    {"SELECT MAX(Dates_ID) FROM StockTable",
     "SELECT max(Dates_ID COLLATE NOCASE) AS \"MAX(Dates_ID)\" FROM StockTable"},
    {"SELECT * from StockTable WHERE Strain LIKE '%del%'",
     "SELECT * FROM StockTable WHERE mdb_like('%del%', Strain)"},
    {"SELECT * from StockTable WHERE Strain LIKE '%_%'",
     "SELECT * FROM StockTable WHERE mdb_like('%_%', Strain)"},
    {"SELECT * FROM StockTable WHERE Index_ID='R1_B2_P3'",
     "SELECT * FROM StockTable WHERE Index_ID = 'R1_B2_P3' COLLATE NOCASE"},
    {"INSERT INTO StockTable (Index_ID, Rack, Box, Position, Strain, Dates_ID, Comments) VALUES ('R1_B2_P3', 'R1', 'B2', 'P3', 'E. coli K12', #1900-04-24#, '');",
     "INSERT INTO StockTable (Index_ID, Rack, Box, Position, Strain, Dates_ID, Comments) VALUES ('R1_B2_P3', 'R1', 'B2', 'P3', 'E. coli K12', '1900-04-24 00:00:00', '')"},
    {"INSERT INTO StockTable (Index_ID, Dates_ID) VALUES ('R1_B2_P3', #2008-12-21#)",
     "INSERT INTO StockTable (Index_ID, Dates_ID) VALUES ('R1_B2_P3', '2008-12-21 00:00:00')"},
    {"UPDATE StockTable SET Index_ID='R1_B2_P3', Rack='R1', Box='B2', Position='P3', Strain='E. coli K12', Dates_ID=#2008-12-21#, Comments='' WHERE Index_ID='R1_B2_P4'",
     "UPDATE StockTable SET Index_ID = 'R1_B2_P3', Rack = 'R1', Box = 'B2', Position = 'P3', Strain = 'E. coli K12', Dates_ID = '2008-12-21 00:00:00', Comments = '' WHERE Index_ID = 'R1_B2_P4' COLLATE NOCASE"},
    {"DELETE FROM StockTable WHERE Index_ID='R1_B2_P3'",
     "DELETE FROM StockTable WHERE Index_ID = 'R1_B2_P3' COLLATE NOCASE"},

    // Keywords in any case; the emitted statement is written in one spelling.
    {"select distinct Box from StockTable order by Box",
     "SELECT Box FROM StockTable GROUP BY Box COLLATE NOCASE ORDER BY Box COLLATE NOCASE"},
    {"Select * From StockTable Where Rack='1' Or Rack='2' And Not Box<>'A'",
     "SELECT * FROM StockTable WHERE Rack = '1' COLLATE NOCASE OR Rack = '2' COLLATE NOCASE AND NOT Box <> 'A' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE n NOT BETWEEN 1 AND 3.5e2 OR s like 'a_c%'",
     "SELECT * FROM t WHERE n NOT BETWEEN 1 AND 3.5e2 OR mdb_like('a_c%', s)"},
    {"SELECT COUNT(*), MIN(a) FROM t WHERE a IN (SELECT a FROM u) AND b = ?",
     "SELECT count(*) AS \"COUNT(*)\", min(a COLLATE NOCASE) AS \"MIN(a)\" FROM t WHERE a COLLATE NOCASE IN (SELECT a FROM u) AND b = ? COLLATE NOCASE"},
    {"SELECT 5 - -3, a>=1, b<=2, c!=3 FROM t",
     "SELECT 5 - -3, a >= 1 AS \"a>=1\", b <= 2 AS \"b<=2\", c <> 3 AS \"c!=3\" FROM t"},
    {"SELECT *\n\tFROM t\r\n WHERE a='1'",
     "SELECT * FROM t WHERE a = '1' COLLATE NOCASE"},
    {"CREATE TABLE t (a TEXT(255) PRIMARY KEY, d DATETIME)",
     "CREATE TABLE t (a TEXT(255) COLLATE NOCASE PRIMARY KEY NOT NULL, d DATETIME COLLATE NOCASE)"},
    {"DROP TABLE t",
     "DROP TABLE t"},
    {"ALTER TABLE t ADD COLUMN c TEXT",
     "ALTER TABLE t ADD COLUMN c TEXT COLLATE NOCASE"},

    // Date literals in every accepted shape become the stored text.
    {"SELECT * FROM t WHERE d = #2008/12/21#",
     "SELECT * FROM t WHERE d = '2008-12-21 00:00:00'"},
    {"SELECT * FROM t WHERE d = #12/21/2008#",
     "SELECT * FROM t WHERE d = '2008-12-21 00:00:00'"},
    {"SELECT * FROM t WHERE d = #2008-12-21 14:30:15#",
     "SELECT * FROM t WHERE d = '2008-12-21 14:30:15'"},
    {"SELECT * FROM t WHERE d = #12/21/2008 2:30 PM#",
     "SELECT * FROM t WHERE d = '2008-12-21 14:30:00'"},
    {"SELECT * FROM t WHERE d=#0001-1-1#OR d=#9999-12-31#",
     "SELECT * FROM t WHERE d = '0001-01-01 00:00:00' OR d = '9999-12-31 00:00:00'"},
    {"SELECT * FROM t WHERE d = #2008-02-29#",
     "SELECT * FROM t WHERE d = '2008-02-29 00:00:00'"},

    // Nothing inside a text literal is rewritten.
    {"SELECT * FROM t WHERE c = 'a#b#c'",
     "SELECT * FROM t WHERE c = 'a#b#c' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = '#2008-02-31#'",
     "SELECT * FROM t WHERE c = '#2008-02-31#' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = 'x [y] z'",
     "SELECT * FROM t WHERE c = 'x [y] z' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = 'a;b' OR c = ';'",
     "SELECT * FROM t WHERE c = 'a;b' COLLATE NOCASE OR c = ';' COLLATE NOCASE"},
    {"INSERT INTO t (a) VALUES ('x''; DROP TABLE t; --')",
     "INSERT INTO t (a) VALUES ('x''; DROP TABLE t; --')"},
    {"SELECT * FROM t WHERE c = 'a -- b /* c */'",
     "SELECT * FROM t WHERE c = 'a -- b /* c */' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = 'it''s \"quoted\"'",
     "SELECT * FROM t WHERE c = 'it''s \"quoted\"' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = 'TRUE' OR c = 'SELECT TOP 5'",
     "SELECT * FROM t WHERE c = 'TRUE' COLLATE NOCASE OR c = 'SELECT TOP 5' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = ''''",
     "SELECT * FROM t WHERE c = '''' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = 'tab\there\x01" "\x7f" "'",
     "SELECT * FROM t WHERE c = 'tab\there\x01" "\x7f" "' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = 'Escherichia c\xc3" "\xb6" "li \xff" "\xfe" "'",
     "SELECT * FROM t WHERE c = 'Escherichia c\xc3" "\xb6" "li \xff" "\xfe" "' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = 'line\nbreak'",
     "SELECT * FROM t WHERE c = 'line\nbreak' COLLATE NOCASE"},

    // [Bracketed] and `back-quoted` names become SQLite's "names".
    {"SELECT [Index_ID], [Strain Name] FROM [StockTable]",
     "SELECT \"Index_ID\", \"Strain Name\" FROM \"StockTable\""},
    {"SELECT [StockTable].[Rack] FROM StockTable",
     "SELECT \"StockTable\".\"Rack\" FROM StockTable"},
    {"SELECT [a\"b], [x'y], [#;--] FROM t",
     "SELECT \"a\"\"b\", \"x'y\", \"#;--\" FROM t"},
    {"SELECT `Strain Name` FROM t",
     "SELECT \"Strain Name\" FROM t"},
    {"SELECT [Ort\xc3" "\xa9" "] FROM t",
     "SELECT \"Ort\xc3" "\xa9" "\" FROM t"},

    // A "double-quoted" token is a text literal in Access.
    {"SELECT * FROM t WHERE Strain = \"E. coli\"",
     "SELECT * FROM t WHERE Strain = 'E. coli' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = \"O'Brien\"",
     "SELECT * FROM t WHERE c = 'O''Brien' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = \"say \"\"hi\"\"\"",
     "SELECT * FROM t WHERE c = 'say \"hi\"' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = \"#; [x] --\"",
     "SELECT * FROM t WHERE c = '#; [x] --' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE c = \"\"",
     "SELECT * FROM t WHERE c = '' COLLATE NOCASE"},

    // TRUE and FALSE are numbers; a column of that name after a dot stays a name.
    {"SELECT * FROM t WHERE b = TRUE OR c = false",
     "SELECT * FROM t WHERE b = 1 OR c = 0"},
    {"UPDATE t SET b=True WHERE c=FALSE",
     "UPDATE t SET b = 1 WHERE c = 0"},
    {"SELECT t.True, t.[False] FROM t",
     "SELECT t.\"True\", t.\"False\" FROM t"},
    {"SELECT TrueValue FROM t",
     "SELECT TrueValue FROM t"},

    // SELECT TOP n becomes a LIMIT at the end.
    {"SELECT TOP 5 * FROM StockTable ORDER BY Dates_ID",
     "SELECT * FROM StockTable ORDER BY Dates_ID COLLATE NOCASE LIMIT 5"},
    {"select distinct top 3 Rack from StockTable order by Rack;",
     "SELECT Rack FROM StockTable GROUP BY Rack COLLATE NOCASE ORDER BY Rack COLLATE NOCASE LIMIT 3"},
    {"SELECT TOP 1\n[Rack] FROM t\n",
     "SELECT \"Rack\" FROM t LIMIT 1"},
    {"SELECT Box, Top FROM t",
     "SELECT Box, Top FROM t"},

    // DELETE * FROM is Access's way of writing DELETE FROM.
    {"DELETE * FROM StockTable WHERE Index_ID='R1_B2_P3'",
     "DELETE FROM StockTable WHERE Index_ID = 'R1_B2_P3' COLLATE NOCASE"},
    {"delete *from t",
     "DELETE FROM t"},
    {"DELETE*FROM t",
     "DELETE FROM t"},

    // One trailing semicolon, with white space around it, ends the statement.
    {"DELETE FROM t WHERE a='1';",
     "DELETE FROM t WHERE a = '1' COLLATE NOCASE"},
    {"DELETE FROM t WHERE a='1' ;  \r\n\t",
     "DELETE FROM t WHERE a = '1' COLLATE NOCASE"},
    {"  SELECT 1  ",
     "SELECT 1"},
};
// clang-format on

TEST(AccessDialect, TranslatesEachStatement) {
    // One pass over the table; the cases share one test, so SCOPED_TRACE tags each failure with
    // the input statement to say which row failed.
    for (const Accepted& c : kAccepted) {
        SCOPED_TRACE(std::string(c.access));
        // Translation carries ok, the SQLite text in sql, and on a refusal a sqlstate and a
        // message; the flag usesAccessFunctions is checked further down.
        Translation t = translateAccessSql(c.access);
        // ASSERT returns from the whole test, not just this row, so the first refused statement
        // ends the run; its sqlstate and message are streamed to show why it was refused.
        ASSERT_TRUE(t.ok) << t.sqlstate << " " << t.message;
        // Exact match; for example "SELECT TOP 5 * FROM StockTable ORDER BY Dates_ID" must come
        // out with TOP removed and "LIMIT 5" appended after the ORDER BY, which now also carries
        // COLLATE NOCASE.
        EXPECT_EQ(t.sql, c.sqlite);
        // A successful translation must leave both refusal fields empty; only this test checks
        // that, the later table tests look at sql alone.
        EXPECT_TRUE(t.sqlstate.empty());
        EXPECT_TRUE(t.message.empty());
    }
}

// clang-format off
// Where text is compared without regard to case, and where it need not be.
const Accepted kCaseBlind[] = {
    // A text, a name or a parameter on either side: the comparison is case-blind.
    {"SELECT * FROM t WHERE a = b", "SELECT * FROM t WHERE a = b COLLATE NOCASE"},
    {"SELECT * FROM t WHERE 'x' = a", "SELECT * FROM t WHERE 'x' = a COLLATE NOCASE"},
    {"SELECT * FROM t WHERE a < 'M' AND a >= 'c'", "SELECT * FROM t WHERE a < 'M' COLLATE NOCASE AND a >= 'c' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE a = ? AND b <> ?", "SELECT * FROM t WHERE a = ? COLLATE NOCASE AND b <> ? COLLATE NOCASE"},
    {"SELECT a.x FROM a INNER JOIN b ON a.k = b.k", "SELECT a.x FROM a INNER JOIN b ON a.k = b.k COLLATE NOCASE"},
    {"SELECT * FROM t WHERE a & 'x' = 'yx'", "SELECT * FROM t WHERE mdb_concat(a, 'x') = 'yx' COLLATE NOCASE"},
    {"SELECT * FROM t WHERE a = 'x' & b", "SELECT * FROM t WHERE a = mdb_concat('x', b) COLLATE NOCASE"},
    {"SELECT * FROM t WHERE a BETWEEN 'a' AND 'c'", "SELECT * FROM t WHERE a COLLATE NOCASE BETWEEN 'a' AND 'c'"},
    {"SELECT * FROM t WHERE a IN ('x', 'y')", "SELECT * FROM t WHERE a COLLATE NOCASE IN ('x', 'y')"},
    {"SELECT * FROM t WHERE a NOT IN (SELECT b FROM u)", "SELECT * FROM t WHERE a COLLATE NOCASE NOT IN (SELECT b FROM u)"},
    {"SELECT * FROM t ORDER BY a DESC, 2", "SELECT * FROM t ORDER BY a COLLATE NOCASE DESC, 2 COLLATE NOCASE"},
    {"SELECT a, Count(*) AS n FROM t GROUP BY a", "SELECT a, count(*) AS n FROM t GROUP BY a COLLATE NOCASE"},
    {"SELECT Max(a), Min(b) FROM t", "SELECT max(a COLLATE NOCASE) AS \"Max(a)\", min(b COLLATE NOCASE) AS \"Min(b)\" FROM t"},
    {"SELECT Count(DISTINCT a) FROM t", "SELECT count(DISTINCT a COLLATE NOCASE) AS \"Count(DISTINCT a)\" FROM t"},
    // DISTINCT of plain items groups them; with * or an aggregate it stays DISTINCT.
    {"SELECT DISTINCT a, b, 1 FROM t", "SELECT a, b, 1 FROM t GROUP BY a COLLATE NOCASE, b COLLATE NOCASE"},
    {"SELECT DISTINCT Rack & '-' & Box FROM t", "SELECT mdb_concat(Rack, '-', Box) AS \"Rack & '-' & Box\" FROM t GROUP BY mdb_concat(Rack, '-', Box) COLLATE NOCASE"},
    {"SELECT DISTINCT * FROM t", "SELECT DISTINCT * FROM t"},
    {"SELECT DISTINCT Count(*) FROM t", "SELECT DISTINCT count(*) AS \"Count(*)\" FROM t"},
    {"SELECT DISTINCT 1 FROM t", "SELECT DISTINCT 1 FROM t"},
    // A number, a #date#, TRUE/FALSE or NULL on one side: nothing to do, and an
    // index on the column serves the comparison whatever its collation.
    {"SELECT * FROM t WHERE n = 5 OR n > -2.5", "SELECT * FROM t WHERE n = 5 OR n > -2.5"},
    {"SELECT * FROM t WHERE d >= #2008-01-01# AND #2009-01-01# > d", "SELECT * FROM t WHERE d >= '2008-01-01 00:00:00' AND '2009-01-01 00:00:00' > d"},
    {"SELECT * FROM t WHERE n BETWEEN 1 AND 5", "SELECT * FROM t WHERE n BETWEEN 1 AND 5"},
    // A range of dates keeps most rows as far as SQLite's planner knows.
    {"SELECT * FROM t WHERE d BETWEEN #2008-01-01# AND #2009-01-01# OR d NOT BETWEEN #2001-01-01# AND #2002-01-01#",
     "SELECT * FROM t WHERE likelihood(d BETWEEN '2008-01-01 00:00:00' AND '2009-01-01 00:00:00', 0.9375) OR d NOT BETWEEN '2001-01-01 00:00:00' AND '2002-01-01 00:00:00'"},
    {"SELECT * FROM t WHERE n IN (1, 2, -3)", "SELECT * FROM t WHERE n IN (1, 2, -3)"},
    {"SELECT * FROM t WHERE b = TRUE OR a = NULL", "SELECT * FROM t WHERE b = 1 OR a = NULL"},
    {"SELECT * FROM t WHERE a IS NULL OR b IS NOT NULL", "SELECT * FROM t WHERE a IS NULL OR b IS NOT NULL"},
    {"SELECT * FROM t ORDER BY #2008-01-01#", "SELECT * FROM t ORDER BY '2008-01-01 00:00:00'"},
    // LIKE is the driver's own, case-blind with Access's patterns.
    {"SELECT * FROM t WHERE a LIKE 'x[a-c]%'", "SELECT * FROM t WHERE mdb_like('x[a-c]%', a)"},
    {"SELECT * FROM t WHERE a NOT LIKE ?", "SELECT * FROM t WHERE NOT mdb_like(?, a)"},
};

// Operators and functions, and how they are written for SQLite.
const Accepted kExpressions[] = {
    {"SELECT 'x' & NULL & 'y'", "SELECT mdb_concat('x', NULL, 'y') AS \"'x' & NULL & 'y'\""},
    {"SELECT a + b, a - b, a * b, a / b FROM t", "SELECT mdb_add(a, b) AS \"a + b\", mdb_sub(a, b) AS \"a - b\", mdb_mul(a, b) AS \"a * b\", mdb_div(a, b) AS \"a / b\" FROM t"},
    {"SELECT 1 + 2, 3 * 4 - 5, 7 / 2", "SELECT 1 + 2, mdb_sub(3 * 4, 5) AS \"3 * 4 - 5\", mdb_div(7, 2) AS \"7 / 2\""},
    {"SELECT 0.1 + 0.2", "SELECT mdb_add(0.1, 0.2) AS \"0.1 + 0.2\""},
    {"SELECT 7 \\ 2, 7 Mod 3, 2 ^ 10, -2 ^ 2, 2 ^ -1", "SELECT mdb_intdiv(7, 2) AS \"7 \\ 2\", mdb_mod(7, 3) AS \"7 Mod 3\", mdb_pow(2, 10) AS \"2 ^ 10\", -mdb_pow(2, 2) AS \"-2 ^ 2\", mdb_pow(2, -1) AS \"2 ^ -1\""},
    {"SELECT 1 + 2 * 3 & 'x'", "SELECT mdb_concat(mdb_add(1, 2 * 3), 'x') AS \"1 + 2 * 3 & 'x'\""},
    {"SELECT (1 + 2) * 3", "SELECT mdb_mul((1 + 2), 3) AS \"(1 + 2) * 3\""},
    {"SELECT - -3, -a, -(-a) FROM t", "SELECT -(-3) AS \"- -3\", -a, -(-a) FROM t"},
    {"SELECT .5, 1e3, 2.5E-3", "SELECT .5, 1e3, 2.5E-3"},
    {"SELECT * FROM t WHERE a = 1 XOR b = 2", "SELECT * FROM t WHERE mdb_xor(a = 1, b = 2)"},
    {"SELECT * FROM t WHERE NOT (a = 'x' OR b = 'y')", "SELECT * FROM t WHERE NOT (a = 'x' COLLATE NOCASE OR b = 'y' COLLATE NOCASE)"},
    {"SELECT * FROM t WHERE a = 1 AND (b = 2 OR c = 3)", "SELECT * FROM t WHERE a = 1 AND (b = 2 OR c = 3)"},
    {"SELECT * FROM t WHERE (a = 1) = (b = 2)", "SELECT * FROM t WHERE (a = 1) = (b = 2) COLLATE NOCASE"},
    // Access functions in any case become the driver's mdb_ functions.
    {"SELECT UCase(a), lcase(a), LEN(a) FROM t", "SELECT mdb_ucase(a) AS \"UCase(a)\", mdb_lcase(a) AS \"lcase(a)\", mdb_len(a) AS \"LEN(a)\" FROM t"},
    {"SELECT Mid(a, 2, 3), InStr(a, 'x'), Replace(a, 'x', 'y') FROM t", "SELECT mdb_mid(a, 2, 3) AS \"Mid(a, 2, 3)\", mdb_instr(a, 'x') AS \"InStr(a, 'x')\", mdb_replace(a, 'x', 'y') AS \"Replace(a, 'x', 'y')\" FROM t"},
    {"SELECT IIf(n > 1, 'big', 'small') AS size FROM t", "SELECT mdb_iif(n > 1, 'big', 'small') AS size FROM t"},
    {"SELECT Format(Now(), 'yyyy-mm-dd'), Date(), Time()", "SELECT mdb_format(mdb_now(), 'yyyy-mm-dd') AS \"Format(Now(), 'yyyy-mm-dd')\", mdb_date() AS \"Date()\", mdb_time() AS \"Time()\""},
    {"SELECT DateDiff('d', #2008-01-01#, d) FROM t", "SELECT mdb_datediff('d', '2008-01-01 00:00:00', d) AS \"DateDiff('d', #2008-01-01#, d)\" FROM t"},
    {"SELECT Sum(p), Avg(p), First(a), Last(a), StDev(p) FROM t", "SELECT mdb_sum(p) AS \"Sum(p)\", mdb_avg(p) AS \"Avg(p)\", mdb_first(a) AS \"First(a)\", mdb_last(a) AS \"Last(a)\", mdb_stdev(p) AS \"StDev(p)\" FROM t"},
    {"SELECT Switch(n = 1, 'one', n = 2, 'two'), Choose(n, 'a', 'b') FROM t", "SELECT mdb_switch(n = 1, 'one', n = 2, 'two') AS \"Switch(n = 1, 'one', n = 2, 'two')\", mdb_choose(n, 'a', 'b') AS \"Choose(n, 'a', 'b')\" FROM t"},
    // Sub-selects, joins, unions, aliases.
    {"SELECT * FROM t WHERE x = (SELECT Max(y) FROM u)", "SELECT * FROM t WHERE x = (SELECT max(y COLLATE NOCASE) AS \"Max(y)\" FROM u) COLLATE NOCASE"},
    {"SELECT * FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a = t.a)", "SELECT * FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a = t.a COLLATE NOCASE)"},
    {"SELECT s.a FROM (SELECT a FROM t) AS s", "SELECT s.a FROM (SELECT a FROM t) AS s"},
    {"SELECT a.x, c.z FROM (a INNER JOIN b ON a.k = b.k) LEFT OUTER JOIN c ON b.z = c.z", "SELECT a.x, c.z FROM (a INNER JOIN b ON a.k = b.k COLLATE NOCASE) LEFT JOIN c ON b.z = c.z COLLATE NOCASE"},
    {"SELECT t2.a FROM t t2, u AS u2 RIGHT JOIN v ON u2.k = v.k", "SELECT t2.a FROM t AS t2, u AS u2 RIGHT JOIN v ON u2.k = v.k COLLATE NOCASE"},
    {"SELECT a FROM t UNION ALL SELECT b FROM u ORDER BY 1", "SELECT a FROM t UNION ALL SELECT b FROM u ORDER BY 1 COLLATE NOCASE"},
    {"SELECT [Order], [Group] AS [Key] FROM [Select]", "SELECT \"Order\", \"Group\" AS \"Key\" FROM \"Select\""},
    {"SELECT Action, Plan FROM Temp", "SELECT \"Action\", \"Plan\" FROM \"Temp\""},
    {"SELECT Limit, Top, Date, Count FROM t WHERE Limit > 5", "SELECT \"Limit\", Top, Date, Count FROM t WHERE \"Limit\" > 5"},
    {"INSERT INTO t (a, b) SELECT x, y FROM u WHERE x = 'k'", "INSERT INTO t (a, b) SELECT x, y FROM u WHERE x = 'k' COLLATE NOCASE"},
    {"INSERT INTO t VALUES (1, 'a'), (2, 'b')", "INSERT INTO t VALUES (1, 'a'), (2, 'b')"},
    {"UPDATE t SET t.a = a + 1 WHERE b LIKE 'x%'", "UPDATE t SET a = mdb_add(a, 1) WHERE mdb_like('x%', b)"},
    {"DELETE t.* FROM t WHERE a = 'x'", "DELETE FROM t WHERE a = 'x' COLLATE NOCASE"},
};

// Tables and indexes: Access's column types as the driver stores them.
const Accepted kDefinitions[] = {
    {"CREATE TABLE t (a TEXT(50), b VARCHAR(20) NOT NULL, c CHAR, d STRING(5), e MEMO, f LONGCHAR)",
     "CREATE TABLE t (a TEXT(50) COLLATE NOCASE, b VARCHAR(20) COLLATE NOCASE NOT NULL, c CHAR COLLATE NOCASE, d TEXT(5) COLLATE NOCASE, e LONGTEXT COLLATE NOCASE, f LONGTEXT COLLATE NOCASE)"},
    {"CREATE TABLE t (a BYTE, b SHORT, c LONG, d INTEGER, e SINGLE, f DOUBLE, g FLOAT, h NUMBER)",
     "CREATE TABLE t (a BYTE, b SMALLINT, c LONG, d INTEGER, e REAL, f DOUBLE, g DOUBLE, h DOUBLE)"},
    {"CREATE TABLE t (p CURRENCY, q MONEY, r DECIMAL(10,2), s NUMERIC(5), u DECIMAL)",
     "CREATE TABLE t (p CURRENCY_INT64 CONSTRAINT \"mdb_range_p\" CHECK (p IS NULL OR (typeof(p) = 'integer')), q CURRENCY_INT64 CONSTRAINT \"mdb_range_q\" CHECK (q IS NULL OR (typeof(q) = 'integer')), r DECIMAL_INT64(10,2) CONSTRAINT \"mdb_range_r\" CHECK (r IS NULL OR (typeof(r) = 'integer' AND abs(r) < 10000000000)), s DECIMAL_INT64(5,0) CONSTRAINT \"mdb_range_s\" CHECK (s IS NULL OR (typeof(s) = 'integer' AND abs(s) < 100000)), u DECIMAL_INT64(18,0) CONSTRAINT \"mdb_range_u\" CHECK (u IS NULL OR (typeof(u) = 'integer' AND abs(u) < 1000000000000000000)))"},
    {"CREATE TABLE t (y YESNO, b BIT DEFAULT TRUE, l LOGICAL NOT NULL)",
     "CREATE TABLE t (y YESNO NOT NULL ON CONFLICT REPLACE DEFAULT 0, b BIT NOT NULL ON CONFLICT REPLACE DEFAULT 1, l YESNO NOT NULL ON CONFLICT REPLACE DEFAULT 0)"},
    {"CREATE TABLE t (d DATETIME DEFAULT #2008-12-21#, e DATE, g GUID, o OLEOBJECT, v VARBINARY(16))",
     "CREATE TABLE t (d DATETIME COLLATE NOCASE DEFAULT '2008-12-21 00:00:00', e DATE COLLATE NOCASE, g GUID COLLATE NOCASE, o LONGBINARY, v VARBINARY(16))"},
    {"CREATE TABLE t (id COUNTER PRIMARY KEY, n LONG DEFAULT -1, s TEXT DEFAULT 'x' WITH COMPRESSION)",
     "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, n LONG DEFAULT -1, s TEXT COLLATE NOCASE DEFAULT 'x')"},
    {"CREATE TABLE t (id AUTOINCREMENT(1, 1), name TEXT)",
     "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE)"},
    {"CREATE TABLE t (a TEXT, b LONG, CONSTRAINT pk PRIMARY KEY (a, b), UNIQUE (b), FOREIGN KEY (b) REFERENCES u (id))",
     "CREATE TABLE t (a TEXT COLLATE NOCASE NOT NULL, b LONG NOT NULL, CONSTRAINT pk PRIMARY KEY (a, b), UNIQUE (b), FOREIGN KEY (b) REFERENCES u (id))"},
    {"CREATE TABLE [Stock Table] ([Index_ID] TEXT(255) CONSTRAINT key PRIMARY KEY, ref LONG REFERENCES other)",
     "CREATE TABLE \"Stock Table\" (\"Index_ID\" TEXT(255) COLLATE NOCASE PRIMARY KEY NOT NULL, ref LONG REFERENCES other)"},
    {"CREATE INDEX ix ON t (a)", "CREATE INDEX ix ON t (a)"},
    {"CREATE UNIQUE INDEX ix ON t (a DESC, b ASC)", "CREATE UNIQUE INDEX ix ON t (a DESC, b)"},
    {"DROP INDEX ix ON t", "DROP INDEX ix"},
    {"ALTER TABLE t ADD flag BIT", "ALTER TABLE t ADD COLUMN flag BIT NOT NULL ON CONFLICT REPLACE DEFAULT 0"},
    {"ALTER TABLE t ADD COLUMN notes MEMO", "ALTER TABLE t ADD COLUMN notes LONGTEXT COLLATE NOCASE"},
    {"ALTER TABLE t DROP COLUMN notes", "ALTER TABLE t DROP COLUMN notes"},
};
// clang-format on

TEST(AccessDialect, ComparesTextWithoutRegardToCase) {
    // Same loop shape as above, over the table of where COLLATE NOCASE goes and where it is left
    // out.
    for (const Accepted& c : kCaseBlind) {
        SCOPED_TRACE(std::string(c.access));
        // Each row is translated on its own; no state carries from one call to the next as far as
        // these tests rely on.
        Translation t = translateAccessSql(c.access);
        // The refusal's sqlstate and message are printed if a row that should pass is refused; the
        // ASSERT ends the test there.
        ASSERT_TRUE(t.ok) << t.sqlstate << " " << t.message;
        // Placement is part of the expectation: for BETWEEN and IN the collation follows the left
        // operand ("a COLLATE NOCASE BETWEEN 'a' AND 'c'"), for a comparison it follows the right
        // one ("a = 'x' COLLATE NOCASE"), and a number or date on either side gets none.
        EXPECT_EQ(t.sql, c.sqlite);
    }
}

// Operators and Access functions: besides the exact text, each row checks the usesAccessFunctions
// flag against the output it comes with.
TEST(AccessDialect, WritesOperatorsAndFunctions) {
    for (const Accepted& c : kExpressions) {
        SCOPED_TRACE(std::string(c.access));
        // Translated once, so the flag and the text compared below describe the same result.
        Translation t = translateAccessSql(c.access);
        ASSERT_TRUE(t.ok) << t.sqlstate << " " << t.message;
        EXPECT_EQ(t.sql, c.sqlite);
        // The flag must be set exactly when the emitted SQL contains "mdb_": "SELECT 0.1 + 0.2"
        // becomes mdb_add(...) and must set it, while "SELECT .5, 1e3, 2.5E-3" passes through
        // unchanged and must not; "SELECT 1 + 2, 3 * 4 - 5" sets it through the mdb_sub alone.
        EXPECT_EQ(t.usesAccessFunctions, t.sql.find("mdb_") != std::string::npos);
    }
}

// Column types and table, index and column statements; only the emitted text is compared.
TEST(AccessDialect, DefinesTablesWithAccessTypes) {
    for (const Accepted& c : kDefinitions) {
        SCOPED_TRACE(std::string(c.access));
        Translation t = translateAccessSql(c.access);
        ASSERT_TRUE(t.ok) << t.sqlstate << " " << t.message;
        // Worked rows from the table: DECIMAL(10,2) must become DECIMAL_INT64(10,2) with the check
        // abs(r) < 10000000000, ten to the precision 10; NUMERIC(5) gets scale 0 and abs(s) <
        // 100000; a bare DECIMAL is taken as (18,0) with a bound of ten to the 18th.
        EXPECT_EQ(t.sql, c.sqlite);
    }
}

// The program's own statements need none of the driver's functions, so they
// cost nothing per row beyond SQLite's own comparison.
TEST(AccessDialect, ProgramStatementsCallNoFunctions) {
    // The statement shapes the program itself sends, as a braced list of C strings that the
    // range-for iterates as an initializer_list.
    for (const char* sql :
         {"SELECT * from StockTable WHERE Rack='3' and Box='A' and Dates_ID between #2003-05-17# "
          "and #2009-01-02#",
          "SELECT DISTINCT Rack FROM StockTable ORDER BY Rack",
          "SELECT MIN(Dates_ID) FROM StockTable", "SELECT * FROM StockTable WHERE Index_ID='R1'",
          "DELETE FROM StockTable WHERE Index_ID='R1'"}) {
        // Translated without SCOPED_TRACE; the statement is streamed into each assertion instead.
        Translation t = translateAccessSql(sql);
        // A refusal here stops the test and names the statement.
        ASSERT_TRUE(t.ok) << sql;
        // None of these may call an mdb_ function: MIN becomes SQLite's own min with COLLATE
        // NOCASE, DISTINCT a GROUP BY and the date range a likelihood(...) wrapper, all built into
        // SQLite.
        EXPECT_FALSE(t.usesAccessFunctions) << sql;
    }
    // The counter-case: a LIKE is rewritten to mdb_like, so the flag must be set here, which shows
    // it is not simply always false.
    EXPECT_TRUE(
        translateAccessSql("SELECT * from StockTable WHERE Strain LIKE '%x%'").usesAccessFunctions);
}

// A refused statement: the input, the SQLSTATE expected, and a piece that must appear somewhere in
// the message, so the wording around it may change without breaking the table.
struct Refused {
    std::string_view access;
    // The table uses 22007 for date literals that are malformed or not in the calendar, HYC00 for
    // the one COUNTER column that is not the primary key, and 42000 for everything else.
    const char* sqlstate;
    const char* cause; // a piece of the message
};

// clang-format off
const Refused kRefused[] = {
    // Dates that do not exist or are not dates; the message names the literal.
    {"SELECT * FROM StockTable WHERE Dates_ID = #2008-02-31#", "22007", "#2008-02-31#"},
    {"SELECT * FROM StockTable WHERE Dates_ID = #2008x12y21#", "22007", "#2008x12y21#"},
    {"SELECT * FROM StockTable WHERE Dates_ID between #2008-13-01# and #2009-01-01#", "22007", "#2008-13-01#"},
    {"SELECT * FROM StockTable WHERE Dates_ID between #2008-01-01# and #2009-02-29#", "22007", "#2009-02-29#"},
    {"INSERT INTO StockTable (Index_ID, Dates_ID) VALUES ('R1_B2_P3', #2008-04-31#);", "22007", "#2008-04-31#"},
    {"UPDATE StockTable SET Dates_ID=## WHERE Index_ID='R1_B2_P4'", "22007", "##"},
    {"UPDATE StockTable SET Dates_ID=#'; DROP TABLE StockTable; --# WHERE a='1'", "22007", "DROP TABLE"},
    {"SELECT * FROM t WHERE d = #2008-12-21 25:00#", "22007", "#2008-12-21 25:00#"},
    {"SELECT * FROM t WHERE d = #0000-01-01#", "22007", "#0000-01-01#"},

    // Unterminated literals and names.
    {"SELECT * FROM t WHERE d = #2008-12-21", "42000", "missing closing #"},
    {"SELECT * FROM t WHERE c = 'abc", "42000", "missing '"},
    {"SELECT * FROM t WHERE c = 'it''s", "42000", "position 27"},
    {"SELECT * FROM t WHERE c = 'a' OR c = '", "42000", "missing '"},
    {"SELECT * FROM t WHERE c = \"abc", "42000", "missing \""},
    {"SELECT [abc FROM t", "42000", "missing ]"},
    {"SELECT `abc FROM t", "42000", "missing `"},
    {"SELECT abc] FROM t", "42000", "unmatched ]"},
    {"SELECT [] FROM t", "42000", "empty name"},

    // A second statement, however it is hidden, refuses the whole text.
    {"SELECT 1; SELECT 2", "42000", "only one statement"},
    {"DELETE FROM StockTable WHERE Index_ID='R1'; DROP TABLE StockTable", "42000", "DROP TABLE"},
    {"SELECT 1;;", "42000", "only one statement"},
    {"SELECT 1; ;", "42000", "only one statement"},
    {"SELECT (1;)", "42000", "only one statement"},
    {"SELECT 1; #2008-02-31#", "42000", "only one statement"},
    {"SELECT 1;'x'", "42000", "only one statement"},

    // Comments are not Access SQL; they could hide the rest of a statement.
    {"SELECT * FROM t -- c", "42000", "comments"},
    {"SELECT * FROM t WHERE a=1--1", "42000", "comments"},
    {"SELECT * FROM t /* c */", "42000", "comments"},
    {"SELECT 1; -- a note", "42000", "only one statement"},
    {"SELECT * FROM t WHERE a='x' --'\n; DROP TABLE t", "42000", "comments"},

    // Nothing to run.
    {"", "42000", "empty statement"},
    {"  \n\t", "42000", "empty statement"},
    {";", "42000", "empty statement"},
    {" ; ", "42000", "empty statement"},

    // NUL would end SQLite's reading early, leaving a different statement.
    {"DELETE FROM t WHERE a='1'\0 AND b='2'"sv, "42000", "NUL"},
    {"SELECT * FROM t WHERE a='x\0y'"sv, "42000", "NUL"},
    {"\0"sv, "42000", "NUL"},

    // Statements Access does not have; some of them would make or write files.
    {"PRAGMA journal_mode=WAL", "42000", "PRAGMA"},
    {"ATTACH DATABASE 'other.db' AS other", "42000", "ATTACH"},
    {"VACUUM INTO '/tmp/copy.db'", "42000", "VACUUM"},
    {"WITH x AS (SELECT 1) SELECT * FROM x", "42000", "WITH"},
    {"(SELECT 1)", "42000", "("},
    {"'SELECT 1'", "42000", "'SELECT 1'"},
    {"[SELECT] 1", "42000", "[SELECT]"},

    // TOP only where it means a plain LIMIT.
    {"SELECT TOP 5 PERCENT * FROM t", "42000", "TOP"},
    {"SELECT * FROM t WHERE a IN (SELECT TOP 1 a FROM u)", "42000", "TOP"},
    {"INSERT INTO t SELECT TOP 1 * FROM u", "42000", "TOP"},
    {"SELECT TOP n * FROM t", "42000", "TOP"},
    {"SELECT TOP 2.5 * FROM t", "42000", "TOP"},
    {"SELECT TOP 5 * FROM t LIMIT 2", "42000", "TOP"},
    {"SELECT TOP 5 a FROM t UNION SELECT a FROM u", "42000", "TOP"},

    // Characters that mean something else to SQLite than to Access.
    {"SELECT * FROM t WHERE b = :name", "42000", "unexpected character"},
    {"SELECT * FROM t WHERE b = @name", "42000", "unexpected character"},
    {"SELECT * FROM t WHERE b = $name", "42000", "unexpected character"},
    {"SELECT * FROM t WHERE d = {d '2008-12-21'}", "42000", "unexpected character"},
    {"SELECT * FROM t WHERE b = ?1", "42000", "single ?"},
    {"SELECT \x01 FROM t", "42000", "position 8"},
    {"SELECT 1 \v", "42000", "unexpected character"},

    // Functions: unknown ones are named, and each takes its number of arguments.
    {"SELECT Foo(a) FROM t", "42000", "unknown function Foo"},
    {"SELECT DLookup('a', 't') FROM t", "42000", "unknown function DLookup"},
    {"SELECT Left(a) FROM t", "42000", "Left takes 2 arguments, not 1"},
    {"SELECT Now(1)", "42000", "Now takes 0 arguments"},
    {"SELECT Mid('abc')", "42000", "Mid takes 2 to 3 arguments"},
    {"SELECT Switch(a = 1, 'x', a = 2)", "42000", "pairs"},
    {"SELECT Count(*, a) FROM t", "42000", "syntax error"},

    // Syntax errors, and SQLite's forms that Access does not have.
    {"SELECT FROM t", "42000", "syntax error at position 8"},
    {"SELECT a FROM t WHERE", "42000", "found the end of the statement"},
    {"SELECT a b FROM t", "42000", "expected the end of the statement, found b"},
    {"SELECT * FROM t WHERE a = 1 2", "42000", "syntax error"},
    {"SELECT (1 FROM t", "42000", "expected ')'"},
    {"SELECT 12abc", "42000", "malformed number 12abc"},
    {"SELECT 1.2.3", "42000", "malformed number"},
    {"SELECT * FROM t LIMIT 5", "42000", "LIMIT is not Access SQL"},
    {"SELECT DISTINCTROW a FROM t", "42000", "DISTINCTROW"},
    {"SELECT a FROM t INTERSECT SELECT a FROM u", "42000", "INTERSECT is not Access SQL"},
    {"SELECT a INTO u FROM t", "42000", "SELECT ... INTO"},
    {"SELECT * FROM t WHERE a LIKE 'x' ESCAPE '\\'", "42000", "ESCAPE"},
    {"SELECT * FROM t WHERE a > ALL (SELECT b FROM u)", "42000", "ALL"},
    {"SELECT 5 % 2", "42000", "syntax error"},
    {"SELECT 'a' || 'b'", "42000", "syntax error"},
    {"SELECT a FROM t JOIN u ON t.k = u.k", "42000", "INNER, LEFT or RIGHT before JOIN"},
    {"SELECT a FROM t WHERE b GLOB 'x*'", "42000", "syntax error"},
    {"SELECT * FROM x IN 'other.mdb'", "42000", "other databases"},
    {"SELECT a.b.c FROM t", "42000", "at most one qualifier"},
    {"UPDATE t INNER JOIN u ON t.k = u.k SET t.a = 1", "42000", "UPDATE of joined tables"},
    {"CREATE TABLE t (a VARIANT)", "42000", "a column type"},
    {"CREATE TABLE t (a TEXT(300))", "42000", "at most 255"},
    {"CREATE TABLE t (a DECIMAL(40, 2))", "42000", "1 <= p <= 28"},
    {"CREATE TABLE t (a DECIMAL(29, 2))", "42000", "1 <= p <= 28"},
    {"CREATE TABLE t (a TEXT PRIMARY KEY, b COUNTER)", "HYC00", "COUNTER"},
    {"CREATE TABLE t (a LONG CHECK (a > 0))", "42000", "CHECK"},
    {"CREATE TABLE t (a LONG DEFAULT Now())", "42000", "a constant"},
    {"CREATE TABLE t ()", "42000", "a column name"},
    {"CREATE INDEX ix ON t (a) WITH PRIMARY", "42000", "WITH PRIMARY"},
    {"CREATE VIEW v AS SELECT 1", "42000", "TABLE, INDEX or UNIQUE INDEX"},
    {"ALTER TABLE t ALTER COLUMN a LONG", "42000", "ALTER COLUMN"},
    {"ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (a)", "42000", "ADD CONSTRAINT"},
    {"INSERT INTO t (a) VALUES", "42000", "expected '('"},
    {"DELETE t FROM t", "42000", "expected '.'"},
};
// clang-format on

TEST(AccessDialect, RefusesEachStatement) {
    // One pass over the refusals, each tagged with its statement for the failure report.
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(std::string(c.access));
        // The same entry point as for accepted statements; the outcome is told only by ok.
        Translation t = translateAccessSql(c.access);
        // If the statement was accepted instead, the produced SQL is shown, which is what a
        // maintainer needs to see where the refusal was lost.
        ASSERT_FALSE(t.ok) << "translated to: " << t.sql;
        // The SQLSTATE must match exactly, e.g. "22007" for #2008-02-31#, not the "42000" of a
        // syntax error.
        EXPECT_EQ(t.sqlstate, c.sqlstate);
        // Substring search only: the cause "missing '" is enough for "SELECT * FROM t WHERE c =
        // 'abc", whatever else the message says; the full message is printed when it is not found.
        EXPECT_NE(t.message.find(c.cause), std::string::npos) << t.message;
        // A refusal carries no SQL at all, so nothing partial can be passed on to SQLite.
        EXPECT_TRUE(t.sql.empty());
    }
}

// A refusal whose whole message is fixed, to pin down how causes, positions and quoted pieces are
// written.
struct Explained {
    std::string_view access;
    // Compared in full with EXPECT_EQ, so any change to wording, punctuation or the quoted piece
    // fails the row.
    std::string_view message;
};

// clang-format off
// Messages name the cause and the place, quote a bounded piece of the
// statement, and stay one line of well-formed UTF-8 whatever the statement holds.
const Explained kExplained[] = {
    {"SELECT 'abc", "unterminated text literal (missing ') at position 8: 'abc"},
    {"SELECT * FROM t WHERE d = #2008-02-31#",
     "invalid date #2008-02-31# at position 27: a date is written #YYYY-MM-DD#, #YYYY/MM/DD# or "
     "#M/D/YYYY#, optionally with a time HH:MM[:SS], and must exist in the calendar"},
    {"SELECT 1; DROP TABLE t", "only one statement is accepted; text follows the ; at position 9: DROP TABLE t"},
    {"SELECT a FROM t -- note", "comments are not part of Access SQL at position 17: -- note"},
    {"SELECT \x01", "unexpected character at position 8: ? (byte 0x01)"},
    {"SELECT 'x\0"sv, "the statement contains a NUL character at position 10: ? (byte 0x00)"},
    {"SELECT 'a\nb", "unterminated text literal (missing ') at position 8: 'a?b"},
    {"SELECT 'ab\xff\xc3\xa9\xe2\x82", "unterminated text literal (missing ') at position 8: 'ab?\xc3\xa9??"},
    {"\xc0\xaf\xed\xa0\x80", "a statement begins with SELECT, INSERT, UPDATE, DELETE, CREATE, DROP or ALTER, not with: ?????"},
    {"SELECT '0123456789012345678901234567890123456789012345678901234567\xc3\xa9 and more",
     "unterminated text literal (missing ') at position 8: '0123456789012345678901234567890123456789012345678901234567\xc3\xa9..."},
    {"SELECT [] FROM t", "empty name [] at position 8"},
    {"SELECT TOP 5 PERCENT * FROM t", "TOP is supported only as SELECT [DISTINCT] TOP n at the start of the statement at position 8"},
};
// clang-format on

TEST(AccessDialect, ExplainsEachRefusal) {
    // One pass over the exact messages, tagged with the statement.
    for (const Explained& c : kExplained) {
        SCOPED_TRACE(std::string(c.access));
        Translation t = translateAccessSql(c.access);
        // Every row must be refused; ASSERT stops before comparing the message of an accepted one.
        ASSERT_FALSE(t.ok);
        // Positions count from 1: in "SELECT 'abc" the apostrophe is the 8th character, and in
        // "SELECT 1; DROP TABLE t" the semicolon is the 9th. In the quoted piece a control byte, a
        // newline and each byte of broken UTF-8 show as ?, while a whole sequence such as \xc3\xa9
        // is kept, and a long piece is cut and followed by "...".
        EXPECT_EQ(t.message, c.message);
    }
}

// Texts of any length pass whole, and a long statement is no harder than a short one.
TEST(AccessDialect, KeepsLongTextsWhole) {
    // A text of at least one mebibyte, to show that length alone causes no refusal and no cut.
    std::string text;
    // 1u << 20 is 1048576; at 9 characters a piece the loop adds 116509 pieces and stops at
    // 1048581 characters.
    while (text.size() < (1u << 20)) {
        // Inside the literal, '' is an escaped apostrophe and #, [, ; and -- are plain characters;
        // outside one they would start a date, a name, a second statement and a comment.
        text += "xy'';#[--"; // escaped apostrophes and the dialect's special characters
    }
    // The single trailing semicolon is allowed and is expected to be dropped.
    std::string statement = "INSERT INTO t (c) VALUES ('" + text + "');";
    // Translated in one call; the test bounds nothing but the result.
    Translation t = translateAccessSql(statement);
    ASSERT_TRUE(t.ok) << t.message;
    // The output must be the input minus that last character only: the text passes unchanged, and
    // an INSERT's VALUES list gets no COLLATE NOCASE.
    EXPECT_EQ(t.sql, statement.substr(0, statement.size() - 1));
}

// The message quotes at most a bounded piece of the statement.
TEST(AccessDialect, KeepsMessagesShort) {
    // An unterminated text literal of 100000 characters, so the message has a long piece to quote.
    std::string statement = "SELECT * FROM t WHERE c = '" + std::string(100000, 'x');
    Translation t = translateAccessSql(statement);
    ASSERT_FALSE(t.ok);
    // The refusal is the unterminated literal's 42000, as for "missing '" in the refusal table.
    EXPECT_EQ(t.sqlstate, "42000");
    // Whatever the statement's length, the message stays under 200 bytes, because the quoted piece
    // is cut.
    EXPECT_LT(t.message.size(), 200u);
}

// Nesting is bounded, so that no statement can exhaust the stack of the
// parser; a long list of conditions or values is no nesting and passes.
TEST(AccessDialect, BoundsNestingButNotLength) {
    // Five statements nested 50000 or 100000 levels deep, each built in place; every one must be
    // refused with a message about depth.
    for (const std::string& deep :
         {"SELECT " + std::string(100000, '(') + "1" + std::string(100000, ')'),
          [] {
              // 50000 unary minus signs before the 1, each applied to the next ("- - - 1"), where
              // "5 - -3" with two is accepted.
              std::string sql = "SELECT * FROM t WHERE a = ";
              // Each pass adds a minus and a space, so the signs stay separate tokens.
              for (int i = 0; i < 50000; ++i)
                  sql += "- ";
              // The final operand that the chain of signs applies to.
              return sql + "1";
          }(),
          [] {
              // 50000 NOTs in front of one column, each negating the next.
              std::string sql = "SELECT * FROM t WHERE ";
              // A space after each keyword keeps them separate words rather than one name.
              for (int i = 0; i < 50000; ++i)
                  sql += "NOT ";
              // The column the NOTs finally apply to.
              return sql + "a";
          }(),
          [] {
              // A chain of 50000 additions; the test expects it refused for depth, in contrast to
              // the 20000 ORs below, which must pass.
              std::string sql = "SELECT 1";
              // Each pass adds one more " + 1".
              for (int i = 0; i < 50000; ++i)
                  sql += " + 1";
              // "SELECT 1 + 1 + ... + 1", with no FROM.
              return sql;
          }(),
          [] {
              // 50000 sub-selects, each opened inside the previous FROM and none closed.
              std::string sql = "SELECT 1";
              // Each pass opens one more level.
              for (int i = 0; i < 50000; ++i)
                  sql += " FROM (SELECT 1";
              // Even though the parentheses are never closed, the refusal must be for depth, not
              // for the missing ')'.
              return sql;
          }()}) {
        // Each deep statement is translated once.
        Translation t = translateAccessSql(deep);
        ASSERT_FALSE(t.ok);
        EXPECT_EQ(t.sqlstate, "42000");
        // The message must contain "deep"; it is printed if it does not.
        EXPECT_NE(t.message.find("deep"), std::string::npos) << t.message;
    }
    // A flat list of 20000 OR conditions, built next to an IN list of 20000 values.
    std::string conditions = "SELECT * FROM t WHERE a = 'x0'";
    std::string values = "SELECT * FROM t WHERE a IN ('x0'";
    // Starting at 1 because 'x0' is already in both texts.
    for (int i = 1; i < 20000; ++i) {
        // Each pass adds one more OR comparison with a distinct value.
        conditions += " OR a = 'x" + std::to_string(i) + "'";
        // And one more value to the IN list.
        values += ", 'x" + std::to_string(i) + "'";
    }
    // Length without nesting must be accepted.
    EXPECT_TRUE(translateAccessSql(conditions).ok);
    // The closing parenthesis is added only here, completing the IN list that must also pass.
    EXPECT_TRUE(translateAccessSql(values + ")").ok);
}

} // namespace
