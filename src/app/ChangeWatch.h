// The notice that the listed records are older than the database: another
// bench changed StockTable since they were listed.  Before every listing the
// database's change counter is read (db/ChangeCounter.h); while the program
// is idle, a probe every few seconds reads it again, and a different value
// shows the notice "Changed on another bench — list again" in the free room
// of the Tools frame.  The list itself changes only when the user lists
// again (a selector, a date field, the search, Re-open, or the notice
// itself, which lists as a selector does).
//
// A probe never shows an alert (a failing one is silent), never runs while
// an event is being handled (an operation, with its own Fl::check()s), an
// open is running, a menu is open or a modal window (an alert, a question,
// the conflict window, progress) is shown.  A database without a counter
// (one made before it, or an Access file) gets no probe and no notice.
#pragma once

#include <string>

class Fl_Button;
class Fl_Widget;

// Seconds between two probes.  On a file the driver keeps its idle SQLite
// connection (driver/README.md, "Kept connections"), so a probe costs a few
// hundred microseconds; on a server, one connection and one round trip.
constexpr double kProbeSeconds = 3.0;

// The notice's place in the Tools frame: in the room between Update Item and
// Delete Item (src/README.md).
constexpr int kNoticeX = 518;
constexpr int kNoticeY = 666;
constexpr int kNoticeW = 238;
constexpr int kNoticeH = 21;

// Makes the notice, hidden, as a child of the current group (the main
// window, after every other widget) and keeps its handle in appState.
Fl_Button* addChangedNotice();

// The notice's callback: listAgain.
void changedNotice_cb(Fl_Widget*, void*);

// Before a listing of `path`: reads the counter (silently; none when it
// cannot be read) as the list's own and hides the notice.
void noteListing(const std::string& path);

// noteListing for the Path field's database, then the filtered listing:
// what a selector, a date field and the notice run.
void listAgain();

// True when a probe may run now (see above).
bool probeAllowed();

// One probe, when allowed, the list has a counter and the notice is hidden:
// reads the counter of the list's database again and shows the notice when
// it differs.  Returns true when it read the counter.
bool probeForChanges();

// Counts the events being handled (the toolkit's event dispatch) and starts
// the probe every kProbeSeconds.  main runs it once, after the windows are
// built.
void startChangeWatch();
