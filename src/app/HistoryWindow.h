// A record's history, opened by the History button: for the record in the
// edit row, every change the database keeps of it (when, who, what was
// before and after, field by field), following the record through its
// moves, newest first; and "Restore this version", which writes the record
// back as the chosen change left it.  On a database that keeps no history
// the window says so and how an administrator turns it on.
//
// A floating secondary window opened on demand, at the top of the main window
// (the edit row stays in sight); its data step is in history/
// (RecordHistory).
#pragma once

#include "app/SecondaryWindow.h"
#include "history/RecordHistory.h"

#include <string>
#include <vector>

class Fl_Box;
class Fl_Browser;
class Fl_Button;
class Fl_Hold_Browser;
class Fl_Widget;

class HistoryWindow : public SecondaryWindow {
public:
    HistoryWindow();

    // Reads and shows the history of the record whose key is `key` (empty:
    // the window says to load a record first).
    void showRecord(const std::string& key);
    // Restores the version of the change chosen in the list, after asking.
    void restoreChosen();

    // For the tests.
    Fl_Hold_Browser& changeList() { return *changes_; }
    Fl_Browser& detailList() { return *details_; }
    Fl_Button& restoreButton() { return *restore_; }
    std::string titleText() const;
    const RecordHistory& history() const { return history_; }

private:
    void fillChanges();
    void showDetails();
    // The entry of history_.changes on line `line` of the list (newest first).
    int entryOfLine(int line) const;

    static void onChangeChosen(Fl_Widget* list, void* window);
    static void onRestore(Fl_Widget* button, void* window);
    static void onClose(Fl_Widget* button, void* window);

    Fl_Box* title_ = nullptr;
    Fl_Hold_Browser* changes_ = nullptr;
    Fl_Browser* details_ = nullptr;
    Fl_Button* restore_ = nullptr;

    std::string path_;
    std::vector<std::string> columnNames_;
    RecordHistory history_;
};

// The History button: shows the history of the record in the edit row, in
// the window already open or a new one, over the main window.
void showHistory();
