// Natural order of names; see NaturalOrder.h.
#include "NaturalOrder.h"

#include <algorithm>

namespace rackbook::grids {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only ASCII A to Z are folded. Bytes of 0x80 and above, such as parts of UTF-8 characters,
// compare by their unchanged value.
unsigned char folded(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Returns the longest run of digits that starts at `at`. compareFolded calls it only where that
// character is a digit, so the run is never empty.
std::string_view digitRun(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return text.substr(at, end - at);
}

// Two runs of digits by value, then the shorter first.
int compareNumbers(std::string_view a, std::string_view b) {
    // Leading zeros are removed before the value comparison. An all-zero run becomes empty, so "0"
    // and "000" have the same value and are then ordered by length.
    const auto significant = [](std::string_view run) {
        const std::size_t first = run.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : run.substr(first);
    };
    const std::string_view x = significant(a);
    const std::string_view y = significant(b);
    // With leading zeros gone, a longer run always has the larger value, so "10" sorts after "9".
    // Equal lengths compare digit by digit, with no conversion to a number, so runs of any length
    // work without overflow.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    if (const int c = x.compare(y))
        return c < 0 ? -1 : 1;
    // The values are equal, so the run with fewer leading zeros comes first: "2" before "02".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

int compareFolded(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = isDigit(a[i]);
        const bool digitB = isDigit(b[j]);
        if (digitA && digitB) {
            const std::string_view runA = digitRun(a, i);
            const std::string_view runB = digitRun(b, j);
            if (const int c = compareNumbers(runA, runB))
                return c;
            i += runA.size();
            j += runB.size();
            continue;
        }
        // A digit sorts before any other character, so "R2" comes before "RA".
        if (digitA != digitB)
            return digitA ? -1 : 1;
        if (folded(a[i]) != folded(b[j]))
            return folded(a[i]) < folded(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // All pieces so far are equal and one name has run out, so the shorter name comes first: "B1"
    // before "B1a".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

} // namespace

int compareNatural(std::string_view a, std::string_view b) {
    // compareFolded returns 0 only for names that differ in letter case. The byte comparison then
    // puts "B" (0x42) before "b" (0x62), so std::sort gets a strict total order.
    if (const int c = compareFolded(a, b))
        return c;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i]))
            return false;
    return true;
}

void sortNaturalUnique(std::vector<std::string>& names) {
    // Names that sameName takes for one differ only in case, and compareFolded ranks them equal,
    // so the sort places them next to each other in byte order. std::unique then keeps the
    // byte-wise smallest of each group, e.g. "B" rather than "b".
    std::sort(names.begin(), names.end(), naturalLess);
    names.erase(
        std::unique(names.begin(), names.end(),
                    [](const std::string& a, const std::string& b) { return sameName(a, b); }),
        names.end());
}

} // namespace rackbook::grids
