// The real program as a user starts it, watched from outside: a child
// process on a display, its CPU time and peak memory read from /proc, the
// driver's statement log telling which connections it opened, and the
// pointer and keys of xdotool to click a header or type a search.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

// The statements of one connection, as the driver logged them; a connection
// that ran none asked the catalogue for the columns.
struct LoggedConnection {
    std::vector<std::string> statements;
    bool released = false; // its environment was freed: the connection is over
};

// The connections of a driver log (alloc env .. free env), in order.
std::vector<LoggedConnection> readConnections(const std::string& logFile);

// The number of connections of `connections` from the first on that are
// released, counting up to the first one that is not.
int releasedPrefix(const std::vector<LoggedConnection>& connections);

// The CPU time of process `pid` so far, all its threads (those that have
// ended too), in milliseconds, in the kernel's steps of a clock tick (10 ms,
// /proc/PID/stat); -1 when the process is gone.
double processCpuMs(pid_t pid);

// This process's CPU time so far, all its threads, to the microsecond.
double ownCpuMs();

// The peak resident memory of process `pid` (VmHWM), in MB; -1 when gone.
double peakMemoryMb(pid_t pid);

// A running program: started in the constructor, killed in the destructor.
class ProgramProcess {
public:
    // Starts `binary` with `arguments` in `folder`; its output goes to
    // <folder>/stdout.txt and stderr.txt, the driver's log to `logFile`.
    ProgramProcess(const std::string& binary, const std::vector<std::string>& arguments,
                   const std::string& folder, const std::string& logFile);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Ends the program at once (SIGKILL) and returns the CPU time it used,
    // all its threads, to the microsecond; -1 when it had ended before.
    double end();

    // Waits until the program has released a connection, the `from`th or a
    // later one, that ran a statement containing `marker` (none needed when
    // `marker` is empty), and then used no CPU for a while; returns its CPU
    // time (ms, in clock ticks) at the moment it went quiet, or -1 after
    // `timeoutSeconds` or when it ended.  The program may open further
    // connections of its own meanwhile (its probe of the change counter):
    // what it did is read from the log, not counted in advance.
    double waitUntilIdle(const std::string& marker, int from, double timeoutSeconds);
    // The number of connections the program has released so far, counted
    // from its first up to one still open.
    int releasedConnections() const;

    // The id of its main window (the first visible window titled `title`),
    // "" when none appears within `seconds`.
    std::string mainWindow(const std::string& title, double seconds) const;

private:
    pid_t pid_ = -1;
    std::string logFile_;
};

// Pointer and keys, as a person at the screen: through xdotool (XTEST).
void clickAt(const std::string& window, int x, int y);
void typeText(const std::string& text);
void pressKey(const std::string& name);

} // namespace bench
