// A large collection in the real program: what opening, sorting and
// searching cost against the statements the program runs, and how much
// memory it takes.
//
// For each size (default 100 000 and 1 000 000 records) a demo file made by
// the database tool is opened by the real program, started as a user starts
// it (`rackbook FILE`) on the display, and watched from outside until it is
// idle: its CPU time and its peak memory (VmHWM).  Then, with real pointer
// and key events, a click on the first column's header (a sort) and two
// searches (every record, then a few) are made, each timed until the
// program is idle again, and the peak memory is read once more.  The same
// statements, taken from the driver's log, are then run alone by a lean
// client (bench_statements: the driver manager and the driver, every column
// bound as the program binds it), and the ratios are printed.  Starts and
// lean runs take turns; the medians are printed.
//
// What the open's ratio counts: the program's whole CPU time (all its
// threads, user and system, from exec until it is idle: start-up, the
// backup check, the columns, the selectors, the listing, the widths and the
// drawing) against the lean client's whole CPU time (its start, the driver
// manager and the driver loaded, every connection the program released
// during that start replayed, among them the change counter's) on the same
// file.  Which connections belong to a piece of work is read from the
// driver's log (the open ends with the listing's statement, a search with
// its own), so that the program's own connections between them (the change
// counter's probe while it is idle) count where they fall, in both.
//
// Then, in this process with the real widgets, the program's own steps on
// the same file: the backup of an unchanged and of a changed file, the
// listing, the column widths and a sort by each column in both directions.
//
// With --server the program also opens the same records on a private
// PostgreSQL server started for the run, and its ratio is printed beside
// the file's.
//
// Usage: bench_large [--runs R] [--data DIR] [--program BINARY] [--server] [--no-steps]
//                    [N ...]
// --program starts another build of the program (an earlier version, for
// its figures); the program's own steps are always those built in.  The demo files are kept in DIR
// and reused (made when missing); without
// --data they are made in a temporary folder that is removed at the end.
// Needs a display with room for the window (xvfb-run -a -s "-screen 0
// 1600x1000x24") and xdotool.
#include "app/AboutWindow.h"
#include "app/ApplicationState.h"
#include "app/BrowseActions.h"
#include "app/Dialogs.h"
#include "app/FileActions.h"
#include "app/MainWindow.h"
#include "file/Backup.h"
#include "widgets/MyTable.h"

#include "Harness.h"
#include "PgServer.h"
#include "ProgramProcess.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::median;

constexpr const char* kMainWindowTitle = "^Rackbook";
// Where a user clicks: the first column's header, and the "Search for" field.
constexpr int kFirstHeaderX = 30;
constexpr int kHeaderY = 103;
constexpr int kSearchX = 1060;
constexpr int kSearchY = 47;
// What each piece of work runs last, as the driver logs it: the open ends
// with the listing, a search with its own statement.  The program may make
// further connections of its own (the probe of the change counter, a few
// seconds apart while it is idle); they count where they fall.
constexpr const char* kListingStatement = "SELECT * from StockTable WHERE ";
constexpr const char* kSearchAll = "_";
constexpr const char* kSearchFew = "A1";
constexpr double kTimeoutSeconds = 900;

// The program that is started: the one built here, or another build of it
// (--program), for figures of an earlier version.
std::string& programBinary() {
    static std::string binary = RACKBOOK_BINARY;
    return binary;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool runQuietly(const std::string& command) {
    return std::system((command + " >/dev/null").c_str()) == 0;
}

// The connections a piece of work made: `count` of them from the `first`th
// of the driver's log `log`.
struct Connections {
    std::string log;
    int first = 0;
    int count = 0;
};

// The figures of the program's starts on one database.
struct ProgramRunFigures {
    double openCpu = -1;   // start to idle, with the open of the database
    double openPeak = -1;  // VmHWM then, MB
    double sortCpu = -1;   // the first column's header clicked
    double allCpu = -1;    // a search that finds every record
    double fewCpu = -1;    // a search that finds a few records
    double finalPeak = -1; // VmHWM after the sort and the searches, MB
    Connections open, all, few;
    bool complete = false;
};

// The statement a search for `text` runs, as it begins in the log.
std::string searchStatement(const std::string& text) {
    return " LIKE '%" + text + "%'";
}

// Waits for the program to be idle again after a connection (from the
// `from`th on) that ran `marker`, and gives the CPU it used since `before`
// (in clock ticks); -1 when it did not get there.
double cpuUntilIdle(bench::ProgramProcess& program, const std::string& marker, int from,
                    double before) {
    const double idle = program.waitUntilIdle(marker, from, kTimeoutSeconds);
    return idle < 0 ? -1 : idle - before;
}

// Clicks into "Search for", replaces its text by `text` and leaves the field,
// which runs the search.  Returns the program's CPU until it is idle again
// and notes the connections the search made in `made`.
double searchFor(bench::ProgramProcess& program, const std::string& window, const std::string& text,
                 const std::string& log, Connections& made) {
    made = Connections{log, program.releasedConnections(), 0};
    const double before = bench::processCpuMs(program.pid());
    bench::clickAt(window, kSearchX, kSearchY);
    bench::pressKey("ctrl+a");
    bench::typeText(text);
    bench::pressKey("Tab");
    const double cpu = cpuUntilIdle(program, searchStatement(text), made.first, before);
    made.count = program.releasedConnections() - made.first;
    return cpu;
}

// Two starts of the program on `database`: one ended as soon as the open is
// idle, for its CPU time to the microsecond (the program's threads included),
// its peak memory and the connections it made (driver's log `openLog`); one
// that then sorts and searches (log `log`).
ProgramRunFigures startProgram(const std::string& database, const std::string& folder,
                               const std::string& openLog, const std::string& log) {
    ProgramRunFigures figures;
    {
        bench::ProgramProcess program(programBinary(), {database}, folder, openLog);
        if (program.waitUntilIdle(kListingStatement, 0, kTimeoutSeconds) < 0)
            return figures;
        figures.openPeak = bench::peakMemoryMb(program.pid());
        figures.openCpu = program.end();
        // Every connection the program released until it was ended.
        figures.open = Connections{openLog, 0, program.releasedConnections()};
    }
    bench::ProgramProcess program(programBinary(), {database}, folder, log);
    if (program.waitUntilIdle(kListingStatement, 0, kTimeoutSeconds) < 0)
        return figures;
    const std::string window = program.mainWindow(kMainWindowTitle, 10);
    if (window.empty())
        return figures;
    const double before = bench::processCpuMs(program.pid());
    bench::clickAt(window, kFirstHeaderX, kHeaderY);
    figures.sortCpu = cpuUntilIdle(program, std::string(), 0, before);
    // Every record first, while every record is listed: the most memory a
    // search takes, the new rows beside those they replace.
    figures.allCpu = searchFor(program, window, kSearchAll, log, figures.all);
    figures.fewCpu = searchFor(program, window, kSearchFew, log, figures.few);
    figures.finalPeak = bench::peakMemoryMb(program.pid());
    figures.complete =
        figures.openCpu >= 0 && figures.sortCpu >= 0 && figures.allCpu >= 0 && figures.fewCpu >= 0;
    return figures;
}

// The program started without a database, until idle: what every start
// costs before any database work.
double bareStartCpu(const std::string& folder) {
    bench::ProgramProcess program(programBinary(), {}, folder, folder + "/bare.log");
    if (program.waitUntilIdle(std::string(), 0, 60) < 0)
        return -1;
    return program.end();
}

struct Alone {
    double cpu = -1;       // the lean client's process, start to end
    double replayCpu = -1; // its connections alone
    long rows = -1;
};

// The connections `made` run alone on `database` by a lean client; `warm`:
// after a connection that loads the driver, as in a program that has opened
// its database.
Alone statementsAlone(const std::string& database, const Connections& made, bool warm = false) {
    Alone alone;
    const std::string command = std::string(BENCH_STATEMENTS_BINARY) + (warm ? " --warm " : " ") +
                                quoted(database) + " " + quoted(made.log) + " " +
                                std::to_string(made.first) + " " + std::to_string(made.count);
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe ||
        std::fscanf(pipe.get(), "%lf %lf %ld", &alone.cpu, &alone.replayCpu, &alone.rows) != 3)
        return Alone{};
    return alone;
}

struct Series {
    std::vector<double> values;
    void add(double v) {
        if (v >= 0)
            values.push_back(v);
    }
    double median() const { return bench::median(values); }
};

struct SizeFigures {
    Series open, bare, openPeak, sort, few, all, finalPeak;
    Series aloneOpen, aloneFew, aloneAll;
    long listed = 0, fewRows = 0, allRows = 0;
};

void printLine(const char* what, double program, double alone) {
    if (alone > 0)
        std::printf("  %-34s %10.1f %12.1f   x%.3f\n", what, program, alone, program / alone);
    else
        std::printf("  %-34s %10.1f\n", what, program);
}

// Starts and lean runs taking turns on `database`; prints the figures and
// returns the open's ratio (program / statements), -1 when a run failed.
double measureProgram(const std::string& database, const std::string& folder, int runs,
                      const char* label) {
    const std::string openLog = folder + "/trace-open.log";
    const std::string log = folder + "/trace.log";
    // The first start fills the caches (and, on a file, makes the backup).
    if (!startProgram(database, folder, openLog, log).complete) {
        std::fprintf(stderr, "%s: the program's first run did not finish; see %s\n", label,
                     folder.c_str());
        return -1;
    }
    SizeFigures f;
    for (int run = 0; run < runs; ++run) {
        const ProgramRunFigures p = startProgram(database, folder, openLog, log);
        if (!p.complete) {
            std::fprintf(stderr, "%s: a run did not finish\n", label);
            return -1;
        }
        f.open.add(p.openCpu);
        f.bare.add(bareStartCpu(folder));
        f.openPeak.add(p.openPeak);
        f.sort.add(p.sortCpu);
        f.few.add(p.fewCpu);
        f.all.add(p.allCpu);
        f.finalPeak.add(p.finalPeak);
        const Alone open = statementsAlone(database, p.open);
        const Alone all = statementsAlone(database, p.all, true);
        const Alone few = statementsAlone(database, p.few, true);
        f.aloneOpen.add(open.cpu);
        f.aloneFew.add(few.replayCpu);
        f.aloneAll.add(all.replayCpu);
        f.fewRows = few.rows;
        f.allRows = all.rows;
    }
    std::printf("\n%s: the real program, CPU ms (median of %d starts)\n", label, runs);
    std::printf("  %-34s %10s %12s   %s\n", "", "program", "statements", "ratio");
    printLine("start and open, until idle", f.open.median(), f.aloneOpen.median());
    // What a start without a database costs (the toolkit, the display, the
    // fonts) is no part of the open.
    const double open = f.open.median() - f.bare.median();
    const std::string less = "the open (less a bare start, " +
                             std::to_string(static_cast<int>(f.bare.median() + 0.5)) + ")";
    printLine(less.c_str(), open, f.aloneOpen.median());
    printLine("sort by the first column", f.sort.median(), 0);
    // The rows its connections fetched: the records found, and the change
    // counter's row that the program reads before every search.
    const std::string few =
        std::string("search \"") + kSearchFew + "\", " + std::to_string(f.fewRows) + " rows";
    const std::string all =
        std::string("search \"") + kSearchAll + "\", " + std::to_string(f.allRows) + " rows";
    printLine(all.c_str(), f.all.median(), f.aloneAll.median());
    printLine(few.c_str(), f.few.median(), f.aloneFew.median());
    std::printf("  peak memory (VmHWM) after the open %.1f MB, after the sort and the "
                "searches %.1f MB\n",
                f.openPeak.median(), f.finalPeak.median());
    const double ratio = f.open.median() / f.aloneOpen.median();
    bench::printTarget("  start and open: program / statements", ratio, 1.3);
    bench::printTarget("  the open: program / statements", open / f.aloneOpen.median(), 1.3);
    bench::printTarget("  peak memory, MB / 250", f.finalPeak.median() / 250.0, 1.0);
    return ratio;
}

// ---- the program's own steps, in this process with the real widgets ------

void buildWindows() {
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
}

double wallOf(const std::function<void()>& work) {
    return bench::timed(work).wallMs;
}

// A new modification time, as a save gives the file, some while ago: a file
// changed just before its copy is copied again at the next open anyway.
void touch(const std::string& path) {
    timespec times[2] = {};
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 10;
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void measureSteps(const std::string& database, int runs) {
    appState.pathInput->value(database.c_str());
    std::cout.setstate(std::ios::failbit); // open_database writes the path
    open_database(database);
    std::cout.clear();
    MyTable& table = *appState.mainTable;
    std::vector<double> unchanged, changed, listing, widths;
    for (int run = 0; run < runs; ++run) {
        unchanged.push_back(wallOf([&] { makeBackup(database); }));
        touch(database);
        changed.push_back(wallOf([&] { makeBackup(database); }));
        listing.push_back(wallOf([] { checkState(); }));
        widths.push_back(wallOf([&] { table.fitColumnWidths(3); }));
    }
    std::printf("\n  the program's steps in this process, wall ms (median of %d)\n", runs);
    std::printf("  %-34s %10.1f\n", "backup, the file unchanged", median(unchanged));
    std::printf("  %-34s %10.1f\n", "backup, the file changed", median(changed));
    std::printf("  %-34s %10.1f   (%d records)\n", "listing (checkState)", median(listing),
                table.dataRowCount());
    std::printf("  %-34s %10.1f\n", "column widths (fitColumnWidths)", median(widths));
    std::vector<double> sorts;
    std::printf("  sort by each column, ascending / descending:\n");
    for (int c = 0; c < table.dataColumnCount(); ++c) {
        const double up = wallOf([&] { table.sortByColumn(c, 0); });
        const double down = wallOf([&] { table.sortByColumn(c, 1); });
        sorts.push_back(up);
        sorts.push_back(down);
        std::printf("    %-20s %8.1f %8.1f\n", appState.columnNames[c].c_str(), up, down);
    }
    std::printf("  %-34s %10.1f   (target < 500)\n", "slowest sort",
                *std::max_element(sorts.begin(), sorts.end()));
    std::fflush(stdout);
}

bool makeDemo(const std::string& path, int records) {
    if (fs::exists(path))
        return true;
    const std::string made = path + ".making";
    std::error_code ignored;
    fs::remove(made, ignored);
    if (!runQuietly(std::string(RACKBOOK_DB_BINARY) + " demo " + quoted(made) + " --records " +
                    std::to_string(records) + " --seed 1"))
        return false;
    fs::rename(made, path);
    return true;
}

// The same records on a fresh database of the private server; its URI.
std::string serverCopy(const pgtest::TestDatabase& database, const std::string& file) {
    if (!runQuietly(std::string(RACKBOOK_DB_BINARY) + " copy " + quoted(file) + " " +
                    quoted(database.uri())))
        return std::string();
    return database.uri();
}

struct Options {
    int runs = 3;
    std::string data;
    bool server = false;
    bool steps = true;
    std::vector<int> sizes;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            options.runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--data" && i + 1 < argc)
            options.data = argv[++i];
        else if (arg == "--server")
            options.server = true;
        else if (arg == "--program" && i + 1 < argc)
            programBinary() = argv[++i];
        else if (arg == "--no-steps")
            options.steps = false;
        else if (std::atoi(arg.c_str()) > 0)
            options.sizes.push_back(std::atoi(arg.c_str()));
        else
            return false;
    }
    if (options.sizes.empty())
        options.sizes = {100000, 1000000};
    return true;
}

bool benchSize(const Options& options, const std::string& folder, int records) {
    const std::string file = folder + "/demo-" + std::to_string(records) + ".mdb";
    if (!makeDemo(file, records)) {
        std::fprintf(stderr, "could not make %s\n", file.c_str());
        return false;
    }
    std::printf("\n==== %d records, %s (%.1f MB)\n", records, file.c_str(),
                static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0));
    std::fflush(stdout);
    const double fileRatio = measureProgram(file, folder, options.runs, "file");
    bool good = fileRatio > 0;
    if (options.server) {
        const pgtest::TestDatabase database;
        const std::string uri = serverCopy(database, file);
        const double serverRatio =
            uri.empty() ? -1 : measureProgram(uri, folder, options.runs, "server");
        good = good && serverRatio > 0;
        std::printf("\n  open, program / statements: file x%.3f, server x%.3f\n", fileRatio,
                    serverRatio);
    }
    if (options.steps)
        measureSteps(file, options.runs);
    std::fflush(stdout);
    return good;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--runs R] [--data DIR] [--program BINARY] [--server] [--no-steps] "
                     "[N ...]\n",
                     argv[0]);
        return 2;
    }
    // The built driver, unless the caller chose a driver configuration.
    setenv("ODBCSYSINI", MDBLITE_ODBCSYSINI, 0);
    const bool temporary = options.data.empty();
    std::string folder = options.data;
    if (temporary) {
        char pattern[] = "/tmp/rackbook-large-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return 1;
        folder = pattern;
    }
    fs::create_directories(folder);
    folder = fs::canonical(folder).string();
    // The program finds its window icon as ./images/rackbook.ico.
    std::error_code exists;
    fs::create_directory_symlink(RACKBOOK_IMAGES_DIR, folder + "/images", exists);
    if (options.steps)
        buildWindows();

    std::printf("bench_large: the real program on large demo files against its statements "
                "alone\n");
    bool good = true;
    for (int records : options.sizes)
        good = benchSize(options, folder, records) && good;
    if (temporary) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    return good ? 0 : 1;
}
