// Point lists of objects, of flattened sources and of Objects lists; nothing of the generator calls
// them.
#include "GetPointFunctions.h"

#include "sdk/entry.h"

#include <algorithm>
#include <unordered_map>

namespace wireloom
{

namespace
{

// The segment counts of an object's segment array, each cut so that together they stay within
// pointCount (negative counts read 0): the points of every segment can be walked with one running
// index without leaving the point array.
BaseArray<Int32> SegmentCounts(const BaseObject* object, Int32 pointCount)
{
    // An object without a segment tag, or with a zero or negative segment count, gives an empty
    // array, which AppendBySegments reads as one list of all points.
    BaseArray<Int32> counts;
    const Int32 segmentCount = object->GetTagDataCount(Tsegment);
    const auto* segments = static_cast<const Segment*>(object->ReadTagData(Tsegment));
    if (segmentCount <= 0 || !segments)
        return counts;
    counts.Resize(segmentCount);
    Int32 left = pointCount;
    for (Int32 s = 0; s < Int32(counts.GetCount()); ++s)
    {
        // Each count is clamped to the points still left, so the sum never exceeds pointCount;
        // e.g. pointCount 10 and segment counts 4 and 8 give 4 and 6, and a count of -2 gives 0.
        counts[s] = std::min(std::max(segments[s].cnt, 0), left);
        left -= counts[s];
    }
    return counts;
}

// Appends the positions pointAt(0..n-1), transformed, per segment (perSegment) or as one list.
// Without segment counts the points form one list whatever perSegment says.
template <typename PointAt>
void AppendBySegments(PointLists& result, const BaseArray<Int32>& counts, Int32 n, Bool perSegment,
                      const Matrix& toReference, PointAt&& pointAt)
{
    BaseArray<Vector> list;
    // With no segment counts every point is passed with segment index 0.
    if (counts.IsEmpty())
    {
        list.EnsureCapacity(n);
        for (Int32 i = 0; i < n; ++i)
            list.Append(toReference * pointAt(i, 0));
        result.Append(std::move(list));
        return;
    }
    Int32 i = 0;
    for (Int32 s = 0; s < Int32(counts.GetCount()); ++s)
    {
        // i runs on across segments, so segment s starts where the previous one ended; points past
        // the sum of counts are never read.
        for (Int32 k = 0; k < counts[s]; ++k, ++i)
            list.Append(toReference * pointAt(i, s));
        if (perSegment)
        {
            // A segment with a count of 0 still appends an empty list here, so the list count
            // matches the segment count.
            result.Append(std::move(list));
            // The moved-from list is replaced so that the next segment starts empty.
            list = BaseArray<Vector>();
        }
    }
    // Without perSegment all segments land in this single list, appended even when it is empty.
    if (!perSegment)
        result.Append(std::move(list));
}

// The clone positions of a matrix object (flag bit 1), or every 4th point of the deform cache of
// its cache, as one list.
void MatrixClonePoints(BaseObject* object, const Matrix& reference, PointLists& result)
{
    Bool owned = false;
    // owned is read at the end to decide whether this function frees the data.
    MoData* data = RequestMoData(object, owned);
    if (!data)
        return;
    // Maps the object's local positions into the reference's space: the object's global matrix,
    // then the inverse of the reference.
    const Matrix toReference = ~reference * object->GetMg();
    BaseArray<Vector> list;
    const BaseObject* cache = object->GetCache();
    // A deform cache of the cache takes precedence over the clone matrices.
    if (const BaseObject* deformed = cache ? cache->GetDeformCache() : nullptr)
    {
        const Int32 n = deformed->GetTagDataCount(Tpoint);
        const auto* points = static_cast<const Vector*>(deformed->ReadTagData(Tpoint));
        // n / 4 rounds down, so n = 10 reads points 0 and 4 and ignores the two trailing points.
        for (Int32 j = 0; points && j < n / 4; ++j)
            list.Append(toReference * points[4 * j]);
    }
    else
    {
        const Int32 count = MoDataGetCount(data);
        const auto* matrices = static_cast<const Matrix*>(MoDataGetArray(data, MODATA_MATRIX));
        const auto* flags = static_cast<const Int32*>(MoDataGetArray(data, MODATA_FLAGS));
        // Both arrays are needed; if either is missing the list stays empty but is still appended.
        for (Int32 i = 0; matrices && flags && i < count; ++i)
            if (flags[i] & MOGENFLAG_CLONE_ON)
                list.Append(toReference * matrices[i].off);
    }
    result.Append(std::move(list));
    // Data not marked as owned is left alone.
    if (owned)
        MoDataFree(data);
}

// The visible particles of an emitter, as one list; nothing without a particle tag.
void EmitterPoints(BaseObject* object, const Matrix& reference, PointLists& result)
{
    const auto* emitter = static_cast<const ParticleObject*>(object);
    const Int32 count = emitter->GetParticleCount();
    // Without a particle tag nothing is appended, not even an empty list.
    const BaseTag* tag = object->GetTag(Tparticle);
    if (!tag)
        return;
    // Particle positions are taken as global, so only the inverse reference is applied, not the
    // emitter's matrix.
    const Matrix toReference = ~reference;
    BaseArray<Vector> list;
    for (Int32 i = 0; i < count; ++i)
    {
        const Particle* particle = emitter->GetParticleR(tag, i);
        // Missing or hidden particles are skipped.
        if (particle && (particle->bits & PARTICLEFLAGS::VISIBLE))
            list.Append(toReference * particle->off);
    }
    result.Append(std::move(list));
}

// The particles of a particle group (or of the group a particle geometry object links, else the
// system's first group) with its descendants, as one list.
void GroupPoints(BaseObject* object, BaseDocument* document, const Matrix& reference, PointLists& result)
{
    if (!document)
        return;
    BaseList2D* master = FindParticleMaster(document);
    const ParticleHostTable* particles = GetParticleHostTable();
    if (!particles)
        return;
    BaseObject* group = object;
    if (object->GetType() == Oparticlegeometry)
    {
        // The linked group is resolved against document; when the link is empty the system's first
        // group is used instead.
        group =
            dynamic_cast<BaseObject*>(object->GetDataInstance()->GetLink(PARTICLE_GEOMETRY_GROUP, document));
        if (!group)
        {
            BaseArray<BaseObject*> groups;
            if (!particles->GetParticleGroups(master, &groups) || groups.IsEmpty() || !groups[0])
                return;
            group = groups[0];
        }
    }
    if (!master || !group)
        return;
    BaseArray<Vector> list;
    // top is true, so the group's own descendants are walked but not its siblings.
    CollectParticlePositions(group, master, list, true);
    // Like emitter particles, group positions are taken as global and only the inverse reference
    // is applied.
    const Matrix toReference = ~reference;
    for (Vector& p : list)
        p = toReference * p;
    result.Append(std::move(list));
}

// Mean of a polygon's corners: three for a triangle (c equal to d), else four.
Vector CornerMean(const Vector* points, const CPolygon& polygon)
{
    // A triangle stores its third corner twice, so only a, b and c are averaged.
    if (polygon.c == polygon.d)
        return (points[polygon.a] + points[polygon.b] + points[polygon.c]) * (1.0 / 3.0);
    return (points[polygon.a] + points[polygon.b] + points[polygon.c] + points[polygon.d]) * 0.25;
}

} // namespace

PointLists ExtractPointLists(BaseObject* object, Int32 kind, BaseDocument* document, Int32 mode,
                             Bool perSegment, const Matrix& reference)
{
    PointLists result;
    // A kind of 0 or a null object gives no lists at all.
    if (!object || kind == 0)
        return result;
    const Int32 type = object->GetType();
    switch (kind)
    {
    case SOURCE_SPLINE:
        SplinePointLists(object, result, perSegment, reference, mode);
        break;
    case SOURCE_POLYGON:
        PolygonPointLists(object, mode, reference, result);
        break;
    case SOURCE_MATRIX_POINTS:
        if (type == Omgmatrix)
            MatrixClonePoints(object, reference, result);
        else
        {
            // The clone of a matrix object's deformed cache: all its points, then those of mode.
            PolygonPointLists(object, POLYGON_POINTS_ALL, reference, result);
            PolygonPointLists(object, mode, reference, result);
        }
        break;
    case SOURCE_LINE:
        // The line's own global matrix is used, so its local points land in the reference's space.
        LinePointLists(object, result, reference, object->GetMg(), perSegment, mode);
        break;
    case SOURCE_PARTICLES:
        // Particle sources of any other type give no lists.
        if (type == Oemitter)
            EmitterPoints(object, reference, result);
        else if (type == Oparticlegroup || type == Oparticlegeometry)
            GroupPoints(object, document, reference, result);
        break;
    // Unknown kinds give an empty result.
    default:
        break;
    }
    return result;
}

void CollectParticlePositions(BaseObject* group, BaseList2D* particleSystem, BaseArray<Vector>& out, Bool top)
{
    const ParticleHostTable* particles = GetParticleHostTable();
    if (!particles || !group)
        return;
    // A group's own particles, then its following siblings' walk, then its children's: the
    // children go on the stack first so that everything the siblings add comes off before them.
    BaseArray<BaseObject*> stack;
    stack.Append(group);
    // first marks the starting group, whose siblings are skipped when top is set.
    Bool first = true;
    while (!stack.IsEmpty())
    {
        BaseObject* g = *stack.GetLast();
        stack.Erase(stack.GetCount() - 1);
        for (const ParticleEntry* entry = particles->GetFirstEntry(g); entry;
             entry = particles->GetNextEntry(g, entry))
        {
            const Int32 id = particles->GetEntryParticle(entry);
            // Entries whose particle no longer exists in the system are skipped.
            if (particles->HasParticle(particleSystem, id))
                out.Append(particles->GetParticlePosition(particleSystem, id));
        }
        if (BaseObject* child = g->GetDown())
            stack.Append(child);
        // With top false the starting group's following siblings are walked too; positions are
        // appended untransformed.
        if (!(first && top))
            if (BaseObject* next = g->GetNext())
                stack.Append(next);
        first = false;
    }
}

void PolygonPointLists(BaseObject* object, Int32 mode, const Matrix& reference, PointLists& result)
{
    if (!object)
        return;
    const Matrix mg = object->GetMg();
    const Matrix toReference = ~reference * mg;
    const Int32 pointCount = object->GetTagDataCount(Tpoint);
    const auto* points = static_cast<const Vector*>(object->ReadTagData(Tpoint));
    // A missing point array still appends an empty list, as do zero points.
    if (mode == POLYGON_POINTS_ALL)
    {
        BaseArray<Vector> list;
        list.EnsureCapacity(pointCount);
        for (Int32 i = 0; points && i < pointCount; ++i)
            list.Append(toReference * points[i]);
        result.Append(std::move(list));
        return;
    }
    if (mode == POLYGON_POINTS_ORIGIN)
    {
        BaseArray<Vector> list;
        // The object's global origin, brought into the reference's space.
        list.Append(~reference * mg.off);
        result.Append(std::move(list));
        return;
    }
    // Midpoints and centres need a polygon object; other modes and object types append nothing.
    if ((mode != POLYGON_POINTS_EDGE_MIDPOINTS && mode != POLYGON_POINTS_NGON_CENTRES) ||
        object->GetType() != Opolygon)
        return;
    const Int32 polygonCount = object->GetTagDataCount(Tpolygon);
    const auto* polygons = static_cast<const CPolygon*>(object->ReadTagData(Tpolygon));
    Neighbor neighbor;
    // Neighbor supplies the edge indices and the polygon across each edge; without it nothing is
    // appended.
    if (polygonCount <= 0 || !polygons || !neighbor.Init(pointCount, polygons, polygonCount, nullptr))
        return;
    // The host's map names an n-gon per polygon, or -1 outside any; a map that cannot be read
    // counts as no n-gons. Only values 0..count-1 name an n-gon.
    Int32 ngonCount = 0;
    Int32* map = nullptr;
    if (!ReadNgonIndexMap(object, &ngonCount, &map) || !map)
    {
        CoreFree(map);
        map = nullptr;
        ngonCount = 0;
    }
    // -1 means the polygon belongs to no n-gon, also for out-of-range map values.
    auto ngonOf = [&](Int32 polygon)
    { return (map && map[polygon] >= 0 && map[polygon] < ngonCount) ? map[polygon] : -1; };

    BaseArray<Vector> list;
    list.EnsureCapacity(mode == POLYGON_POINTS_NGON_CENTRES ? ngonCount : neighbor.GetEdgeCount());
    if (mode == POLYGON_POINTS_NGON_CENTRES)
    {
        BaseArray<Vector> sums;
        BaseArray<Int32> members;
        sums.Resize(ngonCount);
        members.Resize(ngonCount);
        // The count checks stop the loop if either Resize failed.
        for (Int32 i = 0; i < polygonCount && sums.GetCount() == ngonCount && members.GetCount() == ngonCount;
             ++i)
        {
            const Int32 g = ngonOf(i);
            if (g < 0)
                continue;
            // Each member polygon adds its own corner mean, so a centre is the mean of polygon
            // centres: an n-gon of triangles centred at (0,0,0) and (3,0,0) gets (1.5,0,0).
            sums[g] += toReference * CornerMean(points, polygons[i]);
            ++members[g];
        }
        for (Int32 g = 0; g < Int32(sums.GetCount()) && g < Int32(members.GetCount()); ++g)
            list.Append(members[g] > 0 ? sums[g] * (1.0 / members[g]) : Vector());
    }
    else
    {
        // A side is marked when an earlier side reached its edge, so every edge gives one midpoint.
        // A side whose corners are one point has no edge of its own and counts as marked.
        BaseArray<UChar> reached;
        reached.Resize(4 * Int(polygonCount));
        for (Int32 i = 0; i < polygonCount && reached.GetCount() == 4 * Int(polygonCount); ++i)
        {
            const CPolygon& p = polygons[i];
            // Repeating a closes the loop so side 3 runs d to a; for a triangle, side 2 runs c to
            // c and is skipped.
            const Int32 corners[5] = {p.a, p.b, p.c, p.d, p.a};
            const Int32* edges = neighbor.PolygonEdges(i);
            for (Int32 s = 0; s < 4; ++s)
            {
                const Int32 u = corners[s], v = corners[s + 1];
                if (u == v)
                    continue;
                // marked is read before the slot is set, so only the first side to reach an edge
                // goes on to add a point.
                const Bool marked = reached[edges[s]] != 0;
                reached[edges[s]] = 1;
                if (marked)
                    continue;
                const Int32 across = neighbor.PolygonAcrossEdge(u, v, i);
                // An edge shared by two polygons of the same n-gon lies inside it and gives no
                // midpoint.
                if (across >= 0 && ngonOf(i) >= 0 && ngonOf(across) == ngonOf(i))
                    continue;
                // Midpoint of the two corners, transformed like every other point.
                list.Append(toReference * ((points[u] + points[v]) * 0.5));
            }
        }
    }
    result.Append(std::move(list));
    CoreFree(map);
}

void SplinePointLists(BaseObject* object, PointLists& result, Bool perSegment, const Matrix& reference,
                      Int32 mode)
{
    if (!object)
        return;
    const BaseObject* cache = object->GetCache();
    const BaseObject* deformed = cache ? cache->GetDeformCache() : nullptr;
    // Without a deformed cache the spline's own points are read as a line in mode.
    if (!deformed)
    {
        LinePointLists(object, result, reference, object->GetMg(), perSegment, mode);
        return;
    }
    // A sampler that cannot be made or initialised reads (0, 0, 0), as without the spline library.
    SplineHelp* sampler = SplineHelp::Alloc();
    if (sampler)
        sampler->InitSplineWith(deformed, SPLINEHELPFLAGS::USERDEFORMERS | SPLINEHELPFLAGS::CONTINUECURVE |
                                              SPLINEHELPFLAGS::RETAINLINEOBJECT);
    // The sample count is the spline's own point count, not that of the deformed cache.
    const Int32 n = std::max(object->GetTagDataCount(Tpoint), 0);
    const BaseArray<Int32> counts = SegmentCounts(object, n);
    const Matrix toReference = ~reference * object->GetMg();
    AppendBySegments(result, counts, n, perSegment, toReference,
                     [&](Int32 i, Int32 segment)
                     {
                         // t is the running index over n, so it never reaches 1; with n = 4 the
                         // samples are at 0, 0.25, 0.5 and 0.75.
                         const Float32 t = Float32(i) / Float32(n);
                         return sampler ? sampler->GetPosition(t, segment, true, false) : Vector();
                     });
    SplineHelp::Free(sampler);
}

void LinePointLists(BaseObject* object, PointLists& result, const Matrix& reference,
                    const Matrix& objectMatrix, Bool perSegment, Int32 mode)
{
    if (!object)
        return;
    // The origin mode ignores points and segments and gives the object's global origin in the
    // reference's space.
    if (mode == LINE_POINTS_ORIGIN)
    {
        BaseArray<Vector> list;
        list.Append(~reference * object->GetMg().off);
        result.Append(std::move(list));
        return;
    }
    const BaseObject* source = object;
    // The cache mode prefers the object's deform cache, then the deform cache of its cache, then
    // the cache itself; other modes read the object.
    if (mode == LINE_POINTS_CACHE)
    {
        if (const BaseObject* deformed = object->GetDeformCache())
            source = deformed;
        else if (const BaseObject* cache = object->GetCache())
            source = cache->GetDeformCache() ? cache->GetDeformCache() : cache;
    }
    const auto* points = static_cast<const Vector*>(source->ReadTagData(Tpoint));
    // n is 0 when there is no point array, so the lambda never indexes a null pointer.
    const Int32 n = points ? std::max(source->GetTagDataCount(Tpoint), 0) : 0;
    const BaseArray<Int32> counts = SegmentCounts(source, n);
    // The given objectMatrix is used, not the matrix of the cache the points came from.
    AppendBySegments(result, counts, n, perSegment, ~reference * objectMatrix,
                     [&](Int32 i, Int32) { return points[i]; });
}

PointLists SourcePointLists(BaseObject* source, BaseObject* reference, BaseDocument* document,
                            Bool perSegment, BaseContainer settings)
{
    BaseArray<BaseObject*> clones;
    BaseArray<Int32> kinds;
    // The collected clones belong to this function and are freed at the end.
    CollectSourceGeometry(source, COLLECT_ANY, clones, kinds, nullptr,
                          SplineSource(settings.GetInt32(POINT_TAG_SPLINE_MODE_ID)));
    PointLists result;
    BaseArray<Vector> accumulator;
    // When the two arrays disagree nothing is extracted, but the clones are still freed.
    if (clones.GetCount() == kinds.GetCount())
    {
        // reference is dereferenced here, so it must not be null.
        const Matrix mg = reference->GetMg();
        for (Int k = 0; k < clones.GetCount(); ++k)
        {
            // Every clone is read with mode 0.
            PointLists lists = ExtractPointLists(clones[k], kinds[k], document, 0, perSegment, mg);
            for (BaseArray<Vector>& list : lists)
            {
                if (perSegment)
                    result.Append(std::move(list));
                else
                    for (const Vector& p : list)
                        accumulator.Append(p);
            }
        }
    }
    // Without perSegment the result is exactly one list, possibly empty.
    if (!perSegment)
        result.Append(std::move(accumulator));
    for (BaseObject*& clone : clones)
        BaseObject::Free(clone);
    return result;
}

PointLists ObjectListPointLists(const InExcludeData* list, BaseObject* holder, BaseDocument* document,
                                Bool perSegment, PointLists* drawLists, BaseArray<UChar>* drawMarks)
{
    // Tag names and lead flags are brought up to date before the tags are read.
    UpdatePointTags(holder, list);
    // The draw outputs are cleared even when list is null.
    if (drawLists)
        drawLists->Flush();
    if (drawMarks)
        drawMarks->Flush();
    PointLists result;
    if (!list)
        return result;
    const Matrix reference = holder->GetMg();
    // The first point tag per source, in tag order: one pass, not one per entry.
    std::unordered_map<const BaseList2D*, BaseTag*> tagOfSource;
    for (BaseTag* t = holder->GetFirstTag(); t; t = t->GetNext())
        if (t->GetType() == POINT_SOURCE_TAG)
            if (const BaseList2D* source = t->GetDataInstance()->GetLink(POINT_TAG_SOURCE_ID, document))
                tagOfSource.emplace(source, t);
    for (Int32 i = 0; i < list->GetObjectCount(); ++i)
    {
        const BaseContainer* entryData = list->GetData(i);
        const Bool mark = entryData && entryData->GetBool(ENTRY_MARK_ID);
        auto* object = dynamic_cast<BaseObject*>(list->ObjectFromIndex(document, i));
        const Int32 flags = list->GetFlags(i);
        // Only entries with flag bit 1 set count; the holder itself and disabled objects are
        // skipped.
        if (!object || !(flags & 1) || object == holder || !IsObjectEnabled(object))
            continue;
        const auto found = tagOfSource.find(object);
        // A listed object without a point tag on the holder gives nothing.
        if (found == tagOfSource.end())
            continue;
        BaseTag* tag = found->second;
        BaseContainer* tagData = tag->GetDataInstance();
        BaseArray<BaseObject*> clones;
        BaseArray<Int32> kinds;
        CollectSourceGeometry(object, COLLECT_ANY, clones, kinds, tagData,
                              SplineSource(tagData->GetInt32(POINT_TAG_SPLINE_MODE_ID)));
        BaseArray<Vector> accumulator;
        if (clones.GetCount() == kinds.GetCount())
        {
            for (Int k = 0; k < clones.GetCount(); ++k)
            {
                const Int32 kind = kinds[k];
                // Polygon sources use the tag's polygon mode, spline and line sources its spline
                // mode, all others mode 0.
                const Int32 mode = kind == SOURCE_POLYGON ? tagData->GetInt32(POINT_TAG_POLYGON_MODE_ID)
                                   : (kind == SOURCE_SPLINE || kind == SOURCE_LINE)
                                       ? tagData->GetInt32(POINT_TAG_SPLINE_MODE_ID)
                                       : 0;
                PointLists lists = ExtractPointLists(clones[k], kind, document, mode, perSegment, reference);
                for (BaseArray<Vector>& points : lists)
                {
                    // Draw copies are kept only for entries with flag bit 2 and when both outputs
                    // are given, one mark per copied list.
                    if ((flags & 2) && drawLists && drawMarks)
                    {
                        drawMarks->Append(mark ? 1 : 0);
                        BaseArray<Vector> copy;
                        copy.CopyFrom(points);
                        drawLists->Append(std::move(copy));
                    }
                    if (perSegment)
                        result.Append(std::move(points));
                    else
                        for (const Vector& p : points)
                            accumulator.Append(p);
                }
            }
        }
        // Without perSegment each entry that passes the checks adds one list.
        if (!perSegment)
            result.Append(std::move(accumulator));
        for (BaseObject*& clone : clones)
            BaseObject::Free(clone);
    }
    return result;
}

BaseObject* FindPointObject(BaseObject* object)
{
    // Depth first as a recursive search would go: an object's cache before its children.
    BaseArray<BaseObject*> stack;
    if (object)
        stack.Append(object);
    while (!stack.IsEmpty())
    {
        BaseObject* op = *stack.GetLast();
        stack.Erase(stack.GetCount() - 1);
        // The deform cache is preferred over the plain cache.
        BaseObject* cache = op->GetDeformCache() ? op->GetDeformCache() : op->GetCache();
        if (!cache && !op->GetBit(POINT_OBJECT_SKIP_BIT) && op->IsInstanceOf(Opoint))
            return op;
        // Children are pushed last first so that the first child comes off the stack first.
        for (BaseObject* child = static_cast<BaseObject*>(op->GetDownLast()); child; child = child->GetPred())
            stack.Append(child);
        if (cache)
            stack.Append(cache);
    }
    return nullptr;
}

} // namespace wireloom
