// Where a connection's database lives, as DBQ tells it: a libpq connection URI
// (postgresql://... or postgres://...) names a database on a PostgreSQL
// server, anything else an SQLite file. The password a URI may carry is never
// shown: every message names the location through maskedLocation().
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mdblite {

// True when `location` begins with postgresql:// or postgres://, the URI
// forms that libpq reads (in lower case, as libpq wants them).
bool isServerAddress(std::string_view location);

// `location` with the password of a URI (user:PASSWORD@, or a password=
// parameter) replaced by "***"; any other text unchanged.
std::string maskedLocation(std::string_view location);

// A user name and password given beside the URI (ODBC's UID and PWD);
// each one, when present, takes the place of the URI's.
struct ServerLogin {
    std::optional<std::string> user;
    std::optional<std::string> password;
};

} // namespace mdblite
