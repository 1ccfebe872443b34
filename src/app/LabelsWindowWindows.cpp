// The Labels button on Windows: the labels window draws and prints with the
// print library (cairo, libzint, CUPS), which is built for Linux only, so
// the button says where labels are printed instead.
#include "app/ShowLabels.h"

#include "app/Dialogs.h"

void showLabels() {
    showError("Labels and box sheets are printed by the Linux build of Rackbook for now "
              "(its Labels window, or rackbook-db labels and box-sheet).\n"
              "The Windows build has no Labels window yet.");
}
