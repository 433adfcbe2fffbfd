// Outline tracing of a region: walks the border sides from polygon to polygon, one closed run per
// border loop.
#include "Wireloom/polygon/WireloomPolygonWork.h"

namespace wireloom
{

namespace
{

Int32 LowestBit(UChar bits)
{
    for (Int32 j = 0; j < 4; ++j)
        if (bits & (1 << j))
            return j;
    return -1;
}

// Takes side j from polygon p's border sides; false when it is not (or no longer) there.
Bool TakeSide(RegionWork& region, Int32 p, Int32 j)
{
    const UChar bit = UChar(1 << j);
    if (j < 0 || !(region.sides[p] & bit))
        return false;
    region.sides[p] = UChar(region.sides[p] & ~bit);
    return true;
}

// One trace of one border loop.
class OutlineTrace
{
public:
    OutlineTrace(const PolygonWork& work, RegionWork& region, TraceVariant variant)
        : _work(work), _region(region), _variant(variant)
    {
    }

    // Traces from the first border side of p; true when a run was appended to runs.
    Bool Run(Int32 p, RunList& runs)
    {
        const SideRing first = MakeSideRing(_work.polygons[p]);
        const Int32 t = LowestBit(_region.sides[p]);
        TakeSide(_region, p, t);
        const Int32 start = first.point[t];
        Int32 current = first.point[first.Next(t)];
        Int32 previous = start;
        Int32 polygon = p;
        Bool closing = false;
        Int32 stuck = 0;
        _run.Flush();
        while (current != start || closing)
        {
            if (current == previous && ++stuck > 2)
                return false; // a trace that stops moving is abandoned, nothing of it emitted
            const Int32 next = Emit(current, previous, polygon);
            if (closing)
                break;
            const Int32 processed = current;
            if (!Advance(next, previous, polygon, current))
                break;
            previous = processed;
            if (current == start)
                closing = true;
        }
        const Int minimum = _variant == TraceVariant::CONNECTED ? 2 : 1;
        if (_run.GetCount() < minimum)
            return false;
        if (!runs.AppendRun(_run))
            return false;
        ++_region.outlines;
        return true;
    }

private:
    // Emits the points of vertex v reached from previous inside polygon q; the polygon the
    // trace goes on with (-1: stay in q).
    Int32 Emit(Int32 v, Int32 previous, Int32 q)
    {
        const SideRing ring = MakeSideRing(_work.polygons[q]);
        const Int32 j = ring.Find(v);
        if (j < 0)
            return -1;
        const Int32 corner = ring.corner[j];
        Int32 around = 0;
        _work.neighbor.PointPolygons(v, &around);
        if (around < 2)
        {
            if (_variant == TraceVariant::CONNECTED)
                _run.Append(_work.CornerPosition(q, corner) +
                            _work.Normal(q) * OffsetScale(_work, q, corner));
            else
                EmitCorner(q, corner, false);
            return -1;
        }
        // Around the vertex: collect the normals (connected) or the corners (joined) of the region
        // polygons passed, and stamp the outside polygons next to this outline.
        const Int32 stamp = 2 + _region.outlines;
        Int32 count = 1;
        Int32 lastBorder = q;
        const Bool connected = _variant == TraceVariant::CONNECTED;
        Vector normalSum = connected ? _work.Normal(q) : Vector();
        Int32 normalCount = 1;
        if (_variant == TraceVariant::JOINED)
            EmitCorner(q, corner, true);
        Int32 g = q;
        SideRing gRing = ring;
        Int32 from = previous;
        for (;;)
        {
            const Int32 t = gRing.Find(v);
            if (t < 0)
                break;
            const VertexStep step = StepAroundVertex(_work.neighbor, gRing, t, g, from);
            from = step.cameFrom;
            if (step.behind >= 0 && step.behind < _work.polygonCount && _region.flags[step.behind] == 0)
                _region.Stamp(step.behind, stamp);
            const Int32 r = step.next;
            if (r < 0 || r >= _work.polygonCount || _region.flags[r] == 0 || _region.flags[r] == stamp)
                break;
            ++count;
            if (_region.flags[r] == 1)
            {
                if (connected)
                    normalSum += _work.Normal(r);
                ++normalCount;
                if (_region.sides[r])
                    lastBorder = r;
                if (count >= around)
                    break;
                gRing = MakeSideRing(_work.polygons[r]);
                if (_variant == TraceVariant::JOINED)
                {
                    const Int32 k = gRing.Find(v);
                    if (k >= 0)
                        EmitCorner(r, gRing.corner[k], true);
                }
            }
            else
            {
                // Next to an outline traced earlier in this region: pass through, emit nothing.
                if (count >= around)
                    break;
                gRing = MakeSideRing(_work.polygons[r]);
            }
            g = r;
        }
        if (connected)
        {
            const Vector mean = UnitOrZero(normalSum / Float(normalCount));
            _run.Append(_work.CornerPosition(q, corner) + mean * OffsetScale(_work, q, corner));
        }
        return lastBorder;
    }

    void EmitCorner(Int32 p, Int32 k, Bool alwaysGrow)
    {
        Vector point;
        if (PlaceCorner(_work, Frame(p), p, k, alwaysGrow, true, &point))
            _run.Append(point);
    }

    // The frame of p; a walk meets the same few polygons at one vertex after the other, so the
    // last frames are kept.
    const PolygonFrame& Frame(Int32 p)
    {
        const Int32 slot = p & (FRAME_SLOTS - 1);
        if (_framePolygon[slot] != p)
        {
            _frames[slot] = _work.Frame(p);
            _framePolygon[slot] = p;
        }
        return _frames[slot];
    }

    // Moves current along the next border side; false when the trace loop ends here.
    Bool Advance(Int32 next, Int32 previous, Int32& polygon, Int32& current)
    {
        if (next < 0 || next == polygon)
        {
            if (!_region.sides[polygon])
                return false;
            const SideRing ring = MakeSideRing(_work.polygons[polygon]);
            const Int32 t = ring.Find(current);
            if (t < 0)
                return true;
            if (previous != ring.point[ring.Prev(t)] && previous == ring.point[ring.Next(t)])
            {
                // Running backwards through the polygon.
                if (TakeSide(_region, polygon, ring.Prev(t)))
                    current = ring.point[ring.Prev(t)];
            }
            else if (TakeSide(_region, polygon, t))
            {
                current = ring.point[ring.Next(t)];
            }
            return true;
        }
        polygon = next;
        const SideRing ring = MakeSideRing(_work.polygons[next]);
        const Int32 t = ring.Find(current);
        if (t >= 0 && TakeSide(_region, next, t))
            current = ring.point[ring.Next(t)];
        else if (t >= 0 && TakeSide(_region, next, ring.Prev(t)))
            current = ring.point[ring.Prev(t)];
        else if (_variant == TraceVariant::CONNECTED)
            return false;
        // Joined: current stays, and the stuck count decides.
        return true;
    }

    const PolygonWork& _work;
    RegionWork& _region;
    TraceVariant _variant;
    BaseArray<Vector> _run;
    static constexpr Int32 FRAME_SLOTS = 16;
    Int32 _framePolygon[FRAME_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    PolygonFrame _frames[FRAME_SLOTS];
};

} // namespace

VertexStep StepAroundVertex(const Neighbor& neighbor, const SideRing& ring, Int32 t, Int32 g, Int32 from)
{
    VertexStep step;
    const Int32 v = ring.point[t];
    const Int32 before = ring.point[ring.Prev(t)];
    const Int32 after = ring.point[ring.Next(t)];
    if (before == from)
    {
        step.next = neighbor.PolygonAcrossEdge(v, after, g);
        step.cameFrom = after;
        step.behind = neighbor.PolygonAcrossEdge(before, v, g);
    }
    else
    {
        step.next = neighbor.PolygonAcrossEdge(v, before, g);
        step.cameFrom = before;
        step.behind = neighbor.PolygonAcrossEdge(v, after, g);
    }
    return step;
}

void TraceRegion(const PolygonWork& work, RegionWork& region, TraceVariant variant, RunList& runs)
{
    region.outlines = 0;
    OutlineTrace trace(work, region, variant);
    for (Int32 p : region.bordering)
    {
        // Trace from p again while its traces yield runs; sides left after a trace that yields
        // nothing are only taken by later traces that reach them.
        while (region.sides[p] && trace.Run(p, runs))
        {
        }
    }
}

} // namespace wireloom
