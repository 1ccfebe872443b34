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
//
// The pieces every body is built of are here too, so that each window lays
// them out alike: push buttons in the program's style, rows of them along an
// edge, a status line, labels that show a text as it is, and the fence that
// keeps an exception inside a toolkit callback.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <exception>
#include <iostream>
#include <string>
#include <utility>

class Fl_Box;
class Fl_Button;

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

// Where showOver puts a window over its owner: centred over it
// (centredOver), or at its top and centred across it (topCentredOver), for a
// window used beside the owner's lower part.
enum class Placement { Centred, AtTop };

// `text` as a label shows it as it is: a label draws "@..." as a symbol and
// "@@" as one '@'.
std::string literalLabel(const std::string& text);

// A push button in the program's style (styleButton) at (x, y, w, h) in the
// current group, titled `label` (not copied: a literal), that calls
// `callback` with `data`.
Fl_Button* makeButton(int x, int y, int w, int h, const char* label, Fl_Callback* callback,
                      void* data);

// A row of push buttons h high at height y of a window's body, between the
// x positions `left` and `right`: buttons made from the left edge go
// rightwards, those made from the right edge go leftwards, each `gap` from
// the one made before it on its side.  Each is made at once in the current
// group (makeButton).
class ButtonRow {
public:
    ButtonRow(int left, int right, int y, int h, int gap);

    // A button w wide: the first at `left`, each next one right of the last.
    Fl_Button* fromLeft(int w, const char* label, Fl_Callback* callback, void* data);
    // A button w wide: the first ending at `right`, each next one left of the
    // last.
    Fl_Button* fromRight(int w, const char* label, Fl_Callback* callback, void* data);
    // A button w wide in the middle of the row (left + (right - left - w) / 2,
    // truncated), for a window's one button.
    Fl_Button* centred(int w, const char* label, Fl_Callback* callback, void* data);

private:
    int left_;
    int right_;
    int y_;
    int h_;
    int gap_;
};

class SecondaryWindow : public Fl_Double_Window {
public:
    // A hidden w x h window titled `title` (copied), begun: the widgets
    // created until end() are its body.  It is always a top-level window,
    // whatever group is current.
    SecondaryWindow(int w, int h, const char* title, Modality modality,
                    OnClose onClose = OnClose::Hide);

    // Hides the window as the toolkit does, without the toolkit hearing of
    // its X window's end: the toolkit (FLTK 1.3) answers the end of a window
    // it no longer knows by opening X's input method again to see that its
    // server still runs, which costs as much as the program's start-up.
    void hide() override;
    // Moves the window over `owner` as the owner stands now (placeOver:
    // centred, unless the window says otherwise), then shows it; a shown
    // window is raised.
    void showOver(const Fl_Window& owner);

    // Closes the window as OnClose says: hides it, or hides it and deletes it
    // once the current event has been handled (Fl::delete_widget).  A window
    // that is hidden already is only deleted, when it is to be.
    void close();

    // The text its status line shows (addStatusLine); empty while it shows
    // none, or when the window has no status line.
    std::string statusText() const;

protected:
    // Where showOver puts the window over `owner`: as setPlacement said
    // (centredOver until then).
    virtual WindowPosition placeOver(const Fl_Window& owner) const;

    // Makes showOver put the window as `placement` says.
    void setPlacement(Placement placement);

    // A push button of the body (makeButton) whose callback gets this window
    // as its data.
    Fl_Button* addButton(int x, int y, int w, int h, const char* label, Fl_Callback* callback);

    // Makes the window's status line at (x, y, w, h): one line of text, left
    // aligned and clipped, on a flat box that clears a longer text when a
    // shorter one replaces it.  Returns it, for a window to adjust (FL_ALIGN_WRAP
    // for text that breaks into lines).  A window has one.
    Fl_Box* addStatusLine(int x, int y, int w, int h);
    // Shows `text` as it is in the status line; nothing without one.
    void setStatus(const std::string& text);

    // Runs `action`, one of the window's operations, from a toolkit callback,
    // which no exception may leave: one that comes (an operation fails so
    // only for want of memory) is said on standard error after the window's
    // title.
    template <typename Action> void fenced(Action action) noexcept {
        try {
            action();
        } catch (const std::exception& error) {
            std::cerr << (label() ? label() : "") << ": " << error.what() << std::endl;
        }
    }

    // Escape and the window manager's close box ask the window to close;
    // this default closes it.  A window that must stay up for a while (work
    // that cannot stop halfway) overrides it.  It runs inside the toolkit's
    // callback, which no exception may leave.
    virtual void closeRequested() noexcept;

private:
    static void onCloseRequest(Fl_Widget* widget, void* window);

    OnClose onClose_;
    bool deleting_ = false;
    Placement placement_ = Placement::Centred;
    Fl_Box* status_ = nullptr;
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
