// Dispatch of the command line to the subcommands, and the usage text, both
// from the table of commands.
#include "commands/Commands.h"

#include "ServerAddress.h"
#include "ToolError.h"

#include <sstream>

namespace rackbook {

// Built once, on the first call, as a function-local static. Its order is both the order of the
// usage text and the order findCommand searches. Each entry holds a name, one or more forms, and
// the handler that runTool calls. A form is a synopsis and a description whose lines writeForm
// splits at each '\n'.
const std::vector<Command>& commandTable() {
    // The "help" entry has no handler. It is here only so that its form appears in the usage text,
    // since runTool answers "help" through wantsHelp before any lookup.
    static const std::vector<Command> table = {
        {"create",
         {{"create DATABASE [--columns SPEC]",
           "Make StockTable with one dummy item, in a new file or in a server\n"
           "database that has no StockTable.  SPEC lists the columns, e.g.\n"
           "Index_ID,Rack,Box,Position,Strain,Dates_ID,Notes:MEMO (Index_ID first,\n"
           "three place columns next, exactly one Dates_ID; types TEXT (default),\n"
           "TEXT(n), MEMO, INTEGER, LONG, DOUBLE, YESNO, DATETIME, LONGBINARY)."}},
         createCommand},
        {"demo",
         {{"demo DATABASE --records N [--seed S]",
           "Make StockTable, as create does, filled with N made-up stock records; the\n"
           "same seed (default 1) gives the same records."}},
         demoCommand},
        {"import-csv",
         {{"import-csv DATABASE CSV [--replace]",
           "Add the records of CSV to StockTable, all or nothing.  The header row\n"
           "must name the table's columns in order.  --replace empties the table\n"
           "first."}},
         importCsvCommand},
        {"export-csv",
         {{"export-csv DATABASE [CSV]",
           "Write StockTable as CSV with a header row (to standard output when CSV is\n"
           "left out or is -)."}},
         exportCsvCommand},
        {"import-mdb",
         {{"import-mdb SOURCE TARGET [--table NAME] [--skip-unsupported] [--progress]",
           "Make the table NAME (default StockTable) of a Microsoft Access file (.mdb\n"
           "or .accdb), which is only read, in TARGET: a new file or a server\n"
           "database without it.  Currency and Decimal stay exact."},
          {"import-mdb SOURCE TARGET --all [--skip-unsupported] [--progress]",
           "Bring every user table of SOURCE over under its own name, all or\n"
           "nothing, and end with a summary: tables, records, what was left out."},
          {"import-mdb SOURCE TARGET --as-stock NAME [--places A,B,C [--date D]] [--all] "
           "[--skip-unsupported] [--progress]",
           "Bring the table NAME in as StockTable: the key Index_ID made from the\n"
           "place columns A, B, C, then the places, the other columns, Dates_ID (the\n"
           "column D, or an empty one), the rest.  Records that share a place all\n"
           "come over, the later ones with a suffix on the key, and are listed.\n"
           "--progress writes lines \"progress DONE TOTAL [TABLE]\" (records)."},
          {"import-mdb SOURCE --list",
           "List the user tables of SOURCE with their records and columns, one\n"
           "tab-separated line each, for a program to read: \"table RECORDS LAYOUT\n"
           "NAME\", then \"column TYPE ROLE NAME\" for each of its columns."}},
         importMdbCommand},
        {"copy",
         {{"copy SOURCE TARGET",
           "Copy StockTable with every record from one database to another (a file\n"
           "to a server, a server to a new file), all or nothing, counts checked."}},
         copyCommand},
        {"index",
         {{"index DATABASE [--drop]",
           "Give StockTable the indexes that the program's lists and lookups use\n"
           "(one per selector column, one on Dates_ID, a case-blind key where the\n"
           "key compares case-sensitively), in one transaction.  --drop takes\n"
           "them away.  The commands that make or fill StockTable make them too."}},
         indexCommand},
        {"history",
         {{"history DATABASE [KEY] [--since TIME] [--csv]",
           "List the kept changes of StockTable, newest first: when (UTC), who, the\n"
           "kind, the key before -> after, and the fields changed.  With KEY, the\n"
           "trail of every record that had KEY, through its moves."},
          {"history --enable DATABASE",
           "Keep every change of StockTable from now on, in the table StockHistory."},
          {"history --prune-before TIME DATABASE",
           "Drop the changes kept from before TIME, all in one go."}},
         historyCommand},
        {"restore",
         {{"restore DATABASE KEY [--at TIME]",
           "Put the record that had KEY at TIME back as it was (by default: as it\n"
           "was before its last change); refused when another record holds its\n"
           "place.  TIME is YYYY-MM-DD [HH:MM[:SS]] in UTC."}},
         restoreCommand},
        {"boxmap",
         {{"boxmap DATABASE RACK BOX",
           "Print the grid of a box: a header of column numbers, a line per row\n"
           "beginning with its letter, '.' a free place, '#' a taken one, '!' two\n"
           "records at one place; then the records outside the grid and a last\n"
           "line \"N of M places used\".  RACK, BOX and POSITION are the values of\n"
           "the first three columns after the key."}},
         boxmapCommand},
        {"free",
         {{"free DATABASE [--rack R] [--box B] [--count N]",
           "Print the first N (default 1) free places as keys RACK_BOX_POSITION,\n"
           "one per line: boxes in natural order, places row by row (A1, A2, ...)."}},
         freeCommand},
        {"move-box",
         {{"move-box DATABASE R1/B1 R2/B2",
           "Move every record of box B1 of rack R1 to box B2 of rack R2 in one\n"
           "transaction, keys and places together; refused whole when a place or\n"
           "key it needs is taken or a position does not fit the box's grid."}},
         moveBoxCommand},
        {"grid",
         {{"grid DATABASE RACK [BOX] ROWSxCOLUMNS [--letters|--numbers]",
           "Keep the grid of a box, or of every box of a rack without its own, in\n"
           "the table StockGrids (made on first use); auto instead of a size takes\n"
           "it away.  Without one a box's grid follows the positions in use."}},
         gridCommand},
        {"labels",
         {{"labels --list-stock",
           "Print the label stock presets, one a line: its name, what it is, the\n"
           "labels on a page, the page's size, and the code's size and the printer\n"
           "resolution it is made for."},
          {"labels --list-printers",
           "Print the printers CUPS offers, one a line, the default marked *."},
          {"labels DATABASE [--rack R] [--box B] [--keys K...] --stock PRESET -o FILE.pdf",
           "Write labels for the records of rack R and/or box B (in box order, row\n"
           "by row) or with the keys K to FILE.pdf: a DataMatrix code holding the\n"
           "key, and the key, the first describing column and the date."},
          {"labels DATABASE [--rack R] [--box B] [--keys K...] --stock PRESET --printer NAME",
           "Send the same labels to the CUPS printer NAME as a PDF job."}},
         labelsCommand},
        {"box-sheet",
         {{"box-sheet DATABASE RACK BOX -o FILE.pdf",
           "Write the sheet of a box to FILE.pdf: its grid with row letters and\n"
           "column numbers, each record's key and first describing column at its\n"
           "place, and the records outside the grid listed below it."},
          {"box-sheet DATABASE RACK BOX --printer NAME",
           "Send the same sheet to the CUPS printer NAME as a PDF job."}},
         boxSheetCommand},
        {"help", {{"help, --help", "Show this text."}}, nullptr},
    };
    // A reference to the static itself, so the pointers that findCommand hands out stay valid for
    // the rest of the run.
    return table;
}

// A linear search by exact, case-sensitive name, in which the first match wins: "copy" finds its
// entry and "Copy" finds none.
const Command* findCommand(const std::string& name) {
    for (const Command& command : commandTable())
        if (name == command.name)
            return &command;
    // No name matched; runTool turns this into the "unknown command" usage error.
    return nullptr;
}

namespace {

// Printed before the forms of every command, with kUsageTail after them; usageText joins the
// three.
const char* const kUsageHead =
    "Usage: rackbook-db COMMAND ARGUMENTS...\n"
    "Creates, fills, imports, exports, copies and indexes Rackbook databases\n"
    "(table StockTable), lists and undoes the changes they keep, and prints\n"
    "labels and box sheets.  A\n"
    "DATABASE is a file or a PostgreSQL server's database named by its URI,\n"
    "postgresql://[user@]host[:port]/dbname[?param=value&...].\n"
    "\n"
    "Commands:\n";

// The exit statuses listed here are the ones runTool returns: 0 on success, 2 from a UsageError,
// and 1 from any other exception or from a failed write.
const char* const kUsageTail =
    "\n"
    "CSV: RFC 4180, comma separated, fields with commas, quotes or line breaks in\n"
    "double quotes.  Dates as YYYY-MM-DD (or YYYY-MM-DD HH:MM:SS).  An empty field\n"
    "is NULL; \"\" is an empty text.\n"
    "\n"
    "No command overwrites an existing file or table; a server's password is\n"
    "never shown.  Exit status: 0 done, 1 failed, 2 wrong usage.\n";

// `form` as --help lists it: the synopsis, then each line of the description.
void writeForm(std::ostream& out, const CommandForm& form) {
    // The synopsis is indented by two spaces and its description lines by six, so that the forms
    // of all commands line up.
    out << "  " << form.synopsis << "\n";
    // getline splits at each '\n' and yields no empty last line for a trailing one, so a five-line
    // description prints as five indented lines.
    std::istringstream lines(form.description);
    for (std::string line; std::getline(lines, line);)
        out << "      " << line << "\n";
}

// Whether the command line asks for the usage text: "help", "--help" or
// "-h" as the command, or "--help" or "-h" among its words before "--".
bool wantsHelp(const Words& args) {
    // args[0] exists here, because runTool throws for an empty command line before calling this.
    const std::string& name = args[0];
    bool wants = name == "help" || name == "--help" || name == "-h";
    // Words after "--" are not looked at, so a "-h" there goes to the command. Before "--", "-h"
    // or "--help" in any position wins: "copy a b --help" prints the usage and copies nothing.
    for (auto word = args.begin() + 1; word != args.end() && *word != "--"; ++word)
        wants = wants || *word == "--help" || *word == "-h";
    return wants;
}

// `message` with every secret of the server addresses among `args` taken
// out: a message may repeat an address, or libpq's text parts of one.
std::string withoutSecrets(const std::string& message, const Words& args) {
    // Every word of the command line, the command name included, is offered to the scrubber, so an
    // address is covered wherever the command's syntax put it.
    storage::MessageScrubber scrubber;
    for (const std::string& arg : args)
        scrubber.addAddress(arg);
    return scrubber.scrub(message);
}

} // namespace

// Each command contributes all of its forms in table order, so labels, with four forms, prints
// four synopses.
std::string usageText() {
    std::ostringstream out;
    out << kUsageHead;
    for (const Command& command : commandTable())
        for (const CommandForm& form : command.forms)
            writeForm(out, form);
    out << kUsageTail;
    return out.str();
}

// Maps the command line to an exit status and writes any failure to `err`. The steps run in a
// fixed order: the empty check, help, lookup, the handler, then the check of `out`.
int runTool(const Words& args, std::ostream& out, std::ostream& err) {
    try {
        // An empty command line is a usage error, status 2.
        if (args.empty())
            throw UsageError("no command given");
        // Help is tested before the lookup, so "help", "--help" and "-h" never reach findCommand,
        // and a command given with --help never runs.
        if (wantsHelp(args)) {
            out << usageText();
            // A usage text that could not be written, for example to a closed pipe, ends in status
            // 1 with no message.
            return out ? 0 : 1;
        }
        const std::string& name = args[0];
        const Command* command = findCommand(name);
        // A null handler is treated like an unknown name, so the table may hold entries that exist
        // only for the usage text.
        if (!command || !command->handler)
            throw UsageError("unknown command \"" + name + "\"");
        // The handler gets the words after the command name: for "copy A B" it receives A and B.
        command->handler(Words(args.begin() + 1, args.end()), out);
        // Flushed here so that a write error still sitting in the buffer is seen before status 0
        // is returned.
        out.flush();
        if (!out)
            throw ToolError("cannot write to the standard output");
        return 0;
    } catch (const UsageError& e) {
        // The catch clauses are tried in order, so a UsageError lands here and not in the general
        // clause below. Its message is scrubbed like any other and followed by the hint.
        err << "rackbook-db: " << withoutSecrets(e.what(), args) << "\nTry 'rackbook-db --help'.\n";
        return 2;
    } catch (const std::exception& e) {
        // Any other failure prints the scrubbed message alone and gives status 1.
        err << "rackbook-db: " << withoutSecrets(e.what(), args) << "\n";
        return 1;
    }
}

} // namespace rackbook
