// Stopping a listing from another thread.
#include "browse/ListingStop.h"

#include "db/Odbc.h"

void ListingStop::request() {
    requested_.store(true);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (running_ != SQL_NULL_HSTMT)
        SQLCancel(running_);
}

StoppableStatement::StoppableStatement(ListingStop* stop, SQLHSTMT statement) : stop_(stop) {
    if (stop_ == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(stop_->mutex_);
    stop_->running_ = statement;
}

void StoppableStatement::detach() {
    if (stop_ == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(stop_->mutex_);
    stop_->running_ = SQL_NULL_HSTMT;
    stop_ = nullptr;
}
