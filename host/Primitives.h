// The parametric primitives a scene file may hold, and their meshes.
#pragma once

#include "PlainMesh.h"

namespace host
{

// Largest segment count of any primitive direction, so that a scene file cannot ask for more
// polygons than memory holds.
constexpr Int32 kMaxPrimitiveSegments = 1000;

// Axis a plane's normal or a cylinder's axis points along.
enum class Orientation : Int32
{
    PLUS_X,
    MINUS_X,
    PLUS_Y,
    MINUS_Y,
    PLUS_Z,
    MINUS_Z,
};

// Box centred on the origin.
struct CubeSpec
{
    Vector size{200.0, 200.0, 200.0};
    Int32 segments[3]{1, 1, 1};
};

// Rectangle centred on the origin; with +Y orientation width runs along X and height along Z.
struct PlaneSpec
{
    Float width = 400.0;
    Float height = 400.0;
    Int32 widthSegments = 20;
    Int32 heightSegments = 20;
    Orientation orientation = Orientation::PLUS_Y;
};

// Latitude-longitude sphere: segments around, segments / 2 bands (at least 2) from pole to pole.
struct SphereSpec
{
    Float radius = 100.0;
    Int32 segments = 24;
};

// Cylinder centred on the origin along its orientation axis; each cap is one n-gon.
struct CylinderSpec
{
    Float radius = 50.0;
    Float height = 200.0;
    Int32 rotationSegments = 36;
    Int32 heightSegments = 4;
    bool caps = true;
    Orientation orientation = Orientation::PLUS_Y;
};

bool operator==(const CubeSpec& a, const CubeSpec& b);
bool operator==(const PlaneSpec& a, const PlaneSpec& b);
bool operator==(const SphereSpec& a, const SphereSpec& b);
bool operator==(const CylinderSpec& a, const CylinderSpec& b);

// Meshes in the object's own coordinates. Every face normal (the host's rule: (B - D) x (C - A),
// (B - A) x (C - A) for a triangle) points outwards, and points on shared borders are shared.
// Segment counts are taken as given and must lie in 1..kMaxPrimitiveSegments (3.. for the
// round directions); the scene parser checks them.
PlainMesh BuildCube(const CubeSpec& spec);
PlainMesh BuildPlane(const PlaneSpec& spec);
PlainMesh BuildSphere(const SphereSpec& spec);
PlainMesh BuildCylinder(const CylinderSpec& spec);

} // namespace host
