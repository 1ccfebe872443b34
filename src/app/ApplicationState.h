// The process-wide state of the program: the handles of every widget that an
// operation reads or writes, the column list of the open database and the
// edit-row template.  One instance, `appState`, lives for the whole process;
// the widget handles are non-owning (the windows own their widgets) and are
// filled once by the window-building code.
#pragma once

#include "edit/LoadedRecord.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class Fl_Browser;
class Fl_Button;
class Fl_Choice;
class Fl_Double_Window;
class Fl_Input;
class Fl_Output;
class Fl_RGB_Image;
class MyTable;
class SecondaryWindow;
class SingleInput;

constexpr int kSelectorCount = 8;

struct ApplicationState {
    // About window (built first, hidden until Help is pressed).
    SecondaryWindow* aboutWindow = nullptr;
    Fl_Button* aboutCloseButton = nullptr;
    Fl_Browser* helpText3 = nullptr;

    // Main window.
    Fl_Double_Window* mainWindow = nullptr;
    Fl_Button* newItemButton = nullptr;
    Fl_Button* updateItemButton = nullptr;
    Fl_Button* deleteItemButton = nullptr;
    Fl_Button* openButton = nullptr;
    Fl_Button* reopenButton = nullptr;
    Fl_Button* setTemplateButton = nullptr;
    Fl_Button* useTemplateButton = nullptr;
    Fl_Button* exitButton = nullptr;
    Fl_Button* helpButton = nullptr;
    Fl_Input* pathInput = nullptr;
    std::array<Fl_Choice*, kSelectorCount> selectors{};
    std::array<Fl_Output*, kSelectorCount> selectorCaptions{};
    Fl_Output* startDateCaption = nullptr;
    Fl_Output* endDateCaption = nullptr;
    Fl_Input* startDateInput = nullptr;
    Fl_Input* endDateInput = nullptr;
    MyTable* mainTable = nullptr;
    SingleInput* editTable = nullptr;
    Fl_Choice* searchFieldChoice = nullptr;
    Fl_Output* searchFieldCaption = nullptr;
    Fl_Output* searchTextCaption = nullptr;
    Fl_Input* searchInput = nullptr;

    // Columns of StockTable in the order the driver reports them, and their
    // number; both are emptied when a discovery begins, so after a failed
    // one no column of the database opened before is left.
    std::vector<std::string> columnNames = std::vector<std::string>(25);
    int columnCount = 0;

    // Set as Template / Use Template.
    std::vector<std::string> templateRow = std::vector<std::string>(25);

    // The stored record in the edit row as this bench loaded it (or last
    // wrote it): a save or a delete writes only while the record still holds
    // it, and while the date cell still shows its date, a save writes the
    // date back with its time of day (" 14:30:00").  None for a new item.
    std::optional<LoadedRecord> editRowLoaded;

    // The notice that the database changed since the records were listed
    // (app/ChangeWatch.h): the database the list came from, its change
    // counter read before the listing (none: no counter, no notice), and
    // how many events are being handled right now (no probe runs inside
    // one, nor inside an alert or any other modal window).
    struct ListedChanges {
        std::string path;
        std::optional<std::string> counter;
    };
    ListedChanges listedChanges;
    Fl_Button* changedNotice = nullptr;
    int eventsInHand = 0;

    // An open runs its loading steps to their end before another begins.
    // The steps call Fl::check(), which can run a Re-open click or the Path
    // field's callback in their midst; such a request waits in `pendingOpen`
    // (the latest one wins) and runs when the current open has finished.
    struct OpenRequest {
        std::string path;
        bool showInPathField = false; // a file chooser's choice, not yet shown
    };
    bool openRunning = false;
    std::optional<OpenRequest> pendingOpen;
};

extern ApplicationState appState;
