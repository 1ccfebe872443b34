// The tests' connection to the X server.
#include "Display.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <X11/Xlib.h> // last: its macros clash with the test framework's names

namespace testsupport {

namespace {

class DisplayForTheRun : public ::testing::Environment {
public:
    explicit DisplayForTheRun(void (*adopt)(Display*)) : adopt_(adopt) {}

    void SetUp() override {
        display_ = openDisplay();
        ASSERT_NE(display_, nullptr) << "no X display (run under xvfb-run)";
        if (adopt_ != nullptr) {
            adopt_(display_);
            display_ = nullptr; // its new owner closes it
        }
    }
    void TearDown() override {
        if (display_ != nullptr)
            XCloseDisplay(display_);
        display_ = nullptr;
    }

private:
    void (*adopt_)(Display*);
    Display* display_ = nullptr;
};

} // namespace

Display* openDisplay() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        usleep(100 * 1000);
    }
    return nullptr;
}

bool holdDisplayForTheRun(void (*adopt)(Display*)) {
    ::testing::AddGlobalTestEnvironment(new DisplayForTheRun(adopt));
    return true;
}

} // namespace testsupport
