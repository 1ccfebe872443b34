// Text set with cairo; see Cairo.h.
#include "Cairo.h"

namespace rackbook::print {

namespace {

// "sans-serif" is a generic family name, which cairo's font backend resolves to an installed face.
constexpr char kFontFamily[] = "sans-serif";

void selectFont(cairo_t* cr, Weight weight, double size) {
    cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           weight == Weight::Bold ? CAIRO_FONT_WEIGHT_BOLD
                                                  : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

} // namespace

Measure cairoMeasure(cairo_t* cr, Weight weight) {
    // The closure keeps `cr`, so that context must outlive the returned measure. The width is
    // x_advance, the pen's movement, so trailing spaces count.
    return [cr, weight](std::string_view text, double size) {
        cairo_save(cr);
        selectFont(cr, weight, size);
        cairo_text_extents_t extents;
        // cairo_text_extents needs a NUL-terminated string, which a string_view does not promise,
        // hence the copy.
        const std::string drawn(text);
        cairo_text_extents(cr, drawn.c_str(), &extents);
        cairo_restore(cr);
        return extents.x_advance;
    };
}

FittedText drawFitted(cairo_t* cr, const std::string& text, const Box& box, double largestSize,
                      double leastSize, Weight weight, bool centred) {
    const std::string drawable = drawableText(text);
    FittedText fitted = fitText(drawable, FitBox{box.width, box.height, largestSize, leastSize},
                                cairoMeasure(cr, weight));
    // When nothing could be fitted, nothing is drawn and the empty result is returned.
    if (fitted.lines.empty())
        return fitted;
    cairo_save(cr);
    selectFont(cr, weight, fitted.size);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const double step = fitted.size * kLineSpacing;
    const double block = step * static_cast<double>(fitted.lines.size());
    // The lines form a block of step-high rows centred down the box. Within its row, each line's
    // em of fitted.size is centred, and the font's ascent moves down from that em's top to the
    // baseline.
    double baseline = box.y + (box.height - block) / 2 + (step - fitted.size) / 2 + font.ascent;
    for (const std::string& line : fitted.lines) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, line.c_str(), &extents);
        // The advance width measured at the fitted size is used to centre each line, the same
        // width the fitting measured.
        const double x = centred ? box.x + (box.width - extents.x_advance) / 2 : box.x;
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, line.c_str());
        baseline += step;
    }
    cairo_restore(cr);
    return fitted;
}

} // namespace rackbook::print
