// The window icon on Linux: decoded from the icon file by app/IcoLoader.
#include "app/WindowIcon.h"

#include "app/IcoLoader.h"

bool setWindowIcon(Fl_Window* window, const std::string& path) {
    return setWindowIconFromFile(window, path);
}
