// Labels drawn with cairo; see Labels.h.
#include "Labels.h"

#include "LabelLayout.h"
#include "PdfFile.h"
#include "PrintError.h"

#include <algorithm>

namespace rackbook::print {

namespace {

// Text sizes on a label, in millimetres: 4 points at least (3 on a dot),
// 10 at most for the key and 8 for the lines under it.
constexpr double kLeastTextSize = 4 / kPointsPerMillimetre;
// Used only for the key on a circle, the one line a dot's text box holds.
constexpr double kLeastDotTextSize = 3 / kPointsPerMillimetre;
constexpr double kLargestTextSize = 10 / kPointsPerMillimetre;

} // namespace

// The checks run in order (empty, control character, UTF-8), so a key with both a control byte and
// broken UTF-8 is reported for the control byte. drawableText puts the key into the message with
// those bytes replaced. The empty text means the key can be used.
std::string keyProblem(const std::string& key) {
    if (key.empty())
        return "an empty key";
    const std::string control = firstControl(key);
    if (!control.empty())
        return "the key \"" + drawableText(key) + "\" holds the control character " + control;
    if (!validUtf8(key))
        return "the key \"" + drawableText(key) + "\" is not UTF-8 text";
    return "";
}

// The order matters: an empty list is refused before the stock is checked, and the stock before
// any key. codes_ is filled in the same order as records_, so drawLabel finds a record's sized
// code at the record's own index.
LabelJob::LabelJob(const LabelStock& stock, std::vector<LabelRecord> records)
    : stock_(stock), records_(std::move(records)) {
    if (records_.empty())
        throw PrintError("nothing to print: no record was chosen");
    const std::string problem = stockProblem(stock_);
    if (!problem.empty())
        throw PrintError("the label stock \"" + stock_.name + "\" is unusable: " + problem);
    codes_.reserve(records_.size());
    for (const LabelRecord& record : records_) {
        const std::string why = keyProblem(record.key);
        if (!why.empty())
            throw PrintError("no label for " + why);
        codes_.push_back(sizeCode(record.key, stock_));
    }
}

int LabelJob::pages() const {
    return pageCount(stock_, records_.size());
}

// save/restore keeps the white source and every later state change away from the caller's context.
// The page is painted white first, so a preview shows the paper even where no label is drawn.
void LabelJob::drawPage(cairo_t* cr, int page, bool outlines) const {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, stock_.pageWidth, stock_.pageHeight);
    cairo_fill(cr);
    // For example, 65 labels per page and page 2 give records 130 up to (not including) 195, or
    // fewer on the last page. A roll has one label per page, so page n draws record n. A page past
    // the end draws nothing but white.
    const std::size_t perPage = static_cast<std::size_t>(stock_.labelsPerPage());
    const std::size_t first = static_cast<std::size_t>(page) * perPage;
    const std::size_t last = std::min(records_.size(), first + perPage);
    for (std::size_t index = first; index < last; ++index)
        drawLabel(cr, index, labelBox(stock_, static_cast<int>(index - first)), outlines);
    cairo_restore(cr);
}

// Draws onto the label box the grey outline (when asked), then the code, then the text lines.
void LabelJob::drawLabel(cairo_t* cr, std::size_t index, const Box& label, bool outlines) const {
    const LabelRecord& record = records_[index];
    const SizedCode& code = codes_[index];
    if (outlines) {
        cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
        cairo_set_line_width(cr, 0.1);
        // A circle's outline is centred in its box, with half its width as radius.
        if (stock_.shape == LabelShape::Circle)
            cairo_arc(cr, label.x + label.width / 2, label.y + label.height / 2, label.width / 2, 0,
                      2 * 3.141592653589793);
        else
            cairo_rectangle(cr, label.x, label.y, label.width, label.height);
        cairo_stroke(cr);
    }
    const LabelParts parts = labelParts(stock_, label, code.side());
    drawCode(cr, code, parts.code);
    // Black is set again because drawCode restores the caller's source, which may still be the
    // outline's grey.
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (stock_.shape == LabelShape::Circle) {
        drawFitted(cr, record.key, parts.text, kLargestTextSize, kLeastDotTextSize, Weight::Bold,
                   true);
        return;
    }
    std::vector<std::pair<const std::string*, Weight>> lines = {{&record.key, Weight::Bold}};
    for (const std::string* text : {&record.strain, &record.date})
        if (!text->empty())
            lines.emplace_back(text, Weight::Normal);
    const double share = parts.text.height / static_cast<double>(lines.size());
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const Box box{parts.text.x, parts.text.y + share * static_cast<double>(line),
                      parts.text.width, share};
        // The key may grow to 10 points and the others to 8, but never past their share: 10 points
        // is about 3.5 mm, so a 3 mm share caps the key at 3 mm.
        const double largest = line == 0 ? kLargestTextSize : kLargestTextSize * 0.8;
        drawFitted(cr, *lines[line].first, box, std::min(largest, share), kLeastTextSize,
                   lines[line].second, false);
    }
}

// Each run of dark modules in a row becomes one rectangle. For example, dark columns 2 to 4 give
// one rectangle at x + 2 modules, 3 modules wide. All rectangles are filled at once, and
// antialiasing is off so module edges stay crisp and do not turn grey.
void drawCode(cairo_t* cr, const SizedCode& code, const Box& area) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const ModuleMatrix& matrix = code.matrix;
    for (int row = 0; row < matrix.rows(); ++row) {
        int column = 0;
        while (column < matrix.columns()) {
            if (!matrix.dark(row, column)) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < matrix.columns() && matrix.dark(row, column))
                ++column;
            cairo_rectangle(cr, area.x + start * code.module, area.y + row * code.module,
                            (column - start) * code.module, code.module);
        }
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

// drawPage is called without outlines, so the PDF carries no label edges.
void writeLabelsPdf(const LabelJob& job, const std::string& path, Existing existing) {
    writePdf(
        path, job.stock().pageWidth, job.stock().pageHeight, job.pages(),
        [&job](cairo_t* cr, int page) { job.drawPage(cr, page); }, existing);
}

} // namespace rackbook::print
