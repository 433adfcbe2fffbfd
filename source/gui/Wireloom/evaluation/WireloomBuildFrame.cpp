// The frame of a build: segment state, sources, pre-pass, point cap, weight lists, the extraction
// call and the closing writes.
#include "Wireloom/WireloomArithmetic.h"
#include "Wireloom/evaluation/WireloomBuild.h"

#include "sdk/primitives.h"

namespace wireloom
{

namespace
{

// True when the type id lies in the inclusive range FIELD_OBJECT_TYPE_FIRST to
// FIELD_OBJECT_TYPE_LAST; op must not be null.
Bool IsFieldObject(const BaseObject* op)
{
    const Int32 type = op->GetType();
    return type >= FIELD_OBJECT_TYPE_FIRST && type <= FIELD_OBJECT_TYPE_LAST;
}

// A field object first among the child sources would stand in for the geometry; the first later
// source that is no field object takes the front place among the generator's children instead.
void MoveGeometryBeforeFields(BaseObject* op, const BaseArray<BaseObject*>& sources)
{
    // Example: sources [field, field, cube, sphere] moves the cube under op; a list of field
    // objects only, or one that starts with geometry, moves nothing.
    if (sources.IsEmpty() || !IsFieldObject(sources[0]))
        return;
    for (Int i = 1; i < sources.GetCount(); ++i)
    {
        BaseObject* source = sources[i];
        if (IsFieldObject(source))
            continue;
        // The object leaves its current place before InsertUnder puts it under op; only the first
        // non-field source is moved, then the function returns.
        source->Remove();
        source->InsertUnder(op);
        return;
    }
}

Bool FieldsInUse(const BaseContainer& data)
{
    if (data.GetInt32(WIRELOOM_RESTRICT) == RESTRICT_FIELDS)
        return true;
    // A NaN offset counts as set.
    return data.GetInt32(WIRELOOM_OFFSET_FIELDS) == 1 && data.GetFloat(WIRELOOM_OFFSET) != 0.0;
}

// The clone's points in global space; empty for a clone without polygons.
void AppendGlobalPoints(BaseObject* clone, ObjectPointLists& points)
{
    // The entry is appended before any check, so a clone without polygons or points still holds
    // one empty list and the point lists stay aligned with clone positions.
    BaseArray<Vector>* entry = points.Append();
    if (!entry || !ReadTagData(clone, Tpolygon))
        return;
    const auto* local = static_cast<const Vector*>(ReadTagData(clone, Tpoint));
    const Int32 count = clone->GetTagDataCount(Tpoint);
    // The count is the Tpoint tag data count; when the points are missing or the resize fails the
    // entry stays empty.
    if (!local || !entry->Resize(count))
        return;
    const Matrix mg = clone->GetMg();
    for (Int32 i = 0; i < count; ++i)
        (*entry)[i] = mg * local[i];
}

} // namespace

void SourceClones::Flatten(BaseObject* source)
{
    // Freeing first keeps the clones of the previous source from leaking or mixing with the new
    // ones.
    Free();
    if (source)
        CollectSourceGeometry(source, COLLECT_POLYGONS, _clones, _kinds, nullptr, SPLINE_SOURCE_OBJECT);
}

void SourceClones::Free()
{
    // The clones are owned here; after freeing, both arrays are flushed so a second Free does
    // nothing.
    for (BaseObject*& clone : _clones)
        BaseList2D::Free(clone);
    _clones.Flush();
    _kinds.Flush();
}

void StartBuild(BuildState& state)
{
    // Cleared first so that a build that returns early reports no exceeded cap.
    state.data.SetInt32(WIRELOOM_POINT_CAP_EXCEEDED, 0);
    // Example: seed 7 gives 1507; seed 2147483000 wraps to -2147482796.
    state.randomState = Int64(WrapAdd(state.data.GetInt32(WIRELOOM_SEED), 1500));
}

void ResolveSegmentState(BuildState& state, Bool contour)
{
    const BaseContainer& data = state.data;
    // Both outputs are reset first, so every early return leaves state NONE and no split.
    state.segmentState = SEGMENT_STATE_NONE;
    state.closureSplit = false;
    // Only Edge mode with Connect set to Edge To Spline gets a segment state; Spline Closure and
    // the Edge segments return are read only then.
    if (data.GetInt32(WIRELOOM_MODE) != MODE_EDGE ||
        data.GetInt32(WIRELOOM_CONNECT) != CONNECT_EDGE_TO_SPLINE)
        return;
    switch (data.GetInt32(WIRELOOM_SPLINE_CLOSURE))
    {
    case CLOSURE_OPEN:
        state.segmentState = SEGMENT_STATE_OPEN;
        break;
    case CLOSURE_CLOSED:
        state.segmentState = SEGMENT_STATE_CLOSED;
        break;
    case CLOSURE_OPEN_AND_CLOSED:
        // Open & Closed marks the split, and the Edge segments return then picks which runs the
        // state keeps.
        state.closureSplit = true;
        switch (data.GetInt32(WIRELOOM_EDGE_SEGMENTS_RETURN))
        {
        case RETURN_OPEN:
            state.segmentState = SEGMENT_STATE_OPEN;
            break;
        case RETURN_CLOSED:
            state.segmentState = SEGMENT_STATE_CLOSED;
            break;
        case RETURN_OPEN_AND_CLOSED:
            state.segmentState = contour ? SEGMENT_STATE_NONE : SEGMENT_STATE_OPEN_AND_CLOSED;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void GatherSources(BuildState& state)
{
    // Flushed so a repeated gathering on the same state never keeps earlier sources.
    state.sources.Flush();
    if (state.data.GetInt32(WIRELOOM_SOURCE_MODE) != SOURCE_GEO_CHILDREN)
    {
        CollectListedSources(&state.data, state.op, state.doc, state.sources);
        return;
    }
    // The first gathering serves only to find a field object in front.
    state.generator.CollectChildSources(state.op->GetDown(), state.sources, state.op);
    MoveGeometryBeforeFields(state.op, state.sources);
    // After a move the children under op have changed, so the list is emptied and gathered again;
    // without this it would still start with the field object.
    state.sources.Flush();
    state.generator.CollectChildSources(state.op->GetDown(), state.sources, state.op);
}

Bool AnySourceHasClones(const BuildState& state)
{
    // Flattening has no effect on the scene in polygon collection, so the first clone decides.
    SourceClones clones;
    // Stops at the first source that yields a clone; the clones are freed by the next Flatten or
    // the destructor.
    for (BaseObject* source : state.sources)
    {
        clones.Flatten(source);
        if (clones.GetCount() > 0)
            return true;
    }
    return false;
}

void SetCapAndSelectionTags(BuildState& state, Int32 pointCap)
{
    // Tags, threshold and used count are reset first, so a Mode without a cap leaves threshold 0,
    // usedCount 0 and no tags.
    state.selectionTags.Flush();
    state.capThreshold = 0;
    state.usedCount = 0;
    const Int32 mode = state.data.GetInt32(WIRELOOM_MODE);
    Float share;
    switch (mode)
    {
    case MODE_POLYGON:
    case MODE_OUTLINE:
        share = 0.25;
        break;
    case MODE_EDGE:
        share = 0.5;
        break;
    default:
        return;
    }
    if (state.data.GetInt32(WIRELOOM_RESTRICT) == RESTRICT_SELECTION)
        state.selectionTags = state.generator.CollectSelectionTags(&state.data, state.doc);
    // A fraction of an Int32 always fits an Int32.
    state.capThreshold = Int32(Float(pointCap) * share);
}

void PrepareWeightLists(BuildState& state)
{
    state.firstCloneIndex.Flush();
    state.weightLists.Flush();
    // Decided once per build: either every clone's points are gathered for sampling, or every
    // clone gets an empty list.
    const Bool sample = FieldsInUse(state.data);
    ObjectPointLists points;
    SourceClones clones;
    Int32 position = 0;
    for (BaseObject* source : state.sources)
    {
        clones.Flatten(source);
        for (Int32 k = 0; k < clones.GetCount(); ++k)
        {
            if (sample)
                AppendGlobalPoints(clones[k], points);
            else
                state.weightLists.Append();
        }
        // Appended after the clones are counted, so the entry holds this source's first position.
        // Example: sources with 2, 0 and 3 clones give firstCloneIndex [0, 2, 2, 5].
        state.firstCloneIndex.Append(position);
        position = WrapAdd(position, clones.GetCount());
    }
    // The closing entry holds the total clone count and marks the end of the last source for
    // ClonePosition.
    state.firstCloneIndex.Append(position);
    clones.Free();
    if (sample)
        state.generator.SampleFieldWeights(&state.data, state.op, points, state.weightLists);
}

Int32 ClonePosition(const BuildState& state, Int32 i, Int32 k)
{
    // i must leave room for entry i + 1, so any i past the last source gives -1. Example with [0,
    // 2, 2, 5]: i 2, k 1 gives 3; i 1, k 0 gives 2, which is not below 2, so -1.
    if (i < 0 || i + 1 >= state.firstCloneIndex.GetCount() || k < 0)
        return -1;
    const Int32 position = WrapAdd(state.firstCloneIndex[i], k);
    // A source that flattens to more clones than when the weights were made has no weights there.
    return position < state.firstCloneIndex[i + 1] ? position : -1;
}

Int32 SourceIndexInWalk(const BuildState& state, Int32 i)
{
    const Int32 count = Int32(state.sources.GetCount());
    // Example with four sources and Reverse on: step 0 gives index 3 and step 3 gives index 0.
    return state.data.GetInt32(WIRELOOM_REVERSE) == 0 ? i : count - 1 - i;
}

void ExtractClone(BuildState& state, BaseArray<BaseObject*>& objects, const BaseArray<BaseTag*>& tags,
                  Int32 position, RunClosedFlags& closedFlags, RunList& runs)
{
    // A -1 from ClonePosition or a position past the weight lists leaves runs as passed; the
    // callers pass a fresh empty list, so the clone then yields no runs.
    if (position < 0 || position >= state.weightLists.GetCount())
        return;
    WeightList* weights = &state.weightLists[position];
    PolygonOutlinePolyQyClass& generator = state.generator;
    switch (state.data.GetInt32(WIRELOOM_MODE))
    {
    case MODE_EDGE:
        // The same capThreshold and usedCount fields go by address to every clone's extraction, so
        // one pair serves the whole build; only Edge mode is given closedFlags.
        runs = generator.ExtractEdgeRuns(state.op, state.doc, objects, tags, &state.capThreshold,
                                         &state.usedCount, &closedFlags, weights);
        break;
    case MODE_POLYGON:
    case MODE_OUTLINE:
        runs = generator.ExtractPolygonAndOutlineRuns(state.op, state.doc, objects, tags, &state.capThreshold,
                                                      &state.usedCount, weights);
        break;
    default:
        break;
    }
}

void WriteCountTexts(BuildState& state)
{
    BaseContainer& data = state.data;
    // The input text shows the input point count field as it stands after extraction.
    data.SetString(WIRELOOM_INPUT_POINTS_TEXT,
                   String::IntToString(data.GetInt32(WIRELOOM_INPUT_POINT_COUNT)));
    Int32 factor;
    switch (data.GetInt32(WIRELOOM_MODE))
    {
    case MODE_EDGE:
        factor = 2;
        break;
    case MODE_POLYGON:
    case MODE_OUTLINE:
        factor = 4;
        break;
    default:
        return;
    }
    // Example: usedCount 120 shows 240 in Edge and 480 in Polygon or Outline; WrapMul keeps the
    // product in 32 bits.
    data.SetString(WIRELOOM_USED_POINTS_TEXT, String::IntToString(WrapMul(state.usedCount, factor)));
}

void FinishBuild(BuildState& state)
{
    BaseContainer& data = state.data;
    const Int32 required = WrapAdd(data.GetInt32(WIRELOOM_POINTS_REQUIRED), state.usedCount);
    data.SetInt32(WIRELOOM_POINTS_REQUIRED, required);
    // Example: required 0 plus usedCount 300 against threshold 250 stores 300 and sets the flag to
    // 1; a Mode without a cap has threshold 0, so any used point sets it.
    data.SetInt32(WIRELOOM_POINT_CAP_EXCEEDED, data.GetInt32(WIRELOOM_POINTS_REQUIRED) > state.capThreshold);
    StoreBuildDirty(state);
}

void StoreBuildDirty(BuildState& state)
{
    // NeedsRebuild compares a fresh count of the same dirty classes with this value, so storing it
    // on every path keeps an unchanged generator from rebuilding.
    state.generator.lastBuildDirty = GetDirtyCount(state.op, DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA);
}

SplineObject* EmptyResultSpline()
{
    // Zero points, Bezier type; the caller owns the returned spline.
    return SplineObject::Alloc(0, SPLINETYPE::BEZIER);
}

} // namespace wireloom
