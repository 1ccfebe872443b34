// The one way to build a window beside the main window.  A secondary window
// is a top-level window whose own code builds its body (the widgets created
// between its construction and end()); this piece gives every such window
// the same place (centred over its owner, worked out afresh at each show),
// the same way out (Escape and the window manager's close box), and modal or
// floating behaviour.  Nothing about a window is kept between runs.
//
// A window the program keeps (the about window, built once at start-up) is
// hidden when closed; a window opened on demand with showOnly<W>() is deleted
// when closed, so that no handle to it is needed anywhere.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <utility>

// Modal: while shown, no other window of the program takes input.
// Floating: stays above the main window, which remains usable.
enum class Modality { Modal, Floating };

// What closing does: hide the window (a window that is kept and shown
// again), or delete it (a window opened on demand).
enum class OnClose { Hide, Delete };

struct WindowPosition {
    int x;
    int y;
};

// The top-left corner that centres a window of w x h over the rectangle
// (ownerX, ownerY, ownerW, ownerH): ownerX + ownerW / 2 - w / 2, and the same
// for y, each halving an integer division truncated toward zero.  The result
// may lie off the screen: the toolkit moves a window onto the screen (title
// bar included) when it first maps it.
WindowPosition centredOver(int ownerX, int ownerY, int ownerW, int ownerH, int w, int h);

// The top-left corner that puts a window of width w at the top of the
// rectangle (ownerX, ownerY, ownerW, ...), centred across it: for a window
// used beside the owner's lower part (the edit row and the Tools frame of
// the main window stay in sight below a window of at most 590 pixels).
WindowPosition topCentredOver(int ownerX, int ownerY, int ownerW, int w);

class SecondaryWindow : public Fl_Double_Window {
public:
    // A hidden w x h window titled `title` (copied), begun: the widgets
    // created until end() are its body.  It is always a top-level window,
    // whatever group is current.
    SecondaryWindow(int w, int h, const char* title, Modality modality,
                    OnClose onClose = OnClose::Hide);

    // Moves the window over `owner` as the owner stands now (placeOver:
    // centred, unless the window says otherwise), then shows it; a shown
    // window is raised.
    void showOver(const Fl_Window& owner);

    // Closes the window as OnClose says: hides it, or hides it and deletes it
    // once the current event has been handled (Fl::delete_widget).  A window
    // that is hidden already is only deleted, when it is to be.
    void close();

protected:
    // Where showOver puts the window over `owner`: centredOver by default.
    virtual WindowPosition placeOver(const Fl_Window& owner) const;

    // Escape and the window manager's close box ask the window to close;
    // this default closes it.  A window that must stay up for a while (work
    // that cannot stop halfway) overrides it.  It runs inside the toolkit's
    // callback, which no exception may leave.
    virtual void closeRequested() noexcept;

private:
    static void onCloseRequest(Fl_Widget* widget, void* window);

    OnClose onClose_;
    bool deleting_ = false;
};

// Shows the one window of type W (a SecondaryWindow made with
// OnClose::Delete) over `owner`: the one already shown, raised and left
// where it is, or else a new W built from `args`, centred over the owner.
// The toolkit's list of shown windows is where the window is found, so the
// window needs no handle of its own.  Returns the window shown.
template <typename W, typename... Args> W& showOnly(const Fl_Window& owner, Args&&... args) {
    for (Fl_Window* shown = Fl::first_window(); shown != nullptr; shown = Fl::next_window(shown)) {
        if (auto* open = dynamic_cast<W*>(shown)) {
            open->show();
            return *open;
        }
    }
    auto* made = new W(std::forward<Args>(args)...);
    made->showOver(owner);
    return *made;
}
