// Positions, grids and their inference; see BoxGrid.h.
#include "BoxGrid.h"

#include <algorithm>
#include <cctype>

namespace rackbook::grids {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Strips only spaces and tabs from both ends; any other white space, such as a line break, stays
// and makes the text name no place.
std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The value of a text of digits alone, or 0 when it is empty, holds
// anything else or exceeds kMostPlaces.
int numberOf(std::string_view digits) {
    if (digits.empty())
        return 0;
    // The value is checked after each digit, so it never grows past ten times kMostPlaces plus 9
    // and cannot overflow; leading zeros add nothing, so "007" reads as 7.
    long value = 0;
    for (char c : digits) {
        if (!isDigit(c))
            return 0;
        value = value * 10 + (c - '0');
        if (value > kMostPlaces)
            return 0;
    }
    return static_cast<int>(value);
}

// The first usual grid of which `fits` holds, or nullopt.
template <typename Fits> std::optional<GridSize> firstUsual(Fits fits) {
    for (const GridSize& size : kUsualGrids)
        if (fits(size))
            return size;
    return std::nullopt;
}

// The smallest whole number whose square is at least `value`.
int ceilingRoot(int value) {
    // Counts up from 0; it is reached only when no usual grid holds the greatest number, so the
    // value is then above 169 (13 x 13) and at most kMostPlaces, which keeps the loop under about
    // 100 steps.
    int root = 0;
    while (root * root < value)
        ++root;
    return root;
}

// The numbering most of the places among `read` use.
Numbering mostUsed(const std::vector<Position>& read) {
    const auto count = [&](Position::Form form) {
        return std::count_if(read.begin(), read.end(),
                             [form](const Position& p) { return p.form == form; });
    };
    // Numbers wins only with strictly more positions; a tie, or no position naming a place, gives
    // Letters, and Other texts count for neither side.
    return count(Position::Form::Number) > count(Position::Form::Letter) ? Numbering::Numbers
                                                                         : Numbering::Letters;
}

// Only Letter positions count; with none, rows and columns stay 0 and the first usual grid, 9 x 9,
// is taken. Example: A1 and C12 need 3 rows and 12 columns, too wide for 9 x 9 and 10 x 10, so 8 x
// 12 is chosen.
Grid inferLetters(const std::vector<Position>& read) {
    int rows = 0;
    int columns = 0;
    for (const Position& p : read) {
        if (p.form != Position::Form::Letter)
            continue;
        rows = std::max(rows, p.row + 1);
        columns = std::max(columns, p.column + 1);
    }
    if (const auto usual =
            firstUsual([&](GridSize s) { return s.rows >= rows && s.columns >= columns; }))
        return Grid{usual->rows, usual->columns, Numbering::Letters};
    return Grid{rows, columns, Numbering::Letters};
}

// Only the greatest number matters. Example: 96 does not fit 9 x 9 (81 places) but fits 10 x 10,
// which is tried before 8 x 12.
Grid inferNumbers(const std::vector<Position>& read) {
    int greatest = 0;
    for (const Position& p : read)
        if (p.form == Position::Form::Number)
            greatest = std::max(greatest, p.number);
    if (const auto usual = firstUsual([&](GridSize s) { return s.rows * s.columns >= greatest; }))
        return Grid{usual->rows, usual->columns, Numbering::Numbers};
    // Beyond 13 x 13: for 200, ceilingRoot gives 15 columns (225 is at least 200) and (200 + 14) /
    // 15 gives 14 rows, the fewest rows of 15 that hold 200.
    const int columns = ceilingRoot(greatest);
    return Grid{(greatest + columns - 1) / columns, columns, Numbering::Numbers};
}

std::vector<Position> readAll(const std::vector<std::string>& positions) {
    std::vector<Position> read;
    read.reserve(positions.size());
    for (const std::string& text : positions)
        read.push_back(readPosition(text));
    return read;
}

} // namespace

// A leading letter settles the form: the rest must be a column from 1 to kMostSide, otherwise the
// text is Other and is never tried as a number.
Position readPosition(std::string_view text) {
    text = withoutBlanks(text);
    Position position;
    if (!text.empty() && isLetter(text.front())) {
        const int column = numberOf(text.substr(1));
        if (column > 0 && column <= kMostSide) {
            position.form = Position::Form::Letter;
            // Lower and upper case map to the same row, so "a1" and "A1" name one place.
            position.row = std::toupper(static_cast<unsigned char>(text.front())) - 'A';
            position.column = column - 1;
        }
        return position;
    }
    const int number = numberOf(text);
    if (number > 0) {
        position.form = Position::Form::Number;
        position.number = number;
    }
    return position;
}

std::optional<Cell> cellOf(const Position& position, const Grid& grid) {
    if (position.form == Position::Form::Letter && grid.numbering == Numbering::Letters) {
        if (position.row < grid.rows && position.column < grid.columns)
            return Cell{position.row, position.column};
        return std::nullopt;
    }
    if (position.form == Position::Form::Number && grid.numbering == Numbering::Numbers) {
        // Places are counted row by row from 1: with 10 columns, 11 gives row (11 - 1) / 10 = 1
        // and column (11 - 1) % 10 = 0.
        if (position.number <= grid.places())
            return Cell{(position.number - 1) / grid.columns, (position.number - 1) % grid.columns};
        return std::nullopt;
    }
    // A position of the other form, or an Other one, names no place in this grid.
    return std::nullopt;
}

// Inverse of cellOf for cells inside the grid. The row letter is 'A' plus the row, so it stays a
// letter only up to 26 rows, the limit settingProblem holds settings to.
std::string positionText(const Cell& cell, const Grid& grid) {
    if (grid.numbering == Numbering::Numbers)
        return std::to_string(cell.row * grid.columns + cell.column + 1);
    return std::string(1, static_cast<char>('A' + cell.row)) + std::to_string(cell.column + 1);
}

Grid inferGrid(const std::vector<std::string>& positions) {
    const std::vector<Position> read = readAll(positions);
    return mostUsed(read) == Numbering::Numbers ? inferNumbers(read) : inferLetters(read);
}

std::optional<GridSetting> readGridSize(std::string_view text) {
    text = withoutBlanks(text);
    // A Latin x is looked for first; only when there is none is the two-byte multiplication sign
    // searched, and timesLength skips the separator's full width.
    std::size_t times = text.find_first_of("xX");
    std::size_t timesLength = 1;
    const std::string_view multiplication = "\xc3\x97"; // U+00D7, as a window may show it
    if (times == std::string_view::npos) {
        times = text.find(multiplication);
        timesLength = multiplication.size();
    }
    if (times == std::string_view::npos)
        return std::nullopt;
    const int rows = numberOf(withoutBlanks(text.substr(0, times)));
    const int columns = numberOf(withoutBlanks(text.substr(times + timesLength)));
    // Each side is at most kMostSide, so the product stays at most a million and fits an int.
    // Example: "8 x 12" gives 8 rows and 12 columns, with the numbering left unset.
    if (rows < 1 || columns < 1 || rows > kMostSide || columns > kMostSide ||
        rows * columns > kMostPlaces)
        return std::nullopt;
    GridSetting setting;
    setting.rows = rows;
    setting.columns = columns;
    return setting;
}

std::string settingProblem(const GridSetting& setting) {
    // An unset numbering counts as letters here, since the positions may yet choose letters, so 27
    // rows with no numbering are refused.
    if (setting.numbering != Numbering::Numbers && setting.rows > kMostLetterRows)
        return "rows named by letters go from A to Z: at most " + std::to_string(kMostLetterRows) +
               " rows (or number the places 1, 2, 3 ...)";
    return std::string();
}

Grid applySetting(const GridSetting& setting, const std::vector<std::string>& positions) {
    // The size always comes from the setting; only an unset numbering is taken from the positions,
    // by the same majority rule inferGrid uses.
    const Numbering numbering =
        setting.numbering ? *setting.numbering : mostUsed(readAll(positions));
    return Grid{setting.rows, setting.columns, numbering};
}

std::string gridSizeText(int rows, int columns) {
    return std::to_string(rows) + "x" + std::to_string(columns);
}

std::string gridDescription(const Grid& grid) {
    std::string size = std::to_string(grid.rows) + " x " + std::to_string(grid.columns);
    // A grid without places has no first or last place to name.
    if (grid.places() < 1)
        return size;
    const Cell last{grid.rows - 1, grid.columns - 1};
    return size + ", " + positionText(Cell{0, 0}, grid) + " .. " + positionText(last, grid);
}

std::string numberingName(Numbering numbering) {
    return numbering == Numbering::Numbers ? "numbers" : "letters";
}

std::optional<Numbering> readNumbering(std::string_view name) {
    // Trims, then lowercases through unsigned char as tolower needs, so " Numbers " reads as
    // Numbers.
    std::string lower(withoutBlanks(name));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "letters")
        return Numbering::Letters;
    if (lower == "numbers")
        return Numbering::Numbers;
    return std::nullopt;
}

} // namespace rackbook::grids
