// The box map window: its body, what it shows and what its buttons do.  The
// database work is in boxes/; this file reads and fills the widgets.
#include "app/BoxMapWindow.h"

#include "app/ApplicationState.h"
#include "app/BrowseActions.h"
#include "app/Dialogs.h"
#include "app/EditActions.h"
#include "boxes/KeptGrids.h"
#include "boxes/MoveBox.h"
#include "boxes/PlaceColumns.h"
#include "widgets/BoxGridView.h"
#include "widgets/MenuText.h"
#include "widgets/SingleInput.h"

#include "GridTable.h"
#include "NaturalOrder.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Scroll.H>

namespace grids = rackbook::grids;

namespace {

// At most 590 high: at the top of the main window it leaves the edit row and
// Update Item in sight (topCentredOver).
constexpr int kWidth = 1000;
constexpr int kHeight = 590;
constexpr int kMainTop = 75;
constexpr int kMainHeight = 430;
constexpr int kMoveTop = 515;
constexpr int kStatusTop = 550;
constexpr int kTileWidth = 196;
constexpr int kTileHeight = 40;

// Answer index of the third button of a question.
constexpr int kAnswerThird = 2;

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string usedText(const RackBox& box) {
    return std::to_string(box.usedPlaces) + " of " + std::to_string(box.grid.grid.places()) +
           " places used";
}

// The names of a grid's rows: letters, or the first number of each row.
std::vector<std::string> rowNames(const grids::Grid& grid) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(grid.rows));
    for (int r = 0; r < grid.rows; ++r)
        names.push_back(grid.numbering == grids::Numbering::Numbers
                            ? std::to_string(r * grid.columns + 1)
                            : std::string(1, static_cast<char>('A' + r)));
    return names;
}

std::vector<std::string> columnNumbers(const grids::Grid& grid) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(grid.columns));
    for (int c = 0; c < grid.columns; ++c)
        names.push_back(std::to_string(c + 1));
    return names;
}

} // namespace

BoxMapWindow::BoxMapWindow()
    : SecondaryWindow(kWidth, kHeight, "Boxes", Modality::Floating, OnClose::Delete) {
    buildChoosers();
    buildGridSetting();
    tiles_ = new Fl_Scroll(10, kMainTop, kTileWidth + 24, kMainHeight);
    tiles_->type(Fl_Scroll::VERTICAL);
    tiles_->box(FL_DOWN_BOX);
    tiles_->end();
    view_ = new BoxGridView(240, kMainTop, 520, kMainHeight);
    view_->onCellClicked(
        [this](int row, int column) { fenced([&] { placeClicked(row, column); }); });
    auto* outsideTitle = new Fl_Box(770, kMainTop, 220, 20, "Outside the grid, and clashes:");
    outsideTitle->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    outsideList_ = new Fl_Hold_Browser(770, kMainTop + 20, 220, kMainHeight - 20);
    outsideList_->format_char(0); // a position or key is shown as it is stored
    outsideList_->callback(onOutsideLine, this);
    buildMove();
    addStatusLine(10, kStatusTop, kWidth - 20, 30);
    resizable(view_);
    end();
    setPlacement(Placement::AtTop); // the edit row and Update Item stay in sight below it
}

void BoxMapWindow::buildChoosers() {
    rackChoice_ = new Fl_Choice(50, 10, 140, 25, "Rack:");
    rackChoice_->callback(onRackChosen, this);
    boxChoice_ = new Fl_Choice(235, 10, 140, 25, "Box:");
    boxChoice_->callback(onBoxChosen, this);
    addButton(385, 10, 70, 25, "Refresh", onRefresh);
    gridText_ = new Fl_Box(465, 10, 525, 25);
    gridText_->box(FL_FLAT_BOX);
    gridText_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
}

void BoxMapWindow::buildGridSetting() {
    gridInput_ = new Fl_Input(50, 42, 80, 25, "Grid:");
    gridInput_->tooltip("Rows x columns, for example 9x9 or 8x12.\n"
                        "Kept empty, the grid follows the positions in use.");
    numberingChoice_ = new Fl_Choice(215, 42, 110, 25, "Numbering:");
    for (const char* item : {"as used", "A1, A2 ...", "1, 2, 3 ..."})
        addMenuValue(*numberingChoice_, item);
    numberingChoice_->value(0);
    addButton(335, 42, 130, 25, "Keep for this box", onKeepForBox);
    addButton(470, 42, 130, 25, "Keep for the rack", onKeepForRack);
    addButton(615, 42, 180, 25, "Next free place in box", onNextInBox);
    addButton(800, 42, 190, 25, "Next free place in rack", onNextInRack);
}

void BoxMapWindow::buildMove() {
    auto* title = new Fl_Box(10, kMoveTop, 130, 25, "Move this box to");
    title->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    moveRackInput_ = new Fl_Input(185, kMoveTop, 100, 25, "rack");
    moveBoxInput_ = new Fl_Input(325, kMoveTop, 100, 25, "box");
    addButton(435, kMoveTop, 90, 25, "Move...", onMove);
    moveBackButton_ = addButton(535, kMoveTop, 100, 25, "Move back", onMoveBack);
    moveBackButton_->deactivate();
}

std::string BoxMapWindow::gridText() const {
    return gridText_->label() ? gridText_->label() : "";
}

void BoxMapWindow::refresh() {
    path_ = appState.pathInput->value();
    columnNames_ = appState.columnNames;
    if (!placeColumns(columnNames_)) {
        racks_.clear();
        data_ = BoxMapData{};
        fillRackChoice();
        fillBoxChoice();
        fillTiles();
        fillGrid();
        fillOutsideList();
        setStatus("Open a database with a key and three place columns to see its boxes.");
        return;
    }
    RackList list = readRacks(path_, columnNames_);
    if (list.alert) {
        showError(*list.alert);
        return;
    }
    racks_ = std::move(list.racks);
    fillRackChoice();
    // The box of the record in the edit row, when it names one.
    std::string rack = appState.editTable->getCell(0, 1);
    std::string box = appState.editTable->getCell(0, 2);
    if (trimmed(rack).empty() || trimmed(box).empty()) {
        rack = rack_;
        box = data_.box;
    }
    if (rack.empty() && !racks_.empty())
        rack = racks_.front();
    showBox(rack, box);
}

void BoxMapWindow::showBox(const std::string& rack, const std::string& box) {
    BoxMapData data = readBoxMap(path_, columnNames_, rack, box);
    if (data.alert) {
        showError(*data.alert);
        return;
    }
    rack_ = rack;
    data_ = std::move(data);
    fillRackChoice();
    fillBoxChoice();
    fillTiles();
    fillGrid();
    fillOutsideList();
    setStatus(data_.gridsFound ? ""
                               : "No grid is kept in this database: the grids follow the "
                                 "positions in use.");
}

void BoxMapWindow::fillRackChoice() {
    rackChoice_->clear();
    int chosen = -1;
    for (std::size_t i = 0; i < racks_.size(); ++i) {
        if (grids::sameName(racks_[i], rack_))
            chosen = static_cast<int>(i);
        addMenuValue(*rackChoice_, racks_[i]);
    }
    if (chosen < 0 && !rack_.empty()) {
        addMenuValue(*rackChoice_, rack_); // a rack without records, named to move into
        chosen = static_cast<int>(racks_.size());
    }
    rackChoice_->value(chosen);
    rackChoice_->redraw();
}

void BoxMapWindow::fillBoxChoice() {
    boxChoice_->clear();
    int chosen = -1;
    for (std::size_t i = 0; i < data_.boxes.size(); ++i) {
        if (grids::sameName(data_.boxes[i].box, data_.box))
            chosen = static_cast<int>(i);
        addMenuValue(*boxChoice_, data_.boxes[i].box);
    }
    if (chosen < 0 && !data_.box.empty()) {
        addMenuValue(*boxChoice_, data_.box);
        chosen = static_cast<int>(data_.boxes.size());
    }
    boxChoice_->value(chosen);
    boxChoice_->redraw();
}

void BoxMapWindow::fillTiles() {
    tiles_->clear(); // the tiles; the scroll keeps its bars
    tileButtons_.clear();
    tileBoxes_.clear();
    tiles_->begin();
    int y = tiles_->y() + 2;
    for (const RackBox& box : data_.boxes) {
        auto* tile = new Fl_Button(tiles_->x() + 2, y, kTileWidth, kTileHeight);
        tile->copy_label(literalLabel("Box " + box.box + "\n" + usedText(box)).c_str());
        tile->labelsize(12);
        tile->box(FL_PLASTIC_UP_BOX);
        tile->clear_visible_focus();
        if (grids::sameName(box.box, data_.box))
            tile->color(FL_YELLOW); // the box shown
        tile->callback(onTile, this);
        tileButtons_.push_back(tile);
        tileBoxes_.push_back(box.box);
        y += kTileHeight + 4;
    }
    tiles_->end();
    tiles_->scroll_to(0, 0);
    tiles_->redraw();
}

void BoxMapWindow::fillGrid() {
    if (!data_.read) {
        view_->setGrid(0, 0, {}, {}, {});
        gridText_->copy_label("");
        return;
    }
    const grids::Grid& grid = data_.grid.grid;
    std::vector<std::string> positions;
    for (const MapRecord& record : data_.records)
        positions.push_back(record.texts.size() > 3 ? record.texts[3] : std::string());
    const grids::BoxMap map(grid, positions);
    const int describing = placeColumns(columnNames_)->describing;
    const auto labelOf = [&](std::size_t record) {
        const auto& texts = data_.records[record].texts;
        return describing >= 0 && describing < static_cast<int>(texts.size()) ? texts[describing]
                                                                              : std::string();
    };
    std::vector<BoxGridView::CellView> cells;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            BoxGridView::CellView cell;
            cell.position = grids::positionText(grids::Cell{r, c}, grid);
            const std::vector<std::size_t>& there = map.at(grids::Cell{r, c});
            for (std::size_t record : there) {
                cell.tooltip += (cell.tooltip.empty() ? "" : "\n") +
                                data_.records[record].texts.front() + "  " + labelOf(record);
            }
            if (!there.empty()) {
                cell.state =
                    there.size() > 1 ? BoxGridView::State::Clash : BoxGridView::State::Taken;
                cell.key = data_.records[there.front()].texts.front();
                cell.label = labelOf(there.front());
                cell.color = BoxGridView::valueColor(cell.label);
            }
            cells.push_back(std::move(cell));
        }
    }
    view_->setGrid(grid.rows, grid.columns, rowNames(grid), columnNumbers(grid), std::move(cells));
    const std::string text =
        "Box " + rack_ + "/" + data_.box + ": " + grids::gridDescription(grid) + " (" +
        grids::sourceText(data_.grid.source) + "), " + std::to_string(map.usedPlaces()) + " of " +
        std::to_string(grid.places()) + " places used";
    gridText_->copy_label(literalLabel(text).c_str());
    gridText_->redraw();
}

void BoxMapWindow::fillOutsideList() {
    outsideList_->clear();
    outsideLines_.clear();
    if (!data_.read)
        return;
    std::vector<std::string> positions;
    for (const MapRecord& record : data_.records)
        positions.push_back(record.texts.size() > 3 ? record.texts[3] : std::string());
    const grids::BoxMap map(data_.grid.grid, positions);
    const auto addLine = [&](const std::string& prefix, std::size_t record) {
        outsideList_->add(
            (prefix + "\"" + positions[record] + "\"  " + data_.records[record].texts.front())
                .c_str());
        outsideLines_.push_back(record);
    };
    for (std::size_t record : map.outside())
        addLine("", record);
    for (const grids::Cell& cell : map.clashes())
        for (std::size_t record : map.at(cell))
            addLine("! ", record);
}

void BoxMapWindow::loadRecord(std::size_t record) {
    if (record >= data_.records.size())
        return;
    const MapRecord& chosen = data_.records[record];
    loadEditRow(chosen.texts, chosen.storedTimeOfDay);
    setStatus("The edit row holds the record " + chosen.texts.front() + ".");
}

void BoxMapWindow::fillEditRowWithPlace(const std::string& position) {
    newItem();
    SingleInput& edit = *appState.editTable;
    edit.setCell(0, 1, rack_);
    edit.setCell(0, 2, data_.box);
    edit.setCell(0, 3, position);
    edit.redraw();
    setStatus("The edit row holds the free place " + grids::placeKey(rack_, data_.box, position) +
              ": fill it in and press Update Item to store a record there.");
}

void BoxMapWindow::placeClicked(int row, int column) {
    if (!data_.read)
        return;
    const BoxGridView::CellView& cell = view_->cellAt(row, column);
    if (cell.position.empty())
        return;
    if (cell.state == BoxGridView::State::Free) {
        fillEditRowWithPlace(cell.position);
        return;
    }
    for (std::size_t i = 0; i < data_.records.size(); ++i)
        if (data_.records[i].texts.front() == cell.key) {
            loadRecord(i);
            return;
        }
}

void BoxMapWindow::markCell(const std::string& rack, const std::string& box, int row, int column) {
    view_->mark(row, column);
    const std::string position = grids::positionText(grids::Cell{row, column}, data_.grid.grid);
    setStatus("Next free place: " + grids::placeKey(rack, box, position));
}

void BoxMapWindow::nextFreeInBox() {
    if (!data_.read)
        return;
    std::vector<std::string> positions;
    for (const MapRecord& record : data_.records)
        positions.push_back(record.texts.size() > 3 ? record.texts[3] : std::string());
    const std::vector<grids::Cell> free = grids::BoxMap(data_.grid.grid, positions).freeCells(1);
    if (free.empty()) {
        view_->mark(-1, -1);
        setStatus("Box " + rack_ + "/" + data_.box + " has no free place.");
        return;
    }
    markCell(rack_, data_.box, free.front().row, free.front().column);
}

void BoxMapWindow::nextFreeInRack() {
    if (!data_.read)
        return;
    std::vector<grids::BoxPlaces> boxes;
    for (const RackBox& box : data_.boxes)
        boxes.push_back(grids::BoxPlaces{rack_, box.box, box.grid.grid, box.positions});
    const std::vector<grids::FreePlace> free = grids::freePlaces(boxes, 1);
    if (free.empty()) {
        view_->mark(-1, -1);
        setStatus("Rack " + rack_ + " has no free place in its boxes.");
        return;
    }
    if (!grids::sameName(free.front().box, data_.box))
        showBox(rack_, free.front().box);
    const auto cell = grids::cellOf(grids::readPosition(free.front().position), data_.grid.grid);
    if (cell)
        markCell(rack_, data_.box, cell->row, cell->column);
}

void BoxMapWindow::keepGridFor(bool wholeRack) {
    if (!data_.read)
        return;
    const std::string typed = trimmed(gridInput_->value());
    std::optional<grids::GridSetting> setting;
    if (!typed.empty()) {
        setting = grids::readGridSize(typed);
        if (!setting) {
            showError("\"" + typed + "\" is no grid: type rows x columns, for example 9x9.");
            return;
        }
        const int numbering = numberingChoice_->value();
        if (numbering == 1)
            setting->numbering = grids::Numbering::Letters;
        else if (numbering == 2)
            setting->numbering = grids::Numbering::Numbers;
        const std::string problem = grids::settingProblem(*setting);
        if (!problem.empty()) {
            showError("That grid cannot be kept: " + problem + ".");
            return;
        }
    }
    const std::string box = wholeRack ? std::string(grids::kWholeRack) : data_.box;
    if (const Alert failed = keepGrid(path_, rack_, box, setting)) {
        showError(*failed);
        return;
    }
    showBox(rack_, data_.box);
    const std::string what = wholeRack ? "rack " + rack_ : "box " + rack_ + "/" + data_.box;
    setStatus(setting ? "Kept the grid " + grids::gridSizeText(setting->rows, setting->columns) +
                            " for the " + what + "."
                      : "The " + what + " keeps no grid: its grid follows the positions in use.");
}

bool BoxMapWindow::moveAndShow(const grids::BoxName& from, const grids::BoxName& to) {
    MoveRequest request{path_, columnNames_, from, to};
    const MoveOutcome outcome = moveBox(request);
    if (outcome.alert) {
        showError(*outcome.alert);
        return false;
    }
    lastMove_ = std::make_pair(from, outcome.to);
    RackList list = readRacks(path_, columnNames_);
    if (!list.alert)
        racks_ = std::move(list.racks);
    showBox(outcome.to.rack, outcome.to.box);
    setStatus(outcome.report + ".");
    checkState(); // the listing shows the records at their new places
    return true;
}

void BoxMapWindow::moveShownBox() {
    if (!data_.read)
        return;
    std::string rack = trimmed(moveRackInput_->value());
    const std::string box = trimmed(moveBoxInput_->value());
    if (rack.empty())
        rack = rack_;
    if (box.empty()) {
        showError("Type the box to move this box to.");
        return;
    }
    const grids::BoxName from{rack_, data_.box};
    const grids::BoxName to{rack, box};
    useDialogIcon(stopIcon());
    const std::size_t count = data_.records.size();
    const std::string question = "Move the " + std::to_string(count) +
                                 (count == 1 ? " record" : " records") + " of box " +
                                 grids::boxText(from) + " to " + grids::boxText(to) +
                                 "?\nTheir keys change with their places.";
    if (askChoiceDialog(question, "Cancel", nullptr, "Move") != kAnswerThird)
        return;
    if (moveAndShow(from, to))
        moveBackButton_->activate();
}

void BoxMapWindow::moveBack() {
    if (!lastMove_)
        return;
    const auto [from, to] = *lastMove_;
    if (moveAndShow(to, from)) {
        lastMove_.reset();
        moveBackButton_->deactivate();
    }
}

void BoxMapWindow::rackChosen() {
    if (const auto rack = chosenMenuValue(*rackChoice_))
        showBox(*rack, "");
}

void BoxMapWindow::boxChosen() {
    if (const auto box = chosenMenuValue(*boxChoice_))
        showBox(rack_, *box);
}

void BoxMapWindow::tilePressed(Fl_Widget* tile) {
    for (std::size_t i = 0; i < tileButtons_.size(); ++i)
        if (tileButtons_[i] == tile) {
            const std::string box = tileBoxes_[i]; // the tiles are made anew by showBox
            showBox(rack_, box);
            return;
        }
}

void BoxMapWindow::outsideLineChosen() {
    const int line = outsideList_->value();
    if (line >= 1 && line <= static_cast<int>(outsideLines_.size()))
        loadRecord(outsideLines_[static_cast<std::size_t>(line - 1)]);
}

void BoxMapWindow::onRackChosen(Fl_Widget* /*widget*/, void* window) {
    auto* self = static_cast<BoxMapWindow*>(window);
    self->fenced([&] { self->rackChosen(); });
}

void BoxMapWindow::onBoxChosen(Fl_Widget* /*widget*/, void* window) {
    auto* self = static_cast<BoxMapWindow*>(window);
    self->fenced([&] { self->boxChosen(); });
}

void BoxMapWindow::onTile(Fl_Widget* tile, void* window) {
    auto* self = static_cast<BoxMapWindow*>(window);
    self->fenced([&] { self->tilePressed(tile); });
}

void BoxMapWindow::onOutsideLine(Fl_Widget* /*list*/, void* window) {
    auto* self = static_cast<BoxMapWindow*>(window);
    self->fenced([&] { self->outsideLineChosen(); });
}

void BoxMapWindow::onNextInBox(Fl_Widget* /*button*/, void* window) {
    auto* self = static_cast<BoxMapWindow*>(window);
    self->fenced([&] { self->nextFreeInBox(); });
}

void BoxMapWindow::onNextInRack(Fl_Widget* /*button*/, void* window) {
    auto* self = static_cast<BoxMapWindow*>(window);
    self->fenced([&] { self->nextFreeInRack(); });
}

void BoxMapWindow::onKeepForBox(Fl_Widget* /*button*/, void* window) {
    auto* self = static_cast<BoxMapWindow*>(window);
    self->fenced([&] { self->keepGridFor(false); });
}

void BoxMapWindow::onKeepForRack(Fl_Widget* /*button*/, void* window) {
    auto* self = static_cast<BoxMapWindow*>(window);
    self->fenced([&] { self->keepGridFor(true); });
}

void BoxMapWindow::onMove(Fl_Widget* /*button*/, void* window) {
    auto* self = static_cast<BoxMapWindow*>(window);
    self->fenced([&] { self->moveShownBox(); });
}

void BoxMapWindow::onMoveBack(Fl_Widget* /*button*/, void* window) {
    auto* self = static_cast<BoxMapWindow*>(window);
    self->fenced([&] { self->moveBack(); });
}

void BoxMapWindow::onRefresh(Fl_Widget* /*button*/, void* window) {
    auto* self = static_cast<BoxMapWindow*>(window);
    self->fenced([&] { self->refresh(); });
}

void showBoxMap() {
    showOnly<BoxMapWindow>(*appState.mainWindow).refresh();
}
