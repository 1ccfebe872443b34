// The Tools table: its places lie in the Tools frame's free room, clear of
// every widget of the main window; a button appears only with its window;
// and a row with a window makes a button that opens it.
#include "GuiFixture.h"

#include "app/SecondaryWindow.h"
#include "app/ToolsButtons.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include <cstring>
#include <typeindex>
#include <typeinfo>

namespace {

struct Place {
    int x, y, w, h;
};

bool overlap(const Place& a, const Place& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const Place& inner, const Place& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

Place placeOf(const Fl_Widget* w) {
    return Place{w->x(), w->y(), w->w(), w->h()};
}

Place placeOf(const ToolsButton& row) {
    return Place{row.x, row.y, row.w, row.h};
}

// Every widget of the main window that is not a group, the tables included.
void collectLeaves(Fl_Group* group, std::vector<Fl_Widget*>& out) {
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        Fl_Group* inner = child->as_group();
        if (inner && !dynamic_cast<Fl_Table*>(child))
            collectLeaves(inner, out);
        else
            out.push_back(child);
    }
}

// The Tools frame less its shadowed border.
Place toolsRoom() {
    const Fl_Widget* tools = appState.newItemButton->parent();
    return Place{tools->x() + 3, tools->y() + 3, tools->w() - 6, tools->h() - 6};
}

// The room the Tools frame still has for buttons once the reserved places are
// taken, as src/README.md lists it.  The room between Update Item and Delete
// Item holds the notice of changes made on another bench.
const std::vector<Place> kFreeRoom = {
    {845, 666, 155, 21}, // between Delete Item and "Date format:"
    {846, 699, 118, 21}, // between Use Template and Help
};

TEST_F(WindowsTest, TheToolsTableReservesThreePlaces) {
    const std::vector<ToolsButton>& rows = toolsButtons();
    std::vector<std::string> labels;
    for (const ToolsButton& row : rows)
        labels.emplace_back(row.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Boxes", "History", "Labels"}));
    for (const ToolsButton& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.h, 21); // the height of every button of the Tools frame
        EXPECT_GE(row.w, 68);
    }
}

TEST_F(WindowsTest, ReservedPlacesAndFreeRoomLieClearOfEveryWidget) {
    std::vector<Fl_Widget*> widgets;
    collectLeaves(appState.mainWindow, widgets);
    const Place room = toolsRoom();
    std::vector<std::pair<std::string, Place>> places;
    for (const ToolsButton& row : toolsButtons())
        places.emplace_back(row.label, placeOf(row));
    for (const Place& free : kFreeRoom)
        places.emplace_back("free room", free);

    for (size_t i = 0; i < places.size(); ++i) {
        const auto& [name, place] = places[i];
        SCOPED_TRACE(name + " at " + std::to_string(place.x) + "," + std::to_string(place.y));
        EXPECT_TRUE(inside(place, room));
        for (Fl_Widget* widget : widgets) {
            const bool itsOwnButton = widget->label() && name == widget->label();
            if (itsOwnButton)
                continue;
            EXPECT_FALSE(overlap(place, placeOf(widget)))
                << (widget->label() ? widget->label() : "a widget without a label");
        }
        for (size_t j = i + 1; j < places.size(); ++j)
            EXPECT_FALSE(overlap(place, places[j].second)) << places[j].first;
    }
}

TEST_F(WindowsTest, AButtonAppearsOnlyWithItsWindow) {
    std::vector<Fl_Widget*> widgets;
    collectLeaves(appState.mainWindow, widgets);
    auto buttonsLabelled = [&widgets](const char* label) {
        std::vector<Fl_Widget*> found;
        for (Fl_Widget* widget : widgets) {
            if (widget->label() && std::strcmp(widget->label(), label) == 0)
                found.push_back(widget);
        }
        return found;
    };
    for (const ToolsButton& row : toolsButtons()) {
        SCOPED_TRACE(row.label);
        const std::vector<Fl_Widget*> found = buttonsLabelled(row.label);
        if (row.open == nullptr) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->parent(), appState.mainWindow);
        EXPECT_EQ(std::type_index(typeid(*found[0])), std::type_index(typeid(Fl_Button)));
        const Place at = placeOf(found[0]);
        EXPECT_EQ((std::vector<int>{at.x, at.y, at.w, at.h}),
                  (std::vector<int>{row.x, row.y, row.w, row.h}));
        EXPECT_EQ(found[0]->box(), FL_PLASTIC_UP_BOX);
        EXPECT_FALSE(found[0]->visible_focus());
    }
}

// A window of the kind a Tools button opens: its own files would hold it.
class ExampleWindow : public SecondaryWindow {
public:
    ExampleWindow() : SecondaryWindow(320, 180, "Example", Modality::Floating, OnClose::Delete) {
        new Fl_Box(10, 10, 300, 30, "the example's body");
        end();
    }
};

void showExample() {
    showOnly<ExampleWindow>(*appState.mainWindow);
}

ExampleWindow* shownExample() {
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
        if (auto* example = dynamic_cast<ExampleWindow*>(w))
            return example;
    }
    return nullptr;
}

TEST_F(WindowsTest, ARowWithAWindowMakesTheButtonThatOpensIt) {
    const ToolsButton row{"Example", kFreeRoom[0].x + 5, kFreeRoom[0].y, 80, 21, showExample};
    appState.mainWindow->begin();
    Fl_Button* button = addToolsButton(row);
    appState.mainWindow->end();
    EXPECT_EQ(button->parent(), appState.mainWindow);
    EXPECT_STREQ(button->label(), "Example");
    EXPECT_EQ((std::vector<int>{button->x(), button->y(), button->w(), button->h()}),
              (std::vector<int>{row.x, row.y, row.w, row.h}));
    EXPECT_EQ(button->box(), FL_PLASTIC_UP_BOX);
    EXPECT_FALSE(button->visible_focus());

    showMain();
    ASSERT_EQ(shownExample(), nullptr);
    const gui::Point centre{button->x() + button->w() / 2, button->y() + button->h() / 2};
    gui::click(appState.mainWindow, centre);
    ExampleWindow* example = shownExample();
    ASSERT_NE(example, nullptr);
    gui::settle(example);
    const WindowPosition centred =
        centredOver(appState.mainWindow->x(), appState.mainWindow->y(), appState.mainWindow->w(),
                    appState.mainWindow->h(), 320, 180);
    EXPECT_EQ(example->x(), centred.x);
    EXPECT_EQ(example->y(), centred.y);

    gui::click(appState.mainWindow, centre); // pressed again: raised, not doubled
    EXPECT_EQ(shownExample(), example);
    int shown = 0;
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
        shown += dynamic_cast<ExampleWindow*>(w) != nullptr ? 1 : 0;
    EXPECT_EQ(shown, 1);

    gui::key(example, FL_Escape, "");
    EXPECT_EQ(shownExample(), nullptr);
    Fl::check(); // the deferred deletion
}

} // namespace
