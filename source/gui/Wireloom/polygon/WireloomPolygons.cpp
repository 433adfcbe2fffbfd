// Polygon and Outline extraction: parameters, the object, and the order of the stages.
#include "GetPointFunctions.h"
#include "Wireloom/WireloomArithmetic.h"
#include "Wireloom/polygon/WireloomPolygonWork.h"

namespace wireloom
{

namespace
{

// The polygon object of objects: the first non-null entry with polygons. Every non-null entry
// walked adds its point count to the input point count.
BaseObject* ChooseObject(BaseArray<BaseObject*>& objects, BaseContainer& data)
{
    // Entries are walked in order and the walk stops at the first one with polygon data. Points
    // are counted only up to and including that entry. Example: {null, A with 100 points and no
    // polygons, B with 200 points and polygons, C} adds 300 and returns B; C is never counted. The
    // sum starts from whatever WIRELOOM_INPUT_POINT_COUNT already holds, so this walk does not
    // reset it.
    for (BaseObject* entry : objects)
    {
        if (!entry)
            continue;
        data.SetInt32(WIRELOOM_INPUT_POINT_COUNT,
                      WrapAdd(data.GetInt32(WIRELOOM_INPUT_POINT_COUNT), entry->GetTagDataCount(Tpoint)));
        if (ReadTagData(entry, Tpolygon))
            return entry;
    }
    // No entry has polygons. The points of every non-null entry have still been added to the
    // count.
    return nullptr;
}

// The points of every spline segment, read with generatorMatrix, are appended to drawn as one flat
// list. Where one segment ends and the next begins is not kept.
void AppendDrawnPoints(BaseObject* object, Matrix generatorMatrix, BaseArray<Vector>& drawn)
{
    SplineRecord record;
    ReadSplineSegments(record, object, generatorMatrix, false);
    for (const BaseArray<Vector>& segment : record.segmentPoints)
        for (const Vector& point : segment)
            drawn.Append(point);
}

// The cap loop: every polygon is counted, the first ones up to the cap are marked.
void MarkUpToCap(ElementMarks& marks, Int32 capThreshold, Int32* usedCount)
{
    // Example: a cap of 3, usedCount starting at 1 and five polygons. Polygons 0 and 1 are marked
    // while usedCount is 1 and 2, polygons 2 to 4 are not, and usedCount ends at 6. Marks past the
    // cap are left as they were, not cleared.
    for (Int i = 0; i < marks.GetCount(); ++i)
    {
        if (*usedCount < capThreshold)
            marks[i] = 1;
        *usedCount = WrapAdd(*usedCount, 1);
    }
}

// The facing window of this call (degrees).
FacingWindow PolygonFacingWindow(const BaseContainer& data, BaseDocument* doc, Int32 mode)
{
    // Modes other than Polygon always use a fixed 0 to 90 degree min/max window.
    if (mode != MODE_POLYGON)
        return MinMaxWindow(0.0, 90.0);
    // The angles are stored in radians and turned into degrees here.
    const FacingWindow minMax = MinMaxWindow(data.GetFloat(WIRELOOM_ANGLE_MIN) * DEGREES_PER_RADIAN,
                                             data.GetFloat(WIRELOOM_ANGLE_MAX) * DEGREES_PER_RADIAN);
    Float centre = 0.0;
    // The range window is used only when the angle mode is Range and RangeCentre finds a centre.
    // In every other case the min/max window is returned.
    if (data.GetInt32(WIRELOOM_ANGLE_MODE) != ANGLE_RANGE ||
        !RangeCentre(doc, data.GetFloat(WIRELOOM_ANGLE_RATE), data.GetFloat(WIRELOOM_ANGLE_CENTER), &centre))
        return minMax;
    // Half the range is taken on each side of the centre. For example, a range of 60 degrees gives
    // centre ± 30.
    return RangeWindow(centre, data.GetFloat(WIRELOOM_ANGLE_RANGE) * DEGREES_PER_RADIAN * 0.5);
}

// Where the facing (facing true) or visibility test looks from.
ViewpointSource PolygonViewpoint(const BaseContainer& data, Int32 mode, Bool facing)
{
    // Modes other than Polygon look from the link or the view, for both tests.
    if (mode != MODE_POLYGON)
        return ViewpointSource::LINK_OR_VIEW;
    switch (data.GetInt32(WIRELOOM_FACING_SOURCE))
    {
    case FACING_NONE:
        // With no facing source, the visibility test still looks from the view.
        return facing ? ViewpointSource::ORIGIN : ViewpointSource::VIEW;
    case FACING_VIEW:
        return ViewpointSource::VIEW;
    case FACING_CAMERA:
        return ViewpointSource::LINK_OR_VIEW;
    default:
        // Any source value not listed here looks from the origin.
        return ViewpointSource::ORIGIN;
    }
}

// Marks polygons in work.marks and advances usedCount according to the restrict mode. The caller
// has just sized the marks to the polygon count.
void Restrict(PolygonOutlinePolyQyClass& generator, BaseContainer& data, BaseObject* op,
              const BaseArray<BaseTag*>& tags, PolygonWork& work, Int32 capThreshold, Int32* usedCount,
              const WeightList* weights)
{
    switch (data.GetInt32(WIRELOOM_RESTRICT))
    {
    case RESTRICT_SELECTION:
        // Selection with no tags falls back to the same cap loop as Restrict None.
        if (!tags.IsEmpty())
        {
            generator.MarkSelectedElements(tags, work.polygonCount, work.marks, capThreshold, usedCount);
            break;
        }
        MarkUpToCap(work.marks, capThreshold, usedCount);
        break;
    case RESTRICT_NONE:
        MarkUpToCap(work.marks, capThreshold, usedCount);
        break;
    case RESTRICT_FIELDS:
        // The field vote is not handed capThreshold; it gets only usedCount and the weights.
        generator.RestrictPolygonsByFields(&data, op, work.object, work.polygons, work.polygonCount,
                                           work.points, work.pointCount, work.marks, usedCount, weights);
        break;
    // For an unknown restrict value, no polygon is marked and usedCount does not change.
    default:
        break; // nothing is marked
    }
}

} // namespace

// Stages run in a fixed order: choose the object, restrict (mark and count), facing test,
// visibility test, transforms, corner weights, runs. The result is empty without data,
// capThreshold or usedCount, without a polygon object, when the marks or index runs cannot be
// sized, or when a corner lies outside the points.
RunList PolygonOutlinePolyQyClass::ExtractPolygonAndOutlineRuns(BaseObject* op, BaseDocument* doc,
                                                                BaseArray<BaseObject*>& objects,
                                                                const BaseArray<BaseTag*>& tags,
                                                                Int32* capThreshold, Int32* usedCount,
                                                                WeightList* weights)
{
    RunList runs;
    // A null op gives no container, so the result stays empty.
    BaseContainer* data = op ? op->GetDataInstance() : nullptr;
    if (!data || !capThreshold || !usedCount)
        return runs;
    const Matrix generatorMatrix = op->GetMg();
    const Int32 mode = data->GetInt32(WIRELOOM_MODE);
    // In Polygon mode, visibility follows its own switch. In the other modes it follows an outline
    // method value of 1.
    const Bool visibility = mode == MODE_POLYGON ? data->GetInt32(WIRELOOM_VISIBLE_ONLY) != 0
                                                 : data->GetInt32(WIRELOOM_OUTLINE_METHOD) == 1;
    // The facing test runs only in Polygon mode with a facing source set, or in Outline mode with
    // the facing-angle method.
    const Bool facing =
        mode == MODE_POLYGON
            ? data->GetInt32(WIRELOOM_FACING_SOURCE) != FACING_NONE
            : mode == MODE_OUTLINE && data->GetInt32(WIRELOOM_OUTLINE_METHOD) == OUTLINE_FACING_ANGLE;

    PolygonWork work;
    work.generator = this;
    work.placement.offset = data->GetFloat(WIRELOOM_OFFSET);
    // Weighted offsets apply only when the fields do not restrict. The field list serves either
    // restriction or offset, never both.
    work.placement.weighted =
        data->GetInt32(WIRELOOM_RESTRICT) != RESTRICT_FIELDS && data->GetInt32(WIRELOOM_OFFSET_FIELDS) == 1;
    work.placement.growDistance = data->GetFloat(WIRELOOM_GROW_DISTANCE);
    work.placement.growPercent = data->GetFloat(WIRELOOM_GROW_PERCENT);
    work.placement.absolute = data->GetInt32(WIRELOOM_GROW_ABSOLUTE) != 0;

    // ChooseObject has already added to the input point count, even when it returns null.
    work.object = ChooseObject(objects, *data);
    if (!work.object)
        return runs;
    const Matrix objectMatrix = work.object->GetMg();
    // The original points are appended to originalPoints before any test, so they do not depend on
    // the marks.
    if (data->GetInt32(WIRELOOM_DRAW_ORIGINAL_POINTS) == 1)
        AppendDrawnPoints(work.object, generatorMatrix, originalPoints);

    work.points = static_cast<const Vector*>(ReadTagData(work.object, Tpoint));
    work.pointCount = work.object->GetTagDataCount(Tpoint);
    work.polygons = static_cast<const CPolygon*>(ReadTagData(work.object, Tpolygon));
    work.polygonCount = work.object->GetTagDataCount(Tpolygon);
    // If the n-gon map cannot be read, the run stages see no n-gons.
    if (!ReadNgonIndexMap(work.object, &work.ngonCount, &work.ngonMap))
        work.ngonCount = 0;
    // A failed resize returns before Restrict, so nothing is counted.
    if (!work.marks.Resize(work.polygonCount))
        return runs;

    // Counting happens before the corner check, so usedCount grows even when no runs follow.
    Restrict(*this, *data, op, tags, work, *capThreshold, usedCount, weights);
    // A corner outside the points fails like the adjacency would: counted, but no runs.
    if (!work.points || !work.CornersInRange())
        return runs;

    // Facing comes first: the visibility test casts rays only for polygons still marked, so
    // polygons cleared here cost no rays.
    if (facing)
    {
        Vector viewpoint;
        // When no viewpoint can be resolved, the test is skipped and the marks stay as they are.
        if (ResolveViewpoint(PolygonViewpoint(*data, mode, true), *data, doc, &viewpoint))
            FilterPolygonsByFacing(work, objectMatrix, viewpoint, PolygonFacingWindow(*data, doc, mode));
    }
    if (visibility)
    {
        Vector viewpoint;
        // Outline mode always samples the polygon centre.
        const Int32 sample =
            mode == MODE_POLYGON ? data->GetInt32(WIRELOOM_VISIBILITY_SAMPLE) : SAMPLE_CENTER;
        if (ResolveViewpoint(PolygonViewpoint(*data, mode, false), *data, doc, &viewpoint))
            FilterPolygonsByVisibility(work, objectMatrix, viewpoint, sample,
                                       data->GetInt32(WIRELOOM_VISIBILITY_INVERT) != 0);
    }

    // The rotations have their offsets zeroed, so normals are turned but never moved.
    Matrix generatorRotation = generatorMatrix;
    generatorRotation.off = Vector();
    Matrix objectRotation = objectMatrix;
    objectRotation.off = Vector();
    // T takes object space to global space, then into generator space by the inverse of the
    // generator matrix.
    work.toGenerator = ~generatorMatrix * objectMatrix;
    work.normalMatrix = ~generatorRotation * objectRotation;
    // Each polygon gets its corner list (three corners for a triangle, four otherwise), and
    // GatherRunWeights fills work.cornerWeights from those lists.
    if (work.placement.weighted)
    {
        // The corner lists exist only to be handed over here.
        IndexRuns indexRuns;
        if (!indexRuns.Resize(work.polygonCount))
            return runs;
        for (Int32 p = 0; p < work.polygonCount; ++p)
        {
            const CPolygon& poly = work.polygons[p];
            const Int32 corners[4] = {poly.a, poly.b, poly.c, poly.d};
            indexRuns.Set(p, corners, work.CornerCount(p));
        }
        // A null weights pointer is passed on as this empty list.
        const WeightList none;
        GatherRunWeights(indexRuns, work.cornerWeights, weights ? *weights : none);
    }
    // Runs are built last, once the marks, matrices and weights are final.
    BuildPolygonRuns(work, *data, mode, runs);
    return runs;
}

} // namespace wireloom
