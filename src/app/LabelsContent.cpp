// The labels window's content: labels or box sheets, their pages, their PDF
// and their print job.
#include "app/LabelsContent.h"

#include "PrintError.h"
#include "Printers.h"

namespace print = rackbook::print;

namespace {

// Only a count of exactly 1 takes the singular: 1 gives "1 label", while 0 and 12 give "0 labels"
// and "12 labels".
std::string counted(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Where page `page` of `sheets` lies: the sheet and its own page.
std::pair<std::size_t, int> sheetPage(const std::vector<print::BoxSheet>& sheets, int page) {
    // Walks the sheets in order and subtracts each sheet's page count until the page falls inside
    // one. For example, with sheets of 2 and 3 pages, page 3 is not below 2, so it becomes page 1
    // and is found in the second sheet, giving {1, 1}.
    for (std::size_t at = 0; at < sheets.size(); ++at) {
        const int count = print::sheetPages(sheets[at]);
        if (page < count)
            return {at, page};
        page -= count;
    }
    // A page past the last sheet gives the index sheets.size(), which drawPage takes as nothing to
    // draw.
    return {sheets.size(), 0};
}

} // namespace

// Copies each line's key, describing text and date into a LabelRecord. The job is built once
// behind a shared pointer to const, so copies of this content share one job. A set job_ is what
// every other method tests to choose labels over box sheets.
LabelsContent LabelsContent::labels(const print::LabelStock& stock,
                                    const std::vector<LabelLine>& lines) {
    std::vector<print::LabelRecord> records;
    records.reserve(lines.size());
    for (const LabelLine& line : lines)
        records.push_back(print::LabelRecord{line.key, line.describing, line.date});
    LabelsContent content;
    content.job_ = std::make_shared<const print::LabelJob>(stock, std::move(records));
    return content;
}

// Each box becomes one BoxSheet carrying its rack, box, grid and records, all dated `printed`.
// job_ stays empty, which marks the content as box sheets.
LabelsContent LabelsContent::sheets(const std::vector<BoxSheetRead>& boxes,
                                    const std::string& printed) {
    if (boxes.empty())
        throw print::PrintError("there is no box to print a sheet of");
    LabelsContent content;
    for (const BoxSheetRead& box : boxes) {
        print::BoxSheet sheet{box.rack, box.box, box.grid, {}, printed};
        for (const SheetLine& line : box.records)
            sheet.records.push_back(print::SheetRecord{line.key, line.position, line.describing});
        content.sheets_.push_back(std::move(sheet));
    }
    return content;
}

// For box sheets the count is the sum of every sheet's pages, the same sums sheetPage walks
// through, so every page below this count maps to a sheet.
int LabelsContent::pages() const {
    if (job_)
        return job_->pages();
    int count = 0;
    for (const print::BoxSheet& sheet : sheets_)
        count += print::sheetPages(sheet);
    return count;
}

// Every box sheet has the print library's one fixed sheet size; only label stocks differ in size.
double LabelsContent::pageWidth() const {
    return job_ ? job_->stock().pageWidth : print::kSheetWidth;
}

double LabelsContent::pageHeight() const {
    return job_ ? job_->stock().pageHeight : print::kSheetHeight;
}

// The preview flag reaches only the label job; box sheets are drawn the same on screen and on
// paper.
void LabelsContent::drawPage(cairo_t* cr, int page, bool preview) const {
    if (job_) {
        job_->drawPage(cr, page, preview);
        return;
    }
    const auto [sheet, own] = sheetPage(sheets_, page);
    if (sheet < sheets_.size())
        print::drawBoxSheet(cr, sheets_[sheet], own);
}

// With several sheets only the rack of the first sheet is named, as in "the sheets of 4 boxes of
// rack 2".
std::string LabelsContent::description() const {
    if (job_)
        return counted(job_->records().size(), "label", "labels") + " on " +
               counted(static_cast<std::size_t>(job_->pages()), "page", "pages") + " of " +
               job_->stock().name;
    if (sheets_.size() == 1)
        return "the sheet of box " + sheets_.front().rack + "/" + sheets_.front().box;
    return "the sheets of " + counted(sheets_.size(), "box", "boxes") + " of rack " +
           sheets_.front().rack;
}

void LabelsContent::writePdf(const std::string& path, print::Existing existing) const {
    if (job_)
        print::writeLabelsPdf(*job_, path, existing);
    else
        print::writeBoxSheetsPdf(sheets_, path, existing);
}

// The print library hands the lambda the path where the PDF must be written before it is sent.
// Writing with Refuse never replaces a file already at that path. The lambda holds `this`, so the
// content must stay alive for the whole call.
int LabelsContent::print(const std::string& printer, const std::string& title) const {
    return print::printWrittenPdf(printer, title, [this](const std::string& pdfPath) {
        writePdf(pdfPath, print::Existing::Refuse);
    });
}
