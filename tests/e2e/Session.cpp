// The end-to-end tests' shared places, readers and fixture: see Session.h.
#include "Session.h"

#include "Display.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <X11/Xlib.h> // last: its macros clash with the test framework's names

namespace session {

namespace {

namespace fs = std::filesystem;

// One connection to the X server held for the whole run: the virtual
// server would reset itself whenever its last client left.
const bool displayHeld = testsupport::holdDisplayForTheRun();

// With the grid constants in Session.h these place every cell: the edit row's middle is at y =
// 622, and each column is 70 pixels wide from x = 10.
constexpr int kTableLeft = 10;
constexpr int kEditRowMiddle = 598 + 15 + 9;
constexpr int kColumnWidth = 70;

// One CSV record per entry; fields unquoted ("" inside quotes is one ").
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
    // Quotes only group text: a quote opens or closes quoting and never reaches the field, so
    // commas and line ends inside quotes stay in the field. For example, a,"b""c" followed by a
    // line end gives the record {a, b"c}.
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool inQuotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            // A doubled quote inside quotes is one literal quote and does not end the quoting.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\n') {
            record.push_back(field);
            records.push_back(record);
            record.clear();
            field.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    // A last line without a line end still makes a record, while a text that ends in a line end
    // adds no empty one; empty text gives no records.
    if (!field.empty() || !record.empty()) {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}

// Dates_ID values go between number signs and all others between single quotes, so "2003-05-17
// 14:30:00" becomes #2003-05-17 14:30:00#.
std::string valuePiece(const Table& table, size_t c, const std::string& value) {
    return table.columns[c] == "Dates_ID" ? "#" + value + "#" : "'" + value + "'";
}

} // namespace

const Spot kPathField{300, 709};
const Spot kReopen{549, 709};
const Spot kNewItem{109, 676};
const Spot kUpdateItem{471, 676};
const Spot kDeleteItem{802, 676};
const Spot kSetTemplate{678, 709};
const Spot kUseTemplate{796, 709};
const Spot kExit{1071, 717};
const Spot kStrainSelector{293, 47};
const Spot kBoxes{198, 676};
const Spot kHistory{286, 676};
const Spot kLabels{374, 676};
const Spot kMoveRack{235, 527};
const Spot kMoveBox{375, 527};
const Spot kMove{480, 527};
const Spot kMoveBack{585, 527};

// Centre of a listed cell. For row 0, column 1: x = 10 + 70 + 35 = 115 and y = 94 + 18 + 0 + 9 =
// 121.
Spot resultCell(int row, int col) {
    return {kTableLeft + kColumnWidth * col + kColumnWidth / 2,
            kResultTop + kResultHeader + kRowHeight * row + kRowHeight / 2};
}
// Centre of a header cell. For column 0: x = 45 and y = 94 + 9 = 103.
Spot resultHeader(int col) {
    return {kTableLeft + kColumnWidth * col + kColumnWidth / 2, kResultTop + kResultHeader / 2};
}
// For column 2: x = 10 + 140 + 35 = 185 and y = 622.
Spot editCell(int col) {
    return {kTableLeft + kColumnWidth * col + kColumnWidth / 2, kEditRowMiddle};
}

// Each listed row has a white (yellow when selected) cell just below its
// top border at x = 200, where the empty part of the table shows the
// window's grey.
int shownRows(const desktop::Picture& picture) {
    const desktop::Rgb white{255, 255, 255};
    const desktop::Rgb yellow{255, 255, 0};
    int rows = 0;
    // Rows are sampled from the first row's top (112) in steps of 19 while top + 1 < 595, which is
    // at most 26 samples. The last of these, at y = 588, is a partly visible row beyond
    // kRowsThatFit (25). Counting stops at the first grey sample, so only an unbroken run from the
    // top counts.
    for (int top = kResultTop + kResultHeader; top + 1 < kResultBottom; top += kRowHeight) {
        const desktop::Rgb pixel = picture.at(200, top + 1);
        if (!(pixel == white || pixel == yellow))
            break;
        ++rows;
    }
    return rows;
}

Table readTable(const std::string& database) {
    Table table;
    // The tool's error output is discarded, so a failed export shows as empty output and an empty
    // Table.
    const std::string csv = desktop::capture(std::string(RACKBOOK_DB_BINARY) + " export-csv '" +
                                             database + "' 2>/dev/null");
    std::vector<std::vector<std::string>> rows = parseCsv(csv);
    if (rows.empty())
        return table;
    // The first CSV record is the header; the records after it are the data.
    table.columns = rows.front();
    table.records.assign(rows.begin() + 1, rows.end());
    for (const std::vector<std::string>& record : table.records)
        table.byKey[record.at(0)] = record;
    return table;
}

int columnIndex(const Table& table, const std::string& name) {
    const auto at = std::find(table.columns.begin(), table.columns.end(), name);
    // Returns the first matching column, or -1 when the name is absent.
    return at == table.columns.end() ? -1 : static_cast<int>(at - table.columns.begin());
}

// No separator goes before the first text: {"a", "b"} with ", " gives "a, b", and an empty list
// gives "".
std::string joined(const std::vector<std::string>& texts, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i == 0 ? "" : separator) + texts[i];
    return out;
}

// `record` needs one text per column, because it is indexed by column position. The WHERE clause
// matches the first column against oldKey, so a record whose key changed is found at its old key.
// These strings are compared exactly with the trace: the update has no closing semicolon, while
// the insert has one.
std::string updateStatement(const Table& table, const std::vector<std::string>& record,
                            const std::string& oldKey) {
    std::vector<std::string> pieces;
    for (size_t c = 0; c < table.columns.size(); ++c)
        pieces.push_back(table.columns[c] + "=" + valuePiece(table, c, record[c]));
    return "UPDATE StockTable SET " + joined(pieces, ", ") + " WHERE " + table.columns[0] + "='" +
           oldKey + "'";
}

std::string insertStatement(const Table& table, const std::vector<std::string>& record) {
    std::vector<std::string> values;
    for (size_t c = 0; c < table.columns.size(); ++c)
        values.push_back(valuePiece(table, c, record[c]));
    return "INSERT INTO StockTable (" + joined(table.columns, ", ") + ") VALUES (" +
           joined(values, ", ") + ");";
}

std::string passwordUri(const pgtest::TestDatabase& database, const std::string& password) {
    const pgtest::ServerAddress& server = pgtest::server();
    // The server is reached through its folder as the host parameter and its port, with no host
    // name after the "@".
    return std::string("postgresql://") + pgtest::kPasswordRole + ":" + password + "@/" +
           database.name() + "?host=" + server.folder + "&port=" + std::to_string(server.port);
}

std::vector<std::string> progressLines() {
    std::vector<std::string> lines;
    // Only single digits, so the fixed "0" gives "update 01" through "update 09".
    for (int i = 1; i <= 9; ++i)
        lines.push_back("update 0" + std::to_string(i));
    return lines;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
    to.insert(to.end(), lines.begin(), lines.end());
}

void SessionTest::SetUp() {
    temporary = std::make_unique<testsupport::TempFolder>();
    folder = temporary->path();
    // The program finds its icon in ./images, as when started from its own
    // folder.
    fs::create_directories(folder + "/images");
    fs::copy_file(ICON_FILE, folder + "/images/rackbook.ico");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Screenshots are named after the current test, and any left from an earlier run are removed.
    shots = std::string(SCREENSHOT_DIR) + "/" + test->test_suite_name() + "." + test->name();
    fs::remove_all(shots);
    fs::create_directories(shots);
    // The built driver, unless the caller chose a driver configuration.
    setenv("ODBCSYSINI", MDBLITE_ODBCSYSINI, 0);
    desktop::parkPointer();
}

void SessionTest::TearDown() {
    // The program's own records of the session stay beside the screenshots
    // for whoever looks into a failure.
    for (const char* name : {"stdout.txt", "stderr.txt", "trace.log"}) {
        // The error_code overload keeps a missing file, such as a program that never started, from
        // throwing. The copy has to happen before temporary.reset() removes the folder.
        std::error_code ignored;
        fs::copy_file(folder + "/" + name, shots + "/" + name, fs::copy_options::overwrite_existing,
                      ignored);
    }
    desktop::parkPointer();
    temporary.reset();
}

std::string SessionTest::makeDemo(const std::string& name, int records, int seed) {
    const std::string path = folder + "/" + name;
    makeDemoAt(path, records, seed);
    return path;
}

void SessionTest::makeDemoAt(const std::string& database, int records, int seed) {
    const std::string demo = std::string(RACKBOOK_DB_BINARY) + " demo '" + database +
                             "' --records " + std::to_string(records) + " --seed " +
                             std::to_string(seed) + " >/dev/null";
    // A failed demo is reported, but the test goes on.
    EXPECT_EQ(std::system(demo.c_str()), 0) << demo;
}

std::string SessionTest::shoot(const std::string& window, const std::string& name) {
    char number[16];
    // The counter is raised first, so the first screenshot is "01-".
    std::snprintf(number, sizeof number, "%02d-", ++shotCount);
    const std::string path = shots + "/" + number + name + ".png";
    EXPECT_TRUE(desktop::screenshot(window, path)) << path;
    return path;
}

bool SessionTest::waitForStatements(ProgramRun& program, size_t count) {
    // Both the statement count and the trace's balanced environments must hold; the wait ends
    // after 15 seconds.
    return desktop::waitFor([&] { return program.statements().size() >= count && program.idle(); },
                            15);
}

int SessionTest::waitForShownRows(const std::string& window, const std::string& name, int rows,
                                  bool full) {
    int shown = -1;
    desktop::waitFor(
        [&] {
            shown = shownRows(desktop::Picture::read(shoot(window, name)));
            // Each try takes and then gives back one number, so retries overwrite one file; the ++
            // afterwards keeps the last screenshot under that number.
            --shotCount; // the retries overwrite one file
            return shown == rows || (full && shown >= rows);
        },
        5);
    ++shotCount;
    // The last count seen is returned even after a timeout, so the caller's comparison shows what
    // was on screen.
    return shown;
}

void SessionTest::step(const std::string& what) {
    // Seconds since `started`, which is set when the fixture is constructed.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "[%6.1f s] %s\n", seconds, what.c_str());
}

void SessionTest::clickAt(const std::string& window, Spot spot) {
    desktop::click(window, spot.x, spot.y);
    // The program gets 150 ms after each click before the next action.
    usleep(150 * 1000);
}

} // namespace session
