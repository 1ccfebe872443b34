// The conflict window: what a bench decides when the record it saves or
// deletes was changed (or moved) on another bench since it loaded it.  A
// modal secondary window lists the record field by field: as loaded here,
// as the database holds it now, as typed here (a save), and what the merged
// record takes.  Fields changed on one side only merge by themselves; for a
// field changed on both sides the user picks yours or theirs.  Nothing is
// written until the user chooses: save the merged record (or, deleting,
// delete the record as it is now), take theirs (load the record as it is
// now), or go back to editing; Escape and the close box go back.
#pragma once

#include "app/SecondaryWindow.h"
#include "edit/Merge.h"

#include <vector>

class Fl_Box;
class Fl_Button;
class Fl_Output;
class Fl_Round_Button;

class ConflictWindow : public SecondaryWindow {
public:
    // Rows of fields shown at once; more scroll.
    static constexpr int kVisibleRows = 14;
    static constexpr int kRowHeight = 24;

    // Builds the window for `view`, hidden; showOver shows it.
    explicit ConflictWindow(const ConflictView& view);

    // What the user chose; Back until then.
    const ConflictAnswer& answer() const { return answer_; }

    // The widgets, for whoever drives the window: the three buttons (Write
    // is "Save merged" or "Delete anyway"), and a field's pick button (null
    // for a field that is not changed on both sides, and while deleting).
    Fl_Button* writeButton() const { return writeButton_; }
    Fl_Button* theirsButton() const { return theirsButton_; }
    Fl_Button* backButton() const { return backButton_; }
    Fl_Round_Button* pickButton(int field, Pick pick) const;
    // The text a field's last column shows ("yours", "theirs", "alike",
    // or empty; empty too for a field to pick).
    const char* outcomeText(int field) const;
    // The field rows' top edge in the window, row 0's.
    static int firstRowTop();

protected:
    void closeRequested() noexcept override;

private:
    static void onButton(Fl_Widget* button, void* window);
    static void onPick(Fl_Widget* button, void* window);
    void choose(Fl_Widget* button);
    void picked();
    void addField(int row, const MergeField& field);

    ConflictView view_;
    ConflictAnswer answer_;
    std::vector<Fl_Round_Button*> mine_;   // one per field, null where none
    std::vector<Fl_Round_Button*> theirs_; // likewise
    std::vector<Fl_Box*> outcomes_;        // one per field
    Fl_Button* writeButton_ = nullptr;
    Fl_Button* theirsButton_ = nullptr;
    Fl_Button* backButton_ = nullptr;
};

// Shows the conflict window over the main window and returns the user's
// answer once it has closed (the toolkit runs meanwhile; the window is
// modal, so no other operation starts).
ConflictAnswer showConflictWindow(const ConflictView& view);
