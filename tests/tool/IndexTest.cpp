// The tool's indexes on files: every command that makes or fills StockTable
// leaves them (read back from sqlite_master), `index` and `index --drop` add
// and take away exactly them, the driver's translations of the program's
// statements use them, the file stays readable by a plain SQLite, and a file
// of the released layout whose keys differ only in case is refused.
#include "TempFolder.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace rackbook::test;
using namespace testsupport;

namespace {

using Names = std::vector<std::string>;

// The nine names in the sorted order that toolIndexes returns, since its query orders by name; a
// file made by create, demo or copy has all nine, including the selector columns that the released
// layout lacks.
const Names kDemoIndexes = {"rackbook_Antibiotic", "rackbook_Box",     "rackbook_Dates_ID",
                            "rackbook_Mutation",   "rackbook_Plasmid", "rackbook_Position",
                            "rackbook_Rack",       "rackbook_Strain",  "rackbook_Subunit"};

// The released layout: the key compares case-sensitively.
const char* const kReleasedLayout =
    "CREATE TABLE StockTable (Index_ID TEXT(255) PRIMARY KEY NOT NULL, Rack TEXT, Box TEXT, "
    "Position TEXT, Strain TEXT, Dates_ID DATETIME, Comments MEMO)";

// Opens read-write and creates the file if it is absent, so it can both build a new file and
// change an existing one; sqlite3_exec runs every statement of a text joined by ';'. A failed
// ASSERT here leaves only exec, not the calling test.
void exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

// The tool's indexes of StockTable, by name.
Names toolIndexes(const std::string& path) {
    // Collects names from sqlite_master, which gives the tool's indexes as they are stored in the
    // file, not as the tool reports them.
    Names names;
    // The underscore is escaped because '_' alone matches any one character in LIKE; with the
    // escape, only names that begin with the literal text rackbook_ count, so the key's automatic
    // index and user indexes stay out.
    for (const Row& row : query(path, "SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                      "tbl_name = 'StockTable' AND name LIKE 'rackbook\\_%' "
                                      "ESCAPE '\\' ORDER BY name"))
        names.push_back(*row[0]);
    return names;
}

// Returns the stored CREATE INDEX text, which the tests compare character for character, so the
// quoting and the COLLATE NOCASE clause both matter.
std::string indexSql(const std::string& path, const std::string& name) {
    return queryValue(path, "SELECT sql FROM sqlite_master WHERE name = '" + name + "'");
}

// Column 3 of an EXPLAIN QUERY PLAN row holds its detail text; the rows are joined one per line,
// so a test can search for an index name or compare the whole plan, as with "SCAN StockTable\n".
std::string plan(const std::string& path, const std::string& sql) {
    std::string text;
    for (const Row& row : query(path, "EXPLAIN QUERY PLAN " + sql))
        text += *row[3] + "\n";
    return text;
}

// Records a failure on a nonzero status but still returns the result, so the checks that follow go
// on to run.
RunResult run(const std::vector<std::string>& args) {
    RunResult result = runInProcess(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return result;
}

TEST(ToolIndexes, EveryCommandThatMakesOrFillsTheTableLeavesThem) {
    TempFolder folder;
    const std::string created = folder.file("created.mdb");
    const std::string demo = folder.file("demo.mdb");
    const std::string copied = folder.file("copied.mdb");
    run({"create", created});
    run({"demo", demo, "--records", "1500"});
    run({"copy", demo, copied});
    for (const std::string& path : {created, demo, copied}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(toolIndexes(path), kDemoIndexes);
        // Ordered as the driver compares: without regard to case.
        EXPECT_EQ(indexSql(path, "rackbook_Rack"),
                  "CREATE INDEX \"rackbook_Rack\" ON \"StockTable\" (\"Rack\" COLLATE NOCASE)");
        // A plain sqlite3 reads the file and finds it sound.
        EXPECT_EQ(queryValue(path, "PRAGMA integrity_check"), "ok");
    }
    // The planner's figures come with a table of some size only.
    EXPECT_EQ(queryValue(created, "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"),
              "0");
    // With 1500 records the demo file has planner statistics for rackbook_Rack, while the created
    // file, holding one record, has no sqlite_stat1 table at all.
    EXPECT_EQ(queryValue(demo, "SELECT count(*) FROM sqlite_stat1 WHERE idx = 'rackbook_Rack'"),
              "1");

    // import-csv gives a table of the released layout the indexes it lacks,
    // the case-blind key among them.
    const std::string csv = folder.file("demo.csv");
    run({"export-csv", demo, csv});
    const std::string released = folder.file("released.mdb");
    // The released layout has only six columns and no selector columns such as Plasmid, so at most
    // six of the tool's indexes can apply.
    exec(released, kReleasedLayout);
    // The two keys differ in their letters as well as in case (R1_A_1 and r1_b_1), so a case-blind
    // unique key can hold both.
    const std::string header = "Index_ID,Rack,Box,Position,Strain,Dates_ID,Comments\r\n";
    std::ofstream(folder.file("few.csv"), std::ios::binary)
        << header << "R1_A_1,R1,A,1,K12,2003-05-17,\r\nr1_b_1,R1,B,1,K12,2004-01-01,\r\n";
    RunResult imported = run({"import-csv", released, folder.file("few.csv")});
    // No "Note:" in the output means the case-blind key was made; compare the refusal in the last
    // case test.
    EXPECT_EQ(imported.out.find("Note:"), std::string::npos) << imported.out;
    EXPECT_EQ(toolIndexes(released),
              (Names{"rackbook_Box", "rackbook_Dates_ID", "rackbook_Index_ID", "rackbook_Position",
                     "rackbook_Rack", "rackbook_Strain"}));
    // UNIQUE together with NOCASE makes keys that differ only in case collide, which the released
    // primary key alone would allow.
    EXPECT_EQ(indexSql(released, "rackbook_Index_ID"),
              "CREATE UNIQUE INDEX \"rackbook_Index_ID\" ON \"StockTable\" (\"Index_ID\" COLLATE "
              "NOCASE)");

    // When the Access sample is missing, the test is skipped here; the expectations above have
    // already been checked.
    const std::string source = RACKBOOK_TESTDATA "/DateTestDatabase.mdb";
    struct stat info {};
    if (stat(source.c_str(), &info) != 0)
        GTEST_SKIP() << source << " is not there";
    const std::string fromAccess = folder.file("access.mdb");
    // Calls runInProcess instead of run so that a failure stops the test through ASSERT before the
    // file is queried.
    RunResult mdb = runInProcess({"import-mdb", source, fromAccess, "--table", "DateTest"});
    ASSERT_EQ(mdb.status, 0) << mdb.err;
    // No Dates_ID, no selectors: nothing to index beyond its own key.
    EXPECT_EQ(query(fromAccess, "SELECT name FROM sqlite_master WHERE name LIKE 'rackbook%'"),
              std::vector<Row>{});
}

// The source has no tool indexes after the drop, yet copy builds all nine on the target, so copy
// does not take its indexes from the source.
TEST(ToolIndexes, CopyMakesThemWhateverTheSourceHas) {
    TempFolder folder;
    const std::string demo = folder.file("demo.mdb");
    run({"demo", demo, "--records", "10"});
    run({"index", demo, "--drop"});
    const std::string copied = folder.file("copied.mdb");
    run({"copy", demo, copied});
    EXPECT_EQ(toolIndexes(demo), Names{});
    EXPECT_EQ(toolIndexes(copied), kDemoIndexes);
}

TEST(ToolIndexes, IndexAndDropRoundTrip) {
    TempFolder folder;
    const std::string db = folder.file("demo.mdb");
    run({"demo", db, "--records", "2000"});
    // The rows, taken in rowid order, are a snapshot used to show that dropping and rebuilding
    // indexes leaves the data untouched.
    const std::vector<Row> before = query(db, "SELECT * FROM StockTable ORDER BY rowid");
    // Selects every index whose name does not start with rackbook; in this file that is the
    // primary key's automatic index, asserted to be the only one.
    const std::string autoIndex =
        "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'rackbook%'";
    const std::vector<Row> keyIndex = query(db, autoIndex);
    ASSERT_EQ(keyIndex.size(), 1u);

    const auto indexedSize = std::filesystem::file_size(db);
    RunResult dropped = run({"index", db, "--drop"});
    // The file gives their space back.
    EXPECT_LT(std::filesystem::file_size(db), indexedSize * 3 / 4);
    EXPECT_EQ(queryValue(db, "PRAGMA freelist_count"), "0");
    // The drop message lists the names in sorted order, whereas the make message below lists them
    // in creation order, from Rack to Dates_ID.
    EXPECT_EQ(dropped.out, "Dropped 9 indexes of StockTable in " + db +
                               ": rackbook_Antibiotic, rackbook_Box, rackbook_Dates_ID, "
                               "rackbook_Mutation, rackbook_Plasmid, rackbook_Position, "
                               "rackbook_Rack, rackbook_Strain, rackbook_Subunit\n");
    EXPECT_EQ(toolIndexes(db), Names{});
    EXPECT_EQ(query(db, autoIndex), keyIndex); // the key stays
    // The planner's statistics rows for the dropped indexes go too.
    EXPECT_EQ(queryValue(db, "SELECT count(*) FROM sqlite_stat1 WHERE idx LIKE 'rackbook%'"), "0");
    // A second drop changes nothing and still exits 0, with its own message.
    EXPECT_EQ(run({"index", db, "--drop"}).out,
              "StockTable of " + db + " has none of the tool's indexes\n");

    RunResult made = run({"index", db});
    EXPECT_EQ(made.out, "Made 9 indexes on StockTable of " + db +
                            ": rackbook_Rack, rackbook_Box, rackbook_Position, rackbook_Strain, "
                            "rackbook_Plasmid, rackbook_Subunit, rackbook_Mutation, "
                            "rackbook_Antibiotic, rackbook_Dates_ID\n");
    EXPECT_EQ(toolIndexes(db), kDemoIndexes);
    // Running index again is likewise a no-op with status 0.
    EXPECT_EQ(run({"index", db}).out, "StockTable of " + db + " has every index already\n");
    EXPECT_EQ(query(db, "SELECT * FROM StockTable ORDER BY rowid"), before);
    EXPECT_EQ(queryValue(db, "PRAGMA integrity_check"), "ok");

    // Someone else's index stays through a drop.
    exec(db, "CREATE INDEX mine ON StockTable (Comments)");
    // Only names starting with rackbook are dropped; the user's index named mine survives.
    run({"index", db, "--drop"});
    EXPECT_EQ(query(db, "SELECT name FROM sqlite_master WHERE name = 'mine'"),
              (std::vector<Row>{{"mine"}}));
}

// The driver's translations of the opening statements, the listing and the
// occupancy lookup (see driver/dialect), as SQLite plans them.
TEST(ToolIndexes, TheProgramsStatementsUseThem) {
    TempFolder folder;
    const std::string db = folder.file("demo.mdb");
    run({"demo", db, "--records", "5000"});
    // The GROUP BY and ORDER BY use NOCASE, matching the index's collation, so SQLite can read the
    // distinct racks from the index alone.
    EXPECT_NE(plan(db, "SELECT Rack FROM StockTable GROUP BY Rack COLLATE NOCASE ORDER BY Rack "
                       "COLLATE NOCASE")
                  .find("COVERING INDEX rackbook_Rack"),
              std::string::npos);
    EXPECT_NE(plan(db, "SELECT min(Dates_ID COLLATE NOCASE) FROM StockTable")
                  .find("COVERING INDEX rackbook_Dates_ID"),
              std::string::npos);
    // likelihood 0.9375 marks the date range as nearly all rows, so the planner prefers the Rack
    // index over the Dates_ID index.
    EXPECT_NE(plan(db, "SELECT * FROM StockTable WHERE Rack = '3' COLLATE NOCASE AND "
                       "likelihood(Dates_ID BETWEEN '2003-05-17 00:00:00' AND '2009-01-02 "
                       "00:00:00', 0.9375)")
                  .find("INDEX rackbook_Rack"),
              std::string::npos);
    // The whole range reads the table in stored order, not through the dates.
    EXPECT_EQ(plan(db, "SELECT * FROM StockTable WHERE likelihood(Dates_ID BETWEEN '1900-01-01 "
                       "00:00:00' AND '2100-01-01 00:00:00', 0.9375)"),
              "SCAN StockTable\n");
    // Any index in the plan is enough; the test does not name which one.
    EXPECT_NE(
        plan(db, "SELECT * FROM StockTable WHERE Index_ID = 'x' COLLATE NOCASE").find("INDEX"),
        std::string::npos);
}

TEST(ToolIndexes, AReleasedFileGetsACaseBlindKeyThatFindsEveryCase) {
    TempFolder folder;
    const std::string db = folder.file("released.mdb");
    exec(db, std::string(kReleasedLayout) +
                 "; INSERT INTO StockTable VALUES ('R1_A_1', 'R1', 'A', '1', 'K12', "
                 "'2003-05-17 00:00:00', NULL)");
    // Index_ID comes first in the list because the released layout lacks the case-blind key.
    RunResult made = run({"index", db});
    EXPECT_EQ(made.out, "Made 6 indexes on StockTable of " + db +
                            ": rackbook_Index_ID, rackbook_Rack, rackbook_Box, rackbook_Position, "
                            "rackbook_Strain, rackbook_Dates_ID\n");
    // A lower-case lookup must reach the index and return the record stored as R1_A_1.
    const char* lookup = "SELECT Index_ID FROM StockTable WHERE Index_ID = 'r1_a_1' COLLATE NOCASE";
    EXPECT_NE(plan(db, lookup).find("rackbook_Index_ID"), std::string::npos);
    EXPECT_EQ(query(db, lookup), (std::vector<Row>{{"R1_A_1"}}));
    // It refuses a second record of the same place in another case.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    // The primary key compares case-sensitively and would accept 'r1_A_1', but the NOCASE unique
    // index rejects it as equal to R1_A_1.
    EXPECT_EQ(sqlite3_exec(handle, "INSERT INTO StockTable (Index_ID) VALUES ('r1_A_1')", nullptr,
                           nullptr, nullptr),
              SQLITE_CONSTRAINT);
    sqlite3_close(handle);
}

TEST(ToolIndexes, KeysThatDifferOnlyInCaseAreNamedAndNothingIsWritten) {
    TempFolder folder;
    const std::string db = folder.file("released.mdb");
    // Two groups clash: R1_A_1, r1_a_1 and R1_a_1, and x_1_1 and X_1_1; R2_B_2 stands alone.
    exec(db, std::string(kReleasedLayout) +
                 "; INSERT INTO StockTable (Index_ID, Rack) VALUES ('R1_A_1', 'R1'), "
                 "('r1_a_1', 'R1'), ('R1_a_1', 'R1'), ('R2_B_2', 'R2'), ('x_1_1', 'x'), "
                 "('X_1_1', 'X')");
    const std::string schema = "SELECT sql FROM sqlite_master ORDER BY name";
    const std::vector<Row> before = query(db, schema);
    RunResult refused = runInProcess({"index", db});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    // Each group is listed in byte order, upper case first, and groups are separated by ';'; the
    // command exits 1 and prints nothing on stdout.
    EXPECT_EQ(refused.err,
              "rackbook-db: " + db +
                  ": StockTable holds keys that differ only in case (\"R1_A_1\", \"R1_a_1\", "
                  "\"r1_a_1\"; \"X_1_1\", \"x_1_1\"); the program takes each group for one "
                  "record. Rename all but one of each group and run the command again; nothing "
                  "was changed\n");
    // An unchanged schema shows that the refusal wrote nothing, not even the other indexes.
    EXPECT_EQ(query(db, schema), before);

    // import-csv still adds its records and the other indexes, and says why
    // the key's is missing.
    std::ofstream(folder.file("one.csv"), std::ios::binary)
        << "Index_ID,Rack,Box,Position,Strain,Dates_ID,Comments\r\nR3_C_3,R3,C,3,,2001-01-01,\r\n";
    // In the same file import-csv still succeeds, leaves out only rackbook_Index_ID, and says why
    // in a note.
    RunResult imported = run({"import-csv", db, folder.file("one.csv")});
    EXPECT_NE(imported.out.find("Note: keys of StockTable differ only in case, so the case-blind "
                                "key rackbook_Index_ID was not made; 'rackbook-db index' names "
                                "them\n"),
              std::string::npos)
        << imported.out;
    EXPECT_EQ(toolIndexes(db), (Names{"rackbook_Box", "rackbook_Dates_ID", "rackbook_Position",
                                      "rackbook_Rack", "rackbook_Strain"}));
}

TEST(ToolIndexes, UsageAndRefusals) {
    TempFolder folder;
    // Status 2 means a usage error: a missing path, or an option the command does not know.
    EXPECT_EQ(runInProcess({"index"}).status, 2);
    EXPECT_EQ(runInProcess({"index", folder.file("a.mdb"), "--rebuild"}).status, 2);
    RunResult missing = runInProcess({"index", folder.file("none.mdb")});
    EXPECT_EQ(missing.status, 1);
    // The missing file is reported with status 1 and not created.
    EXPECT_EQ(folder.entries(), Names{}); // no file was made
    const std::string empty = folder.file("empty.mdb");
    exec(empty, "CREATE TABLE other (a TEXT)");
    // A file without StockTable is refused with status 1 and a message naming the absent table.
    RunResult noTable = runInProcess({"index", empty});
    EXPECT_EQ(noTable.status, 1);
    EXPECT_NE(noTable.err.find("has no table StockTable"), std::string::npos) << noTable.err;
}

} // namespace
