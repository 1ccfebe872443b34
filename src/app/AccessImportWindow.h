// The window side of bringing a Microsoft Access file over: what the program
// does when it is asked to open an Access file.  It says what it found and
// offers to bring the file over into a Rackbook database beside it
// (<stem>-rackbook.mdb), with the table to become StockTable and, for a table
// not laid out as StockTable, its place and date columns, all preselected so
// that Return accepts; it runs the database tool with a progress window whose
// Cancel stops it, and hands back the copy for the open to load.  The tool
// run and its output are the data step, file/AccessImport.h.
#pragma once

#include "app/SecondaryWindow.h"
#include "file/AccessImport.h"

#include <optional>
#include <string>
#include <vector>

class Fl_Box;
class Fl_Choice;

// Asks about the Access file at `accessPath` and brings it over as the user
// chooses.  Returns the path of the database to load instead: the new copy,
// or an earlier copy the user chose to open; nothing when the user declined
// or it failed (its alert shown).  The Access file is only read.
std::optional<std::string> bringAccessFileOver(const std::string& accessPath);

// What the user accepted: the table to bring in as StockTable and, for one
// without StockTable's layout, its place and date columns.
struct ImportAnswer {
    std::size_t table = 0;
    std::optional<StockLayoutChoice> layout;
};

// The question: what was found, the stock table, its layout, and the copy's
// name.  Return ("Bring it over") accepts; Escape, the close box and "Not
// now" decline.
class ImportQuestionWindow : public SecondaryWindow {
public:
    ImportQuestionWindow(const std::string& accessPath, const std::string& copyPath,
                         std::vector<AccessTableInfo> tables);

    // Shows the window over `owner` and waits until it is closed: the
    // answer, or nothing when declined.
    std::optional<ImportAnswer> ask(const Fl_Window& owner);

    // What "Bring it over" would accept as the choices stand; nothing while
    // one column is chosen for two places.
    std::optional<ImportAnswer> currentAnswer() const;

    // The text that says what was found, and the choosers, for tests.
    const Fl_Box& foundText() const { return *found_; }
    Fl_Choice& tableChoice() { return *table_; }
    Fl_Choice& placeChoice(int place) { return *places_[place]; }
    Fl_Choice& dateChoice() { return *date_; }

private:
    static void onTableChosen(Fl_Widget* widget, void* window);
    static void onAccept(Fl_Widget* widget, void* window);
    static void onDecline(Fl_Widget* widget, void* window);
    void showLayoutOf(std::size_t table);
    const AccessTableInfo& chosenTable() const;

    std::vector<AccessTableInfo> tables_;
    std::string foundLabel_;
    Fl_Box* found_ = nullptr;
    Fl_Choice* table_ = nullptr;
    Fl_Box* layoutNote_ = nullptr;
    Fl_Choice* places_[3] = {nullptr, nullptr, nullptr};
    Fl_Choice* date_ = nullptr;
    // The columns each chooser offers, as indexes into the table's columns.
    std::vector<std::size_t> placeColumns_;
    std::vector<std::size_t> dateColumns_; // after the first entry, "(none)"
    std::optional<ImportAnswer> answer_;
};

// The text of the question: the file, its tables and records, and the copy.
std::string questionText(const std::string& accessPath, const std::string& copyPath,
                         const std::vector<AccessTableInfo>& tables);
