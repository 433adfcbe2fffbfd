// Raster layers of a picture: anti-aliased lines drawn straight into pixel buffers, for content
// too dense to keep as vectors (a source mesh of a million polygons draws in a fraction of a
// second and takes the same room as a mesh of ten).
#pragma once

#include "sdk/types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace host
{

// Calls plot(x, y, coverage) for each pixel that a line of the given width from (x0, y0) to
// (x1, y1) covers, with coverage in (0, 1]. Pixel (x, y) is the square [x, x + 1] x [y, y + 1];
// pixels outside width x height are skipped. Coordinates must be finite (clip them first).
template <typename Plot>
void RasterLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth, Int32 width, Int32 height,
                Plot&& plot);

// One grey layer: coverage per pixel, combined by maximum, so that edges which meet or overlap do
// not darken each other.
class CoverageRaster
{
public:
    CoverageRaster(Int32 width, Int32 height)
        : _width(width), _height(height), _coverage(std::size_t(width) * std::size_t(height), 0.0f)
    {
    }
    void AddLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth);
    // Premultiplied ARGB32 pixels (cairo's layout, rows of stride bytes) of grey at the coverage.
    std::vector<std::uint32_t> ToArgb(Float grey, Int32 stride) const;

private:
    Int32 _width;
    Int32 _height;
    std::vector<float> _coverage;
};

// One layer of coloured lines, each drawn over what is there (premultiplied ARGB32, cairo's
// layout).
class ColourRaster
{
public:
    ColourRaster(Int32 width, Int32 height, Int32 stride)
        : _width(width), _height(height), _stride(stride),
          _pixels(std::size_t(stride / 4) * std::size_t(height), 0u)
    {
    }
    // r, g, b in 0..1.
    void AddLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth, Float r, Float g, Float b);
    // The pixels, handed over (the raster is empty afterwards).
    std::vector<std::uint32_t> TakePixels() { return std::move(_pixels); }

private:
    Int32 _width;
    Int32 _height;
    Int32 _stride;
    std::vector<std::uint32_t> _pixels;
};

// Floor of a value within the Int32 range (pixel coordinates after clipping), without a call.
inline Int32 PixelFloor(Float v)
{
    const Int32 i = Int32(v);
    return i - (v < Float(i) ? 1 : 0);
}

template <typename Plot>
void RasterLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth, Int32 width, Int32 height,
                Plot&& plot)
{
    // Walk the major axis one pixel column at a time; in each column the line covers a span of
    // the minor axis as high as its width over the cosine of its slope.
    const bool steep = (y1 - y0) * (y1 - y0) > (x1 - x0) * (x1 - x0);
    if (steep)
    {
        std::swap(x0, y0);
        std::swap(x1, y1);
        std::swap(width, height);
    }
    if (x0 > x1)
    {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const Float run = x1 - x0;
    const Float slope = run > 1e-12 ? (y1 - y0) / run : 0.0;
    const Float half = 0.5 * lineWidth * std::sqrt(1.0 + slope * slope);
    // Square caps half the width long: polylines join without gaps, and a side shorter than a
    // pixel still covers a little, so a dense mesh of tiny sides draws as an even tone.
    const Float from = x0 - 0.5 * lineWidth;
    const Float to = x1 + 0.5 * lineWidth;
    const Int32 firstColumn = std::max(0, PixelFloor(from));
    const Int32 lastColumn = std::min(width - 1, PixelFloor(to));
    for (Int32 column = firstColumn; column <= lastColumn; ++column)
    {
        const Float left = std::max(from, Float(column));
        const Float right = std::min(to, Float(column + 1));
        const Float across = right - left;
        if (across <= 0.0)
            continue;
        const Float centre = y0 + slope * (std::min(std::max(0.5 * (left + right), x0), x1) - x0);
        const Float low = centre - half;
        const Float high = centre + half;
        const Int32 firstRow = std::max(0, PixelFloor(low));
        const Int32 lastRow = std::min(height - 1, PixelFloor(high));
        for (Int32 row = firstRow; row <= lastRow; ++row)
        {
            const Float overlap = std::min(high, Float(row + 1)) - std::max(low, Float(row));
            const Float coverage = std::min(1.0, overlap) * across;
            if (coverage > 0.0)
            {
                if (steep)
                    plot(row, column, coverage);
                else
                    plot(column, row, coverage);
            }
        }
    }
}

} // namespace host
