// The X display of the tests that need one (run under xvfb-run).  The
// virtual X server resets itself whenever its last client leaves, and
// refuses connections while it does: a test run holds one connection for
// its whole length, and a test started just then retries instead of
// failing.
#pragma once

struct _XDisplay;
typedef struct _XDisplay Display;

namespace testsupport {

// Opens the display named by DISPLAY, trying again for up to ten seconds;
// null when it never answers.
Display* openDisplay();

// Registers a test environment that opens the display before the first test
// (failing the run when there is none) and holds it to the end.  With
// `adopt`, the connection is handed over instead (to the toolkit:
// fl_open_display), which keeps it.  Call it once per test program, at
// static initialisation; returns true, so that a constant can hold the call.
bool holdDisplayForTheRun(void (*adopt)(Display*) = nullptr);

} // namespace testsupport
