// A PostgreSQL server's message as the driver and the database tool report
// it: on one line.
#pragma once

#include <string>

namespace rackbook::storage {

// `message` (libpq's text: it ends in a line break and may span lines) on
// one line: each run of line breaks and tabs becomes one space, and trailing
// spaces go. A null message gives "".
std::string oneLine(const char* message);

} // namespace rackbook::storage
