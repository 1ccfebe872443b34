// Access's LIKE on a server: its patterns as PostgreSQL regular expressions.
#pragma once

#include <string>
#include <string_view>

namespace mdblite::server {

// An Access LIKE pattern (% _ [list] [!list]) as a PostgreSQL regular
// expression matching the whole value.  Throws Failure (22025) for a [
// without ] or a range that goes backwards.
std::string likeRegex(std::string_view pattern);

} // namespace mdblite::server
