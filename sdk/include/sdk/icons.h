// The icon registry: pictures registered under an id, once per process (it lives in the SDK
// library, so the host and every plug-in share it). An icon stays registered until it is
// unregistered or the registry is freed.
#pragma once

#include "sdk/bitmap.h"

enum class ICONFLAG : Int32
{
    NONE = 0,
    // Keep a copy of the bitmap. The stand-in always keeps its own copy, so the caller may free
    // its bitmap in any case; the flag is recorded.
    COPY = 1,
};

// Where an icon's picture lies: a region of a bitmap that the registry owns.
struct IconData
{
    BaseBitmap* bmp = nullptr;
    Int32 x = 0;
    Int32 y = 0;
    Int32 w = 0;
    Int32 h = 0;
    ICONFLAG flags = ICONFLAG::NONE;
};

// Registers the region (x, y, w, h) of bmp under id; a width or height of -1 means up to the
// bitmap's edge. A second registration of an id replaces the first. False (nothing registered,
// an earlier registration kept) for a null or empty bitmap, a region outside it, or no memory.
SDK_API Bool RegisterIcon(Int32 id, BaseBitmap* bmp, Int32 x = 0, Int32 y = 0, Int32 w = -1, Int32 h = -1,
                          ICONFLAG flags = ICONFLAG::NONE);
// As above with the picture loaded from a PNG file; false also when the file cannot be read.
SDK_API Bool RegisterIcon(Int32 id, const Filename& file, Int32 x = 0, Int32 y = 0, Int32 w = -1,
                          Int32 h = -1, ICONFLAG flags = ICONFLAG::NONE);
// Fills dat with the registered icon (its bitmap stays the registry's); false, dat untouched, for
// an unknown id or a null dat.
SDK_API Bool GetIcon(Int32 id, IconData* dat);
// Forgets the icon; false when id is not registered.
SDK_API Bool UnregisterIcon(Int32 id);
// Forgets every icon (the host does it before it quits; tests between cases).
SDK_API void FreeIconRegistry();
