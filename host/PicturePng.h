// PNG files of the picture, written with libpng at a fast setting: the pictures are line art on
// white, which compresses well at the lowest levels, and encoding at the default level costs more
// than drawing a million polygons.
#pragma once

#include "sdk/types.h"

#include <cstdint>
#include <string>

namespace host
{

// The pixels EncodePng reads, in rows of stride bytes.
enum class PngPixels
{
    GREY, // one byte per pixel, written as a greyscale PNG
    RGB,  // xRGB words (cairo's RGB24 and ARGB32 layouts, alpha ignored), written as an RGB PNG
    ARGB, // premultiplied ARGB words (cairo's ARGB32), written as an RGBA PNG as cairo writes it
};

// Encodes width x height pixels as a PNG into out (replacing it). False when libpng fails
// otherwise (out is then empty); std::bad_alloc when memory runs out, also inside libpng.
bool EncodePng(const std::uint8_t* pixels, Int32 width, Int32 height, Int32 stride, PngPixels kind,
               std::string& out);

} // namespace host
