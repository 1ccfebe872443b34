// The program on a database of the tests' PostgreSQL server, named by its
// URI: the open shows the URI without its password and copies nothing, the
// widgets fill as from a file, a failed login shows no password, and the
// save finds a place taken whatever the case of its key.
#include "AlertReasons.h"
#include "support/ProgramFixture.h"

#include "PgServer.h"

#include "app/ApplicationState.h"
#include "app/EditActions.h"
#include "db/DbConnection.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <limits.h>
#include <unistd.h>

namespace {

using Texts = std::vector<std::string>;

const std::string kCreateTable =
    "CREATE TABLE StockTable (Index_ID TEXT(255) PRIMARY KEY NOT NULL, Rack TEXT, Box TEXT, "
    "Position TEXT, Strain TEXT, Dates_ID DATETIME, Comments MEMO)";

const std::vector<std::string> kStatements = {
    kCreateTable,
    "INSERT INTO StockTable VALUES ('R2_A_3', 'R2', 'A', '3', 'del_1', #2009-01-02#, 'third')",
    "INSERT INTO StockTable VALUES ('R1_B_2', 'R1', 'B', '2', 'O''Brien', #2005-01-01#, NULL)",
    "INSERT INTO StockTable VALUES ('R1_A_1', 'R1', 'A', '1', 'K12', #2003-05-17#, 'first')",
    "INSERT INTO StockTable VALUES ('R3_C_5', 'R3', 'c', '5', 'k12', NULL, 'no date')",
};

using testsupport::folderEntries;

class ServerProgram : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The stock table as the driver makes it, owned by the superuser;
        // the program logs in as the role with a password.
        OpenedConnection opened = openConnection(database.uri(), "setup");
        ASSERT_TRUE(opened.connection.has_value()) << opened.alert.value_or("");
        std::optional<DbConnection>& connection = opened.connection;
        for (const std::string& sql : kStatements) {
            const SQLRETURN result =
                SQLExecDirect(connection->statement(),
                              reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
            ASSERT_TRUE(succeeded(result)) << sql;
            SQLFreeStmt(connection->statement(), SQL_CLOSE);
        }
        connection.reset();
        database.exec(std::string("GRANT ALL ON \"StockTable\" TO ") + pgtest::kPasswordRole);

        // The program runs in the test's empty folder: a backup of a URI
        // would land there.
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previousFolder = here;
        ASSERT_EQ(chdir(folder.path().c_str()), 0);
        serverFolderBefore = folderEntries(pgtest::server().folder);
        ::testing::internal::CaptureStderr();
        capturingStderr = true;
    }

    // Standard error written since the setup.
    std::string takeStderr() {
        capturingStderr = false;
        return ::testing::internal::GetCapturedStderr();
    }

    void TearDown() override {
        if (capturingStderr)
            std::cerr << takeStderr();
        if (!previousFolder.empty()) {
            EXPECT_EQ(chdir(previousFolder.c_str()), 0);
        }
        ProgramTest::TearDown();
    }

    // The database's URI as the role with a password logs in with it.
    std::string uriWithPassword(const std::string& password) const {
        const pgtest::ServerAddress& server = pgtest::server();
        return std::string("postgresql://") + pgtest::kPasswordRole + ":" + password + "@/" +
               database.name() + "?host=" + server.folder + "&port=" + std::to_string(server.port);
    }

    std::string maskedUri() const { return uriWithPassword("***"); }

    // Everything the driver traced since the test began, as one text.
    std::string traceText() const {
        std::string text;
        for (const std::string& event : traceEvents())
            text += event + "\n";
        return text;
    }

    pgtest::TestDatabase database;
    std::string previousFolder;
    Texts serverFolderBefore;
    bool capturingStderr = false;
};

TEST_F(ServerProgram, OpeningShowsTheAddressWithoutItsPasswordFillsEveryWidgetAndCopiesNothing) {
    openDatabase(uriWithPassword(pgtest::kPasswordRolePassword));

    EXPECT_EQ(messages, Texts{});
    EXPECT_EQ(takeStdout(), maskedUri() + "\n");
    EXPECT_EQ(traceText().find(pgtest::kPasswordRolePassword), std::string::npos);

    // The names as they were created, in their order, as on a file.
    const Texts names = {"Index_ID", "Rack", "Box", "Position", "Strain", "Dates_ID", "Comments"};
    EXPECT_EQ(appState.columnNames, names);
    EXPECT_EQ(menuItems(*appState.selectors[0]), (Texts{"*", "R1", "R2", "R3"}));
    // Text compares without regard to case: "c" is the same item as "C"
    // would be, and K12 and k12 are one item.
    EXPECT_EQ(menuItems(*appState.selectors[1]), (Texts{"*", "A", "B", "c"}));
    EXPECT_EQ(menuItems(*appState.selectors[3]).size(), 4u);
    EXPECT_EQ(menuItems(*appState.selectors[3])[1], "del_1");

    EXPECT_STREQ(appState.startDateInput->value(), "2003-05-17");
    EXPECT_STREQ(appState.endDateInput->value(), "2009-01-02");
    EXPECT_EQ(listedKeys(), (Texts{"R1_A_1", "R1_B_2", "R2_A_3"}));
    for (const auto& row : listedRows()) {
        if (row[0] == "R1_B_2") {
            EXPECT_EQ(row, (Texts{"R1_B_2", "R1", "B", "2", "O'Brien", "2005-01-01", ""}));
        }
    }
    EXPECT_EQ(appState.editTable->cols(), 7);
    EXPECT_EQ(liveHandles(), 0);

    // No backup: nothing in the working folder, nothing beside the server's
    // socket.
    EXPECT_EQ(folder.entries(), Texts{});
    EXPECT_EQ(folderEntries(pgtest::server().folder), serverFolderBefore);
    EXPECT_EQ(takeStderr(), "");
}

TEST_F(ServerProgram, AFailedLoginShowsNoPassword) {
    const std::string wrong = "not-the-Password-42";
    openDatabase(uriWithPassword(wrong));

    EXPECT_EQ(takeStdout(), uriWithPassword("***") + "\n");
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(testsupport::alertsSayWhy({messages.front()},
                                          {"SQLDriverConnect(connection to the database) \nError, "
                                           "in the set_column_names"}));
    for (const std::string& message : messages)
        EXPECT_EQ(message.find(wrong), std::string::npos) << message;
    EXPECT_EQ(traceText().find(wrong), std::string::npos);
    EXPECT_EQ(takeStderr().find(wrong), std::string::npos);
    EXPECT_EQ(folder.entries(), Texts{});
    EXPECT_EQ(liveHandles(), 0);
}

TEST_F(ServerProgram, APlaceTakenInAnotherCaseIsOccupiedAndAFreeOneIsSaved) {
    openDatabase(uriWithPassword(pgtest::kPasswordRolePassword));
    takeStdout();
    const pgtest::Rows before = database.query(
        "SELECT \"Index_ID\" FROM \"StockTable\" ORDER BY \"Index_ID\" COLLATE \"C\"");

    newItem();
    const Texts typed = {"", "r1", "a", "1", "W3110", "2010-03-04", ""};
    for (size_t c = 0; c < typed.size(); ++c)
        appState.editTable->setCell(0, static_cast<int>(c), typed[c]);
    updateItem();
    EXPECT_EQ(messages, Texts{"Error!\nThis field is already occupied"});
    EXPECT_EQ(database.query(
                  "SELECT \"Index_ID\" FROM \"StockTable\" ORDER BY \"Index_ID\" COLLATE \"C\""),
              before);

    messages.clear();
    newItem();
    const Texts free = {"", "R4", "D", "7", "W3110", "2010-03-04", "new"};
    for (size_t c = 0; c < free.size(); ++c)
        appState.editTable->setCell(0, static_cast<int>(c), free[c]);
    updateItem();
    EXPECT_EQ(messages, Texts{});
    EXPECT_EQ(database.query("SELECT \"Strain\", \"Dates_ID\"::text, \"Comments\" FROM "
                             "\"StockTable\" WHERE \"Index_ID\" = 'r4_d_7'"),
              (pgtest::Rows{{"W3110", "2010-03-04 00:00:00", "new"}}));
    EXPECT_STREQ(appState.endDateInput->value(), "2010-03-04");
    EXPECT_EQ(folder.entries(), Texts{});
    EXPECT_EQ(liveHandles(), 0);
}

} // namespace
