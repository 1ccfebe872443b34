// Labels with the real program and real X events: the Labels button opens
// the window, a box is chosen in it with the mouse and the keyboard, a PDF
// file's path is typed and Print writes it; the codes on its pages, read by
// dmtxread, are the keys of that box in grid order.  CUPS is pointed at a
// socket where no scheduler answers, so the window offers the PDF file and
// says that there is no printer.
#include "Session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace session;

// In the labels window: the box chooser, the PDF file's field and Print.
const Spot kBoxChoice{210, 92};
const Spot kPdfField{170, 347};
const Spot kPrint{730, 580};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        out.push_back(text.substr(from, end - from));
    return out;
}

class Labels : public SessionTest {};

TEST_F(Labels, ABoxChosenInTheLabelsWindowIsWrittenToAPdfWhoseCodesAreItsKeys) {
    // The demo's 90 records fill box 1 of rack 1 and part of box 2.
    const std::string database = makeDemo("stock.mdb", 90, 7);
    std::vector<std::string> boxTwo;
    for (const auto& record : readTable(database).records)
        if (record[1] == "1" && record[2] == "2")
            boxTwo.push_back(record[3] + " " + record[0]);
    ASSERT_FALSE(boxTwo.empty()) << "the demo has no box 1/2";
    std::sort(boxTwo.begin(), boxTwo.end()); // grid order: A1 .. A9, B1 ..
    std::vector<std::string> expected;
    expected.reserve(boxTwo.size());
    for (const std::string& line : boxTwo)
        expected.push_back(line.substr(line.find(' ') + 1));

    ::setenv("CUPS_SERVER", (folder + "/no-cups.sock").c_str(), 1); // the program inherits it
    ProgramRun program(RACKBOOK_BINARY, folder, {database});
    ::unsetenv("CUPS_SERVER");
    const std::string main = desktop::waitForWindowTitled("^Rackbook, ver 1\\.12", 20);
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(
        desktop::waitFor([&] { return !program.statements().empty() && program.idle(); }, 15));

    step("open the labels window");
    clickAt(main, kLabels);
    const std::string window = desktop::waitForWindowTitled("^Labels$", 10);
    ASSERT_FALSE(window.empty()) << "the labels window did not open";
    desktop::focus(window);
    usleep(300 * 1000);
    shoot(window, "labels-box-1");

    step("choose box 2");
    clickAt(window, kBoxChoice); // the menu opens on box 1
    usleep(300 * 1000);
    desktop::keys("Down");
    desktop::keys("Return");
    usleep(500 * 1000);

    step("write the PDF");
    const std::string pdf = folder + "/box 1-2.pdf";
    clickAt(window, kPdfField);
    desktop::type(pdf);
    shoot(window, "labels-box-2");
    clickAt(window, kPrint);
    ASSERT_TRUE(desktop::waitFor([&] { return ::access(pdf.c_str(), F_OK) == 0; }, 15))
        << "no PDF was written";
    usleep(300 * 1000);
    shoot(window, "labels-written");

    step("read its codes back");
    const std::string prefix = folder + "/page";
    desktop::capture("pdftoppm -r 600 -gray -png '" + pdf + "' '" + prefix + "'");
    std::vector<std::string> codes;
    for (const std::string& name : folderEntries(folder))
        if (name.rfind("page-", 0) == 0)
            for (const std::string& code :
                 lines(desktop::capture("dmtxread -n -N 1 '" + folder + "/" + name + "'")))
                codes.push_back(code);
    EXPECT_EQ(codes, expected);
}

} // namespace
