// The program's entry: builds the about window and the main window, sets the
// title, position, icon and help text, shows the main window with the
// command line (the toolkit's standard options), starts the watch for
// changes made on other benches, opens the database the command line names,
// if any, and runs the event loop.
#include "app/AboutWindow.h"
#include "app/ApplicationState.h"
#include "app/ChangeWatch.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

namespace {

// The database of the command line opens from the event loop, once the
// window is up, exactly as Re-open opens the path typed into "Path:".
void pressReopen(void*) {
    appState.reopenButton->do_callback();
}

} // namespace

int main(int argc, char** argv) {
    buildAboutWindow();
    buildMainWindow();
    set_title_and_help();
    appState.mainWindow->end();
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (!commandLine.valid)
        Fl::error("%s", commandLineUsage().c_str()); // the toolkit's way: a message, then on
    appState.mainWindow->show(argc, argv);
    startChangeWatch();
    if (commandLine.valid && commandLine.database) {
        appState.pathInput->value(commandLine.database->c_str());
        Fl::add_timeout(0.0, pressReopen);
    }
    return Fl::run();
}
