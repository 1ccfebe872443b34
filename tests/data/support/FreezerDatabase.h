// Stock databases for the tests of the box map and the history: a file or
// a database on the tests' PostgreSQL server, made by the database tool
// (so that it keeps its history and compares text without regard to case)
// and filled through the driver, and an ODBC connection of their own, as
// another bench would have one.
#pragma once

#include "PgServer.h"
#include "TempFolder.h"

#include "db/DbConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace freezer {

// One record of the standard columns: key, rack, box, position, strain (the
// describing column) and Dates_ID ("YYYY-MM-DD HH:MM:SS", or empty for NULL).
struct Record {
    std::string key;
    std::string rack;
    std::string box;
    std::string position;
    std::string strain;
    std::string date;
};

enum class Where { File, Server };

// "file" or "server", as the parameterised tests are named.
std::string whereName(const ::testing::TestParamInfo<Where>& info);

class Database {
public:
    // A new database holding `records` (the tool's dummy record removed).
    Database(Where where, const std::vector<Record>& records);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Where the program finds it: a file's path or a server's URI.
    const std::string& location() const { return location_; }
    Where where() const { return where_; }

    // Runs a statement of the Access dialect through the driver; the rows it
    // changed, or -1 when it failed (with the reason in `error`).
    long run(const std::string& sql, std::string* error = nullptr) const;
    // Every row of a query, each value as text ("NULL" for NULL) joined by
    // " | ".
    std::vector<std::string> rows(const std::string& sql) const;
    // StockTable by its key, all columns.
    std::vector<std::string> stock() const;
    // Kind, key before and key after of every history entry, oldest first.
    std::vector<std::string> history() const;

    // The same database as a role that may read and write StockTable and
    // StockHistory but make no table (servers only; a file has no roles).
    std::string restrictedLocation() const;

private:
    Where where_;
    std::unique_ptr<testsupport::TempFolder> folder_;
    std::unique_ptr<pgtest::TestDatabase> server_;
    std::string location_;
};

// The standard columns as the program knows them after an open.
const std::vector<std::string>& standardColumns();

} // namespace freezer
