// The change counter that the project's driver keeps beside StockTable on
// files and servers (the one-row table StockChanges, raised by triggers in
// every writer's transaction): read with a plain SELECT, so that a probe
// learns cheaply whether the table changed since a listing.  A database
// without the table (made before it, or an Access file: Access has no
// triggers) has no counter, and nothing is ever shown about it.
#pragma once

#include <optional>
#include <string>

// "SELECT Changes FROM StockChanges".
extern const std::string kChangeCounterStatement;

// The counter of the database at `path` as text, in a connection of its
// own; nullopt when it has none or cannot be read.  Whether the table is
// there is asked of the catalogue first, so a database without it runs no
// statement.  Shows nothing and writes nothing to the standard streams: a
// failing read is silent.
std::optional<std::string> readChangeCounter(const std::string& path);
