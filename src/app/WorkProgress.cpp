// Long work in the progress window, shown only when it lasts.
#include "app/WorkProgress.h"

#include "app/ApplicationState.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// How long this thread waits for events between two looks at work running
// aside: the window shows its state ten times a second.
constexpr double kLookEverySeconds = 0.1;

} // namespace

WorkProgress::WorkProgress(std::string title, Cancelling cancelling)
    : title_(std::move(title)), cancelling_(cancelling), shownFrom_(Clock::now() + kShowAfter) {}

WorkProgress::~WorkProgress() {
    close();
}

void WorkProgress::setPart(double from, double to) {
    partFrom_ = from;
    partTo_ = to;
}

bool WorkProgress::windowUp() {
    if (window_)
        return true;
    if (Clock::now() < shownFrom_)
        return false;
    window_.emplace(*appState.mainWindow, title_, cancelling_);
    return true;
}

void WorkProgress::show(const Status& status) {
    const double fraction = std::clamp(status.fraction, 0.0, 1.0);
    window_->setFraction(partFrom_ + (partTo_ - partFrom_) * fraction);
    window_->setText(status.text);
}

bool WorkProgress::carryOn(double fraction, const std::string& text) {
    if (stopped_)
        return false;
    if (!windowUp())
        return true;
    show(Status{fraction, text});
    if (window_->cancelled())
        stopped_ = true;
    return !stopped_;
}

void WorkProgress::runAside(const std::function<void()>& work,
                            const std::function<Status()>& status,
                            const std::function<void()>& stop) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
    std::thread aside([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        finished.notify_all();
    });
    for (;;) {
        {
            // Until the window is due this thread only waits, as it would for
            // work of its own: no event is handled in the midst of an
            // operation.
            std::unique_lock<std::mutex> lock(mutex);
            if (finished.wait_until(lock, shownFrom_, [&] { return done; }))
                break;
        }
        windowUp();
        show(status());
        if (window_->cancelled()) {
            stopped_ = true;
            if (stop)
                stop();
            break; // the window is gone: wait for the work without the toolkit
        }
        Fl::wait(kLookEverySeconds);
    }
    aside.join();
    if (failure)
        std::rethrow_exception(failure);
}

void WorkProgress::close() {
    if (!window_)
        return;
    window_->close();
    window_.reset();
    shownFrom_ = Clock::now() + kShowAfter;
}

std::unique_ptr<LongWork> WorkProgress::start(const std::string& title, bool stoppable) {
    return std::make_unique<WorkProgress>(title,
                                          stoppable ? Cancelling::Allowed : Cancelling::NotAllowed);
}
