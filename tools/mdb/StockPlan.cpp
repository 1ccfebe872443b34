// StockTable made from an Access table; see StockPlan.h.
#include "mdb/StockPlan.h"

#include "ToolError.h"

#include <cctype>

namespace rackbook {

namespace {

// Upper-cases byte by byte. The cast to unsigned char keeps std::toupper defined for bytes above
// 127. PlaceKeys compares its keys through this copy.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Returns the index of the column named `name`, in any case, in `source`. When it is missing, the
// message lists every source column joined by ", ", and `role` says which option named it.
std::size_t requireColumn(const std::vector<Column>& source, const std::string& name,
                          const char* role) {
    int at = findColumn(source, name);
    if (at < 0) {
        std::string names;
        for (const Column& column : source)
            names += (names.empty() ? "" : ", ") + column.name;
        throw ToolError(std::string("the ") + role + " column " + name +
                        " is not in the table (its columns: " + names + ")");
    }
    return static_cast<std::size_t>(at);
}

// A source column kept under its own name, unless that name belongs to a
// role it does not take.
Column keptColumn(const Column& column) {
    // The rename keeps a source column called index_id or dates_id, in any case, from clashing
    // with the Index_ID or Dates_ID the plan adds. A place column passes through here too, but the
    // date column never does: planStockTable replaces it by a new Dates_ID column.
    Column kept = column;
    if (sameName(column.name, kKeyColumn) || sameName(column.name, kDateColumn))
        kept.name = "Access_" + column.name;
    return kept;
}

} // namespace

std::vector<std::string> parsePlaceNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        // Every comma splits and empty pieces are kept. "Rack,,Position" gives three names, the
        // middle one empty, which the check below refuses; "A,B" and "A,B,C,D" fail the count
        // first.
        auto comma = list.find(',', start);
        names.push_back(list.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (names.size() != 3)
        throw UsageError("--places takes three column names, e.g. --places Rack,Box,Position");
    for (const std::string& name : names)
        if (name.empty())
            throw UsageError("--places: a column name is empty");
    return names;
}

StockPlan planStockTable(const std::vector<Column>& source, const std::vector<std::string>& places,
                         const std::optional<std::string>& date) {
    // The plan is built in order: Index_ID with source Key, then the three places, then the
    // remaining columns split around Dates_ID. `columns` and `sources` grow together, so index i
    // of each describes the same new column.
    StockPlan plan;
    plan.columns.push_back(Column{kKeyColumn, ColumnKind::Text, "TEXT(255)"});
    plan.sources.push_back({StockSource::Kind::Key, 0});
    // Marks source columns already used as places, so a column named twice in --places is refused
    // and addOthers does not add it again.
    std::vector<bool> placed(source.size(), false);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& name = places.at(i);
        // findColumn searches with the '+' kept, so a source column literally called "+Box" is
        // still used as itself. Only when none exists does "+Box" add a new empty column Box. If
        // the source also has a column Box, the final name check throws, because Box is then added
        // twice.
        if (name.size() > 1 && name[0] == '+' && findColumn(source, name) < 0) {
            // A place the table has no column for: a new column, empty.
            plan.places[i] = kAddedPlace;
            plan.columns.push_back(Column{name.substr(1), ColumnKind::Text, "TEXT(255)"});
            plan.sources.push_back({StockSource::Kind::Empty, 0});
            continue;
        }
        std::size_t at = requireColumn(source, name, "place");
        if (placed[at])
            throw ToolError("the column " + source[at].name + " is named twice in --places");
        const ColumnKind kind = source[at].kind;
        // A place must be a Text, Integer or Double column; Exact, Memo, DateTime, Yes/No and
        // Binary columns are refused.
        if (kind != ColumnKind::Text && kind != ColumnKind::Integer && kind != ColumnKind::Double)
            throw ToolError("the place column " + source[at].name + " must be text or a number");
        placed[at] = true;
        plan.places[i] = at;
        plan.columns.push_back(keptColumn(source[at]));
        plan.sources.push_back({StockSource::Kind::Column, at});
    }
    std::optional<std::size_t> dateAt;
    if (date) {
        // The date column must exist, must not be a place and must be Date/Time. It then feeds
        // Dates_ID instead of being kept under its own name.
        dateAt = requireColumn(source, *date, "date");
        if (placed[*dateAt])
            throw ToolError("the column " + source[*dateAt].name +
                            " cannot be a place and the date");
        if (source[*dateAt].kind != ColumnKind::DateTime)
            throw ToolError("the date column " + source[*dateAt].name +
                            " is not a Date/Time column");
    }
    auto addOthers = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (!placed[i] && (!dateAt || i != *dateAt)) {
                plan.columns.push_back(keptColumn(source[i]));
                plan.sources.push_back({StockSource::Kind::Column, i});
            }
    };
    // Example: with source A, Rack, Box, Position, When, B, places Rack,Box,Position and date When
    // (index 4), split is 4. The layout is Index_ID, Rack, Box, Position, A, Dates_ID (from When),
    // B. Without a date, split is the source size and an empty Dates_ID comes last.
    const std::size_t split = dateAt ? *dateAt : source.size();
    addOthers(0, split);
    plan.columns.push_back(Column{kDateColumn, ColumnKind::DateTime, "DATETIME"});
    plan.sources.push_back(dateAt ? StockSource{StockSource::Kind::Column, *dateAt}
                                  : StockSource{StockSource::Kind::Empty, 0});
    addOthers(split, source.size());
    // Compares every pair of final names in any case. This catches clashes the steps above cannot
    // see, such as an added "+NAME" column or an Access_ name equal to another source column.
    for (std::size_t i = 0; i < plan.columns.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (sameName(plan.columns[i].name, plan.columns[j].name))
                throw ToolError("the table would have two columns named " + plan.columns[i].name);
    return plan;
}

bool hasStockLayout(const std::vector<Column>& columns) {
    // Reuses checkLayout's rules. Only a ToolError means false; any other exception passes on.
    try {
        checkLayout(columns);
        return true;
    } catch (const ToolError&) {
        return false;
    }
}

bool PlaceKeys::taken(const std::string& key) const {
    return used_.count(upper(key)) > 0;
}

std::string PlaceKeys::keyFor(const std::string& place1, const std::string& place2,
                              const std::string& place3) {
    // Counts every call, so the first record is 1 and PlaceClash.record gives the record's
    // position in reading order.
    ++records_;
    std::string place = place1 + "_" + place2 + "_" + place3;
    // Counts the records whose joined place is equal in any case; operator[] starts a new place at
    // 0. Example: the first "R1_B1_1" returns itself, and a later "r1_b1_1" raises the count to 2
    // and tries "r1_b1_1 (2)".
    int& atPlace = used_[upper(place)];
    ++atPlace;
    if (atPlace == 1)
        return place;
    std::string key;
    // The search starts at the count and steps on while a suffixed key is already taken, for
    // example by a record whose own place texts happened to read "R1_B1_1 (2)".
    for (int n = atPlace;; ++n) {
        key = place + " (" + std::to_string(n) + ")";
        if (!taken(key))
            break;
    }
    // The chosen key is marked used, so a later record whose joined text equals it also gets a
    // suffix. The clash keeps both the plain place and the key given.
    used_[upper(key)] = 1;
    clashes_.push_back({records_, place, key});
    return key;
}

} // namespace rackbook
