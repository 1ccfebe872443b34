// Moving a box, the data step: every record of one box to another box in one
// transaction, each keeping its position and taking the key of its new
// place, or nothing at all.  Refused as grids/BoxMove.h says, and when a
// new key is held by a record elsewhere.  A record that another bench
// changes while the move runs makes it refuse whole: each record is written
// only while it still is what the move read (its every column compared in
// the UPDATE), and on a file the move holds the write lock from its first
// statement on.  The box's own grid setting goes with it.
#pragma once

#include "db/DbConnection.h"

#include "BoxMove.h"

#include <string>
#include <vector>

struct MoveRequest {
    std::string path;
    std::vector<std::string> columnNames;
    rackbook::grids::BoxName from;
    rackbook::grids::BoxName to;
};

struct MoveOutcome {
    bool moved = false;
    std::size_t records = 0;
    rackbook::grids::BoxName to; // as written: the target's spelling when it held records
    std::string report;          // "Moved 45 records from 1/3 to 2/5"
    Alert alert;                 // the refusal or the failure; nothing was moved
};

// Opens its own connection on request.path and releases it before it
// returns.
MoveOutcome moveBox(const MoveRequest& request);
