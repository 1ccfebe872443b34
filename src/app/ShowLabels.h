// The Labels button's action, apart from the labels window itself, so that
// the Tools buttons need none of the print library's headers: the Windows
// build has the button but not the window (app/LabelsWindowWindows.cpp).
#pragma once

// The Labels button: shows the labels window (the one already open, raised
// and read again), over the main window.
void showLabels();
