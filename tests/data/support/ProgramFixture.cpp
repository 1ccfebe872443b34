// The data path tests' fixture.
#include "support/ProgramFixture.h"

#include "app/ApplicationState.h"
#include "app/Dialogs.h"
#include "app/EditActions.h"
#include "app/FileActions.h"
#include "app/MainWindow.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

// One trace file for the whole process; each test reads what was added
// after it began.  The file goes when the process ends.
class TraceFile {
public:
    // Uses TMPDIR when it is set and not empty, else /tmp. mkstemp fills in the XXXXXX and creates
    // the file; the descriptor is closed at once because the trace is only ever reopened by path.
    TraceFile() {
        const char* base = std::getenv("TMPDIR");
        path_ = std::string(base && *base ? base : "/tmp") + "/rackbook-trace-XXXXXX";
        const int fd = mkstemp(path_.data());
        if (fd >= 0)
            close(fd);
    }
    // Runs at static destruction, after every test has finished.
    ~TraceFile() { std::remove(path_.c_str()); }
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A function-local static, so the trace file is made on the first call and every later caller in
// the process gets the same path.
const std::string& tracePath() {
    static const TraceFile trace;
    return trace.path();
}

// Opening at the end makes tellg the file's size. A missing file gives 0, so reading then starts
// from the beginning.
long traceSize() {
    std::ifstream trace(tracePath(), std::ios::binary | std::ios::ate);
    return trace ? static_cast<long>(trace.tellg()) : 0;
}

} // namespace

// Each suite calls this, but the window check makes the setup run once per process. The trace path
// is exported before the window is built and before any database is opened.
void ProgramTest::SetUpTestSuite() {
    if (appState.mainWindow != nullptr)
        return;
    setenv("MDBLITE_TRACE", tracePath().c_str(), 1);
    // The window stays unmapped: no focus change or exposure from a test
    // beside this one on the display can reach its widgets.  The display is
    // opened for the text measuring of the result table.
    fl_open_display();
    buildMainWindow();
    // end() closes the window's widget group so that widgets made later are not added to it.
    // Fl::check then handles the events the build left pending.
    appState.mainWindow->end();
    Fl::check();
}

void ProgramTest::SetUp() {
    traceStart_ = traceSize();
    DialogSeam seam;
    seam.onMessage = [this](const std::string& text) {
        messages.push_back(text);
        handlesDuringMessage.push_back(liveHandles());
    };
    seam.onChoice = [this](const std::string& text, const char* b0, const char* b1,
                           const char* b2) {
        questions.push_back(text);
        questionIcons.push_back(fl_message_icon()->image());
        questionButtons.push_back({b0 ? b0 : "<none>", b1 ? b1 : "<none>", b2 ? b2 : "<none>"});
        return answer;
    };
    setDialogSeam(seam);
    setConflictSeam([this](const ConflictView& view) {
        conflicts.push_back(view);
        // Conflicts are answered in order from conflictAnswers; once they run out, e.g. a third
        // conflict with two answers, the default ConflictAnswer is given.
        if (conflicts.size() > conflictAnswers.size())
            return ConflictAnswer{};
        return conflictAnswers[conflicts.size() - 1];
    });
    ::testing::internal::CaptureStdout();
    capturing_ = true;
}

// The captured output is shown only for a failed test. The seams are reset so that later tests do
// not call into this finished fixture.
void ProgramTest::TearDown() {
    // Failure reports of the test went to the captured stream too.
    if (capturing_) {
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::cerr << out;
    }
    capturing_ = false;
    setDialogSeam(DialogSeam{});
    setConflictSeam(nullptr);
}

void ProgramTest::markTrace() {
    traceStart_ = traceSize();
}

// Capture restarts at once, so TearDown always has a running capture to end and later output is
// not lost.
std::string ProgramTest::takeStdout() {
    std::string out = ::testing::internal::GetCapturedStdout();
    ::testing::internal::CaptureStdout();
    return out;
}

std::string ProgramTest::makeDatabase(const std::string& name, const std::string& columns,
                                      const std::vector<std::string>& statements) {
    const std::string path = folder.path() + "/" + name;
    createStockDatabase(path, columns, statements);
    return path;
}

// The path input is set first so that the window shows the same path open_database is given.
void ProgramTest::openDatabase(const std::string& path) {
    appState.pathInput->value(path.c_str());
    open_database(path);
}

// Starts at the last mark, so only lines written since SetUp or the last markTrace are returned.
std::vector<std::string> ProgramTest::newTraceLines() const {
    std::ifstream trace(tracePath(), std::ios::binary);
    trace.seekg(traceStart_);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(trace, line))
        lines.push_back(line);
    return lines;
}

// Only lines starting with "exec " count, and those five characters are cut off.
std::vector<std::string> ProgramTest::executedStatements() const {
    std::vector<std::string> statements;
    for (const std::string& line : newTraceLines()) {
        if (line.rfind("exec ", 0) == 0)
            statements.push_back(line.substr(5));
    }
    return statements;
}

// Exec lines are kept whole. Every other line is cut to its first two words, so an alloc or free
// line keeps its verb and kind but not its handle id.
std::vector<std::string> ProgramTest::traceEvents() const {
    std::vector<std::string> events;
    for (const std::string& line : newTraceLines()) {
        if (line.rfind("exec ", 0) == 0) {
            events.push_back(line);
            continue;
        }
        std::istringstream words(line);
        std::string verb, kind;
        words >> verb >> kind;
        events.push_back(verb + " " + kind);
    }
    return events;
}

std::string ProgramTest::firstStatement() const {
    const std::vector<std::string> statements = executedStatements();
    return statements.empty() ? std::string() : statements.front();
}

std::string ProgramTest::lastStatement() const {
    const std::vector<std::string> statements = executedStatements();
    return statements.empty() ? std::string() : statements.back();
}

// Counts allocs minus frees for each kind and id since the mark. A handle made before the mark and
// freed after it counts -1, so the sum can balance to 0 only over a whole span.
int ProgramTest::liveHandles() const {
    std::map<std::string, int> live;
    for (const std::string& line : newTraceLines()) {
        std::istringstream words(line);
        std::string verb, kind, id;
        words >> verb >> kind >> id;
        if (verb == "alloc")
            ++live[kind + " " + id];
        else if (verb == "free")
            --live[kind + " " + id];
    }
    int count = 0;
    for (const auto& entry : live)
        count += entry.second;
    return count;
}

std::vector<std::vector<std::string>> listedRows() {
    std::vector<std::vector<std::string>> rows;
    const MyTable& table = *appState.mainTable;
    for (int r = 0; r < table.dataRowCount(); ++r)
        rows.push_back(table.row(r).texts());
    return rows;
}

// The first cell of each row, or an empty key for a row with no cells. The keys are sorted so the
// listing order does not matter.
std::vector<std::string> listedKeys() {
    std::vector<std::string> keys;
    const MyTable& table = *appState.mainTable;
    for (int r = 0; r < table.dataRowCount(); ++r) {
        const MyTable::RowView row = table.row(r);
        keys.emplace_back(row.size() == 0 ? std::string_view() : row.text(0));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// An FLTK menu's size() includes its terminating item, so the loop stops before it. Items with no
// text show as "<null>".
std::vector<std::string> menuItems(const Fl_Menu_& menu) {
    std::vector<std::string> items;
    for (int i = 0; i + 1 < menu.size(); ++i) {
        const char* text = menu.menu()[i].text;
        items.push_back(text ? text : "<null>");
    }
    return items;
}

// Reads the first n cells of the edit row's only row. n is not checked against the grid's width.
std::vector<std::string> editRow(int n) {
    std::vector<std::string> row;
    for (int c = 0; c < n; ++c)
        row.push_back(appState.editTable->getCell(0, c));
    return row;
}

// The steps run in order: create, open, demand no message, drain stdout, snapshot rows into
// before, then mark the trace. Later statement and handle checks then cover only what the test
// itself does. A failed ASSERT here returns only from openStock.
void EditingTest::openStock(const std::string& columns, const std::vector<std::string>& records) {
    path = makeDatabase("stock.mdb", columns, records);
    openDatabase(path);
    ASSERT_EQ(messages, std::vector<std::string>{});
    takeStdout();
    before = stockRows(path);
    markTrace();
}

// Every message must have been shown while no handle was live; the message text identifies any
// failure.
void EditingTest::TearDown() {
    for (size_t i = 0; i < handlesDuringMessage.size(); ++i)
        EXPECT_EQ(handlesDuringMessage[i], 0) << messages[i];
    ProgramTest::TearDown();
}

// Loads the first listed row whose first cell equals key, together with that row's stored time of
// day, just as choosing it in the listing would. A key that is not listed fails the test.
void EditingTest::loadListed(const std::string& key) {
    const MyTable& table = *appState.mainTable;
    for (int r = 0; r < table.dataRowCount(); ++r) {
        const MyTable::RowView row = table.row(r);
        if (row.size() > 0 && row.text(0) == key) {
            loadEditRow(row.texts(), row.storedTimeOfDay());
            return;
        }
    }
    ADD_FAILURE() << key << " is not listed";
}
