// The table of kept grids; see GridTable.h.
#include "GridTable.h"

#include <cctype>

namespace rackbook::grids {

std::string createGridTableSql() {
    // Both place columns share this type, so the longest rack or box name is set in one place:
    // with kGridNameLength at 100 this reads "TEXT(100) NOT NULL".
    const std::string name = "TEXT(" + std::to_string(kGridNameLength) + ") NOT NULL";
    return std::string("CREATE TABLE ") + kGridTable + " (" + kGridRackColumn + " " + name + ", " +
           kGridBoxColumn + " " + name + ", " + kGridRowsColumn + " LONG NOT NULL, " +
           kGridColumnsColumn + " LONG NOT NULL, " + kGridNumberingColumn +
           " TEXT(10), CONSTRAINT " + kGridKeyName + " PRIMARY KEY (" + kGridRackColumn + ", " +
           kGridBoxColumn + "))";
}

namespace {

// A whole number written plainly (a server or a driver may add ".0" to a
// number read as text; that is read too), or -1.
int wholeNumber(const std::string& text) {
    // A fractional part is allowed only when it is all zeros: "12.0" and "12." read as 12, while
    // "12.5" gives -1.
    std::size_t end = text.find('.');
    if (end != std::string::npos && text.find_first_not_of('0', end + 1) != std::string::npos)
        return -1;
    if (end == std::string::npos)
        end = text.size();
    // An empty whole part such as ".0" is refused. At most five digits are read, so the value
    // stays below 100000 and the sum in the loop cannot overflow an int.
    if (end == 0 || end > 5)
        return -1;
    int value = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<GridSetting> settingFromRow(const std::string& rows, const std::string& columns,
                                          const std::optional<std::string>& numbering) {
    const int r = wholeNumber(rows);
    const int c = wholeNumber(columns);
    // Because || short-circuits, r * c is only formed once both sides are within kMostSide. Any
    // value wholeNumber refused is -1, and the < 1 tests catch it.
    if (r < 1 || c < 1 || r > kMostSide || c > kMostSide || r * c > kMostPlaces)
        return std::nullopt;
    GridSetting setting;
    setting.rows = r;
    setting.columns = c;
    // An empty numbering text is treated like NULL, so the setting has no numbering. A non-empty
    // text that readNumbering cannot read drops the whole row, not just its numbering.
    if (numbering && !numbering->empty()) {
        setting.numbering = readNumbering(*numbering);
        if (!setting.numbering)
            return std::nullopt;
    }
    // settingProblem is the last check, for any rule beyond the ranges above. A row it objects to
    // is returned as nullopt, like a missing row.
    if (!settingProblem(setting).empty())
        return std::nullopt;
    return setting;
}

} // namespace rackbook::grids
