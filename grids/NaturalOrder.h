// The order in which racks and boxes are listed: numbers by their value and
// text without regard to case, so that rack 2 comes before rack 10 and box
// "b" beside box "B".  Pure code, shared by the program and the tool.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rackbook::grids {

// Compares two names piece by piece: a run of digits against a run of
// digits by value (then the shorter run first, so "2" before "02"), a run of
// digits before anything else, other characters by their value with ASCII
// letters folded to lower case.  Names equal that way are ordered byte by
// byte, so that the order is total.  Negative, zero or positive.
int compareNatural(std::string_view a, std::string_view b);

inline bool naturalLess(std::string_view a, std::string_view b) {
    return compareNatural(a, b) < 0;
}

// True when the two names are the same without regard to the case of ASCII
// letters, as the databases compare the place columns.
bool sameName(std::string_view a, std::string_view b);

// Sorts `names` in natural order and keeps the first of each group that
// sameName takes for one.
void sortNaturalUnique(std::vector<std::string>& names);

} // namespace rackbook::grids
