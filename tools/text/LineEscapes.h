// The backslash escapes that keep a text on one line of the tool's output:
// the form PostgreSQL's COPY reads a text field in, and the base of the
// history listing's quoted values.  Pure code.
#pragma once

#include <string>

namespace rackbook {

// Appends the escape of `c` when it is a backslash (\\), a newline (\n), a
// carriage return (\r) or a tab (\t), and returns true; returns false,
// appending nothing, for any other character.
bool appendLineEscape(std::string& out, char c);

} // namespace rackbook
