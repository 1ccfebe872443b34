// Fitting text into a box; see TextFit.h.
#include "TextFit.h"

#include <cmath>
#include <cstdio>

namespace rackbook::print {

namespace {

// For example, sizes 10 and 4 try 10, 9, 8.1 and so on down to 4.30, then 4 itself once the next
// step falls below 4.
constexpr double kSizeStep = 0.9; // each smaller size tried is 90% of the last

// The small epsilon keeps a height that is an exact multiple of the line height from flooring one
// line short through rounding.
int lineCount(double height, double size) {
    return static_cast<int>(std::floor(height / (size * kLineSpacing) + 1e-9));
}

// The end of the longest start of `text` from `from` whose width fits,
// preferring to end after a blank or a separator; `from` when not one
// character fits.
std::size_t lineEnd(const std::string& text, std::size_t from, double width, double size,
                    const Measure& measure) {
    // The prefix is measured again as a whole after each character, so kerning and shaping count.
    // If everything left fits, the end of the text is returned. Otherwise the cut falls after the
    // last break character, or mid-word when there is none.
    std::size_t end = from;
    std::size_t lastBreak = from;
    while (end < text.size()) {
        const std::size_t next = characterEnd(text, end);
        if (measure(std::string_view(text).substr(from, next - from), size) > width)
            break;
        end = next;
        const char c = text[end - 1];
        if (c == ' ' || c == '_' || c == '-' || c == '/' || c == ',')
            lastBreak = end;
    }
    if (end < text.size() && lastBreak > from)
        return lastBreak;
    return end;
}

// The longest start of `text` from `from` that fits with the mark after it.
std::string elided(const std::string& text, std::size_t from, double width, double size,
                   const Measure& measure) {
    // If even the mark alone does not fit, the empty text is returned and the caller adds no line.
    std::size_t end = from;
    while (end < text.size()) {
        const std::size_t next = characterEnd(text, end);
        if (measure(text.substr(from, next - from) + kElision, size) > width)
            break;
        end = next;
    }
    if (end == from && measure(kElision, size) > width)
        return "";
    return text.substr(from, end - from) + kElision;
}

void skipBlanks(const std::string& text, std::size_t& from) {
    while (from < text.size() && text[from] == ' ')
        ++from;
}

} // namespace

// UTF-8 lead bytes: 110xxxxx starts 2 bytes, 1110xxxx 3, 11110xxx 4. For example, 0xC3 >> 5 == 6
// gives 2. A truncated sequence or a byte that is not 10xxxxxx counts as one stray byte.
std::size_t characterEnd(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = byte < 0x80           ? 1
                               : (byte >> 5) == 0x6  ? 2
                               : (byte >> 4) == 0xE  ? 3
                               : (byte >> 3) == 0x1E ? 4
                                                     : 1;
    if (at + length > text.size())
        return at + 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) >> 6) != 0x2)
            return at + 1;
    return at + length;
}

// A byte of 0x80 or above that characterEnd treats alone belongs to no valid sequence.
bool validUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = characterEnd(text, at);
        if (end == at + 1 && static_cast<unsigned char>(text[at]) >= 0x80)
            return false;
        at = end;
    }
    return true;
}

// Checks bytes, not characters. Tab gives "U+0009".
std::string firstControl(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char name[8];
            std::snprintf(name, sizeof name, "U+%04X", byte);
            return name;
        }
    }
    return "";
}

// Stray bytes become U+FFFD and control bytes become spaces, so the text can be drawn and quoted
// in messages.
std::string drawableText(std::string_view text) {
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = characterEnd(text, at);
        const auto byte = static_cast<unsigned char>(text[at]);
        if (end == at + 1 && byte >= 0x80)
            result += "\uFFFD";
        else if (byte < 0x20 || byte == 0x7F)
            result += ' ';
        else
            result.append(text.substr(at, end - at));
        at = end;
    }
    return result;
}

FittedText fitText(const std::string& text, const FitBox& box, const Measure& measure) {
    // Tries to fit the whole text on one line, shrinking the size, before it breaks the text.
    double size = box.largestSize;
    for (;; size *= kSizeStep) {
        if (size < box.leastSize)
            size = box.leastSize;
        if (lineCount(box.height, size) >= 1 && measure(text, size) <= box.width)
            return FittedText{size, {text}, false};
        if (size <= box.leastSize)
            break;
    }
    // Here size has been clamped to leastSize, so the wrapped lines use the least size.
    FittedText fitted{box.leastSize, {}, false};
    const int most = lineCount(box.height, size);
    std::size_t from = 0;
    for (int line = 0; line < most && from < text.size(); ++line) {
        const std::size_t end = lineEnd(text, from, box.width, size, measure);
        // On the last line that fits, a text that does not end there is cut and marked instead of
        // being wrapped.
        if (line + 1 == most && end < text.size()) {
            const std::string last = elided(text, from, box.width, size, measure);
            if (!last.empty())
                fitted.lines.push_back(last);
            fitted.elided = true;
            return fitted;
        }
        // Not one character fits, so the loop stops and the rest is reported as elided below.
        if (end == from)
            break;
        std::string piece = text.substr(from, end - from);
        // Trailing blanks are dropped here and leading ones skipped below, so no line starts or
        // ends with a space.
        while (!piece.empty() && piece.back() == ' ')
            piece.pop_back();
        fitted.lines.push_back(piece);
        from = end;
        skipBlanks(text, from);
    }
    fitted.elided = from < text.size();
    return fitted;
}

} // namespace rackbook::print
