// The SQLite backend: a database kept in one SQLite file, opened by path.
#pragma once

#include "Backend.h"

#include <memory>
#include <string>

namespace mdblite {

// Opens the SQLite file `path` (see DatabaseFile.h for the checks and
// settings). Null with the cause, naming the path, in `error` when it cannot.
std::unique_ptr<Backend> openSqliteBackend(const std::string& path, std::string& error);

} // namespace mdblite
