// The labels window with its real widgets on a real file: its choosers
// filled from the database, CUPS and the print library; a preview whose
// pixels on screen show the page; a box's labels written to a PDF file
// whose codes dmtxread reads back as the box's keys, an odd key included,
// and a file there replaced only when the user says so; the records
// selected in the list; a box sheet; a clear reason for what cannot be
// printed; no printer at all; and a private CUPS scheduler's default
// printer preselected, a job sent to it whose device receives the codes,
// and the reason of a printer that refuses.
#include "support/FreezerDatabase.h"
#include "support/ProgramFixture.h"

#include "GuiFixture.h"
#include "PrivateCups.h"

#include "app/ApplicationState.h"
#include "app/LabelsWindow.h"
#include "widgets/MyTable.h"

#include "Stock.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Input.H>

#include <cstdlib>
#include <unistd.h>

namespace {

using freezer::Record;
using testsupport::runShell;
using testsupport::shellQuoted;

const std::string kOddKey = "1_3_A1'\xC3\x9C";

const std::vector<Record> kRecords = {
    {"1_3_B2", "1", "3", "B2", "BL21", "2004-01-01 00:00:00"},
    {kOddKey, "1", "3", "A1", "K12", "2003-05-17 14:30:00"},
    {"1_3_door", "1", "3", "door", "DH5alpha", ""},
    {"1_10_A1", "1", "10", "A1", "K12", ""},
    {"2_5_C1", "2", "5", "C1", "TOP10", ""},
};

template <typename W> W* shown() {
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
        if (auto* found = dynamic_cast<W*>(w))
            return found;
    return nullptr;
}

// Chooses the item with text `text` in `choice` as a click on it does.
void choose(Fl_Choice& choice, const std::string& text) {
    const int item = choice.find_index(text.c_str());
    ASSERT_GE(item, 0) << text;
    choice.value(item);
    choice.do_callback();
}

// The codes on the pages of `pdf`, one label a page, rendered by pdftoppm
// and read by dmtxread.
std::vector<std::string> codesOf(const testsupport::TempFolder& folder, const std::string& pdf) {
    const std::string prefix = folder.file("page");
    const auto rendered =
        runShell("pdftoppm -r 600 -gray -png " + shellQuoted(pdf) + " " + shellQuoted(prefix));
    EXPECT_EQ(rendered.status, 0) << rendered.out;
    std::vector<std::string> codes;
    for (const std::string& name : folder.entries()) {
        if (name.rfind("page-", 0) != 0)
            continue;
        const auto read = runShell("dmtxread -n -N 1 " + shellQuoted(folder.file(name)));
        codes.push_back(read.out);
        std::remove(folder.file(name).c_str());
    }
    return codes;
}

std::vector<std::string> withNewlines(std::vector<std::string> keys) {
    for (std::string& key : keys)
        key += "\n";
    return keys;
}

class LabelsWindowTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // CUPS asked nowhere but where the test says: no printer unless a
        // test starts its own scheduler.
        ::setenv("CUPS_SERVER", folder.file("no-cups.sock").c_str(), 1);
        db = std::make_unique<freezer::Database>(freezer::Where::File, kRecords);
        openDatabase(db->location());
        ASSERT_EQ(messages, std::vector<std::string>{});
        takeStdout();
    }
    void TearDown() override {
        if (auto* window = shown<LabelsWindow>())
            window->close();
        Fl::check(); // the deferred deletion
        ::unsetenv("CUPS_SERVER");
        ProgramTest::TearDown();
    }

    LabelsWindow& openLabels() {
        showLabels();
        auto* window = shown<LabelsWindow>();
        if (window == nullptr)
            throw std::runtime_error("the labels window did not open");
        gui::settle(window);
        return *window;
    }

    void toPdf(LabelsWindow& window, const std::string& path) {
        choose(window.destinationChoice(), "PDF file");
        window.fileInput().value(path.c_str());
    }

    std::unique_ptr<freezer::Database> db;
};

TEST_F(LabelsWindowTest, ItsChoosersComeFromTheDatabaseThePresetsAndCupsAndThePreviewShowsAPage) {
    LabelsWindow& window = openLabels();
    EXPECT_EQ(menuItems(window.sourceChoice()),
              (std::vector<std::string>{"Records selected in the list", "Every record listed",
                                        "A box", "A whole rack", "Keys typed in"}));
    EXPECT_EQ(window.sourceChoice().value(), 2); // nothing selected: a box
    EXPECT_EQ(menuItems(window.rackChoice()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(menuItems(window.boxChoice()), (std::vector<std::string>{"3", "10"}));
    EXPECT_EQ(menuItems(window.kindChoice()), (std::vector<std::string>{"Labels", "Box sheets"}));
    const auto& stocks = rackbook::print::labelStocks();
    ASSERT_EQ(window.stockChoice().size() - 1, static_cast<int>(stocks.size()));
    EXPECT_EQ(menuItems(window.stockChoice()).front(),
              stocks.front().name + " - " + stocks.front().description);
    // No printer: the PDF file is all there is, and the window says why.
    EXPECT_EQ(menuItems(window.destinationChoice()), std::vector<std::string>{"PDF file"});
    EXPECT_NE(std::string(window.printerNote().label()).find("No printer"), std::string::npos);
    EXPECT_TRUE(window.fileInput().active());

    // Box 1/3 on the first preset: three labels, one a page.
    EXPECT_EQ(window.pages(), 3);
    EXPECT_EQ(window.statusText(), "Print: 3 labels on 3 pages of " + stocks.front().name + ".");
    const PagePicture& picture = window.picture();
    ASSERT_GT(picture.width, 0);
    const Fl_Box& box = window.previewBox();
    EXPECT_LE(picture.width, box.w());
    EXPECT_LE(picture.height, box.h());
    window.redraw();
    gui::settle(&window);
    const gui::Pixels pixels(&window, {box.x() + 2, box.y() + 2, box.w() - 4, box.h() - 4});
    EXPECT_GT(pixels.darkCount(), 100); // the code's modules and the text
    const auto centre = pixels.rgb(box.x() + box.w() / 2, box.y() + 3);
    EXPECT_NE(centre, (std::array<unsigned char, 3>{255, 255, 255})); // the frame, not the page

    // The next page is another label.
    window.showPage(1);
    window.redraw();
    gui::settle(&window);
    EXPECT_EQ(window.shownPage(), 1);
    const gui::Pixels second(&window, {box.x() + 2, box.y() + 2, box.w() - 4, box.h() - 4});
    EXPECT_FALSE(pixels.samePicture(second));
}

TEST_F(LabelsWindowTest,
       ABoxsLabelsGoToAPdfWhoseCodesAreItsKeysAndAFileThereIsReplacedOnlyIfAsked) {
    LabelsWindow& window = openLabels();
    const std::string pdf = folder.file("box 3.pdf");
    toPdf(window, pdf);
    window.printChosen();
    EXPECT_EQ(window.statusText(), "Wrote 3 labels on 3 pages of cryo-roll-25x13 to " + pdf + ".");
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_TRUE(questions.empty());
    // Grid order, row by row, then the place outside the grid.
    EXPECT_EQ(codesOf(folder, pdf), withNewlines({kOddKey, "1_3_B2", "1_3_door"}));

    // Again onto the same file: asked first; Cancel keeps it as it was.
    const std::string before = testsupport::readFile(pdf);
    choose(window.boxChoice(), "10");
    answer = 0;
    window.printChosen();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(pdf + " already exists"), std::string::npos) << questions[0];
    EXPECT_EQ(window.statusText(), "Nothing written: " + pdf + " stays as it was.");
    EXPECT_EQ(testsupport::readFile(pdf), before);
    answer = 2; // Replace
    window.printChosen();
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(codesOf(folder, pdf), withNewlines({"1_10_A1"}));
}

TEST_F(LabelsWindowTest, TheRecordsSelectedInTheListAndABoxSheetArePrinted) {
    MyTable& table = *appState.mainTable;
    for (int r = 0; r < table.dataRowCount(); ++r)
        if (table.row(r).text(0) == "1_3_B2")
            table.select_row(r, 1);
    LabelsWindow& window = openLabels();
    EXPECT_EQ(window.sourceChoice().value(), 0); // the selection is preselected
    const std::string labels = folder.file("selected.pdf");
    toPdf(window, labels);
    window.printChosen();
    EXPECT_EQ(codesOf(folder, labels), withNewlines({"1_3_B2"}));

    choose(window.sourceChoice(), "A box");
    choose(window.kindChoice(), "Box sheets");
    EXPECT_FALSE(window.stockChoice().active());
    const std::string sheet = folder.file("sheet.pdf");
    window.fileInput().value(sheet.c_str());
    window.printChosen();
    EXPECT_EQ(window.statusText(), "Wrote the sheet of box 1/3 to " + sheet + ".");
    const std::string text = runShell("pdftotext " + shellQuoted(sheet) + " -").out;
    for (const std::string& expected : {kOddKey, std::string("1_3_B2"), std::string("1_3_door"),
                                        std::string("BL21"), std::string("\nI\n")})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

TEST_F(LabelsWindowTest, WhatCannotBePrintedIsSaidAndNothingIsWritten) {
    struct Case {
        const char* source;
        const char* kind;
        const char* keys;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"Records selected in the list", "Labels", "",
         "No record is selected in the list: select one, or choose a box, a rack or keys."},
        {"Keys typed in", "Labels", "", "Type the keys to print, one a line."},
        {"Keys typed in", "Labels", "1_3_B2\nnone here\n",
         "No record holds the key \"none here\": correct or remove it."},
        {"Keys typed in", "Box sheets", "1_3_B2",
         "A box sheet is printed for a box or a whole rack: choose one of them under Print."},
    };
    LabelsWindow& window = openLabels();
    const std::string pdf = folder.file("refused.pdf");
    toPdf(window, pdf);
    for (const Case& c : cases) {
        window.keysInput().value(c.keys);
        choose(window.kindChoice(), c.kind);
        choose(window.sourceChoice(), c.source);
        EXPECT_EQ(window.statusText(), c.status) << c.source << " " << c.keys;
        EXPECT_EQ(window.pages(), 0);
        window.printChosen();
        EXPECT_EQ(window.statusText(), c.status);
        EXPECT_NE(::access(pdf.c_str(), F_OK), 0) << c.status;
    }
    // Keys typed in, found: in the order typed.
    window.keysInput().value("1_10_A1\n2_5_C1");
    choose(window.kindChoice(), "Labels");
    choose(window.sourceChoice(), "Keys typed in");
    EXPECT_EQ(window.pages(), 2);
    window.printChosen();
    EXPECT_EQ(codesOf(folder, pdf), withNewlines({"1_10_A1", "2_5_C1"}));
}

TEST_F(LabelsWindowTest, WithoutADatabaseItSaysToOpenOneAndRaisesNoAlert) {
    appState.pathInput->value("");
    appState.columnNames.assign(25, "");
    LabelsWindow& window = openLabels();
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(window.rackChoice().size(), 0);
    EXPECT_EQ(window.statusText(),
              "Open a database with a key and three place columns to print its labels.");
    window.printChosen();
    EXPECT_EQ(window.pages(), 0);
    EXPECT_EQ(messages, std::vector<std::string>{});
}

TEST_F(LabelsWindowTest, PrintSendsAJobToTheDefaultPrinterPreselectedAndSaysItsId) {
    testsupport::PrivateCups cups(testsupport::Printers::TwoLabelsDefault);
    ASSERT_TRUE(cups.answers()) << cups.log();
    ::setenv("CUPS_SERVER", cups.socket().c_str(), 1);
    LabelsWindow& window = openLabels();
    ASSERT_EQ(window.printers().size(), 2u);
    EXPECT_EQ(
        menuItems(window.destinationChoice()),
        (std::vector<std::string>{"dots - Dot printer of the test",
                                  "labels - Label printer of the test (default)", "PDF file"}));
    EXPECT_EQ(window.destinationChoice().value(), 1);
    EXPECT_EQ(std::string(window.printerNote().label()), "");
    EXPECT_FALSE(window.fileInput().active());
    window.printChosen();
    const std::string sent = "Sent 3 labels on 3 pages of cryo-roll-25x13 to the printer labels "
                             "as job ";
    EXPECT_EQ(window.statusText().rfind(sent, 0), 0u) << window.statusText() << cups.log();
    ASSERT_TRUE(cups.jobWritten()) << cups.log();
    EXPECT_EQ(codesOf(folder, cups.output()), withNewlines({kOddKey, "1_3_B2", "1_3_door"}));
    EXPECT_EQ(messages, std::vector<std::string>{});

    // A printer that refuses: CUPS's reason, in the status line and an alert.
    choose(window.destinationChoice(), "dots - Dot printer of the test");
    window.printChosen();
    EXPECT_EQ(window.statusText().rfind("Not printed: ", 0), 0u) << window.statusText();
    EXPECT_NE(window.statusText().find("dots"), std::string::npos) << window.statusText();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], window.statusText());
}

} // namespace
