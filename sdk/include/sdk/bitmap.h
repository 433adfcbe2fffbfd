// Bitmaps: RGBA pictures loaded from PNG files, and the icon registry.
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
    // Makes an empty (transparent) picture of the given size; false for a bad size or no memory.
    IMAGERESULT Init(Int32 width, Int32 height);

    Int32 GetBw() const { return _width; }
    Int32 GetBh() const { return _height; }
    // RGBA bytes, row by row; empty for an empty bitmap.
    const std::vector<UChar>& GetPixels() const { return _pixels; }

    // Extra values kept with the bitmap (id 100 holds the display scale of high-resolution icons).
    Bool SetData(Int32 id, const GeData& value);
    GeData GetData(Int32 id) const { return _data.GetData(id); }

    // A copy owned by the caller; null when memory runs out.
    BaseBitmap* GetClone() const;
    // Copies into dest scaled to dest's size (nearest sample); nothing when either is empty.
    void ScaleIt(BaseBitmap* dest) const;

private:
    BaseBitmap() = default;
    Int32 _width = 0;
    Int32 _height = 0;
    std::vector<UChar> _pixels;
    BaseContainer _data;
};
