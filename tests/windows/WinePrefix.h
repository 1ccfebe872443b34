// A clean Wine prefix for one test, in a temporary folder of its own: made
// ready (wineboot) when constructed; when destroyed, its wineserver is ended
// and the folder removed, with the wineserver's socket folder.  While it
// lives, WINEPREFIX names it for every Wine program the test starts; Wine
// prints nothing and offers no Mono or Gecko download (the program needs
// neither).
#pragma once

#include "TempFolder.h"

#include <string>

class WinePrefix {
public:
    WinePrefix();
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // Whether wineboot made the prefix.
    bool ready() const { return ready_; }
    // The Unix path of the prefix's drive C:.
    std::string driveC() const { return folder_.path() + "/drive_c"; }

    // Runs `wine` with the words of `arguments` (already quoted for the
    // shell) and waits for it; its exit status, -1 when it did not end.
    int run(const std::string& arguments) const;
    // The value lines of `reg query KEY` in the prefix's registry ("" when
    // the key is missing).
    std::string query(const std::string& key) const;

private:
    testsupport::TempFolder folder_;
    bool ready_ = false;
};
