// Meshes between the host's plain form and the SDK's polygon objects: n-gons split into quads and
// triangles with their n-gon record, the meshes of the SDK's primitive generators, and polygon
// objects read back as plain meshes.
#pragma once

#include "PlainMesh.h"
#include "SceneModel.h"

#include "sdk/object.h"

#include <vector>

namespace host
{

// A new polygon object (owned by the caller) of mesh: triangles and quads as they are, every
// polygon of more corners split into a fan of quads (and one triangle when a corner is left) from
// its first corner and recorded as one n-gon. Where an n-gon was split, pieceStarts gets one entry
// per polygon of mesh and one more: the pieces of polygon p are the object's polygons
// pieceStarts[p] .. pieceStarts[p + 1] - 1; it is left empty when the object's polygons are the
// mesh's. Null when memory runs out; the mesh must be sound (FindMeshFault).
PolygonObject* MakePolygonObject(const PlainMesh& mesh, std::vector<Int32>& pieceStarts);

// The points and polygons of a polygon object (a triangle as 3 corners; n-gon records are not
// read).
PlainMesh PlainMeshOf(const PolygonObject& op);

// The SDK type of a primitive kind (Ocube, Oplane, Osphere, Ocylinder); 0 for other kinds.
Int32 PrimitiveType(ObjectKind kind);

// Writes the primitive parameters of object (a cube, plane, sphere or cylinder) into bc, the
// container of an SDK generator of PrimitiveType(object.kind).
void SetPrimitiveParameters(const ObjectSpec& object, BaseContainer& bc);

// The polygons a selection tag on object counts: the mesh of a mesh object as given (an n-gon is
// one polygon), and for a primitive the polygons its SDK generator makes (evaluated in a document
// of its own). Empty for other kinds.
PlainMesh ObjectMesh(const ObjectSpec& object);

} // namespace host
