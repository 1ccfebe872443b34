// The picture of a printed page for the labels window's preview: the page
// drawn by the same cairo code that writes the PDF, onto an image surface
// scaled to fit the room the window gives it, as RGB bytes that the
// toolkit shows (Fl_RGB_Image).
#pragma once

#include <cairo.h>

#include <functional>
#include <vector>

struct PagePicture {
    int width = 0;                  // pixels
    int height = 0;                 // pixels
    std::vector<unsigned char> rgb; // width * height * 3 bytes, row by row
};

// Draws a page of `pageWidth` x `pageHeight` mm with `draw` (which works in
// millimetres from the page's top left corner) on white, as large as fits
// into `roomWidth` x `roomHeight` pixels with its proportions kept.  An
// empty picture when the page or the room has no size.
PagePicture drawPagePicture(double pageWidth, double pageHeight, int roomWidth, int roomHeight,
                            const std::function<void(cairo_t* cr)>& draw);
