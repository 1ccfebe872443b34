// The labels window: its body, what it reads for the chosen records or
// boxes, its preview and its print.
#include "app/LabelsWindow.h"

#include "app/ApplicationState.h"
#include "app/Dialogs.h"
#include "boxes/BoxMapData.h"
#include "boxes/PlaceColumns.h"
#include "widgets/MenuText.h"
#include "widgets/MyTable.h"

#include "PrintError.h"
#include "Stock.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Native_File_Chooser.H>

#include <unistd.h>

namespace print = rackbook::print;

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 600;
constexpr int kFieldX = 80;
constexpr int kFieldW = 260;
constexpr int kPreviewX = 360;
constexpr int kPreviewY = 10;
// The preview takes what is left to the right of the fields, less a 10 px margin: 900 - 360 - 10 =
// 530 px wide.
constexpr int kPreviewW = kWidth - kPreviewX - 10;
constexpr int kPreviewH = 510;
// The picture keeps a few pixels from the preview frame's edges.
constexpr int kPreviewInset = 6;

// Answer index of the third button of a question.
constexpr int kAnswerThird = 2;

// The order must match Source, because source() casts the choice's index straight to that enum.
const char* const kSourceItems[] = {"Records selected in the list", "Every record listed", "A box",
                                    "A whole rack", "Keys typed in"};

// Every choice sits in the field column, 25 px tall, and its callback receives the window as user
// data.
Fl_Choice* makeChoice(int y, const char* label, Fl_Callback* callback, void* window) {
    auto* choice = new Fl_Choice(kFieldX, y, kFieldW, 25, label);
    choice->down_box(FL_PLASTIC_DOWN_BOX);
    choice->clear_visible_focus();
    choice->callback(callback, window);
    return choice;
}

void setActive(Fl_Widget& widget, bool active) {
    if (active)
        widget.activate();
    else
        widget.deactivate();
}

// Builds text such as "name - info (default)". The info part is left out when it is empty, and
// "(default)" appears only on the CUPS default.
std::string destinationText(const print::Destination& printer) {
    std::string text = printer.name;
    if (!printer.info.empty())
        text += " - " + printer.info;
    if (printer.isDefault)
        text += " (default)";
    return text;
}

// Keys that no record holds, for the status line.
std::string missingText(const std::vector<std::string>& keys) {
    // For example, the keys A1 and B2 give: No record holds the keys "A1", "B2": correct or remove
    // them.
    std::string text = keys.size() == 1 ? "No record holds the key " : "No record holds the keys ";
    for (std::size_t at = 0; at < keys.size(); ++at)
        text += (at == 0 ? "\"" : ", \"") + keys[at] + "\"";
    return text + ": correct or remove " + (keys.size() == 1 ? "it." : "them.");
}

const char* const kNoDatabase =
    "Open a database with a key and three place columns to print its labels.";

// Tests only whether something exists at the path, not whether it can be written.
bool fileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

} // namespace

// The children are created in this order inside the window's group until end(). resizable(nullptr)
// keeps the window at its fixed size, which the preview's pixel constants assume.
LabelsWindow::LabelsWindow()
    : SecondaryWindow(kWidth, kHeight, "Labels", Modality::Floating, OnClose::Delete) {
    buildChoosers();
    buildDestination();
    buildPreview();
    addStatusLine(10, kHeight - 35, kWidth - 240, 30)
        ->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
    ButtonRow buttons(10, kWidth - 10, kHeight - 35, 30, 10);
    buttons.fromRight(100, "Close", onClose, this);
    buttons.fromRight(100, "Print", onPrint, this);
    resizable(nullptr);
    end();
}

// The box is deleted later, with the window's children, after image_ has freed the image, so it is
// detached first and never holds a freed image.
LabelsWindow::~LabelsWindow() {
    previewBox_->image(nullptr);
}

void LabelsWindow::buildChoosers() {
    source_ = makeChoice(10, "Print:", onSourceChosen, this);
    for (const char* item : kSourceItems)
        addMenuValue(*source_, item);
    rack_ = makeChoice(45, "Rack:", onRackChosen, this);
    box_ = makeChoice(80, "Box:", onChanged, this);
    keys_ = new Fl_Multiline_Input(kFieldX, 115, kFieldW, 100, "Keys:");
    keys_->tooltip("One key a line");
    keys_->callback(onChanged, this);
    // The keys are read again when editing ends, not at every keystroke.
    keys_->when(FL_WHEN_RELEASE);
    kind_ = makeChoice(230, "As:", onChanged, this);
    addMenuValue(*kind_, "Labels");
    addMenuValue(*kind_, "Box sheets");
    // Item 0 is Labels, matching Kind's order; kind() casts the index directly.
    kind_->value(0);
    stock_ = makeChoice(265, "Stock:", onChanged, this);
    // The menu keeps the order of labelStocks(), which readContent indexes with this choice's
    // value.
    for (const print::LabelStock& stock : print::labelStocks())
        addMenuValue(*stock_, stock.name + " - " + stock.description);
    stock_->value(0);
}

void LabelsWindow::buildDestination() {
    destination_ = makeChoice(300, "Send to:", onChanged, this);
    // The field is 75 px narrower than the others to leave room for the Choose... button beside
    // it.
    file_ = new Fl_Input(kFieldX, 335, kFieldW - 75, 25, "PDF file:");
    chooseFile_ = makeButton(kFieldX + kFieldW - 70, 335, 70, 25, "Choose...", onChooseFile, this);
    printerNote_ = new Fl_Box(10, 370, kFieldX + kFieldW - 10, 60);
    printerNote_->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    makeButton(kFieldX, 440, 100, 25, "Preview", onPreview, this);
}

void LabelsWindow::buildPreview() {
    // The box shows either the page picture or, as its label, the reason nothing can be printed.
    previewBox_ = new Fl_Box(kPreviewX, kPreviewY, kPreviewW, kPreviewH);
    previewBox_->box(FL_DOWN_BOX);
    previewBox_->color(FL_DARK2);
    previewBox_->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    const int y = kPreviewY + kPreviewH + 5;
    makeButton(kPreviewX, y, 30, 25, "@<", onPrevious, this);
    pageText_ = new Fl_Box(kPreviewX + 35, y, 200, 25);
    pageText_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    makeButton(kPreviewX + 240, y, 30, 25, "@>", onNext, this);
}

// The path and column names are taken anew each time the window is shown. Racks and boxes are read
// only when the columns include the place columns; otherwise both menus stay empty and the preview
// reports the missing database.
void LabelsWindow::refresh() {
    path_ = appState.pathInput->value();
    columnNames_ = appState.columnNames;
    rack_->clear();
    box_->clear();
    if (placeColumns(columnNames_)) {
        fillRacks();
        fillBoxes();
    }
    fillPrinters();
    // Starts from the selected records when the list has a selection, otherwise from a box.
    source_->value(static_cast<int>(tableRecords(true).empty() ? Source::Box : Source::Selected));
    enableForSource();
    preview();
}

// On a read error the rack menu stays empty, so fillBoxes then finds no rack and leaves the box
// menu empty too.
void LabelsWindow::fillRacks() {
    racks_.clear();
    RackList read = readRacks(path_, columnNames_);
    if (read.alert) {
        showError(*read.alert);
        return;
    }
    racks_ = std::move(read.racks);
    // The first rack is chosen, or -1 (nothing) when there is none.
    int chosen = racks_.empty() ? -1 : 0;
    for (std::size_t at = 0; at < racks_.size(); ++at) {
        addMenuValue(*rack_, racks_[at]);
    }
    rack_->value(chosen);
}

// Keeps the previously chosen box when the new rack holds a box of the same name, otherwise
// chooses the first box. refresh clears the menu before calling this, so there nothing is kept.
void LabelsWindow::fillBoxes() {
    const std::optional<std::string> before = chosenMenuValue(*box_);
    box_->clear();
    const std::optional<std::string> rack = chosenMenuValue(*rack_);
    if (!rack)
        return;
    const BoxMapData read = readBoxMap(path_, columnNames_, *rack, "");
    if (read.alert) {
        showError(*read.alert);
        return;
    }
    int chosen = read.boxes.empty() ? -1 : 0;
    for (std::size_t at = 0; at < read.boxes.size(); ++at) {
        addMenuValue(*box_, read.boxes[at].box);
        if (before && read.boxes[at].box == *before)
            chosen = static_cast<int>(at);
    }
    box_->value(chosen);
}

// The CUPS default is preselected, otherwise the first printer. "PDF file" is always added last,
// so its index equals printers_.size(), which enableForSource and printChosen rely on. With no
// printer, index 0 is the PDF file.
void LabelsWindow::fillPrinters() {
    printers_ = print::listDestinations();
    destination_->clear();
    int chosen = 0;
    for (std::size_t at = 0; at < printers_.size(); ++at) {
        addMenuValue(*destination_, destinationText(printers_[at]));
        if (printers_[at].isDefault)
            chosen = static_cast<int>(at);
    }
    addMenuValue(*destination_, "PDF file");
    destination_->value(chosen);
    printerNote_->copy_label(printers_.empty()
                                 ? "No printer: CUPS offers none, or no CUPS server answers. "
                                   "The labels can still be written to a PDF file."
                                 : "");
}

LabelsWindow::Source LabelsWindow::source() const {
    return static_cast<Source>(source_->value());
}

LabelsWindow::Kind LabelsWindow::kind() const {
    return static_cast<Kind>(kind_->value());
}

void LabelsWindow::enableForSource() {
    const Source from = source();
    setActive(*rack_, from == Source::Box || from == Source::Rack);
    setActive(*box_, from == Source::Box);
    setActive(*keys_, from == Source::Keys);
    setActive(*stock_, kind() == Kind::Labels);
    // The file field and its button are active only while the last item, the PDF file, is chosen.
    const bool toFile = destination_->value() == static_cast<int>(printers_.size());
    setActive(*file_, toFile);
    setActive(*chooseFile_, toFile);
}

// row_selected is not const on MyTable, hence the const_cast; only rows below dataRowCount() are
// read.
std::vector<std::vector<std::string>> LabelsWindow::tableRecords(bool selectedOnly) const {
    std::vector<std::vector<std::string>> records;
    const MyTable& table = *appState.mainTable;
    for (int r = 0; r < table.dataRowCount(); ++r)
        if (!selectedOnly || const_cast<MyTable&>(table).row_selected(r) > 0)
            records.push_back(table.row(r).texts());
    return records;
}

// Splits on newlines, drops a trailing carriage return and skips empty lines, for example
// "A1\r\n\nB2" gives {"A1", "B2"}. Spaces are kept as part of a key. The condition start <= size
// lets the last line count when it has no final newline.
std::vector<std::string> LabelsWindow::typedKeys() const {
    std::vector<std::string> keys;
    const std::string text = keys_->value();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string key = text.substr(start, end - start);
        if (!key.empty() && key.back() == '\r')
            key.pop_back();
        if (!key.empty())
            keys.push_back(key);
        start = end + 1;
    }
    return keys;
}

// Each source either returns lines or throws PrintError with a message the preview shows as it
// stands.
std::vector<LabelLine> LabelsWindow::readLines() {
    switch (source()) {
    case Source::Selected:
    case Source::Listed: {
        const bool selected = source() == Source::Selected;
        std::vector<LabelLine> lines = labelLinesOf(tableRecords(selected), columnNames_);
        if (lines.empty())
            throw print::PrintError(selected ? "No record is selected in the list: select one, "
                                               "or choose a box, a rack or keys."
                                             : "The list holds no record.");
        return lines;
    }
    case Source::Box:
    case Source::Rack: {
        const std::optional<std::string> rack = chosenMenuValue(*rack_);
        const std::optional<std::string> box = chosenMenuValue(*box_);
        // A box needs both a rack and a box; a whole rack needs only the rack and passes an empty
        // box to the read.
        if (!rack || (source() == Source::Box && !box))
            throw print::PrintError("The database holds no box to print.");
        LabelRead read =
            readLabelsOfPlace(path_, columnNames_, *rack, source() == Source::Box ? *box : "");
        if (read.alert)
            throw print::PrintError(*read.alert);
        return std::move(read.lines);
    }
    case Source::Keys: {
        const std::vector<std::string> keys = typedKeys();
        if (keys.empty())
            throw print::PrintError("Type the keys to print, one a line.");
        LabelRead read = readLabelsOfKeys(path_, columnNames_, keys);
        if (read.alert)
            throw print::PrintError(*read.alert);
        // Any unknown key refuses the whole print rather than printing only the keys that were
        // found.
        if (!read.missingKeys.empty())
            throw print::PrintError(missingText(read.missingKeys));
        return std::move(read.lines);
    }
    }
    // Reached only if the choice index lies outside Source's five values.
    return {};
}

// Sheets come only from a box or a whole rack. For a rack, every box listed in its box map is
// read. When Box is chosen but no box exists, the list stays empty and LabelsContent::sheets
// throws.
std::vector<BoxSheetRead> LabelsWindow::readSheets() {
    const std::optional<std::string> rack = chosenMenuValue(*rack_);
    if (source() != Source::Box && source() != Source::Rack)
        throw print::PrintError("A box sheet is printed for a box or a whole rack: choose one "
                                "of them under Print.");
    if (!rack)
        throw print::PrintError("The database holds no box to print.");
    std::vector<std::string> boxes;
    if (source() == Source::Box) {
        if (const std::optional<std::string> box = chosenMenuValue(*box_))
            boxes.push_back(*box);
    } else {
        const BoxMapData map = readBoxMap(path_, columnNames_, *rack, "");
        if (map.alert)
            throw print::PrintError(*map.alert);
        for (const RackBox& box : map.boxes)
            boxes.push_back(box.box);
    }
    std::vector<BoxSheetRead> sheets;
    for (const std::string& box : boxes) {
        BoxSheetRead read = readBoxSheetData(path_, columnNames_, *rack, box);
        if (read.alert)
            throw print::PrintError(*read.alert);
        sheets.push_back(std::move(read));
    }
    return sheets;
}

// The path and columns are read again at each action, so the preview and the print follow what the
// main window holds now.
LabelsContent LabelsWindow::readContent() {
    path_ = appState.pathInput->value();
    columnNames_ = appState.columnNames;
    if (!placeColumns(columnNames_))
        throw print::PrintError(kNoDatabase);
    if (kind() == Kind::BoxSheets)
        return LabelsContent::sheets(readSheets(), print::printedToday());
    // A stock choice of -1 (nothing chosen) falls back to the first stock.
    const print::LabelStock& stock = print::labelStocks().at(
        static_cast<std::size_t>(stock_->value() < 0 ? 0 : stock_->value()));
    return LabelsContent::labels(stock, readLines());
}

// The image is detached from the box before image_ is reset, and picture_ is cleared after both,
// because the image is built over picture_'s bytes.
void LabelsWindow::clearPreview() {
    content_.reset();
    page_ = 0;
    previewBox_->image(nullptr);
    image_.reset();
    picture_ = PagePicture{};
    pageText_->copy_label("");
    previewBox_->redraw();
}

// Any failure leaves content_ empty, so Print and the page buttons then do nothing, and the reason
// is shown both in the box and on the status line.
void LabelsWindow::preview() {
    enableForSource();
    clearPreview();
    try {
        content_ = readContent();
    } catch (const std::exception& error) {
        previewBox_->copy_label(literalLabel(error.what()).c_str());
        setStatus(error.what());
        return;
    }
    previewBox_->copy_label("");
    setStatus("Print: " + content_->description() + ".");
    showPage(0);
}

// A page out of range is ignored, so Previous on the first page and Next on the last leave the
// view as it is.
void LabelsWindow::showPage(int page) {
    if (!content_ || page < 0 || page >= content_->pages())
        return;
    page_ = page;
    // Detached before picture_ is replaced, since the old image is built over the old picture's
    // bytes.
    previewBox_->image(nullptr);
    const LabelsContent& content = *content_;
    // The room is the frame less the inset on each side: 530 - 12 = 518 by 510 - 12 = 498 pixels.
    picture_ = drawPagePicture(content.pageWidth(), content.pageHeight(),
                               kPreviewW - 2 * kPreviewInset, kPreviewH - 2 * kPreviewInset,
                               [&content, page](cairo_t* cr) { content.drawPage(cr, page, true); });
    image_ =
        std::make_unique<Fl_RGB_Image>(picture_.rgb.data(), picture_.width, picture_.height, 3);
    previewBox_->image(image_.get());
    pageText_->copy_label(
        ("Page " + std::to_string(page + 1) + " of " + std::to_string(content.pages())).c_str());
    previewBox_->redraw();
}

// Reading again right before sending means the paper matches what the database holds at Print, not
// what was shown earlier.
void LabelsWindow::printChosen() {
    preview(); // what is printed is what the database holds now, as shown
    if (!content_)
        return;
    // A copy, because sendToPrinter runs Fl::check, whose events can run preview() and reset
    // content_ while the job is still being sent.
    const LabelsContent content = *content_;
    const int chosen = destination_->value();
    // The PDF file item (index printers_.size()) or no choice (-1) writes the file instead.
    if (chosen >= 0 && chosen < static_cast<int>(printers_.size()))
        sendToPrinter(content, printers_[static_cast<std::size_t>(chosen)]);
    else
        writeChosenPdf(content);
}

void LabelsWindow::sendToPrinter(const LabelsContent& content, const print::Destination& printer) {
    setStatus("Sending " + content.description() + " to the printer " + printer.name + "...");
    // Lets the status line draw before the send, which blocks until CUPS answers.
    Fl::check();
    try {
        const int job = content.print(printer.name, "Rackbook " + content.description());
        setStatus("Sent " + content.description() + " to the printer " + printer.name + " as job " +
                  std::to_string(job) + ".");
    } catch (const print::PrintError& error) {
        setStatus(std::string("Not printed: ") + error.what());
        showError(std::string("Not printed: ") + error.what());
    }
}

void LabelsWindow::writeChosenPdf(const LabelsContent& content) {
    const std::string path = file_->value();
    if (path.empty()) {
        setStatus("Choose the PDF file to write (Choose...) or type its path.");
        return;
    }
    // Refuse stays unless the user answers Replace, the third button (index 2); Cancel leaves the
    // file untouched.
    print::Existing existing = print::Existing::Refuse;
    if (fileExists(path)) {
        if (askChoiceDialog(path + " already exists.\nReplace it with " + content.description() +
                                "?",
                            "Cancel", nullptr, "Replace") != kAnswerThird) {
            setStatus("Nothing written: " + path + " stays as it was.");
            return;
        }
        existing = print::Existing::Replace;
    }
    try {
        content.writePdf(path, existing);
        setStatus("Wrote " + content.description() + " to " + path + ".");
    } catch (const print::PrintError& error) {
        setStatus(std::string("Not written: ") + error.what());
        showError(std::string("Not written: ") + error.what());
    }
}

void LabelsWindow::choosePdfFile() {
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
    chooser.title("Write the labels to the PDF file");
    chooser.filter("PDF\t*.pdf");
    if (*file_->value() != '\0')
        chooser.preset_file(file_->value());
    // A nonzero result from show() is a cancel or an error; either way the field stays as it was.
    if (chooser.show() != 0 || chooser.filename() == nullptr)
        return;
    std::string path = chooser.filename();
    // Appends ".pdf" only when the last path component has no dot: "/tmp/labels" becomes
    // "/tmp/labels.pdf", while "/tmp/labels.v2" is kept. With no slash, npos + 1 wraps to 0 and
    // the whole name is searched.
    if (path.find('.', path.rfind('/') + 1) == std::string::npos)
        path += ".pdf";
    file_->value(path.c_str());
}

// Each callback recovers the window from the user data given at build time and runs its work
// through fenced.
void LabelsWindow::onSourceChosen(Fl_Widget* /*widget*/, void* window) {
    auto* self = static_cast<LabelsWindow*>(window);
    self->fenced([self] { self->preview(); });
}

void LabelsWindow::onRackChosen(Fl_Widget* /*widget*/, void* window) {
    auto* self = static_cast<LabelsWindow*>(window);
    self->fenced([self] {
        // The box menu is refilled for the new rack before the preview reads the chosen box.
        self->fillBoxes();
        self->preview();
    });
}

void LabelsWindow::onChanged(Fl_Widget* /*widget*/, void* window) {
    auto* self = static_cast<LabelsWindow*>(window);
    self->fenced([self] { self->preview(); });
}

void LabelsWindow::onPreview(Fl_Widget* /*button*/, void* window) {
    onChanged(nullptr, window);
}

void LabelsWindow::onPrevious(Fl_Widget* /*button*/, void* window) {
    auto* self = static_cast<LabelsWindow*>(window);
    // page_ stays as it was when showPage refuses the new page.
    self->fenced([self] { self->showPage(self->page_ - 1); });
}

void LabelsWindow::onNext(Fl_Widget* /*button*/, void* window) {
    auto* self = static_cast<LabelsWindow*>(window);
    self->fenced([self] { self->showPage(self->page_ + 1); });
}

void LabelsWindow::onChooseFile(Fl_Widget* /*button*/, void* window) {
    auto* self = static_cast<LabelsWindow*>(window);
    self->fenced([self] { self->choosePdfFile(); });
}

void LabelsWindow::onPrint(Fl_Widget* /*button*/, void* window) {
    auto* self = static_cast<LabelsWindow*>(window);
    self->fenced([self] { self->printChosen(); });
}

void LabelsWindow::onClose(Fl_Widget* /*button*/, void* window) {
    static_cast<LabelsWindow*>(window)->close();
}

// refresh runs on every showing, so racks, boxes and printers are read again each time the Labels
// button is pressed.
void showLabels() {
    LabelsWindow& window = showOnly<LabelsWindow>(*appState.mainWindow);
    window.refresh();
}
