// The dialog seam, the dialogs' icons and the error alert.
#include "app/Dialogs.h"

#include "app/ConflictWindow.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>

#include <utility>

namespace {

#include "app/error_icon.xpm"
#include "app/stop_icon.xpm"

DialogSeam& seam() {
    static DialogSeam current;
    return current;
}

ConflictSeam& conflictSeam() {
    static ConflictSeam current;
    return current;
}

} // namespace

void setDialogSeam(DialogSeam newSeam) {
    seam() = std::move(newSeam);
}

void setConflictSeam(ConflictSeam newSeam) {
    conflictSeam() = std::move(newSeam);
}

void showMessageDialog(const std::string& text) {
    if (seam().onMessage) {
        seam().onMessage(text);
        return;
    }
    fl_message("%s", text.c_str()); // the text is data, never a format
}

int askChoiceDialog(const std::string& text, const char* b0, const char* b1, const char* b2) {
    if (seam().onChoice)
        return seam().onChoice(text, b0, b1, b2);
    return fl_choice("%s", b0, b1, b2, text.c_str());
}

ConflictAnswer askConflictDialog(const ConflictView& view) {
    if (conflictSeam())
        return conflictSeam()(view);
    return showConflictWindow(view);
}

Fl_Pixmap* errorIcon() {
    static Fl_Pixmap icon(error_icon_xpm);
    return &icon;
}

Fl_Pixmap* stopIcon() {
    static Fl_Pixmap icon(stop_icon_xpm);
    return &icon;
}

void useDialogIcon(Fl_Pixmap* icon) {
    Fl_Widget* box = fl_message_icon();
    box->label(""); // the toolkit would otherwise draw its own letter
    box->image(icon);
    box->align(FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    box->box(FL_NO_BOX);
    box->color(FL_BACKGROUND_COLOR);
}

void showError(const std::string& text) {
    useDialogIcon(errorIcon());
    showMessageDialog(text);
}
