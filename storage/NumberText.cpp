// Locale-free number texts; see NumberText.h.
#include "NumberText.h"

#include <charconv>

namespace rackbook::storage {

std::string doubleText(double value, int significant) {
    char text[64];
    const std::to_chars_result written =
        significant > 0 ? std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                        significant)
                        : std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

std::string roundTripText(double value) {
    std::string text;
    for (int precision = 15; precision <= 17; ++precision) {
        text = doubleText(value, precision);
        double back = 0;
        if (readDouble(text, back) && back == value)
            break;
    }
    return text;
}

bool readDouble(std::string_view text, double& out) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || (text.front() == '-' && text.size() > 1 && text[1] == '+'))
        return false;
    const std::from_chars_result read =
        std::from_chars(text.data(), text.data() + text.size(), out);
    return read.ec == std::errc() && read.ptr == text.data() + text.size();
}

std::optional<double> leadingDouble(std::string_view text, std::size_t* used) {
    std::size_t start = 0;
    while (start < text.size() &&
           (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')))
        ++start;
    std::size_t at = start;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    double value = 0;
    const std::from_chars_result read =
        std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (read.ptr == text.data() + at || read.ec != std::errc())
        return std::nullopt; // no number, or one beyond a double's range
    if (used)
        *used = static_cast<std::size_t>(read.ptr - text.data());
    return negative ? -value : value;
}

} // namespace rackbook::storage
