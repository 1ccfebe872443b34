// The conflict window: its body, the picks and the three choices.
#include "app/ConflictWindow.h"

#include "app/ApplicationState.h"
#include "db/AlertTexts.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Scroll.H>

#include <algorithm>
#include <string>

namespace {

constexpr int kMargin = 10;
constexpr int kIntroHeight = 50;
constexpr int kHeadTop = kMargin + kIntroHeight + 6;
constexpr int kHeadHeight = 20;
constexpr int kRowsTop = kHeadTop + kHeadHeight + 2;
constexpr int kNameWidth = 120;
constexpr int kValueWidth = 210;
constexpr int kGap = 4;
constexpr int kOutcomeWidth = 140;
constexpr int kScrollbar = 16;
constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 25;
constexpr int kRowHeight = ConflictWindow::kRowHeight;

// A value that changed on this side (typed here) and on the other (theirs).
constexpr Fl_Color kChangedHere = FL_YELLOW; // the program's colour of a marked thing
const Fl_Color kChangedThere = fl_rgb_color(190, 215, 255);

// The value columns a view shows: loaded, now, and typed for a save.
int valueColumns(const ConflictView& view) {
    return view.mode == ConflictMode::Save ? 3 : 2;
}

int columnX(int column) {
    return kMargin + kNameWidth + kGap + column * (kValueWidth + kGap);
}

int visibleRows(const ConflictView& view) {
    return std::min(static_cast<int>(view.fields.size()), ConflictWindow::kVisibleRows);
}

bool scrolls(const ConflictView& view) {
    return static_cast<int>(view.fields.size()) > ConflictWindow::kVisibleRows;
}

int windowWidth(const ConflictView& view) {
    return columnX(valueColumns(view)) + kOutcomeWidth + (scrolls(view) ? kScrollbar : 0) + kMargin;
}

int buttonsTop(const ConflictView& view) {
    return kRowsTop + visibleRows(view) * kRowHeight + 12;
}

int windowHeight(const ConflictView& view) {
    return buttonsTop(view) + kButtonHeight + kMargin;
}

Fl_Box* makeText(int x, int y, int w, int h, const std::string& text, Fl_Font font) {
    auto* box = new Fl_Box(x, y, w, h);
    box->copy_label(literalLabel(text).c_str());
    box->labelfont(font);
    box->labelsize(12);
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    return box;
}

Fl_Output* makeValue(int x, int y, const std::string& text, bool marked, Fl_Color mark) {
    auto* value = new Fl_Output(x, y + 1, kValueWidth, kRowHeight - 2);
    value->textsize(12);
    value->value(text.c_str());
    if (marked)
        value->color(mark);
    return value;
}

const char* outcomeOf(MergeChange change) {
    switch (change) {
    case MergeChange::Here:
        return kKeptMine;
    case MergeChange::There:
        return kTakenTheirs;
    case MergeChange::Alike:
        return kChangedAlike;
    case MergeChange::None:
    case MergeChange::Both:
        break;
    }
    return "";
}

} // namespace

ConflictWindow::ConflictWindow(const ConflictView& view)
    : SecondaryWindow(windowWidth(view), windowHeight(view), kConflictTitle, Modality::Modal),
      view_(view) {
    const bool saving = view.mode == ConflictMode::Save;
    const int width = windowWidth(view);
    auto* intro = makeText(kMargin, kMargin, width - 2 * kMargin, kIntroHeight,
                           conflictIntro(!saving, view.loadedKey, view.nowKey), FL_HELVETICA);
    intro->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);

    const char* heads[] = {kLoadedHead, kNowHead, kTypedHead};
    makeText(kMargin, kHeadTop, kNameWidth, kHeadHeight, kFieldHead, FL_HELVETICA_BOLD);
    for (int c = 0; c < valueColumns(view); ++c)
        makeText(columnX(c), kHeadTop, kValueWidth, kHeadHeight, heads[c], FL_HELVETICA_BOLD);
    if (saving)
        makeText(columnX(3), kHeadTop, kOutcomeWidth, kHeadHeight, kMergedHead, FL_HELVETICA_BOLD);

    auto* rows = new Fl_Scroll(0, kRowsTop, width, visibleRows(view) * kRowHeight);
    rows->type(Fl_Scroll::VERTICAL);
    rows->box(FL_NO_BOX);
    for (size_t f = 0; f < view.fields.size(); ++f)
        addField(static_cast<int>(f), view.fields[f]);
    rows->end();

    ButtonRow buttons(kMargin, width - kMargin, buttonsTop(view), kButtonHeight, kGap);
    backButton_ = buttons.fromRight(kButtonWidth, kBackToEditing, onButton, this);
    theirsButton_ = buttons.fromRight(kButtonWidth, kTakeTheirs, onButton, this);
    writeButton_ =
        buttons.fromRight(kButtonWidth, saving ? kSaveMerged : kDeleteAnyway, onButton, this);
    end();
    answer_.picks.assign(view.fields.size(), Pick::None);
    picked();
}

void ConflictWindow::addField(int row, const MergeField& field) {
    const int y = kRowsTop + row * kRowHeight;
    const bool here = field.change == MergeChange::Here || field.change == MergeChange::Both ||
                      field.change == MergeChange::Alike;
    const bool there = field.change != MergeChange::None && field.change != MergeChange::Here;
    makeText(kMargin, y, kNameWidth, kRowHeight, field.name, FL_HELVETICA);
    makeValue(columnX(0), y, field.loaded, false, FL_WHITE);
    makeValue(columnX(1), y, field.now, there, kChangedThere);
    const bool saving = view_.mode == ConflictMode::Save;
    if (saving)
        makeValue(columnX(2), y, field.typed, here, kChangedHere);
    Fl_Round_Button* mine = nullptr;
    Fl_Round_Button* theirs = nullptr;
    const int outcomeX = columnX(valueColumns(view_));
    // The key follows the place: it is never picked.
    if (saving && row > 0 && field.change == MergeChange::Both) {
        auto* pair = new Fl_Group(outcomeX, y, kOutcomeWidth, kRowHeight);
        mine = new Fl_Round_Button(outcomeX, y, kOutcomeWidth / 2, kRowHeight, kPickMine);
        theirs = new Fl_Round_Button(outcomeX + kOutcomeWidth / 2, y, kOutcomeWidth / 2, kRowHeight,
                                     kPickTheirs);
        for (Fl_Round_Button* pick : {mine, theirs}) {
            pick->type(FL_RADIO_BUTTON);
            pick->labelsize(12);
            pick->callback(onPick, this);
        }
        pair->end();
    }
    mine_.push_back(mine);
    theirs_.push_back(theirs);
    const char* outcome = mine != nullptr ? ""
                          : saving        ? outcomeOf(field.change)
                                          : (there ? kTakenTheirs : "");
    outcomes_.push_back(makeText(outcomeX, y, kOutcomeWidth, kRowHeight, outcome, FL_HELVETICA));
    if (mine != nullptr)
        outcomes_.back()->hide();
}

Fl_Round_Button* ConflictWindow::pickButton(int field, Pick pick) const {
    if (field < 0 || field >= static_cast<int>(mine_.size()))
        return nullptr;
    return pick == Pick::Mine ? mine_[field] : pick == Pick::Theirs ? theirs_[field] : nullptr;
}

const char* ConflictWindow::outcomeText(int field) const {
    if (field < 0 || field >= static_cast<int>(outcomes_.size()) || !outcomes_[field]->visible())
        return "";
    return outcomes_[field]->label();
}

int ConflictWindow::firstRowTop() {
    return kRowsTop;
}

void ConflictWindow::closeRequested() noexcept {
    answer_.action = ConflictAction::Back;
    close();
}

void ConflictWindow::onButton(Fl_Widget* button, void* window) {
    static_cast<ConflictWindow*>(window)->choose(button);
}

void ConflictWindow::onPick(Fl_Widget* /*button*/, void* window) {
    static_cast<ConflictWindow*>(window)->picked();
}

void ConflictWindow::choose(Fl_Widget* button) {
    answer_.action = button == writeButton_    ? ConflictAction::Write
                     : button == theirsButton_ ? ConflictAction::TakeTheirs
                                               : ConflictAction::Back;
    close();
}

void ConflictWindow::picked() {
    for (size_t f = 0; f < mine_.size(); ++f) {
        if (mine_[f] == nullptr)
            continue;
        answer_.picks[f] = mine_[f]->value()     ? Pick::Mine
                           : theirs_[f]->value() ? Pick::Theirs
                                                 : Pick::None;
    }
    // A save waits for a pick of every field changed on both sides.
    if (view_.mode == ConflictMode::Delete || everyFieldPicked(view_.fields, answer_.picks))
        writeButton_->activate();
    else
        writeButton_->deactivate();
}

ConflictAnswer showConflictWindow(const ConflictView& view) {
    ConflictWindow window(view);
    window.showOver(*appState.mainWindow);
    while (window.shown())
        Fl::wait();
    return window.answer();
}
