// A box's sheet drawn with cairo; see BoxSheet.h.
#include "BoxSheet.h"

#include "BoxMap.h"
#include "Cairo.h"
#include "PdfFile.h"
#include "PrintError.h"

#include <algorithm>
#include <ctime>

namespace rackbook::print {

namespace {

// All lengths here are millimetres, the unit the sheet is drawn in.
constexpr double kMargin = 12;
constexpr double kGridTop = 34;
constexpr double kHeaderHeight = 6;    // the column numbers
constexpr double kRowHeaderWidth = 10; // the row names
constexpr double kLargestCell = 30;
constexpr double kListLine = 4.5;
constexpr double kListSize = 3.2;
constexpr double kLeastSize = 1.5; // about 4 points
constexpr double kPageBottom = kSheetHeight - kMargin;

// The lines listed under the grid: places two records claim, then the
// records outside it.
std::vector<std::string> listedLines(const BoxSheet& sheet, const grids::BoxMap& map) {
    std::vector<std::string> lines;
    // Each clash line lists the keys of every record at that cell, in the order map.at gives them.
    for (const grids::Cell& cell : map.clashes()) {
        std::string line = "Two or more records at " + grids::positionText(cell, sheet.grid) + ":";
        for (std::size_t record : map.at(cell))
            line += " " + sheet.records[record].key;
        lines.push_back(line);
    }
    // The heading is written only when at least one record lies outside the grid.
    if (!map.outside().empty())
        lines.push_back("Outside the grid:");
    for (std::size_t index : map.outside()) {
        const SheetRecord& record = sheet.records[index];
        // The position is shown in quotes, so an empty position or stray spaces can be seen on the
        // sheet.
        lines.push_back("    \"" + record.position + "\"  " + record.key +
                        (record.describing.empty() ? "" : "  " + record.describing));
    }
    return lines;
}

// The map is built from the positions in record order, so every index it returns (at, clashes,
// outside) indexes sheet.records.
grids::BoxMap mapOf(const BoxSheet& sheet) {
    std::vector<std::string> positions;
    positions.reserve(sheet.records.size());
    for (const SheetRecord& record : sheet.records)
        positions.push_back(record.position);
    return grids::BoxMap(sheet.grid, positions);
}

// Where the grid and the list go on the first page.
struct Layout {
    double cellWidth = 0;
    double cellHeight = 0;
    double listTop = 0;         // the first listed line's top on the first page
    std::size_t firstLines = 0; // listed lines the first page holds
    std::size_t laterLines = 0; // and each page after it
};

Layout layoutOf(const BoxSheet& sheet, std::size_t listed) {
    Layout layout;
    const double width = kSheetWidth - 2 * kMargin - kRowHeaderWidth;
    // The list needs its lines plus one spacer line, but at most 12 lines are reserved. A long
    // list therefore does not shrink the grid further and runs onto later pages. Example: 3 lines
    // reserve 4 × 4.5 = 18 mm, and 40 lines reserve 54 mm.
    const double reserved = listed == 0 ? 0 : std::min<double>(listed + 1, 12) * kListLine;
    const double height = kPageBottom - kGridTop - kHeaderHeight - reserved;
    layout.cellWidth = std::min(kLargestCell, width / sheet.grid.columns);
    // A cell is never taller than it is wide. Example: 12 columns and 8 rows with no list give a
    // width of (210 − 24 − 10) / 12 ≈ 14.67 and a height of 245 / 8 ≈ 30.6, so the cells are 14.67
    // mm square.
    layout.cellHeight = std::min({kLargestCell, height / sheet.grid.rows, layout.cellWidth});
    layout.listTop = kGridTop + kHeaderHeight + layout.cellHeight * sheet.grid.rows + kListLine;
    // The list starts one line below the grid. The cast rounds the count of lines that fit down,
    // and max keeps a grid that reaches the bottom at zero lines.
    layout.firstLines =
        static_cast<std::size_t>(std::max(0.0, (kPageBottom - layout.listTop) / kListLine));
    // A later page starts its list at kGridTop: (285 − 34) / 4.5 ≈ 55.8 gives 55 lines.
    layout.laterLines = static_cast<std::size_t>((kPageBottom - kGridTop) / kListLine);
    return layout;
}

// With number numbering, a row is named by the number of its first place: in a grid of 10 columns,
// row 2 (from 0) is "21". Otherwise rows are lettered A, B, ….
std::string rowName(const grids::Grid& grid, int row) {
    return grid.numbering == grids::Numbering::Numbers
               ? std::to_string(row * grid.columns + 1)
               : std::string(1, static_cast<char>('A' + row));
}

void drawTitle(cairo_t* cr, const BoxSheet& sheet, const grids::BoxMap& map, bool continued) {
    const double width = kSheetWidth - 2 * kMargin;
    drawFitted(cr, "Rack " + sheet.rack + ", box " + sheet.box + (continued ? " (continued)" : ""),
               Box{kMargin, kMargin, width, 10}, 7, 3, Weight::Bold, false);
    drawFitted(cr,
               "Printed " + sheet.printed + "   " + grids::gridDescription(sheet.grid) + "   " +
                   std::to_string(map.usedPlaces()) + " of " + std::to_string(sheet.grid.places()) +
                   " places used",
               Box{kMargin, kMargin + 11, width, 6}, 3.5, kLeastSize, Weight::Normal, false);
}

void drawCell(cairo_t* cr, const BoxSheet& sheet, const std::vector<std::size_t>& held,
              const Box& cell) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    // A cell held by more than one record gets a heavier outline, so the clash is visible on the
    // grid itself.
    cairo_set_line_width(cr, held.size() > 1 ? 0.6 : 0.2);
    cairo_rectangle(cr, cell.x, cell.y, cell.width, cell.height);
    cairo_stroke(cr);
    if (held.empty())
        return;
    std::string keys;
    for (std::size_t record : held)
        keys += (keys.empty() ? "" : " + ") + sheet.records[record].key;
    // The padding is 0.8 mm, or a tenth of the cell's width when that is smaller.
    const double pad = std::min(0.8, cell.width / 10);
    const Box inner{cell.x + pad, cell.y + pad, cell.width - 2 * pad, cell.height - 2 * pad};
    // The text is at most 3.5 mm, or a quarter of the inner height, so each half of the cell has
    // room for about two lines.
    const double largest = std::min(3.5, inner.height / 4);
    drawFitted(cr, keys, Box{inner.x, inner.y, inner.width, inner.height / 2}, largest, kLeastSize,
               Weight::Bold, true);
    // Only the first record of a cell shows its describing text; a clash shows every key but only
    // one description.
    drawFitted(cr, sheet.records[held.front()].describing,
               Box{inner.x, inner.y + inner.height / 2, inner.width, inner.height / 2}, largest,
               kLeastSize, Weight::Normal, true);
}

void drawGrid(cairo_t* cr, const BoxSheet& sheet, const grids::BoxMap& map, const Layout& layout) {
    const grids::Grid& grid = sheet.grid;
    const double left = kMargin + kRowHeaderWidth;
    const double top = kGridTop + kHeaderHeight;
    for (int column = 0; column < grid.columns; ++column)
        drawFitted(cr, std::to_string(column + 1),
                   Box{left + column * layout.cellWidth, kGridTop, layout.cellWidth, kHeaderHeight},
                   3.5, kLeastSize, Weight::Bold, true);
    for (int row = 0; row < grid.rows; ++row) {
        const double y = top + row * layout.cellHeight;
        // The row name's box is 1 mm narrower than the header column, leaving a gap before the
        // grid.
        drawFitted(cr, rowName(grid, row), Box{kMargin, y, kRowHeaderWidth - 1, layout.cellHeight},
                   3.5, kLeastSize, Weight::Bold, true);
        // Every cell is outlined, empty ones too, so free places show as empty squares.
        for (int column = 0; column < grid.columns; ++column)
            drawCell(cr, sheet, map.at(grids::Cell{row, column}),
                     Box{left + column * layout.cellWidth, y, layout.cellWidth, layout.cellHeight});
    }
}

void drawListed(cairo_t* cr, const std::vector<std::string>& lines, std::size_t first,
                std::size_t count, double top) {
    const double width = kSheetWidth - 2 * kMargin;
    // The min stops the last page at the end of the list.
    for (std::size_t line = first; line < std::min(lines.size(), first + count); ++line)
        drawFitted(
            cr, lines[line],
            Box{kMargin, top + static_cast<double>(line - first) * kListLine, width, kListLine},
            kListSize, kLeastSize, Weight::Normal, false);
}

} // namespace

int sheetPages(const BoxSheet& sheet) {
    const std::vector<std::string> lines = listedLines(sheet, mapOf(sheet));
    const Layout layout = layoutOf(sheet, lines.size());
    if (lines.size() <= layout.firstLines)
        return 1;
    const std::size_t rest = lines.size() - layout.firstLines;
    // This is ceiling division over the lines the first page cannot hold. Example: 100 lines with
    // 20 on the first page and 55 per later page leave 80, which need 2 more pages, so 3 in all.
    return 1 + static_cast<int>((rest + layout.laterLines - 1) / layout.laterLines);
}

void drawBoxSheet(cairo_t* cr, const BoxSheet& sheet, int page) {
    // The map, lines and layout are recomputed from the sheet exactly as sheetPages does, so every
    // page agrees with the page count.
    const grids::BoxMap map = mapOf(sheet);
    const std::vector<std::string> lines = listedLines(sheet, map);
    const Layout layout = layoutOf(sheet, lines.size());
    // Saving and restoring the state keeps the colour and font changes of this drawing out of the
    // caller's context.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, kSheetWidth, kSheetHeight);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    drawTitle(cr, sheet, map, page > 0);
    if (page == 0) {
        drawGrid(cr, sheet, map, layout);
        drawListed(cr, lines, 0, layout.firstLines, layout.listTop);
    } else {
        drawListed(cr, lines,
                   layout.firstLines + static_cast<std::size_t>(page - 1) * layout.laterLines,
                   layout.laterLines, kGridTop);
    }
    cairo_restore(cr);
}

void writeBoxSheetsPdf(const std::vector<BoxSheet>& sheets, const std::string& path,
                       Existing existing) {
    if (sheets.empty())
        throw PrintError("nothing to print: no box was chosen");
    // The pages of all sheets are flattened into one list, so the PDF numbers them in sequence and
    // each sheet starts on its own page. The callback maps a PDF page back to its sheet and page;
    // the pointers are taken into `sheets`, which is not changed while writing.
    std::vector<std::pair<const BoxSheet*, int>> pages;
    for (const BoxSheet& sheet : sheets)
        for (int page = 0; page < sheetPages(sheet); ++page)
            pages.emplace_back(&sheet, page);
    writePdf(
        path, kSheetWidth, kSheetHeight, static_cast<int>(pages.size()),
        [&pages](cairo_t* cr, int page) {
            drawBoxSheet(cr, *pages[static_cast<std::size_t>(page)].first,
                         pages[static_cast<std::size_t>(page)].second);
        },
        existing);
}

std::string printedToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the POSIX reentrant form and fills `local` rather than a shared buffer.
    localtime_r(&now, &local);
    char text[16];
    // "YYYY-MM-DD" is 10 characters plus the terminator, well within the 16 of `text`.
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

} // namespace rackbook::print
