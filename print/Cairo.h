// Owning handles for cairo's objects, and text set with cairo: the measure
// that fitText uses and the drawing of fitted lines.  Every drawing of this
// library works in millimetres, the page's top left corner at the origin.
#pragma once

#include "TextFit.h"

#include <cairo.h>

#include <memory>
#include <string>

namespace rackbook::print {

struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoContext = std::unique_ptr<cairo_t, CairoDeleter>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoDeleter>;

constexpr double kPointsPerMillimetre = 72.0 / 25.4;

enum class Weight { Normal, Bold };

// A rectangle in millimetres.
struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Cairo's width of `text` in the label font at `size` mm (the context's
// state is left as it was).
Measure cairoMeasure(cairo_t* cr, Weight weight);

// Fits `text` into `box` and draws it there, its lines centred across the
// box when `centred`, else from its left edge, the block centred down it.
// Returns what was drawn.
FittedText drawFitted(cairo_t* cr, const std::string& text, const Box& box, double largestSize,
                      double leastSize, Weight weight, bool centred);

} // namespace rackbook::print
