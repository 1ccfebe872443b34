// The secondary window: its place over the owner, and how it closes.
#include "app/SecondaryWindow.h"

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

WindowPosition SecondaryWindow::placeOver(const Fl_Window& owner) const {
    return centredOver(owner.x(), owner.y(), owner.w(), owner.h(), w(), h());
}

void SecondaryWindow::showOver(const Fl_Window& owner) {
    const WindowPosition at = placeOver(owner);
    position(at.x, at.y);
    show();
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
