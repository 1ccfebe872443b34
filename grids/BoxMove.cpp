// Planning a box's move; see BoxMove.h.
#include "BoxMove.h"

#include "NaturalOrder.h"

namespace rackbook::grids {

namespace {

// Ends every refusal text, telling the user that no record was changed.
const char* const kNothingMoved = ": nothing was moved";

std::vector<std::string> positionsOf(const std::vector<PlacedRecord>& records) {
    std::vector<std::string> positions;
    positions.reserve(records.size());
    for (const PlacedRecord& record : records)
        positions.push_back(record.position);
    return positions;
}

// The first position of `source` that names no place of `grid`.
std::optional<std::size_t> firstOutside(const std::vector<PlacedRecord>& source, const Grid& grid) {
    // Returns an index rather than a flag so the refusal can quote that record's key and position.
    for (std::size_t i = 0; i < source.size(); ++i)
        if (!cellOf(readPosition(source[i].position), grid))
            return i;
    return std::nullopt;
}

} // namespace

std::string boxText(const BoxName& box) {
    return box.rack + "/" + box.box;
}

// Rack and box are each compared with sameName, so whatever sameName treats as one name counts as
// one box here.
bool sameBox(const BoxName& a, const BoxName& b) {
    return sameName(a.rack, b.rack) && sameName(a.box, b.box);
}

MovePlan planMove(const BoxName& from, const BoxName& to, const std::vector<PlacedRecord>& source,
                  const std::vector<PlacedRecord>& target,
                  const std::optional<GridSetting>& boxSetting,
                  const std::optional<GridSetting>& rackSetting) {
    MovePlan plan;
    // The grid is chosen from the target's positions plus the incoming ones, so an inferred grid
    // fits the box as it would be after the move; it is set before any refusal, so a refused plan
    // still carries it.
    std::vector<std::string> after = positionsOf(target);
    const std::vector<std::string> incoming = positionsOf(source);
    after.insert(after.end(), incoming.begin(), incoming.end());
    plan.targetGrid = chooseGrid(boxSetting, rackSetting, after).grid;
    const Grid& grid = plan.targetGrid;

    // Checks run in this order and each returns at its first failure with no steps; later checks
    // rely on earlier ones having passed.
    if (sameBox(from, to)) {
        plan.refusal = boxText(from) + " and " + boxText(to) + " are one box" + kNothingMoved;
        return plan;
    }
    if (source.empty()) {
        plan.refusal = "The box " + boxText(from) + " holds no records" + kNothingMoved;
        return plan;
    }
    if (const auto odd = firstOutside(source, grid)) {
        plan.refusal = "The record " + source[*odd].key + " cannot go to " + boxText(to) +
                       ": its position \"" + source[*odd].position +
                       "\" is no place of that box's grid (" + gridDescription(grid) + ")" +
                       kNothingMoved;
        return plan;
    }
    const BoxMap sourceMap(grid, incoming);
    const std::vector<Cell> clashes = sourceMap.clashes();
    if (!clashes.empty()) {
        // Two source records at one place would collide after the move; both[1] exists because
        // clashes lists only places with two or more records.
        const std::vector<std::size_t>& both = sourceMap.at(clashes.front());
        plan.refusal = "The records " + source[both[0]].key + " and " + source[both[1]].key +
                       " of " + boxText(from) + " are at one place" + kNothingMoved;
        return plan;
    }
    // Target records whose position lies outside the grid go to outside_ and never block a place.
    const BoxMap targetMap(grid, positionsOf(target));
    for (const PlacedRecord& record : source) {
        // Dereferencing is sound only because firstOutside already found a cell for every source
        // position.
        const Cell cell = *cellOf(readPosition(record.position), grid);
        const std::vector<std::size_t>& there = targetMap.at(cell);
        if (!there.empty()) {
            plan.refusal = "The place " + placeKey(to.rack, to.box, record.position) +
                           " is taken by the record " + target[there.front()].key + kNothingMoved;
            return plan;
        }
    }
    // Steps are added only after every check has passed, so a plan holds either a refusal or
    // steps. Each record keeps its position text as written; only the rack and box in its key
    // change.
    for (const PlacedRecord& record : source)
        plan.steps.push_back(
            MoveStep{record.key, placeKey(to.rack, to.box, record.position), record.position});
    return plan;
}

std::string keyTaken(const std::string& key, const std::string& holder) {
    return "The place " + key + " is taken: the record " + holder + " holds its key" +
           kNothingMoved;
}

std::string changedMeanwhile(const std::string& key) {
    return "The record " + key + " was changed by another bench while the box was being moved" +
           kNothingMoved + ". Look at the box again and move it once more";
}

std::string movedText(std::size_t records, const BoxName& from, const BoxName& to) {
    // Example: 1 gives "Moved 1 record from ...", 3 gives "Moved 3 records from ...".
    return "Moved " + std::to_string(records) + (records == 1 ? " record" : " records") + " from " +
           boxText(from) + " to " + boxText(to);
}

} // namespace rackbook::grids
