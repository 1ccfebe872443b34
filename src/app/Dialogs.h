// The program's modal dialogs: the error alert with its no-entry icon, the
// three-button question, the conflict window, and the two pictures the dialogs' shared icon box
// shows.  The toolkit's dialogs sit behind one seam, so that tests can see
// which texts would be shown without a person closing a dialog.  The
// program never sets the seam and always shows the toolkit's real dialogs.
#pragma once

#include "edit/Merge.h"

#include <functional>
#include <string>

class Fl_Pixmap;

struct DialogSeam {
    // Replaces fl_message: receives the text that would have been shown.
    std::function<void(const std::string& text)> onMessage;
    // Replaces fl_choice: receives the question and the three button labels
    // (null for an absent button) and returns the answer (0, 1 or 2).
    std::function<int(const std::string& text, const char* b0, const char* b1, const char* b2)>
        onChoice;
};

// For tests only.  A member left empty means the real dialog is shown.
void setDialogSeam(DialogSeam seam);

// Replaces the conflict window: receives what it would show and returns the
// answer.  For tests only; empty means the real window is shown.
using ConflictSeam = std::function<ConflictAnswer(const ConflictView& view)>;
void setConflictSeam(ConflictSeam seam);

// Shows `text` literally (a '%' is not a format directive) in the toolkit's
// information dialog and returns when the user has closed it.
void showMessageDialog(const std::string& text);

// Asks `text` literally with the toolkit's question dialog and returns the
// index of the button chosen (0, 1 or 2); closing the dialog otherwise gives 0.
int askChoiceDialog(const std::string& text, const char* b0, const char* b1, const char* b2);

// Shows the conflict window (app/ConflictWindow.h) for `view` and returns
// the user's answer once it has closed.
ConflictAnswer askConflictDialog(const ConflictView& view);

// The 54 x 53 no-entry picture of the error alert and the STOP sign of the
// delete question, each made on its first call and kept until the process
// ends.
Fl_Pixmap* errorIcon();
Fl_Pixmap* stopIcon();

// Sets the toolkit's common message-icon box to `icon`: empty label (the
// toolkit would otherwise draw its own letter), top-left alignment inside,
// no box, background colour.  It keeps them until the next dialog sets its
// own.
void useDialogIcon(Fl_Pixmap* icon);

// The program's error alert: the error icon, then `text` shown literally
// with showMessageDialog.  Returns when the user has closed it.
void showError(const std::string& text);
