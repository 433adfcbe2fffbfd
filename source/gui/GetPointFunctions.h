// Source collection (flattening a source object into clones of the point objects it stands for)
// and spline reading (the points of a point object per segment, in a reference space).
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

} // namespace wireloom
