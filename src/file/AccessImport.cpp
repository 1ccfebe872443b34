// Bringing an Access file over through the database tool run as a child
// process; see AccessImport.h.
#include "file/AccessImport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <utility>

namespace {

// How long Cancel waits for the tool to end after SIGTERM before it kills it.
constexpr std::chrono::seconds kStopPatience(10);

// True when the child `pid` ends (and stays a zombie for reap) within
// `patience`.
bool endsWithin(pid_t pid, std::chrono::milliseconds patience) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
        siginfo_t info{};
        // WNOWAIT leaves the exited child waitable, so reap() can still collect its status
        // afterwards. With WNOHANG, a child that still runs makes waitid return 0 and leaves
        // si_pid zero, which is why `info` is zeroed each round and si_pid is compared with `pid`.
        // At 20 ms per round, the ten seconds of kStopPatience come to about 500 checks.
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return true;
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Every tab ends a field and empty fields are kept. "a\t\tb" gives "a", "", "b", a trailing tab
// adds a final empty field, and a line without a tab is one field.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// Compares byte by byte through std::tolower. The size test comes first so that std::equal never
// reads past the end of `b`.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The index of the first column whose name matches `name` in any case, or nothing when none does.
std::optional<std::size_t> columnNamed(const AccessTableInfo& table, const std::string& name) {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (sameNameIgnoringCase(table.columns[i].name, name))
            return i;
    return std::nullopt;
}

// Only plain decimal digits pass, so "", "-1", " 7" and "+7" are refused before strtoull could
// accept or wrap them. errno catches overflow: a value above 18446744073709551615 gives ERANGE and
// nothing.
std::optional<std::uint64_t> wholeNumber(const std::string& text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0)
        return std::nullopt;
    return value;
}

// The places named Rack, Box and Position, when all three can hold a place.
bool placesByName(const AccessTableInfo& table, StockLayoutChoice& choice) {
    // Gives up at the first missing or unplaceable name and may leave `choice.places` partly
    // written. That is harmless because placesInOrder then writes all three entries.
    for (int i = 0; i < 3; ++i) {
        const auto at = columnNamed(table, kPlaceNames[i]);
        if (!at || !table.columns[*at].canPlace)
            return false;
        choice.places[i] = *at;
    }
    return true;
}

// Takes place-capable columns in table order and fills the rest with kNewPlaceColumn. A table
// whose only such column is index 2 gives {2, kNewPlaceColumn, kNewPlaceColumn}.
void placesInOrder(const AccessTableInfo& table, StockLayoutChoice& choice) {
    int found = 0;
    for (std::size_t i = 0; i < table.columns.size() && found < 3; ++i)
        if (table.columns[i].canPlace)
            choice.places[found++] = i;
    while (found < 3)
        choice.places[found++] = kNewPlaceColumn;
}

// A column named Dates_ID wins over one named Date, and either counts only when it is a date
// column. Otherwise the first date column in table order is used.
std::optional<std::size_t> dateColumn(const AccessTableInfo& table) {
    for (const char* name : {"Dates_ID", "Date"}) {
        const auto at = columnNamed(table, name);
        if (at && table.columns[*at].isDate)
            return at;
    }
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].isDate)
            return i;
    return std::nullopt;
}

// Requires a regular file, so a folder with search permission does not count. access() checks X_OK
// for the real user.
bool executable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// A pipe whose ends are closed on exec and when it goes out of scope.
struct Pipe {
    int fds[2] = {-1, -1};
    // O_CLOEXEC closes both ends in the child at exec. Only the copies that posix_spawn dup2s onto
    // 1 and 2 survive there, since dup2 clears the flag on the new descriptor.
    bool open() { return pipe2(fds, O_CLOEXEC) == 0; }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    // Hands one end over and leaves -1 behind, so the destructor no longer closes it.
    int take(int end) { return std::exchange(fds[end], -1); }
};

// The argument vector of posix_spawn: pointers into `words`.
std::vector<char*> argv(const std::string& tool, const std::vector<std::string>& arguments,
                        std::vector<std::string>& words) {
    // The pointers point into the strings of `words`, so `words` must not change or be destroyed
    // while the result is in use. The closing nullptr is the terminator that posix_spawn requires.
    words.clear();
    words.push_back(tool);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> out;
    out.reserve(words.size() + 1);
    for (std::string& word : words)
        out.push_back(word.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

const char* const kPlaceNames[3] = {"Rack", "Box", "Position"};

// Only lines of exactly four tab-separated fields count. "table\t120\tstock\tStockTable" gives a
// table of 120 records with the stock layout. "column\tText\tplace\tRack" adds the column Rack of
// type Text that can hold a place. A table line whose count is not a whole number adds no table.
std::vector<AccessTableInfo> parseTableListing(const std::string& listing) {
    std::vector<AccessTableInfo> tables;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = splitTabs(line);
        if (fields.size() != 4)
            continue;
        if (fields[0] == "table") {
            const auto records = wholeNumber(fields[1]);
            if (records)
                tables.push_back({fields[3], *records, fields[2] == "stock", {}});
        } else if (fields[0] == "column" && !tables.empty()) {
            tables.back().columns.push_back(
                {fields[3], fields[1], fields[2] == "place", fields[2] == "date"});
        }
    }
    return tables;
}

// A table named StockTable is returned at once. Otherwise the strict `>` keeps the first of
// equally large tables, and an empty list gives nothing.
std::optional<std::size_t> defaultStockTable(const std::vector<AccessTableInfo>& tables) {
    std::optional<std::size_t> largest;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (sameNameIgnoringCase(tables[i].name, "StockTable"))
            return i;
        if (!largest || tables[i].records > tables[*largest].records)
            largest = i;
    }
    return largest;
}

StockLayoutChoice defaultLayout(const AccessTableInfo& table) {
    StockLayoutChoice choice;
    if (!placesByName(table, choice))
        placesInOrder(table, choice);
    choice.date = dateColumn(table);
    return choice;
}

// "/a/b" gives "/a", "/b" gives "/", and "b" gives ".".
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The dot is searched in the file name only, so a dot in a folder name never cuts the stem.
// "/d/stock.v2.mdb" gives "/d/stock.v2-rackbook.mdb", and ".mdb" keeps its leading dot whole,
// giving ".mdb-rackbook.mdb".
std::string copyPathFor(const std::string& accessPath) {
    const auto slash = accessPath.rfind('/');
    const std::string name = slash == std::string::npos ? accessPath : accessPath.substr(slash + 1);
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string folder = slash == std::string::npos ? "" : accessPath.substr(0, slash + 1);
    return folder + stem + "-rackbook.mdb";
}

bool folderWritable(const std::string& folder) {
    // Creating an entry in a folder needs both write and search permission on it.
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

// XDG_DATA_HOME counts only when it starts with '/'. An empty HOME is treated like an unset one.
std::string fallbackCopyFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return std::string(data) + "/rackbook";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return "";
    return std::string(home) + "/.local/share/rackbook";
}

// Creates every prefix that ends just before a '/', and then the whole path. For "/a/b" that means
// "/a", then "/a/b". Starting at 1 skips the empty prefix of an absolute path. EEXIST is also
// returned for an existing file, hence the final stat.
std::string makeFolders(const std::string& folder) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return part + ": " + std::strerror(errno);
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return folder + ": not a folder";
    return "";
}

// The empty programPath is skipped because folderOf("") is "." and would search the current
// folder. An empty PATH entry between colons stands for the current folder.
std::string findDatabaseTool(const std::string& programPath) {
    std::string beside = folderOf(programPath) + "/rackbook-db";
    if (!programPath.empty() && executable(beside))
        return beside;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string candidate = (folder.empty() ? "." : folder) + "/rackbook-db";
        if (executable(candidate))
            return candidate;
    }
    return "";
}

// Places {0, kNewPlaceColumn, 2} over columns Shelf, …, Slot, with date column Added, give
// "--places Shelf,+Box,Slot --date Added". A table with the stock layout gets neither option, even
// when `layout` is given. An index past the columns throws from at().
std::vector<std::string> importArguments(const std::string& accessPath, const std::string& copyPath,
                                         const AccessTableInfo& table,
                                         const std::optional<StockLayoutChoice>& layout) {
    std::vector<std::string> args = {"import-mdb", accessPath,   copyPath,
                                     "--all",      "--as-stock", table.name};
    if (layout && !table.stockLayout) {
        std::string places;
        for (int i = 0; i < 3; ++i) {
            const std::size_t at = layout->places[i];
            places +=
                (i == 0 ? "" : ",") + (at == kNewPlaceColumn ? "+" + std::string(kPlaceNames[i])
                                                             : table.columns.at(at).name);
        }
        args.insert(args.end(), {"--places", places});
        if (layout->date)
            args.insert(args.end(), {"--date", table.columns.at(*layout->date).name});
    }
    args.push_back("--progress");
    return args;
}

// "progress 3 10 Parts" gives 3, 10 and "Parts", and "progress 3 10" gives an empty table.
// "progress 3" has no second space-separated number and gives nothing. A double space makes TOTAL
// empty and also gives nothing.
std::optional<ImportProgress> parseProgressLine(const std::string& line) {
    static const std::string kWord = "progress ";
    if (line.rfind(kWord, 0) != 0)
        return std::nullopt;
    const auto space = line.find(' ', kWord.size());
    const auto second = line.find(' ', space == std::string::npos ? line.size() : space + 1);
    if (space == std::string::npos)
        return std::nullopt;
    const auto done = wholeNumber(line.substr(kWord.size(), space - kWord.size()));
    const auto total = wholeNumber(line.substr(
        space + 1, second == std::string::npos ? std::string::npos : second - space - 1));
    if (!done || !total)
        return std::nullopt;
    return ImportProgress{*done, *total,
                          second == std::string::npos ? "" : line.substr(second + 1)};
}

// Keeps polling, up to one second at a time, until both streams have ended and poll() has reaped
// the child.
ToolOutcome runToolAndWait(const std::string& tool, const std::vector<std::string>& arguments,
                           std::string& out) {
    ImportRun run(tool, arguments);
    while (!run.finished())
        run.poll(1000);
    out = run.output();
    return run.outcome();
}

// The pipes are opened before the spawn, so the errno of a failed pipe2 is still there for the
// message.
ImportRun::ImportRun(const std::string& tool, const std::vector<std::string>& arguments) {
    Pipe out;
    Pipe err;
    if (!out.open() || !err.open()) {
        finished_ = true;
        outcome_ = {false, std::string("cannot start ") + tool + ": " + std::strerror(errno)};
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so the tool never waits for input from the user.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fds[1], 2);
    std::vector<std::string> words;
    std::vector<char*> args = argv(tool, arguments, words);
    // posix_spawn takes `tool` as a path and does not search PATH. It returns its error number
    // instead of setting errno, hence strerror(failed).
    const int failed = posix_spawn(&pid_, tool.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        // With pid_ reset, stop() and reap() never signal or wait on a process that was never
        // started.
        pid_ = -1;
        finished_ = true;
        outcome_ = {false, "cannot start " + tool + ": " + std::strerror(failed)};
        return;
    }
    // Only the read ends are kept. The write ends close when `out` and `err` leave scope here, so
    // the parent holds no writer, and the reads can reach end of file.
    outFd_ = out.take(0);
    errFd_ = err.take(0);
}

ImportRun::~ImportRun() {
    stop();
}

// One read of at most 4096 bytes per call. End of file, or any error other than EINTR, closes the
// descriptor and sets it to -1, which is how poll() learns that a stream has ended.
void ImportRun::readAvailable(int& fd, std::string& into) {
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
        into.append(buffer, static_cast<std::size_t>(got));
        return;
    }
    if (got < 0 && errno == EINTR)
        return;
    close(fd);
    fd = -1;
}

std::optional<ImportProgress> ImportRun::poll(int timeoutMs) {
    if (finished_)
        return std::nullopt;
    // poll() ignores an entry whose descriptor is negative and reports no events for it. A stream
    // that has ended is simply skipped while the other is still watched.
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) > 0) {
        if (fds[0].revents != 0)
            readAvailable(outFd_, out_);
        if (fds[1].revents != 0)
            readAvailable(errFd_, err_);
    }
    // scanned_ marks the first byte after the last complete line, so a partial line waits for a
    // later call. When several progress lines arrive together, only the last is returned. err_ is
    // never searched.
    std::optional<ImportProgress> latest;
    for (std::size_t end; (end = out_.find('\n', scanned_)) != std::string::npos;
         scanned_ = end + 1)
        if (auto progress = parseProgressLine(out_.substr(scanned_, end - scanned_)))
            latest = progress;
    if (outFd_ < 0 && errFd_ < 0)
        reap();
    return latest;
}

// waitpid blocks and is retried only on EINTR. "rackbook-db: no such table\n" becomes the message
// "no such table". A child that succeeded keeps whatever it wrote to standard error.
void ImportRun::reap() {
    int status = 0;
    while (pid_ > 0 && waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    finished_ = true;
    std::string message = err_;
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    const std::string prefix = "rackbook-db: ";
    if (message.rfind(prefix, 0) == 0)
        message.erase(0, prefix.size());
    const bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!succeeded && message.empty())
        message = WIFSIGNALED(status) ? "the database tool was stopped"
                                      : "the database tool failed without saying why";
    outcome_ = {succeeded, message};
}

void ImportRun::stop() {
    if (finished_)
        return;
    // The tool removes its unfinished copy on SIGTERM; the pipes stay open
    // until it has gone, so that it dies of nothing else meanwhile.  A tool
    // that has not gone after a while is killed, so that Cancel never hangs
    // the program.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // This can hold the calling thread for up to kStopPatience before SIGKILL is sent.
        if (!endsWithin(pid_, kStopPatience))
            kill(pid_, SIGKILL);
    }
    // The descriptors are closed only after reap(). The outcome is then "stopped" in every case,
    // even when the tool had already exited with 0.
    reap();
    for (int* fd : {&outFd_, &errFd_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    outcome_ = {false, "stopped"};
}
