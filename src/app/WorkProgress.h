// Long work in the progress window, shown only when the work lasts: an
// operation that may take long (an open, a listing, a search, a sort) makes
// a WorkProgress and reports to it as it goes; the progress window
// (app/ProgressWindow.h) appears once the work has run for half a second and
// closes when the work ends, so that quick work shows nothing at all.  Until
// the window appears the toolkit does not run (no input reaches the program
// in the midst of an operation, as before); once it is up, the window is
// modal, so no other operation can start.
//
// A data step that runs one statement for long (the listing, the search)
// runs aside, on a thread of its own, while this thread keeps the windows
// live and shows what the data step has done so far; the data step calls
// nothing of the toolkit.
#pragma once

#include "app/ProgressWindow.h"
#include "widgets/LongWork.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class WorkProgress : public LongWork {
public:
    // How long work runs before the window appears.
    static constexpr std::chrono::milliseconds kShowAfter{500};

    // What the window shows while work runs aside: the fraction done and the
    // line of text.
    struct Status {
        double fraction = 0;
        std::string text;
    };

    // Work titled `title`; the window offers Cancel when `cancelling` is
    // Allowed.  Nothing is shown yet.
    WorkProgress(std::string title, Cancelling cancelling);
    // Closes the window if it is shown.
    ~WorkProgress() override;
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // Reports from this thread: shows the window when the work has run long
    // enough, updates it, and returns false once the user pressed Cancel.
    // The fraction is mapped into the current part (setPart).
    bool carryOn(double fraction, const std::string& text) override;

    // Later reports fill [from, to] of the bar: the steps of an open share
    // one bar.
    void setPart(double from, double to);

    // Runs `work` on a thread of its own and returns when it has finished.
    // Meanwhile this thread waits; once the window is up it shows
    // `status()` every tenth of a second and keeps the windows live, and a
    // Cancel calls `stop` once (from this thread) and waits for the work
    // without running the toolkit.  An exception of `work` is thrown here.
    void runAside(const std::function<void()>& work, const std::function<Status()>& status,
                  const std::function<void()>& stop = {});

    // True once the user pressed Cancel.
    bool stopped() const { return stopped_; }

    // Closes the window before an alert; later work shows it again once it
    // has run half a second more.
    void close();

    // A LongWorkStarter for the widgets (the result table's sort): the
    // report is a WorkProgress.
    static std::unique_ptr<LongWork> start(const std::string& title, bool stoppable);

private:
    using Clock = std::chrono::steady_clock;

    // Shows the window when the work has run long enough; true when it is up.
    bool windowUp();
    void show(const Status& status);

    std::string title_;
    Cancelling cancelling_;
    Clock::time_point shownFrom_;
    double partFrom_ = 0;
    double partTo_ = 1;
    bool stopped_ = false;
    std::optional<ProgressWindow> window_;
};
