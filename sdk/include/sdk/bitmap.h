// Bitmaps: RGBA pictures loaded from PNG files or made empty at a size.
#pragma once

#include "sdk/container.h"
#include "sdk/string.h"

#include <vector>

enum class IMAGERESULT : Int32
{
    OK = 1,
    NOTEXISTING = -1,
    WRONGTYPE = -2,
    OUTOFMEMORY = -3,
};

class SDK_API BaseBitmap
{
public:
    // A new empty bitmap; null when memory runs out.
    static BaseBitmap* Alloc();
    // Frees the bitmap and sets the pointer to null; null is ignored.
    static void Free(BaseBitmap*& bitmap);

    // Loads a PNG file. A missing or unreadable file leaves the bitmap empty and never throws.
    IMAGERESULT Init(const Filename& name, Int32 frame = -1, Bool* ismovie = nullptr);
    // Makes an empty picture of the given size and depth in bits per pixel: 32 (transparent black)
    // or 24 (opaque black, no alpha). WRONGTYPE, leaving the bitmap as it was, for a size outside
    // 1..65536 or another depth; OUTOFMEMORY when memory runs out.
    IMAGERESULT Init(Int32 width, Int32 height, Int32 depth = 32);

    Int32 GetBw() const { return _width; }
    Int32 GetBh() const { return _height; }
    // Bits per pixel: 32, or 24 for a picture without alpha; 0 for an empty bitmap.
    Int32 GetBt() const { return _width > 0 ? _depth : 0; }
    // Writes one pixel (channels clamped to 0..255; alpha stays 255 in a 24-bit bitmap); false,
    // changing nothing, outside the picture.
    Bool SetPixel(Int32 x, Int32 y, Int32 r, Int32 g, Int32 b, Int32 a = 255);
    // RGBA bytes, row by row; empty for an empty bitmap.
    const std::vector<UChar>& GetPixels() const { return _pixels; }

    // Extra values kept with the bitmap (id 100 holds the display scale of high-resolution icons).
    Bool SetData(Int32 id, const GeData& value);
    GeData GetData(Int32 id) const { return _data.GetData(id); }

    // A copy owned by the caller; null when memory runs out.
    BaseBitmap* GetClone() const;
    // Copies into dest scaled to dest's size (nearest sample); nothing when either is empty.
    void ScaleIt(BaseBitmap* dest) const;
    // Draws this picture into dest. intens scales the colour (256 keeps it; clamped to 0..256);
    // sample averages every source pixel a destination pixel covers instead of taking the
    // nearest; nprop stretches to dest's whole size, otherwise the picture keeps its proportions,
    // centred, and the rest of dest is left as it was. A 24-bit dest keeps no alpha. Nothing when
    // either bitmap is empty or they are the same.
    void ScaleIt(BaseBitmap* dest, Int32 intens, Bool sample, Bool nprop) const;

private:
    BaseBitmap() = default;
    Int32 _width = 0;
    Int32 _height = 0;
    Int32 _depth = 32;
    std::vector<UChar> _pixels;
    BaseContainer _data;
};
