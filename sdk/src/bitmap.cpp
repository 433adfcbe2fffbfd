/*
 * Holds a picture as 8-bit RGBA bytes, four per pixel, row after row, whatever its depth; depth 24
 * only means alpha is kept at 255. Init either loads a PNG through libpng's simplified API or
 * makes a blank picture. SetPixel writes one clamped pixel, GetClone copies the pixels and the
 * data container, and the two ScaleIt resample into a destination that must already be
 * initialised, without changing its size. Memory comes from CoreAlloc with placement new, so Free
 * must run the destructor and CoreFree rather than delete.
 */
#include "sdk/bitmap.h"
#include "sdk/system.h"

#include <png.h>

#include <algorithm>
#include <new>

BaseBitmap* BaseBitmap::Alloc()
{
    void* memory = CoreAlloc(sizeof(BaseBitmap), SDK_SOURCE_LOCATION);
    // The object is built in place in CoreAlloc memory; when the allocation fails the result is
    // null and no constructor runs.
    return memory ? new (memory) BaseBitmap() : nullptr;
}

// Null is ignored, and the caller's pointer is set to null so a second Free does nothing.
void BaseBitmap::Free(BaseBitmap*& bitmap)
{
    if (!bitmap)
        return;
    bitmap->~BaseBitmap();
    CoreFree(bitmap);
    bitmap = nullptr;
}

// The second argument is ignored and no file is ever reported as a movie. The picture is emptied
// first, so a failed load leaves a 0 by 0 bitmap; the old depth stays.
IMAGERESULT BaseBitmap::Init(const Filename& name, Int32, Bool* ismovie)
{
    if (ismovie)
        *ismovie = false;
    _width = _height = 0;
    _pixels.clear();

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A file that is missing, unreadable or has no PNG header gives NOTEXISTING.
    if (!png_image_begin_read_from_file(&image, name.GetString().GetCString()))
        return IMAGERESULT::NOTEXISTING;
    // libpng converts whatever the file stores to 8-bit RGBA, so the buffer has the same layout as
    // pictures made by the other Init.
    image.format = PNG_FORMAT_RGBA;
    std::vector<UChar> pixels;
    try
    {
        // For this format PNG_IMAGE_SIZE is width times height times four bytes.
        pixels.resize(PNG_IMAGE_SIZE(image));
    }
    catch (const std::bad_alloc&)
    {
        png_image_free(&image);
        return IMAGERESULT::OUTOFMEMORY;
    }
    // A row stride of 0 asks for tightly packed rows; a failure while decoding gives WRONGTYPE.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        return IMAGERESULT::WRONGTYPE;
    }
    _width = Int32(image.width);
    _height = Int32(image.height);
    // A loaded picture always keeps its alpha, so its depth is 32.
    _depth = 32;
    _pixels = std::move(pixels);
    return IMAGERESULT::OK;
}

IMAGERESULT BaseBitmap::Init(Int32 width, Int32 height, Int32 depth)
{
    // Each side must be 1 to 65536 and the depth 24 or 32; on rejection the old picture stays as
    // it was.
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536 || (depth != 24 && depth != 32))
        return IMAGERESULT::WRONGTYPE;
    try
    {
        // Four bytes per pixel even at depth 24, all zero, which is transparent black.
        _pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    }
    catch (const std::bad_alloc&)
    {
        return IMAGERESULT::OUTOFMEMORY;
    }
    // Without alpha every pixel is opaque.
    if (depth == 24)
        for (std::size_t i = 3; i < _pixels.size(); i += 4)
            _pixels[i] = 255;
    _width = width;
    _height = height;
    _depth = depth;
    return IMAGERESULT::OK;
}

// Coordinates outside the picture return false. Channels are clamped, so r = 300 stores 255 and r
// = -5 stores 0; at depth 24 the alpha argument is ignored.
Bool BaseBitmap::SetPixel(Int32 x, Int32 y, Int32 r, Int32 g, Int32 b, Int32 a)
{
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return false;
    UChar* p = &_pixels[(std::size_t(y) * std::size_t(_width) + std::size_t(x)) * 4];
    p[0] = UChar(std::clamp(r, 0, 255));
    p[1] = UChar(std::clamp(g, 0, 255));
    p[2] = UChar(std::clamp(b, 0, 255));
    p[3] = _depth == 24 ? 255 : UChar(std::clamp(a, 0, 255));
    return true;
}

Bool BaseBitmap::SetData(Int32 id, const GeData& value)
{
    // Settings live in the bitmap's own container and the call always reports success.
    _data.SetData(id, value);
    return true;
}

// Null when either Alloc or the pixel copy fails; a half-made copy is freed first.
BaseBitmap* BaseBitmap::GetClone() const
{
    BaseBitmap* copy = Alloc();
    if (!copy)
        return nullptr;
    try
    {
        copy->_pixels = _pixels;
    }
    catch (const std::bad_alloc&)
    {
        Free(copy);
        return nullptr;
    }
    copy->_width = _width;
    copy->_height = _height;
    copy->_depth = _depth;
    copy->_data = _data;
    return copy;
}

// Nearest neighbour over the whole of both pictures: each destination pixel takes source pixel (x
// * width / destWidth, y * height / destHeight). For example, 4 columns into 2 take columns 0 and
// 2. Nothing happens when either picture is empty or dest is this bitmap.
void BaseBitmap::ScaleIt(BaseBitmap* dest) const
{
    if (!dest || dest == this || _pixels.empty() || dest->_pixels.empty())
        return;
    for (Int32 y = 0; y < dest->_height; ++y)
    {
        // The products are formed in Int64, since 65536 times 65536 does not fit in Int32.
        const Int64 sy = Int64(y) * _height / dest->_height;
        for (Int32 x = 0; x < dest->_width; ++x)
        {
            const Int64 sx = Int64(x) * _width / dest->_width;
            const std::size_t from = std::size_t((sy * _width + sx) * 4);
            const std::size_t to = (std::size_t(y) * std::size_t(dest->_width) + std::size_t(x)) * 4;
            for (std::size_t c = 0; c < 4; ++c)
                dest->_pixels[to + c] = _pixels[from + c];
        }
    }
}

// intens scales brightness in 256ths and is clamped to 0..256, so 256 keeps the colour and 128
// halves it. sample averages every source pixel under a target pixel, and nprop false keeps the
// source's proportions. Destination pixels outside the target rectangle keep their old values.
void BaseBitmap::ScaleIt(BaseBitmap* dest, Int32 intens, Bool sample, Bool nprop) const
{
    if (!dest || dest == this || _pixels.empty() || dest->_pixels.empty())
        return;
    const Int64 scale = std::clamp<Int64>(intens, 0, 256);

    // The target rectangle in dest: all of it, or the largest one of the source's proportions.
    Int64 tw = dest->_width;
    Int64 th = dest->_height;
    if (!nprop)
    {
        // The aspect ratios are compared by cross-multiplying. For a 200 by 100 source into 100 by
        // 100, 20000 > 10000, so th = 100 * 100 / 200 = 50 and oy = 25, giving a centred band.
        if (Int64(_width) * dest->_height <= Int64(_height) * dest->_width)
            tw = std::max<Int64>(1, Int64(_width) * dest->_height / _height);
        else
            th = std::max<Int64>(1, Int64(_height) * dest->_width / _width);
    }
    const Int64 ox = (dest->_width - tw) / 2;
    const Int64 oy = (dest->_height - th) / 2;
    const Bool opaque = dest->_depth == 24;

    for (Int64 y = 0; y < th; ++y)
    {
        // Source rows this row covers: one when not sampling, else every row under it.
        Int64 sy0 = y * _height / th;
        // The end row is the ceiling of (y + 1) * height / th and is at least one past the start.
        // For height 100 and th 50, row 0 covers source rows 0 and 1.
        Int64 sy1 = sample ? std::max(sy0 + 1, ((y + 1) * _height + th - 1) / th) : sy0 + 1;
        for (Int64 x = 0; x < tw; ++x)
        {
            Int64 sx0 = x * _width / tw;
            Int64 sx1 = sample ? std::max(sx0 + 1, ((x + 1) * _width + tw - 1) / tw) : sx0 + 1;
            // Colour weighted by alpha, so that transparent pixels lend no colour.
            Int64 sum[3] = {0, 0, 0};
            Int64 alpha = 0;
            for (Int64 sy = sy0; sy < sy1; ++sy)
            {
                for (Int64 sx = sx0; sx < sx1; ++sx)
                {
                    const UChar* p = &_pixels[std::size_t((sy * _width + sx) * 4)];
                    for (std::size_t c = 0; c < 3; ++c)
                        sum[c] += Int64(p[c]) * p[3];
                    alpha += p[3];
                }
            }
            const Int64 count = (sy1 - sy0) * (sx1 - sx0);
            UChar* q = &dest->_pixels[std::size_t(((oy + y) * dest->_width + ox + x) * 4)];
            for (std::size_t c = 0; c < 3; ++c)
            {
                // An opaque target shows the picture over black.
                const Int64 value = opaque ? sum[c] / (count * 255) : (alpha > 0 ? sum[c] / alpha : 0);
                q[c] = UChar(std::min<Int64>(255, value * scale / 256));
            }
            // The alpha is the plain mean over the covered pixels.
            q[3] = opaque ? 255 : UChar(alpha / count);
        }
    }
}
