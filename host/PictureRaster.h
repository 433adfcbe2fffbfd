// Raster layers of a picture: anti-aliased lines drawn straight into pixel buffers, for content
// too dense to keep as vectors. A side shorter than a pixel costs a few operations, so a mesh of
// millions of polygons draws in a fraction of a second, and a picture takes the same room whatever
// it shows.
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

// How a side is drawn: a side shorter than a pixel along both axes lands whole on the pixel of its
// middle (DotCoverage): one plot per side, so that the cost of a dense mesh follows its sides, not
// the pixels each one touches.
// Longer sides take RasterLine.
enum class SideKind
{
    SHORT,   // at (the pixel's index, rows of width) gets coverage
    OUTSIDE, // short, and its pixel lies outside the picture
    LONG,
};
inline SideKind ShortSide(Float x0, Float y0, Float x1, Float y1, Float lineWidth, Int32 width, Int32 height,
                          std::size_t& at, float& coverage);

// Whether a side too long for ShortSide is short enough to be drawn as its two halves (under two
// pixels along both axes), which costs less than RasterLine and looks the same at that size.
inline bool TwoShortHalves(Float x0, Float y0, Float x1, Float y1)
{
    const Float dx = x1 - x0, dy = y1 - y0;
    return dx > -2.0 && dx < 2.0 && dy > -2.0 && dy < 2.0;
}

// Draws a side as ShortSide sorts it: plot(at, coverage) for a side within a pixel, two halves for
// one under two pixels, longLine(x0, y0, x1, y1) for the rest.
template <class Plot, class LongLine>
inline void DrawSide(Float x0, Float y0, Float x1, Float y1, Float lineWidth, Int32 width, Int32 height,
                     Plot&& plot, LongLine&& longLine)
{
    std::size_t at = 0;
    float coverage = 0.0f;
    switch (ShortSide(x0, y0, x1, y1, lineWidth, width, height, at, coverage))
    {
    case SideKind::SHORT:
        plot(at, coverage);
        return;
    case SideKind::OUTSIDE:
        return;
    case SideKind::LONG:
        if (TwoShortHalves(x0, y0, x1, y1))
        {
            const Float mx = 0.5 * (x0 + x1), my = 0.5 * (y0 + y1);
            DrawSide(x0, y0, mx, my, lineWidth, width, height, plot, longLine);
            DrawSide(mx, my, x1, y1, lineWidth, width, height, plot, longLine);
        }
        else
            longLine(x0, y0, x1, y1);
        return;
    }
}

// The coverage of a side or polygon at most extent pixels long drawn as one pixel: the area a line
// of lineWidth covers from it, capped at what a line crossing the pixel covers.
inline float DotCoverage(float extent, Float lineWidth)
{
    const float width = float(lineWidth);
    return std::min(1.0f, width * std::min(1.0f, extent + width));
}

// The index of the pixel holding (x, y) (rows of width); false outside width x height.
inline bool PixelAt(Float x, Float y, Int32 width, Int32 height, std::size_t& at);

// The long lines of one layer, under a budget of traced pixels so that the layer's cost follows
// its pixels, not its overdraw. A line between the same points as a recent one of the same run
// adds nothing (pixels combine by maximum) and is not traced again. Past kTracedPerPixel traced
// pixels per picture pixel, lines are told apart only by the cells their ends lie in, the cells
// growing fourfold each time as many pixels again have been traced (one line stands for the others
// between the same two cells, which lie within a cell of it); past the last size no long line is
// traced. A mesh seen whole spends a small part of the first budget.
class LongLineGate
{
public:
    static constexpr Int64 kTracedPerPixel = 16;
    static constexpr int kCellLevels = 4; // cells of 1/4, 1, 4 and 16 pixels

    LongLineGate(Int32 width, Int32 height) : _budget(kTracedPerPixel * Int64(width) * Int64(height)) {}

    // Whether the line from (x0, y0) to (x1, y1) (pixels, finite) is to be traced; a line given
    // twice in either direction is traced once.
    bool Admit(Float x0, Float y0, Float x1, Float y1);
    // Starts a run: a repeat of a line from an earlier run is traced again (a later line wins a
    // tie of the coloured layer).
    void NewRun() { ++_run; }
    // Adds pixels visited by a traced line.
    void Count(Int64 pixels) { _traced += pixels; }
    // Pixels visited by the traced lines so far.
    Int64 Traced() const { return _traced; }

private:
    struct Entry
    {
        Float x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        std::uint32_t run = 0;
        int level = -1;
    };
    static constexpr std::size_t kEntries = std::size_t(1) << 13;

    Int64 _budget;
    Int64 _traced = 0;
    std::uint32_t _run = 0;
    std::vector<Entry> _recent; // direct-mapped by the line's key; made with the first long line
};

// One grey layer: coverage per pixel, combined by maximum, so that edges which meet or overlap do
// not darken each other.
class CoverageRaster
{
public:
    CoverageRaster(Int32 width, Int32 height)
        : _width(width), _height(height), _coverage(std::size_t(width) * std::size_t(height), 0.0f)
    {
    }
    // A line or side (ShortSide): sides shorter than a pixel, the most of a dense mesh, take the
    // inline path.
    void AddLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth)
    {
        DrawSide(
            x0, y0, x1, y1, lineWidth, _width, _height,
            [this](std::size_t at, float coverage) { _coverage[at] = std::max(_coverage[at], coverage); },
            [this, lineWidth](Float a, Float b, Float c, Float d)
            {
                if (_longLines.Admit(a, b, c, d))
                    AddLongLine(a, b, c, d, lineWidth);
            });
    }
    // A dot of the given coverage on the pixel holding (x, y), if the picture has it: a polygon
    // smaller than a pixel.
    void AddDot(float x, float y, float coverage)
    {
        std::size_t at = 0;
        if (PixelAt(x, y, _width, _height, at))
            _coverage[at] = std::max(_coverage[at], coverage);
    }
    Int32 Width() const { return _width; }
    Int32 Height() const { return _height; }
    // Pixels visited by the long lines traced so far (LongLineGate).
    Int64 TracedPixels() const { return _longLines.Traced(); }
    // Coverage of pixel (x, y), 0..1.
    float At(Int32 x, Int32 y) const
    {
        return _coverage[std::size_t(y) * std::size_t(_width) + std::size_t(x)];
    }

private:
    void AddLongLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth);

    Int32 _width;
    Int32 _height;
    std::vector<float> _coverage;
    LongLineGate _longLines{_width, _height};
};

// One layer of coloured lines: per pixel the strongest coverage and the colour of the line that
// gave it (a later line wins a tie, so it lies on top where lines cross).
class ColourRaster
{
public:
    ColourRaster(Int32 width, Int32 height)
        : _width(width), _height(height), _coverage(std::size_t(width) * std::size_t(height), 0.0f),
          _colour(std::size_t(width) * std::size_t(height), 0u)
    {
    }
    // A colour as AddLine takes it: r, g, b in 0..1.
    static std::uint32_t Pack(Float r, Float g, Float b);
    // A line or side (ShortSide) in colour (Pack); short sides take the inline path.
    void AddLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth, std::uint32_t colour)
    {
        DrawSide(
            x0, y0, x1, y1, lineWidth, _width, _height,
            [this, colour](std::size_t at, float coverage) { Plot(at, coverage, colour); },
            [this, lineWidth, colour](Float a, Float b, Float c, Float d)
            {
                if (colour != _runColour)
                {
                    _longLines.NewRun();
                    _runColour = colour;
                }
                if (_longLines.Admit(a, b, c, d))
                    AddLongLine(a, b, c, d, lineWidth, colour);
            });
    }
    void AddDot(float x, float y, float coverage, std::uint32_t colour)
    {
        std::size_t at = 0;
        if (PixelAt(x, y, _width, _height, at))
            Plot(at, coverage, colour);
    }
    Int32 Width() const { return _width; }
    Int32 Height() const { return _height; }
    // Pixels visited by the long lines traced so far (LongLineGate).
    Int64 TracedPixels() const { return _longLines.Traced(); }
    // Coverage (0..1) and colour (0xRRGGBB) of pixel (x, y).
    float CoverageAt(Int32 x, Int32 y) const
    {
        return _coverage[std::size_t(y) * std::size_t(_width) + std::size_t(x)];
    }
    std::uint32_t ColourAt(Int32 x, Int32 y) const
    {
        return _colour[std::size_t(y) * std::size_t(_width) + std::size_t(x)];
    }

private:
    void AddLongLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth, std::uint32_t colour);
    void Plot(std::size_t at, float coverage, std::uint32_t colour)
    {
        if (coverage >= _coverage[at])
        {
            _coverage[at] = coverage;
            _colour[at] = colour;
        }
    }

    Int32 _width;
    Int32 _height;
    std::vector<float> _coverage;
    std::vector<std::uint32_t> _colour;
    LongLineGate _longLines{_width, _height};
    std::uint32_t _runColour = 0;
};

// The picture's base image: white, the grey mesh layer over it, and the coloured layer over that
// when there is one. xRGB pixels (cairo's RGB24, rows of stride bytes).
std::vector<std::uint32_t> ComposeOverWhite(const CoverageRaster& grey, Float greyLevel,
                                            const ColourRaster* colour, Int32 stride);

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

inline bool PixelAt(Float x, Float y, Int32 width, Int32 height, std::size_t& at)
{
    const Int32 column = PixelFloor(x), row = PixelFloor(y);
    if (column < 0 || row < 0 || column >= width || row >= height)
        return false;
    at = std::size_t(row) * std::size_t(width) + std::size_t(column);
    return true;
}

inline SideKind ShortSide(Float x0, Float y0, Float x1, Float y1, Float lineWidth, Int32 width, Int32 height,
                          std::size_t& at, float& coverage)
{
    const Float dx = x1 - x0, dy = y1 - y0;
    if (dx < -1.0 || dx > 1.0 || dy < -1.0 || dy > 1.0)
        return SideKind::LONG;
    if (!PixelAt(0.5 * (x0 + x1), 0.5 * (y0 + y1), width, height, at))
        return SideKind::OUTSIDE;
    coverage = DotCoverage(std::sqrt(float(dx * dx + dy * dy)), lineWidth);
    return SideKind::SHORT;
}

} // namespace host
