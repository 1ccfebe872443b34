// What the labels window prints, once read: labels for records on a label
// stock, or the sheets of boxes; its pages drawn for the preview, written
// whole to a PDF file, or sent to a CUPS printer as a PDF job.  The drawing
// is the print library's, the same for the preview and the paper.
#pragma once

#include "boxes/LabelData.h"

#include "BoxSheet.h"
#include "Labels.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

class LabelsContent {
public:
    // Labels of `lines` on `stock`.  Throws PrintError as LabelJob does (a
    // key refused, naming it and the stock; no record at all).
    static LabelsContent labels(const rackbook::print::LabelStock& stock,
                                const std::vector<LabelLine>& lines);
    // One sheet for each of `boxes`, dated `printed` (YYYY-MM-DD).  Throws
    // PrintError when there is no box.
    static LabelsContent sheets(const std::vector<BoxSheetRead>& boxes, const std::string& printed);

    int pages() const;
    // The size of every page in millimetres.
    double pageWidth() const;
    double pageHeight() const;
    // Draws page `page` as on paper; the preview also outlines each label.
    void drawPage(cairo_t* cr, int page, bool preview) const;
    // "12 labels on 1 page of thermal-50x25", "the sheet of box 1/3".
    std::string description() const;

    // Writes every page to the PDF file `path` (PdfFile's whole-or-nothing
    // writing); throws PrintError naming the file and the reason.
    void writePdf(const std::string& path, rackbook::print::Existing existing) const;
    // Sends the pages to `printer` as one job named `title`, through a PDF
    // in a temporary folder of its own that is removed afterwards.  Returns
    // the job's id; throws PrintError with CUPS's reason.
    int print(const std::string& printer, const std::string& title) const;

private:
    std::shared_ptr<const rackbook::print::LabelJob> job_; // labels, or
    std::vector<rackbook::print::BoxSheet> sheets_;        // box sheets
};
