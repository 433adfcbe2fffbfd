// The output builder and the contour builder, step by step; the steps live in
// WireloomBuildFrame.cpp and WireloomBuildOutput.cpp.
#include "Wireloom/evaluation/WireloomBuild.h"
#include "Wireloom/messages/WireloomIcons.h"

#include <utility>

namespace wireloom
{

BaseObject* PolygonOutlinePolyQyClass::BuildOutputObject(BaseContainer* data, BaseObject* op)
{
    // Null data or op gives no object and stores nothing.
    if (!data || !op)
        return nullptr;
    BuildState state(*this, *data, op, op->GetDocument());
    // StartBuild runs before the document check, so even an early return has the cap flag cleared
    // and the seed set.
    StartBuild(state);
    if (!state.doc)
    {
        // Every return path stores the dirty count, so NeedsRebuild does not see the generator as
        // changed on the next check.
        StoreBuildDirty(state);
        return EmptyResultSpline();
    }
    BaseObject* result = BaseObject::Alloc(Onull);
    if (!result)
    {
        StoreBuildDirty(state);
        return nullptr;
    }

    const Int32 mode = data->GetInt32(WIRELOOM_MODE);
    // The icon id changes only for a mode that has an icon; otherwise the last id stays.
    if (const ModeIcon* icon = FindModeIcon(mode))
        modeIconId = icon->iconId;
    ResolveSegmentState(state, false);
    GatherSources(state);

    // With no clone anywhere the early return also leaves the input count and points required as
    // the last build left them.
    if (!AnySourceHasClones(state))
    {
        // Nothing to extract: the points drawn from an earlier build are gone as well.
        originalPoints.Reset();
        StoreBuildDirty(state);
        return result;
    }

    const Int32 pointCap = data->GetInt32(WIRELOOM_POINT_CAP);
    // Both counters are zeroed before any extraction, so FinishBuild adds only this build's
    // usedCount.
    data->SetInt32(WIRELOOM_INPUT_POINT_COUNT, 0);
    data->SetInt32(WIRELOOM_POINTS_REQUIRED, 0);
    SetCapAndSelectionTags(state, pointCap);
    PrepareWeightLists(state);

    const Int32 segments = op->GetDataInstance()->GetInt32(WIRELOOM_SEGMENTS);
    // A closure split always goes to Explode whatever Segments says; Segments values without a
    // branch here leave the result null empty but still write the texts.
    if (state.closureSplit || segments == SEGMENTS_EXPLODE_ALL)
    {
        // Flushed before each stage so no drawn points remain from an earlier build.
        originalPoints.Flush();
        BuildExplodeStage(state, result);
    }
    else if (segments == SEGMENTS_AS_INPUT)
    {
        originalPoints.Flush();
        BuildAsInputStage(state, result);
    }
    else if (segments == SEGMENTS_AS_TAGS)
    {
        originalPoints.Flush();
        BuildAsTagsStage(state, result);
    }

    WriteCountTexts(state);
    FinishBuild(state);
    return result;
}

SplineObject* PolygonOutlinePolyQyClass::BuildContourSpline(BaseContainer* data, BaseObject* op,
                                                            BaseDocument* doc)
{
    if (!data || !op)
        return nullptr;
    // doc comes from the host here rather than from op, so the check below tests the passed
    // document.
    BuildState state(*this, *data, op, doc);
    StartBuild(state);
    if (!doc)
    {
        StoreBuildDirty(state);
        return EmptyResultSpline();
    }
    // true: the contour never takes the combined OPEN_AND_CLOSED state, which gives NONE here.
    ResolveSegmentState(state, true);
    GatherSources(state);

    // No pre-pass here: a build without clones still writes the texts and calls
    // BuildSplineFromRuns with no runs.
    SetCapAndSelectionTags(state, data->GetInt32(WIRELOOM_POINT_CAP));
    PrepareWeightLists(state);
    originalPoints.Flush();
    data->SetInt32(WIRELOOM_INPUT_POINT_COUNT, 0);
    data->SetInt32(WIRELOOM_POINTS_REQUIRED, 0);

    // Every clone's runs and closed flags, clone after clone in the source walk.
    RunList buildRuns;
    RunClosedFlags buildFlags;
    // With Restrict Selection and at least one selection tag, every clone of a source holding none
    // of those tags is skipped.
    const Bool skipUntagged =
        data->GetInt32(WIRELOOM_RESTRICT) == RESTRICT_SELECTION && !state.selectionTags.IsEmpty();
    WalkSources(state,
                [&](Int32 i, BaseObject* source, const SourceClones& clones)
                {
                    BaseArray<BaseTag*> objectTags;
                    if (!state.selectionTags.IsEmpty())
                        objectTags = TagsOfObject(state.selectionTags, source);
                    for (Int32 k = 0; k < clones.GetCount(); ++k)
                    {
                        if (skipUntagged && objectTags.IsEmpty())
                            continue;
                        BaseArray<BaseObject*> objects;
                        objects.Append(clones[k]);
                        RunList runs;
                        RunClosedFlags flags;
                        ExtractClone(state, objects, objectTags, ClonePosition(state, i, k), flags, runs);
                        // Flags are appended per clone in run order, so the combined lists stay
                        // paired only when each clone gives one flag per run; the count check
                        // below catches a mismatch.
                        for (UChar flag : flags)
                            buildFlags.Append(flag);
                        // The first clone's runs are taken over whole: most builds have one.
                        if (buildRuns.IsEmpty())
                            buildRuns = std::move(runs);
                        else
                            buildRuns.Append(runs);
                    }
                });

    ObjectColorProperties colour;
    op->GetColorProperties(&colour);
    WriteCountTexts(state);

    SplineObject* spline = nullptr;
    if (state.closureSplit && state.segmentState != SEGMENT_STATE_NONE)
    {
        // Example: OPEN with flags [1, 0, 0] keeps runs 1 and 2, CLOSED keeps run 0; unequal
        // counts build nothing and return null.
        if (buildFlags.GetCount() == buildRuns.GetCount())
        {
            const UChar wanted = state.segmentState == SEGMENT_STATE_CLOSED ? 1 : 0;
            const RunList part = RunsWithFlag(buildRuns, buildFlags, wanted);
            spline = BuildSplineFromRuns(data, &part, op, &state.randomState, state.segmentState, &colour);
        }
    }
    else
        spline = BuildSplineFromRuns(data, &buildRuns, op, &state.randomState, state.segmentState, &colour);

    // FinishBuild runs even when no spline was made, so the counts and dirty value are stored on
    // this path too.
    FinishBuild(state);
    return spline;
}

} // namespace wireloom
