// What the end-to-end tests share: the places of the main window's widgets
// and table cells, reading StockTable back through the database tool, the
// statements a save writes, and a fixture that gives each test a folder of
// its own (with the window icon), screenshots and bounded waits on what the
// program does.
#pragma once

#include "Desktop.h"
#include "PgServer.h"
#include "ProgramRun.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace session {

// Places in the main window (its own coordinates), as the window is built.
struct Spot {
    int x, y;
};
extern const Spot kPathField;
extern const Spot kReopen;
extern const Spot kNewItem;
extern const Spot kUpdateItem;
extern const Spot kDeleteItem;
extern const Spot kSetTemplate;
extern const Spot kUseTemplate;
extern const Spot kExit;
extern const Spot kStrainSelector;
// The Tools table's Boxes, History and Labels buttons.
extern const Spot kBoxes;
extern const Spot kHistory;
extern const Spot kLabels;

// Places in the box map window: the move's rack and box fields, Move... and
// Move back.
extern const Spot kMoveRack;
extern const Spot kMoveBox;
extern const Spot kMove;
extern const Spot kMoveBack;

// The result table's grid; after a listing that follows the open, every
// column of both tables is 70 pixels wide.
constexpr int kResultTop = 94;
constexpr int kResultHeader = 18;
constexpr int kRowHeight = 19;
constexpr int kResultBottom = 94 + 501;
// Rows that fit in the table: a full listing shows at least this many.
constexpr int kRowsThatFit = (kResultBottom - kResultTop - kResultHeader) / kRowHeight;

Spot resultCell(int row, int col);
Spot resultHeader(int col);
Spot editCell(int col);

// How many listed rows the result table shows in a screenshot of the main
// window.
int shownRows(const desktop::Picture& picture);

// StockTable as the database tool exports it.
struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> records; // in the file's order
    std::map<std::string, std::vector<std::string>> byKey;
};
Table readTable(const std::string& database);
int columnIndex(const Table& table, const std::string& name);

std::string joined(const std::vector<std::string>& texts, const std::string& separator);

// The save's statements for a record of texts in column order (dates
// written as they stand in the record, between number signs).
std::string updateStatement(const Table& table, const std::vector<std::string>& record,
                            const std::string& oldKey);
std::string insertStatement(const Table& table, const std::vector<std::string>& record);

// The URI of a database on the tests' server as the role with a password
// logs in with `password` in it (the program is shown it with "***").
std::string passwordUri(const pgtest::TestDatabase& database, const std::string& password);

using testsupport::folderEntries; // names in a folder, sorted

// "update 01" ... "update 09".
std::vector<std::string> progressLines();
void append(std::vector<std::string>& to, const std::vector<std::string>& lines);

// A test with a folder of its own (holding images/ for the window icon),
// the built driver, screenshots under screenshots/<Suite>.<Test>/ and the
// program's records of the run copied beside them at the end.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes <folder>/<name> with `rackbook-db demo`; returns its path.
    std::string makeDemo(const std::string& name, int records, int seed);
    // Makes the demo table in the database a file path or a URI names.
    void makeDemoAt(const std::string& database, int records, int seed);

    // Saves a screenshot of `window` as NN-<name>.png; returns its path.
    std::string shoot(const std::string& window, const std::string& name);

    // Waits until the program has run `count` statements and released its
    // connection; some drawing may still be on its way.
    bool waitForStatements(ProgramRun& program, size_t count);

    // Waits until a screenshot of the main window shows `rows` listed rows
    // (at least that many when `full`) and keeps that screenshot.
    int waitForShownRows(const std::string& window, const std::string& name, int rows,
                         bool full = false);

    // Writes the step and the seconds since the start to the test's output.
    void step(const std::string& what);

    void clickAt(const std::string& window, Spot spot);

    std::unique_ptr<testsupport::TempFolder> temporary; // the test's folder, removed afterwards
    std::string folder;                                 // its path
    std::string shots;                                  // the screenshot folder of this test
    int shotCount = 0;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

} // namespace session
