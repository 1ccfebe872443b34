// The sheet of a box: one A4 page with a title (rack, box, the date it was
// printed), the box's grid with its row letters (or first numbers) and
// column numbers as the box map names them, each taken place with its
// record's key and first describing column, free places empty, and under
// the grid the records whose position lies outside it.  Drawn with cairo,
// the same drawing for a PDF and for a preview.
#pragma once

#include "BoxGrid.h"
#include "PdfFile.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace rackbook::print {

struct SheetRecord {
    std::string key;
    std::string position;
    std::string describing; // the first describing column (may be empty)
};

struct BoxSheet {
    std::string rack;
    std::string box;
    grids::Grid grid;
    std::vector<SheetRecord> records; // in the order the database keeps them
    std::string printed;              // the date printed, YYYY-MM-DD
};

// Today's date in the local time, YYYY-MM-DD: the date a sheet is printed.
std::string printedToday();

// The page of a box sheet, in millimetres (A4 portrait).
constexpr double kSheetWidth = 210;
constexpr double kSheetHeight = 297;

// The pages `sheet` takes: one, and more when the records outside the grid
// run past the first.
int sheetPages(const BoxSheet& sheet);

// Draws page `page` (from 0) of `sheet` in millimetres on white.
void drawBoxSheet(cairo_t* cr, const BoxSheet& sheet, int page);

// Writes the sheets of `sheets`, each from a new page, to the PDF file
// `path` (see writePdf).  Throws PrintError when `sheets` is empty.
void writeBoxSheetsPdf(const std::vector<BoxSheet>& sheets, const std::string& path,
                       Existing existing = Existing::Refuse);

} // namespace rackbook::print
