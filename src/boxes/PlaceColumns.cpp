// The place columns of StockTable.
#include "boxes/PlaceColumns.h"

#include "db/StockNames.h"

std::optional<PlaceColumns> placeColumns(const std::vector<std::string>& columnNames) {
    if (columnNames.size() < 4)
        return std::nullopt;
    for (int c = 0; c < 4; ++c)
        if (columnNames[c].empty())
            return std::nullopt;
    PlaceColumns columns{columnNames[0], columnNames[1], columnNames[2], columnNames[3], -1};
    if (columnNames.size() > 4 && !columnNames[4].empty() && columnNames[4] != kDateColumn)
        columns.describing = 4;
    return columns;
}
