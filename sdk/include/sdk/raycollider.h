// GeRayCollider: ray tests against the polygons of one object.
#pragma once

#include "sdk/object.h"

// The length callers pass for "as far as the scene goes".
constexpr Float RAY_TEST_DISTANCE = 10000000.0;

// One hit of a ray test.
struct GeRayColResult
{
    Vector hitpos;          // the hit point, in the object's space
    Float distance = 0.0;   // from the ray's origin to hitpos
    Int32 face_id = -1;     // the polygon hit
    Int32 tri_face_id = -1; // the triangle of that polygon: 0 for (a, b, c), 1 for (a, c, d)
    Bool backface = false;  // the ray met the side that the polygon's normal points away from
};

// Ray tests against the polygons of one object, in the object's own space (its matrix is not
// applied). A quadrangle counts as the triangles (a, b, c) and (a, c, d) (face_id the polygon's
// index, tri_face_id 0 or 1); both sides of a polygon are hit. A ray through a shared edge or point
// always hits one of the polygons there (it never slips between them), and one through a border
// edge hits within a small tolerance (1e-9 of the polygon's size); a ray running in a polygon's
// plane does not hit it. The nearest hit counts; at an equal distance the lower polygon index, then
// the triangle (a, b, c).
class SDK_API GeRayCollider
{
public:
    // A new collider owned by the caller; null when memory runs out or the collider library is
    // switched off (sdktest::SetRayColliderLibraryAvailable).
    static GeRayCollider* Alloc();
    // Frees collider and sets it to null; null is ignored.
    static void Free(GeRayCollider*& collider);

    // Builds the acceleration structure over object's polygons (copies them; the object may change
    // or go afterwards). force is accepted for the host's signature. False, leaving a collider that
    // hits nothing, for a null object, an object that is not a polygon object, a corner index
    // outside the points, or no memory.
    Bool Init(BaseObject* object, Bool force = false);

    // Init without the copies of the object's points and polygons: the collider reads them where
    // they are, so the object must stay, unchanged, while the collider is used (the memory and
    // the time of the copies are saved where the object outlives the collider anyway).
    Bool InitInPlace(BaseObject* object);

    // Casts the ray origin + t * direction for t in (epsilon, length]; direction need not be unit
    // (t is measured in its units; distances in results are true lengths). A zero or non-finite
    // direction hits nothing. Replaces the hits of the previous ray. onlyTest is accepted for the
    // host's signature. True when something was hit.
    Bool Intersect(const Vector& origin, const Vector& direction, Float length, Bool onlyTest = false);

    // Number of hits of the last ray (0 or 1: only the nearest is kept).
    Int32 GetIntersectionCount() const { return _hit ? 1 : 0; }

    // Writes the nearest hit of the last ray into result; false, leaving result untouched, when
    // the last ray hit nothing (or result is null).
    Bool GetNearestIntersection(GeRayColResult* result) const;

    ~GeRayCollider();

private:
    GeRayCollider() = default;
    Bool Build(BaseObject* object, Bool copy);
    struct Data;
    Data* _data = nullptr;
    Bool _hit = false;
    GeRayColResult _nearest;
};
