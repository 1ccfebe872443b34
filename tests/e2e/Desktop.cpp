// The person at the screen: see Desktop.h.
#include "Desktop.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <X11/Xlib.h> // last: its macros (None, Status) would reach the headers above

namespace desktop {

namespace {

// Single quotes for the shell around any text.
std::string quoted(const std::string& text) {
    // Each single quote becomes '\'' (close the quoted run, add an escaped quote, reopen it), so
    // "it's" turns into 'it'\''s' and the shell passes the text as one word.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// The exit status of std::system is thrown away. Callers learn nothing about whether the tool ran.
void run(const std::string& command) {
    // The tools report failures on standard error; the test sees their
    // effects (or the lack of them) through the program instead.
    const int ignored = std::system((command + " >/dev/null 2>&1").c_str());
    (void)ignored;
}

// Empty lines are dropped. A trailing newline, or a blank line in the tool's output, therefore
// never yields an empty entry.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

} // namespace

// Only what the command prints is returned. pclose's exit status is not reported, so a failing
// command that prints nothing and one that never started both give "".
std::string capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The condition is tested before the deadline, so it runs at least once even when seconds is 0.
// Milliseconds are truncated: 0.0505 seconds gives 50 ms.
bool waitFor(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (true) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        usleep(50 * 1000);
    }
}

// A window listed by XQueryTree may be gone by the time its attributes are
// asked for (a dialog that closes just then); Xlib's default handler would
// end the test there, leaving its programs on the display.
namespace {
int ignoreXError(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}
} // namespace

std::set<std::string> topLevelWindows() {
    std::set<std::string> ids;
    // A null name opens the display named by the DISPLAY environment variable. When none can be
    // opened, the result is an empty set.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return ids;
    // The handler is process-wide and stays installed after this function returns.
    XSetErrorHandler(ignoreXError);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Ids go into a set of decimal strings. XQueryTree's stacking order is therefore lost, and the
    // set orders them as text ("100" before "99").
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // IsViewable requires the window and all its ancestors to be mapped. An unmapped
            // dialog is left out, which is what lets waitUntilGone succeed.
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                ids.insert(std::to_string(children[i]));
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return ids;
}

std::string waitForWindowTitled(const std::string& title, double seconds) {
    std::string id;
    waitFor(
        [&] {
            // xdotool prints one id per line. The first one found is taken, and its error output
            // is discarded.
            const std::vector<std::string> ids = lines(
                capture("xdotool search --onlyvisible --name " + quoted(title) + " 2>/dev/null"));
            if (!ids.empty())
                id = ids.front();
            return !id.empty();
        },
        seconds);
    return id;
}

std::string waitForNewWindow(const std::set<std::string>& known, double seconds) {
    std::string id;
    waitFor(
        [&] {
            // When several unknown windows are open at once, the one returned is the smallest id
            // as text, not necessarily the newest.
            for (const std::string& w : topLevelWindows()) {
                if (known.count(w) == 0) {
                    id = w;
                    return true;
                }
            }
            return false;
        },
        seconds);
    return id;
}

bool waitUntilGone(const std::string& window, double seconds) {
    return waitFor([&] { return topLevelWindows().count(window) == 0; }, seconds);
}

void moveTo(const std::string& window, int x, int y) {
    // The window id goes into the command unquoted, and x and y are relative to that window.
    run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
}

void click(const std::string& window, int x, int y) {
    moveTo(window, x, y);
    run("xdotool click 1");
}

void doubleClick(const std::string& window, int x, int y) {
    moveTo(window, x, y);
    // Two button-1 clicks 80 ms apart.
    run("xdotool click --repeat 2 --delay 80 1");
}

void parkPointer() {
    // Absolute screen coordinates, not relative to any window.
    run("xdotool mousemove 1590 990");
}

void keys(const std::string& names) {
    // Names are not quoted, so "Down Return" reaches xdotool as two keys pressed in turn, 30 ms
    // apart.
    run("xdotool key --delay 30 " + names);
}

void type(const std::string& text) {
    run("xdotool type --delay 20 " + quoted(text));
}

void focus(const std::string& window) {
    run("xdotool windowfocus --sync " + window);
}

void raise(const std::string& window) {
    run("xdotool windowraise " + window);
}

void moveWindow(const std::string& window, int x, int y) {
    run("xdotool windowmove " + window + " " + std::to_string(x) + " " + std::to_string(y));
}

Size windowSize(const std::string& window) {
    Size size{0, 0};
    // rfind(prefix, 0) == 0 tests whether the line starts with the prefix. The offsets 6 and 7
    // skip "WIDTH=" and "HEIGHT=". A missing line leaves 0.
    for (const std::string& line : lines(capture("xdotool getwindowgeometry --shell " + window))) {
        if (line.rfind("WIDTH=", 0) == 0)
            size.w = std::atoi(line.c_str() + 6);
        else if (line.rfind("HEIGHT=", 0) == 0)
            size.h = std::atoi(line.c_str() + 7);
    }
    return size;
}

bool screenshot(const std::string& window, const std::string& path) {
    return std::system(
               ("import -window " + window + " " + quoted(path) + " 2>/dev/null").c_str()) == 0;
}

Picture Picture::read(const std::string& path) {
    Picture picture;
    const std::string ppm = capture("convert " + quoted(path) + " -depth 8 ppm:- 2>/dev/null");
    // Binary PPM: "P6", width, height, maximum value, one blank, pixels.
    std::istringstream in(ppm);
    std::string magic;
    int maximum = 0;
    in >> magic >> picture.width_ >> picture.height_ >> maximum;
    // Consumes the single whitespace byte after the maximum value, so tellg() points at the first
    // pixel byte.
    in.get();
    // -depth 8 should give a maximum of 255. Any other header gives an empty Picture.
    if (magic != "P6" || maximum != 255 || picture.width_ <= 0 || picture.height_ <= 0)
        return Picture{};
    // Three bytes per pixel: 100 by 50 pixels gives 15000 bytes.
    const size_t size = static_cast<size_t>(picture.width_) * picture.height_ * 3;
    const size_t offset = static_cast<size_t>(in.tellg());
    // Output shorter than the header promises gives an empty Picture rather than a partial one.
    if (ppm.size() < offset + size)
        return Picture{};
    picture.pixels_.assign(ppm.begin() + offset, ppm.begin() + offset + size);
    return picture;
}

Rgb Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Rgb{0, 0, 0};
    // Rows are stored top to bottom, three bytes each. For x=2, y=1 and width 4, i = (4+2)*3 = 18.
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
    return Rgb{pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

} // namespace desktop
