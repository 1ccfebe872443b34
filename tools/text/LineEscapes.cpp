// The one-line escapes of a text; see LineEscapes.h.
#include "text/LineEscapes.h"

namespace rackbook {

bool appendLineEscape(std::string& out, char c) {
    switch (c) {
    case '\\':
        out += "\\\\";
        return true;
    case '\n':
        out += "\\n";
        return true;
    case '\r':
        out += "\\r";
        return true;
    case '\t':
        out += "\\t";
        return true;
    default:
        return false;
    }
}

} // namespace rackbook
