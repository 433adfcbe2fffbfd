/*
 * Samples positions along a spline or line object by arc length or by point parameter.
 * InitSplineWith must run first: it copies the points, optionally into global space, splits them
 * into segment spans, and caches per-point cumulative lengths and each segment's total including
 * the closing edge of closed segments. GetPosition and GetSegmentLength only read those caches. A
 * file-level switch, set through the test hook, makes initialization and sampling fail as if the
 * spline library were missing.
 */
#include "sdk/splinehelp.h"
#include "sdk/spline.h"
#include "sdk/system.h"
#include "sdk/testing.h"

#include <algorithm>
#include <new>

namespace
{

Bool g_splineLibraryAvailable = true;

} // namespace

SplineHelp* SplineHelp::Alloc()
{
    // Allocated with CoreAlloc and placement new, so it must be released with Free, which runs the
    // destructor and CoreFree, never with delete.
    void* memory = CoreAlloc(sizeof(SplineHelp), SDK_SOURCE_LOCATION);
    return memory ? new (memory) SplineHelp() : nullptr;
}

void SplineHelp::Free(SplineHelp*& sampler)
{
    if (!sampler)
        return;
    sampler->~SplineHelp();
    CoreFree(sampler);
    sampler = nullptr;
}

void SplineHelp::Reset()
{
    _points.Reset();
    _lengths.Reset();
    _closing.Reset();
    _segments.Reset();
    _pointCount = 0;
}

Bool SplineHelp::InitSplineWith(const BaseObject* op, SPLINEHELPFLAGS flags)
{
    // Clearing first means every failing return leaves an empty sampler rather than a mix of old
    // and new data.
    Reset();
    _flags = flags;
    if (!g_splineLibraryAvailable || !op || (op->GetType() != Ospline && op->GetType() != Oline))
        return false;
    const Int32 count = op->GetTagDataCount(Tpoint);
    const auto* points = static_cast<const Vector*>(op->ReadTagData(Tpoint));
    if (count <= 0 || !points)
        return false;
    const Matrix space = (Int32(flags) & Int32(SPLINEHELPFLAGS::GLOBALSPACE)) ? op->GetMg() : Matrix();
    if (!_points.Resize(count) || !_lengths.Resize(count))
    {
        Reset();
        return false;
    }
    for (Int32 i = 0; i < count; ++i)
        _points[i] = space * points[i];

    // Segment spans: the entries' counts, cut at the last point; without entries one segment.
    const Int32 segmentCount = op->GetTagDataCount(Tsegment);
    const auto* segments = static_cast<const Segment*>(op->ReadTagData(Tsegment));
    if (segmentCount <= 0 || !segments)
    {
        const Bool closed = op->GetType() == Ospline && op->GetDataInstance()->GetBool(SPLINEOBJECT_CLOSED);
        if (!_segments.Append(SegmentSpan{0, count, closed}))
        {
            Reset();
            return false;
        }
    }
    else
    {
        // A 64-bit running start keeps the sum of counts from overflowing; spans are cut to
        // existing points and negative counts count as 0, e.g. 10 points with counts 6 and 6 give
        // spans (0, 6) and (6, 4).
        Int64 first = 0;
        for (Int32 s = 0; s < segmentCount; ++s)
        {
            const Int64 start = std::min<Int64>(first, count);
            const Int64 end = std::min<Int64>(first + std::max<Int32>(segments[s].cnt, 0), count);
            if (!_segments.Append(SegmentSpan{Int32(start), Int32(end - start), segments[s].closed}))
            {
                Reset();
                return false;
            }
            first += std::max<Int32>(segments[s].cnt, 0);
        }
    }
    if (!_closing.Resize(_segments.GetCount()))
    {
        Reset();
        return false;
    }
    for (Int s = 0; s < _segments.GetCount(); ++s)
    {
        const SegmentSpan& span = _segments[s];
        Float length = 0.0;
        // _lengths restarts at 0 at each segment's first point, so it measures from that segment's
        // start.
        for (Int32 k = 0; k < span.count; ++k)
        {
            if (k > 0)
                length += (_points[span.first + k] - _points[span.first + k - 1]).GetLength();
            _lengths[span.first + k] = length;
        }
        // The closing edge goes only into the segment total, not into any point's entry.
        if (span.closed && span.count > 1)
            length += (_points[span.first] - _points[span.first + span.count - 1]).GetLength();
        _closing[s] = length;
    }
    _pointCount = count;
    return true;
}

Float SplineHelp::GetSegmentLength(Int32 segment) const
{
    return (segment >= 0 && segment < GetSegmentCount()) ? _closing[segment] : 0.0;
}

Vector SplineHelp::GetPosition(Float offset, Int32 segment, Bool smooth, Bool realoffset) const
{
    if (!g_splineLibraryAvailable || segment < 0 || segment >= GetSegmentCount())
        return Vector();
    const SegmentSpan& span = _segments[segment];
    if (span.count <= 0)
        return Vector();
    const Vector* p = _points.GetFirst() + span.first;
    if (span.count == 1)
        return p[0];
    // A closed segment has one extra step back to its first point.
    const Int32 steps = span.closed ? span.count : span.count - 1;
    const Float total = _closing[segment];
    // Point k of the walk, with the closing step returning to the first point.
    auto corner = [&](Int32 k) { return p[k % span.count]; };
    // The step past the last point ends at the full total, which includes the closing edge.
    auto along = [&](Int32 k) { return k < span.count ? _lengths[span.first + k] : total; };

    Float t = realoffset ? (total > 0.0 ? offset / total : 0.0) : offset;
    t = std::isfinite(t) ? std::min(1.0, std::max(0.0, t)) : 0.0;
    if (!smooth || total <= 0.0)
    {
        // Each step gets an equal share of t; with 4 open points (3 steps), t = 0.5 gives x = 1.5,
        // halfway between points 1 and 2, and t = 1 clamps k to 2 with fraction 1, landing on
        // point 3.
        const Float x = t * steps;
        const Int32 k = std::min(Int32(x), steps - 1);
        return corner(k) + (corner(k + 1) - corner(k)) * (x - k);
    }
    const Float target = t * total;
    // The step whose length range holds target (lengths grow along the segment).
    Int32 lo = 0, hi = steps - 1;
    while (lo < hi)
    {
        const Int32 mid = (lo + hi) / 2;
        if (along(mid + 1) < target)
            lo = mid + 1;
        else
            hi = mid;
    }
    const Float a = along(lo), b = along(lo + 1);
    // A zero-length step yields its start point instead of dividing by zero.
    const Float f = b > a ? (target - a) / (b - a) : 0.0;
    return corner(lo) + (corner(lo + 1) - corner(lo)) * f;
}

namespace sdktest
{

void SetSplineLibraryAvailable(Bool available)
{
    g_splineLibraryAvailable = available;
}

} // namespace sdktest
