// How fast the whole program opens and browses a database, against the cost
// of its statements alone.
//
// For demo databases of 1 000, 10 000 and 100 000 records (made by the
// database tool), in-process with the real widgets on a display: the open
// sequence step by step (backup, column discovery, selectors and dates,
// listing, column widths, edit row), the whole open_database, and a selector
// change (the Strain selector on its first value, then back on "*").  The
// same statements (and the catalogue call of the column discovery) are then
// run alone through the driver manager and the project's driver, binding
// every result column into a 256-byte buffer and fetching every row, and the
// ratio of the two is printed.  The statements are the program's own, taken
// from the driver's statement log during an untimed first run.
//
// Each size is measured three times: on the file as the tool makes it (with
// its indexes and its change history), on a copy after `rackbook-db index
// --drop`, as the tool made files before it made indexes, and on a copy
// without the history, as files were kept before it; the ratios of the whole
// open, of a selector change and of a save (the Update Item of a listed
// record's comment, with its re-listing) are printed, and the save with the
// check that the record is still as it was loaded against the same save by
// the key alone.
//
// Usage: bench_program [--runs R] [N ...]   (default: --runs 3 1000 10000 100000)
// Needs a display (xvfb-run -a) and finds the built driver by itself.
#include "app/AboutWindow.h"
#include "app/ApplicationState.h"
#include "app/BrowseActions.h"
#include "app/DatabaseActions.h"
#include "app/Dialogs.h"
#include "app/EditActions.h"
#include "app/FileActions.h"
#include "app/MainWindow.h"
#include "file/Backup.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include "Harness.h"
#include "StockCollection.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <sql.h>
#include <sqlext.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <X11/Xlib.h> // last: its macros would reach the headers above

namespace {

namespace fs = std::filesystem;
using bench::median;

// The statements of one connection, as the driver logged them; a
// connection that ran none asked the catalogue for the columns.
struct LoggedConnection {
    std::vector<std::string> statements;
};

// Reads the driver's log: one entry per connection (alloc env .. free env).
std::vector<LoggedConnection> readLog(const std::string& path) {
    std::vector<LoggedConnection> connections;
    std::ifstream in(path);
    bool open = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("alloc env ", 0) == 0) {
            connections.emplace_back();
            open = true;
        } else if (line.rfind("free env ", 0) == 0) {
            open = false;
        } else if (open && line.rfind("exec ", 0) == 0) {
            connections.back().statements.push_back(line.substr(5));
        }
    }
    return connections;
}

// Runs `body` with the driver's statement log going to `path`.
std::vector<LoggedConnection> logged(const std::string& path, const std::function<void()>& body) {
    fs::remove(path);
    setenv("MDBLITE_TRACE", path.c_str(), 1);
    body();
    unsetenv("MDBLITE_TRACE");
    return readLog(path);
}

// ---- the statements alone, through the driver manager ------------------

bool ok(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

// Binds every result column as text into 256-byte buffers and fetches every
// row; returns the number of rows.
long fetchAll(SQLHSTMT statement) {
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement, &columns);
    std::vector<std::vector<char>> buffers(columns, std::vector<char>(256));
    std::vector<SQLLEN> indicators(columns);
    for (SQLSMALLINT c = 0; c < columns; ++c)
        SQLBindCol(statement, c + 1, SQL_C_CHAR, buffers[c].data(), 256, &indicators[c]);
    long rows = 0;
    while (ok(SQLFetch(statement)))
        ++rows;
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    return rows;
}

// One connection as the program makes it, running `connection`'s
// statements (or the catalogue call when it has none).  False on failure.
bool replay(const std::string& database, const LoggedConnection& connection) {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    bool good = ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)) &&
                ok(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                 reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) &&
                ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc));
    std::string text = "DBQ=" + database + ";DRIVER={Microsoft Access Driver (*.mdb)};";
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const bool connected =
        good && ok(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                    out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT));
    good = connected && ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement));
    if (good && connection.statements.empty()) {
        SQLCHAR table[] = "StockTable";
        good = ok(SQLColumns(statement, nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0)) &&
               fetchAll(statement) > 0;
    }
    for (const std::string& s : connection.statements) {
        if (!good)
            break;
        std::string copy = s;
        good = ok(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(copy.data()),
                                static_cast<SQLINTEGER>(copy.size())));
        if (good)
            fetchAll(statement);
    }
    if (statement != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    if (connected)
        SQLDisconnect(dbc);
    if (dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    return good;
}

double replayMs(const std::string& database, const std::vector<LoggedConnection>& connections) {
    return bench::timed([&] {
               for (const LoggedConnection& c : connections) {
                   if (!replay(database, c))
                       std::fprintf(stderr, "a statement failed on its own\n");
               }
           })
        .wallMs;
}

// ---- the program's side --------------------------------------------------

// The steps of open_database, in its order.
const char* const kSteps[] = {"backup",  "column discovery", "selectors and dates",
                              "listing", "column widths",    "edit row"};
constexpr int kStepCount = 6;

void runOpenStep(int step, const std::string& path) {
    switch (step) {
    case 0:
        makeBackup(path);
        break;
    case 1:
        set_column_names(path);
        set_selector_labels();
        break;
    case 2:
        set_selectors(path);
        break;
    case 3:
        checkState();
        break;
    case 4:
        appState.mainTable->fitColumnWidths(3);
        break;
    default:
        newItem();
        setup_edit_table(appState.editTable, appState.columnCount);
        Fl::check();
        break;
    }
}

// The selector whose first value the benchmark chooses.
constexpr int kStrainSelector = 3;

// The user picks the selector's item `index`; its callback lists again.
void chooseSelectorItem(int index) {
    appState.selectors[kStrainSelector]->value(index);
    checkState();
}

long peakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void printRow(const char* name, double program, double alone) {
    if (alone > 0)
        std::printf("  %-26s %10.1f %12.1f   x%.2f\n", name, program, alone, program / alone);
    else
        std::printf("  %-26s %10.1f %12s\n", name, program, "");
}

bool makeDemo(const std::string& path, int records) {
    const std::string command = std::string(RACKBOOK_DB_BINARY) + " demo '" + path +
                                "' --records " + std::to_string(records) + " --seed 1 >/dev/null";
    return std::system(command.c_str()) == 0;
}

// The edit row := the first listed record with a new comment, then Update
// Item as the user clicks it; the record is listed again afterwards.
void saveFirstRecord(int round) {
    const MyTable::RowView row = appState.mainTable->row(0);
    loadEditRow(row.texts(), row.storedTimeOfDay());
    appState.editTable->setCell(0, row.size() - 1, "bench save " + std::to_string(round));
    updateItem();
}

// The same save as the program made it before it checked the record: the
// UPDATE by the key alone, over whatever the record holds.
void saveFirstRecordUnchecked(int round) {
    const MyTable::RowView row = appState.mainTable->row(0);
    loadEditRow(row.texts(), row.storedTimeOfDay());
    appState.editRowLoaded.reset();
    appState.editTable->setCell(0, row.size() - 1, "bench unchecked " + std::to_string(round));
    updateItem();
}

// One database file under measurement: what its untimed first run logged
// and found, and the milliseconds of each timed run.
struct FileMeasure {
    FileMeasure(std::string file, const char* what) : path(std::move(file)), label(what) {}

    std::string path;
    const char* label;
    std::vector<LoggedConnection> openLog, selectLog, allLog;
    int listed = 0;   // records listed by the open
    int selected = 0; // records listed with the Strain selector on its first value
    std::string chosen;
    std::vector<std::vector<double>> steps = std::vector<std::vector<double>>(kStepCount);
    std::vector<double> whole, select, all, save, unchecked, aloneSteps[3], aloneOpen, aloneSelect,
        aloneAll;
};

// The untimed first run: warms the caches and logs the statements; false
// when the program did not run as expected.
bool warmUp(FileMeasure& file, int records, const std::string& folder) {
    appState.pathInput->value(file.path.c_str());
    const std::string log = folder + "/trace.log";
    file.openLog = logged(log, [&] { open_database(file.path); });
    file.listed = appState.mainTable->dataRowCount();
    file.chosen = appState.selectors[kStrainSelector]->text(1)
                      ? appState.selectors[kStrainSelector]->text(1)
                      : "";
    file.selectLog = logged(log, [] { chooseSelectorItem(1); });
    file.selected = appState.mainTable->dataRowCount();
    file.allLog = logged(log, [] { chooseSelectorItem(0); });
    if (file.openLog.size() != 3 || file.selectLog.size() != 1 || file.allLog.size() != 1 ||
        file.listed != records) {
        std::fprintf(stderr, "unexpected run: %zu connections at open, %d of %d records listed\n",
                     file.openLog.size(), file.listed, records);
        return false;
    }
    return true;
}

// One timed run on the file: the open step by step and whole, a selector
// change and back, a save; then the same statements alone.
void measureRun(FileMeasure& file, int run) {
    appState.pathInput->value(file.path.c_str());
    for (int s = 0; s < kStepCount; ++s)
        file.steps[s].push_back(bench::timed([&] { runOpenStep(s, file.path); }).wallMs);
    file.whole.push_back(bench::timed([&] { open_database(file.path); }).wallMs);
    file.select.push_back(bench::timed([] { chooseSelectorItem(1); }).wallMs);
    file.all.push_back(bench::timed([] { chooseSelectorItem(0); }).wallMs);
    file.save.push_back(bench::timed([run] { saveFirstRecord(run); }).wallMs);
    file.unchecked.push_back(bench::timed([run] { saveFirstRecordUnchecked(run); }).wallMs);
    double open = 0;
    for (int c = 0; c < 3; ++c) {
        file.aloneSteps[c].push_back(replayMs(file.path, {file.openLog[c]}));
        open += file.aloneSteps[c].back();
    }
    file.aloneOpen.push_back(open);
    file.aloneSelect.push_back(replayMs(file.path, file.selectLog));
    file.aloneAll.push_back(replayMs(file.path, file.allLog));
}

void printFile(const FileMeasure& file, int records, int runs) {
    std::printf("\n%d records, %s, %.1f MB (listed %d; Strain = %s lists %d), median of %d "
                "runs, ms\n",
                records, file.label,
                static_cast<double>(fs::file_size(file.path)) / (1024.0 * 1024.0), file.listed,
                file.chosen.c_str(), file.selected, runs);
    std::printf("  %-26s %10s %12s   %s\n", "", "program", "statements", "ratio");
    double sum = 0;
    for (int s = 0; s < kStepCount; ++s) {
        const double program = median(file.steps[s]);
        sum += program;
        // Steps 1 to 3 are the three connections of the open.
        printRow(kSteps[s], program, (s >= 1 && s <= 3) ? median(file.aloneSteps[s - 1]) : 0);
    }
    printRow("sum of the steps", sum, median(file.aloneOpen));
    printRow("open_database, whole", median(file.whole), median(file.aloneOpen));
    printRow("selector change", median(file.select), median(file.aloneSelect));
    printRow("selector back to \"*\"", median(file.all), median(file.aloneAll));
    printRow("save (Update Item)", median(file.save), 0);
    printRow("save, record unchecked", median(file.unchecked), 0);
}

// Measures one database size as the tool makes it (indexes, history), with
// the indexes dropped, and with the history dropped; false when something
// did not work.
bool benchSize(const std::string& folder, int records, int runs) {
    const std::string made = folder + "/demo-" + std::to_string(records) + ".mdb";
    const std::string dropped = folder + "/dropped-" + std::to_string(records) + ".mdb";
    const std::string historyOff = folder + "/history-off-" + std::to_string(records) + ".mdb";
    std::error_code error;
    if (!makeDemo(made, records) || !fs::copy_file(made, dropped, error) ||
        !fs::copy_file(made, historyOff, error) ||
        std::system((std::string(RACKBOOK_DB_BINARY) + " index --drop '" + dropped + "' >/dev/null")
                        .c_str()) != 0) {
        std::fprintf(stderr, "could not make %s\n", made.c_str());
        return false;
    }
    try {
        bench::dropHistory(historyOff);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    // The copies take turns run by run, so that a drift of the machine
    // weighs on each alike.
    FileMeasure asMade{made, "as the tool makes it"};
    FileMeasure withoutIndexes{dropped, "indexes dropped"};
    FileMeasure withoutHistory{historyOff, "history dropped"};
    FileMeasure* const files[] = {&asMade, &withoutIndexes, &withoutHistory};
    for (FileMeasure* file : files)
        if (!warmUp(*file, records, folder))
            return false;
    for (int run = 0; run < runs; ++run)
        for (FileMeasure* file : files)
            measureRun(*file, run);
    for (const FileMeasure* file : files)
        printFile(*file, records, runs);
    std::printf("  peak memory so far (ru_maxrss) %.1f MB\n", peakMemoryKb() / 1024.0);
    std::printf("\n%d records, with the tool's indexes / dropped:\n", records);
    const auto factor = bench::RatioStyle::Factor;
    bench::printTarget("open_database, whole", median(asMade.whole) / median(withoutIndexes.whole),
                       0.5, factor);
    bench::printTarget("save (Update Item)", median(asMade.save) / median(withoutIndexes.save), 1.1,
                       factor);
    std::printf("%d records, a save with the record check / without:\n", records);
    bench::printRatio("save (Update Item)", median(asMade.save) / median(asMade.unchecked), factor);
    std::printf("%d records, with the history / dropped:\n", records);
    bench::printTarget("save (Update Item)", median(asMade.save) / median(withoutHistory.save), 1.1,
                       factor);
    // Reading should cost nothing extra: these stay near 1.
    bench::printRatio("open_database, whole", median(asMade.whole) / median(withoutHistory.whole),
                      factor);
    bench::printRatio("selector change", median(asMade.select) / median(withoutHistory.select),
                      factor);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::atoi(arg.c_str()) > 0)
            sizes.push_back(std::atoi(arg.c_str()));
        else {
            std::fprintf(stderr, "usage: %s [--runs R] [N ...]\n", argv[0]);
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {1000, 10000, 100000};

    // The toolkit ends the process when it finds no display; say why first.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr,
                     "bench_program needs an X display for the real widgets; run it as\n"
                     "  xvfb-run -a %s\n",
                     argv[0]);
        return 2;
    }
    XCloseDisplay(display);
    // The built driver, unless the caller chose a driver configuration.
    setenv("ODBCSYSINI", MDBLITE_ODBCSYSINI, 0);

    char pattern[] = "/tmp/rackbook-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const std::string folder = pattern;

    // An alert would wait for a click; say it on standard error instead.
    DialogSeam seam;
    seam.onMessage = [](const std::string& text) {
        std::fprintf(stderr, "alert: %s\n", text.c_str());
    };
    setDialogSeam(seam);
    buildAboutWindow();
    buildMainWindow();
    set_title_and_help();
    appState.mainWindow->end();
    appState.mainWindow->show();
    Fl::check();

    std::printf("bench_program: the open sequence and a selector change with the real widgets,\n"
                "against the same statements alone through the driver manager and mdblite\n");
    std::printf("peak memory at start (ru_maxrss) %.1f MB\n", peakMemoryKb() / 1024.0);
    // open_database writes the path; keep the figures readable.
    std::cout.setstate(std::ios::failbit);
    bool good = true;
    for (int records : sizes)
        good = benchSize(folder, records, runs) && good;
    std::cout.clear();
    std::printf("\npeak memory (ru_maxrss) %.1f MB\n", peakMemoryKb() / 1024.0);

    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return good ? 0 : 1;
}
