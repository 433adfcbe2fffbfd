#include "PicturePng.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace host
{

namespace
{

// Where the encoder writes, and whether memory ran out on the way (libpng's own allocations or
// the output's growth).
struct Output
{
    std::string* bytes;
    bool ranOut = false;
};

// No exception may cross libpng's frames: a failed append ends the encoding through libpng's
// error path, outside the handler.
void AppendData(png_structp png, png_bytep data, png_size_t length)
{
    Output& output = *static_cast<Output*>(png_get_io_ptr(png));
    try
    {
        output.bytes->append(reinterpret_cast<const char*>(data), length);
        return;
    }
    catch (const std::bad_alloc&)
    {
        output.ranOut = true;
    }
    png_error(png, "out of memory");
}

png_voidp Allocate(png_structp png, png_alloc_size_t size)
{
    void* memory = std::malloc(size);
    if (!memory)
        static_cast<Output*>(png_get_mem_ptr(png))->ranOut = true;
    return memory;
}

void Release(png_structp, png_voidp memory)
{
    std::free(memory);
}

void FlushNothing(png_structp) {}

// libpng's messages stay quiet: a failure is reported by the caller.
void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void Ignore(png_structp, png_const_charp) {}

// Fills row with the RGB bytes of width xRGB words.
void RgbRow(const std::uint8_t* words, Int32 width, std::uint8_t* row)
{
    for (Int32 x = 0; x < width; ++x)
    {
        std::uint32_t pixel;
        std::memcpy(&pixel, words + 4 * std::size_t(x), 4);
        row[3 * x] = std::uint8_t(pixel >> 16);
        row[3 * x + 1] = std::uint8_t(pixel >> 8);
        row[3 * x + 2] = std::uint8_t(pixel);
    }
}

// Fills row with the RGBA bytes of width premultiplied ARGB words, the colour divided by alpha and
// rounded as cairo's own PNG writer does.
void RgbaRow(const std::uint8_t* words, Int32 width, std::uint8_t* row)
{
    for (Int32 x = 0; x < width; ++x)
    {
        std::uint32_t pixel;
        std::memcpy(&pixel, words + 4 * std::size_t(x), 4);
        const std::uint32_t alpha = pixel >> 24;
        std::uint8_t* out = row + 4 * std::size_t(x);
        if (alpha == 0)
        {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c)
            out[c] = std::uint8_t((((pixel >> (16 - 8 * c)) & 0xffu) * 255 + alpha / 2) / alpha);
        out[3] = std::uint8_t(alpha);
    }
}

// The bytes per pixel of a row handed to libpng.
std::size_t RowBytes(PngPixels kind)
{
    return kind == PngPixels::GREY ? 1 : kind == PngPixels::RGB ? 3 : 4;
}

// The libpng calls; no object with a destructor lives between setjmp and a longjmp from libpng.
bool Write(png_structp png, png_infop info, const std::uint8_t* pixels, Int32 width, Int32 height,
           Int32 stride, PngPixels kind, std::uint8_t* row, Output* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, AppendData, FlushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 kind == PngPixels::GREY  ? PNG_COLOR_TYPE_GRAY
                 : kind == PngPixels::RGB ? PNG_COLOR_TYPE_RGB
                                          : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 2);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    for (Int32 y = 0; y < height; ++y)
    {
        const std::uint8_t* source = pixels + std::size_t(y) * std::size_t(stride);
        if (kind == PngPixels::GREY)
            png_write_row(png, const_cast<png_bytep>(source));
        else
        {
            if (kind == PngPixels::RGB)
                RgbRow(source, width, row);
            else
                RgbaRow(source, width, row);
            png_write_row(png, row);
        }
    }
    png_write_end(png, nullptr);
    return true;
}

// The encoder's libpng objects, let go however the encoding ends.
struct PngWriter
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngWriter() = default;
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    ~PngWriter()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

} // namespace

bool EncodePng(const std::uint8_t* pixels, Int32 width, Int32 height, Int32 stride, PngPixels kind,
               std::string& out)
{
    out.clear();
    std::vector<std::uint8_t> row(std::size_t(width) * RowBytes(kind));
    Output output{&out};
    bool done = false;
    {
        PngWriter writer;
        writer.png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore, &output,
                                               Allocate, Release);
        writer.info = writer.png ? png_create_info_struct(writer.png) : nullptr;
        done = writer.info &&
               Write(writer.png, writer.info, pixels, width, height, stride, kind, row.data(), &output);
    }
    if (!done)
        out.clear();
    if (output.ranOut)
        throw std::bad_alloc();
    return done;
}

} // namespace host
