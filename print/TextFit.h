// Fitting a line of text into a box on a label or a sheet: first at a
// smaller size (down to a least size), then wrapped over more lines at the
// least size, and at last cut short with a visible mark ("…").  Text is
// never split inside a UTF-8 character.  Pure code: the width of a text
// comes from the caller's measure (cairo's, when drawing).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rackbook::print {

// The mark that ends a shortened text.
constexpr char kElision[] = "\u2026";
// Line spacing as a multiple of the text size.
constexpr double kLineSpacing = 1.15;

// The width of `text` set at `size` (both in the caller's unit).
using Measure = std::function<double(std::string_view text, double size)>;

struct FitBox {
    double width = 0;
    double height = 0;
    double largestSize = 0; // the size tried first
    double leastSize = 0;   // no smaller than this
};

struct FittedText {
    double size = 0;
    std::vector<std::string> lines; // empty when not one character fits
    bool elided = false;
};

// Fits `text` into `box` as described above.
FittedText fitText(const std::string& text, const FitBox& box, const Measure& measure);

// The end of the UTF-8 character that starts at `at` (an invalid byte
// counts as a character of its own).
std::size_t characterEnd(std::string_view text, std::size_t at);

// `text` as it can be drawn: invalid UTF-8 bytes become U+FFFD and control
// characters blanks.
std::string drawableText(std::string_view text);

// The first control character (below U+0020, U+007F) of `text` as
// "U+000A", or the empty text; and whether `text` is valid UTF-8.
std::string firstControl(std::string_view text);
bool validUtf8(std::string_view text);

} // namespace rackbook::print
