// The geometry of a storage box: how a position text names a place in it,
// and the grid of rows and columns a box has, inferred from the positions
// its records use or set by the user.  Pure code, shared by the program's box
// map and the database tool's box commands, so that both see the same boxes.
//
// Two ways of naming a place are understood:
//   - a letter and a number ("A1", "h12"): the letter is the row (A first,
//     compared without regard to case), the number the column (1 first);
//   - a number alone ("1" .. "100"): places counted row by row, 1 at the top
//     left, so that in a box of 10 columns 11 is the first place of row 2.
// Any other text ("fridge door", "A0", "") names no place in a grid.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rackbook::grids {

enum class Numbering {
    Letters, // A1, A2, ..., B1, ...
    Numbers, // 1, 2, 3, ... row by row
};

// A box's rows and columns and how its places are named.
struct Grid {
    int rows = 9;
    int columns = 9;
    Numbering numbering = Numbering::Letters;

    int places() const { return rows * columns; }
    bool operator==(const Grid& other) const {
        return rows == other.rows && columns == other.columns && numbering == other.numbering;
    }
    bool operator!=(const Grid& other) const { return !(*this == other); }
};

// Rows named by letters go from A to Z.
constexpr int kMostLetterRows = 26;
// The most places a grid may have, and the most rows or columns: a setting
// beyond them is refused, and positions beyond them name no place.
constexpr int kMostPlaces = 10000;
constexpr int kMostSide = 1000;

// The grids labs use most, in the order inference tries them.
struct GridSize {
    int rows;
    int columns;
};
constexpr std::array<GridSize, 4> kUsualGrids = {{{9, 9}, {10, 10}, {8, 12}, {13, 13}}};

// A place in a grid, both counted from 0.
struct Cell {
    int row = 0;
    int column = 0;
    bool operator==(const Cell& other) const { return row == other.row && column == other.column; }
    bool operator!=(const Cell& other) const { return !(*this == other); }
};

// A position text as read.  Blanks around the text are not part of it.
struct Position {
    enum class Form {
        Letter, // a letter and a number
        Number, // a number alone
        Other,  // names no place
    };
    Form form = Form::Other;
    int row = 0;    // Letter: 0 for A
    int column = 0; // Letter: 0 for column 1
    int number = 0; // Number: 1 for the first place
};

// Reads a position text.  A number must be at least 1 and at most
// kMostPlaces; leading zeros are allowed ("A01" is "A1").
Position readPosition(std::string_view text);

// The cell `position` names in `grid`, or nullopt when it names none there:
// it is of the other form than the grid's numbering, lies beyond its rows or
// columns, or names no place at all.
std::optional<Cell> cellOf(const Position& position, const Grid& grid);

// The position text of `cell` as the grid names it: "A1" or "1".  Letters
// are written in capitals.
std::string positionText(const Cell& cell, const Grid& grid);

// The grid of a box whose records use `positions`:
//   - its numbering is that of most of the positions that name a place
//     (letters when as many use each, and when none names a place);
//   - its size is the first of kUsualGrids that holds every position of
//     that numbering, otherwise exactly as many rows and columns as used
//     (numbers alone: the columns of the smallest square that holds the
//     greatest number, and the rows that number needs);
//   - a box without positions is 9 x 9 with letters.
// Positions of the other numbering and those naming no place are left out:
// they lie outside the grid.
Grid inferGrid(const std::vector<std::string>& positions);

// What a user may set for a box or a rack: a size, and a numbering or none
// (none: the numbering the positions in use say, as inferGrid finds it).
struct GridSetting {
    int rows = 9;
    int columns = 9;
    std::optional<Numbering> numbering;
    bool operator==(const GridSetting& other) const {
        return rows == other.rows && columns == other.columns && numbering == other.numbering;
    }
};

// Reads "ROWSxCOLUMNS" ("9x9", "8 x 12", "10X10"): at least 1 row and 1
// column, at most kMostSide each and kMostPlaces in all.  nullopt otherwise.
std::optional<GridSetting> readGridSize(std::string_view text);

// Why `setting` cannot be a box's grid (letters beyond Z), or the empty text.
std::string settingProblem(const GridSetting& setting);

// The grid a setting gives a box whose records use `positions`.
Grid applySetting(const GridSetting& setting, const std::vector<std::string>& positions);

// "9x9", as readGridSize reads it back.
std::string gridSizeText(int rows, int columns);
// "9 x 9, A1 .. I9" or "10 x 10, 1 .. 100": what a window shows of a grid.
std::string gridDescription(const Grid& grid);

// The names a numbering is kept under ("letters", "numbers") and back; a
// name is read without regard to case.
std::string numberingName(Numbering numbering);
std::optional<Numbering> readNumbering(std::string_view name);

} // namespace rackbook::grids
