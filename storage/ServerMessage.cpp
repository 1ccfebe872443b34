// A server message on one line; see ServerMessage.h.
#include "ServerMessage.h"

namespace rackbook::storage {

std::string oneLine(const char* message) {
    std::string out;
    for (const char* c = message; c && *c; ++c) {
        if (*c == '\n' || *c == '\t' || *c == '\r') {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += *c;
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace rackbook::storage
