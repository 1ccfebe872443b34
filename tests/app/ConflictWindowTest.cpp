// The conflict window, built for views of a save and a delete and driven
// with the toolkit's events: a row per field with what each side holds, the
// outcome of each field, picks only where both sides changed, Save merged
// only once every such field is picked, and Escape as going back.
#include "GuiFixture.h"

#include "app/ConflictWindow.h"
#include "db/AlertTexts.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Round_Button.H>

namespace {

MergeField field(const char* name, const char* loaded, const char* now, const char* typed,
                 MergeChange change) {
    return MergeField{name, loaded, now, typed, change};
}

// Builds a saved record with one field for each kind of change. Only Plasmid (index 3) is changed
// on both sides, so it is the one field that needs a pick, and Save merged stays inactive until it
// gets one. The loaded and current keys match, so the record has not moved.
ConflictView saveView() {
    ConflictView view;
    view.mode = ConflictMode::Save;
    view.kind = ConflictKind::Changed;
    view.loadedKey = view.nowKey = "R1_A_1";
    view.fields = {
        field("Index_ID", "R1_A_1", "R1_A_1", "R1_A_1", MergeChange::None),
        field("Strain", "K12", "MG1655", "K12", MergeChange::There),
        field("Dates_ID", "2003-05-17", "2003-05-17", "2008-12-21", MergeChange::Here),
        field("Plasmid", "pUC18", "pUC19", "pBR322", MergeChange::Both),
        field("Comments", "", "checked", "checked", MergeChange::Alike),
    };
    return view;
}

// The middle of a widget, used as the click point so that clicks land on a button wherever the
// layout puts it.
gui::Point centre(const Fl_Widget* widget) {
    return gui::Point{widget->x() + widget->w() / 2, widget->y() + widget->h() / 2};
}

// Shows the main window before each test, because showOver centres the conflict window over it and
// the toolkit's clicks need shown windows.
class ConflictWindowTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        showMain();
    }
};

// Outcomes by field index: None and Both show nothing, There shows "theirs", Here shows "yours",
// Alike shows "alike". Mine and Theirs buttons are expected only for field 3, the one changed on
// both sides.
TEST_F(ConflictWindowTest, EachFieldShowsHowItMerges) {
    ConflictWindow window(saveView());
    EXPECT_STREQ(window.label(), "Changed on another bench");
    EXPECT_TRUE(window.modal());
    const char* outcomes[] = {"", "theirs", "yours", "", "alike"};
    for (int f = 0; f < 5; ++f) {
        SCOPED_TRACE(f);
        EXPECT_STREQ(window.outcomeText(f), outcomes[f]);
        const bool picked = f == 3;
        EXPECT_EQ(window.pickButton(f, Pick::Mine) != nullptr, picked);
        EXPECT_EQ(window.pickButton(f, Pick::Theirs) != nullptr, picked);
    }
    EXPECT_STREQ(window.writeButton()->label(), "Save merged");
    EXPECT_STREQ(window.theirsButton()->label(), "Take theirs");
    EXPECT_STREQ(window.backButton()->label(), "Back to editing");
    EXPECT_FALSE(window.writeButton()->active()) << "the plasmid waits for a pick";
}

// The window must land exactly where centredOver puts it for the main window's geometry. Clicking
// Theirs and then Mine leaves only Mine set. The answer holds one pick per field, with None for
// every field that offered no choice.
TEST_F(ConflictWindowTest, APickLetsTheMergedRecordBeSaved) {
    ConflictWindow window(saveView());
    window.showOver(*appState.mainWindow);
    gui::settle(&window);
    const WindowPosition centred =
        centredOver(appState.mainWindow->x(), appState.mainWindow->y(), appState.mainWindow->w(),
                    appState.mainWindow->h(), window.w(), window.h());
    EXPECT_EQ(window.x(), centred.x);
    EXPECT_EQ(window.y(), centred.y);

    gui::click(&window, centre(window.pickButton(3, Pick::Theirs)));
    EXPECT_TRUE(window.writeButton()->active());
    gui::click(&window, centre(window.pickButton(3, Pick::Mine)));
    EXPECT_EQ(window.pickButton(3, Pick::Theirs)->value(), 0) << "one pick per field";
    gui::click(&window, centre(window.writeButton()));
    EXPECT_FALSE(window.shown());
    EXPECT_EQ(window.answer().action, ConflictAction::Write);
    EXPECT_EQ(window.answer().picks,
              (std::vector<Pick>{Pick::None, Pick::None, Pick::None, Pick::Mine, Pick::None}));
}

// Three ways of closing that never return Write. Escape gives the same Back action as the "Back to
// editing" button, and each case builds a fresh window so that no earlier answer carries over.
TEST_F(ConflictWindowTest, EscapeAndTheOtherButtonsWriteNothing) {
    struct Case {
        const char* what;
        ConflictAction action;
    };
    const Case cases[] = {{"Escape", ConflictAction::Back},
                          {"Take theirs", ConflictAction::TakeTheirs},
                          {"Back to editing", ConflictAction::Back}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConflictWindow window(saveView());
        window.showOver(*appState.mainWindow);
        gui::settle(&window);
        if (c.action == ConflictAction::TakeTheirs)
            gui::click(&window, centre(window.theirsButton()));
        else if (std::string(c.what) == "Escape")
            gui::key(&window, FL_Escape, "");
        else
            gui::click(&window, centre(window.backButton()));
        EXPECT_FALSE(window.shown());
        EXPECT_EQ(window.answer().action, c.action);
    }
}

// In Delete mode the write button is active from the start because nothing waits for a pick. A
// field changed here shows no outcome, since a delete carries no typed values. Dropping that
// column makes the window narrower than the save view's. The intro text names both the old key and
// the new key of a moved record.
TEST_F(ConflictWindowTest, ADeleteShowsWhatChangedAndDeletesAsItIsNow) {
    ConflictView view = saveView();
    view.mode = ConflictMode::Delete;
    view.kind = ConflictKind::Moved;
    view.nowKey = "R1_A_7";
    ConflictWindow window(view);
    EXPECT_STREQ(window.writeButton()->label(), "Delete anyway");
    EXPECT_TRUE(window.writeButton()->active());
    EXPECT_EQ(window.pickButton(3, Pick::Mine), nullptr);
    EXPECT_STREQ(window.outcomeText(1), "theirs");
    EXPECT_STREQ(window.outcomeText(2), "") << "nothing was typed for a delete";
    EXPECT_LT(window.w(), ConflictWindow(saveView()).w()) << "no column of typed values";
    EXPECT_NE(conflictIntro(true, "R1_A_1", "R1_A_7")
                  .find("The record R1_A_1 was moved on another bench: it is now at R1_A_7."),
              std::string::npos);
}

// With 45 fields the height stays within the first row's top plus kVisibleRows + 3 rows, so the
// extra fields scroll instead of growing the window. Two windows built from the same view get the
// same height.
TEST_F(ConflictWindowTest, AWideRecordScrolls) {
    ConflictView view = saveView();
    for (int i = 0; i < 40; ++i)
        view.fields.push_back(field("Extra", "", "", "", MergeChange::None));
    ConflictWindow wide(view);
    EXPECT_EQ(wide.h(), ConflictWindow(view).h());
    EXPECT_LE(wide.h(), ConflictWindow::firstRowTop() +
                            (ConflictWindow::kVisibleRows + 3) * ConflictWindow::kRowHeight);
}

} // namespace
