// A connection starts from the file as it is on disk, also when this process
// had the file open through the driver a moment before: whatever happened
// to the file between two connections is seen by the second.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace drivertest {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `bytes` over the file at `path`, keeping its inode, as a copy
// program does.
void rewriteInPlace(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct BetweenConnections {
    const char* name;
    // Changes the file at `path`; `copy` is a byte copy of it made before
    // this process's last write.
    std::function<void(const std::string& path, const std::string& copy)> change;
    const char* strain; // what the next connection reads; nullptr: it fails
};

void PrintTo(const BetweenConnections& c, std::ostream* out) {
    *out << c.name;
}

class IdleConnection : public testing::TestWithParam<BetweenConnections> {};

TEST_P(IdleConnection, TheNextConnectionSeesTheFileAsItIsNow) {
    TempFolder folder;
    const std::string path = folder.path() + "/stock.mdb";
    const std::string copy = folder.path() + "/copy.mdb";
    createStandardDatabase(path, {stockRow("1", "A", "1", "2003-05-17 00:00:00", "DH5alpha")});
    fs::copy_file(path, copy);

    // This process writes the file and closes its connection.
    ASSERT_TRUE(runOnce(path, "UPDATE StockTable SET Strain='driver' WHERE Index_ID='1_A_1'").ok());
    ASSERT_EQ(testsupport::stockRows(path).at(0).at(4), "driver");

    GetParam().change(path, copy);

    const Outcome next = runOnce(path, "SELECT Strain FROM StockTable WHERE Index_ID='1_A_1'");
    if (!GetParam().strain) {
        EXPECT_FALSE(next.ok());
        EXPECT_NE(next.message().find("does not exist"), std::string::npos) << next.message();
        return;
    }
    ASSERT_TRUE(next.ok()) << next.message();
    EXPECT_EQ(next.rows, (Rows{{GetParam().strain}}));
}

const BetweenConnections kChanges[] = {
    {"WrittenByAnotherSqliteConnection",
     [](const std::string& path, const std::string&) {
         sqliteExec(path, "UPDATE StockTable SET Strain='shell' WHERE Index_ID='1_A_1'");
     },
     "shell"},
    {"ReplacedByARename",
     [](const std::string& path, const std::string& copy) {
         sqliteExec(copy, "UPDATE StockTable SET Strain='renamed' WHERE Index_ID='1_A_1'");
         fs::rename(copy, path);
     },
     "renamed"},
    // The copy gets a write of its own, of the same size: its header then
    // matches the file's byte for byte (change counter, page count, schema
    // cookie), so only the file's times tell that it was rewritten.
    {"RewrittenInPlaceWithTheSameHeader",
     [](const std::string& path, const std::string& copy) {
         sqliteExec(copy, "UPDATE StockTable SET Strain='copied' WHERE Index_ID='1_A_1'");
         const std::string bytes = readBytes(copy);
         ASSERT_EQ(bytes.substr(0, 100), readBytes(path).substr(0, 100));
         // Past the tick of a file system with coarse timestamps.
         std::this_thread::sleep_for(std::chrono::milliseconds(30));
         rewriteInPlace(path, bytes);
     },
     "copied"},
    {"Deleted", [](const std::string& path, const std::string&) { fs::remove(path); }, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Driver, IdleConnection, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<BetweenConnections>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace drivertest
