// PDF files are written whole or not at all: the pages appear under the
// target's name only at the end; a failure (a missing folder, a drawing
// that fails) leaves the target as it was and nothing else behind.
#include "PdfFile.h"
#include "PrintError.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace rackbook::print;
using testsupport::TempFolder;

namespace {

// Shifts the filled 20 by 20 square one unit right per page index, so each page's drawing differs
// from the others.
void square(cairo_t* cr, int page) {
    cairo_rectangle(cr, 10 + page, 10, 20, 20);
    cairo_fill(cr);
}

// The folder must end up holding labels.pdf alone, so nothing written along the way is left beside
// it; the page tree must count three pages, and the file must run from the PDF header to the
// end-of-file marker.
TEST(PdfFile, PagesAppearUnderTheTargetsNameWhole) {
    TempFolder folder;
    const std::string path = folder.file("labels.pdf");
    writePdf(path, 50, 25, 3, square);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"labels.pdf"});
    const std::string pdf = testsupport::readFile(path);
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/Count 3"), std::string::npos);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

TEST(PdfFile, AnExistingFileIsRefusedUnlessReplacingWasAskedFor) {
    TempFolder folder;
    const std::string path = folder.file("labels.pdf");
    testsupport::writeFile(path, "the old labels");
    // By default an existing file is refused with a message naming the path, and its contents stay
    // untouched; only Existing::Replace overwrites it, in place, under the same name.
    try {
        writePdf(path, 50, 25, 1, square);
        FAIL() << "overwrote " << path;
    } catch (const PrintError& e) {
        EXPECT_EQ(std::string(e.what()),
                  path + ": already exists; it is left as it is (choose a new name)");
    }
    EXPECT_EQ(testsupport::readFile(path), "the old labels");
    writePdf(path, 50, 25, 1, square, Existing::Replace);
    EXPECT_EQ(testsupport::readFile(path).rfind("%PDF-", 0), 0u);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"labels.pdf"});
}

TEST(PdfFile, AFailureLeavesTheTargetAsItWasAndNothingBehind) {
    TempFolder folder;
    const std::string path = folder.file("labels.pdf");
    testsupport::writeFile(path, "the old labels");
    // Page indexes start at 0, so the throw comes after the first page was drawn; even with
    // Replace the old contents and the single entry must survive.
    EXPECT_THROW(writePdf(
                     path, 50, 25, 2,
                     [](cairo_t* cr, int page) {
                         if (page == 1)
                             throw PrintError("the second page failed");
                         square(cr, page);
                     },
                     Existing::Replace),
                 PrintError);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"labels.pdf"});
    EXPECT_EQ(testsupport::readFile(path), "the old labels");

    // The folder "gone" does not exist; the error starts with "cannot write <path>: " followed by
    // a reason, and nothing is created in the folder.
    const std::string missing = folder.file("gone/labels.pdf");
    try {
        writePdf(missing, 50, 25, 1, square);
        FAIL() << "wrote into a missing folder";
    } catch (const PrintError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write " + missing + ": "), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"labels.pdf"});
}

} // namespace
