// A save or a delete of a record that another bench changed, moved or
// deleted since this bench loaded it, on a file that keeps its history:
// nothing is written unseen, the conflict window (answered through the
// dialog seam) gets the fields side by side, and the user's choice is what
// reaches the file.
#include "support/ProgramFixture.h"

#include "StockHistory.h"

#include "app/ApplicationState.h"
#include "app/BrowseActions.h"
#include "app/EditActions.h"
#include "widgets/SingleInput.h"

namespace {

using Texts = std::vector<std::string>;

const Texts kNames = {"Index_ID", "Rack", "Box", "Position", "Strain", "Dates_ID", "Comments"};
constexpr int kStrain = 4;
constexpr int kDate = 5;
constexpr int kComments = 6;

const Texts kRecords = {
    "INSERT INTO StockTable VALUES ('R1_A_1', 'R1', 'A', '1', 'K12', '2003-05-17 14:30:00', "
    "'first')",
    "INSERT INTO StockTable VALUES ('R1_B_2', 'R1', 'B', '2', 'MG1655', '2005-01-01 00:00:00', "
    "NULL)",
};

class Conflict : public EditingTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::vector<std::string> records = kRecords;
        openStock(kSevenColumns, records);
        std::string enable = "BEGIN";
        for (const std::string& sql :
             mdblite::history::sqliteEnableStatements("StockTable", kNames, "Index_ID"))
            enable += ";\n" + sql;
        sqliteExec(path, enable + ";\nCOMMIT");
        before = stockRows(path);
    }

    // A change made on another bench (its history kept, no writer named).
    void elsewhere(const std::string& sql) { sqliteExec(path, sql); }

    Row stored(const std::string& key) {
        const std::vector<Row> rows =
            queryRows(path, "SELECT * FROM StockTable WHERE Index_ID='" + key + "'");
        return rows.empty() ? Row{} : rows[0];
    }

    static ConflictAnswer write(std::vector<Pick> picks = {}) {
        return ConflictAnswer{ConflictAction::Write, std::move(picks)};
    }
};

// The case: B changed the strain and saved; A changed only the date
// and saves.  The save writes nothing; the window shows the strain as
// theirs and the date as mine; saved merged, both changes are there.
TEST_F(Conflict, ChangesOnEachSideMergeByThemselves) {
    loadListed("R1_A_1");
    elsewhere("UPDATE StockTable SET Strain='MG1655 (B)' WHERE Index_ID='R1_A_1'");
    appState.editTable->setCell(0, kDate, "2008-12-21");
    conflictAnswers = {write()};
    updateItem();
    ASSERT_EQ(conflicts.size(), 1u);
    const ConflictView& view = conflicts[0];
    EXPECT_EQ(view.mode, ConflictMode::Save);
    EXPECT_EQ(view.kind, ConflictKind::Changed);
    EXPECT_EQ(view.nowKey, "R1_A_1");
    std::vector<MergeChange> changes;
    for (const MergeField& field : view.fields)
        changes.push_back(field.change);
    EXPECT_EQ(changes,
              (std::vector<MergeChange>{MergeChange::None, MergeChange::None, MergeChange::None,
                                        MergeChange::None, MergeChange::There, MergeChange::Here,
                                        MergeChange::None}));
    EXPECT_EQ(view.fields[kStrain].loaded, "K12");
    EXPECT_EQ(view.fields[kStrain].now, "MG1655 (B)");
    EXPECT_EQ(view.fields[kDate].loaded, "2003-05-17 14:30:00");
    EXPECT_EQ(messages, Texts{});
    EXPECT_EQ(stored("R1_A_1"),
              (Row{"R1_A_1", "R1", "A", "1", "MG1655 (B)", "2008-12-21 00:00:00", "first"}));
    EXPECT_EQ(editRow(7), (Texts{"R1_A_1", "R1", "A", "1", "MG1655 (B)", "2008-12-21", "first"}));
    // The statement printed last is the merged save's, as the save prints it.
    const std::string out = takeStdout();
    EXPECT_NE(out.rfind("UPDATE StockTable SET Index_ID='R1_A_1', Rack='R1', Box='A', "
                        "Position='1', Strain='MG1655 (B)', Dates_ID=#2008-12-21#, "
                        "Comments='first' WHERE Index_ID='R1_A_1'\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(liveHandles(), 0);
}

// The same field changed on both sides: the user's pick wins and nothing
// else changes; going back or taking theirs writes nothing.
TEST_F(Conflict, AFieldChangedOnBothSidesTakesThePick) {
    struct Case {
        const char* what;
        ConflictAnswer answer;
        Texts editRow;        // afterwards
        std::string strain;   // stored afterwards
        std::string comments; // stored afterwards
    };
    const Case cases[] = {
        {"mine",
         write({Pick::None, Pick::None, Pick::None, Pick::None, Pick::Mine}),
         {"R1_A_1", "R1", "A", "1", "mine", "2003-05-17", "first"},
         "mine",
         "first"},
        {"theirs",
         write({Pick::None, Pick::None, Pick::None, Pick::None, Pick::Theirs}),
         {"R1_A_1", "R1", "A", "1", "theirs", "2003-05-17", "first"},
         "theirs",
         "first"},
        {"back to editing",
         ConflictAnswer{},
         {"R1_A_1", "R1", "A", "1", "mine", "2003-05-17", "first"},
         "theirs",
         "first"},
        {"take theirs",
         ConflictAnswer{ConflictAction::TakeTheirs, {}},
         {"R1_A_1", "R1", "A", "1", "theirs", "2003-05-17", "first"},
         "theirs",
         "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        elsewhere("UPDATE StockTable SET Strain='K12' WHERE Index_ID='R1_A_1'");
        checkState();
        loadListed("R1_A_1");
        elsewhere("UPDATE StockTable SET Strain='theirs' WHERE Index_ID='R1_A_1'");
        appState.editTable->setCell(0, kStrain, "mine");
        conflicts.clear();
        conflictAnswers = {c.answer};
        updateItem();
        ASSERT_EQ(conflicts.size(), 1u);
        EXPECT_EQ(conflicts[0].fields[kStrain].change, MergeChange::Both);
        EXPECT_EQ(editRow(7), c.editRow);
        const Row row = stored("R1_A_1");
        EXPECT_EQ(row[kStrain], c.strain);
        EXPECT_EQ(row[kDate], "2003-05-17 14:30:00") << "the time of day is kept";
        EXPECT_EQ(row[kComments], c.comments);
        EXPECT_EQ(stored("R1_B_2"), before[1]);
    }
    EXPECT_EQ(messages, Texts{});
}

// What counts as another bench's change: every loaded value, byte for byte,
// the time of day included; a NULL where the empty text was loaded does not
// (the program shows and writes both as empty).
TEST_F(Conflict, EveryLoadedValueIsChecked) {
    struct Case {
        const char* key;
        const char* change;
        bool conflict;
    };
    const Case cases[] = {
        {"R1_A_1", "Strain='k12'", true},      {"R1_A_1", "Dates_ID='2003-05-17 14:31:00'", true},
        {"R1_A_1", "Comments='first '", true}, {"R1_A_1", "Rack='R1'", false},
        {"R1_B_2", "Comments=''", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        sqliteExec(path, "DELETE FROM StockTable; " + kRecords[0] + "; " + kRecords[1]);
        checkState();
        loadListed(c.key);
        elsewhere(std::string("UPDATE StockTable SET ") + c.change + " WHERE Index_ID='" + c.key +
                  "'");
        conflicts.clear();
        updateItem();
        EXPECT_EQ(conflicts.size(), c.conflict ? 1u : 0u);
    }
    EXPECT_EQ(messages, Texts{});
}

// A record moved on another bench: the window says where it is now, the
// place merges as theirs, and the merged save goes there; no second copy
// appears at the old place.  Taking theirs loads it there.
TEST_F(Conflict, AMovedRecordIsSavedWhereItIsNow) {
    loadListed("R1_A_1");
    elsewhere("UPDATE StockTable SET Index_ID='R1_A_7', Position='7' WHERE Index_ID='R1_A_1'");
    appState.editTable->setCell(0, kComments, "checked");
    conflictAnswers = {write()};
    updateItem();
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].kind, ConflictKind::Moved);
    EXPECT_EQ(conflicts[0].loadedKey, "R1_A_1");
    EXPECT_EQ(conflicts[0].nowKey, "R1_A_7");
    EXPECT_EQ(stored("R1_A_1"), Row{});
    EXPECT_EQ(stored("R1_A_7"),
              (Row{"R1_A_7", "R1", "A", "7", "K12", "2003-05-17 14:30:00", "checked"}));
    EXPECT_EQ(appState.editTable->getCell(0, 0), "R1_A_7");

    // Moved once more, and loaded where it is.
    elsewhere("UPDATE StockTable SET Index_ID='R2_A_7', Rack='R2' WHERE Index_ID='R1_A_7'");
    elsewhere("UPDATE StockTable SET Index_ID='R2_A_8', Position='8' WHERE Index_ID='R2_A_7'");
    appState.editTable->setCell(0, kStrain, "lost?");
    conflictAnswers.push_back({ConflictAction::TakeTheirs, {}});
    updateItem();
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[1].nowKey, "R2_A_8");
    EXPECT_EQ(editRow(7), (Texts{"R2_A_8", "R2", "A", "8", "K12", "2003-05-17", "checked"}));
    EXPECT_EQ(queryRows(path, "SELECT COUNT(*) FROM StockTable"), (std::vector<Row>{{"2"}}));
    EXPECT_EQ(messages, Texts{});
}

// A delete of a record changed on another bench deletes nothing until the
// user says so; a record moved is deleted only where it is now.
TEST_F(Conflict, ADeleteOfAChangedRecordWaitsForTheUser) {
    loadListed("R1_A_1");
    elsewhere("UPDATE StockTable SET Strain='kept by B' WHERE Index_ID='R1_A_1'");
    deleteItem();
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].mode, ConflictMode::Delete);
    EXPECT_EQ(conflicts[0].fields[kStrain].change, MergeChange::There);
    EXPECT_EQ(stored("R1_A_1")[kStrain], "kept by B");
    EXPECT_EQ(appState.editTable->getCell(0, 0), "R1_A_1");

    elsewhere("UPDATE StockTable SET Index_ID='R1_A_9', Position='9' WHERE Index_ID='R1_A_1'");
    conflictAnswers = {ConflictAnswer{}, write()};
    deleteItem();
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[1].kind, ConflictKind::Moved);
    EXPECT_EQ(conflicts[1].nowKey, "R1_A_9");
    EXPECT_EQ(stored("R1_A_9"), Row{});
    EXPECT_EQ(queryRows(path, "SELECT COUNT(*) FROM StockTable"), (std::vector<Row>{{"1"}}));
    EXPECT_EQ(editRow(7), Texts(7, ""));
    EXPECT_EQ(messages, Texts{});
    EXPECT_EQ(liveHandles(), 0);
}

} // namespace
