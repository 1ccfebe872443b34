// The box map, opened by the Boxes button: the boxes of a rack as tiles
// ("n of N places used"), the grid of one box with what is at each place,
// the records whose position lies outside the grid, the next free place in
// the box or the rack, the grid a box or rack keeps, and the move of a whole
// box.  A click on a taken place loads its record into the edit row as a
// click in the result table does; a click on a free place empties the edit
// row as New Item does and fills its three place columns, so that Update
// Item stores a new record there.
//
// It is a floating secondary window opened on demand, at the top of the main
// window: the main window's edit row and buttons stay in sight and usable
// below it.  Its data steps are in boxes/ (BoxMapData, KeptGrids,
// MoveBox); it reads the database named in the Path field and the column
// names of the open database when it is shown and at each of its actions.
#pragma once

#include "app/SecondaryWindow.h"
#include "boxes/BoxMapData.h"

#include "BoxMove.h"

#include <optional>
#include <string>
#include <vector>

class BoxGridView;
class Fl_Box;
class Fl_Button;
class Fl_Choice;
class Fl_Hold_Browser;
class Fl_Input;
class Fl_Scroll;
class Fl_Widget;

class BoxMapWindow : public SecondaryWindow {
public:
    BoxMapWindow();

    // Reads the racks again and shows the box of the record in the edit
    // row, or else the box shown before, or else the first box of the first
    // rack.
    void refresh();
    // Shows box `box` of rack `rack` (empty: the rack's first box).
    void showBox(const std::string& rack, const std::string& box);

    // What a click on place (row, column) of the grid does.
    void placeClicked(int row, int column);
    // "Next free place" in the box shown, or in its whole rack.
    void nextFreeInBox();
    void nextFreeInRack();
    // Keeps the grid typed in the grid field for the box shown, or for its
    // rack (an empty field: the setting is removed).
    void keepGridFor(bool wholeRack);
    // Moves the box shown to the rack and box typed, after asking; then
    // offers Move back.
    void moveShownBox();
    void moveBack();

    // For the tests: the widgets and what is shown.
    BoxGridView& gridView() { return *view_; }
    Fl_Choice& rackChoice() { return *rackChoice_; }
    Fl_Choice& boxChoice() { return *boxChoice_; }
    // The tiles of the rack's boxes, in natural order.
    const std::vector<Fl_Button*>& tileButtons() const { return tileButtons_; }
    Fl_Hold_Browser& outsideList() { return *outsideList_; }
    Fl_Input& gridInput() { return *gridInput_; }
    Fl_Choice& numberingChoice() { return *numberingChoice_; }
    Fl_Input& moveRackInput() { return *moveRackInput_; }
    Fl_Input& moveBoxInput() { return *moveBoxInput_; }
    Fl_Button& moveBackButton() { return *moveBackButton_; }
    std::string gridText() const;
    const std::string& shownRack() const { return rack_; }
    const std::string& shownBox() const { return data_.box; }

private:
    void buildChoosers();
    void buildGridSetting();
    void buildMove();
    void fillRackChoice();
    void fillBoxChoice();
    void fillTiles();
    void fillGrid();
    void fillOutsideList();
    void markCell(const std::string& rack, const std::string& box, int row, int column);
    void loadRecord(std::size_t record);
    void fillEditRowWithPlace(const std::string& position);
    bool moveAndShow(const rackbook::grids::BoxName& from, const rackbook::grids::BoxName& to);
    void rackChosen();
    void boxChosen();
    void tilePressed(Fl_Widget* tile);
    void outsideLineChosen();

    static void onRackChosen(Fl_Widget* widget, void* window);
    static void onBoxChosen(Fl_Widget* widget, void* window);
    static void onTile(Fl_Widget* tile, void* window);
    static void onOutsideLine(Fl_Widget* list, void* window);
    static void onNextInBox(Fl_Widget* button, void* window);
    static void onNextInRack(Fl_Widget* button, void* window);
    static void onKeepForBox(Fl_Widget* button, void* window);
    static void onKeepForRack(Fl_Widget* button, void* window);
    static void onMove(Fl_Widget* button, void* window);
    static void onMoveBack(Fl_Widget* button, void* window);
    static void onRefresh(Fl_Widget* button, void* window);

    Fl_Choice* rackChoice_ = nullptr;
    Fl_Choice* boxChoice_ = nullptr;
    Fl_Box* gridText_ = nullptr;
    Fl_Scroll* tiles_ = nullptr;
    BoxGridView* view_ = nullptr;
    Fl_Hold_Browser* outsideList_ = nullptr;
    Fl_Input* gridInput_ = nullptr;
    Fl_Choice* numberingChoice_ = nullptr;
    Fl_Input* moveRackInput_ = nullptr;
    Fl_Input* moveBoxInput_ = nullptr;
    Fl_Button* moveBackButton_ = nullptr;

    std::string path_;
    std::vector<std::string> columnNames_;
    std::vector<std::string> racks_;
    std::string rack_;
    BoxMapData data_;
    std::vector<std::size_t> outsideLines_; // record shown on each line of the list
    std::vector<Fl_Button*> tileButtons_;   // the tiles, children of tiles_
    std::vector<std::string> tileBoxes_;    // the box of each tile
    // The last move, for Move back: as it was asked and as it was written.
    std::optional<std::pair<rackbook::grids::BoxName, rackbook::grids::BoxName>> lastMove_;
};

// The Boxes button: shows the box map (the one already open, raised and
// read again), over the main window.
void showBoxMap();
