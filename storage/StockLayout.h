// The names of a stock database that the program relies on: it reads one
// table, StockTable, whose date column is Dates_ID.
#pragma once

namespace rackbook::storage {

constexpr char kStockTable[] = "StockTable";
constexpr char kDateColumn[] = "Dates_ID";

} // namespace rackbook::storage
