// The names the program relies on in a stock database: the one table it
// reads and writes, and that table's date column.  The driver and the
// database tool take the same names from their shared storage library.
#pragma once

constexpr char kStockTable[] = "StockTable";
constexpr char kDateColumn[] = "Dates_ID";
