// Opening a database: by the file chooser, a typed path or Re-open.  Every
// open backs the file up (a database on a server excepted) and then runs the
// loading steps in a fixed order, each whatever the one before it reported.
// A Microsoft Access file is offered to be brought over instead
// (app/AccessImportWindow.h).
#include "app/FileActions.h"

#include "app/AccessImportWindow.h"
#include "app/ApplicationState.h"
#include "app/BrowseActions.h"
#include "app/DatabaseActions.h"
#include "app/EditActions.h"
#include "app/WorkProgress.h"
#include "db/AccessFileCheck.h"
#include "file/Backup.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include "ServerAddress.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>

#include <iostream>
#include <optional>
#include <utility>

void choose_database() {
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_FILE);
    chooser.title("Please select a database");
    chooser.filter("MS Access Database (*.mdb)\t*.mdb");
    switch (chooser.show()) {
    case -1:
        std::cerr << "ERROR: " << chooser.errmsg() << "\n" << std::flush;
        return;
    case 1:
        std::cerr << "*** CANCEL\n" << std::flush;
        return;
    default: {
        const char* name = chooser.filename();
        requestOpen(name != nullptr ? name : "", true);
    }
    }
}

namespace {

// The share of the progress bar each step of an open fills.
constexpr double kBackupDone = 0.1;
constexpr double kColumnsDone = 0.15;
constexpr double kSelectorsDone = 0.45;

void loadDatabase(const std::string& path) {
    // The path as it names the file here: its '/' separators are kept. A
    // server's URI is shown without its password.
    std::cout << rackbook::storage::maskedAddress(path) << std::endl;
    // Text typed into a cell of the earlier database's record and not yet
    // committed must not land in the new one.
    appState.editTable->cancelEdit();
    // An open cannot stop halfway: its window has no Cancel.
    WorkProgress progress("Opening the database", Cancelling::NotAllowed);

    // A database on a server is no file: nothing to copy (its server keeps
    // its backups: pg_dump).
    if (!rackbook::storage::isServerAddress(path)) {
        progress.setPart(0, kBackupDone);
        progress.carryOn(0, "Backing up the database");
        // A path that looks like a URI (a mistyped scheme) is shown masked.
        const std::string failure = makeBackup(
            path, [&progress](double done) { progress.carryOn(done, "Backing up the database"); });
        if (!failure.empty())
            std::cerr << "Backup of the database failed: "
                      << rackbook::storage::scrubbed(failure, path) << std::endl;
    }

    progress.setPart(kBackupDone, kColumnsDone);
    progress.carryOn(0, "Reading the columns");
    set_column_names(path, &progress);
    set_selector_labels();
    progress.setPart(kColumnsDone, kSelectorsDone);
    set_selectors(path, &progress);
    progress.setPart(kSelectorsDone, 1);
    listRecords(path, &progress); // an open's listing fits the column widths too
    newItem();
    setup_edit_table(appState.editTable, appState.columnCount);
    progress.close();
    Fl::check();
}

// Loads `path`; an Access file, which the driver refuses, is not loaded:
// the user is offered to bring it over, and the copy is loaded instead.
// Declined or failed, nothing is loaded.
void openOrBringOver(const std::string& path) {
    if (rackbook::storage::isServerAddress(path) || !driverRefusesAsAccessFile(path)) {
        loadDatabase(path);
        return;
    }
    const std::optional<std::string> copy = bringAccessFileOver(path);
    if (!copy)
        return;
    appState.pathInput->value(copy->c_str());
    loadDatabase(*copy);
}

// Marks an open as running for as long as it lives, also when a step throws.
class RunningOpen {
public:
    RunningOpen() { appState.openRunning = true; }
    ~RunningOpen() {
        appState.openRunning = false;
        appState.pendingOpen.reset();
    }
    RunningOpen(const RunningOpen&) = delete;
    RunningOpen& operator=(const RunningOpen&) = delete;
};

} // namespace

void requestOpen(const std::string& path, bool showInPathField) {
    const ApplicationState::OpenRequest request{path, showInPathField};
    if (appState.openRunning) {
        appState.pendingOpen = request;
        return;
    }
    const RunningOpen running;
    std::optional<ApplicationState::OpenRequest> next = request;
    while (next) {
        if (next->showInPathField)
            appState.pathInput->value(next->path.c_str());
        openOrBringOver(next->path);
        next = std::exchange(appState.pendingOpen, std::nullopt);
    }
}

void open_database(const std::string& path) {
    requestOpen(path, false);
}
