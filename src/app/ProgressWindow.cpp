// The progress window: its body, its updates and its Cancel.
#include "app/ProgressWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>

#include <algorithm>

namespace {

constexpr int kWidth = 420;
constexpr int kMargin = 10;
constexpr int kLineHeight = 20;
constexpr int kBarTop = kMargin + kLineHeight + 6;
constexpr int kCancelTop = kBarTop + kLineHeight + 10;
constexpr int kCancelWidth = 80;
constexpr int kCancelHeight = 25;

int windowHeight(Cancelling cancelling) {
    return cancelling == Cancelling::Allowed ? kCancelTop + kCancelHeight + kMargin
                                             : kBarTop + kLineHeight + kMargin;
}

} // namespace

bool CheckPacer::due(Clock::time_point now) {
    if (last_ && now - *last_ < interval_)
        return false;
    last_ = now;
    return true;
}

ProgressWindow::ProgressWindow(const Fl_Window& owner, const std::string& title,
                               Cancelling cancelling)
    : SecondaryWindow(kWidth, windowHeight(cancelling), title.c_str(), Modality::Modal) {
    const int inner = kWidth - 2 * kMargin;
    textBox_ = new Fl_Box(kMargin, kMargin, inner, kLineHeight);
    textBox_->box(FL_FLAT_BOX); // clears the longer text a shorter one replaces
    textBox_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    bar_ = new Fl_Progress(kMargin, kBarTop, inner, kLineHeight);
    bar_->minimum(0);
    bar_->maximum(1);
    bar_->value(0);
    bar_->selection_color(FL_YELLOW); // the program's colour of a marked thing
    if (cancelling == Cancelling::Allowed) {
        ButtonRow row(0, kWidth, kCancelTop, kCancelHeight, 0);
        cancelButton_ = row.centred(kCancelWidth, "Cancel", onCancel, this);
    }
    end();
    showOver(owner);
    Fl::check();
}

void ProgressWindow::setFraction(double fraction) {
    bar_->value(static_cast<float>(std::clamp(fraction, 0.0, 1.0)));
    letToolkitRunIfDue();
}

void ProgressWindow::setText(const std::string& text) {
    text_ = text;
    textBox_->copy_label(literalLabel(text).c_str());
    textBox_->redraw();
    letToolkitRunIfDue();
}

bool ProgressWindow::cancelled() {
    letToolkitRunIfDue();
    return cancelled_;
}

double ProgressWindow::fraction() const {
    return bar_->value();
}

void ProgressWindow::closeRequested() noexcept {
    if (cancellable())
        cancel();
}

void ProgressWindow::onCancel(Fl_Widget* /*button*/, void* window) {
    static_cast<ProgressWindow*>(window)->cancel();
}

void ProgressWindow::cancel() noexcept {
    cancelled_ = true;
    close();
}

void ProgressWindow::letToolkitRunIfDue() {
    if (shown() && pacer_.due(CheckPacer::Clock::now()))
        Fl::check();
}
