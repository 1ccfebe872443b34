// The subcommands of rackbook-db and the one table that names them.  Each
// takes the words after its name, writes its report to `out`, and throws
// ToolError (or UsageError) on any failure, having left every file and every
// server database as it was.  A database is named by a file's path or by a
// server's URI (postgresql://[user@]host[:port]/dbname[?param=value...]).
//
// A new command is one row of commandTable() (Tool.cpp), its handler beside
// its kin, and its entry in the man page tools/rackbook-db.1, which is kept by
// hand: tests/tool/CommandTableTest.cpp checks that the man page and --help
// name every form of every row.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace rackbook {

using Words = std::vector<std::string>;

// What a command does with the words after its name.
using CommandHandler = void (*)(const Words& args, std::ostream& out);

// One way to call a command, as --help lists it and as the man page's
// SYNOPSIS writes it after "rackbook-db".
struct CommandForm {
    const char* synopsis;    // "copy SOURCE TARGET"; alternatives joined by ", "
    const char* description; // its lines in --help, joined by '\n'
};

// A command of rackbook-db: one row of the table that drives dispatch,
// --help and the check of the man page.
struct Command {
    const char* name;               // the word that calls it
    std::vector<CommandForm> forms; // history has three
    CommandHandler handler;         // nullptr for help, which runTool answers before dispatch
};

// Every command, in the order --help lists them.
const std::vector<Command>& commandTable();

// The row named `name`, or nullptr.
const Command* findCommand(const std::string& name);

void createCommand(const Words& args, std::ostream& out);
void demoCommand(const Words& args, std::ostream& out);
void importCsvCommand(const Words& args, std::ostream& out);
void exportCsvCommand(const Words& args, std::ostream& out);
void importMdbCommand(const Words& args, std::ostream& out);
void copyCommand(const Words& args, std::ostream& out);
void indexCommand(const Words& args, std::ostream& out);
void historyCommand(const Words& args, std::ostream& out);
void restoreCommand(const Words& args, std::ostream& out);
void boxmapCommand(const Words& args, std::ostream& out);
void freeCommand(const Words& args, std::ostream& out);
void moveBoxCommand(const Words& args, std::ostream& out);
void gridCommand(const Words& args, std::ostream& out);
void labelsCommand(const Words& args, std::ostream& out);
void boxSheetCommand(const Words& args, std::ostream& out);

// The usage text printed by --help: what the tool does, then every form of
// commandTable() (its synopsis indented by two blanks, its description by
// six), then the CSV form and the exit statuses.
std::string usageText();

// Runs the whole command line (without the program name) and returns the
// exit status: 0 done, 1 failed, 2 wrong usage.  Messages go to `err`.
// "help", "--help" or "-h" as the command, or "--help" or "-h" among its
// words before "--", prints usageText() instead.
int runTool(const Words& args, std::ostream& out, std::ostream& err);

} // namespace rackbook
