// Source collection (flattening a source object into clones of the point objects it stands for)
// and spline reading (the points of a point object per segment, in a reference space); the point
// lists of objects and Objects lists and the point-tag routines, which no build calls
// (GetPointFunctionsLists.cpp, GetPointFunctionsTags.cpp).
#pragma once

#include "Wireloom/WireloomTypes.h"

#include "sdk/sdk.h"

namespace wireloom
{

// What a flattened source clone is; one code per clone, in the kinds array beside the clones.
enum SourceKind : Int32
{
    SOURCE_SPLINE = 1,
    SOURCE_POLYGON = 2,
    SOURCE_MATRIX_POINTS = 3,
    SOURCE_LINE = 5,
    SOURCE_PARTICLES = 7,
};

// Which kinds a collection accepts. COLLECT_ANY becomes COLLECT_SPLINES or COLLECT_POLYGONS with
// the first kind found; COLLECT_MATRIX and COLLECT_PARTICLES apply to the top-level source only.
enum CollectMode : Int32
{
    COLLECT_ANY = 0,
    COLLECT_SPLINES = 1,
    COLLECT_POLYGONS = 2,
    COLLECT_MATRIX = 3,
    COLLECT_ALL = 6,
    COLLECT_PARTICLES = 7,
};

// Where a spline's points come from: the spline object (or a spline generator's spline), or its
// cache (or, without one, the line object the host makes from it).
enum SplineSource : Int32
{
    SPLINE_SOURCE_OBJECT = 1,
    SPLINE_SOURCE_CACHE = 2,
};

// Bool written into a spline's container just before it is cloned: the clone's closed state.
constexpr Int32 CLONE_CLOSED_ID = 5006;
// Int32 written into a caller's kind container: the kind of the last clone taken (lines as 1).
constexpr Int32 SOURCE_KIND_ID = 5001;

// Flattens source into clones of the point objects it stands for, appending each clone (owned by
// the caller, who frees it) to clones and its SourceKind to kinds. A null or disabled source gives
// nothing. mode is the collection's starting mode (the caller's value never changes); kindContainer
// (may be null) receives SOURCE_KIND_ID.
void CollectSourceGeometry(BaseObject* source, CollectMode mode, BaseArray<BaseObject*>& clones,
                           BaseArray<Int32>& kinds, BaseContainer* kindContainer, SplineSource splineSource);

// The walk behind CollectSourceGeometry: object, its children and (unless single) its following
// siblings, narrowing *mode as kinds are found. Runs on an explicit stack, so neither long sibling
// chains nor deep hierarchies deepen the call stack. A null object or mode gives nothing.
void WalkSourceGeometry(BaseObject* object, CollectMode* mode, BaseArray<BaseObject*>& clones,
                        BaseArray<Int32>& kinds, BaseContainer* kindContainer, SplineSource splineSource,
                        Bool single);

// True when an enabled deformer (info OBJECT_MODIFIER) is a sibling of object, a sibling of one of
// its ancestors below the top level, or a direct child of object. False for null.
Bool HasEnabledDeformer(BaseObject* object);

// The document's particle scene hook (ID_PARTICLE_SCENE_HOOK) when it has one of that type, else
// null (also for a null document).
BaseList2D* FindParticleMaster(BaseDocument* doc);

// Asks op's first MoData tag for its MoData (MSG_GET_MODATA with {null, 0, false}). Null when op
// is null, has no MoData tag, or the tag refuses or answers without data; owned tells whether the
// caller must release the data (MoDataFree).
MoData* RequestMoData(BaseObject* op, Bool& owned);

// The points of one point object per segment, moved into a reference space, with the object's
// closed state. Owns its arrays; there is one tangent list per point list, possibly shorter.
struct SplineRecord
{
    SplineRecord() = default;
    SplineRecord(const SplineRecord&) = default;
    SplineRecord(SplineRecord&&) = default;
    SplineRecord& operator=(const SplineRecord&) = default;
    SplineRecord& operator=(SplineRecord&&) = default;
    // Releases the tangents, then the points.
    ~SplineRecord();

    Int64 spare = 0;
    BaseArray<BaseArray<Vector>> segmentPoints;
    BaseArray<BaseArray<Tangent>> segmentTangents;
    Bool closed = false;
};

// Reads object (a spline, line or polygon object) into record, replacing what it held: one segment
// per segment entry (one segment of all points without entries), points mapped by
// inverse(reference) * object's global matrix and tangents by its rotation and scale. closed is
// CLONE_CLOSED_ID when true, else the object's own closed setting. local: reference becomes the
// identity and everything is copied unchanged. Segment counts that run past the point count are
// cut at the last point; a null object leaves the record empty.
void ReadSplineSegments(SplineRecord& record, BaseObject* object, Matrix& reference, Bool local);

// ---------------------------------------------------------------------------------------------
// Point lists. Nothing of the generator calls these routines; they read characteristic points of
// sources into lists in the space of a reference matrix M: a local point p of an object becomes
// inverse(M) * mg * p, a global position inverse(M) * p (the inverse of a singular M is the
// identity, so such an M gives global points).

// Lists of points; an empty PointLists means nothing was found, one empty list a source that was
// recognised but has no points.
using PointLists = BaseArray<BaseArray<Vector>>;

// Points of a polygon (or, for ALL and ORIGIN, any point) object.
enum PolygonPointMode : Int32
{
    POLYGON_POINTS_ALL = 1,
    POLYGON_POINTS_EDGE_MIDPOINTS = 2,
    POLYGON_POINTS_NGON_CENTRES = 3,
    POLYGON_POINTS_ORIGIN = 4,
};

// Points of a line or spline object: the object's own points (every value but 2 and 3), those of
// its caches, or its origin.
enum LinePointMode : Int32
{
    LINE_POINTS_OBJECT = 1,
    LINE_POINTS_CACHE = 2,
    LINE_POINTS_ORIGIN = 3,
};

// The points of one flattened source clone of the given SourceKind (as CollectSourceGeometry made
// it): splines, polygon and line objects through the routines below with mode handed on; the clone
// positions of a matrix object (flag bit 1), or every 4th point of its cache's deform cache; the
// visible particles of an emitter; the particles of a particle group (or of the group a particle
// geometry object stands for) with its descendants. Empty for a null object, kind 0, an unknown
// kind and any missing data (tag, MoData, document, particle system, group, or the host's particle
// functions). Writes nothing to the scene.
PointLists ExtractPointLists(BaseObject* object, Int32 kind, BaseDocument* document, Int32 mode,
                             Bool perSegment, const Matrix& reference);

// Appends the global positions of the live particles of group, in entry order, then (unless top)
// those of group's following siblings with their descendants, then those of its descendants; so a
// top call covers group and its descendants but not its siblings. Nothing without the host's
// particle functions. Runs on an explicit stack.
void CollectParticlePositions(BaseObject* group, BaseList2D* particleSystem, BaseArray<Vector>& out,
                              Bool top);

// Appends at most one list of points of object by PolygonPointMode: every point (any object with
// points), the midpoint of every edge once (edges inside an n-gon left out), the centre of every
// n-gon (the mean of its polygons' corner means), or the object's origin. Edge midpoints and
// n-gon centres need a polygon object whose adjacency can be built; another mode appends nothing.
void PolygonPointLists(BaseObject* object, Int32 mode, const Matrix& reference, PointLists& result);

// Appends the positions sampled along the deform cache of object's cache, one per point of object
// itself, at offsets i / n (single precision) of the segment being walked; per segment, or as one
// list. Without such a deformed spline, LinePointLists with mode. Segment counts past the point
// count are cut there.
void SplinePointLists(BaseObject* object, PointLists& result, Bool perSegment, const Matrix& reference,
                      Int32 mode);

// Appends the points of object (or, in mode LINE_POINTS_CACHE, of its deform cache, else its cache's
// deform cache or its cache) placed with objectMatrix, per segment or as one list; in mode
// LINE_POINTS_ORIGIN one list holding object's origin. Segment counts past the point count are cut
// there.
void LinePointLists(BaseObject* object, PointLists& result, const Matrix& reference,
                    const Matrix& objectMatrix, Bool perSegment, Int32 mode);

// The points of everything source flattens to (COLLECT_ANY, the SplineSource of settings' Int32
// POINT_TAG_SPLINE_MODE_ID), in the space of reference (not null): per segment, or as exactly one
// list. Polygon clones give nothing (mode 0).
PointLists SourcePointLists(BaseObject* source, BaseObject* reference, BaseDocument* document,
                            Bool perSegment, BaseContainer settings);

// The points of the enabled entries of list (flag bit 1) other than holder, each through the
// holder's first point tag that links it (modes from the tag; the flattening writes the kind into
// the tag), in holder's space; per segment, or one list per entry. Refreshes the holder's point
// tags first. When both draw arrays are given they are emptied and receive, for entries with flag
// bit 2, a copy of each list with the entry's mark. Empty for a null list.
PointLists ObjectListPointLists(const InExcludeData* list, BaseObject* holder, BaseDocument* document,
                                Bool perSegment, PointLists* drawLists, BaseArray<UChar>* drawMarks);

// Node bit that keeps an object without caches from being FindPointObject's hit.
constexpr Int32 POINT_OBJECT_SKIP_BIT = 0x200;

// The first plain point object in object's deform cache (or else cache), in object itself when it
// has neither, or in its children, depth first. An object that has a cache is never the hit
// itself. Null when there is none.
BaseObject* FindPointObject(BaseObject* object);

// ---------------------------------------------------------------------------------------------
// Point tags: one plain tag of type POINT_SOURCE_TAG per source of an in/exclude list, on the
// object that holds the list, with the extraction modes for that source. Nothing of the generator
// calls these routines; the host registers no such tag type, so the tags have a plain container.

constexpr Int32 POINT_SOURCE_TAG = 1218262;
// Keys of a point tag's container (SOURCE_KIND_ID is the kind the flattening writes).
constexpr Int32 POINT_TAG_SPLINE_MODE_ID = 5002;  // LinePointMode, also the flattening's SplineSource
constexpr Int32 POINT_TAG_POLYGON_MODE_ID = 5003; // PolygonPointMode
constexpr Int32 POINT_TAG_LEAD_ID = 5004;         // Bool: the lead tag of the marked entries
constexpr Int32 POINT_TAG_SOURCE_ID = 5005;       // link: the source object
constexpr Int32 POINT_TAG_LIST_ID = 2010;         // the list parameter given at creation
constexpr Int32 POINT_TAG_AUX_ID = 2017;          // the second value given at creation
// Bool of an in/exclude entry's own data container: the entry is marked.
constexpr Int32 ENTRY_MARK_ID = 10;
// The point-tag parameters a description may show lie in this id range.
constexpr Int32 POINT_TAG_PARAMETER_FIRST = 5000;
constexpr Int32 POINT_TAG_PARAMETER_LAST = 5500;

// Appends the objects (read with document) of the marked entries of list, in order. Always true.
Bool CollectMarkedObjects(const InExcludeData* list, BaseDocument* document, BaseArray<BaseObject*>& out);

// Appends holder's point tags, in tag order, whose source is one of objects. False for a null
// holder, and false with out emptied when two of them hold different kinds (SOURCE_KIND_ID).
Bool CollectMarkedPointTags(BaseObject* holder, const BaseArray<BaseObject*>& objects,
                            BaseArray<BaseTag*>& out);

// Marks and names holder's point tags after list's marked entries: the lead tag (the first marked
// one) gets POINT_TAG_LEAD_ID true and, with two or more marked tags, the name "<count> Elements"
// and a DESCRIPTION dirty mark; every other point tag false and its source's name. Nothing for a
// null list. Always true.
Bool UpdatePointTags(BaseObject* holder, const InExcludeData* list);

// Adds to description the check boxes showAllId ("Show All Used Points") and alwaysShowId ("Always
// Show Points") when not 0, the Objects list objectsId, and, when list has marked entries with
// marked tags, every parameter of the lead tag's own description but the first. Entries follow the
// host's single-id filter except the lead tag's; a refused entry ends the routine. Always true.
Bool AddPointTagDescription(BaseObject* holder, DESCFLAGS_DESC flags, Description* description,
                            Int32 objectsId, const DescID& parent, Int32 showAllId, Int32 alwaysShowId,
                            const InExcludeData* list);

// The lead tag of list's marked entries when id's first level lies in POINT_TAG_PARAMETER_FIRST..
// POINT_TAG_PARAMETER_LAST; else, or without marked tags, null.
BaseTag* FindPointTagForParameter(BaseObject* holder, DescID id, const InExcludeData* list,
                                  BaseDocument* document);

// Draws lists as big green handles in holder's space: in the handles pass always, never in the
// highlights pass, in others only when always; each list only when showAll or its mark is set (a
// missing mark counts as unset).
void DrawPointLists(BaseObject* holder, Int32 pass, BaseDraw* view, BaseDrawHelp* drawHelp, Bool always,
                    Bool showAll, const BaseArray<UChar>& marks, const PointLists& lists);

// For a drop of a node on parameter listId of holder: removes holder's orphan point tags (their
// source is gone; each removal recorded for undo) and, unless one of its point tags already links
// the node, inserts a new first point tag for it (modes 1, listId and aux kept, named after the
// node, recorded for undo). Nothing for another parameter or no node.
void CreatePointTag(BaseObject* holder, const DescriptionCheckDragAndDrop& message, Int32 listId, Int32 aux);

// As CreatePointTag, only removing orphans.
void RemoveOrphanPointTags(BaseObject* holder, const DescriptionCheckDragAndDrop& message, Int32 listId);

} // namespace wireloom
