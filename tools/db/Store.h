// Where the tool reads and writes a table: an SQLite file (db/Sqlite.h) or a
// database on a PostgreSQL server (db/Postgres.h), named by a location that is
// a file's path or a libpq URI (postgresql://... or postgres://...). The
// commands work on a Store alone, so that every command that takes a file
// also takes a server, with the same layout rules and the same all-or-nothing
// writes: one transaction, committed only when everything is in.
#pragma once

#include "ToolError.h"
#include "db/CellValue.h"
#include "schema/Schema.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rackbook {

// A row could not be written. `row` counts the rows given to the writer from
// 1, so the command can name the record's line in its own input.
class RowWriteError : public ToolError {
public:
    RowWriteError(std::uint64_t row, bool duplicateKey, const std::string& message)
        : ToolError(message), row_(row), duplicateKey_(duplicateKey) {}
    std::uint64_t row() const { return row_; }
    // The row's key was in the table already (or earlier in the same write).
    bool duplicateKey() const { return duplicateKey_; }

private:
    std::uint64_t row_;
    bool duplicateKey_;
};

// Writes rows into one table, in the order given.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    // Writes one row, a cell per column. May throw RowWriteError for this row
    // (or, where writes are sent ahead, for an earlier one).
    virtual void write(const std::vector<CellValue>& row) = 0;
    // Ends the writing; throws RowWriteError for a row that the database
    // refused meanwhile.
    virtual void finish() = 0;
};

// The values of one stored row as an export writes them (nothing for NULL).
using ExportRow = std::vector<std::optional<std::string>>;

// One row of the history of StockTable (see StockHistory.h): records are
// keyed by column name (history/History.h reads them).
struct HistoryEntry {
    std::int64_t id = 0;
    std::string when; // YYYY-MM-DD HH:MM:SS.SSS, UTC
    std::optional<std::string> who;
    std::string kind; // INSERT, UPDATE or DELETE
    std::optional<std::string> keyBefore;
    std::optional<std::string> keyAfter;
    std::optional<std::string> recordBefore;
    std::optional<std::string> recordAfter;
    std::optional<std::string> role; // the server's role that wrote it (servers only)
};

class Store {
public:
    virtual ~Store() = default;

    // The location for messages (a server's password masked).
    virtual const std::string& name() const = 0;

    virtual bool hasTable(const std::string& table) = 0;
    // The columns of an existing table in table order; throws when it is missing.
    virtual std::vector<Column> readColumns(const std::string& table) = 0;
    // The table's primary key columns, in key order (empty when none).
    virtual std::vector<std::string> readPrimaryKey(const std::string& table) = 0;

    // One transaction around all writes; rolled back unless committed.
    virtual void begin() = 0;
    virtual void commit() = 0;

    // Makes the table: text, memo and date columns compare without regard to
    // case; the key columns are NOT NULL.
    virtual void createTable(const std::string& table, const std::vector<Column>& columns,
                             const std::vector<std::string>& primaryKey) = 0;
    virtual void deleteAllRows(const std::string& table) = 0;
    virtual std::unique_ptr<RowWriter> insertInto(const std::string& table,
                                                  const std::vector<Column>& columns) = 0;
    virtual std::uint64_t countRows(const std::string& table) = 0;

    // Calls `each` for every row, in the order the database keeps them (the
    // order they were added, for a table made by this tool), as export texts:
    // dates YYYY-MM-DD (with the time when not midnight), numbers in their
    // shortest exact form. `columns` are the table's.
    virtual void readRows(const std::string& table, const std::vector<Column>& columns,
                          const std::function<void(const ExportRow&)>& each) = 0;

    // The names of the table's indexes, every one (also those that keep its
    // key), in no particular order.
    virtual std::vector<std::string> indexNames(const std::string& table) = 0;
    // True when a unique index on `column` alone (its primary key, say)
    // compares it without regard to case, as the program's key lookup does.
    virtual bool hasCaseBlindUniqueIndex(const std::string& table, const std::string& column) = 0;
    // The values of the text column `column` that equal another value of it
    // without regard to case, in groups of such values (each group sorted, the
    // groups in case-blind order); NULLs are left out. Empty when there are none.
    virtual std::vector<std::vector<std::string>> caseVariants(const std::string& table,
                                                               const std::string& column) = 0;
    // Makes the index `name` on `column`, ordered as the driver compares the
    // column: text, memo and date columns without regard to case (on a
    // server, under the case-blind collation; a date there is a timestamp and
    // has no case). `unique` makes it refuse a second row whose value differs
    // only in case.
    void createIndex(const std::string& table, const std::string& name, const Column& column,
                     bool unique) {
        createIndex(table, name, std::vector<Column>{column}, unique);
    }
    // The same on several columns, in key order. On a server a refused index
    // (a unique one over duplicates) leaves the transaction going, without it.
    virtual void createIndex(const std::string& table, const std::string& name,
                             const std::vector<Column>& columns, bool unique) = 0;
    virtual void dropIndex(const std::string& table, const std::string& name) = 0;
    // Gathers the figures the database's query planner keeps about the table
    // and its indexes (ANALYZE).
    virtual void updateStatistics(const std::string& table) = 0;

    // Outside a transaction: gives the space of dropped indexes and deleted
    // rows back (a file is rewritten smaller by VACUUM; a server reuses it
    // by itself, so nothing happens there).
    virtual void compact() = 0;
    // The history of StockTable. hasHistory: the history table is there.
    virtual bool hasHistory() = 0;
    // Makes the history table when missing and (re)makes the triggers that
    // fill it from `table`, for its present columns; inside the transaction.
    virtual void enableHistory(const std::string& table) = 0;
    // Names this process as the writer of the history rows that the writes
    // of the open transaction add (on a file the name is taken out again by
    // commit(), so it is never stored).
    virtual void nameWriter() = 0;
    // Every entry, oldest first.
    virtual std::vector<HistoryEntry> readHistory() = 0;
    // Deletes the entries made before `when` (a prefix of the stored form,
    // compared as text); returns how many.
    virtual std::uint64_t pruneHistory(const std::string& when) = 0;

    // The key of the row of `table` whose column `keyColumn` equals `key`
    // (compared as the column compares, without regard to case), as stored.
    virtual std::optional<std::string>
    findKey(const std::string& table, const std::string& keyColumn, const std::string& key) = 0;
    // Writes the record `json` (as the history keeps it, keyed by column
    // name) into `table`: a new row, or over the row whose key
    // column holds `at`. Columns that the object lacks become NULL.
    virtual void putRecord(const std::string& table, const std::vector<Column>& columns,
                           const std::string& json, const std::optional<std::string>& at) = 0;

    // Rows picked by equal values, for the box commands (boxmap, free,
    // move-box, grid): every (column, value) pair of a Match must hold, the
    // value compared as its column compares (text without regard to case).
    // An empty Match picks every row.
    using Match = std::vector<std::pair<std::string, std::string>>;
    // Calls `each` with the values of `columns` (nothing for NULL; numbers
    // and dates as the database writes them as text) of every row of `table`
    // that `match` picks, in the order the database keeps them. With `lock`
    // the rows stay as read until the transaction ends: a server locks them,
    // and a file's transaction holds the write lock from begin() on.
    virtual void selectRows(const std::string& table, const std::vector<std::string>& columns,
                            const Match& match, bool lock,
                            const std::function<void(const ExportRow&)>& each) = 0;
    // Sets the values of `set` in every row that `match` picks; how many.
    virtual std::uint64_t updateRows(const std::string& table, const Match& set,
                                     const Match& match) = 0;
    // Deletes every row that `match` picks; how many.
    virtual std::uint64_t deleteRows(const std::string& table, const Match& match) = 0;

    // Closes now, reporting a failure.
    virtual void close() = 0;
};

// True when `location` names a database on a server (a postgresql:// or
// postgres:// URI) rather than a file.
bool isServerLocation(const std::string& location);

// Opens the existing database `location` names; a file is never created.
std::unique_ptr<Store> openStore(const std::string& location, bool writable);

// A new table in the database `location` names, written all or nothing: a
// file must not exist yet and appears only when commit() succeeds; a server
// database must exist and must not hold a table of that name (compared
// without regard to case, as the driver resolves names), and the table
// appears only when commit() succeeds. Either way a failure leaves nothing.
class NewTable {
public:
    NewTable(const std::string& location, const std::string& table);
    // New tables, all in one transaction (or one new file): a server
    // database must hold none of them.
    NewTable(const std::string& location, const std::vector<std::string>& tables);
    ~NewTable();
    NewTable(const NewTable&) = delete;
    NewTable& operator=(const NewTable&) = delete;

    // Where the table is being written, inside its transaction.
    Store& store() { return *store_; }
    // The location for messages.
    const std::string& name() const { return name_; }
    // Commits; a new StockTable gets its history turned on first.
    void commit();

private:
    struct PendingFileHolder;
    std::unique_ptr<PendingFileHolder> file_;
    std::unique_ptr<Store> store_;
    std::string name_;
    std::vector<std::string> tables_;
};

} // namespace rackbook
