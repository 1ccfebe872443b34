// Labels for records: each with the DataMatrix code of its key and its
// human-readable lines (key, strain, date), laid out on a label stock and
// drawn with cairo, the same drawing for a PDF and for a window's preview.
#pragma once

#include "Cairo.h"
#include "DataMatrix.h"
#include "PdfFile.h"
#include "Stock.h"

#include <string>
#include <vector>

namespace rackbook::print {

// What one label shows.
struct LabelRecord {
    std::string key;    // the record's key: the code's content, byte for byte
    std::string strain; // its first describing column (may be empty)
    std::string date;   // YYYY-MM-DD, or empty
};

// Why `key` cannot be put in a code (empty, not UTF-8, a control
// character), or the empty text.
std::string keyProblem(const std::string& key);

class LabelJob {
public:
    // Checks every key and sizes its code for `stock`.  Throws PrintError
    // for an empty list, a key keyProblem refuses (naming it), or a key too
    // long for the stock's code (naming the key and the stock).
    LabelJob(const LabelStock& stock, std::vector<LabelRecord> records);

    const LabelStock& stock() const { return stock_; }
    const std::vector<LabelRecord>& records() const { return records_; }
    int pages() const;

    // Draws page `page` (from 0) in millimetres, the page's top left at the
    // origin, on white.  `outlines` draws each label's edge, as a preview
    // shows the stock; a print leaves them out.
    void drawPage(cairo_t* cr, int page, bool outlines = false) const;

private:
    void drawLabel(cairo_t* cr, std::size_t index, const Box& label, bool outlines) const;

    LabelStock stock_;
    std::vector<LabelRecord> records_;
    std::vector<SizedCode> codes_;
};

// Draws the modules of `code` as dark squares from the corner of `area`.
void drawCode(cairo_t* cr, const SizedCode& code, const Box& area);

// Writes every page of `job` to the PDF file `path` (see writePdf).
void writeLabelsPdf(const LabelJob& job, const std::string& path,
                    Existing existing = Existing::Refuse);

} // namespace rackbook::print
