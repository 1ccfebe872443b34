// labels and box-sheet: labels with DataMatrix codes for chosen records and
// a box's sheet, written to a PDF file or sent to a CUPS printer.  The
// drawing, the codes and the printing are the print library's, which the
// program shares.
#include "commands/Commands.h"

#include "ToolError.h"
#include "commands/Arguments.h"
#include "labels/StoreLabels.h"

#include "PrintError.h"
#include "Printers.h"
#include "Stock.h"

#include <functional>
#include <sys/stat.h>

namespace rackbook {

namespace {

// The words with "-o" spelled as "--output", which Arguments reads.
Words withLongOutput(const Words& args) {
    // Only words before a "--" are rewritten: once "--" is seen, optionsEnded stays true, so a
    // later "-o" passes through unchanged as a positional word, and the "--" itself is kept.
    Words words;
    bool optionsEnded = false;
    for (const std::string& word : args) {
        optionsEnded = optionsEnded || word == "--";
        words.push_back(!optionsEnded && word == "-o" ? "--output" : word);
    }
    return words;
}

// Where a print goes: a PDF file or a printer, exactly one of them.
struct Target {
    std::optional<std::string> file;
    std::optional<std::string> printer;
};

// Giving both -o and --printer, or neither, is refused because the two has_value() results are
// then equal. lstat rather than stat means an existing symbolic link at the path, even a dangling
// one, also counts as existing.
Target targetOf(const std::string& command, const Arguments& arguments) {
    Target target{arguments.value("--output"), arguments.value("--printer")};
    if (target.file.has_value() == target.printer.has_value())
        throw UsageError(command + ": give either -o FILE.pdf or --printer NAME");
    if (target.file && target.file->empty())
        throw UsageError(command + ": -o needs a file name");
    struct stat info {};
    if (target.file && ::lstat(target.file->c_str(), &info) == 0) // no file is overwritten
        throw ToolError(*target.file + ": already exists; it is left as it is (choose a new name)");
    return target;
}

// Writes the PDF with `write` to the target and says where it went after
// `what` ("12 labels on 1 page").
void deliver(const Target& target, const std::string& title, const std::string& what,
             const std::function<void(const std::string&)>& write, std::ostream& out) {
    // With a file target, write is called directly on the path. Otherwise the print library is
    // handed write and the printer name, and the job number it returns is reported.
    if (target.file) {
        write(*target.file);
        out << "Wrote " << what << " to " << *target.file << "\n";
        return;
    }
    const int job = print::printWrittenPdf(*target.printer, title, write);
    out << "Sent " << what << " to the printer " << *target.printer << " as job " << job << "\n";
}

// Picks the singular only for exactly one, e.g. counted(1, "page", "pages") gives "1 page" and
// counted(0, ...) gives "0 pages".
std::string counted(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void listStock(std::ostream& out) {
    for (const print::LabelStock& stock : print::labelStocks())
        out << print::stockLine(stock) << "\n";
}

void listPrinters(std::ostream& out) {
    const std::vector<print::Destination> printers = print::listDestinations();
    // An empty printer list is an error pointing to PDF output, not an empty listing.
    if (printers.empty())
        throw ToolError("CUPS offers no printer: print to a PDF file with -o FILE.pdf");
    for (const print::Destination& printer : printers)
        out << printer.name << (printer.isDefault ? " *" : "")
            << (printer.info.empty() ? "" : "  " + printer.info) << "\n";
}

void printLabels(const Arguments& arguments, std::ostream& out) {
    const std::optional<std::string> stockName = arguments.value("--stock");
    if (!stockName)
        throw UsageError("labels: --stock PRESET is missing (see labels --list-stock)");
    const print::LabelStock* stock = nullptr;
    // An unknown preset is rethrown as a UsageError here, before labelsCommand's catch of
    // print::PrintError could turn it into a ToolError.
    try {
        stock = &print::findStock(*stockName);
    } catch (const print::PrintError& e) {
        throw UsageError(std::string("labels: ") + e.what());
    }
    const Target target = targetOf("labels", arguments);
    const bool byKeys = arguments.flag("--keys");
    const auto rack = arguments.value("--rack");
    const auto box = arguments.value("--box");
    // --keys and a place selection exclude each other, and at least one way of choosing records
    // must be given.
    if (byKeys && (rack || box))
        throw UsageError("labels: --keys goes without --rack and --box");
    if (!byKeys && !rack && !box)
        throw UsageError("labels: choose the records with --rack, --box or --keys");
    // Positional 0 is the database, so --keys needs a count above 1 and a rack/box selection needs
    // exactly 1. For example, "labels db --keys" gives byKeys true and a count of 1, so the two
    // sides are equal and it fails. "labels db --rack 3 K1" gives false and false, which is also
    // equal and is refused as too many arguments.
    if (byKeys == (arguments.positionalCount() == 1))
        throw UsageError(byKeys ? "labels: --keys wants at least one key"
                                : "labels: too many arguments (keys follow --keys)");
    std::vector<std::string> keys;
    for (std::size_t at = 1; at < arguments.positionalCount(); ++at)
        keys.push_back(arguments.positional(at));

    // The store is closed once the records are read, before any PDF is written or sent.
    std::unique_ptr<Store> store = openStore(arguments.positional(0), false);
    const LabelColumns columns = labelColumns(*store);
    std::vector<print::LabelRecord> records = byKeys
                                                  ? readLabelsByKey(*store, columns, keys)
                                                  : readLabelsByPlace(*store, columns, rack, box);
    store->close();
    // The job takes ownership of the records. Its pages() count depends on the chosen stock and
    // feeds the message given to deliver.
    const print::LabelJob job(*stock, std::move(records));
    deliver(
        target, "labels",
        counted(job.records().size(), "label", "labels") + " on " +
            counted(static_cast<std::size_t>(job.pages()), "page", "pages") + " of " + stock->name,
        [&job](const std::string& path) { print::writeLabelsPdf(job, path); }, out);
}

} // namespace

void labelsCommand(const Words& args, std::ostream& out) {
    Arguments arguments("labels", withLongOutput(args),
                        {"--rack", "--box", "--stock", "--output", "--printer"},
                        {"--keys", "--list-stock", "--list-printers"}, 0, SIZE_MAX);
    const bool listing = arguments.flag("--list-stock") || arguments.flag("--list-printers");
    try {
        if (listing) {
            // args holds only the flag itself here, so any other word fails, and so does giving
            // both listing flags at once.
            if (args.size() != 1)
                throw UsageError("labels: --list-stock and --list-printers go alone");
            if (arguments.flag("--list-stock"))
                listStock(out);
            else
                listPrinters(out);
            return;
        }
        // Outside a listing, the database path is required before printLabels reads positional 0.
        if (arguments.positionalCount() == 0)
            throw UsageError("labels: missing argument");
        printLabels(arguments, out);
    } catch (const print::PrintError& e) {
        throw ToolError(std::string("labels: ") + e.what());
    }
}

void boxSheetCommand(const Words& args, std::ostream& out) {
    // The three positionals are the database, the rack and the box. targetOf runs before the try,
    // so a refused target fails before the store is opened.
    Arguments arguments("box-sheet", withLongOutput(args), {"--output", "--printer"}, {}, 3, 3);
    const Target target = targetOf("box-sheet", arguments);
    try {
        std::unique_ptr<Store> store = openStore(arguments.positional(0), false);
        const LabelColumns columns = labelColumns(*store);
        // The sheet carries print::printedToday(), and its rack and box strings name both the
        // print job and the message.
        const print::BoxSheet sheet = readBoxSheet(*store, columns, arguments.positional(1),
                                                   arguments.positional(2), print::printedToday());
        store->close();
        deliver(
            target, "box " + sheet.rack + "/" + sheet.box,
            "the sheet of box " + sheet.rack + "/" + sheet.box + " (" +
                counted(sheet.records.size(), "record", "records") + ")",
            [&sheet](const std::string& path) { print::writeBoxSheetsPdf({sheet}, path); }, out);
    } catch (const print::PrintError& e) {
        throw ToolError(std::string("box-sheet: ") + e.what());
    }
}

} // namespace rackbook
