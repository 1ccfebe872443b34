// A window's preview is the PDF's drawing on another cairo surface: a page
// of labels drawn onto an image at screen scale, with the stock's outlines,
// still carries codes that dmtxread reads as the keys.
#include "Labels.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace rackbook::print;
using testsupport::TempFolder;

namespace {

std::string decoded(const std::string& png) {
    std::string out;
    FILE* pipe = popen(("dmtxread -n -N 2 '" + png + "'").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

TEST(Preview, ALabelPageDrawnOnAnImageCarriesTheKeysCodes) {
    const LabelJob job(
        findStock("a4-sheet-65"),
        {{"Lab's_\xC3\x9C_C3", "B. subtilis 168", "2024-03-05"}, {"7_B_A1", "E. coli K12", ""}});
    const double pixelsPerMillimetre = 8; // about 200 pixels an inch
    const double width = job.stock().pageWidth * pixelsPerMillimetre;
    const double height = 40 * pixelsPerMillimetre; // the first rows of the sheet
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width),
                                                    static_cast<int>(height)));
    CairoContext cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), pixelsPerMillimetre, pixelsPerMillimetre);
    job.drawPage(cr.get(), 0, true);
    ASSERT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
    TempFolder folder;
    const std::string png = folder.file("preview.png");
    ASSERT_EQ(cairo_surface_write_to_png(surface.get(), png.c_str()), CAIRO_STATUS_SUCCESS);
    const std::string codes = decoded(png);
    EXPECT_NE(codes.find("Lab's_\xC3\x9C_C3\n"), std::string::npos) << codes;
    EXPECT_NE(codes.find("7_B_A1\n"), std::string::npos) << codes;
}

} // namespace
