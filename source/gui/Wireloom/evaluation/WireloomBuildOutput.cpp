// The output stages of the output builder: how the runs of each clone become named splines under
// the result null, by Segments mode.
#include "Wireloom/evaluation/WireloomBuild.h"

namespace wireloom
{

namespace
{

// The suffixes follow the source name, as in "Cube Closed"; the tag separator puts two spaces
// between source name and tag name.
const String OPEN_SUFFIX(" Open");
const String CLOSED_SUFFIX(" Closed");
const String TAG_SEPARATOR("  ");

// Colour use off, black and no x-ray: the fixed starting record for every colour read in these
// stages.
ObjectColorProperties ZeroColour()
{
    ObjectColorProperties colour;
    colour.usecolor = 0;
    colour.color = Vector(0.0);
    colour.xray = false;
    return colour;
}

ObjectColorProperties ColourOf(const BaseObject* op)
{
    ObjectColorProperties colour = ZeroColour();
    // Starting from ZeroColour gives the record defined values before op fills it.
    op->GetColorProperties(&colour);
    return colour;
}

// The colour record of the As Input and Explode stages for one source.
ObjectColorProperties SourceColour(const BuildState& state, const BaseObject* source,
                                   const ObjectColorProperties& stageColour)
{
    // None takes the generator's record, As Input the source's own, and any other value the stage
    // colour the caller chose.
    switch (state.data.GetInt32(WIRELOOM_COLORIZE))
    {
    case COLORIZE_NONE:
        return ColourOf(state.op);
    case COLORIZE_AS_INPUT:
        return ColourOf(source);
    default:
        return stageColour;
    }
}

BaseArray<BaseTag*> ObjectTags(BuildState& state, BaseObject* source)
{
    // Without selection tags no tag lookup runs and every clone is extracted with an empty tag
    // list.
    if (state.selectionTags.IsEmpty())
        return {};
    return state.generator.TagsOfObject(state.selectionTags, source);
}

SplineObject* MakeSpline(BuildState& state, const RunList& runs, SegmentState segmentState,
                         ObjectColorProperties& colour)
{
    // The one randomState seeded by StartBuild goes by address to every spline of the build, so
    // the order in which splines are made matters.
    return state.generator.BuildSplineFromRuns(&state.data, &runs, state.op, &state.randomState, segmentState,
                                               &colour);
}

Bool AnyFlag(const RunClosedFlags& flags, UChar flag)
{
    // Linear scan; an empty list gives false.
    for (UChar f : flags)
        if (f == flag)
            return true;
    return false;
}

// The splines of one clone in the Explode stage.
void ExplodeClone(BuildState& state, const RunList& runs, const RunClosedFlags& flags, const String& name,
                  ObjectColorProperties& colour, BaseObject* result)
{
    // Without a split or a segment state each run becomes its own spline with the clone's name:
    // three runs give three splines.
    if (!state.closureSplit || state.segmentState == SEGMENT_STATE_NONE)
    {
        for (const PointRun& run : runs)
        {
            RunList part;
            part.AppendRun(run);
            InsertOutputSpline(MakeSpline(state, part, state.segmentState, colour), name, result);
        }
        return;
    }
    // Flags must pair one to one with runs; otherwise this clone adds no splines.
    if (flags.GetCount() != runs.GetCount())
        return;
    // Example: OPEN_AND_CLOSED with flags [0, 1, 0] gives a Closed spline of run 1 and an Open
    // spline of runs 0 and 2; CLOSED always makes a Closed spline, even when no run has flag 1.
    const Bool closed = state.segmentState == SEGMENT_STATE_CLOSED ||
                        (state.segmentState == SEGMENT_STATE_OPEN_AND_CLOSED && AnyFlag(flags, 1));
    const Bool open = state.segmentState == SEGMENT_STATE_OPEN ||
                      (state.segmentState == SEGMENT_STATE_OPEN_AND_CLOSED && AnyFlag(flags, 0));
    // The Closed spline is inserted first; as each insert goes first under result, the Open spline
    // then sits above it.
    if (closed)
        InsertOutputSpline(MakeSpline(state, RunsWithFlag(runs, flags, 1), SEGMENT_STATE_CLOSED, colour),
                           name + CLOSED_SUFFIX, result);
    if (open)
        InsertOutputSpline(MakeSpline(state, RunsWithFlag(runs, flags, 0), SEGMENT_STATE_OPEN, colour),
                           name + OPEN_SUFFIX, result);
}

// As Input and Explode walk the same way: per source, per clone, one extraction of the clone with
// the source's tags.
template <typename PerClone>
void WalkClones(BuildState& state, const ObjectColorProperties& stageColour, PerClone perClone)
{
    // Colour, tags and name are taken once per source and shared by its clones; each clone gets
    // fresh runs and flags, so a clone without a weight list hands perClone empty ones.
    WalkSources(state,
                [&](Int32 i, BaseObject* source, const SourceClones& clones)
                {
                    ObjectColorProperties colour = SourceColour(state, source, stageColour);
                    const BaseArray<BaseTag*> objectTags = ObjectTags(state, source);
                    const String name = source->GetName();
                    for (Int32 k = 0; k < clones.GetCount(); ++k)
                    {
                        // Only the clone itself is extracted, with the tags found on its source.
                        BaseArray<BaseObject*> objects;
                        objects.Append(clones[k]);
                        RunList runs;
                        RunClosedFlags flags;
                        ExtractClone(state, objects, objectTags, ClonePosition(state, i, k), flags, runs);
                        perClone(runs, flags, name, colour);
                    }
                });
}

} // namespace

RunList RunsWithFlag(const RunList& runs, const RunClosedFlags& flags, UChar flag)
{
    RunList part;
    // The loop stops at the shorter list, so surplus runs or flags are left out.
    for (Int i = 0; i < runs.GetCount() && i < flags.GetCount(); ++i)
        if (flags[i] == flag)
            part.AppendRun(runs[i]);
    return part;
}

void InsertOutputSpline(SplineObject* spline, const String& name, BaseObject* parent)
{
    // A spline that could not be made arrives as null and is skipped.
    if (!spline)
        return;
    spline->SetName(name);
    // Named before insertion; InsertUnder puts it first under parent, so later splines sit above
    // earlier ones.
    spline->InsertUnder(parent);
}

void BuildAsInputStage(BuildState& state, BaseObject* result)
{
    // Random and Greyscale start each source from the generator's record, any other value from
    // ZeroColour; SourceColour then replaces it for None and As Input.
    const Int32 colorize = state.data.GetInt32(WIRELOOM_COLORIZE);
    const ObjectColorProperties stageColour =
        (colorize == COLORIZE_RANDOM || colorize == COLORIZE_GREYSCALE) ? ColourOf(state.op) : ZeroColour();
    WalkClones(
        state, stageColour,
        [&](const RunList& runs, const RunClosedFlags&, const String& name, ObjectColorProperties& colour)
        { InsertOutputSpline(MakeSpline(state, runs, state.segmentState, colour), name, result); });
}

void BuildExplodeStage(BuildState& state, BaseObject* result)
{
    // Explode always hands ZeroColour as the stage colour, so Random and Greyscale begin from the
    // zero record rather than the generator's.
    WalkClones(state, ZeroColour(),
               [&](const RunList& runs, const RunClosedFlags& flags, const String& name,
                   ObjectColorProperties& colour)
               { ExplodeClone(state, runs, flags, name, colour, result); });
}

void BuildAsTagsStage(BuildState& state, BaseObject* result)
{
    // As Tags works only from selection tags; without any the result null stays empty.
    if (state.selectionTags.IsEmpty())
        return;
    const Int32 colorize = state.data.GetInt32(WIRELOOM_COLORIZE);
    const ObjectColorProperties generatorColour = ColourOf(state.op);
    // With As Input and the generator's colour use set to always, the generator's record replaces
    // every source's own.
    const Bool generatorColourForAll =
        colorize == COLORIZE_AS_INPUT && generatorColour.usecolor == ID_BASEOBJECT_USECOLOR_ALWAYS;

    WalkSources(state,
                [&](Int32 i, BaseObject* source, const SourceClones& clones)
                {
                    ObjectColorProperties colour = ZeroColour();
                    if (colorize == COLORIZE_NONE)
                        colour = ColourOf(state.op);
                    else if (colorize == COLORIZE_AS_INPUT)
                        colour = generatorColourForAll ? generatorColour : ColourOf(source);

                    for (BaseTag* tag : state.selectionTags)
                    {
                        // Only tags owned by this source count; each owned tag gives its own name
                        // and one spline per clone.
                        if (GetTagOwner(tag) != source)
                            continue;
                        const String name = source->GetName() + TAG_SEPARATOR + tag->GetName();
                        BaseArray<BaseTag*> tags;
                        tags.Append(tag);
                        // Every clone extracts the same source with this one tag, so the clones'
                        // splines differ only by the weight list at their positions.
                        for (Int32 k = 0; k < clones.GetCount(); ++k)
                        {
                            // The tags sit on the source, so the source itself is extracted.
                            BaseArray<BaseObject*> objects;
                            objects.Append(source);
                            // Each clone starts from no runs: a clone without weights must not repeat the
                            // last clone's runs.
                            RunList runs;
                            RunClosedFlags flags;
                            ExtractClone(state, objects, tags, ClonePosition(state, i, k), flags, runs);
                            InsertOutputSpline(MakeSpline(state, runs, state.segmentState, colour), name,
                                               result);
                        }
                    }
                });
}

} // namespace wireloom
