// Texts that look like numbers go into a database made by rackbook-db and
// come out unchanged, in every kind of text column, and the CSV round trip
// keeps them byte for byte.
#include "TempFolder.h"
#include "commands/Commands.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::TempFolder;

// Runs the tool in-process and returns its exit status so callers can assert on it. Standard
// output goes into `*out` only when `out` is given. A nonzero status also records a non-fatal
// failure carrying the tool's standard error text, so the cause shows in the test log.
int tool(const std::vector<std::string>& args, std::string* out = nullptr) {
    std::ostringstream o, e;
    int status = rackbook::runTool(args, o, e);
    if (out)
        *out = o.str();
    if (status != 0)
        ADD_FAILURE() << e.str();
    return status;
}

// typeof() and the value of `column` in the record keyed `key`.
std::string storedAs(const fs::path& db, const std::string& column, const std::string& key) {
    // Opens read-only, so a missing database is never created. If the file, the statement or the
    // key is missing, the result stays "<no record>". The column name is pasted into the SQL text
    // and only the key is bound.
    sqlite3* handle = nullptr;
    sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    std::string sql =
        "SELECT typeof(" + column + ") || ':' || " + column + " FROM StockTable WHERE Index_ID=?";
    sqlite3_stmt* stmt = nullptr;
    // A found value reads as type, colon, text, e.g. "text:007" or "integer:7".
    std::string result = "<no record>";
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // Finalizing and closing null handles are no-ops in SQLite, so the failure paths above need no
    // checks of their own.
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return result;
}

// Each entry would lose or change its characters if stored as a number: a leading zero, an
// exponent, a trailing zero, a sign, hex, or a value one past the largest 64-bit signed integer.
const std::vector<std::string> kNumberLikeTexts = {
    "007", "1e5", "3.0e+5", "1.50", "-0", "0x10", "9223372036854775808", "12", "+4", ".5"};

TEST(ToolTexts, NumberLikeTextsStayTextsInEveryTextColumn) {
    TempFolder folder;
    fs::path db = folder.file("stock.mdb");
    // Box gets no explicit type, so the check below covers the default column type as well as
    // VARCHAR, MEMO and LONGTEXT.
    ASSERT_EQ(tool({"create", db.string(), "--columns",
                    "Index_ID,Rack,Box,Position,Name:VARCHAR(40),Dates_ID,Notes:MEMO,"
                    "Long:LONGTEXT"}),
              0);
    std::string csv = "Index_ID,Rack,Box,Position,Name,Dates_ID,Notes,Long\r\n";
    for (std::size_t i = 0; i < kNumberLikeTexts.size(); ++i) {
        const std::string& t = kNumberLikeTexts[i];
        // Every row carries the same text in Box, Name, Notes and Long. For i = 0 this gives
        // "k0,R,007,P,007,2008-12-21,007,007\r\n".
        csv +=
            "k" + std::to_string(i) + ",R," + t + ",P," + t + ",2008-12-21," + t + "," + t + "\r\n";
    }
    fs::path input = folder.file("in.csv");
    // Binary mode keeps the CRLF line ends exactly as written.
    std::ofstream(input, std::ios::binary) << csv;
    ASSERT_EQ(tool({"import-csv", db.string(), input.string()}), 0);

    for (std::size_t i = 0; i < kNumberLikeTexts.size(); ++i) {
        const std::string key = "k" + std::to_string(i);
        for (const char* column : {"Box", "Name", "Notes", "Long"})
            EXPECT_EQ(storedAs(db, column, key), "text:" + kNumberLikeTexts[i])
                << column << " of " << key;
    }
    std::string exported;
    ASSERT_EQ(tool({"export-csv", db.string()}, &exported), 0);
    // Everything after the header line must appear unbroken in the export, so the records come
    // back in order and byte for byte.
    EXPECT_NE(exported.find(csv.substr(csv.find("\r\n") + 2)), std::string::npos) << exported;
}

} // namespace
