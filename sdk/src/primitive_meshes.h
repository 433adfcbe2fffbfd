// Mesh and spline builders of the built-in generators; each returns a new object owned by the
// caller, or null when memory runs out. Segment counts below their minimum are raised to it.
#pragma once

#include "sdk/object.h"
#include "sdk/spline.h"

PolygonObject* BuildCubeMesh(const Vector& size, Int32 subx, Int32 suby, Int32 subz);
PolygonObject* BuildPlaneMesh(Float width, Float height, Int32 subw, Int32 subh);
PolygonObject* BuildSphereMesh(Float radius, Int32 segments);
PolygonObject* BuildCylinderMesh(Float radius, Float height, Int32 hsub, Int32 segments, Bool caps);
SplineObject* BuildCircleSpline(Float radius, Int32 points);
