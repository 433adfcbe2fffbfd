// The host's own object types: primitive generators, the circle spline, the bend deformer and
// the field objects (whose sampling lives in fields.cpp).
#include "sdk/primitives.h"
#include "object_internal.h"
#include "primitive_meshes.h"
#include "sdk/nodedata.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{

// A polygon generator: rebuilds its mesh when its DATA count changed since the last build, and
// hands back the cache otherwise.
class PolygonPrimitiveData : public ObjectData
{
public:
    // Returns the cached mesh only when a cache exists and the DATA dirty count equals the one
    // recorded at the last build; any change to the container's values makes it build a new mesh.
    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override
    {
        BaseObject* cache = op->GetCache(hh);
        const Int32 dirty = op->GetDirty(DIRTYFLAGS::DATA);
        if (cache && dirty == _builtDirty)
            return cache;
        // Build reads the object's current container and gives a new mesh owned by the caller, or
        // null when memory runs out.
        PolygonObject* mesh = Build(*op->GetDataInstance());
        if (mesh)
            mesh->SetName(op->GetName());
        // Recorded even after a failed build; the next call still rebuilds whenever GetCache
        // returns null, because the shortcut needs both a cache and an equal count.
        _builtDirty = dirty;
        return mesh;
    }

protected:
    virtual PolygonObject* Build(const BaseContainer& bc) = 0;

private:
    // DATA dirty count of the last build; starting at -1 makes the first call build unless the
    // host reports -1 as the count.
    Int32 _builtDirty = -1;
};

class CubeData final : public PolygonPrimitiveData
{
public:
    // Defaults written into the container, which Build reads back: a 200-unit cube with one
    // segment per axis.
    Bool Init(GeListNode* node) override
    {
        BaseContainer* bc = static_cast<BaseObject*>(node)->GetDataInstance();
        bc->SetVector(PRIM_CUBE_LEN, Vector(200.0));
        bc->SetInt32(PRIM_CUBE_SUBX, 1);
        bc->SetInt32(PRIM_CUBE_SUBY, 1);
        bc->SetInt32(PRIM_CUBE_SUBZ, 1);
        return true;
    }

protected:
    // Segment counts are passed through unchecked; the mesh builder raises any below its minimum.
    PolygonObject* Build(const BaseContainer& bc) override
    {
        return BuildCubeMesh(bc.GetVector(PRIM_CUBE_LEN), bc.GetInt32(PRIM_CUBE_SUBX),
                             bc.GetInt32(PRIM_CUBE_SUBY), bc.GetInt32(PRIM_CUBE_SUBZ));
    }
};

class PlaneData final : public PolygonPrimitiveData
{
public:
    Bool Init(GeListNode* node) override
    {
        BaseContainer* bc = static_cast<BaseObject*>(node)->GetDataInstance();
        bc->SetFloat(PRIM_PLANE_WIDTH, 400.0);
        bc->SetFloat(PRIM_PLANE_HEIGHT, 400.0);
        bc->SetInt32(PRIM_PLANE_SUBW, 20);
        bc->SetInt32(PRIM_PLANE_SUBH, 20);
        return true;
    }

protected:
    PolygonObject* Build(const BaseContainer& bc) override
    {
        return BuildPlaneMesh(bc.GetFloat(PRIM_PLANE_WIDTH), bc.GetFloat(PRIM_PLANE_HEIGHT),
                              bc.GetInt32(PRIM_PLANE_SUBW), bc.GetInt32(PRIM_PLANE_SUBH));
    }
};

class SphereData final : public PolygonPrimitiveData
{
public:
    Bool Init(GeListNode* node) override
    {
        BaseContainer* bc = static_cast<BaseObject*>(node)->GetDataInstance();
        bc->SetFloat(PRIM_SPHERE_RAD, 100.0);
        bc->SetInt32(PRIM_SPHERE_SUB, 24);
        return true;
    }

protected:
    PolygonObject* Build(const BaseContainer& bc) override
    {
        // Radius and a single segment count; the sphere builder raises a count below its minimum.
        return BuildSphereMesh(bc.GetFloat(PRIM_SPHERE_RAD), bc.GetInt32(PRIM_SPHERE_SUB));
    }
};

class CylinderData final : public PolygonPrimitiveData
{
public:
    Bool Init(GeListNode* node) override
    {
        BaseContainer* bc = static_cast<BaseObject*>(node)->GetDataInstance();
        bc->SetFloat(PRIM_CYLINDER_RADIUS, 50.0);
        bc->SetFloat(PRIM_CYLINDER_HEIGHT, 200.0);
        bc->SetInt32(PRIM_CYLINDER_HSUB, 4);
        bc->SetInt32(PRIM_CYLINDER_SEG, 36);
        bc->SetBool(PRIM_CYLINDER_CAPS, true);
        return true;
    }

protected:
    PolygonObject* Build(const BaseContainer& bc) override
    {
        // The caps flag goes straight to the builder; hsub and segments are raised to their
        // minimums there.
        return BuildCylinderMesh(bc.GetFloat(PRIM_CYLINDER_RADIUS), bc.GetFloat(PRIM_CYLINDER_HEIGHT),
                                 bc.GetInt32(PRIM_CYLINDER_HSUB), bc.GetInt32(PRIM_CYLINDER_SEG),
                                 bc.GetBool(PRIM_CYLINDER_CAPS));
    }
};

// A spline generator: no virtual objects of its own; the host makes its cache from the contour.
class CircleData final : public ObjectData
{
public:
    Bool Init(GeListNode* node) override
    {
        BaseContainer* bc = static_cast<BaseObject*>(node)->GetDataInstance();
        bc->SetFloat(PRIM_CIRCLE_RADIUS, 100.0);
        bc->SetInt32(PRIM_CIRCLE_POINTS, 16);
        return true;
    }
    // Builds a new spline on every call, with no dirty check here; null means memory ran out.
    SplineObject* GetContour(BaseObject* op, BaseDocument*, Float, BaseThread*) override
    {
        const BaseContainer* bc = op->GetDataInstance();
        SplineObject* spline =
            BuildCircleSpline(bc->GetFloat(PRIM_CIRCLE_RADIUS), bc->GetInt32(PRIM_CIRCLE_POINTS));
        if (spline)
            spline->SetName(op->GetName());
        return spline;
    }
};

class BendData final : public ObjectData
{
public:
    Bool Init(GeListNode* node) override
    {
        BaseContainer* bc = static_cast<BaseObject*>(node)->GetDataInstance();
        bc->SetVector(BENDOBJECT_SIZE, Vector(100.0));
        bc->SetFloat(BENDOBJECT_STRENGTH, 0.0);
        return true;
    }

    // Bends along the deformer's Y axis over [0, size.y] in its XY plane; points beyond carry on
    // along the bent end's direction, points below 0 stay.
    Bool ModifyObject(BaseObject* mod, BaseDocument*, BaseObject* op, const Matrix& op_mg,
                      const Matrix& mod_mg, Float, Int32, BaseThread*) override
    {
        const BaseContainer* bc = mod->GetDataInstance();
        // Only the y component of the size sets the bend length; x and z are not read.
        const Float length = bc->GetVector(BENDOBJECT_SIZE).y;
        const Float strength = bc->GetFloat(BENDOBJECT_STRENGTH);
        auto* points = static_cast<Vector*>(op->WriteTagData(Tpoint));
        const Int32 count = op->GetTagDataCount(Tpoint);
        // Zero strength or a non-positive length leaves the points as they are and still reports
        // success; this check also keeps radius from dividing by zero.
        if (!points || std::abs(strength) < 1e-9 || length <= 0.0)
            return true;
        // Maps the object's local points into deformer space; back maps the bent points into
        // object space again.
        const Matrix toDeformer = ~mod_mg * op_mg;
        const Matrix back = ~toDeformer;
        // Strength is the total bend angle in radians, since the angle reaches strength at along
        // == length. Example: length 100, strength pi/2 gives radius 63.66, and the point (0, 100,
        // 0) goes to (63.66, 63.66, 0). A negative strength bends towards -x.
        const Float radius = length / strength;
        for (Int32 i = 0; i < count; ++i)
        {
            const Vector p = toDeformer * points[i];
            // Below 0, along is 0, the angle is 0 and beyond equals p.y, so x == p.x and y == p.y:
            // the point is unchanged.
            const Float along = std::clamp(p.y, 0.0, length);
            const Float angle = strength * along / length;
            const Float beyond = p.y - along;
            // Rotates the point about (radius, 0) by angle, then adds the part above the length
            // along the tangent (sin, cos) at the bent end.
            const Float x = radius - (radius - p.x) * std::cos(angle) + beyond * std::sin(angle);
            const Float y = (radius - p.x) * std::sin(angle) + beyond * std::cos(angle);
            // z is kept, so the bend stays in the deformer's XY plane.
            points[i] = back * Vector(x, y, p.z);
        }
        return true;
    }
};

// Field objects have parameters only; the sampler reads them.
class FieldObjectData final : public ObjectData
{
public:
    // Every field type gets a cleared source link; the default branch covers Fspherical, the only
    // other type AllocBuiltinData maps here.
    Bool Init(GeListNode* node) override
    {
        BaseContainer* bc = static_cast<BaseObject*>(node)->GetDataInstance();
        bc->SetLink(FIELD_OUTPUT_SOURCE, nullptr);
        switch (static_cast<BaseObject*>(node)->GetType())
        {
        case Fconstant:
            bc->SetFloat(CONSTANTFIELD_VALUE, 1.0);
            break;
        case Flinear:
            bc->SetInt32(LINEARFIELD_AXIS, 2);
            bc->SetFloat(LINEARFIELD_LENGTH, 100.0);
            break;
        default:
            bc->SetFloat(SPHERICALFIELD_RADIUS, 100.0);
            break;
        }
        return true;
    }
};

template <typename T> NodeData* Make()
{
    // BaseData memory comes from the core allocator, which reports exhaustion by throwing here.
    try
    {
        return new T();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

} // namespace

// Returns null both for an unknown type and on allocation failure; info is written only for known
// types, so it must point to valid memory for those.
NodeData* AllocBuiltinData(Int32 type, Int32* info)
{
    switch (type)
    {
    case Ocube:
        *info = OBJECT_GENERATOR;
        return Make<CubeData>();
    case Oplane:
        *info = OBJECT_GENERATOR;
        return Make<PlaneData>();
    case Osphere:
        *info = OBJECT_GENERATOR;
        return Make<SphereData>();
    case Ocylinder:
        *info = OBJECT_GENERATOR;
        return Make<CylinderData>();
    // Flagged as a spline, so the host takes its cache from GetContour and not from virtual
    // objects.
    case Ocircle:
        *info = OBJECT_GENERATOR | OBJECT_ISSPLINE;
        return Make<CircleData>();
    // As a modifier it has ModifyObject applied to the points of the objects it deforms.
    case Obend:
        *info = OBJECT_MODIFIER;
        return Make<BendData>();
    case Fconstant:
    case Flinear:
    case Fspherical:
        *info = 0;
        return Make<FieldObjectData>();
    default:
        return nullptr;
    }
}
