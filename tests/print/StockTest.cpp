// The label stock presets: what labs use, each printable as it is set, and
// found by name (an unknown one refused naming those there are).
#include "Stock.h"
#include "PrintError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace rackbook::print;

namespace {

// findStock is compared by address, so it must hand back the preset object itself rather than a
// copy; the set's insert returns false on a repeated name, which fails the uniqueness check.
TEST(Stock, EveryPresetFitsItsPageAndIsFoundByItsName) {
    std::set<std::string> names;
    for (const LabelStock& stock : labelStocks()) {
        EXPECT_EQ(stockProblem(stock), "") << stock.name;
        EXPECT_TRUE(names.insert(stock.name).second) << stock.name;
        EXPECT_EQ(&findStock(stock.name), &stock);
        EXPECT_EQ(stockLine(stock).rfind(stock.name + "  ", 0), 0u) << stockLine(stock);
        if (stock.shape == LabelShape::Circle) { // the code's square inside the dot
            // A square of side s has a diagonal of s times the square root of 2 (about 1.4142), so
            // the code fits inside a round label only when this product stays within the label's
            // width.
            EXPECT_LE(stock.codeSide * 1.4143, stock.labelWidth) << stock.name;
        }
    }
}

TEST(Stock, ThePresetsCoverWhatLabsPrintOn) {
    // Returns true at the first preset the predicate accepts, false when none does.
    const auto has = [](auto predicate) {
        for (const LabelStock& stock : labelStocks())
            if (predicate(stock))
                return true;
        return false;
    };
    EXPECT_TRUE(has([](const LabelStock& s) { return s.roll && s.wrapWidth > 0; }));
    EXPECT_TRUE(has([](const LabelStock& s) {
        return s.shape == LabelShape::Circle && s.labelWidth >= 9 && s.labelWidth <= 11;
    }));
    // The page sizes are A4 (210 x 297 mm) and US Letter (215.9 x 279.4 mm), the latter compared
    // within 0.01 because its millimetre values are not whole.
    EXPECT_TRUE(has([](const LabelStock& s) {
        return !s.roll && s.labelsPerPage() > 20 &&
               ((s.pageWidth == 210 && s.pageHeight == 297) ||
                (std::abs(s.pageWidth - 215.9) < 0.01 && std::abs(s.pageHeight - 279.4) < 0.01));
    }));
    EXPECT_TRUE(has([](const LabelStock& s) { return s.roll && s.printerDpi == 203; }));
}

// The message must quote the unknown name and contain every known preset's name.
TEST(Stock, AnUnknownPresetIsRefusedNamingTheKnownOnes) {
    try {
        findStock("cryo");
        FAIL() << "no error";
    } catch (const PrintError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("\"cryo\""), std::string::npos) << message;
        for (const LabelStock& stock : labelStocks())
            EXPECT_NE(message.find(stock.name), std::string::npos) << message;
    }
}

// Each change starts from a fresh copy of the first preset, so only one problem is present at a
// time; two columns are expected not to fit on its page.
TEST(Stock, AStockWhoseLabelsLeaveThePageIsNamedUnusable) {
    LabelStock stock = labelStocks().front();
    EXPECT_EQ(stockProblem(stock), "");
    stock.columns = 2;
    EXPECT_EQ(stockProblem(stock), "the labels reach beyond the page");
    stock = labelStocks().front();
    stock.codeSide = stock.labelHeight + 1;
    EXPECT_EQ(stockProblem(stock), "the code is larger than the label's face");
}

} // namespace
