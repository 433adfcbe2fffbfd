#include "PictureRaster.h"

namespace host
{

namespace
{

std::uint32_t Channel(Float v)
{
    return std::uint32_t(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0));
}

} // namespace

void CoverageRaster::AddLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth)
{
    RasterLine(x0, y0, x1, y1, lineWidth, _width, _height,
               [this](Int32 x, Int32 y, Float coverage)
               {
                   float& cell = _coverage[std::size_t(y) * std::size_t(_width) + std::size_t(x)];
                   cell = std::max(cell, float(std::min(1.0, coverage)));
               });
}

std::vector<std::uint32_t> CoverageRaster::ToArgb(Float grey, Int32 stride) const
{
    std::vector<std::uint32_t> pixels(std::size_t(stride / 4) * std::size_t(_height), 0u);
    for (Int32 y = 0; y < _height; ++y)
        for (Int32 x = 0; x < _width; ++x)
        {
            const Float alpha = _coverage[std::size_t(y) * std::size_t(_width) + std::size_t(x)];
            if (alpha <= 0.0)
                continue;
            const std::uint32_t a = Channel(alpha);
            const std::uint32_t c = Channel(grey * alpha);
            pixels[std::size_t(y) * std::size_t(stride / 4) + std::size_t(x)] =
                (a << 24) | (c << 16) | (c << 8) | c;
        }
    return pixels;
}

void ColourRaster::AddLine(Float x0, Float y0, Float x1, Float y1, Float lineWidth, Float r, Float g, Float b)
{
    const Int32 rowLength = _stride / 4;
    const std::uint32_t colour[4] = {Channel(b), Channel(g), Channel(r), 255u}; // by byte, low first
    RasterLine(x0, y0, x1, y1, lineWidth, _width, _height,
               [&](Int32 x, Int32 y, Float coverage)
               {
                   // Premultiplied "over": the line at coverage alpha over what is there.
                   std::uint32_t& pixel = _pixels[std::size_t(y) * std::size_t(rowLength) + std::size_t(x)];
                   const std::uint32_t a = Channel(coverage);
                   std::uint32_t mixed = 0;
                   for (std::uint32_t k = 0; k < 4; ++k)
                   {
                       const std::uint32_t under = (pixel >> (8 * k)) & 0xffu;
                       mixed |= ((colour[k] * a + under * (255u - a) + 127u) / 255u) << (8 * k);
                   }
                   pixel = mixed;
               });
}

} // namespace host
