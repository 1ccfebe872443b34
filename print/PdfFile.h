// Writing a PDF file whole or not at all: the pages go into a temporary file
// beside the target, which takes the target's name only when every page is
// written and the file is safely on disk.  A failure leaves the target as it
// was and no temporary file behind.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

namespace rackbook::print {

// Draws page `page` (from 0) in millimetres, the page's top left at the origin.
using PageDrawer = std::function<void(cairo_t* cr, int page)>;

// What becomes of a file already at the target's path.
enum class Existing {
    Refuse,  // it stays as it is, and the PDF is not written
    Replace, // the new PDF takes its place at the end (a user said so)
};

// Writes `pages` pages of `width` x `height` mm to `path`.  Throws
// PrintError naming the file and the reason (a missing or unwritable
// folder, a full disk, cairo's failure, a file there that is refused).
void writePdf(const std::string& path, double width, double height, int pages,
              const PageDrawer& draw, Existing existing = Existing::Refuse);

} // namespace rackbook::print
