// The label stock presets; see Stock.h.
#include "Stock.h"

#include "PrintError.h"

#include <cmath>
#include <cstdio>

namespace rackbook::print {

namespace {

// Millimetres per inch.
constexpr double kInch = 25.4;

// The page is the label itself, with one column and one row by default, so a roll prints one label
// per page.
LabelStock rollStock(std::string name, std::string description, double width, double height,
                     double wrap, double code, int dpi) {
    LabelStock stock;
    stock.name = std::move(name);
    stock.description = std::move(description);
    stock.pageWidth = stock.labelWidth = width;
    stock.pageHeight = stock.labelHeight = height;
    stock.wrapWidth = wrap;
    stock.codeSide = code;
    stock.printerDpi = dpi;
    stock.roll = true;
    return stock;
}

// gapY stays 0, so rows touch. Every sheet is taken to be printed at 300 dpi.
LabelStock sheetStock(std::string name, std::string description, double pageWidth,
                      double pageHeight, int columns, int rows, double width, double height,
                      double marginLeft, double marginTop, double gapX, double code) {
    LabelStock stock;
    stock.name = std::move(name);
    stock.description = std::move(description);
    stock.pageWidth = pageWidth;
    stock.pageHeight = pageHeight;
    stock.columns = columns;
    stock.rows = rows;
    stock.labelWidth = width;
    stock.labelHeight = height;
    stock.marginLeft = marginLeft;
    stock.marginTop = marginTop;
    stock.gapX = gapX;
    stock.codeSide = code;
    stock.printerDpi = 300; // office laser printers print 300 dpi and finer
    return stock;
}

// The 12 mm page with 1 mm margins centres the 10 mm circle: (12 - 10) / 2 = 1.
LabelStock tubeDots() {
    LabelStock stock =
        rollStock("tube-dot-10", "tube-top dots on a roll, 10 mm circles", 12, 12, 0, 5.2, 300);
    stock.marginLeft = stock.marginTop = 1;
    stock.labelWidth = stock.labelHeight = 10;
    stock.shape = LabelShape::Circle;
    return stock;
}

// Rounds to hundredths, and %g drops trailing zeros: 8.5 inches gives "215.9" and 38.1 gives
// "38.1".
std::string millimetres(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::round(value * 100) / 100);
    return text;
}

} // namespace

// Built once, on the first call, so the references findStock returns stay valid for the program's
// life.
const std::vector<LabelStock>& labelStocks() {
    static const std::vector<LabelStock> stocks = {
        rollStock("cryo-roll-25x13",
                  "cryo-tube labels on a roll, 25 x 13 mm with a 12 mm clear wrap-around strip", 37,
                  13, 12, 9, 300),
        tubeDots(),
        sheetStock("a4-sheet-65", "A4 sheet of 65 labels, 38.1 x 21.2 mm (5 across, 13 down)", 210,
                   297, 5, 13, 38.1, 21.2, 4.65, 10.7, 2.5, 14),
        sheetStock("letter-sheet-80",
                   "US letter sheet of 80 labels, 1.75 x 0.5 in (4 across, 20 down)", 8.5 * kInch,
                   11 * kInch, 4, 20, 1.75 * kInch, 0.5 * kInch, 0.3 * kInch, 0.5 * kInch,
                   0.3 * kInch, 10),
        rollStock("thermal-50x25", "thermal-printer roll, 50 x 25 mm labels", 50, 25, 0, 18, 203),
    };
    return stocks;
}

// Names are compared exactly. The error lists every preset in order, for example "known:
// cryo-roll-25x13, tube-dot-10, ...".
const LabelStock& findStock(const std::string& name) {
    std::string known;
    for (const LabelStock& stock : labelStocks()) {
        if (stock.name == name)
            return stock;
        known += (known.empty() ? "" : ", ") + stock.name;
    }
    throw PrintError("unknown label stock \"" + name + "\" (known: " + known + ")");
}

std::string stockLine(const LabelStock& stock) {
    std::string line = stock.name + "  " + stock.description + "; ";
    line += stock.roll ? "roll, one label per page"
                       : std::to_string(stock.labelsPerPage()) + " labels per page";
    line += ", page " + millimetres(stock.pageWidth) + " x " + millimetres(stock.pageHeight) +
            " mm, code " + millimetres(stock.codeSide) + " mm at " +
            std::to_string(stock.printerDpi) + " dpi";
    return line;
}

std::string stockProblem(const LabelStock& stock) {
    const double right =
        stock.marginLeft + stock.columns * stock.labelWidth + (stock.columns - 1) * stock.gapX;
    const double bottom =
        stock.marginTop + stock.rows * stock.labelHeight + (stock.rows - 1) * stock.gapY;
    if (stock.columns < 1 || stock.rows < 1)
        return "no label on a page";
    if (right > stock.pageWidth + 1e-9 || bottom > stock.pageHeight + 1e-9)
        return "the labels reach beyond the page";
    if (stock.codeSide > stock.faceWidth() || stock.codeSide > stock.labelHeight)
        return "the code is larger than the label's face";
    if (stock.printerDpi < 100)
        return "no printer resolution";
    return "";
}

} // namespace rackbook::print
