// Numbers as text and back, the same in every process: the driver runs inside
// clients that may have set a locale with a decimal comma (de_DE.UTF-8), and
// the C library's strtod and printf follow LC_NUMERIC. These follow nothing
// but themselves (std::from_chars and std::to_chars).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rackbook::storage {

// The shortest text that reads back as `value` ("0.1", "1e+20"), or, with
// `significant` above 0, the value in %g style to that many significant
// digits.
std::string doubleText(double value, int significant = 0);

// The shortest of 15, 16 or 17 significant digits in %g style that reads back
// as `value` (the form the database tool writes).
std::string roundTripText(double value);

// Reads the whole of `text` as a double ("1.5", "+2", "-2e3", "inf", "NaN");
// false when anything else is there (blanks too).
bool readDouble(std::string_view text, double& out);

// The double at the start of `text`, as strtod reads it in the C locale
// (blanks skipped first); nothing when no number begins there or it lies
// beyond a double's range. `used` gets the number of characters read.
std::optional<double> leadingDouble(std::string_view text, std::size_t* used = nullptr);

} // namespace rackbook::storage
