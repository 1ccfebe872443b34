// The commands on a database on a PostgreSQL server: the same layout and the
// same all-or-nothing writes as on a file, the same demo giving the same CSV
// byte for byte, copy from a file to a server and back, refusals that name
// the URI with its password masked and leave the database as it was.
#include "PgServer.h"
#include "TempFolder.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace rackbook::test;
using namespace testsupport;

namespace {

// The URI of `db` logged in as the password role, password in the URI.
std::string passwordUri(const pgtest::TestDatabase& db, const std::string& password) {
    // The host part before "/" is empty, and the server's socket folder and port go into the query
    // string instead.
    const pgtest::ServerAddress& server = pgtest::server();
    return std::string("postgresql://") + pgtest::kPasswordRole + ":" + password + "@/" +
           db.name() + "?host=" + server.folder + "&port=" + std::to_string(server.port);
}

// "name type collation notnull" of StockTable's columns on the server.
std::vector<std::string> serverLayout(const pgtest::TestDatabase& db) {
    std::vector<std::string> out;
    // The join to pg_collation skips the default collation, so "-" stands for the default or for
    // no collation. attnum > 0 and attisdropped leave out system and dropped columns, and
    // attnotnull prints as "t" or "f".
    for (const auto& row :
         db.query("SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
                  "coalesce(co.collname, '-'), a.attnotnull FROM pg_attribute a "
                  "LEFT JOIN pg_collation co ON co.oid = a.attcollation AND a.attcollation <> "
                  "(SELECT oid FROM pg_collation WHERE collname = 'default') "
                  "WHERE a.attrelid = '\"StockTable\"'::regclass AND a.attnum > 0 "
                  "AND NOT a.attisdropped ORDER BY a.attnum"))
        out.push_back(*row[0] + " " + *row[1] + " " + *row[2] + " " + *row[3]);
    return out;
}

std::string count(const pgtest::TestDatabase& db) {
    // The count comes back from the server as text.
    return *db.query("SELECT count(*) FROM \"StockTable\"")[0][0];
}

TEST(ServerCommands, CreateMakesTheTableCaseBlindWithTheDummyItem) {
    pgtest::TestDatabase db;
    RunResult result = runInProcess({"create", db.uri(), "--columns",
                                     "Index_ID,Rack,Box,Position,Strain,Count:INTEGER,Size:"
                                     "DOUBLE,Dates_ID,Frozen:YESNO,Notes:MEMO,Code:TEXT(8)"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "Created " + db.uri() +
                  ": table StockTable with 11 columns and one dummy item (key 1_1_1)\n");
    // The text columns use the nocase collation, Count and Size do not, Yes/No is the yesno type,
    // MEMO becomes text and TEXT(8) becomes varchar(8).
    EXPECT_EQ(
        serverLayout(db),
        (std::vector<std::string>{
            "Index_ID character varying(255) nocase t", "Rack character varying nocase f",
            "Box character varying nocase f", "Position character varying nocase f",
            "Strain character varying nocase f", "Count integer - f", "Size double precision - f",
            "Dates_ID timestamp(0) without time zone - f", "Frozen yesno - f",
            "Notes text nocase f", "Code character varying(8) nocase f"}));
    // The dummy item's Frozen value reads back as 0.
    EXPECT_EQ(db.query("SELECT \"Index_ID\", \"Strain\", \"Frozen\" FROM \"StockTable\""),
              (pgtest::Rows{{"1_1_1", "dummy item", "0"}}));
    // The key compares without regard to case, as in Access.
    EXPECT_THROW(db.exec("INSERT INTO \"StockTable\" (\"Index_ID\") VALUES ('1_1_1'), ('X_y')"),
                 std::runtime_error);
    // 'DUMMY ITEM' finds the record stored as 'dummy item', because the Strain column compares
    // without regard to case.
    EXPECT_EQ(db.query("SELECT count(*) FROM \"StockTable\" WHERE \"Rack\" = '1' AND "
                       "\"Strain\" = 'DUMMY ITEM'"),
              (pgtest::Rows{{"1"}}));
}

TEST(ServerCommands, CreateAndDemoRefuseADatabaseThatHasTheTable) {
    pgtest::TestDatabase db;
    // The unquoted name folds to lower case "stocktable". The tool still counts it as StockTable
    // and refuses both commands.
    db.exec("CREATE TABLE stocktable (\"Index_ID\" varchar PRIMARY KEY); "
            "INSERT INTO stocktable VALUES ('kept')");
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"create", db.uri()},
          std::vector<std::string>{"demo", db.uri(), "--records", "10"}}) {
        RunResult result = runInProcess(command);
        EXPECT_EQ(result.status, 1) << command[0];
        EXPECT_NE(result.err.find("already has a table StockTable"), std::string::npos)
            << result.err;
    }
    // Neither refused command touched the old table or made a second one.
    EXPECT_EQ(db.query("SELECT * FROM stocktable"), (pgtest::Rows{{"kept"}}));
    EXPECT_EQ(db.query("SELECT count(*) FROM pg_class WHERE relname = 'StockTable'"),
              (pgtest::Rows{{"0"}}));
}

TEST(ServerCommands, AFailedCreateLeavesNothingBehind) {
    // The password role may not create in the superuser's database's public
    // schema: the collation is refused, and nothing of the command remains.
    pgtest::TestDatabase db;
    RunResult result = runInProcess({"create", passwordUri(db, pgtest::kPasswordRolePassword)});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("permission denied"), std::string::npos) << result.err;
    // The error names the URI with the password masked and the role kept.
    EXPECT_EQ(result.err.find(pgtest::kPasswordRolePassword), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(std::string(pgtest::kPasswordRole) + ":***@"), std::string::npos)
        << result.err;
    // The collation nocase and the type yesno are counted too, so none of the parts that create
    // makes is left behind.
    EXPECT_EQ(db.query("SELECT (SELECT count(*) FROM pg_class WHERE relname = 'StockTable') + "
                       "(SELECT count(*) FROM pg_collation WHERE collname = 'nocase') + "
                       "(SELECT count(*) FROM pg_type WHERE typname = 'yesno')"),
              (pgtest::Rows{{"0"}}));
}

TEST(ServerCommands, ThePasswordNeverShows) {
    pgtest::TestDatabase db;
    // Given the right to create in public, the password role can run the demo.
    db.exec(std::string("GRANT CREATE ON SCHEMA public TO ") + pgtest::kPasswordRole);
    const std::string uri = passwordUri(db, pgtest::kPasswordRolePassword);
    RunResult made = runInProcess({"demo", uri, "--records", "20"});
    ASSERT_EQ(made.status, 0) << made.err;
    RunResult exported = runInProcess({"export-csv", uri});
    ASSERT_EQ(exported.status, 0) << exported.err;
    RunResult refused = runInProcess({"export-csv", passwordUri(db, "wrong-Secret")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("password authentication failed"), std::string::npos) << refused.err;
    // Each password, the right one and the wrong one, is missing from every output.
    for (const RunResult* result : {&made, &exported, &refused}) {
        EXPECT_EQ(result->out.find(pgtest::kPasswordRolePassword), std::string::npos);
        EXPECT_EQ(result->err.find(pgtest::kPasswordRolePassword), std::string::npos);
        EXPECT_EQ(result->err.find("wrong-Secret"), std::string::npos);
    }
    EXPECT_NE(made.out.find(std::string(pgtest::kPasswordRole) + ":***@"), std::string::npos)
        << made.out;
}

TEST(ServerCommands, TheSameDemoGivesTheSameCsvOnAFileAndOnAServer) {
    TempFolder folder;
    pgtest::TestDatabase db;
    const std::string file = folder.file("demo.mdb");
    for (const std::string& target : {file, db.uri()}) {
        // The same seed and record count should give the same records on both targets.
        RunResult result = runInProcess({"demo", target, "--records", "2500", "--seed", "9"});
        ASSERT_EQ(result.status, 0) << result.err;
    }
    RunResult fromFile = runInProcess({"export-csv", file});
    RunResult fromServer = runInProcess({"export-csv", db.uri()});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    ASSERT_EQ(fromServer.status, 0) << fromServer.err;
    // The size check makes sure the two exports compared are large and not empty.
    EXPECT_GT(fromFile.out.size(), 100000u);
    // With EXPECT_TRUE, a difference prints a short line instead of both large exports.
    EXPECT_TRUE(fromFile.out == fromServer.out) << "the exports differ";
    EXPECT_EQ(count(db), "2500");
}

TEST(ServerCommands, CopyCarriesAFileToAServerAndBackExactly) {
    TempFolder folder;
    pgtest::TestDatabase db;
    const std::string file = folder.file("stock.mdb");
    ASSERT_EQ(runInProcess({"create", file, "--columns",
                            "Index_ID,Rack,Box,Position,Count:INTEGER,Size:DOUBLE,Dates_ID,"
                            "Frozen:YESNO,Notes:MEMO"})
                  .status,
              0);
    const std::string csv = folder.file("in.csv");
    // CRLF line ends, a quoted field with an embedded line break and doubled quotes, an empty
    // number, 1e+300, a date with a time, non-ASCII text, "yes" as a Yes/No value, a tab and a
    // backslash all must survive both copies.
    writeFile(csv, "Index_ID,Rack,Box,Position,Count,Size,Dates_ID,Frozen,Notes\r\n"
                   "A_1_x,A,1,x,7,0.1,2008-12-21,1,\"two\r\nlines, \"\"quoted\"\"\"\r\n"
                   "A_1_y,A,1,y,,1e+300,2008-12-21 13:45:07,0,\"\"\r\n"
                   "Ä_2_é,Ä,2,é,-3,-2.5,1850-01-01,yes,tab\there \\ back\r\n");
    // --replace drops the dummy item, so the copy's reply counts only these 3 records.
    ASSERT_EQ(runInProcess({"import-csv", file, csv, "--replace"}).status, 0);

    RunResult there = runInProcess({"copy", file, db.uri()});
    ASSERT_EQ(there.status, 0) << there.err;
    EXPECT_EQ(there.out, "Copied 3 records of StockTable from " + file + " to " + db.uri() + "\n");
    const std::string back = folder.file("back.mdb");
    RunResult home = runInProcess({"copy", db.uri(), back});
    ASSERT_EQ(home.status, 0) << home.err;

    RunResult original = runInProcess({"export-csv", file});
    RunResult onServer = runInProcess({"export-csv", db.uri()});
    RunResult returned = runInProcess({"export-csv", back});
    EXPECT_EQ(onServer.out, original.out);
    EXPECT_EQ(returned.out, original.out);
    // The file made from the server declares the same column types as the original file.
    EXPECT_EQ(query(back, "SELECT name, type FROM pragma_table_info('StockTable') ORDER BY cid"),
              query(file, "SELECT name, type FROM pragma_table_info('StockTable') ORDER BY cid"));
}

// Currency and Decimal at the ends of their ranges go from a file to a server
// and back as they were, through import-csv, copy and export-csv; a value one
// step past is refused and names the column's type.
TEST(ServerCommands, CopyCarriesExactNumbersAtTheEndsOfTheirRanges) {
    TempFolder folder;
    pgtest::TestDatabase db;
    const std::string file = folder.file("stock.mdb");
    ASSERT_EQ(runInProcess({"create", file, "--columns",
                            "Index_ID,Rack,Box,Position,Price:CURRENCY,Whole:DECIMAL(28,0),"
                            "Tiny:NUMERIC(28,28),Dates_ID"})
                  .status,
              0);
    const std::string header = "Index_ID,Rack,Box,Position,Price,Whole,Tiny,Dates_ID\r\n";
    // The first two rows hold the largest and smallest Currency values, 28 nines, and the Decimal
    // value nearest zero. The third row has an empty date.
    const std::string rows = "A_1_x,A,1,x,922337203685477.5807,9999999999999999999999999999,"
                             "0.9999999999999999999999999999,2008-12-21\r\n"
                             "A_1_y,A,1,y,-922337203685477.5808,-9999999999999999999999999999,"
                             "-0.0000000000000000000000000001,2008-12-21\r\n"
                             "A_1_z,A,1,z,0.1000,0,0.1000000000000000000000000000,\r\n";
    const std::string csv = folder.file("in.csv");
    writeFile(csv, header + rows);
    ASSERT_EQ(runInProcess({"import-csv", file, csv, "--replace"}).status, 0);
    RunResult original = runInProcess({"export-csv", file});
    // Export writes each exact number back with its full scale, such as 0.1000 and all 28 places
    // of Tiny, so the output matches the input text.
    EXPECT_EQ(original.out, header + rows);

    ASSERT_EQ(runInProcess({"copy", file, db.uri()}).status, 0);
    EXPECT_EQ(db.query("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = "
                       "'\"StockTable\"'::regclass AND attname IN ('Price', 'Whole', 'Tiny') "
                       "ORDER BY attnum"),
              (pgtest::Rows{{"numeric(19,4)"}, {"numeric(28,0)"}, {"numeric(28,28)"}}));
    const std::string back = folder.file("back.mdb");
    ASSERT_EQ(runInProcess({"copy", db.uri(), back}).status, 0);
    EXPECT_EQ(runInProcess({"export-csv", db.uri()}).out, original.out);
    EXPECT_EQ(runInProcess({"export-csv", back}).out, original.out);

    for (const std::string& target : {file, db.uri()}) {
        // One step above the largest Currency value; on both the file and the server, the refusal
        // must name the value and leave the data as it was.
        writeFile(csv, header + "A_1_w,A,1,w,922337203685477.5808,1,0,2008-12-21\r\n");
        RunResult past = runInProcess({"import-csv", target, csv});
        EXPECT_EQ(past.status, 1) << target;
        EXPECT_NE(past.err.find("922337203685477.5808"), std::string::npos) << past.err;
        EXPECT_EQ(runInProcess({"export-csv", target}).out, original.out) << target;
    }
}

TEST(ServerCommands, CopyIsAllOrNothing) {
    TempFolder folder;
    pgtest::TestDatabase db;
    const std::string file = folder.file("stock.mdb");
    ASSERT_EQ(runInProcess(
                  {"create", file, "--columns", "Index_ID,Rack,Box,Position,Dates_ID,Code:TEXT(3)"})
                  .status,
              0);
    const std::string csv = folder.file("in.csv");
    writeFile(csv, "Index_ID,Rack,Box,Position,Dates_ID,Code\n"
                   "a_1_1,a,1,1,2008-12-21,abc\n"
                   "a_1_2,a,1,2,2008-12-21,abcd\n");
    // A file keeps the 4-character "abcd" in a TEXT(3) column.
    ASSERT_EQ(runInProcess({"import-csv", file, csv}).status, 0); // a file keeps any length

    // The server holds TEXT(3) to its size: the copy fails as a whole.
    RunResult result = runInProcess({"copy", file, db.uri()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("nothing was copied"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("too long"), std::string::npos) << result.err;
    // No table is left on the server after the failed copy.
    EXPECT_EQ(db.query("SELECT count(*) FROM pg_class WHERE relname = 'StockTable'"),
              (pgtest::Rows{{"0"}}));

    // Back into a file that exists: refused, the file as it was.
    ASSERT_EQ(runInProcess({"demo", db.uri(), "--records", "5"}).status, 0);
    // The target file exists, so copy refuses to write over it.
    RunResult overwrite = runInProcess({"copy", db.uri(), file});
    EXPECT_EQ(overwrite.status, 1);
    EXPECT_NE(overwrite.err.find("already exists"), std::string::npos) << overwrite.err;
    // The file still holds its 3 records: the dummy item from create and the two imported ones.
    EXPECT_EQ(queryValue(file, "SELECT count(*) FROM StockTable"), "3");
}

TEST(ServerCommands, ImportCsvIsAllOrNothingAndNamesTheLine) {
    TempFolder folder;
    pgtest::TestDatabase db;
    ASSERT_EQ(runInProcess({"create", db.uri()}).status, 0);
    const std::string header =
        "Index_ID,Rack,Box,Position,Strain,Plasmid,Subunit,Mutation,Antibiotic,Dates_ID,"
        "Comments\n";
    const std::string good = folder.file("good.csv");
    writeFile(good, header + "2_1_A1,2,1,A1,K12,,,,Amp,2008-12-21,\n"
                             "2_1_A2,2,1,A2,K12,,,,Amp,2008-12-22,fine\n");
    const std::string clash = folder.file("clash.csv");
    // The third record's key differs from the dummy item's only in case.
    writeFile(clash, header + "3_1_A1,3,1,A1,K12,,,,Amp,2008-12-21,\n"
                              "3_1_A2,3,1,A2,K12,,,,Amp,2008-12-21,\n"
                              "1_1_1,1,1,1,K12,,,,Amp,2008-12-21,\n");
    RunResult refused = runInProcess({"import-csv", db.uri(), clash});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(clash + ": line 4: the key \"1_1_1\" is already in the table"),
              std::string::npos)
        << refused.err;
    // The first two records of the clash file are not kept either, so only the dummy item remains.
    EXPECT_EQ(count(db), "1");

    RunResult imported = runInProcess({"import-csv", db.uri(), good});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The two new records are added to the dummy item.
    EXPECT_EQ(count(db), "3");
    RunResult replaced = runInProcess({"import-csv", db.uri(), good, "--replace"});
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    // --replace leaves only the file's records and drops the dummy item. A date reads back with a
    // time of 00:00:00, and an empty field becomes NULL.
    EXPECT_EQ(db.query("SELECT \"Index_ID\", \"Dates_ID\", \"Comments\" FROM \"StockTable\" "
                       "ORDER BY \"Index_ID\""),
              (pgtest::Rows{{"2_1_A1", "2008-12-21 00:00:00", std::nullopt},
                            {"2_1_A2", "2008-12-22 00:00:00", "fine"}}));

    const std::string csvOut = folder.file("out.csv");
    RunResult exported = runInProcess({"export-csv", db.uri(), csvOut});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out,
              "Exported 2 records from StockTable of " + db.uri() + " to " + csvOut + "\n");
}

TEST(ServerCommands, ImportMdbMakesTheSameTableOnAServer) {
    const std::string source = RACKBOOK_TESTDATA "/DateTestDatabase.mdb";
    if (!std::ifstream(source))
        GTEST_SKIP() << source << " is not there";
    TempFolder folder;
    pgtest::TestDatabase db;
    const std::string file = folder.file("dates.mdb");
    ASSERT_EQ(runInProcess({"import-mdb", source, file, "--table", "DateTest"}).status, 0);
    // The table name "datetest" matches DateTest without regard to case, and the table is made as
    // DateTest, as the second run's refusal shows.
    RunResult result = runInProcess({"import-mdb", source, db.uri(), "--table", "datetest"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(" into " + db.uri() + "\n"), std::string::npos) << result.out;
    RunResult again = runInProcess({"import-mdb", source, db.uri(), "--table", "DateTest"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("already has a table DateTest"), std::string::npos) << again.err;

    // Every value as on the file: dates before 1900 and up to 9999, whole texts.
    const std::string everything = "SELECT * FROM \"DateTest\" ORDER BY \"IDCol\"";
    const auto onFile = query(file, everything);
    EXPECT_GT(onFile.size(), 3u);
    // Every row on the server must equal the same row on the file.
    EXPECT_EQ(db.query(everything), onFile);
}

// An Access file from Access 2007 on, brought onto a server as the window
// brings it: its table as StockTable, Currency exact in numeric(19,4), one
// transaction (a second run finds StockTable there and changes nothing).
TEST(ServerCommands, ImportMdbBringsAnAccdbInAsStockTable) {
    const std::string source = RACKBOOK_TESTDATA "/ASampleDatabase.accdb";
    if (!std::ifstream(source))
        GTEST_SKIP() << source << " is not there";
    pgtest::TestDatabase db;
    // The three place columns and the date column are named from the source table.
    const std::vector<std::string> args = {"import-mdb",
                                           source,
                                           db.uri(),
                                           "--as-stock",
                                           "Asset Items",
                                           "--places",
                                           "Asset Category,Make,Model",
                                           "--date",
                                           "Acquired",
                                           "--progress"};
    RunResult result = runInProcess(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Brought 1 table with 65 records from " + source + " into " +
                              db.uri() + "\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(count(db), "65");
    const std::vector<std::string> layout = serverLayout(db);
    // The fixed positions below rely on the table having 14 columns.
    ASSERT_EQ(layout.size(), 14u);
    EXPECT_EQ(layout[0], "Index_ID character varying(255) nocase t");
    EXPECT_EQ(layout[8], "Dates_ID timestamp(0) without time zone - f");
    EXPECT_EQ(layout[9], "Cost numeric(19,4) - f");
    // Currency is read as text with four decimals, so no rounding through floating point can hide
    // a difference.
    EXPECT_EQ(db.query("SELECT sum(\"Cost\")::text, min(\"Cost\")::text FROM \"StockTable\""),
              (pgtest::Rows{{"98164.5000", "244.0000"}}));
    // The server compares the model without regard to case, as the key does.
    EXPECT_EQ(db.query("SELECT \"Index_ID\" FROM \"StockTable\" WHERE \"Model\" = '220zx' "
                       "ORDER BY \"Index_ID\" COLLATE \"C\""),
              (pgtest::Rows{{"Computer Hardware_GEO Rocket_220ZX"},
                            {"Computer Hardware_GEO Rocket_220zx (2)"},
                            {"Computer Hardware_GEO Rocket_220zx (3)"},
                            {"Computer Hardware_GEO Rocket_220zx (4)"},
                            {"Computer Hardware_GEO Rocket_220zx (5)"},
                            {"Computer Hardware_GEO Rocket_220zx (6)"}}));

    RunResult again = runInProcess(args);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("already has a table StockTable"), std::string::npos) << again.err;
    // The failed second run added nothing.
    EXPECT_EQ(count(db), "65");
}

// "name collation [unique]" of the tool's indexes on StockTable, read from
// the catalog ("-" where the column holds no text).
std::vector<std::string> serverToolIndexes(const pgtest::TestDatabase& db) {
    std::vector<std::string> out;
    // indcollation[0] is the collation of the index's first column. The escaped underscore in LIKE
    // matches a literal "_", and the rows are sorted by index name.
    for (const auto& row :
         db.query("SELECT c.relname, coalesce(co.collname, '-'), i.indisunique FROM pg_index i "
                  "JOIN pg_class c ON c.oid = i.indexrelid "
                  "LEFT JOIN pg_collation co ON co.oid = i.indcollation[0] "
                  "WHERE i.indrelid = '\"StockTable\"'::regclass AND c.relname LIKE "
                  "'rackbook\\_%' ORDER BY 1"))
        out.push_back(*row[0] + " " + *row[1] + (*row[2] == "t" ? " unique" : ""));
    return out;
}

// Nine indexes, listed in the order of their names, with no collation for the date. The key is not
// among them.
const std::vector<std::string> kServerDemoIndexes = {
    "rackbook_Antibiotic nocase", "rackbook_Box nocase",     "rackbook_Dates_ID -",
    "rackbook_Mutation nocase",   "rackbook_Plasmid nocase", "rackbook_Position nocase",
    "rackbook_Rack nocase",       "rackbook_Strain nocase",  "rackbook_Subunit nocase"};

TEST(ServerCommands, CommandsLeaveTheIndexesAndIndexRoundTrips) {
    TempFolder folder;
    pgtest::TestDatabase made;
    pgtest::TestDatabase copied;
    ASSERT_EQ(runInProcess({"demo", made.uri(), "--records", "1200"}).status, 0);
    const std::string file = folder.file("demo.mdb");
    ASSERT_EQ(runInProcess({"demo", file, "--records", "50"}).status, 0);
    // With the file's indexes dropped, the server copy must still get all nine.
    ASSERT_EQ(runInProcess({"index", file, "--drop"}).status, 0);
    ASSERT_EQ(runInProcess({"copy", file, copied.uri()}).status, 0);
    EXPECT_EQ(serverToolIndexes(made), kServerDemoIndexes);
    EXPECT_EQ(serverToolIndexes(copied), kServerDemoIndexes);
    // The planner's figures were gathered in the same transaction.
    EXPECT_EQ(made.query("SELECT count(*) > 0 FROM pg_stats WHERE tablename = 'StockTable'"),
              (pgtest::Rows{{"t"}}));

    const std::string rows = "SELECT * FROM \"StockTable\" ORDER BY \"Index_ID\"";
    const pgtest::Rows before = made.query(rows);
    RunResult dropped = runInProcess({"index", made.uri(), "--drop"});
    ASSERT_EQ(dropped.status, 0) << dropped.err;
    EXPECT_EQ(dropped.out.rfind("Dropped 9 indexes of StockTable in " + made.uri() + ": ", 0), 0u)
        << dropped.out;
    EXPECT_EQ(serverToolIndexes(made), std::vector<std::string>{});
    EXPECT_EQ(made.query("SELECT count(*) FROM pg_indexes WHERE tablename = 'StockTable'"),
              (pgtest::Rows{{"1"}})); // the key stays
    RunResult again = runInProcess({"index", made.uri()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out.rfind("Made 9 indexes on StockTable of " + made.uri() + ": ", 0), 0u)
        << again.out;
    EXPECT_EQ(serverToolIndexes(made), kServerDemoIndexes);
    // Dropping and remaking the indexes leaves every row as it was.
    EXPECT_EQ(made.query(rows), before);
}

TEST(ServerCommands, AHandMadeTableGetsACaseBlindKeyUnlessKeysDifferOnlyInCase) {
    pgtest::TestDatabase db;
    // This key is a plain varchar, so 'A_1_1' and 'a_1_1' can both be stored.
    db.exec("CREATE TABLE \"StockTable\" (\"Index_ID\" varchar(255) PRIMARY KEY, \"Rack\" "
            "varchar, \"Box\" varchar, \"Position\" varchar, \"Dates_ID\" timestamp); "
            "INSERT INTO \"StockTable\" (\"Index_ID\") VALUES ('A_1_1'), ('a_1_1'), ('B_1_1')");
    RunResult refused = runInProcess({"index", db.uri()});
    EXPECT_EQ(refused.status, 1);
    // The message names the first pair of keys that clash.
    EXPECT_NE(refused.err.find("StockTable holds keys that differ only in case (\"A_1_1\", "
                               "\"a_1_1\"); "),
              std::string::npos)
        << refused.err;
    // The refused run made no index, so only the table's own key remains.
    EXPECT_EQ(db.query("SELECT count(*) FROM pg_indexes WHERE tablename = 'StockTable'"),
              (pgtest::Rows{{"1"}}));

    db.exec("DELETE FROM \"StockTable\" WHERE \"Index_ID\" = 'a_1_1'");
    RunResult made = runInProcess({"index", db.uri()});
    ASSERT_EQ(made.status, 0) << made.err;
    // Five columns get an index: the case-blind unique key, the three place columns and the date.
    EXPECT_EQ(serverToolIndexes(db),
              (std::vector<std::string>{"rackbook_Box nocase", "rackbook_Dates_ID -",
                                        "rackbook_Index_ID nocase unique",
                                        "rackbook_Position nocase", "rackbook_Rack nocase"}));
    // The new unique index refuses 'b_1_1' because it differs from 'B_1_1' only in case.
    EXPECT_THROW(db.exec("INSERT INTO \"StockTable\" (\"Index_ID\") VALUES ('b_1_1')"),
                 std::runtime_error);
}

TEST(ServerCommands, NoServerOrNoDatabaseIsNamedWithTheReason) {
    // One URI points at a socket folder that does not exist, and the other at a database the
    // server does not have.
    for (const std::string& uri : {std::string("postgresql:///stock?host=/tmp/no-such-folder-7w"),
                                   pgtest::uriFor(pgtest::server(), "no_such_database")}) {
        RunResult result = runInProcess({"export-csv", uri});
        EXPECT_EQ(result.status, 1) << uri;
        // These URIs hold no password, so each appears in the message just as given.
        EXPECT_NE(result.err.find(uri + ": cannot connect: "), std::string::npos) << result.err;
    }
}

} // namespace
