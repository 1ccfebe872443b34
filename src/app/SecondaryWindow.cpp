// The secondary window: its place over the owner, how it closes, and the
// pieces its body is built of.
#include "app/SecondaryWindow.h"

#include "app/ButtonStyle.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#if !defined(_WIN32) && !defined(__APPLE__)
#include <FL/x.H>
#endif

namespace {

// Stops the X server from telling the program of the end of `window`'s X
// window (its DestroyNotify), which nothing of the program waits for.
void quietEndOfXWindow(const Fl_Window& window) {
#if !defined(_WIN32) && !defined(__APPLE__)
    const Window xid = fl_xid(&window);
    if (fl_display == nullptr || xid == 0)
        return;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(fl_display, xid, &attributes) != 0)
        XSelectInput(fl_display, xid, attributes.your_event_mask & ~StructureNotifyMask);
#else
    (void)window;
#endif
}

} // namespace

WindowPosition centredOver(int ownerX, int ownerY, int ownerW, int ownerH, int w, int h) {
    return WindowPosition{ownerX + ownerW / 2 - w / 2, ownerY + ownerH / 2 - h / 2};
}

SecondaryWindow::SecondaryWindow(int w, int h, const char* title, Modality modality,
                                 OnClose onClose)
    : Fl_Double_Window(w, h), onClose_(onClose) {
    copy_label(title);
    if (modality == Modality::Modal)
        set_modal();
    else
        set_non_modal();
    callback(onCloseRequest, this); // Escape and the close box both come here
}

WindowPosition topCentredOver(int ownerX, int ownerY, int ownerW, int w) {
    return WindowPosition{ownerX + ownerW / 2 - w / 2, ownerY};
}

std::string literalLabel(const std::string& text) {
    std::string label;
    label.reserve(text.size());
    for (char c : text) {
        label += c;
        if (c == '@')
            label += '@';
    }
    return label;
}

Fl_Button* makeButton(int x, int y, int w, int h, const char* label, Fl_Callback* callback,
                      void* data) {
    auto* button = new Fl_Button(x, y, w, h, label);
    styleButton(*button);
    button->callback(callback, data);
    return button;
}

ButtonRow::ButtonRow(int left, int right, int y, int h, int gap)
    : left_(left), right_(right), y_(y), h_(h), gap_(gap) {}

Fl_Button* ButtonRow::fromLeft(int w, const char* label, Fl_Callback* callback, void* data) {
    Fl_Button* button = makeButton(left_, y_, w, h_, label, callback, data);
    left_ += w + gap_;
    return button;
}

Fl_Button* ButtonRow::fromRight(int w, const char* label, Fl_Callback* callback, void* data) {
    Fl_Button* button = makeButton(right_ - w, y_, w, h_, label, callback, data);
    right_ -= w + gap_;
    return button;
}

Fl_Button* ButtonRow::centred(int w, const char* label, Fl_Callback* callback, void* data) {
    return makeButton(left_ + (right_ - left_ - w) / 2, y_, w, h_, label, callback, data);
}

WindowPosition SecondaryWindow::placeOver(const Fl_Window& owner) const {
    if (placement_ == Placement::AtTop)
        return topCentredOver(owner.x(), owner.y(), owner.w(), w());
    return centredOver(owner.x(), owner.y(), owner.w(), owner.h(), w(), h());
}

void SecondaryWindow::setPlacement(Placement placement) {
    placement_ = placement;
}

Fl_Button* SecondaryWindow::addButton(int x, int y, int w, int h, const char* label,
                                      Fl_Callback* callback) {
    return makeButton(x, y, w, h, label, callback, this);
}

Fl_Box* SecondaryWindow::addStatusLine(int x, int y, int w, int h) {
    status_ = new Fl_Box(x, y, w, h);
    status_->box(FL_FLAT_BOX); // clears the longer text a shorter one replaces
    status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    return status_;
}

void SecondaryWindow::setStatus(const std::string& text) {
    if (status_ == nullptr)
        return;
    status_->copy_label(literalLabel(text).c_str());
    status_->redraw();
}

std::string SecondaryWindow::statusText() const {
    return status_ != nullptr && status_->label() ? status_->label() : "";
}

void SecondaryWindow::showOver(const Fl_Window& owner) {
    const WindowPosition at = placeOver(owner);
    position(at.x, at.y);
    show();
}

void SecondaryWindow::hide() {
    if (shown())
        quietEndOfXWindow(*this);
    Fl_Double_Window::hide();
}

void SecondaryWindow::close() {
    hide();
    if (onClose_ == OnClose::Delete && !deleting_) {
        deleting_ = true;        // the toolkit would delete a widget twice if asked twice
        Fl::delete_widget(this); // deferred: the event that closed it may still refer to it
    }
}

void SecondaryWindow::closeRequested() noexcept {
    close();
}

void SecondaryWindow::onCloseRequest(Fl_Widget* /*widget*/, void* window) {
    static_cast<SecondaryWindow*>(window)->closeRequested();
}
