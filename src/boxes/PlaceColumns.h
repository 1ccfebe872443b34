// Which columns of StockTable hold the key, the place and the first
// describing value, whatever the table names them: the key is column 0, the
// rack, box and position columns 1, 2 and 3, and the describing column is
// column 4 when there is one that is not the date.  Pure.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct PlaceColumns {
    std::string key;
    std::string rack;
    std::string box;
    std::string position;
    int describing = -1; // index of the describing column, or -1
};

// nullopt when the table has fewer than four named columns.
std::optional<PlaceColumns> placeColumns(const std::vector<std::string>& columnNames);
