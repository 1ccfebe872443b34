// The command line: rackbook [toolkit options] [DATABASE].  The toolkit's
// standard options (-geometry, -title, -display, ...) are read by its own
// parser and applied when the main window is shown; one word that is no
// option names a database to open at start-up.
#pragma once

#include <optional>
#include <string>

struct CommandLine {
    // False when a word is neither a toolkit option nor the one database;
    // nothing is opened then.
    bool valid = true;
    // Opened at start-up as if typed into "Path:" and Re-open pressed.  Any
    // text is taken as it stands: a file path or a server address.
    std::optional<std::string> database;
};

// Reads the command line with the toolkit's parser (Fl::args), which keeps
// the options for Fl_Window::show(argc, argv).  Words after "--" are no
// options, so a database whose name starts with '-' can follow it.
CommandLine parseCommandLine(int argc, char** argv);

// What a wrong command line shows on standard error: the usage and the
// toolkit's list of its options.
std::string commandLineUsage();
