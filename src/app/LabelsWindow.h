// The labels window, opened by the Labels button: what to print (the
// records selected in the result list, every record listed, a box, a whole
// rack, or keys typed in), labels on a label stock or the sheets of boxes,
// and where (a CUPS printer, the default one preselected, or a PDF file); a
// preview of each page drawn by the same cairo code as the paper; Print
// sends the PDF to the printer as a job and says its id or CUPS's reason,
// or writes the PDF file whole, asking before it replaces a file.
//
// A floating secondary window opened on demand.  It reads the database
// named in the Path field and the column names of the open database when
// it is shown and at each of its actions; its data step is in boxes/
// (LabelData), its drawing in the print library (app/LabelsContent).
#pragma once

#include "app/LabelPreview.h"
#include "app/LabelsContent.h"
#include "app/SecondaryWindow.h"
#include "app/ShowLabels.h"

#include "Printers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Fl_Box;
class Fl_Button;
class Fl_Choice;
class Fl_Input;
class Fl_Multiline_Input;
class Fl_RGB_Image;
class Fl_Widget;

class LabelsWindow : public SecondaryWindow {
public:
    // The items of "Print:", in their order.
    enum class Source { Selected, Listed, Box, Rack, Keys };
    // The items of "As:".
    enum class Kind { Labels, BoxSheets };

    LabelsWindow();
    ~LabelsWindow() override;
    LabelsWindow(const LabelsWindow&) = delete;
    LabelsWindow& operator=(const LabelsWindow&) = delete;

    // Reads the database's racks and CUPS's printers again, chooses the
    // selected records when the list has a selection (else a box), and
    // draws the preview.
    void refresh();
    // Reads what is chosen and draws the preview of its first page; the
    // status line says what would be printed or why nothing can be.
    void preview();
    // Shows page `page` (from 0) of what is read.
    void showPage(int page);
    // Print: sends the PDF to the chosen printer, or writes the PDF file.
    void printChosen();

    // For the tests: the widgets and what is shown.
    Fl_Choice& sourceChoice() { return *source_; }
    Fl_Choice& rackChoice() { return *rack_; }
    Fl_Choice& boxChoice() { return *box_; }
    Fl_Multiline_Input& keysInput() { return *keys_; }
    Fl_Choice& kindChoice() { return *kind_; }
    Fl_Choice& stockChoice() { return *stock_; }
    Fl_Choice& destinationChoice() { return *destination_; }
    Fl_Input& fileInput() { return *file_; }
    Fl_Box& printerNote() { return *printerNote_; }
    Fl_Box& previewBox() { return *previewBox_; }
    const PagePicture& picture() const { return picture_; }
    int pages() const { return content_ ? content_->pages() : 0; }
    int shownPage() const { return page_; }
    // The printers offered, in the order of the destination choice (the PDF
    // file comes after them).
    const std::vector<rackbook::print::Destination>& printers() const { return printers_; }

private:
    void buildChoosers();
    void buildDestination();
    void buildPreview();
    void fillRacks();
    void fillBoxes();
    void fillPrinters();
    void enableForSource();
    Source source() const;
    Kind kind() const;
    // What is chosen, read through the data step; throws PrintError with
    // the reason when there is nothing to print.
    LabelsContent readContent();
    std::vector<LabelLine> readLines();
    std::vector<BoxSheetRead> readSheets();
    std::vector<std::vector<std::string>> tableRecords(bool selectedOnly) const;
    std::vector<std::string> typedKeys() const;
    void clearPreview();
    void choosePdfFile();
    void writeChosenPdf(const LabelsContent& content);
    void sendToPrinter(const LabelsContent& content, const rackbook::print::Destination& printer);

    static void onSourceChosen(Fl_Widget* widget, void* window);
    static void onRackChosen(Fl_Widget* widget, void* window);
    static void onChanged(Fl_Widget* widget, void* window);
    static void onPreview(Fl_Widget* button, void* window);
    static void onPrevious(Fl_Widget* button, void* window);
    static void onNext(Fl_Widget* button, void* window);
    static void onChooseFile(Fl_Widget* button, void* window);
    static void onPrint(Fl_Widget* button, void* window);
    static void onClose(Fl_Widget* button, void* window);

    Fl_Choice* source_ = nullptr;
    Fl_Choice* rack_ = nullptr;
    Fl_Choice* box_ = nullptr;
    Fl_Multiline_Input* keys_ = nullptr;
    Fl_Choice* kind_ = nullptr;
    Fl_Choice* stock_ = nullptr;
    Fl_Choice* destination_ = nullptr;
    Fl_Input* file_ = nullptr;
    Fl_Button* chooseFile_ = nullptr;
    Fl_Box* printerNote_ = nullptr;
    Fl_Box* previewBox_ = nullptr;
    Fl_Box* pageText_ = nullptr;

    std::string path_;
    std::vector<std::string> columnNames_;
    std::vector<std::string> racks_;
    std::vector<rackbook::print::Destination> printers_;
    std::optional<LabelsContent> content_;
    int page_ = 0;
    PagePicture picture_;
    std::unique_ptr<Fl_RGB_Image> image_;
};
