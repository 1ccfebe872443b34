// DataMatrix codes for labels: a key encoded by libzint as its UTF-8 bytes
// exactly (no character set conversion, no ECI), and the size the code is
// printed at.  Scanners read a module that spans at least kMinDotsPerModule
// printer dots; a module is always a whole number of dots, so that its
// edges fall on the printer's dot grid.
#pragma once

#include "Stock.h"

#include <string>
#include <vector>

namespace rackbook::print {

// The least printer dots a module may span: 3 dots are 0.254 mm at 300 dpi
// and 0.375 mm at 203 dpi, what tube scanners and phone cameras read.
constexpr int kMinDotsPerModule = 3;
// The light margin a code keeps on every side, in modules.
constexpr int kQuietModules = 1;

// The modules of a code, row by row, true for a dark one.
class ModuleMatrix {
public:
    ModuleMatrix(int rows, int columns, std::vector<bool> dark);
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    bool dark(int row, int column) const {
        return dark_[static_cast<std::size_t>(row * columns_ + column)];
    }

private:
    int rows_;
    int columns_;
    std::vector<bool> dark_;
};

// The square DataMatrix code (ECC 200) holding the bytes of `content`.
// Throws PrintError with libzint's reason when it cannot be made.
ModuleMatrix encodeDataMatrix(const std::string& content);

// The side of one module in millimetres when a code of `modules` modules a
// side (quiet zone left out) is printed in a square of `side` mm at `dpi`:
// as many whole dots as fit, or 0 when fewer than kMinDotsPerModule fit.
double moduleSize(int modules, double side, int dpi);

// The most modules a side a code of `stock` may have.
int mostModules(const LabelStock& stock);

// A key's code as a label of `stock` prints it: its modules and their size.
// Throws PrintError naming the key and the preset when the code needs more
// modules than the preset's code area holds at its printer's resolution.
struct SizedCode {
    ModuleMatrix matrix;
    double module = 0; // mm
    double side() const { return module * matrix.columns(); }
};
SizedCode sizeCode(const std::string& key, const LabelStock& stock);

} // namespace rackbook::print
