// Where labels and their parts lie on a page of a label stock: the n-th
// label of a page, the square of its code and the box of its text lines.
// Pure geometry in millimetres, the page's top left corner at the origin.
#pragma once

#include "Cairo.h"
#include "Stock.h"

#include <cstddef>

namespace rackbook::print {

// The pages `count` labels take on `stock`.
int pageCount(const LabelStock& stock, std::size_t count);

// The label at `slot` (0 the top left, row by row) of a page.
Box labelBox(const LabelStock& stock, int slot);

// The parts of a label at `label`: the square its code is printed in (of
// side `codeSide`, which sizeCode gives and the stock's code area holds),
// and the box of its text.  A rectangle puts the code at the left of its
// face and the text to the right of it; a dot puts the code in its upper
// middle and one line of text below it.
struct LabelParts {
    Box code;
    Box text;
};
LabelParts labelParts(const LabelStock& stock, const Box& label, double codeSide);

// `value` mm moved to the nearest dot of a printer of `dpi`.
double onDotGrid(double value, int dpi);

} // namespace rackbook::print
