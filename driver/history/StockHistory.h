// The change history of StockTable, in one place for the driver and the
// database tool: the table StockHistory beside StockTable, the triggers that
// fill it on an SQLite file and on a PostgreSQL server, and how a writer says
// who it is.
//
// Every INSERT, UPDATE and DELETE of a row of StockTable adds one row to
// StockHistory in the same transaction: when (UTC), who ("user@host", NULL
// when unknown), the kind, the key before and after, and the whole record
// before and after, keyed by column name: on a file as SQL literals, name
// and value by turns ('Index_ID','1_1_1','Rack','1',...,'Comments',NULL), on
// a server as a JSON object (row_to_json). An UPDATE that leaves the record
// exactly as it was adds nothing.
//
// Who: on a file, a writer puts its name into the one-row table
// StockHistoryWho inside the write's transaction and takes it out again
// before the commit, so the name is never committed and a write from the
// plain sqlite3 shell records NULL. On a server, a connection sets the
// session setting rackbook.who; psql leaves it unset, and any client may set
// it to any name: the role the server logged in, kept beside it, is the part
// to trust.
//
// Beside the history, a one-row table StockChanges holds a counter that every
// change of StockTable raises in the writer's own transaction (on a file by
// the history's row triggers, by one per changed record; on a server by
// statement triggers, by one per statement that changed any record).  A client learns that the
// table changed since it last looked by reading the counter with a plain SELECT: cheap, and the
// same through any ODBC client.  It only ever rises with a commit, so a value read before a listing
// and a later different value mean a change the listing missed.
#pragma once

#include <string>
#include <vector>

namespace mdblite::history {

extern const char* const kHistoryTable;  // "StockHistory"
extern const char* const kWhoTable;      // "StockHistoryWho"
extern const char* const kWhoSetting;    // "rackbook.who"
extern const char* const kChangesTable;  // "StockChanges": the change counter
extern const char* const kChangesColumn; // "Changes": its one column

// The columns of StockHistory, in table order.
extern const char* const kIdColumn;           // History_ID: rises with every change
extern const char* const kWhenColumn;         // ChangedAt: 'YYYY-MM-DD HH:MM:SS.SSS', UTC
extern const char* const kWhoColumn;          // ChangedBy
extern const char* const kKindColumn;         // Kind: INSERT, UPDATE or DELETE
extern const char* const kKeyBeforeColumn;    // KeyBefore
extern const char* const kKeyAfterColumn;     // KeyAfter
extern const char* const kRecordBeforeColumn; // RecordBefore (see above)
extern const char* const kRecordAfterColumn;  // RecordAfter
extern const char* const kRoleColumn; // ServerRole: the server's session_user (servers only)

// "user@host" of this process: the OS user name (of the effective user) and
// the host name; either part empty when it cannot be found.
std::string currentWho();

// SQL quoting of a name ("Name", inner quotes doubled) and of a text
// ('text', inner quotes doubled), as both engines read them.
std::string quotedName(const std::string& name);
std::string quotedText(const std::string& text);

// SQLite: the statements (one per element) that make StockHistory,
// StockHistoryWho and StockChanges (its one row at 0) when missing and
// (re)make the three triggers on `table` for its columns `columns` (in table
// order; the key column is `keyColumn`), each of which keeps the entry and
// raises the counter.  Run them in one transaction. StockTable itself is not
// changed.
std::vector<std::string> sqliteEnableStatements(const std::string& table,
                                                const std::vector<std::string>& columns,
                                                const std::string& keyColumn);

// SQLite: the expression that writes the row `row` (OLD, NEW or a table's
// name) of a table with `columns` as the history keeps it: each column's
// name and value as SQL literals (quote()), by turns, in table order.
std::string sqliteRecordExpression(const std::vector<std::string>& columns, const std::string& row);

// PostgreSQL: the same for a server, for `table` in `schema` (the trigger
// function reads the record with row_to_json, so it follows the table's
// columns by itself), also on a database that keeps a history already: its
// table gains what it lacks, every entry kept, and the function and trigger
// are made anew. The function runs with its owner's rights (SECURITY
// DEFINER), so a role that may write StockTable alone keeps the history too;
// it calls nothing a role without those rights could have made, and besides
// the who the client names it keeps the role the server logged in
// (session_user), in ServerRole.
std::vector<std::string> postgresEnableStatements(const std::string& schema,
                                                  const std::string& table,
                                                  const std::string& keyColumn);

// SQLite: names the writer for the rows the next statements add, and takes
// the name out again (the parameter ?1 is the name).
extern const char* const kSqliteSetWho;   // INSERT INTO StockHistoryWho ...
extern const char* const kSqliteClearWho; // DELETE FROM StockHistoryWho

// PostgreSQL: the statement that sets rackbook.who for the session to the
// text parameter $1 (a value, never SQL text).
extern const std::string kPostgresSetWho;

} // namespace mdblite::history
