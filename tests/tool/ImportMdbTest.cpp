// import-mdb on a real Access file (Jet 4, read in place): every value of
// the table carried exactly, the source untouched, and the refusals.
#include "TempFolder.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

using namespace rackbook::test;
using namespace testsupport;

namespace {

const std::string kSource = RACKBOOK_TESTDATA "/DateTestDatabase.mdb";
// From Access 2007 on: one table "Asset Items" with Currency, Date/Time,
// Long, Memo and Text columns.
const std::string kAccdb = RACKBOOK_TESTDATA "/ASampleDatabase.accdb";

// Both real Access files, read in place; each must be byte for byte (and
// time for time) as it was after every test.
class ImportMdb : public ::testing::Test {
protected:
    struct Snapshot {
        std::string bytes;
        timespec modified{};
    };

    void SetUp() override {
        for (const std::string& source : {kSource, kAccdb}) {
            struct stat info {};
            if (stat(source.c_str(), &info) != 0)
                GTEST_SKIP() << "the real Access files are not there (" << source
                             << "); configure with -DRACKBOOK_TESTDATA=FOLDER to run these tests";
            before_.push_back({readFile(source), info.st_mtim});
        }
    }
    void TearDown() override {
        const std::string sources[] = {kSource, kAccdb};
        for (std::size_t i = 0; i < before_.size(); ++i) {
            struct stat info {};
            ASSERT_EQ(stat(sources[i].c_str(), &info), 0);
            EXPECT_EQ(readFile(sources[i]), before_[i].bytes) << sources[i] << " was changed";
            EXPECT_EQ(info.st_mtim.tv_sec, before_[i].modified.tv_sec);
            EXPECT_EQ(info.st_mtim.tv_nsec, before_[i].modified.tv_nsec);
        }
    }

    TempFolder folder_;
    std::vector<Snapshot> before_;
};

TEST_F(ImportMdb, CarriesEveryValueOfDateTestExactly) {
    std::string target = folder_.file("dates.mdb");
    RunResult result = runInProcess({"import-mdb", kSource, target, "--table", "DateTest"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Imported 6 records and 6 columns of table DateTest"),
              std::string::npos)
        << result.out;

    EXPECT_EQ(query(target, "SELECT name || ' ' || type || ' ' || pk FROM "
                            "pragma_table_info('DateTest') ORDER BY cid"),
              (std::vector<Row>{{"IDCol LONG 0"},
                                {"DateTimeCol DATETIME 0"},
                                {"DateCol DATETIME 0"},
                                {"TimeCol DATETIME 0"},
                                {"LongTextCol LONGTEXT 0"},
                                {"ShortTextCol TEXT(255) 0"}}));
    // The stored day numbers are 44532, 2958101, -728, -363, 2, -463126,
    // -462760 and -462395; counted from 1899-12-30 on the proleptic
    // Gregorian calendar (Python's datetime agrees) they are these days.
    EXPECT_EQ(query(target,
                    "SELECT typeof(IDCol), IDCol, DateTimeCol, DateCol, TimeCol, LongTextCol, "
                    "ShortTextCol FROM DateTest ORDER BY IDCol"),
              (std::vector<Row>{{"integer", "1", "2021-12-02 00:00:00", "2021-12-02 00:00:00",
                                 "2021-12-02 00:00:00", "Hello", "Hello"},
                                {"integer", "2", "9999-01-01 00:00:00", "9999-01-01 00:00:00",
                                 "9999-01-01 00:00:00", "Year 9999", "Year 1999"},
                                {"integer", "3", "1898-01-01 00:00:00", "1899-01-01 00:00:00",
                                 "1900-01-01 00:00:00", "Pre-1900 years", "Pre-1900 years"},
                                {"integer", "4", "0632-01-01 00:00:00", "0633-01-01 00:00:00",
                                 "0634-01-01 00:00:00", "Pre-1000 years", "Pre-1000 years"},
                                {"integer", "5", "2021-12-02 00:00:00", "2021-12-02 00:00:00",
                                 "2021-12-02 00:00:00", "Escaped new line \\r\\n in field",
                                 "Escaped new line \\r\\n in field"},
                                {"integer", "6", "2021-12-02 00:00:00", "2021-12-02 00:00:00",
                                 "2021-12-02 00:00:00", "New line\r\nin field", "No new line"}}));
    EXPECT_EQ(queryValue(target, "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"dates.mdb"});
}

TEST_F(ImportMdb, SkipUnsupportedChangesNothingWhenAllColumnsCarry) {
    std::string target = folder_.file("dates.mdb");
    RunResult result =
        runInProcess({"import-mdb", kSource, target, "--table", "datetest", "--skip-unsupported"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find("Left out"), std::string::npos) << result.out;
    EXPECT_EQ(queryValue(target, "SELECT count(*) FROM DateTest"), "6");
}

TEST_F(ImportMdb, MissingTableIsNamedWithTheTablesThereAre) {
    RunResult result = runInProcess({"import-mdb", kSource, folder_.file("x.mdb")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("has no table StockTable (its tables: DateTest)"), std::string::npos)
        << result.err;
    EXPECT_TRUE(folder_.entries().empty());
}

TEST_F(ImportMdb, RefusesToOverwriteTheTarget) {
    std::string target = folder_.file("taken.mdb");
    writeFile(target, "keep me");
    RunResult result = runInProcess({"import-mdb", kSource, target, "--table", "DateTest"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("already exists"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(target), "keep me");
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"taken.mdb"});
}

TEST_F(ImportMdb, RefusesTheSourceAsTarget) {
    RunResult result = runInProcess({"import-mdb", kSource, kSource, "--table", "DateTest"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("already exists"), std::string::npos) << result.err;
}

TEST_F(ImportMdb, RefusesASourceThatIsNoAccessFile) {
    std::string notAccess = folder_.file("stock.mdb");
    ASSERT_EQ(runInProcess({"create", notAccess}).status, 0);
    RunResult result = runInProcess({"import-mdb", notAccess, folder_.file("x.mdb")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("is not a Microsoft Access file but an SQLite database"),
              std::string::npos)
        << result.err;
    RunResult missing =
        runInProcess({"import-mdb", folder_.file("none.mdb"), folder_.file("y.mdb")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.mdb"), std::string::npos) << missing.err;
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"stock.mdb"});
}

// The values of "Asset Items" that the checks below read back: the first
// records as Access shows them (mdb-export), Cost to the ten-thousandth.
const std::vector<Row> kFirstAssets = {
    {"30050", "Computer Hardware", "GEO Rocket", "220ZX", "1997-09-02 00:00:00", "1995.5000", "12"},
    {"30051", "Computer Hardware", "GEO Blast", "Surger 350", "1997-09-02 00:00:00", "2450.0000",
     "12"},
    {"30052", "Office Furniture", "FurnTown", "GasRiser", "1997-09-02 00:00:00", "244.0000", "6"},
};

TEST_F(ImportMdb, AllBringsEveryTableOfEachFileWithASummary) {
    struct Case {
        std::string source;
        std::string table;
        const char* summary;
    };
    const Case cases[] = {
        {kSource, "DateTest", "Brought 1 table with 6 records from "},
        {kAccdb, "Asset Items", "Brought 1 table with 65 records from "},
    };
    for (const Case& c : cases) {
        const std::string target = folder_.file(c.table + ".mdb");
        RunResult result = runInProcess({"import-mdb", c.source, target, "--all"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.summary + c.source + " into " + target + "\n"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(query(target, "SELECT name FROM sqlite_master WHERE type = 'table'"),
                  std::vector<Row>{{c.table}});
    }
    // Currency in the file's exact form, each value its whole count of
    // ten-thousandths (as in a table brought in as StockTable), never a
    // binary fraction.
    const std::string assets = folder_.file("Asset Items.mdb");
    EXPECT_EQ(queryValue(assets, "SELECT type FROM pragma_table_info('Asset Items') "
                                 "WHERE name = 'Cost'"),
              "CURRENCY_INT64");
    EXPECT_EQ(query(assets, "SELECT \"Asset No\", \"Asset Category\", Make, Model, Acquired, "
                            "printf('%d.%04d', Cost / 10000, Cost % 10000), Warranty "
                            "FROM \"Asset Items\" ORDER BY rowid LIMIT 3"),
              kFirstAssets);
    EXPECT_EQ(queryValue(assets, "SELECT count(*) || ' ' || sum(Cost) FROM \"Asset Items\" "
                                 "WHERE typeof(Cost) = 'integer'"),
              "65 981645000");
    // Access's default values (mdb-prop: DefaultValue 0) on each file's columns.
    EXPECT_EQ(query(assets, "SELECT name, dflt_value FROM pragma_table_info('Asset Items') "
                            "WHERE dflt_value IS NOT NULL ORDER BY cid"),
              (std::vector<Row>{{"Cost", "0"}, {"Warranty", "0"}}));
    EXPECT_EQ(query(folder_.file("DateTest.mdb"),
                    "SELECT name, dflt_value FROM pragma_table_info('DateTest') "
                    "WHERE dflt_value IS NOT NULL ORDER BY cid"),
              (std::vector<Row>{{"IDCol", "0"}}));
    EXPECT_EQ(folder_.entries(), (std::vector<std::string>{"Asset Items.mdb", "DateTest.mdb"}));
}

TEST_F(ImportMdb, AsStockBringsATableInTheProgramsLayoutKeepingClashingPlaces) {
    const std::string target = folder_.file("assets-rackbook.mdb");
    RunResult result =
        runInProcess({"import-mdb", kAccdb, target, "--as-stock", "asset items", "--places",
                      "Asset Category,Make,Model", "--date", "Acquired", "--progress"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("progress 0 65 StockTable\n", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("\nprogress 65 65\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Imported 65 records and 14 columns of table Asset Items from " +
                              kAccdb + " into " + target + " as StockTable\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Brought 1 table with 65 records"), std::string::npos);

    std::vector<Row> columns;
    for (const char* name :
         {"Index_ID", "Asset Category", "Make", "Model", "Asset No", "Description", "Owner",
          "Serial No", "Dates_ID", "Cost", "Warranty", "Tax Scale", "Supplier No", "Comments"})
        columns.push_back({name});
    EXPECT_EQ(query(target, "SELECT name FROM pragma_table_info('StockTable') ORDER BY cid"),
              columns);
    // A file keeps a Currency value as its whole count of ten-thousandths.
    EXPECT_EQ(query(target, "SELECT Index_ID, Dates_ID, typeof(Cost), Cost FROM StockTable "
                            "ORDER BY rowid LIMIT 2"),
              (std::vector<Row>{{"Computer Hardware_GEO Rocket_220ZX", "1997-09-02 00:00:00",
                                 "integer", "19955000"},
                                {"Computer Hardware_GEO Blast_Surger 350", "1997-09-02 00:00:00",
                                 "integer", "24500000"}}));
    // Every record came over; the later ones of a place carry a suffix, and
    // the summary lists each (47 of the 65 share a place with an earlier one,
    // "220zx" that of "220ZX" among them, as the key compares without case).
    EXPECT_EQ(queryValue(target, "SELECT count(*) FROM StockTable"), "65");
    EXPECT_EQ(queryValue(target, "SELECT count(*) FROM StockTable WHERE Index_ID LIKE '% (_)' "
                                 "OR Index_ID LIKE '% (__)'"),
              "47");
    EXPECT_NE(result.out.find("  record 13: Computer Hardware_GEO Rocket_220zx -> "
                              "Computer Hardware_GEO Rocket_220zx (2)\n"),
              std::string::npos)
        << result.out;
    // A database of the program's own: its history and indexes from the start.
    EXPECT_EQ(queryValue(target, "SELECT count(*) FROM sqlite_master WHERE name = 'StockHistory'"),
              "1");
    EXPECT_EQ(queryValue(target, "SELECT count(*) FROM StockHistory"), "0");
    EXPECT_GE(std::stoi(queryValue(target, "SELECT count(*) FROM pragma_index_list('StockTable')")),
              2);
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"assets-rackbook.mdb"});
}

TEST_F(ImportMdb, AsStockWithoutADateColumnAddsAnEmptyDatesID) {
    const std::string target = folder_.file("dates-rackbook.mdb");
    RunResult result = runInProcess({"import-mdb", kSource, target, "--as-stock", "DateTest",
                                     "--places", "IDCol,ShortTextCol,DateCol"});
    // Only IDCol and ShortTextCol of DateTest can hold a place.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("the place column DateCol must be text or a number"),
              std::string::npos)
        << result.err;
    result = runInProcess({"import-mdb", kSource, target, "--as-stock", "DateTest", "--places",
                           "IDCol,ShortTextCol,LongTextCol"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("the place column LongTextCol must be text or a number"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(folder_.entries().empty());

    result = runInProcess({"import-mdb", kAccdb, target, "--as-stock", "Asset Items", "--places",
                           "Asset No,Owner,Serial No", "--all"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<Row> columns;
    for (const char* name : {"Index_ID", "Asset No", "Owner", "Serial No", "Asset Category", "Make",
                             "Model", "Description", "Acquired", "Cost", "Warranty", "Tax Scale",
                             "Supplier No", "Comments", "Dates_ID"})
        columns.push_back({name});
    EXPECT_EQ(query(target, "SELECT name FROM pragma_table_info('StockTable') ORDER BY cid"),
              columns);
    EXPECT_EQ(query(target, "SELECT Index_ID, Dates_ID FROM StockTable ORDER BY rowid LIMIT 1"),
              (std::vector<Row>{{"30050_Sales_344-667", "1900-04-24 00:00:00"}}));
    EXPECT_EQ(queryValue(target, "SELECT count(*) FROM StockTable WHERE Dates_ID = "
                                 "'1900-04-24 00:00:00'"),
              "65");
    EXPECT_NE(result.out.find("65 records of Asset Items had no date: their Dates_ID is "
                              "1900-04-24, the program's empty date\n"),
              std::string::npos)
        << result.out;
}

// DateTest has two columns that can give a place: the third is added empty.
TEST_F(ImportMdb, AsStockAddsAnEmptyPlaceColumnTheTableLacks) {
    const std::string target = folder_.file("dates-rackbook.mdb");
    RunResult result =
        runInProcess({"import-mdb", kSource, target, "--as-stock", "DateTest", "--places",
                      "IDCol,ShortTextCol,+Position", "--date", "DateTimeCol"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(query(target, "SELECT name || ' ' || type FROM pragma_table_info('StockTable') "
                            "ORDER BY cid"),
              (std::vector<Row>{{"Index_ID TEXT(255)"},
                                {"IDCol LONG"},
                                {"ShortTextCol TEXT(255)"},
                                {"Position TEXT(255)"},
                                {"Dates_ID DATETIME"},
                                {"DateCol DATETIME"},
                                {"TimeCol DATETIME"},
                                {"LongTextCol LONGTEXT"}}));
    EXPECT_EQ(query(target, "SELECT Index_ID, Position, Dates_ID FROM StockTable "
                            "ORDER BY IDCol LIMIT 2"),
              (std::vector<Row>{{"1_Hello_", std::nullopt, "2021-12-02 00:00:00"},
                                {"2_Year 1999_", std::nullopt, "9999-01-01 00:00:00"}}));
    // An added place may not take the name of a column the table keeps.
    result = runInProcess({"import-mdb", kSource, folder_.file("x.mdb"), "--as-stock", "DateTest",
                           "--places", "IDCol,ShortTextCol,+LongTextCol"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("the table would have two columns named LongTextCol"),
              std::string::npos)
        << result.err;
}

TEST_F(ImportMdb, RefusesWrongCombinationsOfOptions) {
    const std::string target = folder_.file("x.mdb");
    const std::vector<std::vector<std::string>> wrong = {
        {"--all", "--table", "DateTest"},
        {"--as-stock", "DateTest", "--table", "DateTest"},
        {"--places", "A,B,C"},
        {"--as-stock", "DateTest", "--date", "DateCol"},
        {"--as-stock", "DateTest", "--places", "A,B"},
    };
    for (const auto& options : wrong) {
        std::vector<std::string> args = {"import-mdb", kSource, target};
        args.insert(args.end(), options.begin(), options.end());
        RunResult result = runInProcess(args);
        EXPECT_EQ(result.status, 2) << options[0] << " " << options[1];
    }
    RunResult noLayout = runInProcess({"import-mdb", kSource, target, "--as-stock", "DateTest"});
    EXPECT_EQ(noLayout.status, 1);
    EXPECT_NE(noLayout.err.find("name its place columns with --places"), std::string::npos)
        << noLayout.err;
    EXPECT_TRUE(folder_.entries().empty());
}

// Bad sources, each made from a real file: refused with a message that
// names the file and what is wrong, and no copy left behind.
TEST_F(ImportMdb, RefusesBadSourcesNamingTheFileAndLeavesNothing) {
    const std::string jet4 = readFile(kSource);
    const std::string ace = readFile(kAccdb);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"half.mdb", jet4.substr(0, jet4.size() / 2 + 100), "is damaged or cut short"},
        {"header.accdb", ace.substr(0, 4096), "is damaged or cut short"},
        {"pages.mdb", jet4.substr(0, 4 * 4096), "is damaged"},
        // Cut at a page's edge after the records: a system table is missing.
        {"cut.accdb", ace.substr(0, 64 * 4096), "is damaged or cut short (table MSys"},
        {"empty.mdb", "", "is not a Microsoft Access file (.mdb or .accdb)"},
        {"notes.mdb", "Rack,Box,Position\n1,A,3\n", "is not a Microsoft Access file"},
        {"locked.accdb",
         std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(8184, '\0'),
         "is encrypted (an Access file protected by a password)"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string source = folder.file(c.name);
        writeFile(source, c.bytes);
        for (const char* mode : {"--all", "--skip-unsupported"}) {
            RunResult result = runInProcess({"import-mdb", source, folder.file("copy.mdb"), mode});
            EXPECT_EQ(result.status, 1) << c.name;
            EXPECT_NE(result.err.find(source + ": " + c.message), std::string::npos)
                << c.name << ": " << result.err;
            EXPECT_EQ(folder.entries(), std::vector<std::string>{c.name}) << c.name;
            EXPECT_EQ(readFile(source), c.bytes) << c.name;
        }
    }
}

// --list: what a program needs to ask its user what to bring over, one
// tab-separated line per table and per column, names last.
TEST_F(ImportMdb, ListNamesEachTableWithItsRecordsAndColumns) {
    struct Case {
        std::string source;
        std::string listing;
    };
    const Case cases[] = {
        {kSource, "table\t6\tother\tDateTest\n"
                  "column\tLong Integer\tplace\tIDCol\n"
                  "column\tDate/Time\tdate\tDateTimeCol\n"
                  "column\tDate/Time\tdate\tDateCol\n"
                  "column\tDate/Time\tdate\tTimeCol\n"
                  "column\tMemo\t-\tLongTextCol\n"
                  "column\tText\tplace\tShortTextCol\n"},
        {kAccdb, "table\t65\tother\tAsset Items\n"
                 "column\tText\tplace\tAsset No\n"
                 "column\tText\tplace\tAsset Category\n"
                 "column\tText\tplace\tMake\n"
                 "column\tText\tplace\tModel\n"
                 "column\tText\tplace\tDescription\n"
                 "column\tText\tplace\tOwner\n"
                 "column\tText\tplace\tSerial No\n"
                 "column\tDate/Time\tdate\tAcquired\n"
                 "column\tCurrency\t-\tCost\n"
                 "column\tLong Integer\tplace\tWarranty\n"
                 "column\tText\tplace\tTax Scale\n"
                 "column\tText\tplace\tSupplier No\n"
                 "column\tMemo\t-\tComments\n"},
    };
    for (const Case& c : cases) {
        RunResult result = runInProcess({"import-mdb", c.source, "--list"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.listing);
        EXPECT_TRUE(result.err.empty()) << result.err;
    }
    // --list reads one file and takes nothing else; a file that is not
    // Access is refused as by the import.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"import-mdb", kSource, folder_.file("x.mdb"), "--list"},
          std::vector<std::string>{"import-mdb", kSource, "--list", "--all"}})
        EXPECT_EQ(runInProcess(wrong).status, 2) << wrong[2];
    const std::string notAccess = folder_.file("notes.mdb");
    writeFile(notAccess, "Rack,Box,Position\n");
    RunResult refused = runInProcess({"import-mdb", notAccess, "--list"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(notAccess + ": is not a Microsoft Access file"), std::string::npos)
        << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
}

// A pipe whose buffer is full, so that the first line the child writes to
// it stops the child there until it is read.
struct FullPipe {
    int fds[2] = {-1, -1};
    FullPipe() {
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        const int flags = fcntl(fds[1], F_GETFL);
        fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
        const std::string filler(4096, 'x');
        while (write(fds[1], filler.data(), filler.size()) > 0) {
        }
        // Whatever room is left is less than a block: fill it byte by byte.
        while (write(fds[1], "x", 1) == 1) {
        }
        fcntl(fds[1], F_SETFL, flags);
    }
    ~FullPipe() {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;
};

// Killed the way a program stops it (SIGTERM) while it writes the copy, the
// import leaves nothing behind: the child is held at its first progress
// line, after the new file's temporary one was made.
TEST_F(ImportMdb, KilledMidwayLeavesNothing) {
    const std::string target = folder_.file("assets-rackbook.mdb");
    FullPipe out;
    ASSERT_GE(out.fds[1], 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out.fds[1], 1);
        execl(RACKBOOK_DB_BINARY, RACKBOOK_DB_BINARY, "import-mdb", kAccdb.c_str(), target.c_str(),
              "--all", "--progress", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Wait until the temporary file is there, with a generous bound so that
    // a broken tool cannot hang the test.
    for (int i = 0; i < 3000 && folder_.entries().empty(); ++i)
        usleep(10000);
    ASSERT_FALSE(folder_.entries().empty());
    for (const std::string& name : folder_.entries())
        EXPECT_EQ(name.rfind(".assets-rackbook.mdb.part-", 0), 0u) << name;
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(folder_.entries().empty()) << folder_.entries().front();
}

} // namespace
