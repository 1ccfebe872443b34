// The result table: row store, drawing, sorting, column widths and clicks.
#include "widgets/MyTable.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The toolkit opens its display here.  FL/x.H declares it for X11; on
// Windows nothing public does, and the library has it all the same.
void fl_open_display(); // NOLINT(readability-redundant-declaration): for Windows

namespace {

constexpr Fl_Color kArrowShade = 41; // a dark grey of the toolkit's grey ramp

// The width of a text on one line in the current font, symbols off.
int measuredWidth(std::string_view text) {
    const std::string line(text);
    int w = 0;
    int h = 0;
    fl_measure(line.c_str(), w, h, 0);
    return w;
}

// The advances of the printable ASCII characters (blank to tilde) in the
// current font.  The toolkit's width of a line of such characters is the sum
// of their advances (the X11 font drivers neither kern nor shape), so that
// sum bounds what fl_measure finds for the line, and so does its length
// times the widest advance.  The X11 drivers give whole pixels; then two
// lines with the same sum have the same width.
class AsciiAdvances {
public:
    AsciiAdvances() {
        for (char c = kFirst; c <= kLast; ++c) {
            const double advance = fl_width(&c, 1);
            widest_ = std::max(widest_, advance);
            wholePixels_ = wholePixels_ && advance == std::floor(advance) && advance < 1e6;
            advances_[c - kFirst] = advance;
            pixels_[c - kFirst] = static_cast<int>(advance);
        }
        if (wholePixels_ && 2 * widest_ < kPairLimit) // a pair stays within 16 bits
            fillPairs();
    }
    // True when every advance is a whole number of pixels: sum() is then
    // exact, and a text's measured width follows from it.
    bool wholePixels() const { return wholePixels_; }
    // The longest printable ASCII text whose width bound (its length times
    // the widest advance, and a pixel of slack for rounding) is at most
    // `limit`.
    size_t longestFitting(long limit) const {
        if (limit < 1 || widest_ <= 0)
            return 0;
        const double room = static_cast<double>(limit - 1);
        auto fits = [&](double length) { return std::ceil(widest_ * length) <= room; };
        auto length = static_cast<size_t>(room / widest_);
        while (length > 0 && !fits(static_cast<double>(length)))
            --length;
        while (fits(static_cast<double>(length + 1)))
            ++length;
        return length;
    }
    // The sum of the advances of the printable ASCII `text`, in whole pixels
    // (wholePixels()) or rounded up.
    long sum(std::string_view text) const {
        if (!pairs_.empty()) {
            // Two bytes a look, in two sums that need not wait for each other.
            const char* const at = text.data();
            const size_t size = text.size();
            long even = 0;
            long odd = 0;
            size_t i = 0;
            for (; i + 3 < size; i += 4) {
                even += pairs_[pairAt(at + i)];
                odd += pairs_[pairAt(at + i + 2)];
            }
            if (i + 1 < size) {
                even += pairs_[pairAt(at + i)];
                i += 2;
            }
            if (i < size)
                odd += pixels_[at[i] - kFirst];
            return even + odd;
        }
        if (wholePixels_) {
            // Two sums, so that the additions need not wait for each other.
            long even = 0;
            long odd = 0;
            size_t i = 0;
            for (; i + 1 < text.size(); i += 2) {
                even += pixels_[text[i] - kFirst];
                odd += pixels_[text[i + 1] - kFirst];
            }
            if (i < text.size())
                even += pixels_[text[i] - kFirst];
            return even + odd;
        }
        double total = 0;
        for (char c : text)
            total += advances_[c - kFirst];
        return static_cast<long>(std::ceil(total));
    }
    // The width bound of a text of that sum is at most `limit`.
    static bool sumFits(long sum, long limit) { return sum + 1 <= limit; }

private:
    static constexpr char kFirst = 0x20;
    static constexpr char kLast = 0x7e;
    static constexpr int kPairLimit = 1 << 16;

    // The two bytes at `at` as one number, in the machine's order: a place
    // in pairs_ (both bytes are printable ASCII, below 0x80).
    static std::uint16_t pairAt(const char* at) {
        std::uint16_t pair = 0;
        std::memcpy(&pair, at, sizeof pair);
        return pair;
    }

    // pairs_[a | b << 8] := the advances of a and b, for every two printable
    // ASCII characters: a sum is the same in either order, so the machine's
    // byte order does not matter.
    void fillPairs() {
        pairs_.assign((kLast << 8 | kLast) + 1, 0);
        for (int a = kFirst; a <= kLast; ++a)
            for (int b = kFirst; b <= kLast; ++b)
                pairs_[static_cast<size_t>(a | b << 8)] =
                    static_cast<std::uint16_t>(pixels_[a - kFirst] + pixels_[b - kFirst]);
    }

    std::array<double, kLast - kFirst + 1> advances_{};
    std::array<int, kLast - kFirst + 1> pixels_{};
    std::vector<std::uint16_t> pairs_; // empty unless the advances are whole pixels
    double widest_ = 0;
    bool wholePixels_ = true;
};

// Measured widths of plain ASCII texts by the sum of their advances, where
// advances are whole pixels: texts of the same sum are as wide, so each sum
// is measured once.  Sums of ordinary texts are looked up by place, longer
// ones by hash.
class WidthsBySum {
public:
    // The width of `text`, whose advances add up to `sum`.
    int widthOf(long sum, std::string_view text) {
        if (sum < 0 || sum >= kPlaced) {
            auto [at, isNew] = far_.try_emplace(sum, 0);
            if (isNew)
                at->second = measuredWidth(text);
            return at->second;
        }
        const auto place = static_cast<size_t>(sum);
        if (place >= placed_.size())
            placed_.resize(place + 1, kUnknown);
        if (placed_[place] == kUnknown)
            placed_[place] = measuredWidth(text);
        return placed_[place];
    }

private:
    static constexpr long kPlaced = 1 << 16;
    static constexpr int kUnknown = -1;
    std::vector<int> placed_;
    std::unordered_map<long, int> far_;
};

} // namespace

MyTable::MyTable(int x, int y, int w, int h, const char* label) : Fl_Table_Row(x, y, w, h, label) {
    end(); // widgets created after the table must not become its children
    callback(onResultTableEvent, this);
}

MyTable::~MyTable() = default;

void MyTable::setColumnNames(std::vector<std::string> names) {
    columnNames_ = std::move(names);
}

void MyTable::onRecordClicked(RecordClicked callback) {
    recordClicked_ = std::move(callback);
}

void MyTable::onLongWork(LongWorkStarter starter) {
    longWork_ = std::move(starter);
}

int MyTable::RowView::size() const {
    return store_ != nullptr ? store_->textCount(row_) : 0;
}

std::string_view MyTable::RowView::text(int col) const {
    return store_ != nullptr ? store_->text(row_, col) : std::string_view();
}

std::string_view MyTable::RowView::storedTimeOfDay() const {
    return store_ != nullptr ? store_->timeOfDay(row_) : std::string_view();
}

std::vector<std::string> MyTable::RowView::texts() const {
    std::vector<std::string> copies;
    const int n = size();
    copies.reserve(n);
    for (int c = 0; c < n; ++c)
        copies.emplace_back(text(c));
    return copies;
}

void MyTable::clearRows() {
    rows_.clear();
    sortColumn_ = -1;
    sortDescending_ = 0;
}

void MyTable::addRow(const std::vector<std::string>& texts) {
    rows_.append(std::vector<std::string_view>(texts.begin(), texts.end()), std::string_view());
}

void MyTable::appendRow(const std::vector<std::string_view>& texts,
                        std::string_view storedTimeOfDay) {
    rows_.append(texts, storedTimeOfDay);
}

void MyTable::beginPendingRows() {
    pending_.clear();
}

void MyTable::appendPendingRow(const std::vector<std::string_view>& texts,
                               std::string_view storedTimeOfDay) {
    pending_.append(texts, storedTimeOfDay);
}

void MyTable::takePendingRows() {
    clearRows();
    std::swap(rows_, pending_);
    // The replaced listing's memory goes back: a search is rare beside the
    // listings, which reuse the blocks of the rows they replace.
    pending_.release();
}

void MyTable::dropPendingRows() {
    pending_.release();
}

int MyTable::dataRowCount() const {
    return rows_.rowCount();
}

int MyTable::dataColumnCount() const {
    if (rows_.rowCount() == 0)
        return static_cast<int>(columnNames_.size());
    return rows_.textCount(0);
}

MyTable::RowView MyTable::row(int row) const {
    return RowView(row >= 0 && row < dataRowCount() ? &rows_ : nullptr, row);
}

std::string_view MyTable::cellText(int row, int col) const {
    return storedCell(row, col) ? rows_.text(row, col) : std::string_view();
}

bool MyTable::storedCell(int row, int col) const {
    return row >= 0 && row < dataRowCount() && col >= 0;
}

void MyTable::fitColumnWidths(int pad) {
    const int columns = cols();
    std::vector<int> widths(columns);
    for (int c = 0; c < columns; ++c)
        widths[c] = col_width(c);
    const int named = std::min(columns, static_cast<int>(columnNames_.size()));
    for (int c = 0; c < named; ++c)
        widths[c] = pad + 8 * static_cast<int>(columnNames_[c].size());

    if (fitted_.generation != rows_.generation() || fitted_.pad != pad || fitted_.from != widths) {
        fitted_.generation = rows_.generation();
        fitted_.pad = pad;
        fitted_.from = widths;
        fitted_.to = widthsFor(pad, std::move(widths));
    }
    for (int c = 0; c < columns; ++c)
        col_width(c, fitted_.to[c]);
    table_resized();
    redraw();
}

// The widths that measuring every stored text would give, starting from
// `widths`.  A text of printable ASCII characters is measured only when its
// length times the widest advance, and then the sum of its advances, could
// beat its column's width so far, and only once per sum (many texts of a
// column, keys and dates, have the same advances); any other text (a
// control character, a multi-byte character, whose glyph may come from
// another font) is measured, once per distinct text.
std::vector<int> MyTable::widthsFor(int pad, std::vector<int> widths) const {
    fl_open_display();         // measuring needs the display's fonts
    fl_font(FL_HELVETICA, 14); // one size above the cells, for some slack
    const AsciiAdvances advances;
    WidthsBySum bySum;
    std::unordered_map<std::string_view, int> byText;
    auto measuredOnce = [&byText](std::string_view text) {
        auto [at, isNew] = byText.try_emplace(text, 0);
        if (isNew)
            at->second = measuredWidth(text);
        return at->second;
    };
    // Each column's room for a text (its width less the pad) and the longest
    // text that surely fits it, kept while the width stays.
    std::vector<size_t> surelyFitting(widths.size());
    for (size_t c = 0; c < widths.size(); ++c)
        surelyFitting[c] = advances.longestFitting(widths[c] - pad);
    rows_.forEachText(
        static_cast<int>(widths.size()), [&](int col, std::string_view text, bool plainAscii) {
            const auto c = static_cast<size_t>(col);
            if (plainAscii && text.size() <= surelyFitting[c])
                return;
            const long room = widths[c] - pad;
            int textWidth = 0;
            if (plainAscii) {
                const long sum = advances.sum(text);
                if (AsciiAdvances::sumFits(sum, room))
                    return;
                textWidth = advances.wholePixels() ? bySum.widthOf(sum, text) : measuredOnce(text);
            } else {
                textWidth = measuredOnce(text);
            }
            if (pad + textWidth > widths[c]) {
                widths[c] = pad + textWidth;
                surelyFitting[c] = advances.longestFitting(widths[c] - pad);
            }
        });
    return widths;
}

bool MyTable::sortByColumn(int column, int descending) {
    const std::unique_ptr<LongWork> work =
        longWork_ ? longWork_("Sorting", true) : std::unique_ptr<LongWork>();
    const std::string doing = column >= 0 && column < static_cast<int>(columnNames_.size())
                                  ? "Sorting the records by " + columnNames_[column]
                                  : std::string("Sorting the records");
    const RowStore::CarryOn carryOn = [&](double fraction) {
        return !work || work->carryOn(fraction, doing);
    };

    // The highlight follows its record: the highlighted records are known by
    // their identity, which a sort keeps.
    const int shown = std::min(rows(), dataRowCount());
    std::vector<std::uint32_t> highlighted;
    for (int r = 0; r < shown; ++r) {
        if (row_selected(r) > 0)
            highlighted.push_back(rows_.identity(r));
    }
    if (!rows_.sortByColumn(column, descending == 1, carryOn))
        return false;
    std::sort(highlighted.begin(), highlighted.end());
    for (int r = 0; r < shown; ++r) {
        const bool mark =
            std::binary_search(highlighted.begin(), highlighted.end(), rows_.identity(r));
        if (mark != (row_selected(r) > 0))
            select_row(r, mark ? 1 : 0);
    }
    sortColumn_ = column;
    sortDescending_ = descending;
    redraw();
    return true;
}

void MyTable::sortByHeaderClick(int col) {
    sortByColumn(col, col == sortColumn_ ? 1 - sortDescending_ : 0);
}

void MyTable::draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) {
    switch (context) {
    case CONTEXT_STARTPAGE:
        fl_font(FL_HELVETICA, 12);
        return;
    case CONTEXT_COL_HEADER:
        drawHeader(col, x, y, w, h);
        return;
    case CONTEXT_CELL:
        drawCell(row, col, x, y, w, h);
        return;
    default:
        return;
    }
}

void MyTable::drawHeader(int col, int x, int y, int w, int h) {
    fl_font(FL_HELVETICA_BOLD, 12);
    fl_push_clip(x, y, w, h);
    fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, color());
    const int named = std::min(static_cast<int>(columnNames_.size()), kMaxHeaderColumns);
    if (col >= 0 && col < named) {
        fl_color(FL_BLACK);
        fl_draw(columnNames_[col].c_str(), x + 2, y, w, h, FL_ALIGN_LEFT, nullptr, 0);
        if (col == sortColumn_)
            drawSortArrow(x, y, w, h);
    }
    fl_pop_clip();
}

void MyTable::drawSortArrow(int x, int y, int w, int h) const {
    const int left = x + w - 14;
    const int middle = x + w - 10;
    const int right = x + w - 6;
    const int top = y + h / 2 - 4;
    const int bottom = y + h / 2 + 4;
    if (sortDescending_ == 1) {
        fl_color(FL_WHITE);
        fl_line(right, top, middle, bottom);
        fl_color(kArrowShade);
        fl_line(left, top, right, top);
        fl_line(left, top, middle, bottom);
    } else {
        fl_color(FL_WHITE);
        fl_line(right, bottom, middle, top);
        fl_line(right, bottom, left, bottom);
        fl_color(kArrowShade);
        fl_line(left, bottom, middle, top);
    }
}

void MyTable::drawCell(int row, int col, int x, int y, int w, int h) {
    fl_font(FL_HELVETICA, 12);
    fl_push_clip(x, y, w, h);
    fl_color(row_selected(row) ? selection_color() : FL_WHITE);
    fl_rectf(x, y, w, h);
    fl_color(FL_BLACK);
    drawn_.assign(cellText(row, col)); // the store keeps no terminating zero
    // Shown as stored: an '@' (an e-mail address) is text, not a symbol.
    fl_draw(drawn_.c_str(), x + 2, y, w, h, FL_ALIGN_LEFT, nullptr, 0);
    fl_color(FL_LIGHT2);
    fl_rect(x, y, w, h);
    fl_pop_clip();
}

void onResultTableEvent(Fl_Widget* /*widget*/, void* table) {
    static_cast<MyTable*>(table)->handleTableEvent();
}

void MyTable::handleTableEvent() {
    const TableContext context = callback_context();
    if (context == CONTEXT_COL_HEADER) {
        if (Fl::event() == FL_RELEASE && Fl::event_button() == 1)
            sortByHeaderClick(callback_col());
        return;
    }
    if (context == CONTEXT_CELL && Fl::event() == FL_RELEASE)
        reportClickedRecord(callback_row());
}

void MyTable::reportClickedRecord(int row) const {
    if (row < 0 || row >= dataRowCount() || !recordClicked_)
        return;
    const int n = dataColumnCount();
    std::vector<std::string> record;
    record.reserve(n);
    for (int c = 0; c < n; ++c)
        record.emplace_back(cellText(row, c));
    recordClicked_(record, rows_.timeOfDay(row));
}

int setup_main_table(MyTable* table) {
    table->selection_color(FL_YELLOW);
    table->row_height_all(15);
    table->col_header(1);
    table->col_resize(1);
    table->when(FL_WHEN_RELEASE);
    table->type(Fl_Table_Row::SELECT_SINGLE);
    Fl::check();
    return 0;
}
