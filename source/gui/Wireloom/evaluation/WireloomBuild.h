// The stages of one build, shared by the output builder and the contour builder:
//   WireloomBuilders.cpp      the two builders in order of their steps
//   WireloomBuildFrame.cpp    segment state, sources, pre-pass, point cap, weight lists, the
//                             extraction call and the closing writes
//   WireloomBuildOutput.cpp   the output stages by Segments mode
#pragma once

#include "GetPointFunctions.h"
#include "Wireloom/Wireloom.h"

namespace wireloom
{

// The polygon clones one source flattens into; owned, and freed when flattened again or destroyed.
class SourceClones
{
public:
    SourceClones() = default;
    SourceClones(const SourceClones&) = delete;
    SourceClones& operator=(const SourceClones&) = delete;
    ~SourceClones() { Free(); }

    // Frees what it held, then flattens source (null gives nothing) into polygon clones.
    void Flatten(BaseObject* source);
    void Free();
    Int32 GetCount() const { return Int32(_clones.GetCount()); }
    BaseObject* operator[](Int32 i) const { return _clones[i]; }

private:
    BaseArray<BaseObject*> _clones;
    BaseArray<Int32> _kinds;
};

// Everything one build keeps between its stages. The generator, container and document outlive it.
struct BuildState
{
    BuildState(PolygonOutlinePolyQyClass& generator, BaseContainer& data, BaseObject* op, BaseDocument* doc)
        : generator(generator), data(data), op(op), doc(doc)
    {
    }

    PolygonOutlinePolyQyClass& generator;
    BaseContainer& data;
    BaseObject* op;
    // The generator's document (output builder) or the one the host passed (contour builder).
    BaseDocument* doc;

    Int64 randomState = 0;
    SegmentState segmentState = SEGMENT_STATE_NONE;
    Bool closureSplit = false;
    Int32 capThreshold = 0;
    Int32 usedCount = 0;
    // In gathering order; the objects belong to the scene.
    BaseArray<BaseObject*> sources;
    BaseArray<BaseTag*> selectionTags;
    // Per source in gathering order: the clone position of its first clone; one entry more at the
    // end holds the number of clones of all sources.
    BaseArray<Int32> firstCloneIndex;
    // One entry per clone position.
    WeightLists weightLists;
};

// The first build step shared by both builders: clears the cap-exceeded flag and seeds the colour
// state with the seed plus 1500, wrapping in 32 bits.
void StartBuild(BuildState& state);
// Works out the segment state and the closure split from Mode, Connect, Spline and the Edge
// segments return. The contour takes no state 8: any other return value gives 0 there.
void ResolveSegmentState(BuildState& state, Bool contour);
// Gathers the sources by the Source mode. Children: a field object first among the child sources
// makes the first later non-field source the generator's first child before the gathering counts.
// Objects: the listed sources, each once.
void GatherSources(BuildState& state);
// True when at least one source flattens to a polygon clone.
Bool AnySourceHasClones(const BuildState& state);
// Collects the selection tags of the Mode's rows under Restrict Selection and sets the threshold:
// the Point Cap times 0.25 (Polygon, Outline) or 0.5 (Edge), cut toward zero; 0 for another Mode.
void SetCapAndSelectionTags(BuildState& state, Int32 pointCap);
// Fills firstCloneIndex and one weight list per clone position, sampling the field list once for
// all clones when fields are in use; otherwise every list is empty.
void PrepareWeightLists(BuildState& state);
// The clone position of clone k of the source at gathering index i; -1 past that source's clones.
Int32 ClonePosition(const BuildState& state, Int32 i, Int32 k);
// The source at step i of the walk: gathering order, or the reverse when Reverse is on.
Int32 SourceIndexInWalk(const BuildState& state, Int32 i);
// Walks the sources in the build's order, flattening each in turn:
// perSource(gathering index, source, its clones). Each source's clones are freed after it.
template <typename PerSource> void WalkSources(BuildState& state, PerSource perSource)
{
    SourceClones clones;
    const Int32 count = Int32(state.sources.GetCount());
    for (Int32 step = 0; step < count; ++step)
    {
        const Int32 i = SourceIndexInWalk(state, step);
        clones.Flatten(state.sources[i]);
        perSource(i, state.sources[i], clones);
        clones.Free();
    }
}
// The extraction of one clone by Mode with the weight list of its position. runs is replaced by
// the new run list; with a position outside the weight lists, or a Mode without extraction,
// nothing runs and runs is left as it is. closedFlags is filled in Edge To Spline.
void ExtractClone(BuildState& state, BaseArray<BaseObject*>& objects, const BaseArray<BaseTag*>& tags,
                  Int32 position, RunClosedFlags& closedFlags, RunList& runs);
// Writes the input and used point texts (the used text by Mode; untouched for another Mode).
void WriteCountTexts(BuildState& state);
// Adds usedCount to the points required and sets the cap-exceeded flag, then stores the
// generator's build dirty count as the build's last host call.
void FinishBuild(BuildState& state);
// Stores the generator's own dirty count (matrix and data) for the rebuild check.
void StoreBuildDirty(BuildState& state);
// A new empty Bezier spline: the result of a build outside a document.
SplineObject* EmptyResultSpline();

// Copies of the runs whose closed flag equals flag, in run order (runs without a flag left out).
RunList RunsWithFlag(const RunList& runs, const RunClosedFlags& flags, UChar flag);
// Names spline and makes it the first child of parent; a spline that could not be made is skipped.
void InsertOutputSpline(SplineObject* spline, const String& name, BaseObject* parent);
// The output stages: one spline per clone (As Input), per run or per open and closed runs
// (Explode), or per tag and clone (As Tags), inserted under result.
void BuildAsInputStage(BuildState& state, BaseObject* result);
void BuildExplodeStage(BuildState& state, BaseObject* result);
void BuildAsTagsStage(BuildState& state, BaseObject* result);

} // namespace wireloom
