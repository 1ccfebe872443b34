// Bringing an Access file over, on Windows: there is no such window there.
// Microsoft's Access driver opens an .mdb file directly, so the open never
// needs a copy; only a driver that refuses the file (this project's own,
// reached through a bridge) leads here, and the import's tool is a Linux
// program.  The alert says so plainly.
#include "app/AccessImportWindow.h"

#include "app/Dialogs.h"

std::optional<std::string> bringAccessFileOver(const std::string& accessPath) {
    showError("The Access file " + accessPath +
              " cannot be opened: the ODBC driver refuses it.\n"
              "On Windows, Microsoft's Access driver opens an Access file directly: install "
              "Microsoft's Access Database Engine (a free download) and open the file again.\n"
              "Bringing an Access file over into a copy is done on Linux only.");
    return std::nullopt;
}
