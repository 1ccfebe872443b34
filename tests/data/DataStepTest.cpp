// The data steps on their own, with no widget in sight: what they return,
// what they hand their sinks and when, and that every handle is gone when
// they return.  The window steps that show these outcomes are tested through
// the windows (ListingTest, SaveTest, ...).
#include "AlertReasons.h"
#include "support/ProgramFixture.h"

#include "browse/Listing.h"
#include "browse/Search.h"
#include "db/ColumnDiscovery.h"
#include "db/Selectors.h"
#include "edit/DeleteRecord.h"
#include "edit/SaveRecord.h"

#include <fstream>

namespace {

using Texts = std::vector<std::string>;

const Texts kNames = {"Index_ID", "Rack", "Box", "Position", "Strain", "Dates_ID", "Comments"};
const Texts kRecords = {
    "INSERT INTO StockTable VALUES ('R1_A_1', 'R1', 'A', '1', 'K12', '2003-05-17 14:30:00', 'one')",
    "INSERT INTO StockTable VALUES ('R2_A_2', 'R2', 'A', '2', 'B', '2009-01-02 00:00:00', NULL)",
};

class DataStep : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        path = makeDatabase("stock.mdb", kSevenColumns, kRecords);
        markTrace();
    }
    void TearDown() override {
        EXPECT_EQ(liveHandles(), 0);
        ProgramTest::TearDown();
    }

    // A row store as plain as can be.
    RowSink into(std::vector<ResultRow>& rows) {
        return [&rows](const std::vector<std::string_view>& texts, std::string_view timeOfDay) {
            rows.push_back(ResultRow{std::vector<std::string>(texts.begin(), texts.end()),
                                     std::string(timeOfDay)});
        };
    }

    std::string path;
};

// Records what selector population hands over, and how many handles were
// live at each call.
class RecordingSink : public SelectorSink {
public:
    explicit RecordingSink(std::function<int()> live) : live_(std::move(live)) {}
    void begin(int k) override { calls.push_back("begin " + std::to_string(k)); }
    void add(int k, const std::string& value) override {
        calls.push_back("add " + std::to_string(k) + " " + value);
    }
    void filled(int k, bool complete) override {
        calls.push_back("filled " + std::to_string(k) + (complete ? "" : " incomplete"));
    }
    void alertBeforeRelease(const std::string& text) override {
        calls.push_back("alert " + text);
        handlesAtAlert = live_();
    }
    Texts calls;
    int handlesAtAlert = -1;

private:
    std::function<int()> live_;
};

TEST_F(DataStep, ColumnDiscoveryReturnsTheNames) {
    const DiscoveredColumns found = readColumnNames(path);
    EXPECT_TRUE(found.listed);
    EXPECT_EQ(found.names, kNames);
    EXPECT_FALSE(found.alert);

    const DiscoveredColumns missing = readColumnNames(folder.path() + "/missing.mdb");
    EXPECT_FALSE(missing.listed);
    ASSERT_TRUE(missing.alert);
    EXPECT_TRUE(testsupport::alertsSayWhy(
        {*missing.alert},
        {"SQLDriverConnect(connection to the database) \nError, in the set_column_names"},
        "does not exist"));
}

TEST_F(DataStep, SelectorValuesGoToTheSinkWhileTheDatesComeBack) {
    RecordingSink sink([this] { return liveHandles(); });
    const SelectorValues read = readSelectorValues(path, {"Rack", "Box"}, sink);
    EXPECT_EQ(sink.calls, (Texts{"begin 0", "add 0 R1", "add 0 R2", "filled 0", "begin 1",
                                 "add 1 A", "filled 1"}));
    EXPECT_TRUE(read.finished);
    EXPECT_FALSE(read.alert);
    EXPECT_EQ(read.bounds.earliest, "2003-05-17");
    EXPECT_EQ(read.bounds.latest, "2009-01-02");
}

// The one alert shown before the release: the connection is still open
// when the sink is asked to show it, and nothing else is left to show.
TEST_F(DataStep, AFailedSelectDistinctIsAlertedBeforeTheRelease) {
    RecordingSink sink([this] { return liveHandles(); });
    takeStdout();
    const SelectorValues read = readSelectorValues(path, {"Rack", "NoSuchColumn"}, sink);
    ASSERT_EQ(sink.calls.size(), 6u);
    EXPECT_EQ(Texts(sink.calls.begin(), sink.calls.end() - 1),
              (Texts{"begin 0", "add 0 R1", "add 0 R2", "filled 0", "begin 1"}));
    EXPECT_TRUE(testsupport::alertsSayWhy(
        {sink.calls.back()}, {"alert Error SQLExecDirect()\nin SELECT DISTINCT"}, "NoSuchColumn"));
    EXPECT_GT(sink.handlesAtAlert, 0);
    EXPECT_FALSE(read.finished);
    EXPECT_FALSE(read.alert);
    EXPECT_FALSE(read.bounds.earliest);
    EXPECT_NE(takeStdout(), ""); // the statement's diagnostics
}

TEST_F(DataStep, ListingAndSearchFillAnyRowStore) {
    std::vector<ResultRow> rows;
    const ListedRows listed =
        readListing(path, {{"Box", "A"}}, "2003-01-01", "2003-12-31", kNames, into(rows));
    EXPECT_TRUE(listed.connected);
    EXPECT_TRUE(listed.listed);
    EXPECT_FALSE(listed.alert);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].texts, (Texts{"R1_A_1", "R1", "A", "1", "K12", "2003-05-17", "one"}));
    EXPECT_EQ(rows[0].storedTimeOfDay, " 14:30:00");

    rows.clear();
    const ListedRows searched = readSearch(path, std::string("Index_ID"), "R2", kNames, into(rows));
    EXPECT_TRUE(searched.listed);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].texts, (Texts{"R2_A_2", "R2", "A", "2", "B", "2009-01-02", ""}));

    // Without a column the search opens its connection and runs nothing.
    rows.clear();
    const ListedRows nothing = readSearch(path, std::nullopt, "R2", kNames, into(rows));
    EXPECT_TRUE(nothing.connected);
    EXPECT_FALSE(nothing.listed);
    EXPECT_EQ(nothing.alert, "Error!\nThere is no column to search in\nin search_cb()");
    EXPECT_TRUE(rows.empty());
}

// A search stopped from outside (Cancel in the progress window) reads no
// further row, says it was stopped rather than alerting, and releases its
// connection as any search does (the fixture counts the handles).
TEST_F(DataStep, AStoppedSearchEndsWithoutAnAlert) {
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopped before it ran" : "stopped at its first row");
        ListingStop stop;
        if (stopFirst)
            stop.request();
        std::vector<ResultRow> rows;
        const RowSink sink = [&](const std::vector<std::string_view>& texts,
                                 std::string_view timeOfDay) {
            into(rows)(texts, timeOfDay);
            stop.request();
        };
        const ListedRows listed =
            readSearch(path, std::string("Index_ID"), "R", kNames, sink, &stop);
        EXPECT_TRUE(listed.connected);
        EXPECT_TRUE(listed.stopped);
        EXPECT_FALSE(listed.listed);
        EXPECT_FALSE(listed.alert);
        EXPECT_EQ(rows.size(), stopFirst ? 0u : 1u);
    }
    // Not stopped, the same search finds both records.
    std::vector<ResultRow> rows;
    ListingStop unused;
    const ListedRows listed =
        readSearch(path, std::string("Index_ID"), "R", kNames, into(rows), &unused);
    EXPECT_TRUE(listed.listed);
    EXPECT_FALSE(listed.stopped);
    EXPECT_EQ(rows.size(), 2u);
}

TEST_F(DataStep, SaveReturnsTheNewKeyAndTheDateRange) {
    SaveRequest request;
    request.path = path;
    request.row = {"R2_A_2", "R2", "B", "7", "B", "2010-10-10", "moved"};
    request.columnNames = kNames;
    request.dateColumn = 5;
    request.dateToWrite = "2010-10-10";
    const SaveOutcome saved = saveRecord(request);
    EXPECT_TRUE(saved.updated);
    EXPECT_EQ(saved.key, "R2_B_7");
    EXPECT_TRUE(saved.finished);
    EXPECT_FALSE(saved.alert);
    EXPECT_EQ(saved.bounds.earliest, "2003-05-17");
    EXPECT_EQ(saved.bounds.latest, "2010-10-10");
    EXPECT_EQ(stockRows(path)[1],
              (Row{"R2_B_7", "R2", "B", "7", "B", "2010-10-10 00:00:00", "moved"}));

    // The same place again, for a new record: refused, nothing written.
    request.row[0] = "";
    const SaveOutcome refused = saveRecord(request);
    EXPECT_FALSE(refused.updated);
    EXPECT_FALSE(refused.finished);
    EXPECT_EQ(refused.alert, "Error!\nThis field is already occupied");
    EXPECT_EQ(stockRows(path).size(), 2u);
}

TEST_F(DataStep, DeleteReturnsOnlyAFailure) {
    EXPECT_FALSE(deleteRecord(path, kNames, "R1_A_1"));
    EXPECT_FALSE(deleteRecord(path, kNames, "no such key"));
    EXPECT_EQ(deleteRecord(path, {}, "R2_A_2"),
              "Error!\nThe columns of StockTable are not known;\nplease open the database again");
    EXPECT_EQ(stockRows(path).size(), 1u);
}

// Every alert of a connection or a statement says why under its first
// lines: the driver's own reason.  A refused Access file is known by the
// driver's SQLSTATE and native error, whatever its message says.
TEST_F(DataStep, AlertsCarryTheDriversReasonUnderTheirText) {
    const std::string missing = folder.path() + "/missing.mdb";
    EXPECT_EQ(readColumnNames(missing).alert,
              "SQLDriverConnect(connection to the database) \nError, in the set_column_names\n"
              "Cannot open the database '" +
                  missing + "': the file does not exist");
    EXPECT_FALSE(openConnection(missing, kLabelListing).accessFile);

    std::vector<ResultRow> rows;
    const ListedRows listed =
        readListing(path, {{"NoSuchColumn", "A"}}, "2003-01-01", "2003-12-31", kNames, into(rows));
    ASSERT_TRUE(listed.alert);
    EXPECT_EQ(listed.alert->rfind("Error SQLExecDirect()\nin checkState()\n", 0), 0u)
        << *listed.alert;
    EXPECT_NE(listed.alert->find("NoSuchColumn"), std::string::npos) << *listed.alert;
}

TEST_F(DataStep, AnAccessFileIsRecognisedByTheDriversRefusal) {
    for (const char* file : {"/DateTestDatabase.mdb", "/ASampleDatabase.accdb"}) {
        const std::string access = std::string(RACKBOOK_TESTDATA) + file;
        if (!std::ifstream(access))
            GTEST_SKIP() << "the real Access files are not there (" << access << ")";
        const OpenedConnection opened = openConnection(access, kLabelColumnNames);
        EXPECT_FALSE(opened.connection);
        EXPECT_TRUE(opened.accessFile) << access;
        ASSERT_TRUE(opened.alert);
        EXPECT_EQ(opened.alert->rfind("SQLDriverConnect(connection to the database) \nError, in "
                                      "the set_column_names\nCannot open the database '" +
                                          access + "': it is a Microsoft Access",
                                      0),
                  0u)
            << *opened.alert;
        EXPECT_NE(opened.alert->find("rackbook-db import-mdb"), std::string::npos);
    }
}

} // namespace
