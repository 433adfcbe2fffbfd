// Which polygons take part: the point cap, selection tags and the field vote.
#include "Wireloom/WireloomArithmetic.h"
#include "Wireloom/polygon/WireloomPolygonWork.h"

namespace wireloom
{

// Counts into usedCount rather than resetting it. A selected element inside marks counts once,
// when first marked below the cap. Past the cap, or outside marks, it counts again for every
// selecting tag, so usedCount can grow beyond cap.
void PolygonOutlinePolyQyClass::MarkSelectedElements(const BaseArray<BaseTag*>& tags, Int32 count,
                                                     ElementMarks& marks, Int32 cap, Int32* usedCount)
{
    if (!usedCount)
        return;
    const Int32 markCount = Int32(marks.GetCount());
    for (BaseTag* tag : tags)
    {
        const auto* selection = dynamic_cast<const SelectionTag*>(tag);
        UChar* flags = selection ? selection->GetBaseSelect()->ToArray(count) : nullptr;
        if (!flags)
            continue;
        for (Int32 j = 0; j < count; ++j)
        {
            // In the array from ToArray, only the value 1 counts as selected. The array is
            // released with CoreFree after each tag.
            if (flags[j] != 1)
                continue;
            if (j < markCount && *usedCount < cap)
            {
                // Counted once while below the cap, however many tags select it.
                if (marks[j] == 0)
                    *usedCount = WrapAdd(*usedCount, 1);
                marks[j] = 1;
            }
            else
            {
                *usedCount = WrapAdd(*usedCount, 1);
            }
        }
        CoreFree(flags);
    }
}

// Marks a polygon when at least half of its counted corners reach the threshold. For example,
// weights 0.2, 0.6 and 0.8 against 0.5 give 2 of 3, and 2 is at least 1.5. usedCount rises once
// per polygon visited, and once per whole n-gon.
void PolygonOutlinePolyQyClass::RestrictPolygonsByFields(const BaseContainer* data, BaseObject* op,
                                                         BaseObject* object, const CPolygon* polygons,
                                                         Int32 polygonCount, const Vector* points,
                                                         Int32 pointCount, ElementMarks& marks,
                                                         Int32* usedCount, const WeightList* weights)
{
    if (!data || !op || !op->GetDocument() || !usedCount || (polygonCount > 0 && !polygons))
        return;
    const Float threshold = data->GetFloat(WIRELOOM_FIELD_THRESHOLD);
    const Int h = weights ? weights->GetCount() : 0;
    // An index without a weight entry never reaches the threshold. With no weight list, h is 0 and
    // no corner reaches it.
    auto reached = [&](Int32 index) { return index >= 0 && index < h && (*weights)[index] >= threshold; };

    Int32 mapCount = 0;
    Int32* map = nullptr;
    Int32** lists = nullptr;
    if (ReadNgonIndexMap(object, &mapCount, &map))
        ReadNgonPolygonLists(object, mapCount, map, &lists);
    const Int32 ngonCount = lists ? CountNgons(object) : 0;
    BaseArray<UChar> inNgon;
    BaseArray<UChar> done;
    inNgon.Resize(polygonCount);
    done.Resize(polygonCount);
    // Flags every polygon that appears in any n-gon list, so that the map is consulted only for
    // those polygons.
    for (Int32 n = 0; n < ngonCount && n < mapCount; ++n)
        for (Int32 e = 1; e <= lists[n][0]; ++e)
            if (lists[n][e] >= 0 && lists[n][e] < polygonCount)
                inNgon[lists[n][e]] = 1;

    const Int32 markCount = Int32(marks.GetCount());
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        if (done[i])
            continue;
        const Int32 ngon = inNgon[i] && map ? map[i] : -1;
        if (ngon >= 0 && ngon < ngonCount && ngon < mapCount)
        {
            // The n-gon is judged as a whole, four corner slots per polygon.
            const Int32* list = lists[ngon];
            // Every member adds four slots, whatever its shape or point indices. An n-gon of two
            // triangles therefore needs 4 reached corners out of 8.
            Int32 total = 0;
            Int32 count = 0;
            for (Int32 e = 1; e <= list[0]; ++e)
            {
                const Int32 q = list[e];
                if (q < 0 || q >= polygonCount)
                    continue;
                done[q] = 1;
                total += 4;
                const CPolygon& p = polygons[q];
                count += reached(p.a) + reached(p.b) + reached(p.c) + reached(p.d);
            }
            if (Float(count) >= Float(total) * 0.5)
                for (Int32 e = 1; e <= list[0]; ++e)
                    if (list[e] >= 0 && list[e] < markCount)
                        marks[list[e]] = 1;
        }
        else
        {
            const CPolygon& p = polygons[i];
            // Corner d takes part only when its point differs from c's (a triangle's does not).
            const Bool inPoints =
                points && UInt32(p.c) < UInt32(pointCount) && UInt32(p.d) < UInt32(pointCount);
            const Bool withD = !inPoints || points[p.c] != points[p.d];
            Int32 total = 0;
            Int32 count = 0;
            const Int32 corners[4] = {p.a, p.b, p.c, p.d};
            for (Int32 k = 0; k < (withD ? 4 : 3); ++k)
            {
                // Only corners with a weight entry enter total. A polygon with none has total 0,
                // and 0 ≥ 0 marks it.
                if (corners[k] < 0 || corners[k] >= h)
                    continue;
                ++total;
                count += reached(corners[k]);
            }
            if (Float(count) >= Float(total) * 0.5 && i < markCount)
                marks[i] = 1;
        }
        *usedCount = WrapAdd(*usedCount, 1);
    }
    // Releases the n-gon map and lists read at the start.
    CoreFree(map);
    CoreFree(lists);
}

} // namespace wireloom
