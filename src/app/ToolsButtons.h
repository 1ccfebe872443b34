// The buttons of the main window that open secondary windows, named once in
// one table of (label, place, what it opens).  They stand in the free room
// of the Tools frame, each at a place assigned to it for good, so that no
// other widget of the main window moves when one appears.  A row whose
// window is not built yet holds its place and makes no button: a button
// appears only together with its window.  src/README.md lists the places and
// the room still free.
#pragma once

#include <vector>

class Fl_Button;
class Fl_Widget;

struct ToolsButton {
    const char* label;
    // The place in the main window, inside the Tools frame.
    int x, y, w, h;
    // Shows the button's window (for one opened on demand:
    // showOnly<TheWindow>(*appState.mainWindow)); null while the place is
    // only reserved.
    void (*open)();
};

// Every row of the table, reserved places included, in the order their
// buttons are made.
const std::vector<ToolsButton>& toolsButtons();

// Makes the button of every row that has a window to open, as children of
// the current group (the main window, after all its other widgets: the
// Tools frame's own children keep their order), and returns them.
std::vector<Fl_Button*> addToolsButtons();

// The callback of every Tools button (user data: its row): runs row.open.
void openToolsWindow(Fl_Widget* button, void* row);

// Makes the button of `row` in the current group: the program's button
// style, the row's label and place; pressing it runs row.open.  `row` must
// outlive the button (the table's rows live as long as the process).
Fl_Button* addToolsButton(const ToolsButton& row);
