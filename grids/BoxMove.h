// Moving a box: every record of one box to another box, each keeping its
// position, its key made anew from its new place.  This plans the move and
// says why it must not happen; the program and the tool then write it in
// one transaction.  The refusals name a place by its key (R_B_POS), as the
// save names a place.
#pragma once

#include "BoxMap.h"

#include <optional>
#include <string>
#include <vector>

namespace rackbook::grids {

struct BoxName {
    std::string rack;
    std::string box;
};

// "R1/B1", as messages name a box.
std::string boxText(const BoxName& box);

// True when the two name one box, compared as the databases compare the
// place columns (without regard to case).
bool sameBox(const BoxName& a, const BoxName& b);

// A stored record as a move sees it.
struct PlacedRecord {
    std::string key;
    std::string position;
};

// One record's move: its key now and after, its position (kept).
struct MoveStep {
    std::string oldKey;
    std::string newKey;
    std::string position;
};

struct MovePlan {
    std::vector<MoveStep> steps; // in the order the source records were given
    Grid targetGrid;             // the grid the target box has after the move
    std::string refusal;         // why nothing may move; empty when the move may go ahead
    bool refused() const { return !refusal.empty(); }
};

// Plans moving the records `source` of `from` into `to`, which holds
// `target`; `boxSetting` and `rackSetting` are the grid settings of the
// target box and its rack.  The target's grid is its setting, or when it has
// none the grid inferred from the positions it would hold after the move.
// Refused, in this order, when: the two are one box; `from` holds no record;
// a position names no place of the target's grid; two records of `from` are
// at one place; a place it would take holds a record of `to`.  Whether a new
// key is held by a record elsewhere (underscores inside the names can make
// two places one key) is for the caller to ask the database: keyTaken.
MovePlan planMove(const BoxName& from, const BoxName& to, const std::vector<PlacedRecord>& source,
                  const std::vector<PlacedRecord>& target,
                  const std::optional<GridSetting>& boxSetting,
                  const std::optional<GridSetting>& rackSetting);

// The refusal when the key `key` a record would take is held by the record
// `holder` (its key as stored).
std::string keyTaken(const std::string& key, const std::string& holder);

// The refusal when the record `key` was changed by another writer after the
// move read it (the transaction is then rolled back).
std::string changedMeanwhile(const std::string& key);

// What a finished move reports: "Moved 45 records from R1/B1 to R2/B2".
std::string movedText(std::size_t records, const BoxName& from, const BoxName& to);

} // namespace rackbook::grids
