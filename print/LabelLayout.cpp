// The geometry of labels on a page; see LabelLayout.h.
#include "LabelLayout.h"

#include <cmath>

namespace rackbook::print {

namespace {

// The light space between a label's edge, its code and its text.
constexpr double kPadding = 1.0;

// The code area is a square of stock.codeSide at the label's left, centred down the label. The
// actual code, no larger, is centred in it and snapped to the printer's dots so its module edges
// fall on dots.
LabelParts rectangleParts(const LabelStock& stock, const Box& label, double codeSide) {
    const double areaLeft = label.x + kPadding;
    const double areaTop = label.y + (label.height - stock.codeSide) / 2;
    const double inset = (stock.codeSide - codeSide) / 2;
    const Box code{onDotGrid(areaLeft + inset, stock.printerDpi),
                   onDotGrid(areaTop + inset, stock.printerDpi), codeSide, codeSide};
    // The text runs from one padding past the code area to one padding before the face's right
    // edge.
    const double textLeft = areaLeft + stock.codeSide + kPadding;
    const Box text{textLeft, label.y + kPadding / 2,
                   label.x + stock.faceWidth() - kPadding - textLeft, label.height - kPadding};
    return LabelParts{code, text};
}

// A dot: the code sits above the middle, the text in the band below it,
// narrow enough for the circle's chord there.
LabelParts circleParts(const LabelStock& stock, const Box& label, double codeSide) {
    // A round label's width is taken as its diameter.
    const double radius = label.width / 2;
    const double centreX = label.x + radius;
    const double centreY = label.y + radius;
    // The code area sits a fifth of the radius above centred, which leaves room below it for the
    // text.
    const double codeTop = centreY - stock.codeSide / 2 - 0.2 * radius;
    const Box code{onDotGrid(centreX - codeSide / 2, stock.printerDpi),
                   onDotGrid(codeTop + (stock.codeSide - codeSide) / 2, stock.printerDpi), codeSide,
                   codeSide};
    const double textTop = codeTop + stock.codeSide + 0.1;
    const double textBottom = centreY + 0.74 * radius;
    const double below = textBottom - centreY;
    // For a band reaching further below the centre than above it, the chord is narrowest at its
    // bottom edge, so measuring there keeps the whole band inside the circle. Example: radius 10
    // gives below = 7.4 and a chord of 2 × 6.73 − 1 ≈ 12.45 mm.
    const double chord = 2 * std::sqrt(radius * radius - below * below) - 0.1 * radius;
    return LabelParts{code, Box{centreX - chord / 2, textTop, chord, textBottom - textTop}};
}

} // namespace

int pageCount(const LabelStock& stock, std::size_t count) {
    const std::size_t perPage = static_cast<std::size_t>(stock.labelsPerPage());
    // This is ceiling division: 25 labels at 24 per page take 2 pages, and 0 labels take 0.
    return static_cast<int>((count + perPage - 1) / perPage);
}

Box labelBox(const LabelStock& stock, int slot) {
    // Slots are numbered row by row from the top left: with 4 columns, slot 5 is row 1, column 1.
    const int row = slot / stock.columns;
    const int column = slot % stock.columns;
    return Box{stock.marginLeft + column * (stock.labelWidth + stock.gapX),
               stock.marginTop + row * (stock.labelHeight + stock.gapY), stock.labelWidth,
               stock.labelHeight};
}

LabelParts labelParts(const LabelStock& stock, const Box& label, double codeSide) {
    return stock.shape == LabelShape::Circle ? circleParts(stock, label, codeSide)
                                             : rectangleParts(stock, label, codeSide);
}

double onDotGrid(double value, int dpi) {
    // One dot in millimetres is 0.0847 at 300 dpi. A value is rounded to the nearest dot: 10 mm is
    // 118.11 dots, which becomes 118 dots, or 9.99 mm.
    const double dot = 25.4 / dpi;
    return std::round(value / dot) * dot;
}

} // namespace rackbook::print
