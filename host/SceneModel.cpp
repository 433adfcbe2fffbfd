/*
 * Implements the plain scene model: the tables that turn object kinds and stored types into their
 * scene-file words and back, the building of the object and particle-group trees, walks up those
 * trees for JSON paths and global matrices, lookup by name, numeric checks on matrices and point
 * extents, and member-wise equality for every spec. Objects and groups sit in flat vectors that
 * are linked by indices. AddObject and AddParticleGroup keep each parent's children list and the
 * root lists in step with the parent indices. The walkers follow parent indices upward until they
 * reach -1. Equality compares an object's common members plus only the block of its own kind.
 */
#include "SceneModel.h"

#include "FileNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace host
{

namespace
{

// Indexed by the numeric value of ObjectKind, so the entries must stay in enum order: 17 words for
// the 17 kinds. ObjectKindName indexes it directly and ObjectKindFromName searches it, so one
// table serves both the writer and the reader.
const char* const kObjectKindNames[] = {
    "null",   "mesh",     "cube",   "plane",          "sphere",           "cylinder",
    "spline", "circle",   "bend",   "constant_field", "linear_field",     "spherical_field",
    "camera", "wireloom", "matrix", "emitter",        "particle_geometry"};

// Indexed by StoredType's value in the same way, with 10 words for its 10 enumerators; the scene
// file's "type" of a container entry must be one of these words exactly.
const char* const kStoredTypeNames[] = {"Nil",    "Int32",  "Int64", "Float",         "Vector",
                                        "Matrix", "String", "Link",  "InExcludeData", "FieldList"};

// Linear search with an exact, case-sensitive match; the position of the first equal entry becomes
// the enum value. For example, "cube" is found at i = 2 and gives ObjectKind::CUBE. On no match it
// returns false and leaves out untouched.
template <std::size_t N, typename Enum>
bool FindName(const char* const (&names)[N], const std::string& name, Enum& out)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i])
        {
            out = static_cast<Enum>(i);
            return true;
        }
    return false;
}

} // namespace

// Indexes without a range check: kind must be one of the declared enumerators.
const char* ObjectKindName(ObjectKind kind)
{
    return kObjectKindNames[static_cast<std::size_t>(kind)];
}

// The table's index space and the enum's values coincide, so any name found converts to a valid
// kind.
bool ObjectKindFromName(const std::string& name, ObjectKind& kind)
{
    return FindName(kObjectKindNames, name, kind);
}

bool IsPolygonKind(ObjectKind kind)
{
    return kind == ObjectKind::MESH || kind == ObjectKind::CUBE || kind == ObjectKind::PLANE ||
           kind == ObjectKind::SPHERE || kind == ObjectKind::CYLINDER;
}

bool IsFieldKind(ObjectKind kind)
{
    return kind == ObjectKind::CONSTANT_FIELD || kind == ObjectKind::LINEAR_FIELD ||
           kind == ObjectKind::SPHERICAL_FIELD;
}

const char* StoredTypeName(StoredType type)
{
    return kStoredTypeNames[static_cast<std::size_t>(type)];
}

bool StoredTypeFromName(const std::string& name, StoredType& type)
{
    return FindName(kStoredTypeNames, name, type);
}

// The new object's index is the vector size before the push, so indices are assigned in call
// order. A parent must already have been added, which is why every parent comes before its
// children. Any parent or children the caller set are overwritten, so the links stay consistent
// with the calls alone.
Int32 SceneSpec::AddObject(ObjectSpec object, Int32 parent)
{
    const Int32 index = Int32(objects.size());
    object.parent = parent;
    object.children.clear();
    objects.push_back(std::move(object));
    // A negative parent means a top-level object; otherwise the index is appended to the parent's
    // children, which keeps siblings in the order they were added.
    if (parent < 0)
        roots.push_back(index);
    else
        objects[std::size_t(parent)].children.push_back(index);
    return index;
}

// Same scheme as AddObject, for the particle system's group tree: the index is the old size, a
// negative parent adds a top-level group, and any caller-set links are cleared.
Int32 SceneSpec::AddParticleGroup(ParticleGroupSpec group, Int32 parent)
{
    const Int32 index = Int32(particleGroups.size());
    group.parent = parent;
    group.children.clear();
    particleGroups.push_back(std::move(group));
    if (parent < 0)
        particleRoots.push_back(index);
    else
        particleGroups[std::size_t(parent)].children.push_back(index);
    return index;
}

std::string ObjectPath(const SceneSpec& scene, Int32 index)
{
    // Built from the object up, then read backwards.
    std::vector<std::string> parts;
    // Walks from the object up to its root through parent indices, recording at each level the
    // object's position among its siblings. For an object that is children[0] of roots[1], the
    // walk records "children[0]" and then "objects[1]".
    for (Int32 i = index; i >= 0; i = scene.objects[std::size_t(i)].parent)
    {
        const Int32 parent = scene.objects[std::size_t(i)].parent;
        const std::vector<Int32>& siblings =
            parent < 0 ? scene.roots : scene.objects[std::size_t(parent)].children;
        std::size_t at = 0;
        // The position is found by a linear search of the sibling list; it equals the object's
        // place in the file because the reader adds siblings in file order.
        while (at < siblings.size() && siblings[at] != i)
            ++at;
        parts.push_back((parent < 0 ? "objects[" : "children[") + std::to_string(at) + "]");
    }
    std::string path;
    // Reverses the leaf-first parts and joins them with dots, giving "objects[1].children[0]". An
    // index of -1 skips the walk and yields an empty string.
    for (std::size_t k = parts.size(); k-- > 0;)
        path += (path.empty() ? "" : ".") + parts[k];
    return path;
}

// A negative index or a scene made from a mesh file gives only the file name as ShownFileName
// shows it. Otherwise the object's JSON path follows after ": ".
std::string ObjectPlace(const SceneSpec& scene, Int32 index)
{
    const std::string file = ShownFileName(scene.path);
    return index < 0 || scene.fromMeshFile ? file : file + ": " + ObjectPath(scene, index);
}

// Each step multiplies the ancestor's local matrix on the left, so for root R, child C and object
// O the result is R * C * O applied to a default-constructed Matrix.
Matrix GlobalMatrix(const SceneSpec& scene, Int32 object)
{
    Matrix global;
    for (Int32 i = object; i >= 0; i = scene.objects[std::size_t(i)].parent)
        global = scene.objects[std::size_t(i)].matrix * global;
    return global;
}

// Scans every object. It returns -2 as soon as a second match appears, so a duplicated name is
// never resolved to either object.
Int32 FindObject(const SceneSpec& scene, const std::string& name)
{
    Int32 found = -1;
    for (std::size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].name == name)
        {
            if (found >= 0)
                return -2;
            found = Int32(i);
        }
    return found;
}

// Replaces each mesh with a default PlainMesh. MeshSpec's file and resolvedFile are kept, so the
// object still names its source. Objects of other kinds carry an unused mesh block, which is reset
// too.
void ReleaseMeshes(SceneSpec& scene)
{
    for (ObjectSpec& object : scene.objects)
        object.mesh.mesh = PlainMesh();
}

// Exact floating-point comparison of each member: a size that differs in the last bit makes two
// cubes unequal.
bool operator==(const CubeSpec& a, const CubeSpec& b)
{
    return a.size == b.size && a.segments[0] == b.segments[0] && a.segments[1] == b.segments[1] &&
           a.segments[2] == b.segments[2];
}

bool operator==(const PlaneSpec& a, const PlaneSpec& b)
{
    return a.width == b.width && a.height == b.height && a.widthSegments == b.widthSegments &&
           a.heightSegments == b.heightSegments;
}

bool operator==(const SphereSpec& a, const SphereSpec& b)
{
    return a.radius == b.radius && a.segments == b.segments;
}

bool operator==(const CylinderSpec& a, const CylinderSpec& b)
{
    return a.radius == b.radius && a.height == b.height && a.rotationSegments == b.rotationSegments &&
           a.heightSegments == b.heightSegments && a.caps == b.caps;
}

namespace
{

// Takes the largest absolute coordinate per axis, starting from a default Vector. An empty list
// therefore returns that starting value unchanged.
Vector Extent(const std::vector<Vector>& points)
{
    Vector extent;
    for (const Vector& p : points)
    {
        extent.x = std::max(extent.x, std::fabs(p.x));
        extent.y = std::max(extent.y, std::fabs(p.y));
        extent.z = std::max(extent.z, std::fabs(p.z));
    }
    return extent;
}

} // namespace

// The extent is in the object's local axes and is meant as the input of KeepsPointsFinite.
// Generated primitives take it from their parameters, without building their points.
Vector PointExtent(const ObjectSpec& object)
{
    switch (object.kind)
    {
    case ObjectKind::MESH:
        return Extent(object.mesh.mesh.points);
    case ObjectKind::SPLINE:
        return Extent(object.spline.points);
    case ObjectKind::CUBE:
        // A cube centred on the origin reaches half its size along each axis: size (200, 100, 50)
        // gives (100, 50, 25).
        return object.cube.size * 0.5;
    case ObjectKind::PLANE:
        // A plane lies in XZ, so it has no extent along Y.
        return Vector(object.plane.width * 0.5, 0.0, object.plane.height * 0.5);
    case ObjectKind::SPHERE:
        return Vector(object.sphere.radius);
    case ObjectKind::CYLINDER:
        // A cylinder along Y reaches its radius in X and Z and half its height in Y: radius 50 and
        // height 200 give (50, 100, 50).
        return Vector(object.cylinder.radius, object.cylinder.height * 0.5, object.cylinder.radius);
    case ObjectKind::CIRCLE:
        // A circle lies in its XY plane, so it has no extent along Z.
        return Vector(object.circle.radius, object.circle.radius, 0.0);
    case ObjectKind::MATRIX:
    {
        // A matrix object's clone offsets stand in as its points, so the check covers clones
        // placed far from the origin.
        std::vector<Vector> offsets;
        for (const MatrixCloneSpec& clone : object.matrixObject.clones)
            offsets.push_back(clone.offset);
        return Extent(offsets);
    }
    default:
        return Vector();
    }
}

// Per output axis, the bound is |off| + |a|·x + |b|·y + |c|·z. That is the largest magnitude any
// point inside the extent box can reach on that axis under m. If that sum is finite, no term or
// partial sum for such a point can overflow. For example, off.x = 1e308 with v1.x = 1e308 and
// extent.x = 10 makes the bound infinite, so the function returns false.
bool KeepsPointsFinite(const Matrix& m, const Vector& extent)
{
    const auto bound = [&](Float off, Float a, Float b, Float c)
    { return std::fabs(off) + std::fabs(a) * extent.x + std::fabs(b) * extent.y + std::fabs(c) * extent.z; };
    return std::isfinite(bound(m.off.x, m.v1.x, m.v2.x, m.v3.x)) &&
           std::isfinite(bound(m.off.y, m.v1.y, m.v2.y, m.v3.y)) &&
           std::isfinite(bound(m.off.z, m.v1.z, m.v2.z, m.v3.z));
}

bool IsSingularMatrix(const Matrix& m)
{
    // The product of the three axis lengths normalises the determinant, so the test does not
    // depend on scale. Orthonormal axes give |det| / lengths = 1, and the same axes scaled by 1e-6
    // give 1e-18 / 1e-18 = 1, which is not singular. Two nearly parallel axes drive the ratio
    // toward 0.
    const Float lengths = m.v1.GetLength() * m.v2.GetLength() * m.v3.GetLength();
    const Float det = m.GetDeterminant();
    // Non-finite lengths, determinant or offset, and any zero-length axis, are singular before the
    // ratio is taken; this also keeps the division below from dividing by zero.
    if (!std::isfinite(lengths) || !std::isfinite(det) || !std::isfinite(m.off.x) ||
        !std::isfinite(m.off.y) || !std::isfinite(m.off.z) || lengths <= 0.0)
        return true;
    // The determinant over the axis lengths is the sine-like volume of the unit axes.
    return std::fabs(det) / lengths < 1e-9;
}

bool operator==(const CameraSpec& a, const CameraSpec& b)
{
    return a.projection == b.projection && a.focalLength == b.focalLength && a.sensorWidth == b.sensorWidth &&
           a.parallelWidth == b.parallelWidth;
}

bool operator==(const LinkRef& a, const LinkRef& b)
{
    return a.object == b.object && a.tag == b.tag;
}

bool operator==(const ParameterValue& a, const ParameterValue& b)
{
    // Compares every member whatever the kind. Two values of the same kind therefore differ if a
    // member that kind does not use differs.
    return a.kind == b.kind && a.integer == b.integer && a.real == b.real && a.text == b.text &&
           a.link == b.link;
}

bool operator==(const ParameterSetting& a, const ParameterSetting& b)
{
    // Only symbol, id and value take part. fromCommandLine, written and bare do not, so the same
    // value written as 30 or as "30deg" compares equal.
    return a.symbol == b.symbol && a.id == b.id && a.value == b.value;
}

bool operator==(const ObjectsEntry& a, const ObjectsEntry& b)
{
    return a.object == b.object && a.flags == b.flags;
}

bool operator==(const FieldLayerSpec& a, const FieldLayerSpec& b)
{
    return a.field == b.field && a.strength == b.strength && a.enabled == b.enabled;
}

// Unlike ParameterValue, only the members that belong to the entry's type are compared. The types
// must match first.
bool operator==(const StoredValue& a, const StoredValue& b)
{
    if (a.type != b.type)
        return false;
    switch (a.type)
    {
    case StoredType::NIL:
        return true;
    case StoredType::INT32:
    case StoredType::INT64:
        return a.integer == b.integer;
    case StoredType::FLOAT:
        return a.real == b.real || (a.real != a.real && b.real != b.real); // NaN reads back as NaN
    case StoredType::VECTOR:
        return a.vector == b.vector;
    case StoredType::MATRIX:
        return a.matrix == b.matrix;
    case StoredType::STRING:
        return a.text == b.text;
    case StoredType::LINK:
        return a.link == b.link;
    case StoredType::IN_EXCLUDE:
        return a.entries == b.entries;
    case StoredType::FIELD_LIST:
        return a.layers == b.layers;
    }
    // Reached only for a type value outside the enumerators.
    return false;
}

bool operator==(const ContainerEntry& a, const ContainerEntry& b)
{
    return a.id == b.id && a.symbol == b.symbol && a.value == b.value;
}

bool operator==(const GeneratorSpec& a, const GeneratorSpec& b)
{
    return a.parameters == b.parameters && a.objects == b.objects && a.fields == b.fields &&
           a.hasContainer == b.hasContainer && a.container == b.container;
}

bool operator==(const TagSpec& a, const TagSpec& b)
{
    return a.kind == b.kind && a.name == b.name && a.polygons == b.polygons && a.edges == b.edges &&
           a.hostType == b.hostType;
}

namespace
{

// Compares only the block that belongs to the object's kind.
bool SameKindBlock(const ObjectSpec& a, const ObjectSpec& b)
{
    // Switches on a's kind alone; operator== for ObjectSpec checks that both kinds match before
    // calling it.
    switch (a.kind)
    {
    case ObjectKind::MESH:
        // A mesh compares by its resolved file and its contents, not by the file name as written,
        // so two spellings of the same path compare equal.
        return a.mesh.resolvedFile == b.mesh.resolvedFile && a.mesh.mesh == b.mesh.mesh;
    case ObjectKind::CUBE:
        return a.cube == b.cube;
    case ObjectKind::PLANE:
        return a.plane == b.plane;
    case ObjectKind::SPHERE:
        return a.sphere == b.sphere;
    case ObjectKind::CYLINDER:
        return a.cylinder == b.cylinder;
    case ObjectKind::SPLINE:
        return a.spline.points == b.spline.points && a.spline.segments == b.spline.segments &&
               a.spline.closed == b.spline.closed && a.spline.interpolation == b.spline.interpolation;
    case ObjectKind::CIRCLE:
        return a.circle.radius == b.circle.radius && a.circle.points == b.circle.points;
    case ObjectKind::BEND:
        return a.bend.size == b.bend.size && a.bend.strength == b.bend.strength;
    case ObjectKind::CONSTANT_FIELD:
        return a.field.value == b.field.value;
    case ObjectKind::LINEAR_FIELD:
        return a.field.axis == b.field.axis && a.field.length == b.field.length;
    case ObjectKind::SPHERICAL_FIELD:
        return a.field.radius == b.field.radius;
    case ObjectKind::CAMERA:
        return a.camera == b.camera;
    case ObjectKind::GENERATOR:
        return a.generator == b.generator;
    case ObjectKind::MATRIX:
        // The four-iterator form of std::equal also requires equal lengths, so a matrix object
        // with an extra clone is unequal.
        return std::equal(a.matrixObject.clones.begin(), a.matrixObject.clones.end(),
                          b.matrixObject.clones.begin(), b.matrixObject.clones.end(),
                          [](const MatrixCloneSpec& x, const MatrixCloneSpec& y)
                          { return x.offset == y.offset && x.flags == y.flags; });
    case ObjectKind::EMITTER:
        return std::equal(a.emitter.particles.begin(), a.emitter.particles.end(), b.emitter.particles.begin(),
                          b.emitter.particles.end(),
                          [](const EmittedParticleSpec& x, const EmittedParticleSpec& y)
                          { return x.position == y.position && x.visible == y.visible; });
    case ObjectKind::PARTICLE_GEOMETRY:
        return a.particleGeometry.group == b.particleGeometry.group;
    case ObjectKind::NUL:
        return true;
    }
    return false;
}

} // namespace

// Kind is compared first, so SameKindBlock only runs on objects of the same kind. Children and
// tags are compared in order.
bool operator==(const ObjectSpec& a, const ObjectSpec& b)
{
    return a.kind == b.kind && a.name == b.name && a.matrix == b.matrix && a.enabled == b.enabled &&
           a.parent == b.parent && a.children == b.children && a.tags == b.tags && SameKindBlock(a, b);
}

bool operator==(const ParticleGroupSpec& a, const ParticleGroupSpec& b)
{
    return a.name == b.name && a.particles == b.particles && a.parent == b.parent && a.children == b.children;
}

// The view's camera name counts only for a CAMERA_OBJECT view, and its matrix and projection only
// for an OWN view. Description, path and fromMeshFile are not compared.
bool operator==(const SceneSpec& a, const SceneSpec& b)
{
    const bool sameView = a.view.kind == b.view.kind &&
                          (a.view.kind != ViewSpec::Kind::CAMERA_OBJECT || a.view.camera == b.view.camera) &&
                          (a.view.kind != ViewSpec::Kind::OWN ||
                           (a.view.matrix == b.view.matrix && a.view.projection == b.view.projection));
    return a.objects == b.objects && a.roots == b.roots && a.particleGroups == b.particleGroups &&
           a.particleRoots == b.particleRoots && a.document.timeNumerator == b.document.timeNumerator &&
           a.document.timeDenominator == b.document.timeDenominator && a.document.fps == b.document.fps &&
           sameView;
}

} // namespace host
