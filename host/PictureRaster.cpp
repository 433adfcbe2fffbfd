#include "PictureRaster.h"

namespace host
{

namespace
{

// 0..1 to 0..255, rounded; no library call, since it runs for every pixel.
inline std::uint32_t Channel(Float v)
{
    return std::uint32_t(std::min(1.0, std::max(0.0, v)) * 255.0 + 0.5);
}

} // namespace

void CoverageRaster::AddLongLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth)
{
    RasterLine(x0, y0, x1, y1, lineWidth, _width, _height,
               [this](Int32 x, Int32 y, Float coverage)
               {
                   float& cell = _coverage[std::size_t(y) * std::size_t(_width) + std::size_t(x)];
                   cell = std::max(cell, float(std::min(1.0, coverage)));
               });
}

std::uint32_t ColourRaster::Pack(Float r, Float g, Float b)
{
    return (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

void ColourRaster::AddLongLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth, std::uint32_t colour)
{
    RasterLine(x0, y0, x1, y1, lineWidth, _width, _height,
               [&](Int32 x, Int32 y, Float coverage) {
                   Plot(std::size_t(y) * std::size_t(_width) + std::size_t(x), float(std::min(1.0, coverage)),
                        colour);
               });
}

std::vector<std::uint32_t> ComposeOverWhite(const CoverageRaster& grey, Float greyLevel,
                                            const ColourRaster* colour, Int32 stride)
{
    const Int32 width = grey.Width(), height = grey.Height();
    const std::size_t rowLength = std::size_t(stride / 4);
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
