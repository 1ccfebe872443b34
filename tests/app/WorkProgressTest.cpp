// Long work in the progress window: quick work shows nothing; work that
// lasts shows the window after half a second and keeps the toolkit running
// while it runs aside; Cancel, where it is allowed, asks the work to stop
// once; where it is not, the window has no Cancel and the work runs to its
// end.
#include "GuiFixture.h"

#include "app/ApplicationState.h"
#include "app/WorkProgress.h"

#include <FL/Fl_Button.H>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The progress window now shown, if any.
ProgressWindow* shownProgress() {
    for (Fl_Window* window = Fl::first_window(); window != nullptr;
         window = Fl::next_window(window)) {
        if (auto* progress = dynamic_cast<ProgressWindow*>(window))
            return progress;
    }
    return nullptr;
}

void pressButton(void* button) {
    static_cast<Fl_Button*>(button)->do_callback();
}

class WorkProgressTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        showMain();
    }
};

TEST_F(WorkProgressTest, QuickWorkShowsNothing) {
    WorkProgress progress("Listing", Cancelling::NotAllowed);
    int looks = 0;
    bool ran = false;
    progress.runAside([&] { ran = true; },
                      [&] {
                          ++looks;
                          return WorkProgress::Status{0.5, "never"};
                      });
    EXPECT_TRUE(ran);
    EXPECT_EQ(looks, 0);
    EXPECT_TRUE(progress.carryOn(0.5, "still quick")); // before the half second
    EXPECT_EQ(shownProgress(), nullptr);
}

struct CancelCase {
    Cancelling cancelling;
    bool stoppedByUser;
};

// The work runs until it is asked to stop, or 1.5 s at most; the first look
// at its status presses Cancel when there is one.
TEST_F(WorkProgressTest, LastingWorkShowsTheWindowAndOnlyStoppableWorkStops) {
    const CancelCase cases[] = {{Cancelling::Allowed, true}, {Cancelling::NotAllowed, false}};
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.stoppedByUser ? "Cancel allowed" : "no Cancel");
        WorkProgress progress("Searching", c.cancelling);
        std::atomic<bool> stopAsked{false};
        int stops = 0;
        bool endedByStop = false;
        int looks = 0;
        bool hadCancel = false;
        std::string title;
        const Clock::time_point start = Clock::now();
        progress.runAside(
            [&] {
                const Clock::time_point end = Clock::now() + milliseconds(1500);
                while (!stopAsked && Clock::now() < end)
                    std::this_thread::sleep_for(milliseconds(5));
                endedByStop = stopAsked;
            },
            [&] {
                if (++looks == 1) {
                    ProgressWindow* window = shownProgress();
                    EXPECT_NE(window, nullptr);
                    if (window != nullptr) {
                        title = window->label();
                        hadCancel = window->cancellable();
                        // The main window cannot take input meanwhile.
                        EXPECT_EQ(Fl::modal(), window);
                    }
                    for (int i = 0; window != nullptr && i < window->children(); ++i) {
                        if (auto* button = dynamic_cast<Fl_Button*>(window->child(i)))
                            Fl::add_timeout(0.05, pressButton, button);
                    }
                }
                return WorkProgress::Status{0.25, "Searching: 1024 records"};
            },
            [&] {
                ++stops;
                stopAsked = true;
            });
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
        EXPECT_GE(took, 500);
        EXPECT_GT(looks, 0);
        EXPECT_EQ(title, "Searching");
        EXPECT_EQ(hadCancel, c.stoppedByUser);
        EXPECT_EQ(stops, c.stoppedByUser ? 1 : 0);
        EXPECT_EQ(progress.stopped(), c.stoppedByUser);
        EXPECT_EQ(endedByStop, c.stoppedByUser); // else it ran to its end
        progress.close();
        EXPECT_EQ(shownProgress(), nullptr);
    }
}

} // namespace
