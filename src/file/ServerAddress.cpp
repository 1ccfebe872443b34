// Server addresses among database paths; see ServerAddress.h.
#include "file/ServerAddress.h"

namespace {

std::size_t schemeLength(const std::string& path) {
    for (const char* scheme : {"postgresql://", "postgres://"}) {
        const std::string prefix(scheme);
        if (path.compare(0, prefix.size(), prefix) == 0)
            return prefix.size();
    }
    return 0;
}

// A parameter's name as libpq reads it: %XX decoded.
std::string decoded(const std::string& text) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A % is decoded only with two hex digits after it, so "%77" gives 7*16+7 = 119; a stray
        // or short % is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

bool isServerAddress(const std::string& path) {
    return schemeLength(path) != 0;
}

std::string withoutPassword(const std::string& path) {
    const std::size_t start = schemeLength(path);
    if (start == 0)
        return path;
    std::string out = path.substr(0, start);
    // libpq reads user[:password]@ when an @ comes before the first / after
    // the scheme.
    std::size_t at = path.find_first_of("@/", start);
    std::size_t hostStart = start;
    // User info exists only when @ comes before any /; everything after its first colon is masked,
    // so "u:secret@h/db" becomes "u:***@h/db" and a user without a colon is kept whole.
    if (at != std::string::npos && path[at] == '@') {
        const std::string userInfo = path.substr(start, at - start);
        const std::size_t colon = userInfo.find(':');
        out += colon == std::string::npos ? userInfo : userInfo.substr(0, colon) + ":***";
        out += '@';
        hostStart = at + 1;
    }
    // Without a ? the host and the rest are copied unchanged.
    const std::size_t query = path.find('?', hostStart);
    if (query == std::string::npos)
        return out + path.substr(hostStart);
    out += path.substr(hostStart, query + 1 - hostStart);
    std::size_t from = query + 1;
    while (true) {
        const std::size_t amp = path.find('&', from);
        const std::string parameter =
            path.substr(from, amp == std::string::npos ? std::string::npos : amp - from);
        const std::size_t equals = parameter.find('=');
        // The name is compared decoded, so an encoded password name is masked too, while the
        // output keeps the name as written; a parameter without = is copied whole.
        if (equals != std::string::npos && decoded(parameter.substr(0, equals)) == "password")
            out += parameter.substr(0, equals) + "=***";
        else
            out += parameter;
        if (amp == std::string::npos)
            break;
        // The & separators are put back, so only the password values differ from the input.
        out += '&';
        from = amp + 1;
    }
    return out;
}
