// N-gon records of polygon objects and the host's n-gon read calls.
#include "sdk/object.h"
#include "sdk/system.h"

#include <cstring>

// Appends one n-gon record: its indices go to the end of _ngonPolygons and its end offset to
// _ngonStart, so record i spans _ngonStart[i] up to _ngonStart[i + 1]. A null or empty list, or
// any index outside the current polygons, fails without change.
Bool PolygonObject::AddNgon(const Int32* polygons, Int32 count)
{
    if (!polygons || count < 1)
        return false;
    for (Int32 i = 0; i < count; ++i)
        if (polygons[i] < 0 || polygons[i] >= GetPolygonCount())
            return false;
    // The first record seeds the leading 0, so _ngonStart holds one entry more than there are
    // records: records of 3 and 2 polygons give {0, 3, 5}.
    if (_ngonStart.IsEmpty() && !_ngonStart.Append(0))
        return false;
    const Int old = _ngonPolygons.GetCount();
    if (!_ngonPolygons.Resize(old + count) || !_ngonStart.Append(Int32(old + count)))
    {
        // Rolls the polygon list back when the offset append fails, keeping both arrays in step.
        _ngonPolygons.Resize(old);
        return false;
    }
    std::memcpy(_ngonPolygons.GetData() + old, polygons, sizeof(Int32) * std::size_t(count));
    return true;
}

const Int32* PolygonObject::GetNgonPolygons(Int32 i, Int32* count) const
{
    // Out of range gives null and a count of 0.
    if (i < 0 || i >= GetNgonCount())
    {
        if (count)
            *count = 0;
        return nullptr;
    }
    if (count)
        *count = _ngonStart[i + 1] - _ngonStart[i];
    return _ngonPolygons.GetData() + _ngonStart[i];
}

void PolygonObject::ClearNgons()
{
    _ngonStart.Reset();
    _ngonPolygons.Reset();
}

namespace
{

const PolygonObject* AsPolygonObject(const BaseObject* op)
{
    return (op && op->GetType() == Opolygon) ? static_cast<const PolygonObject*>(op) : nullptr;
}

} // namespace

// Zero for null or for any object whose type is not Opolygon.
Int32 CountNgons(const BaseObject* op)
{
    const PolygonObject* poly = AsPolygonObject(op);
    return poly ? poly->GetNgonCount() : 0;
}

// Builds, per polygon, the index of the n-gon that names it, or -1; the array comes from CoreAlloc
// and passes to the caller. With no polygons, the map is null and the call still succeeds.
Bool ReadNgonIndexMap(const BaseObject* op, Int32* count, Int32** map)
{
    const PolygonObject* poly = AsPolygonObject(op);
    if (!poly || !count || !map)
        return false;
    const Int32 polygons = poly->GetPolygonCount();
    Int32* result = nullptr;
    if (polygons > 0)
    {
        result = static_cast<Int32*>(CoreAlloc(sizeof(Int32) * std::size_t(polygons), SDK_SOURCE_LOCATION));
        if (!result)
            return false;
        for (Int32 i = 0; i < polygons; ++i)
            result[i] = -1;
        // An n-gon record may name polygons that a later resize removed: the lists keep them
        // (readers ignore indices at or above the polygon count), the map cannot hold them.
        for (Int32 n = 0; n < poly->GetNgonCount(); ++n)
        {
            Int32 members = 0;
            const Int32* list = poly->GetNgonPolygons(n, &members);
            // A record may outlive polygons the object lost since (ResizeObject keeps n-gons).
            for (Int32 k = 0; k < members; ++k)
                if (list[k] >= 0 && list[k] < polygons)
                    result[list[k]] = n;
        }
    }
    *count = poly->GetNgonCount();
    *map = result;
    return true;
}

// The count must equal the object's n-gon count; the third argument is not read.
Bool ReadNgonPolygonLists(const BaseObject* op, Int32 count, const Int32*, Int32*** lists)
{
    const PolygonObject* poly = AsPolygonObject(op);
    if (!poly || !lists || count != poly->GetNgonCount())
        return false;
    if (count == 0)
    {
        *lists = nullptr;
        return true;
    }
    // One block: the list pointers, then every list (its length, then its polygon indices).
    Int members = 0;
    // One Int32 per member plus one length word per n-gon.
    for (Int32 n = 0; n < count; ++n)
    {
        Int32 c = 0;
        poly->GetNgonPolygons(n, &c);
        members += c + 1;
    }
    // For n-gons of 3 and 2 polygons: two pointers, then 3 + 1 + 2 + 1 = 7 Int32.
    const std::size_t bytes = sizeof(Int32*) * std::size_t(count) + sizeof(Int32) * std::size_t(members);
    auto* block = static_cast<Int32**>(CoreAlloc(bytes, SDK_SOURCE_LOCATION));
    if (!block)
        return false;
    auto* data = reinterpret_cast<Int32*>(block + count);
    for (Int32 n = 0; n < count; ++n)
    {
        Int32 c = 0;
        const Int32* list = poly->GetNgonPolygons(n, &c);
        // Each pointer leads to the list's length word, followed by its indices, all inside one
        // allocation that the caller releases as a whole.
        block[n] = data;
        *data++ = c;
        std::memcpy(data, list, sizeof(Int32) * std::size_t(c));
        data += c;
    }
    *lists = block;
    return true;
}
