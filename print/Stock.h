// Label stock: the sheets and rolls of labels that labs print on, each with
// its page, margins, grid of labels and the room its code has.  All lengths
// are millimetres.  A roll is printed one label per page, the page being the
// label itself, as label printers take it.
#pragma once

#include <string>
#include <vector>

namespace rackbook::print {

enum class LabelShape {
    Rectangle,
    Circle, // a dot for the top of a tube: labelWidth is its diameter
};

struct LabelStock {
    std::string name;        // the name the tool and the window know it by
    std::string description; // what a user recognises it as
    double pageWidth = 0;
    double pageHeight = 0;
    double marginLeft = 0; // to the first label's left edge
    double marginTop = 0;  // to the first label's top edge
    int columns = 1;       // labels across a page
    int rows = 1;          // labels down a page
    double labelWidth = 0; // with the wrap-around strip, when there is one
    double labelHeight = 0;
    double gapX = 0; // between neighbouring labels
    double gapY = 0;
    LabelShape shape = LabelShape::Rectangle;
    // A clear strip at the label's right end that wraps around the tube over
    // the print; nothing is printed on it.
    double wrapWidth = 0;
    // The side of the square the code may take, its quiet zone included.
    double codeSide = 0;
    // The resolution of the printers this stock is printed on, in dots per
    // inch: a code's modules are whole dots of it.
    int printerDpi = 300;
    bool roll = false;

    int labelsPerPage() const { return columns * rows; }
    // The part of a label that carries print (its width less the wrap).
    double faceWidth() const { return labelWidth - wrapWidth; }
};

// Every preset, in the order they are listed.
const std::vector<LabelStock>& labelStocks();

// The preset named `name` (compared exactly); throws PrintError naming the
// known ones when there is none.
const LabelStock& findStock(const std::string& name);

// One line describing `stock`, its name first: what --list-stock prints.
std::string stockLine(const LabelStock& stock);

// Why `stock` cannot be printed (labels beyond the page, a code larger than
// the face, ...), or the empty text.
std::string stockProblem(const LabelStock& stock);

} // namespace rackbook::print
