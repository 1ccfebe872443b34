// DataMatrix codes: libzint's symbol for a key as a square ECC 200 code,
// and its size on a label: whole printer dots per module, never fewer than
// a scanner reads, and a key too long for a preset refused by name.
#include "DataMatrix.h"
#include "PrintError.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rackbook::print;

namespace {

// An ECC 200 symbol's finder: the left column and the bottom row dark, the
// top row and the right column alternating (the top left module dark, the
// top right one light).
void expectFinder(const ModuleMatrix& code) {
    const int last = code.columns() - 1;
    for (int i = 0; i < code.rows(); ++i) {
        EXPECT_TRUE(code.dark(i, 0)) << "left column, row " << i;
        EXPECT_TRUE(code.dark(code.rows() - 1, i)) << "bottom row, column " << i;
        EXPECT_EQ(code.dark(0, i), i % 2 == 0) << "top row, column " << i;
        EXPECT_EQ(code.dark(i, last), i % 2 == 1) << "right column, row " << i;
    }
}

TEST(DataMatrix, KeysBecomeSquareSymbolsOfTheirLength) {
    struct Case {
        std::string key;
        int side;
    };
    const Case cases[] = {
        {"A", 10},                  // 1 data codeword: 3 fit
        {"1_1_A1", 14},             // 6 codewords: 5 fit 12 x 12, 8 fit 14 x 14
        {"Lab's_\xC3\x9C_B1", 18},  // 9 ASCII bytes and two upper-shifted ones: 13
        {std::string(40, 'x'), 22}, // the Text set packs three lower-case letters in two
    };
    for (const Case& c : cases) {
        const ModuleMatrix code = encodeDataMatrix(c.key);
        EXPECT_EQ(code.rows(), code.columns()) << c.key;
        EXPECT_EQ(code.rows(), c.side) << c.key;
        expectFinder(code);
    }
}

TEST(DataMatrix, ModulesAreWholeDotsAndNeverFewerThanAScannerReads) {
    struct Case {
        int modules;
        double side;
        int dpi;
        int dots; // per module; 0: refused
    };
    const Case cases[] = {
        {18, 5.2, 300, 3},  // 61.4 dots for 20 modules with the quiet zone
        {20, 5.2, 300, 0},  // 22 modules would have 2.8 dots each
        {10, 9.0, 300, 8},  // 106.3 dots for 12
        {22, 18.0, 203, 5}, // 143.9 dots for 24
        {44, 10.0, 300, 0}, // 118.1 dots for 46
    };
    for (const Case& c : cases) {
        const double module = moduleSize(c.modules, c.side, c.dpi);
        EXPECT_NEAR(module, c.dots * 25.4 / c.dpi, 1e-9) << c.modules << " in " << c.side;
        if (c.dots > 0) {
            EXPECT_LE(module * (c.modules + 2 * kQuietModules), c.side + 1e-9);
        }
    }
}

TEST(DataMatrix, EveryPresetPrintsAPlaceKeyAndRefusesATooLongOneByName) {
    for (const LabelStock& stock : labelStocks()) {
        const SizedCode code = sizeCode("12_B_H10", stock);
        const double dots = code.module / 25.4 * stock.printerDpi;
        EXPECT_NEAR(dots, std::round(dots), 1e-9) << stock.name;
        EXPECT_GE(std::lround(dots), kMinDotsPerModule) << stock.name;
        EXPECT_LE(code.matrix.columns(), mostModules(stock)) << stock.name;

        std::string longKey; // mixed case defeats the packed sets: a codeword a byte
        for (int i = 0; i < 75; ++i)
            longKey += "aB3'";
        try {
            sizeCode(longKey, stock);
            ADD_FAILURE() << stock.name << " took a 300-byte key";
        } catch (const PrintError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("\"" + longKey + "\""), std::string::npos) << message;
            EXPECT_NE(message.find("\"" + stock.name + "\""), std::string::npos) << message;
        }
    }
}

} // namespace
