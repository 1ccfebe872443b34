// The stock table's names: the program keeps its own copy of them (it links
// only the driver manager), which must stay the names that the driver and
// the tool share.
#include "StockLayout.h"

#include "db/StockNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StockLayout, TheProgramReadsTheNamesTheToolWrites) {
    EXPECT_EQ(std::string(rackbook::storage::kStockTable), "StockTable");
    EXPECT_EQ(std::string(rackbook::storage::kDateColumn), "Dates_ID");
    EXPECT_EQ(std::string(kStockTable), rackbook::storage::kStockTable);
    EXPECT_EQ(std::string(kDateColumn), rackbook::storage::kDateColumn);
}

} // namespace
