// A CUPS scheduler of a test's own: cupsd started in a temporary folder
// with its own cupsd.conf and cups-files.conf (FileDevice Yes), listening
// on a Unix socket there, with one printer, "labels" ("Label printer of the
// test"), whose device is a file that each job's PDF is written to
// unchanged; with Printers::TwoLabelsDefault also "dots" before it, which
// refuses every job, and "labels" the scheduler's default.  Stopped and removed with its folder at
// the end.  A client reaches it with CUPS_SERVER set to socket().
#pragma once

#include "TempFolder.h"

#include <string>
#include <sys/types.h>

namespace testsupport {

enum class Printers { One, TwoLabelsDefault };

class PrivateCups {
public:
    explicit PrivateCups(Printers printers = Printers::One);
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    std::string socket() const { return folder_.file("cups.sock"); }
    // Where the printer's device writes the last job.
    std::string output() const { return folder_.file("jobs/job.pdf"); }
    std::string log() const { return readFile(folder_.file("log/error_log")); }

    // Whether the scheduler answers on its socket with the printer there
    // (within 20 s).
    bool answers() const;
    // Whether the job's output is there and has stopped growing (within 20 s).
    bool jobWritten() const;

private:
    TempFolder folder_;
    pid_t pid_ = -1;
};

// The output and exit status of the shell command `command` (its standard
// error joined to its output).
struct ShellResult {
    int status = -1;
    std::string out;
};
ShellResult runShell(const std::string& command);

// `text` quoted for the shell (it holds no apostrophe).
std::string shellQuoted(const std::string& text);

} // namespace testsupport
