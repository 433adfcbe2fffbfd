// Pictures in tests: cameras to draw them with, and a PNG decoded into its pixels.
#pragma once

#include "Picture.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport
{

// A camera on the -Z side looking along +Z at the origin.
inline host::PictureOptions FrontCamera(Int32 width, Int32 height)
{
    host::PictureOptions options;
    options.width = width;
    options.height = height;
    options.hasCamera = true;
    options.camera.matrix = MatrixMove({0, 0, -300});
    return options;
}

// The same camera, parallel, one unit a pixel: global (x, y) shows at pixel position
// (width / 2 + x, height / 2 - y).
inline host::PictureOptions PixelCamera(Int32 width, Int32 height)
{
    host::PictureOptions options = FrontCamera(width, height);
    options.camera.projection.projection = host::Projection::PARALLEL;
    options.camera.projection.parallelWidth = width;
    return options;
}

// A decoded PNG: 0xRRGGBB per pixel, row by row.
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;

    std::uint32_t At(int x, int y) const { return rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    static int R(std::uint32_t c) { return int((c >> 16) & 0xff); }
    static int G(std::uint32_t c) { return int((c >> 8) & 0xff); }
    static int B(std::uint32_t c) { return int(c & 0xff); }
};

inline Pixels Decode(const std::string& png)
{
    struct Reader
    {
        const std::string& data;
        std::size_t at = 0;
    } reader{png};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* out, unsigned int length)
        {
            auto* r = static_cast<Reader*>(closure);
            if (r->at + length > r->data.size())
                return CAIRO_STATUS_READ_ERROR;
            std::memcpy(out, r->data.data() + r->at, length);
            r->at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    Pixels pixels;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
    {
        pixels.width = cairo_image_surface_get_width(surface);
        pixels.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                std::uint32_t word;
                std::memcpy(&word, data + std::size_t(y) * std::size_t(stride) + 4 * std::size_t(x), 4);
                pixels.rgb.push_back(word & 0xffffffu);
            }
    }
    cairo_surface_destroy(surface);
    return pixels;
}

} // namespace testsupport
