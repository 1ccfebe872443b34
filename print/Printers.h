// Printers through CUPS: the destinations the user may choose, and a PDF
// file sent to one of them as a job.  The server is the one CUPS's own
// settings name (CUPS_SERVER, ~/.cups/client.conf, /etc/cups/client.conf).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rackbook::print {

struct Destination {
    std::string name; // as CUPS knows it; an instance as "name/instance"
    std::string info; // the printer's description, may be empty
    bool isDefault = false;
};

// Every destination CUPS offers, the default among them marked; empty when
// there is none or no CUPS server answers.
std::vector<Destination> listDestinations();

// Sends the PDF file `pdfPath` to `printer` as a job named `title`.  Returns
// the job's id; throws PrintError naming the printer with CUPS's reason.
int printPdf(const std::string& printer, const std::string& pdfPath, const std::string& title);

// Has `write` write a PDF to a path in a temporary folder of its own (under
// $TMPDIR, else /tmp), sends that file to `printer` as printPdf does and
// removes file and folder, whatever happened.  Returns the job's id; throws
// PrintError when the folder cannot be made, and whatever `write` throws.
int printWrittenPdf(const std::string& printer, const std::string& title,
                    const std::function<void(const std::string& pdfPath)>& write);

} // namespace rackbook::print
