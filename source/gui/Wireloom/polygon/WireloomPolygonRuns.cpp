// Run building: the three strategies, single-polygon runs, region growth and boundary sides.
#include "Wireloom/polygon/WireloomPolygonWork.h"

#include <algorithm>
#include <cmath>

namespace wireloom
{

namespace
{

// Whether region growth may join a neighbour (beyond it being marked and not yet in the region).
struct JoinTest
{
    // Without a work, every neighbour joins; with one, by the angle between the unit normals.
    const PolygonWork* work = nullptr;
    Float threshold = 0.0;
    Bool invert = false;
    // Cosines well inside and well outside the threshold: a cosine beyond them decides without
    // the arc cosine (the margin of 1e-6 degrees is far above every rounding of the angle), one
    // between them goes to VertexAngle itself.
    Float cosInside = 2.0, cosOutside = -2.0;

    JoinTest() = default;
    JoinTest(const PolygonWork& polygons, Float degrees, Bool inverted)
        : work(&polygons), threshold(degrees), invert(inverted)
    {
        constexpr Float MARGIN = 1e-6;
        if (threshold >= 0.01 && threshold <= 179.99)
        {
            cosInside = std::cos((threshold - MARGIN) / DEGREES_PER_RADIAN);
            cosOutside = std::cos((threshold + MARGIN) / DEGREES_PER_RADIAN);
        }
    }

    // The unit normal of q, worked out once for all its sides.
    Vector UnitNormal(Int32 q) const { return work ? UnitOrZero(work->Normal(q)) : Vector(); }
    Bool operator()(const Vector& unitQ, Int32 nb) const { return !work || Joins(unitQ, UnitNormal(nb)); }
    // By the unit normals of the two.
    Bool Joins(const Vector& unitQ, const Vector& unitNb) const
    {
        if (!work)
            return true;
        // A zero normal makes the angle NaN, which no comparison holds.
        if (unitQ == Vector() || unitNb == Vector())
            return false;
        // Of two unit vectors; VertexAngle's cosine differs from it by rounding alone.
        const Float cosine = Dot(unitQ, unitNb);
        if (cosine >= cosInside)
            return !invert; // the angle is below the threshold
        if (cosine <= cosOutside)
            return invert; // above it
        const Float angle = PolygonOutlinePolyQyClass::VertexAngle(Vector(), unitQ, unitNb);
        return invert ? threshold <= angle : threshold >= angle;
    }
};

// The side bits of q with its pending sides settled: a pending side is a border side when
// outside(the polygon across it) holds.
template <class Outside>
UChar SettledSides(const PolygonWork& work, const RegionWork& region, Int32 q, Outside outside)
{
    const SideRing ring = MakeSideRing(work.polygons[q]);
    UChar sides = UChar(region.sides[q] & ~RegionWork::PENDING);
    for (Int32 j = 0; j < ring.count; ++j)
        if ((region.sides[q] & RegionWork::Pending(j)) &&
            outside(work.neighbor.PolygonAcrossEdge(ring.point[j], ring.point[ring.Next(j)], q)))
            sides = UChar(sides | (1 << j));
    return sides;
}

// Grows the region of seed s breadth-first over shared sides into marked polygons, consuming
// their marks. A region of s alone gives s its mark back and its flag 0. While a region grows,
// flag 1 means "queued": flags are reset per seed and outline stamps come only later. The sides
// looked at are kept for the border: no polygon across is a border side at once; a side to a
// neighbour that neither joins nor is in the region yet is pending, settled once the region is
// complete.
void GrowRegion(PolygonWork& work, RegionWork& region, Int32 s, const JoinTest& join)
{
    region.region.Append(s);
    work.marks[s] = 0;
    region.flags[s] = 1;
    for (Int i = 0; i < region.region.GetCount(); ++i)
    {
        const Int32 q = region.region[i];
        const SideRing ring = MakeSideRing(work.polygons[q]);
        const Vector unitQ = join.UnitNormal(q);
        UChar border = 0;
        for (Int32 j = 0; j < ring.count; ++j)
        {
            const Int32 nb = work.neighbor.PolygonAcrossEdge(ring.point[j], ring.point[ring.Next(j)], q);
            if (nb < 0 || nb >= work.polygonCount)
            {
                border = UChar(border | (1 << j));
            }
            else if (work.marks[nb] == 1 && region.flags[nb] != 1 && join(unitQ, nb))
            {
                work.marks[nb] = 0;
                region.flags[nb] = 1;
                region.region.Append(nb);
            }
            else if (region.flags[nb] != 1)
            {
                border = UChar(border | RegionWork::Pending(j));
            }
        }
        region.sides[q] = border;
    }
    region.grown = region.region.GetCount();
    if (region.grown == 1)
    {
        work.marks[s] = 1;
        region.flags[s] = 0;
    }
}

// Traces the region with its border sides.
void TraceGrownRegion(PolygonWork& work, RegionWork& region, TraceVariant variant, RunList& runs)
{
    MakeBoundarySides(work, region);
    TraceRegion(work, region, variant, runs);
}

// The root of x's set (its lowest polygon), halving the path on the way.
Int32 FindRoot(BaseArray<Int32>& parent, Int32 x)
{
    while (parent[x] != x)
    {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

// Every region of the marked polygons at once, when growth from each seed in turn would find the
// same ones: the regions are then the sets of marked polygons linked by joining sides, and one
// sweep over the polygons in index order finds them all (a union-find whose roots are the lowest
// members), reading the adjacency in memory order where growth breadth-first would wander. That
// holds when "q is across a side of nb" whenever "nb is across a side of q" for joining marked
// polygons, which a non-manifold edge can break (the polygon across is the lowest other one);
// false then, with nothing appended and the work as it was, and growth does it. Regions are
// handled in the order of their lowest polygon, as the seeds would find them: a region of one
// polygon gives its single-polygon run, a larger one its traced outlines.
Bool BuildRegionsBySweep(PolygonWork& work, RegionWork& region, const JoinTest& join, TraceVariant variant,
                         RunList& runs)
{
    const Int32 count = work.polygonCount;
    const Neighbor& neighbor = work.neighbor;
    BaseArray<Int32>& parent = region.flags; // the sets while sweeping; flags again from tracing on
    BaseArray<Int32>& next = region.chain;
    if (!next.Resize(count))
        return false;
    for (Int32 q = 0; q < count; ++q)
        parent[q] = work.marks[q] == 1 ? q : -1;
    Bool symmetric = true;
    // The unit normal of q once needed, and the last one worked out before q's (previous's), which
    // serves again where that polygon lies across (the left side of a row).
    Vector unitQ, previousUnit;
    Int32 unitOf = -1, previous = -1;
    for (Int32 q = 0; q < count && symmetric; ++q)
    {
        if (parent[q] < 0)
            continue;
        const SideRing ring = MakeSideRing(work.polygons[q]);
        if (unitOf >= 0)
        {
            previousUnit = unitQ;
            previous = unitOf;
            unitOf = -1;
        }
        UChar border = 0;
        for (Int32 j = 0; j < ring.count; ++j)
        {
            const Int32 a = ring.point[j], b = ring.point[ring.Next(j)];
            const Int32 nb = neighbor.PolygonAcrossEdge(a, b, q);
            if (nb < 0 || nb >= count || parent[nb] < 0)
            {
                border = UChar(border | (1 << j));
                continue;
            }
            // A later polygon across settles the side when it is swept: q is the first polygon of
            // that edge, so the side back from there leads to q. Towards an earlier polygon the
            // way back must be checked.
            if (nb > q)
                continue;
            if (neighbor.PolygonAcrossEdge(a, b, nb) != q)
            {
                symmetric = false;
                break;
            }
            if (unitOf != q)
            {
                unitQ = join.UnitNormal(q);
                unitOf = q;
            }
            if (join.Joins(unitQ, nb == previous ? previousUnit : join.UnitNormal(nb)))
            {
                const Int32 x = FindRoot(parent, q), y = FindRoot(parent, nb);
                if (x != y)
                    parent[std::max(x, y)] = std::min(x, y);
                continue;
            }
            // Settled once the regions are complete: the two may still be in one region. The
            // sides of nb on this edge wait as well.
            border = UChar(border | RegionWork::Pending(j));
            const SideRing back = MakeSideRing(work.polygons[nb]);
            for (Int32 k = 0; k < back.count; ++k)
            {
                const Int32 u = back.point[k], v = back.point[back.Next(k)];
                if ((u == a && v == b) || (u == b && v == a))
                    region.sides[nb] = UChar(region.sides[nb] | RegionWork::Pending(k));
            }
        }
        region.sides[q] = border;
    }
    if (!symmetric)
    {
        for (Int32 q = 0; q < count; ++q)
        {
            region.flags[q] = 0;
            region.sides[q] = 0;
        }
        return false;
    }
    // A pending side is a border side between two regions. The polygon across it is asked again
    // rather than kept: a list of them would cost more memory than the regions themselves.
    for (Int32 q = 0; q < count; ++q)
    {
        if (!(region.sides[q] & RegionWork::PENDING))
            continue;
        const Int32 root = FindRoot(parent, q);
        region.sides[q] =
            SettledSides(work, region, q, [&](Int32 nb) { return FindRoot(parent, nb) != root; });
    }
    // Each region's members as a chain in ascending order from its root: built from the highest
    // polygon down, the root's own entry holding the chain's head until the root is reached.
    constexpr Int32 END = -1, DONE = -2;
    for (Int32 q = 0; q < count; ++q)
        next[q] = END;
    for (Int32 q = count - 1; q >= 0; --q)
    {
        if (parent[q] < 0)
            continue;
        const Int32 root = FindRoot(parent, q);
        if (root != q)
        {
            next[q] = next[root];
            next[root] = q;
        }
    }
    for (Int32 q = 0; q < count; ++q)
        region.flags[q] = 0;

    for (Int32 s = 0; s < count; ++s)
    {
        // The first member of a region not handled yet is its root.
        if (work.marks[s] != 1 || next[s] == DONE)
            continue;
        if (next[s] == END)
        {
            next[s] = DONE;
            AppendPolygonRun(work, s, runs);
            continue;
        }
        for (Int32 m = s; m >= 0; m = next[m])
        {
            region.flags[m] = 1;
            if (region.sides[m])
                region.bordering.Append(m);
        }
        TraceRegion(work, region, variant, runs);
        for (Int32 m = s; m >= 0;)
        {
            const Int32 following = next[m];
            region.flags[m] = 0;
            region.sides[m] = 0;
            next[m] = DONE;
            m = following;
        }
        for (Int32 p : region.stamped)
            region.flags[p] = 0;
        region.stamped.Flush();
        region.bordering.Flush();
    }
    return true;
}

void BuildConnectedRegions(PolygonWork& work, RegionWork& region, RunList& runs)
{
    if (BuildRegionsBySweep(work, region, JoinTest(), TraceVariant::CONNECTED, runs))
        return;
    for (Int32 s = 0; s < work.polygonCount; ++s)
    {
        if (work.marks[s] != 1)
            continue;
        region.ResetRegion();
        GrowRegion(work, region, s, JoinTest());
        if (region.region.GetCount() < 2)
            AppendPolygonRun(work, s, runs);
        else
            TraceGrownRegion(work, region, TraceVariant::CONNECTED, runs);
    }
}

void BuildJoinedRegions(PolygonWork& work, RegionWork& region, Float threshold, Bool invert, Bool erase,
                        RunList& runs)
{
    const Int32 count = work.polygonCount;
    // The n-gon flag of every polygon named in any n-gon list.
    BaseArray<UChar> inNgon;
    if (!inNgon.Resize(count))
        return;
    Int32 ngonCount = 0;
    if (work.ngonMap && ReadNgonPolygonLists(work.object, work.ngonCount, work.ngonMap, &work.ngonLists) &&
        work.ngonLists)
        ngonCount = std::min(CountNgons(work.object), work.ngonCount);
    for (Int32 n = 0; n < ngonCount; ++n)
        for (Int32 e = 1; e <= work.ngonLists[n][0]; ++e)
            if (work.ngonLists[n][e] >= 0 && work.ngonLists[n][e] < count)
                inNgon[work.ngonLists[n][e]] = 1;

    const JoinTest join(work, threshold, invert);
    if (erase && !region.taken.Resize(count))
        return;
    // Without n-gons joining, the regions are those of the joining sides alone.
    if (!erase && BuildRegionsBySweep(work, region, join, TraceVariant::JOINED, runs))
        return;

    for (Int32 s = 0; s < count; ++s)
    {
        if (work.marks[s] != 1)
            continue;
        region.ResetRegion();
        Int size = 0;
        if (threshold > 0.0)
        {
            GrowRegion(work, region, s, join);
            size = region.region.GetCount();
        }
        const Int32 ngon = erase && inNgon[s] ? work.ngonMap[s] : -1;
        const Bool joinNgon = ngon >= 0 && ngon < ngonCount;
        if (!joinNgon && size <= 1)
        {
            AppendPolygonRun(work, s, runs);
            continue;
        }
        if (joinNgon)
        {
            // The whole n-gon joins, marked or not, but never a polygon an earlier region outlined.
            const Int32* list = work.ngonLists[ngon];
            // Only s can be listed already: a seed that the growth left alone.
            const Bool seedListed = !region.region.IsEmpty();
            for (Int32 e = 1; e <= list[0]; ++e)
            {
                const Int32 q = list[e];
                if (q < 0 || q >= count || region.flags[q] != 0 || region.taken[q])
                    continue;
                work.marks[q] = 0;
                region.flags[q] = 1;
                if (q != s || !seedListed)
                    region.region.Append(q);
            }
        }
        if (erase)
            for (Int32 q : region.region)
                region.taken[q] = 1;
        TraceGrownRegion(work, region, TraceVariant::JOINED, runs);
    }
}

} // namespace

Bool RegionWork::Allocate(Int32 polygonCount)
{
    return flags.Resize(polygonCount) && sides.Resize(polygonCount);
}

void RegionWork::ResetRegion()
{
    for (Int32 p : region)
    {
        flags[p] = 0;
        sides[p] = 0;
    }
    for (Int32 p : stamped)
        flags[p] = 0;
    region.Flush();
    stamped.Flush();
    bordering.Flush();
    grown = 0;
    outlines = 0;
}

void AppendPolygonRun(const PolygonWork& work, Int32 p, RunList& runs)
{
    Vector run[4];
    Int32 count = 0;
    const Int32 n = work.CornerCount(p);
    const PolygonFrame frame = work.Frame(p);
    for (Int32 k = 0; k < n; ++k)
    {
        if (PlaceCorner(work, frame, p, k, false, false, &run[count]))
            ++count;
    }
    if (count > 0)
        runs.AppendRun(run, count);
}

void MakeBoundarySides(const PolygonWork& work, RegionWork& region)
{
    // A side is a border side when no polygon lies across it or that polygon is not in the region.
    region.bordering.Flush();
    for (Int i = 0; i < region.region.GetCount(); ++i)
    {
        const Int32 q = region.region[i];
        if (region.sides[q] & RegionWork::PENDING)
            region.sides[q] = SettledSides(work, region, q, [&](Int32 nb) { return region.flags[nb] != 1; });
        if (i >= region.grown)
        {
            // Joined to the region without growth (an n-gon): its sides were not looked at yet.
            const SideRing ring = MakeSideRing(work.polygons[q]);
            UChar sides = 0;
            for (Int32 j = 0; j < ring.count; ++j)
            {
                const Int32 nb = work.neighbor.PolygonAcrossEdge(ring.point[j], ring.point[ring.Next(j)], q);
                if (nb < 0 || nb >= work.polygonCount || region.flags[nb] == 0)
                    sides = UChar(sides | (1 << j));
            }
            region.sides[q] = sides;
        }
        if (region.sides[q])
            region.bordering.Append(q);
    }
    // Traces start from the lowest polygon index that still has a border side.
    std::sort(region.bordering.begin(), region.bordering.end());
}

void BuildPolygonRuns(PolygonWork& work, const BaseContainer& data, Int32 mode, RunList& runs)
{
    const Float threshold = data.GetFloat(WIRELOOM_ANGLE_THRESHOLD) * DEGREES_PER_RADIAN;
    const Bool erase = data.GetInt32(WIRELOOM_ERASE_NGONS) == 1;
    const Int32 trace = data.GetInt32(WIRELOOM_TRACE_OUTLINE);
    const Bool connected = mode == MODE_OUTLINE || trace == 1;
    // Single polygons and joined regions make at most one run per marked polygon and about a point
    // per corner: room for that is reserved up front, so that the runs do not grow by copies into
    // fresh memory (room never written costs nothing). Outlines of connected regions are far
    // fewer points and grow as they go.
    const auto reserve = [&]
    {
        Int marked = 0, corners = 0;
        for (Int32 p = 0; p < work.polygonCount; ++p)
        {
            if (work.marks[p] == 1)
            {
                ++marked;
                corners += work.CornerCount(p);
            }
        }
        runs.EnsureCapacity(marked, corners);
    };
    if (!connected && (trace != 0 || (!erase && !(threshold > 0.0))))
    {
        // Single polygons need no adjacency: the corners were checked, so it could not fail.
        reserve();
        for (Int32 p = 0; p < work.polygonCount; ++p)
            if (work.marks[p] == 1)
                AppendPolygonRun(work, p, runs);
        return;
    }
    // The object's polygons outlive the work: the adjacency reads them where they are.
    if (!work.neighbor.InitInPlace(work.pointCount, work.polygons, work.polygonCount))
        return;
    RegionWork region;
    if (!region.Allocate(work.polygonCount))
        return;
    if (connected)
    {
        BuildConnectedRegions(work, region, runs);
        return;
    }
    reserve();
    BuildJoinedRegions(work, region, threshold, data.GetInt32(WIRELOOM_THRESHOLD_INVERT) == 1, erase, runs);
}

} // namespace wireloom
