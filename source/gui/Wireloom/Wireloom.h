// The generator object: turns polygon geometry into splines in Edge, Polygon and Outline modes.
//
// Every stage is a virtual operation of this one class. Its definitions are split by stage, one
// folder each below source/gui/Wireloom/:
//   Wireloom.cpp        life, Init and registration
//   description/        parameter description (rows as tables and their builder), enabling rules
//                       and the parameter hooks
//   messages/           messages: icons, picture buttons, Objects-list sync
//   commands/           button commands
//   evaluation/         evaluation entries, rebuild check, collectors of sources, the output and
//                       contour builders, spline assembly and random colours, viewport drawing
//   fields/             field sampling and tag helpers
//   extraction/         distance, angle and index routines shared by the extraction stages
//   polygon/            Polygon and Outline extraction
//   edge/               the Edge pipeline
//   ../GetPointFunctions.*  source collection and spline reading, and the point-list and point-tag
//                       routines that no build calls
#pragma once

#include "Wireloom/WireloomParameters.h"
#include "Wireloom/WireloomTypes.h"
#include "Wireloom/polygon/WireloomPolygonTypes.h"

#include "sdk/sdk.h"

namespace wireloom
{

// Point data of a polygon object; kept for the layout of saved generators, read by no stage but
// the uncalled index-string routine.
class PolygonPointDataPolyQyClass : public BaseData
{
public:
    PolygonPointDataPolyQyClass() = default;
    // Records are held by value in nested arrays, so they copy their fields (not the base).
    PolygonPointDataPolyQyClass(const PolygonPointDataPolyQyClass& o)
        : BaseData(), kind(o.kind), weight(o.weight), count(o.count), owner(o.owner), flags(o.flags)
    {
        points.CopyFrom(o.points);
        indices.CopyFrom(o.indices);
        normals.CopyFrom(o.normals);
        weights.CopyFrom(o.weights);
        polygons.CopyFrom(o.polygons);
        edges.CopyFrom(o.edges);
        centers.CopyFrom(o.centers);
        groups.CopyFrom(o.groups);
    }
    ~PolygonPointDataPolyQyClass() override = default;

    Int32 kind = 0;
    Float weight = 0.0;
    Int64 count = 0;
    void* owner = nullptr;
    Int32 flags = 0;
    BaseArray<Vector> points;
    BaseArray<Int32> indices;
    BaseArray<Vector> normals;
    BaseArray<Float> weights;
    BaseArray<Int32> polygons;
    BaseArray<Int32> edges;
    BaseArray<Vector> centers;
    BaseArray<BaseArray<Int32>> groups;
};

// Centre point record; read or written by no stage.
class CenterPointPolyQyClass : public BaseData
{
public:
    ~CenterPointPolyQyClass() override = default;

    Vector center;
    Vector normal;
    Vector tangent;
    Float radius = 0.0;
    Vector minimum;
    Vector maximum;
};

class PolygonOutlinePolyQyClass : public ObjectData
{
public:
    PolygonOutlinePolyQyClass();
    ~PolygonOutlinePolyQyClass() override;

    // Framework operations, in the framework's order.
    Bool Init(GeListNode* node) override;
    Bool Message(GeListNode* node, Int32 type, void* data) override;
    Bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    Bool GetDParameter(GeListNode* node, const DescID& id, GeData& t_data, DESCFLAGS_GET& flags) override;
    Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& t_data,
                       DESCFLAGS_SET& flags) override;
    Bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& t_data, DESCFLAGS_ENABLE flags,
                      const BaseContainer* itemdesc) override;
    // Draws originalPoints as small yellow handles in the handles pass while Draw Original Points is
    // on and op is enabled; SKIP in the object, box and x-ray passes, the framework's answer in the
    // highlights pass.
    DRAWRESULT Draw(BaseObject* op, DRAWPASS drawpass, BaseDraw* bd, BaseDrawHelp* bh) override;
    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override;
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;
    SplineObject* GetContour(BaseObject* op, BaseDocument* doc, Float lod, BaseThread* bt) override;

    // Own stages, in their fixed order.
    // Appends first and each of its following siblings to objects; always true.
    virtual Bool AppendObjectAndSiblings(BaseObject* first, BaseArray<BaseObject*>& objects);
    // Polygon and Outline extraction of the objects (one clone, or the source in As Tags output) in
    // generator space, restricted by tags or weights, within the point cap; the runs it found.
    virtual RunList ExtractPolygonAndOutlineRuns(BaseObject* op, BaseDocument* doc,
                                                 BaseArray<BaseObject*>& objects,
                                                 const BaseArray<BaseTag*>& tags, Int32* capThreshold,
                                                 Int32* usedCount, WeightList* weights);
    // Distance between two points.
    virtual Float PointDistance(const Vector& a, const Vector& b);
    // One new spline (owned by the caller) from runs: segments, point order, spline settings,
    // colour, copied tag and closed state; advances randomState for random colours. A null runs
    // reads as an empty list. Null when data is null or the spline cannot be allocated or sized
    // (more than 2^31 - 1 points included): callers must skip a null spline, never name or insert it.
    virtual SplineObject* BuildSplineFromRuns(BaseContainer* data, const RunList* runs, BaseObject* op,
                                              Int64* randomState, SegmentState segmentState,
                                              ObjectColorProperties* colour);
    // The selection tags linked in the enabled selection rows of the current Mode, in row order:
    // polygon rows (polygon selection tags) in Polygon and Outline modes, edge rows (edge selection
    // tags) in Edge mode, nothing for another Mode or a null data. A row counts when its flag is
    // exactly 1; a tag linked twice is listed twice. The tags belong to the scene.
    virtual BaseArray<BaseTag*> CollectSelectionTags(BaseContainer* data, BaseDocument* doc);
    // Called by nothing. The runs of one region of polygons (seed in it; the others listed in
    // region and flagged 1 in flags), every point a corner grown from its polygon's centre by
    // WIRELOOM_GROW_DISTANCE or WIRELOOM_GROW_PERCENT and offset along its normal by
    // WIRELOOM_OFFSET (scaled by the corner weight with WIRELOOM_OFFSET_FIELDS): one run of the
    // seed's corners for a region of one, else one run per outline, with one point per region
    // polygon at each outline vertex. The per-polygon tables are those of the extraction, indexed
    // by polygon. Takes over neighbor (flushed before returning) in every case, and ngonLists and
    // ngonMap (CoreFree) on an abort. Appends to runs, empties region, writes outline stamps (2 and
    // more) into flags. False after an abort (an outline that stops moving): then the partial run
    // is appended and every table passed is emptied. A null neighbor or data, a seed outside the
    // tables or flags shorter than them give false at once.
    virtual Bool TraceGrownOutline(BaseArray<Vector>& centres, BaseArray<Vector>& normals,
                                   CornerPoints& directions, CornerWeights& weights, RunList& runs,
                                   CornerPoints& positions, Int32 seed, Neighbor* neighbor,
                                   const BaseContainer* data, BaseArray<Int32>& region, RegionFlags& flags,
                                   IndexRuns& indexRuns, ElementMarks& marks, BaseArray<UChar>& ngonMembers,
                                   Bool eraseNgons, Int32 regionSize, Int32** ngonLists, Int32* ngonMap);
    // Marks (1) the elements 0..count-1 selected in each selection tag of tags, in tag order, while
    // *usedCount is below cap, raising *usedCount for each newly marked element; once the cap is
    // reached (or for an index beyond marks) every selected element of every tag is counted
    // instead. Entries that are not selection tags and a null usedCount are skipped.
    virtual void MarkSelectedElements(const BaseArray<BaseTag*>& tags, Int32 count, ElementMarks& marks,
                                      Int32 cap, Int32* usedCount);
    // Indices 0..count-1 selected in the first tag of tags, when that tag sits on object; else empty.
    virtual IndexRun SelectedIndicesOfTag(BaseObject* object, const BaseArray<BaseTag*>& tags, Int32 count);
    // Appends one run per segment of the splines at node (node and what lies below it), in the
    // space of reference, and one flag per run by the Spline closure rule of data: Open adds the
    // first point to a closed segment's run (flag 0), Closed flags every run 1, Open & Closed flags
    // 1 and drops the last point of a run that ends where it starts (an empty run gets 0); another
    // value appends the run without a flag. A null node appends nothing.
    virtual void ReadSplineRuns(BaseObject* node, RunList* runs, Matrix reference,
                                RunClosedFlags* closedFlags, BaseContainer* data);
    // Builds (and drops) the text of each record's index array; returns the number of outer entries.
    virtual Int32 BuildIndexStrings(const BaseArray<BaseArray<PolygonPointDataPolyQyClass>>& lists);
    // Appends to out one list per run of runs: weights[index] for each corner index of the run, 1.0
    // where the index is outside the weights.
    virtual void GatherRunWeights(const IndexRuns& runs, CornerWeights& out, const WeightList& weights);
    // Advances state with the generator's linear congruential constants (signed 64-bit arithmetic
    // that wraps, then the non-negative remainder of the modulus); a value in [0, 1). A null state
    // gives 0.0 and changes nothing.
    virtual Float NextRandom(Int64* state);
    // True when a new build is needed; updates the comparison members as it goes.
    virtual Bool NeedsRebuild(BaseObject* op, BaseDocument* doc);
    // One build for GetVirtualObjects: the result null with the output splines (a new empty spline
    // when op is in no document). Writes the counters and flags back into data.
    virtual BaseObject* BuildOutputObject(BaseContainer* data, BaseObject* op);
    // One build for GetContour: a single spline holding every run, or null.
    virtual SplineObject* BuildContourSpline(BaseContainer* data, BaseObject* op, BaseDocument* doc);
    // Restriction by edge selection tags: for each tag and each selected side (4 x polygon + side)
    // of object with two different points, marks its edge while usedCount <= capThreshold, counting
    // an edge when it is first marked, and over the cap counts (without marking) every such side
    // whose edge is unmarked; works out the vertex normals of the side's points. edgeCount and
    // objectAgain are not used; a tag that is not a selection tag selects nothing.
    virtual void MarkSelectedEdges(BaseObject* object, const BaseArray<BaseTag*>& tags, Int32 edgeCount,
                                   EdgeMarks& marks, const Neighbor& neighbor, const CPolygon* polygons,
                                   VertexNormals& normals, BaseObject* objectAgain, Int32 capThreshold,
                                   Int32* usedCount);
    // Edge extraction of the objects (null entries skipped) in generator space: edge table, point
    // cap, restriction, Erase Ngons, facing or visibility, dihedral threshold, then chained runs
    // (closedFlags gets one flag per run) or exploded, trimmed runs. Adds each object's point count
    // to the input point count. A failed adjacency or unreadable n-gons end the call with the runs
    // gathered so far. Null cap or used count read as 0 (the count is then not kept).
    virtual RunList ExtractEdgeRuns(BaseObject* op, BaseDocument* doc, BaseArray<BaseObject*>& objects,
                                    const BaseArray<BaseTag*>& tags, Int32* capThreshold, Int32* usedCount,
                                    RunClosedFlags* closedFlags, WeightList* weights);
    // Uncalled: marks every border edge and every edge whose two face normals are at least the
    // reserved angle apart, working out vertex normals when data has an offset.
    virtual void FilterEdgesByAngle(BaseContainer* data, EdgeMarks& marks, const Neighbor& neighbor,
                                    const CPolygon* polygons, BaseObject* object, const Vector* points,
                                    VertexNormals& normals);
    // Restriction by field weights (one per point of object): marks an edge whose mean end weight is
    // above the field threshold while usedCount <= capThreshold, counting every judged edge once;
    // a side with a point past the weights is skipped. Works out the vertex normals of every side.
    // Does nothing when op is in no document.
    virtual void RestrictEdgesByFields(BaseObject* object, BaseContainer* data, EdgeMarks& marks,
                                       BaseObject* op, const Neighbor& neighbor, const CPolygon* polygons,
                                       VertexNormals& normals, Int32 capThreshold, Int32* usedCount,
                                       const WeightList* weights);
    // Facing filter: clears the marks of edges whose normal (the face's at a border, else the mean
    // of both faces') lies outside the facing window seen from the viewpoint of Facing Source;
    // then, with Visible Only, the visibility test from there. An angle that is not a number keeps
    // the mark. Without an active view where one is needed, or in Range mode without document
    // settings, nothing changes.
    virtual void FilterEdgesByFacing(BaseContainer* data, EdgeMarks& marks, const Neighbor& neighbor,
                                     const CPolygon* polygons, BaseObject* object, const Vector* points,
                                     VertexNormals& normals, BaseDocument* doc);
    // With Visible Only: clears the marks of edges that the active view does not see (with Invert:
    // sees) by the visibility sample rule; a ray that hits nothing sees nothing. Without Visible
    // Only, or without an active view, nothing changes.
    virtual void FilterEdgesByVisibility(BaseContainer* data, EdgeMarks& marks, const Neighbor& neighbor,
                                         const CPolygon* polygons, BaseObject* object, const Vector* points,
                                         VertexNormals& normals, BaseDocument* doc);
    // Dihedral threshold: keeps a marked interior edge whose face normals are more than the
    // threshold apart (with Invert: less), and a border edge only with Draw Open Edges; an angle
    // that is not a number keeps the mark. A threshold below 0.01 degrees changes nothing.
    virtual void FilterEdgesByThreshold(BaseContainer* data, EdgeMarks& marks, const Neighbor& neighbor,
                                        const CPolygon* polygons, BaseObject* object, const Vector* points,
                                        VertexNormals& normals, BaseDocument* doc);
    // Chains the marked edges through the host's edge-to-spline command on a copy of object without
    // its children (points moved along their vertex normals by offset, weighted when Offset Fields
    // applies and weights hold one entry per normal) and replaces runs by the spline's runs in the space of
    // generatorMatrix, appending their closed flags. neighbor numbers the edges: the adjacency of
    // object (one of other counts is built again on object; runs are emptied when that fails). The
    // copy holds only the kept edges and their points, which the command chains as on a whole copy.
    // runs stays as it was without marks or polygons, or when the copy or the command fails.
    // polygons, points, objectTags, edgeCount, doc and op are not used.
    virtual void ChainEdgesIntoRuns(EdgeMarks& marks, BaseObject* object, RunList* runs,
                                    const CPolygon* polygons, Float offset, VertexNormals& normals,
                                    const Vector* points, Neighbor& neighbor,
                                    const BaseArray<BaseTag*>& objectTags, Matrix generatorMatrix,
                                    Int32 edgeCount, BaseDocument* doc, BaseContainer* data, BaseObject* op,
                                    RunClosedFlags* closedFlags, const WeightList* weights);
    // The table of neighbor's edges over polygons (neighbor's polygon count of them): each entry
    // from the first side, in polygon and side order, with two different points. object is not
    // used.
    virtual EdgePointTable BuildEdgeTable(const Neighbor& neighbor, const CPolygon* polygons,
                                          BaseObject* object);
    virtual BaseArray<BaseTag*> TagsOfObject(const BaseArray<BaseTag*>& tags, BaseObject* object);
    // The entries of objects that are the tag's owner, once per occurrence.
    virtual BaseArray<BaseObject*> ObjectsOwningTag(const BaseArray<BaseObject*>& objects, BaseTag* tag);
    // Adds the dirty counts of the field objects of node's field list parameter id to dirtySum and
    // sets layerKind to 1 when a layer of the kinds that need it is met; leaves both alone otherwise.
    virtual void SumFieldListDirty(Int32 id, Int32& dirtySum, Int32& layerKind, GeListNode* node,
                                   BaseDocument* doc);
    // Swaps a and b (all coordinates) to order them along the axis of type 0..5, with one tie-break
    // by secondary; other types do nothing.
    virtual void CompareSwapOnAxis(Int32 type, Int32 secondary, Vector& a, Vector& b);
    // Appends one weight list per entry of points (global-space points per polygon object),
    // sampling the field list once for all, guarded against fields that re-enter the generator.
    virtual void SampleFieldWeights(BaseContainer* data, BaseObject* op, const ObjectPointLists& points,
                                    WeightLists& weights);

    // The child sources of a Children-mode generator: first and its following siblings, each null
    // (or empty polygon object) replaced by its direct children, one level only. Always true.
    Bool CollectChildSources(BaseObject* first, BaseArray<BaseObject*>& objects, BaseObject* generator);

    // The field restriction of the Polygon and Outline extraction: marks each polygon (each n-gon as
    // a whole) whose corners reach WIRELOOM_FIELD_THRESHOLD in weights at half of them or more, and
    // raises *usedCount once per polygon and per n-gon, with no cap. Nothing without a document for
    // op. A corner whose index has no weight counts for nothing (a lone polygon's total leaves it
    // out); corners outside 0..pointCount-1 are never read.
    void RestrictPolygonsByFields(const BaseContainer* data, BaseObject* op, BaseObject* object,
                                  const CPolygon* polygons, Int32 polygonCount, const Vector* points,
                                  Int32 pointCount, ElementMarks& marks, Int32* usedCount,
                                  const WeightList* weights);

    // Angle at vertex v between p and q in degrees (law of cosines); NaN when v equals p or q.
    static Float VertexAngle(const Vector& v, const Vector& p, const Vector& q);
    // Corner k (0..3 for a, b, c, d) of polygon i; -1 for another k.
    static Int32 CornerByIndex(const CPolygon* polygons, Int32 i, Int32 k);
    // Intersection of the line o + t*d with the plane through c with normal n; a line parallel to
    // the plane gives o. Always true.
    static Bool LinePlaneIntersection(const Vector& o, const Vector& d, const Vector& c, const Vector& n,
                                      Vector& result);
    // Maps value from [inMin, inMax] to [outMin, outMax], optionally through curve, repeating or
    // clamping above and below the range.
    static Float MapRange(Float value, Float inMin, Float inMax, Float outMin, Float outMax,
                          const SplineData* curve, Bool repeat, Bool lowClamp, Bool highClamp);

    // State kept between host calls, in declaration order.
    BaseArray<Int32> objectListFlags;
    BaseArray<BaseObject*> lastSources;
    BaseArray<Matrix> lastSourceMatrices;
    BaseArray<Int32> lastSourceDirty;
    Int32 lastFieldDirty = 0;
    C4D_Falloff* fieldSampler = nullptr;
    PolygonPointDataPolyQyClass pointData;
    CenterPointPolyQyClass centerPoint;
    Int32 modeIconId = -1;
    BaseArray<Vector> originalPoints;
    Int64 randomModulus = 4294967296LL;
    Int64 randomIncrement = 1013905223LL; // deliberately not the common 1013904223: saved colours rely on it
    Int64 randomMultiplier = 1664525LL;
    Matrix lastCameraMatrix;
    Int32 lastBuildDirty = 0;
};

// Collectors of scene objects; each appends to objects (never clears it); a null first appends
// nothing; always true. The generator argument is not used.
// first and each following sibling, in order.
Bool CollectSiblings(BaseObject* first, BaseArray<BaseObject*>& objects, BaseObject* generator);
// first and its following siblings with all their descendants, every object after its descendants.
Bool CollectHierarchy(BaseObject* first, BaseArray<BaseObject*>& objects, BaseObject* generator);
// The enabled objects of first, its following siblings and all their descendants, parents before
// children; the descendants of a disabled object are still visited.
Bool CollectEnabledHierarchy(BaseObject* first, BaseArray<BaseObject*>& objects);

// The Objects-mode sources of a build, in list order: a listed object other than a null counts when
// it is enabled and its entry has bit 0 (use as source) set; a listed null stands for its enabled
// direct children whose own entries have bit 0 set. Empty entries and op itself are skipped, and an
// object reached twice (its own entry and a listed null) is appended once, at its first place.
// Appends to sources; nothing without a list (or with a null data). Always true.
Bool CollectListedSources(BaseContainer* data, BaseObject* op, BaseDocument* doc,
                          BaseArray<BaseObject*>& sources);

// The allocator handed to the registry: a zero-filled generator from the host core's allocator,
// or null when memory runs out.
NodeData* AllocateGenerator();

// Registers the generator with its icon and writes the version line; the registry's answer.
Bool RegisterGenerator(Bool preferenceFlag);

// Registration constants.
constexpr Int32 GENERATOR_INFO_FLAGS = 0x48C;
constexpr Int32 GENERATOR_PREFERENCE_INFO_FLAG = 0x10000000;
constexpr Int32 PREFERENCE_PLUGIN_ID = 1057196;
constexpr Int32 PREFERENCE_FLAG_ID = 2000;

} // namespace wireloom
