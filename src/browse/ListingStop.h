// Stopping a listing from another thread.  The listing's data step reads its
// rows on a thread of its own while the window's thread shows the progress;
// when the user presses Cancel, the window's thread asks the data step to
// stop.  The data step then reads no further row, and a statement that is
// still running (a search scanning the table) is cancelled at once with
// SQLCancel, which the driver serves from another thread: its execute or
// fetch fails, and the data step reports the listing as stopped.
#pragma once

#include "db/Odbc.h"

#include <atomic>
#include <mutex>

class ListingStop {
public:
    // Asks the listing to stop.  Any thread, any number of times.
    void request();
    bool requested() const { return requested_.load(); }

private:
    friend class StoppableStatement;
    std::atomic<bool> requested_{false};
    std::mutex mutex_;
    SQLHSTMT running_ = SQL_NULL_HSTMT; // the statement a request cancels
};

// While it lives, a request of `stop` (which may be null) cancels
// `statement`.  It must go before the statement's result set is closed and
// its handle freed, so that no cancel reaches a handle being released.
class StoppableStatement {
public:
    StoppableStatement(ListingStop* stop, SQLHSTMT statement);
    ~StoppableStatement() { detach(); }
    StoppableStatement(const StoppableStatement&) = delete;
    StoppableStatement& operator=(const StoppableStatement&) = delete;

    // From here on no request reaches the statement.
    void detach();

private:
    ListingStop* stop_;
};
