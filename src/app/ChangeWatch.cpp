// The change counter's probe and the notice; see ChangeWatch.h.
#include "app/ChangeWatch.h"

#include "app/ApplicationState.h"
#include "app/BrowseActions.h"
#include "db/AlertTexts.h"
#include "db/ChangeCounter.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

#include <exception>

namespace {

// The notice's colour: the program's colour of a marked thing.
constexpr Fl_Color kNoticeColor = FL_YELLOW;

// Every event passes here: while one is handled, `eventsInHand` says so.
int countEventsInHand(int event, Fl_Window* window) {
    struct InHand {
        InHand() { ++appState.eventsInHand; }
        ~InHand() { --appState.eventsInHand; }
        InHand(const InHand&) = delete;
        InHand& operator=(const InHand&) = delete;
    } inHand;
    return Fl::handle_(event, window);
}

void onProbeTimer(void* /*data*/) {
    // Nothing may leave the toolkit's callback; a probe that fails for want
    // of memory is as silent as any other.
    try {
        probeForChanges();
    } catch (const std::exception&) {
    }
    Fl::repeat_timeout(kProbeSeconds, onProbeTimer);
}

} // namespace

Fl_Button* addChangedNotice() {
    auto* notice = new Fl_Button(kNoticeX, kNoticeY, kNoticeW, kNoticeH, kChangedElsewhereNotice);
    notice->box(FL_FLAT_BOX);
    notice->color(kNoticeColor);
    notice->labelsize(12);
    notice->clear_visible_focus();
    notice->callback(changedNotice_cb);
    notice->hide();
    appState.changedNotice = notice;
    return notice;
}

void changedNotice_cb(Fl_Widget*, void*) {
    listAgain();
}

void noteListing(const std::string& path) {
    appState.listedChanges = {path, readChangeCounter(path)};
    if (appState.changedNotice)
        appState.changedNotice->hide();
}

void listAgain() {
    noteListing(appState.pathInput->value());
    checkState();
}

bool probeAllowed() {
    return appState.eventsInHand == 0 && !appState.openRunning && Fl::modal() == nullptr &&
           Fl::grab() == nullptr;
}

bool probeForChanges() {
    const ApplicationState::ListedChanges& listed = appState.listedChanges;
    Fl_Button* notice = appState.changedNotice;
    if (!probeAllowed() || !listed.counter || notice == nullptr || notice->visible())
        return false;
    const std::optional<std::string> now = readChangeCounter(listed.path);
    if (now && *now != *listed.counter)
        notice->show();
    return true;
}

void startChangeWatch() {
    Fl::event_dispatch(countEventsInHand);
    Fl::add_timeout(kProbeSeconds, onProbeTimer);
}
