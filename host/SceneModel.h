// The plain scene that a scene file describes: an object tree with tags, the generators with their
// parameters, the document time and the active view. A later step maps it to the SDK's scene.
#pragma once

#include "PlainMesh.h"

#include "sdk/matrix.h"

#include <array>
#include <string>
#include <vector>

namespace host
{

enum class ObjectKind : Int32
{
    NUL,
    MESH,
    CUBE,
    PLANE,
    SPHERE,
    CYLINDER,
    SPLINE,
    CIRCLE,
    BEND,
    CONSTANT_FIELD,
    LINEAR_FIELD,
    SPHERICAL_FIELD,
    CAMERA,
    GENERATOR,
    MATRIX,
    EMITTER,
    PARTICLE_GEOMETRY,
};

// The scene-file type name of kind ("null", "mesh", "cube", ..., "wireloom").
const char* ObjectKindName(ObjectKind kind);
// False when name is no object type.
bool ObjectKindFromName(const std::string& name, ObjectKind& kind);
// Mesh and primitives: objects that carry polygons and may carry selection tags.
bool IsPolygonKind(ObjectKind kind);
bool IsFieldKind(ObjectKind kind);

// A polygon object: its mesh, inline or read from a file.
struct MeshSpec
{
    // The file as the scene file names it (empty for an inline mesh), and the same file resolved
    // against the scene file's folder; the mesh holds what was read from it.
    std::string file;
    std::string resolvedFile;
    PlainMesh mesh;
};

enum class SplineInterpolation : Int32
{
    LINEAR,
    CUBIC,
    AKIMA,
    B_SPLINE,
    BEZIER,
};

// A spline object: points, the point count of each segment (their sum is the point count), and
// one closed flag for all segments.
struct SplineSpec
{
    std::vector<Vector> points;
    std::vector<Int32> segments;
    bool closed = false;
    SplineInterpolation interpolation = SplineInterpolation::LINEAR;
};

// The primitives are the SDK's own generators (sdk/primitives.h); these are their parameters.
// Largest segment count of any primitive direction, so that a scene file cannot ask for more
// polygons than memory holds.
constexpr Int32 kMaxPrimitiveSegments = 1000;

// Box centred on the origin.
struct CubeSpec
{
    Vector size{200.0, 200.0, 200.0};
    Int32 segments[3]{1, 1, 1};
};

// Rectangle in the XZ plane facing +Y, centred on the origin: width along X, height along Z.
struct PlaneSpec
{
    Float width = 400.0;
    Float height = 400.0;
    Int32 widthSegments = 20;
    Int32 heightSegments = 20;
};

// Latitude-longitude sphere: segments around, segments / 2 rings (at least 2) from pole to pole.
struct SphereSpec
{
    Float radius = 100.0;
    Int32 segments = 24;
};

// Cylinder along Y, centred on the origin; each cap is a triangle fan recorded as one n-gon.
struct CylinderSpec
{
    Float radius = 50.0;
    Float height = 200.0;
    Int32 rotationSegments = 36;
    Int32 heightSegments = 4;
    bool caps = true;
};

bool operator==(const CubeSpec& a, const CubeSpec& b);
bool operator==(const PlaneSpec& a, const PlaneSpec& b);
bool operator==(const SphereSpec& a, const SphereSpec& b);
bool operator==(const CylinderSpec& a, const CylinderSpec& b);

// The SDK's circle spline generator: a closed linear spline of points points in its XY plane.
struct CircleSpec
{
    Float radius = 100.0;
    Int32 points = 16;
};

// The SDK's bend deformer: bends its parent's points along its own Y axis over size.y, in its XY
// plane, by strength radians.
struct BendSpec
{
    Vector size{100.0, 100.0, 100.0};
    Float strength = 0.0;
};

// Field objects (the SDK's): CONSTANT gives value everywhere; LINEAR rises from 0 at -length/2 to
// 1 at +length/2 along its own axis (0 X, 1 Y, 2 Z); SPHERICAL is 1 at its centre falling to 0 at
// radius.
struct FieldSpec
{
    Float value = 1.0;
    Int32 axis = 2;
    Float length = 100.0;
    Float radius = 100.0;
};

enum class Projection : Int32
{
    PERSPECTIVE,
    PARALLEL,
};

// A MoGraph matrix object (the SDK's, sdk/mograph.h): its clones, each a matrix moved by offset
// with a flag word (bit 1: the clone is on), held in the object's MoData tag.
struct MatrixCloneSpec
{
    Vector offset;
    Int32 flags = 1;
};
struct MatrixSpec
{
    std::vector<MatrixCloneSpec> clones;
};

// An emitter (the SDK's, sdk/particles.h): its particles at global positions, held in its particle
// tag, each alive and visible or hidden.
struct EmittedParticleSpec
{
    Vector position;
    bool visible = true;
};
struct EmitterSpec
{
    std::vector<EmittedParticleSpec> particles;
};

// Particle geometry: the particle group it stands for by name; empty for none (the SDK then goes
// to the particle system's first group).
struct ParticleGeometrySpec
{
    std::string group;
};

// One group of the document's particle system: live particles at global positions, and groups
// below it. Group names are unique among the groups.
struct ParticleGroupSpec
{
    std::string name;
    std::vector<Vector> particles;
    Int32 parent = -1;
    std::vector<Int32> children; // indices into SceneSpec::particleGroups, in order
};

// How a camera projects; cameras look along their own +Z axis with +Y up. Perspective: the
// horizontal field of view is 2 atan(sensorWidth / (2 focalLength)). Parallel: parallelWidth scene
// units fill the picture's width.
struct CameraSpec
{
    Projection projection = Projection::PERSPECTIVE;
    Float focalLength = 36.0;
    Float sensorWidth = 36.0;
    Float parallelWidth = 1000.0;
};

// A link to an object by name, or to the tag named tag on that object. An empty object is a null
// link.
struct LinkRef
{
    std::string object;
    std::string tag;
    bool IsEmpty() const { return object.empty(); }
};

// A generator parameter as a scene file gives it, before the host knows its stored type.
struct ParameterValue
{
    enum class Kind : Int32
    {
        BOOL,    // integer is 0 or 1
        INTEGER, // integer
        REAL,    // real
        MEMBER,  // enumeration member: text is its name, integer its value
        TEXT,    // text
        LINK,    // link
    };
    Kind kind = Kind::INTEGER;
    Int64 integer = 0;
    Float real = 0.0;
    std::string text;
    LinkRef link;
};

struct ParameterSetting
{
    std::string symbol;
    Int32 id = 0;
    ParameterValue value;
    bool fromCommandLine = false; // given by --set: its faults name --set, not the scene
    // A number as it was written, for the note on one outside the panel's range: --set's VALUE,
    // or a scene file's JSON value written again (30, "30deg", {"degrees": 30}); empty for other
    // values and for settings the host made. bare: a number without a unit, read in the stored
    // one (radians, fractions). Neither is compared: they do not change the value.
    std::string written;
    bool bare = false;
};

// Flag bits of an Objects-list entry.
constexpr Int32 kObjectsFlagSource = 1;
constexpr Int32 kObjectsFlagEyeball = 2;

struct ObjectsEntry
{
    std::string object;
    Int32 flags = kObjectsFlagSource | kObjectsFlagEyeball;
};

struct FieldLayerSpec
{
    std::string field;
    Float strength = 1.0;
    bool enabled = true;
};

// Stored types of a parameter container entry; their scene-file names are the SDK's type names.
enum class StoredType : Int32
{
    NIL,
    INT32,
    INT64,
    FLOAT,
    VECTOR,
    MATRIX,
    STRING,
    LINK,
    IN_EXCLUDE,
    FIELD_LIST,
};

const char* StoredTypeName(StoredType type);
bool StoredTypeFromName(const std::string& name, StoredType& type);

// One typed value of a container; only the members of its type are meaningful.
struct StoredValue
{
    StoredType type = StoredType::NIL;
    Int64 integer = 0; // INT32, INT64
    Float real = 0.0;  // FLOAT (may be non-finite)
    Vector vector;
    Matrix matrix;
    std::string text;
    LinkRef link;
    std::vector<ObjectsEntry> entries;  // IN_EXCLUDE
    std::vector<FieldLayerSpec> layers; // FIELD_LIST
};

// One entry of a saved parameter container; symbol is empty when the id has none.
struct ContainerEntry
{
    Int32 id = 0;
    std::string symbol;
    StoredValue value;
};

// A generator: parameter settings by symbol, the Objects list, the field list, and, in saved
// scenes, the whole parameter container in container order. Loading starts from the container
// when there is one (else from the defaults) and applies the other three on top.
struct GeneratorSpec
{
    std::vector<ParameterSetting> parameters;
    std::vector<ObjectsEntry> objects;
    std::vector<FieldLayerSpec> fields;
    bool hasContainer = false;
    std::vector<ContainerEntry> container;
};

enum class TagKind : Int32
{
    POLYGON_SELECTION,
    EDGE_SELECTION,
    PLAIN,
};

// A tag: selections hold polygon indices or edges as point pairs; a plain tag only its host type.
struct TagSpec
{
    TagKind kind = TagKind::PLAIN;
    std::string name;
    std::vector<Int32> polygons;
    std::vector<std::array<Int32, 2>> edges;
    Int32 hostType = 0;
};

// One object of the tree. Only the block of its kind is meaningful.
struct ObjectSpec
{
    ObjectKind kind = ObjectKind::NUL;
    std::string name;
    Matrix matrix; // local: relative to the parent
    bool enabled = true;
    Int32 parent = -1;
    std::vector<Int32> children; // indices into SceneSpec::objects, in order
    std::vector<TagSpec> tags;

    MeshSpec mesh;
    CubeSpec cube;
    PlaneSpec plane;
    SphereSpec sphere;
    CylinderSpec cylinder;
    SplineSpec spline;
    CircleSpec circle;
    BendSpec bend;
    FieldSpec field;
    CameraSpec camera;
    GeneratorSpec generator;
    MatrixSpec matrixObject;
    EmitterSpec emitter;
    ParticleGeometrySpec particleGeometry;
};

// Document time as a fraction of seconds, and the frame rate.
struct DocumentSpec
{
    Int64 timeNumerator = 0;
    Int64 timeDenominator = 1;
    Int32 fps = 30;
};

// The active view: none, a camera object of the scene by name, or its own matrix and projection.
struct ViewSpec
{
    enum class Kind : Int32
    {
        NONE,
        CAMERA_OBJECT,
        OWN,
    };
    Kind kind = Kind::NONE;
    std::string camera;
    Matrix matrix;
    CameraSpec projection;
};

struct SceneSpec
{
    // One line on what the scene shows (the file's "description"); empty: none.
    std::string description;
    // Every object, each parent before its children.
    std::vector<ObjectSpec> objects;
    std::vector<Int32> roots;
    DocumentSpec document;
    ViewSpec view;
    // The groups of the document's particle system, each parent before its children; none: the
    // document has no particle system.
    std::vector<ParticleGroupSpec> particleGroups;
    std::vector<Int32> particleRoots;
    // The file the scene was read from; mesh files are resolved against its folder.
    std::string path;
    // Made from a mesh file (one generator with the mesh as its child), not read from a scene file.
    bool fromMeshFile = false;

    // Appends an object under parent (-1: a root) and returns its index.
    Int32 AddObject(ObjectSpec object, Int32 parent);
    // Appends a particle group under parent (-1: a top-level group) and returns its index.
    Int32 AddParticleGroup(ParticleGroupSpec group, Int32 parent);
};

// The JSON path of scene object index in its file, as "objects[1].children[0]".
std::string ObjectPath(const SceneSpec& scene, Int32 index);
// Where object index (-1: none) is, for an error line: the scene's file as ShownFileName shows it,
// then its JSON path; the file alone for a scene made from a mesh file, whose objects the user
// never wrote.
std::string ObjectPlace(const SceneSpec& scene, Int32 index);
// Product of the local matrices from the root down to object.
Matrix GlobalMatrix(const SceneSpec& scene, Int32 object);
// Largest magnitude along each local axis of object's own points: a mesh's or spline's points,
// those the SDK makes for a primitive or a circle, a matrix object's clone offsets; zero for
// objects without points.
Vector PointExtent(const ObjectSpec& object);
// True when every point within extent (as PointExtent gives it) stays finite through m: the
// magnitudes of m's terms add up to finite values, so no sum or product overflows.
bool KeepsPointsFinite(const Matrix& m, const Vector& extent);
// True when m cannot be inverted reliably, whatever its scale: a value that is not finite, an axis
// of length zero, or axes (nearly) in one plane.
bool IsSingularMatrix(const Matrix& m);
// Index of the one object named name; -1 when there is none, -2 when several share the name.
Int32 FindObject(const SceneSpec& scene, const std::string& name);
// Frees the points and polygons of every mesh object (its file stays named), for a command whose
// document holds them as polygon objects and that reads no scene geometry again (it saves
// nothing), so that their memory serves the evaluation.
void ReleaseMeshes(SceneSpec& scene);

bool operator==(const CameraSpec& a, const CameraSpec& b);
bool operator==(const LinkRef& a, const LinkRef& b);
bool operator==(const ParameterValue& a, const ParameterValue& b);
bool operator==(const ParameterSetting& a, const ParameterSetting& b);
bool operator==(const ObjectsEntry& a, const ObjectsEntry& b);
bool operator==(const FieldLayerSpec& a, const FieldLayerSpec& b);
bool operator==(const StoredValue& a, const StoredValue& b);
bool operator==(const ContainerEntry& a, const ContainerEntry& b);
bool operator==(const GeneratorSpec& a, const GeneratorSpec& b);
bool operator==(const TagSpec& a, const TagSpec& b);
bool operator==(const ObjectSpec& a, const ObjectSpec& b);
bool operator==(const ParticleGroupSpec& a, const ParticleGroupSpec& b);
// Equal scenes: same objects, particle groups, document and view (the file path is not compared).
bool operator==(const SceneSpec& a, const SceneSpec& b);

} // namespace host
