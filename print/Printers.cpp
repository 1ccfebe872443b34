// Printers through CUPS; see Printers.h.
#include "Printers.h"

#include "PrintError.h"

#include <cups/cups.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace rackbook::print {

namespace {

// The destinations cupsGetDests2 lists, freed with them.
class DestinationList {
public:
    // CUPS_HTTP_DEFAULT uses the server from CUPS's own settings. The count is 0 when there is no
    // destination or no answer. The list is freed with the object.
    DestinationList() { count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_); }
    ~DestinationList() { cupsFreeDests(count_, dests_); }
    DestinationList(const DestinationList&) = delete;
    DestinationList& operator=(const DestinationList&) = delete;

    int count() const { return count_; }
    const cups_dest_t& at(int index) const { return dests_[index]; }

private:
    cups_dest_t* dests_ = nullptr;
    int count_ = 0;
};

// A folder of its own for the PDF of a print job, removed with the file.
class SpoolFolder {
public:
    // TMPDIR is used only when it is set and not empty. mkdtemp replaces the Xs. On failure the
    // message names the parent folder, cut at the last '/': "/tmp/rackbook-print.XXXXXX" gives
    // "/tmp".
    SpoolFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/rackbook-print.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw PrintError("cannot make a temporary folder for the print job in " +
                             pattern.substr(0, pattern.rfind('/')));
        path_ = pattern;
    }
    // The file is removed first, because rmdir only removes an empty folder.
    ~SpoolFolder() {
        std::remove(file().c_str());
        ::rmdir(path_.c_str());
    }
    SpoolFolder(const SpoolFolder&) = delete;
    SpoolFolder& operator=(const SpoolFolder&) = delete;

    // The folder is unique, so a fixed file name cannot collide.
    std::string file() const { return path_ + "/job.pdf"; }

private:
    std::string path_;
};

// Instances are told apart by a slash, as in "name/instance", the same form printPdf matches
// against.
std::string nameOf(const cups_dest_t& dest) {
    return dest.instance ? std::string(dest.name) + "/" + dest.instance : std::string(dest.name);
}

} // namespace

std::vector<Destination> listDestinations() {
    const DestinationList list;
    std::vector<Destination> destinations;
    for (int index = 0; index < list.count(); ++index) {
        const cups_dest_t& dest = list.at(index);
        const char* info = cupsGetOption("printer-info", dest.num_options, dest.options);
        destinations.push_back(Destination{nameOf(dest), info ? info : "", dest.is_default != 0});
    }
    return destinations;
}

// The lookup goes by nameOf, so an instance is found with its own saved options. These are copied
// before document-format is added, so cupsAddOption sets that option to PDF even when the
// destination names another format. The options are freed before a refusal is thrown.
int printPdf(const std::string& printer, const std::string& pdfPath, const std::string& title) {
    const DestinationList list;
    const cups_dest_t* found = nullptr;
    for (int index = 0; index < list.count() && !found; ++index)
        if (nameOf(list.at(index)) == printer)
            found = &list.at(index);
    if (!found)
        throw PrintError(
            "no printer \"" + printer + "\"" +
            (list.count() == 0 ? ": CUPS offers no printer at all" : ": CUPS does not offer it"));
    cups_option_t* options = nullptr;
    int count = 0;
    for (int index = 0; index < found->num_options; ++index)
        count =
            cupsAddOption(found->options[index].name, found->options[index].value, count, &options);
    count = cupsAddOption("document-format", "application/pdf", count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, found->name, pdfPath.c_str(), title.c_str(),
                                   count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        throw PrintError("printer \"" + printer + "\" refused the job: " + cupsLastErrorString());
    return job;
}

// The spool folder outlives the call to printPdf and is removed when this function returns or
// throws, after the job has been handed to CUPS.
int printWrittenPdf(const std::string& printer, const std::string& title,
                    const std::function<void(const std::string& pdfPath)>& write) {
    const SpoolFolder spool;
    write(spool.file());
    return printPdf(printer, spool.file(), title);
}

} // namespace rackbook::print
