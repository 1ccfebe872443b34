// Reading the tables of a Microsoft Access file (Jet 3, Jet 4 or ACE: .mdb
// and .accdb) through the mdbtools library, strictly read-only.  Values come
// out raw enough to be carried exactly: Date/Time as the stored day number,
// Currency and Decimal as their exact decimal texts, texts whole, Binary
// values and OLE objects as their bytes, NULL told apart from an empty text.
#pragma once

#include "mdb/AccessTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rackbook {

struct AccessValue {
    // Exact: a Currency or Decimal value as its decimal text. Bytes: a
    // Binary value or an OLE object, `text` holding its bytes.
    enum class Kind { Null, Text, Integer, Real, Exact, Days, Bytes, Unsupported };
    Kind kind = Kind::Null;
    std::string text;
    std::int64_t integer = 0;
    double real = 0; // Real: the number; Days: days since 1899-12-30
};

// A user table of an Access file (system tables aside) and the count of
// records it keeps.
struct AccessTableEntry {
    std::string name;
    std::uint64_t records = 0;
};

// Checks that `path` is a whole Access file that can be read, then lists its
// user tables in the order the file keeps them.  Throws ToolError naming the
// file and what is wrong with it: missing, not Access at all, encrypted,
// damaged or cut short.
std::vector<AccessTableEntry> listAccessTables(const std::string& path);

class AccessTable {
public:
    // Opens table `name` (case-insensitive) of the Access file at `path`.
    // Throws ToolError when the file is no Access file or has no such table
    // (the message lists the tables it has).
    AccessTable(const std::string& path, const std::string& name);
    ~AccessTable();
    AccessTable(const AccessTable&) = delete;
    AccessTable& operator=(const AccessTable&) = delete;

    const std::string& name() const;
    const std::vector<AccessColumn>& columns() const;
    std::vector<std::string> primaryKey() const; // column names, empty when none
    // The table's other indexes, in the order the file keeps them.
    const std::vector<AccessIndex>& indexes() const;
    std::uint64_t storedRowCount() const; // the count the table keeps

    // Reads the next row into `values` (one per column); false at the end.
    bool nextRow(std::vector<AccessValue>& values);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rackbook
