// The Store of a database on a PostgreSQL server, reached with libpq through
// a connection URI. Credentials come the libpq ways (a password in the URI,
// PGPASSWORD, ~/.pgpass, a service file) and TLS parameters pass through;
// every message names the URI with its password masked.
//
// Tables made here hold texts as varchar (TEXT(n) as varchar(n)) and memos as
// text, all COLLATE nocase (the case-blind collation the driver expects),
// dates as timestamp(0), Yes/No as the yesno domain (smallint, 1 or 0),
// whole numbers as integer and fractions as double precision. Rows go in with
// COPY, and read back in the order the server keeps them.
#pragma once

#include "db/Store.h"

#include <memory>
#include <string>

namespace rackbook {

// Connects to the database that `uri` names; throws ToolError with the
// server's reason when it cannot.
std::unique_ptr<Store> openServerStore(const std::string& uri);

} // namespace rackbook
