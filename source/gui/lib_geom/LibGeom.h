// The geometry toolkit: free operations on points, lines, planes, triangles, quads and polygons in
// 2D and 3D. No build of the generator calls it; it is linked into the plug-in whole.
#pragma once

#include "lib_geom/GeomBase.h"
#include "lib_geom/GeomContainment2D.h"
#include "lib_geom/GeomCoordinates.h"
#include "lib_geom/GeomCorners.h"
#include "lib_geom/GeomLines3D.h"
#include "lib_geom/GeomMeasures.h"
#include "lib_geom/GeomTriangleTests.h"
