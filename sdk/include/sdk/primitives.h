// Object types the stand-in host itself provides: primitive generators, a spline generator, a
// deformer and field objects, with the parameter ids of their containers. Each is made with
// BaseObject::Alloc(type), which writes the defaults given here.
#pragma once

#include "sdk/types.h"

// Polygon generators (info OBJECT_GENERATOR); their cache is one PolygonObject named like them.
constexpr Int32 Ocube = 5159;
constexpr Int32 Osphere = 5160;
constexpr Int32 Oplane = 5168;
constexpr Int32 Ocylinder = 5170;
// Spline generator (OBJECT_GENERATOR | OBJECT_ISSPLINE): its contour, real spline and cache are a
// closed linear SplineObject.
constexpr Int32 Ocircle = 5181;
// Deformer (OBJECT_MODIFIER): bends its parent's points into a deform cache.
constexpr Int32 Obend = 5128;

// Cube, centred on its origin: size (Vector, 200 200 200) and segments per axis (Int32, 1 each).
constexpr Int32 PRIM_CUBE_LEN = 1100;
constexpr Int32 PRIM_CUBE_SUBX = 1102;
constexpr Int32 PRIM_CUBE_SUBY = 1103;
constexpr Int32 PRIM_CUBE_SUBZ = 1104;
// Plane in the XZ plane facing +Y: width along X (400), height along Z (400), segments (20 each).
constexpr Int32 PRIM_PLANE_WIDTH = 1110;
constexpr Int32 PRIM_PLANE_HEIGHT = 1111;
constexpr Int32 PRIM_PLANE_SUBW = 1112;
constexpr Int32 PRIM_PLANE_SUBH = 1113;
// Sphere: radius (100) and segments around (24, at least 3); segments / 2 rings (at least 2), a
// triangle fan at each pole: 2 + seg * (rings - 1) points, seg * rings polygons.
constexpr Int32 PRIM_SPHERE_RAD = 1120;
constexpr Int32 PRIM_SPHERE_SUB = 1121;
// Cylinder along Y, centred: radius (50), height (200), height segments (4), rotation segments
// (36, at least 3), caps (Bool, on). Each cap is a fan of triangles from its first ring point,
// recorded as one n-gon: seg * (hsub + 1) points, seg * hsub + 2 * (seg - 2) polygons.
constexpr Int32 PRIM_CYLINDER_RADIUS = 1130;
constexpr Int32 PRIM_CYLINDER_HEIGHT = 1131;
constexpr Int32 PRIM_CYLINDER_HSUB = 1132;
constexpr Int32 PRIM_CYLINDER_SEG = 1133;
constexpr Int32 PRIM_CYLINDER_CAPS = 1134;
// Circle in the XY plane: radius (100) and number of points (16, at least 3).
constexpr Int32 PRIM_CIRCLE_RADIUS = 1140;
constexpr Int32 PRIM_CIRCLE_POINTS = 1141;
// Bend: size (Vector, 100 100 100; its y is the bent length along the deformer's Y axis from its
// origin) and strength (Float, radians, 0). Points bend in the deformer's XY plane.
constexpr Int32 BENDOBJECT_SIZE = 1150;
constexpr Int32 BENDOBJECT_STRENGTH = 1151;

// Field objects (their types lie in the host's field type range 440000249..440000330). Each is
// sampled in global space through its own global matrix.
constexpr Int32 Fconstant = 440000260;  // CONSTANTFIELD_VALUE everywhere
constexpr Int32 Flinear = 440000261;    // 0 to 1 along one local axis over LINEARFIELD_LENGTH, clamped
constexpr Int32 Fspherical = 440000262; // 1 at the centre falling to 0 at SPHERICALFIELD_RADIUS
constexpr Int32 FIELD_OBJECT_TYPE_FIRST = 440000249;
constexpr Int32 FIELD_OBJECT_TYPE_LAST = 440000330;

// Link to an object whose output the field reads (empty by default). When it is the node whose
// field list is being prepared, the preparation evaluates that node once more (see fields.h).
constexpr Int32 FIELD_OUTPUT_SOURCE = 1160;
constexpr Int32 CONSTANTFIELD_VALUE = 1161;   // Float, 1.0
constexpr Int32 LINEARFIELD_AXIS = 1162;      // Int32 0 X, 1 Y, 2 Z (default)
constexpr Int32 LINEARFIELD_LENGTH = 1163;    // Float, 100: -length/2 gives 0, +length/2 gives 1
constexpr Int32 SPHERICALFIELD_RADIUS = 1164; // Float, 100
