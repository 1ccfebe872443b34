// Access LIKE patterns as PostgreSQL regular expressions; see PostgresLike.h.
#include "PostgresLike.h"

#include "DialectMessages.h"
#include "ServerExpression.h"
#include "UnicodeCase.h"

#include <vector>

namespace mdblite::server {

namespace {

// One character of a list, as it stands in a bracket expression.
std::string bracketMember(std::string_view character) {
    const bool special = character.size() == 1 &&
                         std::string_view("\\][^-").find(character[0]) != std::string_view::npos;
    return (special ? "\\" : "") + std::string(character);
}

// The characters of an Access list ([a-z0-9_]) as a bracket expression's:
// ranges of two characters and single ones. A range whose end comes before
// its start is refused, as Access refuses it.
std::string bracketBody(std::string_view body) {
    struct Member {
        std::string_view text;
        char32_t code;
    };
    std::vector<Member> members;
    for (std::size_t at = 0; at < body.size();) {
        char32_t code = 0;
        std::size_t length = text::decodeUtf8(body, at, code);
        if (length == 0) { // a byte that is no UTF-8 stands for itself
            code = static_cast<unsigned char>(body[at]);
            length = 1;
        }
        members.push_back({body.substr(at, length), code});
        at += length;
    }
    std::string out;
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (k + 2 < members.size() && members[k + 1].text == "-") {
            if (members[k].code > members[k + 2].code)
                throw Failure{"22025", "Invalid pattern string in LIKE (the range " +
                                           excerpt(std::string(members[k].text) + "-" +
                                                   std::string(members[k + 2].text)) +
                                           " goes backwards)"};
            out += bracketMember(members[k].text) + "-" + bracketMember(members[k + 2].text);
            k += 2;
        } else {
            out += bracketMember(members[k].text);
        }
    }
    return out;
}

} // namespace

std::string likeRegex(std::string_view pattern) {
    static const std::string special = "\\.^$|?*+()[]{}";
    std::string out = "^";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%') {
            out += ".*";
        } else if (c == '_') {
            out += '.';
        } else if (c == '[') {
            const std::size_t close = pattern.find(']', i + 1);
            if (close == std::string_view::npos)
                throw Failure{"22025", "Invalid pattern string in LIKE (a [ without ])"};
            std::string_view body = pattern.substr(i + 1, close - i - 1);
            i = close;
            bool negated = !body.empty() && (body[0] == '!' || body[0] == '^');
            if (negated)
                body.remove_prefix(1);
            if (body.empty()) {
                if (negated)
                    out += '.'; // [!] is any one character
                continue;       // [] stands for no character at all
            }
            out += negated ? "[^" : "[";
            out += bracketBody(body);
            out += ']';
        } else {
            if (special.find(c) != std::string::npos)
                out += '\\';
            out += c;
        }
    }
    return out + "$";
}

} // namespace mdblite::server
