// A database on a PostgreSQL server, named by a libpq URI (postgresql://...
// or postgres://...) where a file's path would go: such a database is not a
// file, so an open copies nothing, and its password is never shown.
#pragma once

#include <string>

// True when `path` begins with postgresql:// or postgres://.
bool isServerAddress(const std::string& path);

// `path` with the password of a server's URI (user:PASSWORD@, or a
// password= parameter) replaced by "***"; any other path unchanged.
std::string withoutPassword(const std::string& path);
