// The secondary window: its place over the main window, modal or floating,
// always top-level, closed by Escape and by the close box, and, when opened
// on demand, one at a time and deleted when closed; and the pieces of a
// body: rows of buttons, the status line, literal labels and the fence of a
// callback.
#include "GuiFixture.h"

#include "app/SecondaryWindow.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/x.H>

#include <algorithm>
#include <new>
#include <sstream>
#include <vector>

namespace {

struct CentreCase {
    int ownerX, ownerY, ownerW, ownerH;
    int w, h;
    int x, y;
};

TEST(CentredOver, CentresWithTruncatedHalves) {
    const std::vector<CentreCase> cases = {
        {1, 1, 1139, 736, 660, 414, 240, 162},      // the about window at start-up
        {100, 50, 800, 600, 660, 414, 170, 143},    // a smaller owner
        {7, 9, 1141, 739, 660, 414, 247, 171},      // odd sizes: each halving truncates
        {0, 0, 100, 100, 100, 100, 0, 0},           // as large as the owner
        {10, 10, 200, 100, 420, 66, -100, 27},      // wider than the owner: left of it
        {-300, -20, 1139, 736, 661, 415, -61, 141}, // an owner partly off the screen
    };
    for (const CentreCase& c : cases) {
        const WindowPosition at = centredOver(c.ownerX, c.ownerY, c.ownerW, c.ownerH, c.w, c.h);
        EXPECT_EQ(at.x, c.x) << c.ownerX << "," << c.ownerY << " " << c.w << "x" << c.h;
        EXPECT_EQ(at.y, c.y) << c.ownerX << "," << c.ownerY << " " << c.w << "x" << c.h;
    }
}

TEST(TopCentredOver, SitsAtTheOwnersTopCentredAcross) {
    const std::vector<CentreCase> cases = {
        {1, 1, 1139, 736, 1000, 590, 70, 1}, // the box map over the main window
        {1, 1, 1139, 736, 820, 560, 160, 1}, // the history window
        {7, 9, 1141, 739, 660, 414, 247, 9}, // odd sizes: the halving truncates
        {-300, -20, 1139, 736, 1000, 590, -231, -20},
    };
    for (const CentreCase& c : cases) {
        const WindowPosition at = topCentredOver(c.ownerX, c.ownerY, c.ownerW, c.w);
        EXPECT_EQ(at.x, c.x) << c.ownerX << " " << c.w;
        EXPECT_EQ(at.y, c.y) << c.ownerY;
        // The main window's edit row (y 598) stays clear of a window at its top.
        EXPECT_LT(at.y + c.h, c.ownerY + 598);
    }
}

// A window opened on demand, as a Tools button opens one.  `alive` counts the
// windows of this kind that exist, so that a test sees the deletion.
int probesAlive = 0;

class ProbeWindow : public SecondaryWindow {
public:
    ProbeWindow() : SecondaryWindow(300, 200, "Probe", Modality::Floating, OnClose::Delete) {
        new Fl_Box(10, 10, 280, 30, "the body");
        end();
        ++probesAlive;
    }
    ~ProbeWindow() override { --probesAlive; }
};

int shownProbes() {
    int count = 0;
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
        count += dynamic_cast<ProbeWindow*>(w) != nullptr ? 1 : 0;
    return count;
}

// Lets the toolkit carry out the deletions it deferred.
void runDeferredDeletions() {
    Fl::check();
}

TEST_F(WindowsTest, ModalOrFloatingAndAlwaysTopLevel) {
    appState.mainWindow->begin(); // a group is current: the window must not join it
    SecondaryWindow modal(200, 100, "Modal", Modality::Modal);
    modal.end();
    SecondaryWindow floating(200, 100, "Floating", Modality::Floating);
    floating.end();
    appState.mainWindow->end();
    EXPECT_EQ(modal.parent(), nullptr);
    EXPECT_EQ(floating.parent(), nullptr);
    EXPECT_TRUE(modal.modal());
    EXPECT_FALSE(floating.modal());
    EXPECT_TRUE(floating.non_modal());
    EXPECT_STREQ(modal.label(), "Modal");
    EXPECT_FALSE(modal.shown());
}

TEST_F(WindowsTest, ShownCentredOverTheMainWindowAsItStandsNow) {
    SecondaryWindow window(300, 201, "Placed", Modality::Floating);
    window.end();
    appState.mainWindow->resize(1, 1, 1139, 736);
    window.showOver(*appState.mainWindow);
    EXPECT_EQ(window.x(), 1 + 569 - 150);
    EXPECT_EQ(window.y(), 1 + 368 - 100);
    window.close();
    appState.mainWindow->resize(100, 40, 700, 500);
    window.showOver(*appState.mainWindow);
    EXPECT_EQ(window.x(), 100 + 350 - 150);
    EXPECT_EQ(window.y(), 40 + 250 - 100);
    EXPECT_TRUE(window.shown());
}

TEST_F(WindowsTest, EscapeAndTheCloseBoxCloseAKeptWindow) {
    showMain();
    SecondaryWindow window(300, 200, "Kept", Modality::Modal);
    window.end();
    window.showOver(*appState.mainWindow);
    gui::settle(&window);
    gui::key(&window, FL_Escape, "");
    EXPECT_FALSE(window.shown()); // hidden, and still there to be shown again

    window.showOver(*appState.mainWindow);
    gui::settle(&window);
    Fl::handle(FL_CLOSE, &window); // what the window manager's close box sends
    EXPECT_FALSE(window.shown());
}

// The X server's notices of the end of X windows, as the toolkit hears them.
struct EndNotices {
    static int count(void* event, void* notices) {
        const auto* x = static_cast<const XEvent*>(event);
        if (x->type == DestroyNotify)
            static_cast<EndNotices*>(notices)->windows.push_back(x->xdestroywindow.window);
        return 0; // the toolkit handles the event as ever
    }
    // How many notices told of `xid`, once the server has sent all it had.
    int of(Window xid) const {
        return static_cast<int>(std::count(windows.begin(), windows.end(), xid));
    }
    std::vector<Window> windows;
};

// Hidden, a secondary window's X window ends without a notice to the
// program: the toolkit would answer one by opening X's input method again.
// A plain toolkit window, hidden alike, shows that the notice would come.
TEST_F(WindowsTest, HidingEndsTheXWindowWithoutANoticeToTheToolkit) {
    showMain();
    EndNotices notices;
    Fl::add_system_handler(EndNotices::count, &notices);
    SecondaryWindow secondary(200, 100, "Quiet", Modality::Modal);
    secondary.end();
    Fl_Double_Window plain(200, 100, "Plain");
    plain.end();
    struct Shown {
        Fl_Window* window;
        bool quiet;
    };
    for (const Shown& shown : {Shown{&secondary, true}, Shown{&plain, false}}) {
        shown.window->show();
        gui::settle(shown.window);
        const Window xid = fl_xid(shown.window);
        ASSERT_NE(xid, 0u);
        shown.window->hide();
        XSync(fl_display, False);
        Fl::check();
        EXPECT_FALSE(shown.window->shown());
        EXPECT_EQ(notices.of(xid), shown.quiet ? 0 : 1) << shown.window->label();
    }
    Fl::remove_system_handler(EndNotices::count);
    // Shown again, the secondary window is a window like any other.
    secondary.showOver(*appState.mainWindow);
    gui::settle(&secondary);
    EXPECT_TRUE(secondary.shown());
    secondary.close();
}

TEST_F(WindowsTest, AnOnDemandWindowIsOneAtATimeAndDeletedWhenClosed) {
    showMain();
    ASSERT_EQ(probesAlive, 0);
    ProbeWindow& first = showOnly<ProbeWindow>(*appState.mainWindow);
    gui::settle(&first);
    EXPECT_EQ(probesAlive, 1);
    const Fl_Window& main = *appState.mainWindow; // where the toolkit put it on the screen
    EXPECT_EQ(first.x(), main.x() + 569 - 150);
    EXPECT_EQ(first.y(), main.y() + 368 - 100);
    ASSERT_EQ(first.children(), 1); // the body its own code built
    EXPECT_STREQ(first.child(0)->label(), "the body");

    // Asked again while shown: the same window, not a second one.
    ProbeWindow& again = showOnly<ProbeWindow>(*appState.mainWindow);
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(probesAlive, 1);
    EXPECT_EQ(shownProbes(), 1);

    gui::key(&first, FL_Escape, "");
    EXPECT_EQ(shownProbes(), 0);
    runDeferredDeletions();
    EXPECT_EQ(probesAlive, 0);

    // Closed twice (the close box, then the window's own close): deleted once.
    ProbeWindow& second = showOnly<ProbeWindow>(*appState.mainWindow);
    gui::settle(&second);
    EXPECT_EQ(probesAlive, 1);
    Fl::handle(FL_CLOSE, &second);
    second.close();
    runDeferredDeletions();
    EXPECT_EQ(probesAlive, 0);
}

TEST(LiteralLabel, DoublesEveryAtSign) {
    const struct {
        const char* text;
        const char* label;
    } cases[] = {{"", ""}, {"plain", "plain"}, {"@b bold", "@@b bold"}, {"a@@b@", "a@@@@b@@"}};
    for (const auto& c : cases)
        EXPECT_EQ(literalLabel(c.text), c.label) << c.text;
}

// A window laid out with the shared pieces, as the program's windows are.
class PiecesWindow : public SecondaryWindow {
public:
    PiecesWindow() : SecondaryWindow(400, 120, "Pieces", Modality::Floating) {
        ButtonRow row(10, 390, 80, 25, 4);
        left = row.fromLeft(100, "Left", onPressed, this);
        right = row.fromRight(90, "Right", onPressed, this);
        nextRight = row.fromRight(80, "Next", onPressed, this);
        middle = ButtonRow(0, 400, 40, 25, 0).centred(115, "Middle", onPressed, this);
        free = addButton(5, 5, 60, 20, "Free", onPressed);
        addStatusLine(70, 5, 320, 20);
        end();
        setPlacement(Placement::AtTop);
    }
    void say(const std::string& text) { setStatus(text); }
    void failing() {
        fenced([] { throw std::bad_alloc(); });
    }

    Fl_Button* left = nullptr;
    Fl_Button* right = nullptr;
    Fl_Button* nextRight = nullptr;
    Fl_Button* middle = nullptr;
    Fl_Button* free = nullptr;
    Fl_Widget* pressed = nullptr;

private:
    static void onPressed(Fl_Widget* button, void* window) {
        static_cast<PiecesWindow*>(window)->pressed = button;
    }
};

TEST_F(WindowsTest, ButtonRowsStatusLineAndFenceLayOutEveryBodyAlike) {
    PiecesWindow window;
    const struct {
        Fl_Button* button;
        int x, y, w, h;
    } places[] = {
        {window.left, 10, 80, 100, 25},      {window.right, 300, 80, 90, 25},
        {window.nextRight, 216, 80, 80, 25}, {window.middle, 142, 40, 115, 25},
        {window.free, 5, 5, 60, 20},
    };
    for (const auto& p : places) {
        EXPECT_EQ(p.button->x(), p.x) << p.button->label();
        EXPECT_EQ(p.button->y(), p.y) << p.button->label();
        EXPECT_EQ(p.button->w(), p.w) << p.button->label();
        EXPECT_EQ(p.button->h(), p.h) << p.button->label();
        EXPECT_EQ(p.button->parent(), &window) << p.button->label();
        EXPECT_EQ(p.button->visible_focus(), 0) << "styled as every button";
        p.button->do_callback();
        EXPECT_EQ(window.pressed, p.button) << "the window is the callback's data";
    }

    EXPECT_EQ(window.statusText(), "");
    window.say("Moved 3 records to 2/@1");
    EXPECT_EQ(window.statusText(), "Moved 3 records to 2/@@1");

    std::ostringstream said;
    std::streambuf* const before = std::cerr.rdbuf(said.rdbuf());
    window.failing();
    std::cerr.rdbuf(before);
    EXPECT_EQ(said.str().rfind("Pieces: ", 0), 0u) << said.str();

    appState.mainWindow->resize(1, 1, 1139, 736);
    window.showOver(*appState.mainWindow);
    EXPECT_EQ(window.x(), 1 + 569 - 200);
    EXPECT_EQ(window.y(), 1) << "placed at the owner's top";
    window.close();
}

} // namespace
