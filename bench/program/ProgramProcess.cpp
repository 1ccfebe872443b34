// The real program watched from outside; see ProgramProcess.h.
#include "ProgramProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// How long the program must use no CPU to count as idle, and what counts as
// none: less than a clock tick (the toolkit's cursor blink and the like
// cost microseconds).
constexpr auto kQuietFor = std::chrono::milliseconds(500);
constexpr double kQuietCpuMs = 5.0;
// Each pass of waitUntilIdle sleeps this long before it samples. A 500 ms quiet stretch therefore
// spans about 25 samples.
constexpr auto kPoll = std::chrono::milliseconds(20);

// Wraps text in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void run(const std::string& command) {
    // Output and errors go to /dev/null, and the exit status is discarded.
    const int ignored = std::system((command + " >/dev/null 2>&1").c_str());
    (void)ignored;
}

std::string capture(const std::string& command) {
    std::string out;
    // pclose, as the deleter, closes the pipe and waits for the command on every return. A null
    // popen result gives an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        out.append(buffer, n);
    return out;
}

} // namespace

// A connection starts at an "alloc env " line. Its statements are the "exec " lines that follow,
// without their 5-character prefix, until "free env ". Exec lines outside a connection are
// skipped.
std::vector<LoggedConnection> readConnections(const std::string& logFile) {
    std::vector<LoggedConnection> connections;
    std::ifstream in(logFile);
    bool open = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("alloc env ", 0) == 0) {
            connections.emplace_back();
            open = true;
        } else if (line.rfind("free env ", 0) == 0) {
            // A "free env" line with no open connection changes nothing. A connection without one
            // stays unreleased.
            if (open)
                connections.back().released = true;
            open = false;
        } else if (open && line.rfind("exec ", 0) == 0) {
            connections.back().statements.push_back(line.substr(5));
        }
    }
    return connections;
}

double processCpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return -1;
    // The command name may hold blanks: the fields are counted after its ')'.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // Skips fields 3 to 13, so the next two reads are utime and stime (fields 14 and 15), in clock
    // ticks.
    for (int i = 3; i < 14 && fields >> field; ++i)
        ;
    double user = 0;
    double system = 0;
    if (!(fields >> user >> system))
        return -1;
    // With _SC_CLK_TCK at 100, 37 ticks in all give 370 ms.
    return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ownCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 +
           usage.ru_stime.tv_sec * 1000.0 + usage.ru_stime.tv_usec / 1000.0;
}

double peakMemoryMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        // For a line like "VmHWM:   20480 kB", strtod skips the blanks after the label, and 20480
        // / 1024 gives 20 MB.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return -1;
}

ProgramProcess::ProgramProcess(const std::string& binary, const std::vector<std::string>& arguments,
                               const std::string& folder, const std::string& logFile)
    : logFile_(logFile) {
    // Removed before the fork, so the log read later holds only this run's lines.
    std::remove(logFile.c_str());
    pid_ = fork();
    // The parent returns here. A failed fork leaves pid_ at -1, so running() reports false.
    if (pid_ != 0)
        return;
    // In the child, any setup failure ends it with 127 through _exit, which skips the parent's
    // exit handlers and buffers.
    if (chdir(folder.c_str()) != 0)
        _exit(127);
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0)
        _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    // Set before execv, so the started program inherits the log path.
    setenv("MDBLITE_TRACE", logFile.c_str(), 1);
    // The pointers point into strings that stay alive until execv replaces the image.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
}

ProgramProcess::~ProgramProcess() {
    end();
}

double ProgramProcess::end() {
    // running() reaps a child that already ended, so a second call returns -1 without sending a
    // signal.
    if (!running())
        return -1;
    kill(pid_, SIGKILL);
    int status = 0;
    rusage usage{};
    // Blocks until the killed child is reaped. usage then holds the child's CPU time, all threads,
    // to the microsecond.
    const pid_t ended = wait4(pid_, &status, 0, &usage);
    pid_ = -1;
    if (ended < 0)
        return -1;
    return usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 +
           usage.ru_stime.tv_sec * 1000.0 + usage.ru_stime.tv_usec / 1000.0;
}

bool ProgramProcess::running() {
    int status = 0;
    if (pid_ <= 0)
        return false;
    // With WNOHANG, 0 means still running. The pid or -1 both mean it is gone.
    if (waitpid(pid_, &status, WNOHANG) == 0)
        return true;
    pid_ = -1; // ended and reaped: its number may go to another process
    return false;
}

int releasedPrefix(const std::vector<LoggedConnection>& connections) {
    int released = 0;
    // Flags true, true, false, true give 2.
    while (released < static_cast<int>(connections.size()) && connections[released].released)
        ++released;
    return released;
}

int ProgramProcess::releasedConnections() const {
    return releasedPrefix(readConnections(logFile_));
}

namespace {

// True when one of the released connections from the `from`th on ran a
// statement containing `marker`.
bool ranStatement(const std::vector<LoggedConnection>& connections, const std::string& marker,
                  int from) {
    // A connection after the first unreleased one is never searched. A from at or past the prefix
    // gives false.
    const int released = releasedPrefix(connections);
    for (int c = from; c < released; ++c) {
        for (const std::string& statement : connections[c].statements) {
            if (statement.find(marker) != std::string::npos)
                return true;
        }
    }
    return false;
}

} // namespace

// Every pass re-reads the log. The quiet window restarts while the marked connection is absent or
// CPU rose more than 5 ms since the window began. For example, readings 100, 103, 104 keep 100,
// but 106 restarts the window at 106. After 500 ms without a restart, the reading at the window's
// start is returned.
double ProgramProcess::waitUntilIdle(const std::string& marker, int from, double timeoutSeconds) {
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    double quietCpu = -1;
    Clock::time_point quietSince;
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(kPoll);
        if (!running())
            return -1;
        const double cpu = processCpuMs(pid_);
        const auto now = Clock::now();
        // An empty marker skips the log, so CPU alone decides.
        const bool ran = marker.empty() || ranStatement(readConnections(logFile_), marker, from);
        if (quietCpu < 0 || cpu - quietCpu > kQuietCpuMs || !ran) {
            quietCpu = cpu;
            quietSince = now;
            continue;
        }
        if (now - quietSince >= kQuietFor)
            return quietCpu;
    }
    return -1;
}

std::string ProgramProcess::mainWindow(const std::string& title, double seconds) const {
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (Clock::now() < deadline) {
        std::istringstream ids(
            capture("xdotool search --onlyvisible --name " + quoted(title) + " 2>/dev/null"));
        std::string id;
        if (ids >> id)
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::string();
}

void clickAt(const std::string& window, int x, int y) {
    // --sync waits for the pointer to arrive before clicking. x and y are relative to the window.
    run("xdotool mousemove --sync --window " + window + " " + std::to_string(x) + " " +
        std::to_string(y) + " click 1");
}

void typeText(const std::string& text) {
    // Types with 20 ms between keys. Quoting makes the text one argument.
    run("xdotool type --delay 20 " + quoted(text));
}

void pressKey(const std::string& name) {
    // The name is unquoted, so blanks split it into several key arguments.
    run("xdotool key " + name);
}

} // namespace bench
