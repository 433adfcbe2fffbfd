/*
 * Implements the raster layers' out-of-line parts: the long-line gate that decides which long
 * lines are traced, the per-pixel plots those lines make into the grey and coloured layers, and
 * the composition of both layers over white. Each layer routes its long lines through its own gate
 * before tracing them with RasterLine. ComposeOverWhite then reads both layers, which must have
 * the grey layer's size, into one xRGB image.
 */
#include "PictureRaster.h"

#include <cstring>

namespace host
{

namespace
{

// 0..1 to 0..255, rounded; no library call, since it runs for every pixel.
inline std::uint32_t Channel(Float v)
{
    // Adding 0.5 before truncation rounds to nearest: 0.5 gives 127.5 + 0.5, stored as 128.
    return std::uint32_t(std::min(1.0, std::max(0.0, v)) * 255.0 + 0.5);
}

// The bits of a coordinate, for the key's hash.
inline std::uint64_t Bits(Float v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

} // namespace

bool LongLineGate::Admit(Float x0, Float y0, Float x1, Float y1)
{
    // The budget is taken as at least 1 so an empty picture cannot divide by zero; each full
    // budget traced raises the level by one.
    const Int64 spent = _traced / std::max<Int64>(_budget, 1);
    if (spent > kCellLevels)
        return false;
    const int level = int(spent);
    if (level > 0)
    {
        // Cells of 4^(level - 2) pixels: the key is the pair of cells.
        const Float cell = std::ldexp(1.0, 2 * (level - 2));
        x0 = std::floor(x0 / cell);
        y0 = std::floor(y0 / cell);
        x1 = std::floor(x1 / cell);
        y1 = std::floor(y1 / cell);
    }
    // Ordering the ends makes a line and its reverse share one key.
    if (x1 < x0 || (x1 == x0 && y1 < y0))
    {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (_recent.empty())
        _recent.resize(kEntries);
    std::uint64_t hash = Bits(x0) * 0x9e3779b97f4a7c15ull;
    hash = (hash ^ Bits(y0)) * 0xc2b2ae3d27d4eb4full;
    hash = (hash ^ Bits(x1)) * 0x165667b19e3779f9ull;
    hash = (hash ^ Bits(y1) ^ std::uint64_t(level)) * 0x9e3779b97f4a7c15ull;
    // The top 13 bits pick one of kEntries slots; a line hashing to an occupied slot evicts the
    // earlier one, which can then be traced again.
    Entry& entry = _recent[std::size_t(hash >> 51) & (kEntries - 1)];
    if (entry.level == level && entry.run == _run && entry.x0 == x0 && entry.y0 == y0 && entry.x1 == x1 &&
        entry.y1 == y1)
        return false;
    entry = {x0, y0, x1, y1, _run, level};
    return true;
}

void CoverageRaster::AddLongLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth)
{
    RasterLine(x0, y0, x1, y1, lineWidth, _width, _height,
               [this](Int32 x, Int32 y, Float coverage)
               {
                   // Each plotted pixel inside the picture counts toward the gate's budget.
                   _longLines.Count(1);
                   float& cell = _coverage[std::size_t(y) * std::size_t(_width) + std::size_t(x)];
                   cell = std::max(cell, float(std::min(1.0, coverage)));
               });
}

std::uint32_t ColourRaster::Pack(Float r, Float g, Float b)
{
    // Packs 0xRRGGBB, as ColourAt returns it.
    return (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

void ColourRaster::AddLongLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth, std::uint32_t colour)
{
    RasterLine(x0, y0, x1, y1, lineWidth, _width, _height,
               [&](Int32 x, Int32 y, Float coverage)
               {
                   _longLines.Count(1);
                   Plot(std::size_t(y) * std::size_t(_width) + std::size_t(x), float(std::min(1.0, coverage)),
                        colour);
               });
}

std::vector<std::uint32_t> ComposeOverWhite(const CoverageRaster& grey, Float greyLevel,
                                            const ColourRaster* colour, Int32 stride)
{
    const Int32 width = grey.Width(), height = grey.Height();
    const std::size_t rowLength = std::size_t(stride / 4);
    // Padding words past width and pixels with no coverage stay white.
    std::vector<std::uint32_t> pixels(rowLength * std::size_t(height), 0xffffffu);
    const float darkening = float(1.0 - greyLevel);
    for (Int32 y = 0; y < height; ++y)
    {
        std::uint32_t* row = pixels.data() + std::size_t(y) * rowLength;
        for (Int32 x = 0; x < width; ++x)
        {
            const float mesh = grey.At(x, y);
            const float alpha = colour ? colour->CoverageAt(x, y) : 0.0f;
            if (mesh <= 0.0f && alpha <= 0.0f)
                continue;
            // White, then grey at the mesh's coverage, then the line colour at its coverage.
            const float under = 1.0f - darkening * mesh;
            const std::uint32_t c = alpha > 0.0f ? colour->ColourAt(x, y) : 0u;
            std::uint32_t pixel = 0;
            for (int shift = 16; shift >= 0; shift -= 8)
            {
                const float line = float((c >> shift) & 0xffu) * (1.0f / 255.0f);
                const float value = line * alpha + under * (1.0f - alpha);
                pixel |= Channel(value) << shift;
            }
            row[x] = pixel;
        }
    }
    return pixels;
}

} // namespace host
