#include "sdk/bitmap.h"
#include "sdk/system.h"

#include <png.h>

#include <new>

BaseBitmap* BaseBitmap::Alloc()
{
    void* memory = CoreAlloc(sizeof(BaseBitmap), SDK_SOURCE_LOCATION);
    return memory ? new (memory) BaseBitmap() : nullptr;
}

void BaseBitmap::Free(BaseBitmap*& bitmap)
{
    if (!bitmap)
        return;
    bitmap->~BaseBitmap();
    CoreFree(bitmap);
    bitmap = nullptr;
}

IMAGERESULT BaseBitmap::Init(const Filename& name, Int32, Bool* ismovie)
{
    if (ismovie)
        *ismovie = false;
    _width = _height = 0;
    _pixels.clear();

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, name.GetString().GetCString()))
        return IMAGERESULT::NOTEXISTING;
    image.format = PNG_FORMAT_RGBA;
    std::vector<UChar> pixels;
    try
    {
        pixels.resize(PNG_IMAGE_SIZE(image));
    }
    catch (const std::bad_alloc&)
    {
        png_image_free(&image);
        return IMAGERESULT::OUTOFMEMORY;
    }
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        return IMAGERESULT::WRONGTYPE;
    }
    _width = Int32(image.width);
    _height = Int32(image.height);
    _pixels = std::move(pixels);
    return IMAGERESULT::OK;
}

IMAGERESULT BaseBitmap::Init(Int32 width, Int32 height)
{
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536)
        return IMAGERESULT::WRONGTYPE;
    try
    {
        _pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    }
    catch (const std::bad_alloc&)
    {
        return IMAGERESULT::OUTOFMEMORY;
    }
    _width = width;
    _height = height;
    return IMAGERESULT::OK;
}

Bool BaseBitmap::SetData(Int32 id, const GeData& value)
{
    _data.SetData(id, value);
    return true;
}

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
    copy->_data = _data;
    return copy;
}

void BaseBitmap::ScaleIt(BaseBitmap* dest) const
{
    if (!dest || dest == this || _pixels.empty() || dest->_pixels.empty())
        return;
    for (Int32 y = 0; y < dest->_height; ++y)
    {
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
