// The table of the Tools buttons and the making of their buttons.
#include "app/ToolsButtons.h"

#include "app/BoxMapWindow.h"
#include "app/ButtonStyle.h"
#include "app/HistoryWindow.h"
#include "app/ShowLabels.h"

#include <FL/Fl_Button.H>

#include <exception>
#include <iostream>

namespace {

// Row of New Item (y 666): the three places share the room between New Item
// (ends at x 143) and Update Item (starts at x 429), 68 wide as New Item,
// with about 20 pixels on either side of each.
const std::vector<ToolsButton> kToolsButtons = {
    {"Boxes", 164, 666, 68, 21, showBoxMap},    // the box map, with the freezer work
    {"History", 252, 666, 68, 21, showHistory}, // a record's history, with the freezer work
    {"Labels", 340, 666, 68, 21, showLabels},   // label printing
};

} // namespace

// Opening a window can only fail for want of memory; that is said on
// standard error rather than let out of the toolkit's callback.
void openToolsWindow(Fl_Widget* /*button*/, void* row) {
    const auto& button = *static_cast<const ToolsButton*>(row);
    try {
        button.open();
    } catch (const std::exception& error) {
        std::cerr << "Could not open " << button.label << ": " << error.what() << std::endl;
    }
}

const std::vector<ToolsButton>& toolsButtons() {
    return kToolsButtons;
}

std::vector<Fl_Button*> addToolsButtons() {
    std::vector<Fl_Button*> made;
    for (const ToolsButton& row : kToolsButtons) {
        if (row.open != nullptr)
            made.push_back(addToolsButton(row));
    }
    return made;
}

Fl_Button* addToolsButton(const ToolsButton& row) {
    auto* button = new Fl_Button(row.x, row.y, row.w, row.h, row.label);
    styleButton(*button);
    // The row is not changed through the pointer: the toolkit's user data
    // is only untyped.
    button->callback(openToolsWindow, const_cast<ToolsButton*>(&row));
    return button;
}
