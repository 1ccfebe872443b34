// DataMatrix codes through libzint; see DataMatrix.h.
#include "DataMatrix.h"

#include "PrintError.h"

#include <zint.h>

#include <cmath>
#include <memory>

namespace rackbook::print {

namespace {

// The deleter frees the symbol on every way out, including the throws below.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Whether libzint set the module at `row`, `column` (its encoded_data keeps
// a row's modules as bits, the first module in the lowest bit).
bool moduleSet(const zint_symbol& symbol, int row, int column) {
    // column >> 3 picks the byte and column & 7 the bit: column 10 is bit 2 of byte 1.
    return ((symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

} // namespace

ModuleMatrix::ModuleMatrix(int rows, int columns, std::vector<bool> dark)
    : rows_(rows), columns_(columns), dark_(std::move(dark)) {}

ModuleMatrix encodeDataMatrix(const std::string& content) {
    // An empty text is refused before libzint is called.
    if (content.empty())
        throw PrintError("an empty text makes no code");
    Symbol symbol(ZBarcode_Create());
    if (!symbol)
        throw PrintError("out of memory for a code");
    symbol->symbology = BARCODE_DATAMATRIX;
    symbol->input_mode = DATA_MODE; // the bytes as they are
    // DM_SQUARE forces a square symbol, so rows equal width and callers take columns() as the
    // side.
    symbol->option_3 = DM_SQUARE;
    const int status =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(content.data()),
                        static_cast<int>(content.size()));
    // Statuses below ZINT_ERROR are only warnings, and the symbol is still used.
    if (status >= ZINT_ERROR)
        throw PrintError("no code for \"" + content + "\": " + symbol->errtxt);
    std::vector<bool> dark;
    // The modules go row by row into a flat vector, matching ModuleMatrix::dark's row × columns +
    // column indexing.
    dark.reserve(static_cast<std::size_t>(symbol->rows) * static_cast<std::size_t>(symbol->width));
    for (int row = 0; row < symbol->rows; ++row)
        for (int column = 0; column < symbol->width; ++column)
            dark.push_back(moduleSet(*symbol, row, column));
    return ModuleMatrix(symbol->rows, symbol->width, std::move(dark));
}

double moduleSize(int modules, double side, int dpi) {
    const double dots = side / 25.4 * dpi;
    // The whole dots per module are counted over the code plus a quiet module on each side. The
    // 1e-9 keeps an exact quotient from flooring one short. Example: 18 modules in 6 mm at 300
    // dpi: 70.87 dots / 20 = 3.54, which gives 3 dots, a module of 0.254 mm.
    const int perModule = static_cast<int>(std::floor(dots / (modules + 2 * kQuietModules) + 1e-9));
    if (perModule < kMinDotsPerModule)
        return 0;
    return perModule * 25.4 / dpi;
}

int mostModules(const LabelStock& stock) {
    const double dots = stock.codeSide / 25.4 * stock.printerDpi;
    // This inverts moduleSize at the least dot count: 6 mm at 300 dpi gives floor(70.87 / 3) − 2 =
    // 21 modules.
    return static_cast<int>(std::floor(dots / kMinDotsPerModule + 1e-9)) - 2 * kQuietModules;
}

SizedCode sizeCode(const std::string& key, const LabelStock& stock) {
    ModuleMatrix matrix = encodeDataMatrix(key);
    const double module = moduleSize(matrix.columns(), stock.codeSide, stock.printerDpi);
    if (module == 0)
        throw PrintError("the key \"" + key + "\" is too long for the code of the stock \"" +
                         stock.name + "\": it needs " + std::to_string(matrix.columns()) +
                         " modules a side, at most " + std::to_string(mostModules(stock)) +
                         " fit at " + std::to_string(stock.printerDpi) + " dpi");
    return SizedCode{std::move(matrix), module};
}

} // namespace rackbook::print
