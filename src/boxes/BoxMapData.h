// The box map's reading, the data step: the racks of StockTable, and for one
// rack its boxes (each with the positions its records use and its grid) and
// the records of one of them, whole, as the listing reads them.  Each call
// opens its own connection and releases it before it returns.
#pragma once

#include "boxes/KeptGrids.h"
#include "db/DbConnection.h"
#include "db/Query.h"

#include "BoxMap.h"

#include <string>
#include <vector>

// A record as the result table holds it (see browse/ResultRow.h): every
// column as text, NULL as the empty text, the date column cut to its date
// with the time of day kept beside it.
struct MapRecord {
    std::vector<std::string> texts;
    std::string storedTimeOfDay;
};

// One box of a rack: the positions of its records, and its grid.
struct RackBox {
    std::string box; // as the first of its records spells it
    std::vector<std::string> positions;
    rackbook::grids::BoxGrid grid;
    int usedPlaces = 0;
};

struct RackList {
    std::vector<std::string> racks; // natural order, one per rack
    Alert alert;
};

// Runs `text` on the connection and hands each row to `onRow`; the box
// map's alert, with the driver's reason, when it fails or its rows stop
// early.  For the data steps that read boxes.
Alert readBoxRows(const DbConnection& connection, const std::string& text, const RowReader& onRow);

// The racks of StockTable at `path`: the distinct values of its rack column.
RackList readRacks(const std::string& path, const std::vector<std::string>& columnNames);

struct BoxMapData {
    bool read = false;          // everything below was read
    std::vector<RackBox> boxes; // the rack's boxes in natural order
    std::string box;            // the box whose records follow
    std::vector<MapRecord> records;
    rackbook::grids::BoxGrid grid; // that box's grid
    bool gridsFound = false;       // StockGrids could be read
    Alert alert;
};

// The boxes of `rack` and the records of its box `box` (empty: its first box
// in natural order; a box without records has none).
BoxMapData readBoxMap(const std::string& path, const std::vector<std::string>& columnNames,
                      const std::string& rack, const std::string& box);
