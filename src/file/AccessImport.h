// Bringing a Microsoft Access file over into a Rackbook database: the data
// side of it.  The program never reads the Access file itself; it runs the
// database tool, `rackbook-db import-mdb`, as a child process and reads what
// the tool prints: the listing of the file's tables (--list) and, while the
// copy is written, its progress lines (--progress).  The tool writes the copy
// under a temporary name and renames it at the end, and removes it when it
// fails or is stopped, so nothing of a copy that did not finish stays.
//
// Nothing here touches the toolkit: the window side (app/AccessImportWindow)
// asks the user, shows the progress and reads a running import by polling.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A column of an Access table as the tool lists it.
struct AccessColumnInfo {
    std::string name;
    std::string type;      // the Access type: "Text", "Date/Time", "Currency", ...
    bool canPlace = false; // text or a number: can be a place column
    bool isDate = false;   // a Date/Time column
};

// A user table of an Access file with its record count and its columns.
struct AccessTableInfo {
    std::string name;
    std::uint64_t records = 0;
    bool stockLayout = false; // already laid out as StockTable: no choices needed
    std::vector<AccessColumnInfo> columns;
};

// Reads the tool's --list output (see `rackbook-db import-mdb FILE --list`).
// Lines it does not know are skipped; a column line before any table line
// too.
std::vector<AccessTableInfo> parseTableListing(const std::string& listing);

// The table to bring in as StockTable: the one called StockTable (without
// regard to case) when there is one, else the one with the most records (the
// first of equals).  Nothing for no tables.
std::optional<std::size_t> defaultStockTable(const std::vector<AccessTableInfo>& tables);

// The names of the three place columns, in order, for a table that has no
// column to give one of them: the copy gets a new, empty column of that name.
extern const char* const kPlaceNames[3];
constexpr std::size_t kNewPlaceColumn = static_cast<std::size_t>(-1);

// The place and date columns of a table without the stock layout, as
// indexes into its columns (a place: or kNewPlaceColumn).
struct StockLayoutChoice {
    std::size_t places[3] = {0, 0, 0};
    std::optional<std::size_t> date; // nothing: the copy gets an empty Dates_ID
};

// The preselected layout of `table`: the columns named Rack, Box and
// Position (without regard to case) when it has all three and each can hold
// a place, else its first three columns that can (new empty columns for
// those it lacks); the Date/Time column named Dates_ID or Date when there is
// one, else its first Date/Time column, else none.
StockLayoutChoice defaultLayout(const AccessTableInfo& table);

// "<folder>/<stem>-rackbook.mdb" for the Access file at `accessPath`: the
// stem is the file name without its last extension.
std::string copyPathFor(const std::string& accessPath);

// The folder part of `path` ("." when it has none).
std::string folderOf(const std::string& path);

// True when the program may create a file in `folder`.
bool folderWritable(const std::string& folder);

// Where copies go when the Access file's folder cannot be written:
// $XDG_DATA_HOME/rackbook, or ~/.local/share/rackbook when XDG_DATA_HOME is
// unset or not absolute.  Empty when neither can be told (no HOME).
std::string fallbackCopyFolder();

// Creates `folder` and the folders above it that are missing.  Returns the
// reason when it could not, empty on success.
std::string makeFolders(const std::string& folder);

// The database tool: `rackbook-db` beside the program's own executable
// (`programPath`, its /proc/self/exe), else the first one on PATH.  Empty
// when there is none.
std::string findDatabaseTool(const std::string& programPath);

// The command line of the import: --all with --as-stock TABLE and, for a
// table without the stock layout, --places and (when chosen) --date, and
// --progress.
std::vector<std::string> importArguments(const std::string& accessPath, const std::string& copyPath,
                                         const AccessTableInfo& table,
                                         const std::optional<StockLayoutChoice>& layout);

// One progress line of the tool, "progress DONE TOTAL [TABLE]".
struct ImportProgress {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::string table;
};
std::optional<ImportProgress> parseProgressLine(const std::string& line);

// What a finished child process left: whether it ended with status 0, and
// its standard error (the tool's own message on failure).
struct ToolOutcome {
    bool succeeded = false;
    std::string message;
};

// Runs the tool with `arguments` and waits for it: its standard output in
// `out`.  For the quick --list.
ToolOutcome runToolAndWait(const std::string& tool, const std::vector<std::string>& arguments,
                           std::string& out);

// An import running as a child process.  Its standard output and error are
// read without blocking by poll(); stop() ends it (SIGTERM, upon which the
// tool removes its unfinished copy) and waits for it.  The destructor stops
// a child that still runs, so no child outlives its ImportRun.
class ImportRun {
public:
    // Starts `tool` with `arguments`.  When it cannot start, finished() is
    // true at once and outcome() says why.
    ImportRun(const std::string& tool, const std::vector<std::string>& arguments);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // Waits at most `timeoutMs` for output, reads what came and returns the
    // latest progress line among it; reaps the child once both streams end.
    std::optional<ImportProgress> poll(int timeoutMs);
    bool finished() const { return finished_; }
    // Ends the child (SIGTERM) and waits until it has gone.
    void stop();
    // Once finished: how it ended.
    const ToolOutcome& outcome() const { return outcome_; }
    // Everything it wrote to standard output (its summary among it).
    const std::string& output() const { return out_; }

private:
    void readAvailable(int& fd, std::string& into);
    void reap();

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
    std::size_t scanned_ = 0; // how far out_ was searched for progress lines
    bool finished_ = false;
    ToolOutcome outcome_;
};
