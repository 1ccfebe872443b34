// Telling server addresses from file paths, and masking passwords in them.
#include "Location.h"

#include <cctype>

namespace mdblite {

namespace {

// The two URI prefixes that mark a server address. Both are compared byte for byte, so a location
// spelled with an upper-case scheme counts as a file path.
constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

// Gives the length of the matching prefix, or 0 when the location starts with neither. Callers use
// the 0 to tell a file from a server.
size_t schemeLength(std::string_view location) {
    for (std::string_view scheme : kSchemes)
        if (location.substr(0, scheme.size()) == scheme)
            return scheme.size();
    return 0;
}

// Gives the value of one hex digit in either case, or -1 for any other character, so a malformed
// escape is left as text.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A query parameter's name as libpq reads it: %XX decoded.
std::string decoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A % needs two more characters after it. One too near the end, or followed by a non-hex
        // digit, is copied as a plain character.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

bool isServerAddress(std::string_view location) {
    return schemeLength(location) != 0;
}

std::string maskedLocation(std::string_view location) {
    const size_t start = schemeLength(location);
    if (start == 0)
        return std::string(location);
    std::string out(location.substr(0, start));
    // libpq takes user[:password]@ when an @ comes before the first / of the rest.
    size_t at = start;
    while (at < location.size() && location[at] != '@' && location[at] != '/')
        ++at;
    size_t hostStart = start;
    if (at < location.size() && location[at] == '@') {
        std::string_view userInfo = location.substr(start, at - start);
        const size_t colon = userInfo.find(':');
        // Only the text after the first colon is the password, so the user name stays visible.
        if (colon == std::string_view::npos)
            out += userInfo;
        else
            out += std::string(userInfo.substr(0, colon)) + ":***";
        out += '@';
        hostStart = at + 1;
    }
    const size_t query = location.find('?', hostStart);
    if (query == std::string_view::npos)
        return out + std::string(location.substr(hostStart));
    out += location.substr(hostStart, query + 1 - hostStart);
    // Parameters: name=value joined by &; a password's value is hidden.
    std::string_view parameters = location.substr(query + 1);
    bool first = true;
    while (true) {
        const size_t amp = parameters.find('&');
        std::string_view parameter = parameters.substr(0, amp);
        if (!first)
            out += '&';
        first = false;
        const size_t equals = parameter.find('=');
        // Names are compared after %XX decoding, so an escaped spelling of password is masked too.
        // The output keeps the name as it was written.
        if (equals != std::string_view::npos && decoded(parameter.substr(0, equals)) == "password")
            out += std::string(parameter.substr(0, equals)) + "=***";
        else
            out += parameter;
        if (amp == std::string_view::npos)
            break;
        parameters.remove_prefix(amp + 1);
    }
    return out;
}

} // namespace mdblite
