// The texts of the box map, each once.
#include "boxes/BoxTexts.h"

#include "GridTable.h"

const char* const kLabelBoxMap = "showBoxMap";
const char* const kLabelKeepGrid = "keepGrid";
const char* const kLabelMoveBox = "moveBox";

const char* const kTooFewPlaceColumns =
    "StockTable needs a key and three place columns (rack, box, position) for the box map";

// The driver's reason stands on its own line below the sentence.
std::string boxMapFailed(const std::string& reason) {
    return "The boxes could not be read:\n" + reason;
}

// The table name comes from rackbook::grids::kGridTable, so the alert names the table the grids
// library makes.
std::string gridCannotBeKept(const std::string& reason) {
    return std::string("A grid cannot be kept in this database: the table ") +
           rackbook::grids::kGridTable + " could not be made (" + reason +
           ").\nThe boxes show the grids inferred from their positions.";
}

std::string gridNotKept(const std::string& reason) {
    return "The grid was not kept:\n" + reason;
}

std::string moveFailed(const std::string& reason) {
    return "The box was not moved:\n" + reason + "\nNothing was moved.";
}

// The key is set into the sentence as given, unquoted.
std::string placeTakenMeanwhile(const std::string& key) {
    return "The place " + key +
           " was taken by another bench while the box was being moved: nothing was moved";
}
