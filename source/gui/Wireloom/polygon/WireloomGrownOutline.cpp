// The grown region outline: no build calls it. It traces a region like the joined-region outline,
// but emits a grown corner for every region polygon met at each outline vertex.
#include "Wireloom/polygon/WireloomPolygonWork.h"

#include <algorithm>

namespace wireloom
{

namespace
{

// The corner rule of the grown outline, over the caller's tables.
class GrownCorners
{
public:
    // Holds the caller's tables by reference, so Emit reads them as they stand at call time and
    // they must outlive this object. The grow distance, percentage and offset are read once here.
    GrownCorners(PolygonOutlinePolyQyClass& generator, const BaseContainer& data,
                 const BaseArray<Vector>& centres, const BaseArray<Vector>& normals,
                 const CornerPoints& directions, const CornerWeights& weights, const CornerPoints& positions)
        : _generator(generator), _data(data), _centres(centres), _normals(normals), _directions(directions),
          _weights(weights), _positions(positions)
    {
        _grow = data.GetFloat(WIRELOOM_GROW_DISTANCE);
        _percent = data.GetFloat(WIRELOOM_GROW_PERCENT);
        _offset = data.GetFloat(WIRELOOM_OFFSET);
        // Per-corner weights scale the offset only when the restriction is not by fields and the
        // offset-fields option is 1.
        _weighted =
            data.GetInt32(WIRELOOM_RESTRICT) != RESTRICT_FIELDS && data.GetInt32(WIRELOOM_OFFSET_FIELDS) == 1;
    }

    // Appends the grown corner k of p to run. keepCorner: G = 0 or g = 1 leaves the corner itself
    // (one polygon alone, or a vertex of one polygon); single: the one-polygon region, whose
    // percentage growth falls back to the plain offset where the weights do not line up.
    void Emit(Int32 p, Int32 k, Bool keepCorner, Bool single, BaseArray<Vector>& run) const
    {
        // An index outside the positions, directions, centres or normals tables leaves run
        // unchanged. The point is skipped silently, not reported.
        if (p < 0 || p >= _positions.GetCount() || k < 0 || k >= _positions.Count(p) ||
            p >= _directions.GetCount() || k >= _directions.Count(p) || p >= _centres.GetCount() ||
            p >= _normals.GetCount())
            return;
        // Read for every point, not once per call.
        const Bool absolute = _data.GetInt32(WIRELOOM_GROW_ABSOLUTE) == 1;
        const Vector& corner = _positions(p, k);
        const Vector& centre = _centres[p];
        const Vector& normal = _normals[p];
        Vector base;
        // Keeping the corner is chosen only when the growth would do nothing: absolute with
        // distance 0, or percentage at exactly 1.0. In every other case the corner is grown, even
        // when keepCorner is set.
        if (keepCorner && ((absolute && _grow == 0.0) || (!absolute && _percent == 1.0)))
        {
            base = corner;
        }
        else if (absolute)
        {
            // Moves the corner against its stored direction by the grow distance. For example,
            // direction (1,0,0) and grow 2 shift it 2 units along -x.
            base = corner - _directions(p, k) * _grow;
        }
        else
        {
            // Places the point at the given percentage of the centre-to-corner distance. For
            // example, distance 4 and percent 0.5 put it 2 units from the centre. A corner lying
            // at the centre gives a zero direction, so base is the centre.
            base =
                centre + UnitOrZero(corner - centre) * (_generator.PointDistance(centre, corner) * _percent);
        }
        Vector offset = normal * _offset;
        // Aligned means the weight table has one entry per polygon and this polygon has one weight
        // per corner. Then the offset is scaled per corner: offset 10 with weight 0.25 gives 2.5.
        // Otherwise the point is dropped, except for a one-polygon region in percentage mode,
        // which keeps the plain offset.
        if (_weighted)
        {
            const Bool aligned =
                _weights.GetCount() == _positions.GetCount() && _weights.Count(p) == _positions.Count(p);
            if (aligned)
                offset = normal * (_offset * _weights(p, k));
            else if (!(single && !absolute))
                return;
        }
        run.Append(base + offset);
    }

private:
    PolygonOutlinePolyQyClass& _generator;
    const BaseContainer& _data;
    const BaseArray<Vector>& _centres;
    const BaseArray<Vector>& _normals;
    const CornerPoints& _directions;
    const CornerWeights& _weights;
    const CornerPoints& _positions;
    // Cached by the constructor and not read again.
    Float _grow = 0.0;
    Float _percent = 0.0;
    Float _offset = 0.0;
    Bool _weighted = false;
};

// The outcome of one traced loop. TraceGrownOutline uses it to decide whether to keep the run,
// move to the next polygon, or end.
enum class TraceEnd
{
    RUN,   // a run was appended
    EMPTY, // the outline gave no point
    ABORT, // the outline stopped moving
    STOP,  // a side led to a polygon without that vertex: the whole trace ends normally
};

// Index of the lowest set bit among the four side bits, or -1 if none is set. For example, 0b0110
// gives 1.
Int32 LowestBit(UChar bits)
{
    for (Int32 j = 0; j < 4; ++j)
        if (bits & (1 << j))
            return j;
    return -1;
}

// Clears side bit j of polygon p so that each border side is walked at most once. A false result
// (side already taken) is how the tracer falls back to the other direction.
Bool TakeSide(BaseArray<UChar>& sides, Int32 p, Int32 j)
{
    const UChar bit = UChar(1 << j);
    if (j < 0 || !(sides[p] & bit))
        return false;
    sides[p] = UChar(sides[p] & ~bit);
    return true;
}

// One outline from the first border side of q.
TraceEnd TraceGrownLoop(const GrownCorners& corners, const Neighbor& neighbor, const IndexRuns& indexRuns,
                        RegionFlags& flags, BaseArray<UChar>& sides, Int32 q, Int32 stamp,
                        BaseArray<Vector>& run)
{
    const Int32 count = indexRuns.GetCount();
    const SideRing first = MakeSideRing(indexRuns, q);
    // The caller only calls this while sides[q] is non-zero, so k0 names an untaken border side of
    // q. Taking it here keeps a later loop from starting on it again.
    const Int32 k0 = LowestBit(sides[q]);
    TakeSide(sides, q, k0);
    // Side k runs from point[k] to point[Next(k)]. The walk starts at the side's first point,
    // heads for its second, and ends on returning to start.
    const Int32 start = first.point[k0];
    Int32 vertex = first.point[first.Next(k0)];
    Int32 previous = start;
    Int32 current = q;
    // Set once the walk steps back onto start. That last visit still emits the start vertex's
    // corners before the break below, so the start corners come at the end of the run.
    Bool closing = false;
    Int32 stalls = 0;
    for (;;)
    {
        if (vertex == start && !closing)
            break;
        // When no side can be taken, next stays at vertex, so vertex equals previous on the
        // following pass. stalls is never reset, so the third such pass in one loop aborts.
        if (vertex == previous && ++stalls > 2)
            return TraceEnd::ABORT;
        Int32 around = 0;
        neighbor.PointPolygons(vertex, &around);
        Int32 bordering = -1;
        // Only the current polygon uses this vertex, so its own corner is emitted unchanged when
        // the growth is a no-op.
        if (around <= 1)
        {
            const SideRing ring = MakeSideRing(indexRuns, current);
            const Int32 k = ring.Find(vertex);
            if (k >= 0)
                corners.Emit(current, ring.corner[k], true, false, run);
        }
        else
        {
            // Around the vertex: one grown corner per region polygon passed, at most one per
            // polygon that shares the vertex.
            Int32 polygon = current;
            // from starts as the previous outline vertex and is then replaced by each step's
            // cameFrom, which is passed back into the next step.
            Int32 from = previous;
            // passed caps the fan at the number of polygons sharing the vertex. The fan also stops
            // at a missing polygon, one outside the region (flag 0), or one stamped by this trace.
            for (Int32 passed = 1;; ++passed)
            {
                const SideRing ring = MakeSideRing(indexRuns, polygon);
                const Int32 t = ring.Find(vertex);
                if (t < 0)
                    break;
                // Only polygons still flagged 1 emit a corner. Polygons stamped by a trace carry 2
                // or more and are passed over silently.
                if (flags[polygon] == 1)
                    corners.Emit(polygon, ring.corner[t], false, false, run);
                const VertexStep step = StepAroundVertex(neighbor, ring, t, polygon, from);
                from = step.cameFrom;
                // An outside polygon met behind the step gets this trace's stamp, and the fan
                // stops there later in the same trace. Stamps start at 2, so they never equal 0
                // (outside) or 1 (region).
                if (step.behind >= 0 && step.behind < count && flags[step.behind] == 0)
                    flags[step.behind] = stamp;
                const Int32 r = step.next;
                if (r < 0 || r >= count || flags[r] == 0 || flags[r] == stamp || passed >= around)
                    break;
                // The last region polygon in the fan that still has an untaken border side; the
                // outline continues on it.
                if (flags[r] == 1 && sides[r])
                    bordering = r;
                polygon = r;
            }
        }
        if (closing)
            break;
        Int32 next = vertex;
        // On the new polygon the side leaving vertex forward (k) is tried first, then the side
        // ending at vertex (Prev(k)). If neither is free, next stays vertex and the stall count
        // rises.
        if (bordering >= 0 && bordering != current)
        {
            current = bordering;
            const SideRing ring = MakeSideRing(indexRuns, current);
            const Int32 k = ring.Find(vertex);
            if (k < 0)
                return TraceEnd::STOP;
            if (TakeSide(sides, current, k))
                next = ring.point[ring.Next(k)];
            else if (TakeSide(sides, current, ring.Prev(k)))
                next = ring.point[ring.Prev(k)];
        }
        else
        {
            const SideRing ring = MakeSideRing(indexRuns, current);
            const Int32 k = ring.Find(vertex);
            if (k < 0)
                return TraceEnd::STOP;
            // Arriving from the next ring point means the walk runs against the ring order, so the
            // side joining point[Prev(k)] and vertex is taken instead.
            const Bool backwards =
                previous != ring.point[ring.Prev(k)] && previous == ring.point[ring.Next(k)];
            if (backwards && TakeSide(sides, current, ring.Prev(k)))
                next = ring.point[ring.Prev(k)];
            else if (!backwards && TakeSide(sides, current, k))
                next = ring.point[ring.Next(k)];
        }
        previous = vertex;
        vertex = next;
        if (vertex == start)
            closing = true;
    }
    return run.IsEmpty() ? TraceEnd::EMPTY : TraceEnd::RUN;
}

} // namespace

// Returns false when neighbor is null, the input is out of range, or a loop aborts; otherwise it
// returns true. Every exit after the null check flushes neighbor.
Bool PolygonOutlinePolyQyClass::TraceGrownOutline(
    BaseArray<Vector>& centres, BaseArray<Vector>& normals, CornerPoints& directions, CornerWeights& weights,
    RunList& runs, CornerPoints& positions, Int32 seed, Neighbor* neighbor, const BaseContainer* data,
    BaseArray<Int32>& region, RegionFlags& flags, IndexRuns& indexRuns, ElementMarks& marks,
    BaseArray<UChar>& ngonMembers, Bool eraseNgons, Int32 regionSize, Int32** ngonLists, Int32* ngonMap)
{
    if (!neighbor)
        return false;
    const Int32 count = indexRuns.GetCount();
    // flags must hold an entry for every polygon of indexRuns.
    if (!data || seed < 0 || seed >= count || flags.GetCount() < count)
    {
        neighbor->Flush();
        return false;
    }
    const GrownCorners corners(*this, *data, centres, normals, directions, weights, positions);

    // A seed lying in an n-gon while n-gons are erased pulls every not-yet-flagged polygon of that
    // n-gon into the region. Each list holds its count at [0] and entries from [1]. This branch
    // then traces whatever the region size.
    const Bool seedInNgon = eraseNgons && seed < ngonMembers.GetCount() && ngonMembers[seed] == 1 &&
                            ngonMap && ngonLists && ngonMap[seed] >= 0;
    if (seedInNgon)
    {
        const Int32* list = ngonLists[ngonMap[seed]];
        for (Int32 e = 1; e <= list[0]; ++e)
        {
            const Int32 q = list[e];
            if (q < 0 || q >= marks.GetCount() || q >= count || flags[q] != 0)
                continue;
            marks[q] = 0;
            flags[q] = 1;
            region.Append(q);
        }
    }
    else if (regionSize <= 1)
    {
        // A one-polygon region is not traced. Each of its corners is emitted in order as a single
        // run.
        BaseArray<Vector> run;
        for (Int32 k = 0; k < indexRuns.Count(seed); ++k)
            corners.Emit(seed, k, true, true, run);
        if (!run.IsEmpty())
            runs.AppendRun(run);
        neighbor->Flush();
        return true;
    }

    // Bit j of sides[q] is set when nothing of the region lies across side j: no neighbour, an
    // out-of-range neighbour, or flag 0. For example, a quad sharing only side 2 with the region
    // gets 0b1011.
    BaseArray<UChar> sides;
    BaseArray<Int32> bordering;
    sides.Resize(count);
    for (Int32 q : region)
    {
        // A polygon listed twice is processed once, unless its first pass found no border side.
        if (q < 0 || q >= count || sides[q])
            continue;
        const SideRing ring = MakeSideRing(indexRuns, q);
        for (Int32 j = 0; j < ring.count; ++j)
        {
            const Int32 nb = neighbor->PolygonAcrossEdge(ring.point[j], ring.point[ring.Next(j)], q);
            if (nb < 0 || nb >= count || flags[nb] == 0)
                sides[q] = UChar(sides[q] | (1 << j));
        }
        if (sides[q])
            bordering.Append(q);
    }
    // Sorting by index makes the start polygons, and so the order of the runs, independent of the
    // region's order.
    std::sort(bordering.begin(), bordering.end());

    Int32 stamp = 0;
    for (Int32 q : bordering)
    {
        // One polygon can lie on several outlines, so it is traced again while it has untaken
        // sides. EMPTY leaves its remaining sides and moves on to the next polygon.
        while (sides[q])
        {
            BaseArray<Vector> run;
            // Stamps are stamp + 2 and stamp rises with each kept run, so each run's fan marks
            // differ from those of earlier runs.
            const TraceEnd end =
                TraceGrownLoop(corners, *neighbor, indexRuns, flags, sides, q, stamp + 2, run);
            if (end == TraceEnd::ABORT)
            {
                // The partial run of an aborted loop is still kept. Then the work tables are
                // flushed and the n-gon arrays are freed.
                runs.AppendRun(run);
                marks.Flush();
                centres.Flush();
                normals.Flush();
                positions.Flush();
                directions.Flush();
                indexRuns.Flush();
                weights.Flush();
                region.Flush();
                CoreFree(ngonMap);
                CoreFree(ngonLists);
                neighbor->Flush();
                return false;
            }
            if (end == TraceEnd::STOP)
            {
                // STOP ends the whole trace with the runs gathered so far; the run of the stopping
                // loop is not appended.
                region.Flush();
                neighbor->Flush();
                return true;
            }
            if (end == TraceEnd::EMPTY)
                break;
            runs.AppendRun(run);
            ++stamp;
        }
    }
    region.Flush();
    neighbor->Flush();
    return true;
}

} // namespace wireloom
