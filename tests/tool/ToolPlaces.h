// Where a tool test runs: a new database file in a temporary folder or a new
// database on the tests' private PostgreSQL server, with SQL run around the
// tool and the driver (the plain sqlite3 shell, or libpq) to set a case up
// and to read what the tool wrote.
#pragma once

#include "PgServer.h"
#include "TempFolder.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace rackbook::test {

class Place {
public:
    virtual ~Place() = default;
    // The file's path or the server database's address, as the tool takes it.
    virtual std::string location() const = 0;
    // Runs SQL without the driver.
    virtual void around(const std::string& sql) = 0;
    virtual std::vector<Row> rows(const std::string& sql) = 0;
};

class FilePlace : public Place {
public:
    std::string location() const override { return path_; }
    void around(const std::string& sql) override {
        const std::string command = "sqlite3 -bail '" + path_ + "' 2>&1";
        FILE* shell = popen(command.c_str(), "w");
        ASSERT_NE(shell, nullptr);
        std::fputs((sql + ";\n").c_str(), shell);
        ASSERT_EQ(pclose(shell), 0) << sql;
    }
    std::vector<Row> rows(const std::string& sql) override { return query(path_, sql); }

private:
    testsupport::TempFolder folder_;
    std::string path_ = folder_.file("stock.mdb");
};

class ServerPlace : public Place {
public:
    std::string location() const override { return db_.uri(); }
    void around(const std::string& sql) override { db_.exec(sql); }
    std::vector<Row> rows(const std::string& sql) override {
        std::vector<Row> out;
        for (const auto& row : db_.query(sql))
            out.emplace_back(row.begin(), row.end());
        return out;
    }
    const pgtest::TestDatabase& database() const { return db_; }

private:
    pgtest::TestDatabase db_;
};

// A new place of the kind `file` says.
inline std::unique_ptr<Place> makePlace(bool file) {
    if (file)
        return std::make_unique<FilePlace>();
    return std::make_unique<ServerPlace>();
}

} // namespace rackbook::test
