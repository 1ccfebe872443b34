// The texts of the box map's operations: how they name themselves in the
// alerts of a connection that cannot be opened, and what they tell the user.
// Each text stands once, in BoxTexts.cpp, as the user reads it.  The texts
// of a move's refusals come from the grids library (BoxMove.h), which the
// database tool shares.
#pragma once

#include <string>

// ---- the operations, as they name themselves in their alerts -------------
extern const char* const kLabelBoxMap;   // reading racks, a rack and a box
extern const char* const kLabelKeepGrid; // keeping a grid setting
extern const char* const kLabelMoveBox;  // moving a box

// ---- reading ----------------------------------------------------------------
extern const char* const kTooFewPlaceColumns; // StockTable has no three place columns
// A statement of the box map failed: the driver's reason follows.
std::string boxMapFailed(const std::string& reason);

// ---- kept grids -----------------------------------------------------------
// The table of kept grids cannot be made (the account may not): why.
std::string gridCannotBeKept(const std::string& reason);
// Writing a setting failed: why.
std::string gridNotKept(const std::string& reason);

// ---- moving a box ---------------------------------------------------------
// A statement of the move failed: why; nothing was moved.
std::string moveFailed(const std::string& reason);
// A key the move wanted was taken by another bench while it ran.
std::string placeTakenMeanwhile(const std::string& key);
