// Work that may take long, as a widget reports it: how far it has come and
// whether to go on.  Whoever shows it to the user (the program's progress
// window) implements it; the result table sorts through it, so that a sort
// of a large listing shows its progress and can be stopped.
#pragma once

#include <functional>
#include <memory>
#include <string>

class LongWork {
public:
    virtual ~LongWork() = default;
    // `fraction` (0 to 1) of the work is done; `text` says what it does.
    // Returns false when the user asked to stop, which only work that may
    // stop allows; the work then stops and leaves things as they were.
    virtual bool carryOn(double fraction, const std::string& text) = 0;
};

// Begins the report of one piece of long work titled `title`, which the
// user may stop when `stoppable`.  The report ends when it is destroyed.
using LongWorkStarter =
    std::function<std::unique_ptr<LongWork>(const std::string& title, bool stoppable)>;
