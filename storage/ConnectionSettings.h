// The settings every SQLite connection to a stock database has, whether the
// driver or the database tool opens it.
#pragma once

namespace rackbook::storage {

// Milliseconds a statement waits for another connection's lock before it
// fails with "database is locked".
constexpr int kBusyTimeoutMs = 10000;

// Run in this order on a connection that writes: a rollback journal, so that
// a plain copy of an idle file is a backup, and full sync, so that a
// committed change survives a power cut.
constexpr const char* kDurabilityPragmas[] = {"PRAGMA journal_mode=DELETE",
                                              "PRAGMA synchronous=FULL"};

} // namespace rackbook::storage
