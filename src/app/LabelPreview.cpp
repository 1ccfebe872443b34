// The preview's picture: a cairo image surface of the page, turned into the
// RGB bytes the toolkit takes.
#include "app/LabelPreview.h"

#include "Cairo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Cairo's RGB24 pixel, one native 32-bit word 0x00RRGGBB, as three bytes.
void copyPixels(cairo_surface_t* surface, PagePicture& picture) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    unsigned char* out = picture.rgb.data();
    for (int y = 0; y < picture.height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < picture.width; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
            *out++ = static_cast<unsigned char>(pixel >> 16);
            *out++ = static_cast<unsigned char>(pixel >> 8);
            *out++ = static_cast<unsigned char>(pixel);
        }
    }
}

} // namespace

PagePicture drawPagePicture(double pageWidth, double pageHeight, int roomWidth, int roomHeight,
                            const std::function<void(cairo_t* cr)>& draw) {
    PagePicture picture;
    if (pageWidth <= 0 || pageHeight <= 0 || roomWidth <= 0 || roomHeight <= 0)
        return picture;
    const double scale = std::min(roomWidth / pageWidth, roomHeight / pageHeight);
    picture.width = std::max(1, static_cast<int>(pageWidth * scale));
    picture.height = std::max(1, static_cast<int>(pageHeight * scale));
    const rackbook::print::CairoSurface surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height));
    const rackbook::print::CairoContext cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), scale, scale);
    draw(cr.get());
    copyPixels(surface.get(), picture);
    return picture;
}
