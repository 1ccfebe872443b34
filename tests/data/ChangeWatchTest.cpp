// The notice that the listed records are older than the database, on real
// files: the counter is read before each listing, a probe reads it again,
// and a change made elsewhere shows the notice until the user lists again.
// A probe is silent when it fails and never runs in the midst of an event,
// an open or a modal window; a database without a counter gets none.
#include "support/ProgramFixture.h"

#include "StockHistory.h"

#include "app/ApplicationState.h"
#include "app/ChangeWatch.h"
#include "app/EditActions.h"
#include "app/SecondaryWindow.h"
#include "db/ChangeCounter.h"
#include "widgets/SingleInput.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <cstdio>

namespace {

using Texts = std::vector<std::string>;

const Texts kNames = {"Index_ID", "Rack", "Box", "Position", "Strain", "Dates_ID", "Comments"};

const Texts kRecords = {
    "INSERT INTO StockTable VALUES ('R1_A_1', 'R1', 'A', '1', 'K12', '2003-05-17 00:00:00', '')",
};

class ChangeWatch : public EditingTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        openStock(kSevenColumns, kRecords);
    }
    void TearDown() override {
        appState.listedChanges = {};
        appState.changedNotice->hide();
        EditingTest::TearDown();
    }

    // Gives the file its history and its counter, as `history --enable`.
    void keepHistory() {
        std::string enable = "BEGIN";
        for (const std::string& sql :
             mdblite::history::sqliteEnableStatements("StockTable", kNames, "Index_ID"))
            enable += ";\n" + sql;
        sqliteExec(path, enable + ";\nCOMMIT");
    }

    bool noticeShown() const { return appState.changedNotice->visible() != 0; }

    size_t counterReads() const {
        const Texts statements = executedStatements();
        return std::count(statements.begin(), statements.end(), kChangeCounterStatement);
    }
};

TEST_F(ChangeWatch, AChangeElsewhereShowsTheNoticeUntilTheRecordsAreListedAgain) {
    keepHistory();
    listAgain();
    EXPECT_TRUE(probeForChanges());
    EXPECT_FALSE(noticeShown()) << "nothing changed yet";

    sqliteExec(path, "UPDATE StockTable SET Strain='MG1655' WHERE Index_ID='R1_A_1'");
    EXPECT_TRUE(probeForChanges());
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(listedRows()[0][4], "K12") << "the list stays as it was until listed again";
    EXPECT_FALSE(probeForChanges()) << "once shown, the notice needs no further probe";

    // The notice lists again when pressed, as a selector does.
    appState.changedNotice->do_callback();
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(listedRows()[0][4], "MG1655");
    EXPECT_TRUE(probeForChanges());
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(messages, Texts{});
    EXPECT_EQ(takeStdout(), "");
    EXPECT_EQ(liveHandles(), 0);
}

// A save lists again afterwards: its own change shows no notice.
TEST_F(ChangeWatch, ABenchsOwnSaveAndDeleteShowNoNotice) {
    keepHistory();
    listAgain();
    loadListed("R1_A_1");
    appState.editTable->setCell(0, 4, "saved here");
    updateItem();
    EXPECT_TRUE(probeForChanges());
    EXPECT_FALSE(noticeShown());
    deleteItem();
    EXPECT_TRUE(probeForChanges());
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(messages, Texts{});
}

TEST_F(ChangeWatch, ADatabaseWithoutACounterIsNeverProbed) {
    listAgain();
    EXPECT_FALSE(appState.listedChanges.counter);
    sqliteExec(path, "UPDATE StockTable SET Strain='MG1655'");
    EXPECT_FALSE(probeForChanges());
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(counterReads(), 0u) << "the catalogue is asked, no statement runs";
    EXPECT_EQ(messages, Texts{});
}

TEST_F(ChangeWatch, AProbeThatFailsIsSilent) {
    keepHistory();
    listAgain();
    ASSERT_TRUE(appState.listedChanges.counter);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_TRUE(probeForChanges());
    writeFile(path, "no database");
    EXPECT_TRUE(probeForChanges());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(messages, Texts{});
    EXPECT_EQ(questions, Texts{});
    EXPECT_EQ(takeStdout(), "");
    EXPECT_EQ(liveHandles(), 0);
}

TEST_F(ChangeWatch, NoProbeRunsInTheMidstOfAnythingElse) {
    keepHistory();
    listAgain();
    sqliteExec(path, "UPDATE StockTable SET Strain='MG1655'");
    const size_t reads = counterReads();

    appState.eventsInHand = 1; // an operation's callback, with its Fl::check()s
    EXPECT_FALSE(probeForChanges());
    appState.eventsInHand = 0;

    appState.openRunning = true;
    EXPECT_FALSE(probeForChanges());
    appState.openRunning = false;

    {
        SecondaryWindow modal(200, 100, "a modal window", Modality::Modal);
        modal.end();
        modal.show();
        Fl::check();
        EXPECT_FALSE(probeForChanges());
        modal.hide();
    }
    EXPECT_EQ(counterReads(), reads);
    EXPECT_FALSE(noticeShown());

    EXPECT_TRUE(probeForChanges());
    EXPECT_TRUE(noticeShown());
}

} // namespace
