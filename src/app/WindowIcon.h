// The main window's icon, the one thing of the window that each platform
// sets its own way: on Linux the toolkit gets the small image decoded from
// the icon file (app/IcoLoader.h); on Windows the system loads the icon file
// itself at the sizes it asks for (LoadImage), else the icon built into the
// .exe.  WindowIconPosix.cpp and WindowIconWindows.cpp are the two sides.
#pragma once

#include <string>

class Fl_Window;

// Gives `window` the icon of the file at `path` (a path relative to the
// current folder; on Windows also looked up beside the .exe).  A missing or
// unreadable file leaves the default icon and is not reported.  Returns
// whether an icon was set.  Call before the window is shown.
bool setWindowIcon(Fl_Window* window, const std::string& path);
