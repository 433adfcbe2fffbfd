// BaseSelect: a selection of element indices (points, polygons or polygon sides).
#pragma once

#include "sdk/basearray.h"

// One bit per element up to the highest index ever selected (words of 64), so every test and
// change is O(1) and a million-element selection takes 128 KB.
class SDK_API BaseSelect
{
public:
    // A new empty selection owned by the caller; null when memory runs out.
    static BaseSelect* Alloc();
    // Frees sel and sets it to null; null is ignored.
    static void Free(BaseSelect*& sel);

    // Selects / deselects element i; false for i < 0 or no memory.
    Bool Select(Int32 i);
    Bool Deselect(Int32 i);
    // Selects / deselects every element of 0..max-1 (Toggle flips them).
    Bool SelectAll(Int32 max);
    void DeselectAll();
    Bool Toggle(Int32 i);
    // False for indices outside what was ever selected (also i < 0).
    Bool IsSelected(Int32 i) const
    {
        return i >= 0 && Int(i >> 6) < _words.GetCount() && ((_words[i >> 6] >> (i & 63)) & 1u) != 0;
    }
    // Number of selected elements.
    Int32 GetCount() const { return _count; }
    // One past the highest selected index (0 when empty).
    Int32 GetLastElement() const;

    // A new array of count bytes (CoreAlloc; free with CoreFree), 1 for each selected index below
    // count; null for count <= 0 or no memory.
    UChar* ToArray(Int32 count) const;
    // Replaces the selection with the indices of the count bytes that are not 0; false for a null
    // array with count > 0, count < 0 or no memory (the selection is then unchanged).
    Bool FromArray(const UChar* selection, Int32 count);
    // Copies this selection into dest; false for null or no memory.
    Bool CopyTo(BaseSelect* dest) const;

    Bool operator==(const BaseSelect& o) const;

private:
    // Makes room for index i (new words clear); false when memory runs out.
    Bool Reach(Int32 i);

    BaseArray<UInt64> _words;
    Int32 _count = 0;
};
