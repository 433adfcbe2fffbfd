// Per-polygon tables of the Polygon and Outline extraction, kept flat: up to four values per polygon
// in one array, so a million polygons cost no million small allocations.
#pragma once

#include "sdk/sdk.h"

namespace wireloom
{

// One list of at most four values per polygon (its corners), stored flat: value k of list p is
// entry 4 * p + k. Each list has its own count (0..4), so a list may be shorter than its polygon.
template <typename T> class CornerTable
{
public:
    static constexpr Int32 STRIDE = 4;

    // Number of lists.
    Int32 GetCount() const { return Int32(_counts.GetCount()); }
    Bool IsEmpty() const { return _counts.IsEmpty(); }
    // Number of values of list p; p must be below GetCount().
    Int32 Count(Int32 p) const { return _counts[p]; }
    T& operator()(Int32 p, Int32 k) { return _values[Int(p) * STRIDE + k]; }
    const T& operator()(Int32 p, Int32 k) const { return _values[Int(p) * STRIDE + k]; }

    // Sets the number of lists; new lists are empty. False when memory runs out.
    Bool Resize(Int32 lists)
    {
        return lists >= 0 && _values.Resize(Int(lists) * STRIDE) && _counts.Resize(lists);
    }
    Bool EnsureCapacity(Int32 lists)
    {
        return _values.EnsureCapacity(Int(lists) * STRIDE) && _counts.EnsureCapacity(lists);
    }
    // Sets list p to count values (clipped to 0..4) taken from values.
    void Set(Int32 p, const T* values, Int32 count)
    {
        count = count < 0 ? 0 : (count > STRIDE ? STRIDE : count);
        for (Int32 k = 0; k < count; ++k)
            (*this)(p, k) = values[k];
        _counts[p] = UChar(count);
    }
    // Appends one list of count values (clipped to 0..4); false when memory runs out.
    Bool Append(const T* values, Int32 count)
    {
        const Int32 p = GetCount();
        if (!Resize(p + 1))
            return false;
        Set(p, values, count);
        return true;
    }
    // Removes every list, keeping the memory.
    void Flush()
    {
        _values.Flush();
        _counts.Flush();
    }

private:
    BaseArray<T> _values;
    BaseArray<UChar> _counts;
};

// Per polygon, the point indices of its corners in order: a, b, c for a triangle (c equal to d),
// a, b, c, d otherwise.
using IndexRuns = CornerTable<Int32>;
// Per polygon, one vector per corner (positions, or unit directions towards the centre).
using CornerPoints = CornerTable<Vector>;
// Per polygon, the field weight of each corner point.
using CornerWeights = CornerTable<Float>;
// One value per polygon: 0 = not in the current region, 1 = member, 2 + k = outside polygon next to
// the k-th outline traced in the region.
using RegionFlags = BaseArray<Int32>;

} // namespace wireloom
