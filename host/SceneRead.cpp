// Reading scene files: a JSON walk with an explicit stack that checks every value and names the
// JSON path of the first fault.
#include "FileNames.h"
#include "JsonRead.h"
#include "MeshImport.h"
#include "ParameterWords.h"
#include "SceneFile.h"
#include "SceneNames.h"
#include "SdkMeshes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace host
{

namespace
{

// The name an object takes when the file gives none, indexed by kind in ObjectKind's order like
// the type-word table.
const char* DefaultName(ObjectKind kind)
{
    static const char* const names[] = {
        "Null",   "Polygon",      "Cube",   "Plane",          "Sphere",           "Cylinder",
        "Spline", "Circle",       "Bend",   "Constant Field", "Linear Field",     "Spherical Field",
        "Camera", "QAV Wireloom", "Matrix", "Emitter",        "Particle Geometry"};
    return names[static_cast<std::size_t>(kind)];
}

// True only when the offset and all three axes are finite.
bool IsFiniteMatrix(const Matrix& m)
{
    return IsFinite(m.off) && IsFinite(m.v1) && IsFinite(m.v2) && IsFinite(m.v3);
}

// A name that must resolve once every object is known.
struct PendingLink
{
    // The JSON path that a failed resolution is reported at.
    std::string path;
    LinkRef link;
    // What the named object must be: ANY for links and Objects-list entries, FIELD for field
    // layers, CAMERA for the view's camera.
    enum class Want
    {
        ANY,
        FIELD,
        CAMERA,
    } want = Want::ANY;
};

// Object index by name, -2 for a name several objects share: built once, so checking many links
// stays linear in the scene.
using NameIndex = std::unordered_map<std::string, Int32>;

// emplace keeps the first index for a name and reports a clash on later ones, which then mark the
// name -2. For the names "A", "B", "A" the map is A → -2 and B → 1.
NameIndex IndexNames(const SceneSpec& scene)
{
    NameIndex names;
    names.reserve(scene.objects.size());
    for (std::size_t i = 0; i < scene.objects.size(); ++i)
    {
        const auto found = names.emplace(scene.objects[i].name, Int32(i));
        if (!found.second)
            found.first->second = -2;
    }
    return names;
}

// Resolves link against scene: the one object of that name (and its one tag of that name). Empty
// when it resolves, else what is wrong.
std::string CheckLink(const SceneSpec& scene, const NameIndex& names, const LinkRef& link,
                      PendingLink::Want want)
{
    // A null link always resolves.
    if (link.IsEmpty())
        return {};
    const auto named = names.find(link.object);
    const Int32 index = named == names.end() ? -1 : named->second;
    // A name missing from the index gives -1, the same code FindObject uses for no object.
    if (index == -1)
        return "no object is named \"" + link.object + "\"";
    if (index == -2)
        return "link \"" + link.object + "\" is ambiguous: several objects have this name";
    const ObjectSpec& object = scene.objects[std::size_t(index)];
    if (want == PendingLink::Want::FIELD && !IsFieldKind(object.kind))
        return "\"" + link.object + "\" is a " + ObjectKindName(object.kind) + " object, not a field";
    if (want == PendingLink::Want::CAMERA && object.kind != ObjectKind::CAMERA)
        return "\"" + link.object + "\" is a " + ObjectKindName(object.kind) + " object, not a camera";
    if (link.tag.empty())
        return {};
    // Tags are counted rather than found, so a tag name that occurs twice on the object is a fault
    // just like a missing one.
    Int32 tags = 0;
    for (const TagSpec& tag : object.tags)
        tags += tag.name == link.tag ? 1 : 0;
    if (tags == 0)
        return "object \"" + link.object + "\" has no tag named \"" + link.tag + "\"";
    if (tags > 1)
        return "object \"" + link.object + "\" has several tags named \"" + link.tag + "\"";
    return {};
}

// Reads a whole scene into the SceneSpec it was given. It uses JsonReader's helpers for types,
// keys and paths. Links and group names are collected while reading and resolved only after the
// whole tree is known, because a link may name an object that appears later in the file.
class SceneReader : public JsonReader
{
public:
    SceneReader(std::string file, const ParameterVocabulary& vocabulary, SceneSpec& scene)
        : JsonReader(std::move(file)), _vocabulary(vocabulary), _scene(scene)
    {
    }

    // The order matters. Objects come before particle groups, and the particle-geometry check
    // comes after both, because groups are read after objects. Links are resolved after the
    // document and the view, so the view's camera link is included. CheckViewMatrix then relies on
    // the camera name having resolved. The number-range check runs last, over the finished tree.
    void ReadScene(const JsonValue& root)
    {
        ExpectObject(root, "");
        CheckKeys(root, "", {"version", "description", "objects", "document", "view", "particle_groups"});
        if (const JsonValue* version = Find(root, "version"))
            ReadInt(*version, "version", 1, 1); // the only version so far
        if (const JsonValue* description = Find(root, "description"))
            _scene.description = ReadString(*description, "description");
        // Read through Member rather than Find: unlike the other top-level keys, "objects" is
        // required.
        ReadObjects(Member(root, "objects", ""), "objects");
        if (const JsonValue* groups = Find(root, "particle_groups"))
            ReadParticleGroups(*groups, "particle_groups");
        CheckParticleGeometryGroups();
        if (const JsonValue* document = Find(root, "document"))
            ReadDocument(*document, "document");
        if (const JsonValue* view = Find(root, "view"))
            ReadView(*view, "view");
        const NameIndex names = IndexNames(_scene);
        for (const PendingLink& pending : _links)
        {
            const std::string fault = CheckLink(_scene, names, pending.link, pending.want);
            if (!fault.empty())
                Fail(pending.path, fault);
        }
        CheckViewMatrix(names);
        CheckNumberRange();
    }

    // Points pass through every matrix above them on their way to the generators and the results:
    // a product that leaves the number range would reach them as inf or nan.
    void CheckNumberRange()
    {
        // One pass computes every global matrix from its parent's. This depends on each parent
        // having a smaller index than its children, which ReadObjects guarantees. For a child of
        // object 0, globals[i] = globals[0] * matrix[i].
        std::vector<Matrix> globals(_scene.objects.size());
        for (std::size_t i = 0; i < _scene.objects.size(); ++i)
        {
            const ObjectSpec& object = _scene.objects[i];
            globals[i] =
                object.parent < 0 ? object.matrix : globals[std::size_t(object.parent)] * object.matrix;
            // A finite local matrix can still give an infinite global one: two scales of 1e200
            // multiply to inf.
            if (!IsFiniteMatrix(globals[i]))
                Fail(ObjectPath(_scene, Int32(i)),
                     "the global matrix of \"" + object.name + "\" leaves the number range");
            // Even with a finite global matrix, the object's own points can overflow. For example,
            // a scale of 1e300 with a point at 1e10 does.
            if (!KeepsPointsFinite(globals[i], PointExtent(object)))
                Fail(ObjectPath(_scene, Int32(i)),
                     "the points of \"" + object.name + "\" leave the number range under its global matrix");
        }
    }

    // The view looks through its own matrix or its camera's global one: that matrix must invert.
    void CheckViewMatrix(const NameIndex& names)
    {
        const ViewSpec& view = _scene.view;
        // An OWN view only needs its own matrix checked.
        if (view.kind == ViewSpec::Kind::OWN && IsSingularMatrix(view.matrix))
            Fail("view.matrix", "the view's matrix is singular");
        if (view.kind != ViewSpec::Kind::CAMERA_OBJECT)
            return;
        // at() is used because every pending link, including the view's camera, has been checked
        // against the same index just before.
        const Int32 camera = names.at(view.camera);
        // Checks the camera and every ancestor one by one, so the fault names the object whose own
        // matrix is singular rather than only the product.
        for (Int32 i = camera; i >= 0; i = _scene.objects[std::size_t(i)].parent)
            if (IsSingularMatrix(_scene.objects[std::size_t(i)].matrix))
                Fail(ObjectPath(_scene, i) + ".matrix", i == camera
                                                            ? "the view's camera has a singular matrix"
                                                            : "the view's camera is inside an object "
                                                              "with a singular matrix");
        // Ancestors that are each invertible can still give a product that the ratio test finds
        // singular, so the global matrix is checked as well.
        if (IsSingularMatrix(GlobalMatrix(_scene, camera)))
            Fail("view.camera", "the camera's global matrix is singular");
    }

    // Reads a parameter value for symbol (already known to be a parameter).
    ParameterValue ReadParameterValue(const JsonValue& j, const std::string& path, const std::string& symbol)
    {
        ParameterValue value;
        const CycleTable& cycles = _vocabulary.cycles;
        // The JSON type chooses the kind. true and false become BOOL with 1 or 0.
        if (j.is_boolean())
        {
            value.kind = ParameterValue::Kind::BOOL;
            value.integer = j.get<bool>() ? 1 : 0;
        }
        else if (j.is_number_integer())
        {
            value.kind = ParameterValue::Kind::INTEGER;
            value.integer = ReadInt64(j, path);
            // For a cycle symbol, a bare integer must be the value of one of its members. The
            // fault lists the members that are allowed.
            if (cycles.IsCycle(symbol) && !_vocabulary.MemberOf(symbol, value.integer))
                Fail(path, std::to_string(value.integer) + " is no value of " + symbol + " (" +
                               _vocabulary.MemberList(symbol) + ")");
        }
        else if (j.is_number())
        {
            value.kind = ParameterValue::Kind::REAL;
            value.real = ReadFloat(j, path);
            // A cycle takes only whole member values or names, so a fractional number is refused
            // even if it is close to a member.
            if (cycles.IsCycle(symbol))
                Fail(path, symbol + " takes a member name (" + _vocabulary.MemberList(symbol) + ")");
        }
        else if (j.is_string())
        {
            std::string why;
            // Strings go to ReadParameterWord, which turns a member name or a number with a unit
            // into the value, or explains why it cannot.
            if (!ReadParameterWord(_vocabulary, symbol, j.get<std::string>(), value, why))
                Fail(path, why);
        }
        else if (j.is_object() && j.size() >= 1)
        {
            // The keys are tried in order link, text, degrees. The first one present decides, and
            // CheckKeys then refuses any other key beside it.
            if (const JsonValue* link = Find(j, "link"))
            {
                CheckKeys(j, path, {"link", "tag"});
                value.kind = ParameterValue::Kind::LINK;
                value.link = ReadLink(*link, Find(j, "tag"), path);
            }
            else if (const JsonValue* text = Find(j, "text"))
            {
                CheckKeys(j, path, {"text"});
                value.kind = ParameterValue::Kind::TEXT;
                value.text = ReadString(*text, Key(path, "text"));
            }
            else if (Find(j, "degrees"))
            {
                value.kind = ParameterValue::Kind::REAL;
                value.real = ReadAngle(j, path);
                std::string why;
                // The degrees form is only accepted for a parameter that TakesUnit allows degrees
                // for.
                if (!TakesUnit(_vocabulary, symbol, ParameterUnit::DEGREES, "{\"degrees\": ...}", why))
                    Fail(path, why);
            }
            else
                Fail(path, "expected {\"link\": ...}, {\"text\": ...} or {\"degrees\": ...}");
        }
        else
            Fail(path,
                 "expected a number, a boolean, a member name, or {\"link\"|\"text\"|\"degrees\": ...}");
        return value;
    }

    // ReadParameterValue into setting (its symbol known to be a parameter), a number kept as the
    // file wrote it (ParameterSetting::written).
    void ReadSetting(const JsonValue& j, const std::string& path, ParameterSetting& setting)
    {
        // Records the number as written, for the note about a value outside the panel's range. A
        // bare integer 30 gives "30". A bare real goes through NumberWord. A string such as
        // "30deg" is kept with its quotes. {"degrees": 30} is written out again. Non-number kinds
        // return early with written empty.
        setting.value = ReadParameterValue(j, path, setting.symbol);
        const ParameterValue& value = setting.value;
        setting.bare = j.is_number();
        setting.written.clear();
        if (value.kind == ParameterValue::Kind::INTEGER && setting.bare)
            setting.written = std::to_string(value.integer);
        else if (value.kind != ParameterValue::Kind::REAL)
            return;
        else if (setting.bare)
            setting.written = NumberWord(value.real, ParameterUnit::NONE);
        else if (j.is_string()) // a number and its unit, which hold no character to escape
            setting.written = "\"" + j.get<std::string>() + "\"";
        else
            setting.written =
                "{\"degrees\": " + NumberWord(Member(j, "degrees", path).get<Float>(), ParameterUnit::NONE) +
                "}";
    }

    // An angle in radians, or {"degrees": d}.
    Float ReadAngle(const JsonValue& j, const std::string& path)
    {
        // A bare number is taken as radians. An object must hold only "degrees", which is
        // converted to radians.
        if (!j.is_object())
            return ReadFloat(j, path);
        CheckKeys(j, path, {"degrees"});
        return DegreesToRadians(ReadFloat(Member(j, "degrees", path), Key(path, "degrees")));
    }

    void RequireParameterSymbol(const std::string& symbol, const std::string& path)
    {
        // Unknown symbols fail with SymbolSuggestion's hint appended, which comes from the
        // vocabulary.
        if (!IsParameterSymbol(symbol))
            Fail(path, "unknown parameter symbol \"" + symbol + "\"" + SymbolSuggestion(_vocabulary, symbol));
    }

    bool IsParameterSymbol(const std::string& symbol) const { return _vocabulary.IsParameterSymbol(symbol); }

    const std::vector<PendingLink>& Links() const { return _links; }

private:
    LinkRef ReadLink(const JsonValue& object, const JsonValue* tag, const std::string& path)
    {
        LinkRef link;
        // JSON null is the null link. It cannot carry a tag, and it is not queued because there is
        // nothing to resolve.
        if (object.is_null())
        {
            if (tag)
                Fail(Key(path, "tag"), "a null link has no tag");
            return link;
        }
        link.object = ReadName(object, Key(path, "link"));
        if (tag)
            link.tag = ReadName(*tag, Key(path, "tag"));
        // Queued with Want::ANY at the value's path, to be checked once every object is known.
        _links.push_back({path, link, PendingLink::Want::ANY});
        return link;
    }

    // Like ReadString, but an empty string is refused. Names, links and groups therefore never
    // match on the empty name.
    std::string ReadName(const JsonValue& j, const std::string& path)
    {
        std::string name = ReadString(j, path);
        if (name.empty())
            Fail(path, "empty name");
        return name;
    }

    // Walks the object tree with an explicit stack instead of recursion, so deep nesting cannot
    // overflow the call stack. Children are pushed in reverse and popped in file order. Each node
    // is added before its children are pushed, which gives depth-first pre-order. For
    // [A{children:[C]}, B] this gives A = 0, C = 1 with parent 0, and B = 2, with roots [0, 2].
    void ReadObjects(const JsonValue& list, const std::string& listPath)
    {
        struct Pending
        {
            const JsonValue* node;
            std::string path;
            Int32 parent;
            Int32 depth;
        };
        std::vector<Pending> stack;
        auto pushChildren = [&](const JsonValue& array, const std::string& path, Int32 parent, Int32 depth)
        {
            ExpectArray(array, path);
            // The top-level list is depth 1. A list of children one level below kMaxSceneDepth is
            // refused before any of its items are read.
            if (depth > kMaxSceneDepth)
                Fail(path, "objects nested deeper than " + std::to_string(kMaxSceneDepth) + " levels");
            for (std::size_t i = array.size(); i-- > 0;)
                stack.push_back({&array[i], Index(path, i), parent, depth});
        };
        pushChildren(list, listPath, -1, 1);
        while (!stack.empty())
        {
            const Pending item = std::move(stack.back());
            stack.pop_back();
            // The object is read and added before its "children" key is looked at, so the index is
            // known when its children are pushed.
            const Int32 index = _scene.AddObject(ReadObject(*item.node, item.path), item.parent);
            if (const JsonValue* children = Find(*item.node, "children"))
                pushChildren(*children, Key(item.path, "children"), index, item.depth + 1);
        }
    }

    ObjectSpec ReadObject(const JsonValue& j, const std::string& path)
    {
        ExpectObject(j, path);
        ObjectSpec object;
        // "type" is required and must be one of the kind words. It is read first because the
        // default name and the allowed keys depend on it.
        const std::string type = ReadString(Member(j, "type", path), Key(path, "type"));
        if (!ObjectKindFromName(type, object.kind))
            Fail(Key(path, "type"), "unknown object type \"" + type + "\"");
        object.name = DefaultName(object.kind);
        if (const JsonValue* name = Find(j, "name"))
            object.name = ReadName(*name, Key(path, "name"));
        if (const JsonValue* matrix = Find(j, "matrix"))
            object.matrix = ReadMatrix(*matrix, Key(path, "matrix"));
        if (const JsonValue* enabled = Find(j, "enabled"))
            object.enabled = ReadBool(*enabled, Key(path, "enabled"));

        // The common keys. ReadKindBlock appends the keys of this kind, and only then does
        // CheckKeys run, so a key that belongs to another kind is refused as unknown.
        std::vector<const char*> keys = {"type", "name", "matrix", "enabled", "children", "tags"};
        ReadKindBlock(j, path, object, keys);
        CheckKeys(j, path, keys);
        // Tags come after the kind block: selection tags are checked against the mesh that block
        // describes.
        if (const JsonValue* tags = Find(j, "tags"))
            ReadTags(*tags, Key(path, "tags"), object);
        return object;
    }

    void ReadKindBlock(const JsonValue& j, const std::string& path, ObjectSpec& object,
                       std::vector<const char*>& keys)
    {
        // Each key is recorded as allowed whether or not it is present, which is why every
        // kind-specific key is looked up through take.
        auto take = [&](const char* key)
        {
            keys.push_back(key);
            return Find(j, key);
        };
        auto segments = [&](const char* key, Int32& out, Int32 min)
        {
            // Segment counts must lie between the kind's minimum and kMaxPrimitiveSegments, which
            // caps the number of polygons a file can ask for.
            if (const JsonValue* v = take(key))
                out = ReadInt(*v, Key(path, key), min, kMaxPrimitiveSegments);
        };
        auto positive = [&](const char* key, Float& out)
        {
            if (const JsonValue* v = take(key))
                out = ReadPositive(*v, Key(path, key));
        };
        switch (object.kind)
        {
        case ObjectKind::MESH:
            // Both keys are taken, so both are allowed. ReadMeshObject then insists on exactly one
            // of them.
            ReadMeshObject(j, path, object, take("file"), take("mesh"));
            break;
        case ObjectKind::CUBE:
            if (const JsonValue* v = take("size"))
            {
                object.cube.size = ReadVector(*v, Key(path, "size"));
                const Vector& s = object.cube.size;
                // Written as a negated conjunction so that anything not strictly greater than zero
                // fails.
                if (!(s.x > 0.0 && s.y > 0.0 && s.z > 0.0))
                    Fail(Key(path, "size"), "sizes must be positive");
            }
            if (const JsonValue* v = take("segments"))
            {
                const std::string at = Key(path, "segments");
                if (!v->is_array() || v->size() != 3)
                    Fail(at, "expected 3 segment counts");
                for (std::size_t k = 0; k < 3; ++k)
                    object.cube.segments[k] = ReadInt((*v)[k], Index(at, k), 1, kMaxPrimitiveSegments);
            }
            break;
        case ObjectKind::PLANE:
            positive("width", object.plane.width);
            positive("height", object.plane.height);
            segments("width_segments", object.plane.widthSegments, 1);
            segments("height_segments", object.plane.heightSegments, 1);
            break;
        case ObjectKind::SPHERE:
            positive("radius", object.sphere.radius);
            // A sphere needs at least 3 segments around it.
            segments("segments", object.sphere.segments, 3);
            break;
        case ObjectKind::CYLINDER:
            positive("radius", object.cylinder.radius);
            positive("height", object.cylinder.height);
            segments("rotation_segments", object.cylinder.rotationSegments, 3);
            segments("height_segments", object.cylinder.heightSegments, 1);
            if (const JsonValue* v = take("caps"))
                object.cylinder.caps = ReadBool(*v, Key(path, "caps"));
            break;
        case ObjectKind::SPLINE:
            ReadSpline(path, object.spline, take("points"), take("segments"), take("closed"),
                       take("interpolation"));
            break;
        case ObjectKind::CIRCLE:
            positive("radius", object.circle.radius);
            if (const JsonValue* v = take("points"))
                object.circle.points = ReadInt(*v, Key(path, "points"), 3, kMaxPrimitiveSegments);
            break;
        case ObjectKind::BEND:
            if (const JsonValue* v = take("size"))
            {
                object.bend.size = ReadVector(*v, Key(path, "size"));
                const Vector& s = object.bend.size;
                if (!(s.x > 0.0 && s.y > 0.0 && s.z > 0.0))
                    Fail(Key(path, "size"), "sizes must be positive");
            }
            if (const JsonValue* v = take("strength"))
                object.bend.strength = ReadAngle(*v, Key(path, "strength"));
            break;
        case ObjectKind::CONSTANT_FIELD:
            if (const JsonValue* v = take("value"))
                object.field.value = ReadFloat(*v, Key(path, "value"));
            break;
        case ObjectKind::LINEAR_FIELD:
            if (const JsonValue* v = take("axis"))
                object.field.axis = Int32(ReadChoice(*v, Key(path, "axis"), kAxisNames, Int32(2)));
            positive("length", object.field.length);
            break;
        case ObjectKind::SPHERICAL_FIELD:
            positive("radius", object.field.radius);
            break;
        case ObjectKind::CAMERA:
            // The camera's keys are added to keys inside ReadCameraKeys rather than through take.
            ReadCameraKeys(j, path, object.camera, keys);
            break;
        case ObjectKind::GENERATOR:
            ReadGenerator(path, object.generator, take("parameters"), take("objects"), take("fields"),
                          take("container"));
            break;
        case ObjectKind::MATRIX:
            if (const JsonValue* v = take("clones"))
                ReadClones(*v, Key(path, "clones"), object.matrixObject);
            break;
        case ObjectKind::EMITTER:
            if (const JsonValue* v = take("particles"))
                ReadEmitted(*v, Key(path, "particles"), object.emitter);
            break;
        case ObjectKind::PARTICLE_GEOMETRY:
            if (const JsonValue* v = take("group"))
            {
                object.particleGeometry.group = ReadName(*v, Key(path, "group"));
                // Particle groups are read after the objects, so the name is kept with its path
                // and checked in CheckParticleGeometryGroups.
                _geometryGroups.push_back({Key(path, "group"), object.particleGeometry.group});
            }
            break;
        case ObjectKind::NUL:
            break;
        }
    }

    // Each clone may give an offset, which defaults to a default Vector, and flags from 0 to the
    // Int32 maximum, which default to 1 (on).
    void ReadClones(const JsonValue& list, const std::string& path, MatrixSpec& matrix)
    {
        ExpectArray(list, path);
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const std::string at = Index(path, i);
            ExpectObject(list[i], at);
            CheckKeys(list[i], at, {"offset", "flags"});
            MatrixCloneSpec clone;
            if (const JsonValue* offset = Find(list[i], "offset"))
                clone.offset = ReadVector(*offset, Key(at, "offset"));
            if (const JsonValue* flags = Find(list[i], "flags"))
                clone.flags = ReadInt(*flags, Key(at, "flags"), 0, 0x7fffffff);
            matrix.clones.push_back(clone);
        }
    }

    void ReadEmitted(const JsonValue& list, const std::string& path, EmitterSpec& emitter)
    {
        ExpectArray(list, path);
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const std::string at = Index(path, i);
            ExpectObject(list[i], at);
            CheckKeys(list[i], at, {"position", "visible"});
            EmittedParticleSpec particle;
            // Unlike a clone's offset, a particle's position is required.
            particle.position = ReadVector(Member(list[i], "position", at), Key(at, "position"));
            if (const JsonValue* visible = Find(list[i], "visible"))
                particle.visible = ReadBool(*visible, Key(at, "visible"));
            emitter.particles.push_back(particle);
        }
    }

    // The particle system's group tree, read with an explicit stack like the objects.
    void ReadParticleGroups(const JsonValue& list, const std::string& listPath)
    {
        // The same stack walk as ReadObjects, with the same depth limit, so group indices also put
        // each parent before its children.
        struct Pending
        {
            const JsonValue* node;
            std::string path;
            Int32 parent;
            Int32 depth;
        };
        std::vector<Pending> stack;
        auto pushChildren = [&](const JsonValue& array, const std::string& path, Int32 parent, Int32 depth)
        {
            ExpectArray(array, path);
            if (depth > kMaxSceneDepth)
                Fail(path,
                     "particle groups nested deeper than " + std::to_string(kMaxSceneDepth) + " levels");
            for (std::size_t i = array.size(); i-- > 0;)
                stack.push_back({&array[i], Index(path, i), parent, depth});
        };
        pushChildren(list, listPath, -1, 1);
        std::unordered_set<std::string> names;
        while (!stack.empty())
        {
            const Pending item = std::move(stack.back());
            stack.pop_back();
            const JsonValue& j = *item.node;
            ExpectObject(j, item.path);
            CheckKeys(j, item.path, {"name", "particles", "children"});
            ParticleGroupSpec group;
            group.name = ReadName(Member(j, "name", item.path), Key(item.path, "name"));
            // Names must be unique across the whole group tree, not only among siblings. The set
            // catches a repeat wherever it is nested.
            if (!names.insert(group.name).second)
                Fail(Key(item.path, "name"), "another particle group is named \"" + group.name + "\"");
            if (const JsonValue* particles = Find(j, "particles"))
                group.particles = ReadPoints(*particles, Key(item.path, "particles"));
            const Int32 index = _scene.AddParticleGroup(std::move(group), item.parent);
            if (const JsonValue* children = Find(j, "children"))
                pushChildren(*children, Key(item.path, "children"), index, item.depth + 1);
        }
    }

    // Every group named by a particle geometry object must exist. This can only be checked once
    // all groups are read.
    void CheckParticleGeometryGroups()
    {
        std::unordered_set<std::string> names;
        for (const ParticleGroupSpec& group : _scene.particleGroups)
            names.insert(group.name);
        for (const auto& [path, name] : _geometryGroups)
            if (!names.count(name))
                Fail(path, "no particle group is named \"" + name + "\"");
    }

    // Serves both camera objects and a view with its own projection. The key words are appended so
    // that the caller's CheckKeys accepts them. The three lengths must be positive.
    void ReadCameraKeys(const JsonValue& j, const std::string& path, CameraSpec& camera,
                        std::vector<const char*>& keys)
    {
        for (const char* key : {"projection", "focal_length", "sensor_width", "parallel_width"})
            keys.push_back(key);
        if (const JsonValue* v = Find(j, "projection"))
            camera.projection = ReadChoice(*v, Key(path, "projection"), kProjectionNames, camera.projection);
        if (const JsonValue* v = Find(j, "focal_length"))
            camera.focalLength = ReadPositive(*v, Key(path, "focal_length"));
        if (const JsonValue* v = Find(j, "sensor_width"))
            camera.sensorWidth = ReadPositive(*v, Key(path, "sensor_width"));
        if (const JsonValue* v = Find(j, "parallel_width"))
            camera.parallelWidth = ReadPositive(*v, Key(path, "parallel_width"));
    }

    void ReadMeshObject(const JsonValue& j, const std::string& path, ObjectSpec& object,
                        const JsonValue* file, const JsonValue* inlineMesh)
    {
        MeshSpec& mesh = object.mesh;
        // Exactly one source is allowed: having both or neither fails.
        if ((file != nullptr) == (inlineMesh != nullptr))
            Fail(path, "a mesh object needs either \"file\" or \"mesh\"");
        if (file)
        {
            const std::string at = Key(path, "file");
            mesh.file = ReadName(*file, at);
            // The system would read the path only up to the NUL: another file.
            if (mesh.file.find('\0') != std::string::npos)
                Fail(at, "a NUL byte, which a file path does not hold");
            // Read from the path resolved against the scene file's folder, so a relative name does
            // not depend on the working directory.
            mesh.resolvedFile = ResolveFile(mesh.file);
            std::string error;
            if (!ImportMesh(mesh.resolvedFile, mesh.mesh, error))
                Fail(at, error);
            // Without a "name" key, the object takes the file's stem, so "rock.obj" gives "rock"
            // instead of the default name.
            if (!Find(j, "name"))
                object.name = std::filesystem::path(mesh.file).stem().string();
            return;
        }
        const std::string at = Key(path, "mesh");
        ExpectObject(*inlineMesh, at);
        CheckKeys(*inlineMesh, at, {"points", "polygons"});
        mesh.mesh.points = ReadPoints(Member(*inlineMesh, "points", at), Key(at, "points"));
        const JsonValue& polygons = Member(*inlineMesh, "polygons", at);
        const std::string polygonsPath = Key(at, "polygons");
        ExpectArray(polygons, polygonsPath);
        PlainMesh& m = mesh.mesh;
        // The reservations assume about four corners per polygon. polygonStarts gets the end
        // offset of each polygon in corners, so polygon p spans from the previous entry up to this
        // one.
        m.corners.reserve(polygons.size() * 4);
        m.polygonStarts.reserve(polygons.size() + 1);
        // The point count is taken after the points are read, so every corner index is checked
        // against them.
        const Int64 pointCount = m.PointCount();
        for (std::size_t p = 0; p < polygons.size(); ++p)
        {
            const JsonValue& polygon = polygons[p];
            // A polygon needs at least 3 corners; each must be an integer point index in the range
            // 0 to count − 1.
            if (!polygon.is_array() || polygon.size() < 3)
                Fail(Index(polygonsPath, p), "expected a list of at least 3 point indices");
            for (std::size_t k = 0; k < polygon.size(); ++k)
            {
                Int64 i = 0;
                if (!IntegerOf(polygon[k], i))
                    Fail(Index(Index(polygonsPath, p), k), "expected a point index");
                if (i < 0 || i >= pointCount)
                    Fail(Index(polygonsPath, p), "point index " + std::to_string(i) + " out of range (" +
                                                     std::to_string(pointCount) + " points)");
                m.corners.push_back(Int32(i));
            }
            m.polygonStarts.push_back(Int32(m.corners.size()));
        }
    }

    std::vector<Vector> ReadPoints(const JsonValue& list, const std::string& path)
    {
        ExpectArray(list, path);
        std::vector<Vector> points;
        points.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            points.push_back(ReadVector(list[i], path, i));
        return points;
    }

    void ReadSpline(const std::string& path, SplineSpec& spline, const JsonValue* points,
                    const JsonValue* segments, const JsonValue* closed, const JsonValue* interpolation)
    {
        // "points" is the one required key of a spline.
        if (!points)
            Fail(path, "a spline needs \"points\"");
        spline.points = ReadPoints(*points, Key(path, "points"));
        if (segments)
        {
            const std::string at = Key(path, "segments");
            ExpectArray(*segments, at);
            // Each count is at least 1. The total is summed in Int64 so that many large counts
            // cannot wrap. With segments [3, 2] there must be exactly 5 points.
            Int64 total = 0;
            for (std::size_t i = 0; i < segments->size(); ++i)
            {
                spline.segments.push_back(ReadInt((*segments)[i], Index(at, i), 1, 0x7fffffff));
                total += spline.segments.back();
            }
            if (total != Int64(spline.points.size()))
                Fail(at, "segments hold " + std::to_string(total) + " points, the spline has " +
                             std::to_string(spline.points.size()));
        }
        else if (!spline.points.empty())
            spline.segments.push_back(Int32(spline.points.size()));
        if (closed)
            spline.closed = ReadBool(*closed, Key(path, "closed"));
        if (interpolation)
            spline.interpolation = ReadChoice(*interpolation, Key(path, "interpolation"), kInterpolationNames,
                                              spline.interpolation);
    }

    void ReadTags(const JsonValue& list, const std::string& path, ObjectSpec& object)
    {
        ExpectArray(list, path);
        // The object's mesh is built at most once, and only when a selection tag needs it. The
        // edge set is filled on the first edge tag and then shared by the later ones.
        PlainMesh mesh;
        bool haveMesh = false;
        std::unordered_set<unsigned long long> edges;
        for (std::size_t t = 0; t < list.size(); ++t)
        {
            const JsonValue& j = list[t];
            const std::string at = Index(path, t);
            ExpectObject(j, at);
            TagSpec tag;
            // The tag's "type" is required and must be one of the words in kTagNames.
            tag.kind = ReadChoice(Member(j, "type", at), Key(at, "type"), kTagNames, tag.kind);
            // Tags may be unnamed, as the ones a command makes.
            if (const JsonValue* name = Find(j, "name"))
                tag.name = ReadString(*name, Key(at, "name"));
            if (tag.kind == TagKind::PLAIN)
            {
                CheckKeys(j, at, {"type", "name", "host_type"});
                // A plain tag carries only its host type, which must be at least 1.
                tag.hostType = ReadInt(Member(j, "host_type", at), Key(at, "host_type"), 1, 0x7fffffff);
                object.tags.push_back(std::move(tag));
                continue;
            }
            // Selection tags index polygons and points, so only polygon kinds may carry them.
            if (!IsPolygonKind(object.kind))
                Fail(Key(at, "type"), std::string("a selection tag needs a polygon object, not a ") +
                                          ObjectKindName(object.kind) + " object");
            if (!haveMesh)
            {
                mesh = ObjectMesh(object);
                haveMesh = true;
            }
            if (tag.kind == TagKind::POLYGON_SELECTION)
            {
                CheckKeys(j, at, {"type", "name", "polygons"});
                const std::string listPath = Key(at, "polygons");
                const JsonValue& polygons = Member(j, "polygons", at);
                ExpectArray(polygons, listPath);
                for (std::size_t i = 0; i < polygons.size(); ++i)
                {
                    const Int64 p = ReadInt64(polygons[i], Index(listPath, i));
                    // Indices run from 0 to the polygon count − 1 of the object's mesh, inline,
                    // read from file or built for a primitive.
                    if (p < 0 || p >= mesh.PolygonCount())
                        Fail(Index(listPath, i), "polygon index " + std::to_string(p) + " out of range (" +
                                                     std::to_string(mesh.PolygonCount()) + " polygons)");
                    tag.polygons.push_back(Int32(p));
                }
            }
            else
            {
                CheckKeys(j, at, {"type", "name", "edges"});
                if (edges.empty())
                    ForEachUniqueEdge(mesh, [&](Int32 a, Int32 b) { edges.insert(EdgeKey(a, b)); });
                const std::string listPath = Key(at, "edges");
                const JsonValue& pairs = Member(j, "edges", at);
                ExpectArray(pairs, listPath);
                for (std::size_t i = 0; i < pairs.size(); ++i)
                {
                    const std::string pairPath = Index(listPath, i);
                    if (!pairs[i].is_array() || pairs[i].size() != 2)
                        Fail(pairPath, "expected an edge as two point indices");
                    std::array<Int32, 2> edge{};
                    for (std::size_t k = 0; k < 2; ++k)
                    {
                        const Int64 p = ReadInt64(pairs[i][k], Index(pairPath, k));
                        if (p < 0 || p >= mesh.PointCount())
                            Fail(pairPath, "point index " + std::to_string(p) + " out of range (" +
                                               std::to_string(mesh.PointCount()) + " points)");
                        edge[k] = Int32(p);
                    }
                    // Both indices may be in range and still not form an edge. The pair must be
                    // the side of some polygon, as ForEachUniqueEdge listed it.
                    if (!edges.count(EdgeKey(edge[0], edge[1])))
                        Fail(pairPath, "points " + std::to_string(edge[0]) + " and " +
                                           std::to_string(edge[1]) + " share no polygon side");
                    tag.edges.push_back(edge);
                }
            }
            object.tags.push_back(std::move(tag));
        }
    }

    void ReadGenerator(const std::string& path, GeneratorSpec& generator, const JsonValue* parameters,
                       const JsonValue* objects, const JsonValue* fields, const JsonValue* container)
    {
        if (parameters)
        {
            const std::string at = Key(path, "parameters");
            ExpectObject(*parameters, at);
            // Parameters form a JSON object keyed by symbol. Each symbol must be known, and its id
            // is then looked up from the same vocabulary.
            for (const JsonValue::Member& member : parameters->items())
            {
                ParameterSetting setting;
                setting.symbol = member.key();
                // A key holding a NUL byte is named up to it.
                const std::string valuePath = Key(at, setting.symbol.c_str());
                RequireParameterSymbol(setting.symbol, valuePath);
                setting.id = _vocabulary.symbols.values.at(setting.symbol);
                ReadSetting(member.value(), valuePath, setting);
                generator.parameters.push_back(std::move(setting));
            }
        }
        if (objects)
        {
            const std::string at = Key(path, "objects");
            ExpectArray(*objects, at);
            for (std::size_t i = 0; i < objects->size(); ++i)
            {
                const std::string entryPath = Index(at, i);
                const JsonValue& e = (*objects)[i];
                ExpectObject(e, entryPath);
                CheckKeys(e, entryPath, {"object", "source", "eyeball"});
                ObjectsEntry entry;
                entry.object = ReadName(Member(e, "object", entryPath), Key(entryPath, "object"));
                const JsonValue* source = Find(e, "source");
                const JsonValue* eyeball = Find(e, "eyeball");
                // A missing "source" or "eyeball" counts as true. {"object": "A", "source": false}
                // gives flags 2, the eyeball bit alone.
                entry.flags =
                    (!source || ReadBool(*source, Key(entryPath, "source")) ? kObjectsFlagSource : 0) |
                    (!eyeball || ReadBool(*eyeball, Key(entryPath, "eyeball")) ? kObjectsFlagEyeball : 0);
                // Each entry's object name is queued as a link, so it must resolve to exactly one
                // object.
                _links.push_back({Key(entryPath, "object"), {entry.object, {}}, PendingLink::Want::ANY});
                generator.objects.push_back(std::move(entry));
            }
        }
        if (fields)
            generator.fields = ReadLayers(*fields, Key(path, "fields"));
        // The container's presence is recorded apart from its contents, so an empty container
        // still counts as given.
        if (container)
        {
            generator.hasContainer = true;
            generator.container = ReadContainer(*container, Key(path, "container"));
        }
    }

    std::vector<FieldLayerSpec> ReadLayers(const JsonValue& list, const std::string& path)
    {
        ExpectArray(list, path);
        std::vector<FieldLayerSpec> layers;
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const std::string at = Index(path, i);
            const JsonValue& l = list[i];
            ExpectObject(l, at);
            CheckKeys(l, at, {"field", "strength", "enabled"});
            FieldLayerSpec layer;
            layer.field = ReadName(Member(l, "field", at), Key(at, "field"));
            if (const JsonValue* strength = Find(l, "strength"))
                layer.strength = ReadFloat(*strength, Key(at, "strength"));
            if (const JsonValue* enabled = Find(l, "enabled"))
                layer.enabled = ReadBool(*enabled, Key(at, "enabled"));
            // A layer's field must name exactly one object, and that object must be of a field
            // kind.
            _links.push_back({Key(at, "field"), {layer.field, {}}, PendingLink::Want::FIELD});
            layers.push_back(std::move(layer));
        }
        return layers;
    }

    std::vector<ContainerEntry> ReadContainer(const JsonValue& list, const std::string& path)
    {
        ExpectArray(list, path);
        std::vector<ContainerEntry> entries;
        entries.reserve(list.size());
        std::unordered_set<Int32> ids;
        ids.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const std::string at = Index(path, i);
            const JsonValue& e = list[i];
            ExpectObject(e, at);
            CheckKeys(e, at, {"id", "symbol", "type", "value"});
            ContainerEntry entry;
            // Ids may cover the whole Int32 range, but each may appear only once in a container.
            entry.id = ReadInt(Member(e, "id", at), Key(at, "id"), -0x7fffffff - 1, 0x7fffffff);
            if (!ids.insert(entry.id).second)
                Fail(Key(at, "id"), "id " + std::to_string(entry.id) + " appears twice in the container");
            if (const JsonValue* symbol = Find(e, "symbol"))
            {
                entry.symbol = ReadString(*symbol, Key(at, "symbol"));
                const auto known = _vocabulary.symbols.values.find(entry.symbol);
                if (known == _vocabulary.symbols.values.end())
                    Fail(Key(at, "symbol"), "unknown parameter symbol \"" + entry.symbol + "\"");
                // A symbol is optional. If given, it must be known and map to this entry's id, so
                // the two cannot disagree.
                if (known->second != entry.id)
                    Fail(Key(at, "symbol"), entry.symbol + " is id " + std::to_string(known->second) +
                                                ", not " + std::to_string(entry.id));
            }
            const std::string typeName = ReadString(Member(e, "type", at), Key(at, "type"));
            // The type word is read first, only to choose how the value is read. ReadStoredValue
            // then builds the whole value with that type.
            if (!StoredTypeFromName(typeName, entry.value.type))
                Fail(Key(at, "type"), "unknown stored type \"" + typeName + "\"");
            entry.value = ReadStoredValue(Member(e, "value", at), Key(at, "value"), entry.value.type);
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    StoredValue ReadStoredValue(const JsonValue& j, const std::string& path, StoredType type)
    {
        StoredValue value;
        value.type = type;
        switch (type)
        {
        case StoredType::NIL:
            if (!j.is_null())
                Fail(path, "a Nil entry holds null");
            break;
        case StoredType::INT32:
            // INT32 values are limited to the Int32 range even though they are held in an Int64.
            value.integer = ReadInt(j, path, -0x7fffffff - 1, 0x7fffffff);
            break;
        case StoredType::INT64:
            value.integer = ReadInt64(j, path);
            break;
        case StoredType::FLOAT:
            // Read with ReadStoredFloat, since a saved FLOAT entry may hold a value that is not
            // finite.
            value.real = ReadStoredFloat(j, path);
            break;
        case StoredType::VECTOR:
            value.vector = ReadVector(j, path);
            break;
        case StoredType::MATRIX:
            value.matrix = ReadMatrix(j, path);
            break;
        case StoredType::STRING:
            value.text = ReadString(j, path);
            break;
        case StoredType::LINK:
            // null is the null link. Otherwise "object" is required and "tag" is optional, and the
            // link is queued like any other.
            if (!j.is_null())
            {
                ExpectObject(j, path);
                CheckKeys(j, path, {"object", "tag"});
                value.link = ReadLink(Member(j, "object", path), Find(j, "tag"), path);
            }
            break;
        case StoredType::IN_EXCLUDE:
            ExpectArray(j, path);
            for (std::size_t i = 0; i < j.size(); ++i)
            {
                const std::string at = Index(path, i);
                ExpectObject(j[i], at);
                CheckKeys(j[i], at, {"object", "flags"});
                ObjectsEntry entry;
                entry.object = ReadName(Member(j[i], "object", at), Key(at, "object"));
                // Unlike the generator's Objects list, an in-exclude entry must give its flags as
                // a number.
                entry.flags = ReadInt(Member(j[i], "flags", at), Key(at, "flags"), 0, 0x7fffffff);
                _links.push_back({Key(at, "object"), {entry.object, {}}, PendingLink::Want::ANY});
                value.entries.push_back(std::move(entry));
            }
            break;
        case StoredType::FIELD_LIST:
            value.layers = ReadLayers(j, path);
            break;
        }
        return value;
    }

    void ReadDocument(const JsonValue& j, const std::string& path)
    {
        ExpectObject(j, path);
        CheckKeys(j, path, {"fps", "time"});
        DocumentSpec& document = _scene.document;
        if (const JsonValue* fps = Find(j, "fps"))
            document.fps = ReadInt(*fps, Key(path, "fps"), 1, 0x7fffffff);
        if (const JsonValue* time = Find(j, "time"))
        {
            const std::string at = Key(path, "time");
            ExpectObject(*time, at);
            CheckKeys(*time, at, {"numerator", "denominator"});
            document.timeNumerator = ReadInt64(Member(*time, "numerator", at), Key(at, "numerator"));
            document.timeDenominator = ReadInt64(Member(*time, "denominator", at), Key(at, "denominator"));
            if (document.timeDenominator <= 0)
                Fail(Key(at, "denominator"), "must be positive");
        }
    }

    void ReadView(const JsonValue& j, const std::string& path)
    {
        ViewSpec& view = _scene.view;
        // null leaves the view at its default kind, NONE.
        if (j.is_null())
            return;
        ExpectObject(j, path);
        if (const JsonValue* camera = Find(j, "camera"))
        {
            // A camera view allows no other key. The name is queued with Want::CAMERA, so it must
            // name exactly one camera object.
            CheckKeys(j, path, {"camera"});
            view.kind = ViewSpec::Kind::CAMERA_OBJECT;
            view.camera = ReadName(*camera, Key(path, "camera"));
            _links.push_back({Key(path, "camera"), {view.camera, {}}, PendingLink::Want::CAMERA});
            return;
        }
        std::vector<const char*> keys = {"matrix"};
        view.kind = ViewSpec::Kind::OWN;
        // Without "camera" the view is OWN: "matrix" is required and the camera keys are optional.
        view.matrix = ReadMatrix(Member(j, "matrix", path), Key(path, "matrix"));
        ReadCameraKeys(j, path, view.projection, keys);
        CheckKeys(j, path, keys);
    }

    std::string ResolveFile(const std::string& file) const
    {
        const std::filesystem::path given(file);
        // An absolute path, or a reader without a file name such as the one --set uses, is only
        // normalised. Otherwise the path is joined to the scene file's folder: "scenes/a.json"
        // with "../meshes/x.obj" gives "meshes/x.obj".
        if (given.is_absolute() || File().empty())
            return given.lexically_normal().string();
        return (std::filesystem::path(File()).parent_path() / given).lexically_normal().string();
    }

    const ParameterVocabulary& _vocabulary;
    SceneSpec& _scene;
    std::vector<PendingLink> _links;
    // The particle groups named by particle geometry objects, with their paths.
    std::vector<std::pair<std::string, std::string>> _geometryGroups;
};

} // namespace

// Reads at most size + 1 bytes. For size 10 the first read returns 10, leaving 1, and the next
// returns 0, which is the expected end. A read that returns all that was left means the file now
// holds more than size. An early 0 means it shrank. Both fail as changed. EINTR retries the read.
bool ReadSceneText(int fd, std::size_t size, const std::string& name, std::string& text, std::string& error)
{
    text.clear();
    char block[64 << 10];
    // One byte more than the size is asked for: a file that has it grew while it was read.
    for (std::size_t left = size + 1;;)
    {
        const ssize_t got = ::read(fd, block, std::min(sizeof block, left));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = CannotBeRead(name, errno);
            return false;
        }
        if (got == 0 && left == 1)
            return true;
        if (got == 0 || std::size_t(got) == left)
        {
            error = ChangedWhileRead(name);
            return false;
        }
        const char* const nul = static_cast<const char*>(std::memchr(block, '\0', std::size_t(got)));
        // The text stops at the first NUL, which is kept so that the JSON parse reports it where
        // it stands.
        text.append(block, nul ? std::size_t(nul - block) + 1 : std::size_t(got));
        if (nul)
            return true; // the parse refuses it where it stands, whatever follows
        left -= std::size_t(got);
    }
}

bool ParseScene(const std::string& text, const std::string& fileName, const ParameterVocabulary& vocabulary,
                SceneSpec& scene, std::string& error)
{
    // Reset first, so that a failed parse leaves nothing from an earlier scene. Path is set
    // because ResolveFile and ObjectPlace use the file's name.
    scene = SceneSpec();
    scene.path = fileName;
    SceneReader reader(fileName, vocabulary, scene);
    // Run parses text and calls ReadScene on the root, reporting through error.
    return reader.Run(text, error, [&](const JsonValue& root) { reader.ReadScene(root); });
}

namespace
{

// The text of the file at path, as ReadSceneText reads it. False with error naming the file.
bool ReadSceneFile(const std::string& path, std::string& text, std::string& error)
{
    const OpenFile file(OpenRegularFile(path, error));
    std::size_t size = 0;
    // Reading stops at the first step that fails, with error already set by that step.
    return file.Descriptor() >= 0 && RegularFileSize(file.Descriptor(), path, size, error) &&
           ReadSceneText(file.Descriptor(), size, path, text, error);
}

// What text, given as INPUT, is when it is no scene file: empty when its first byte after a byte
// order mark (which the JSON library skips) and white space opens an object or a list, so that
// the parse says what is wrong with it; a scene is an object, and a list is the likeliest slip.
// Anything else is neither scene nor mesh file (a picture, a text, a JSON number or string).
std::string NoSceneText(const std::string& text)
{
    const std::string_view bom = "\xEF\xBB\xBF";
    // A UTF-8 byte order mark is skipped before the first significant byte is looked for.
    const std::size_t start = text.compare(0, bom.size(), bom) == 0 ? bom.size() : 0;
    const std::size_t first = text.find_first_not_of(" \t\n\r", start);
    // A file that is empty or holds only white space gets its own message.
    if (first == std::string::npos)
        return text.empty() ? "the file is empty" : "the file holds only white space";
    // Any other first byte means neither JSON object nor list, so the file is refused before the
    // parser is tried.
    if (text[first] == '{' || text[first] == '[')
        return {};
    return "neither a scene file (JSON) nor a mesh file (.obj, .off, .ply or .stl)";
}

} // namespace

// Unlike LoadInput, this does not detect mesh files and does not check the first byte: the text
// must be a scene.
bool LoadScene(const std::string& path, const ParameterVocabulary& vocabulary, SceneSpec& scene,
               std::string& error)
{
    std::string text;
    return ReadSceneFile(path, text, error) && ParseScene(text, path, vocabulary, scene, error);
}

bool SceneFromMeshFile(const std::string& path, SceneSpec& scene, std::string& error)
{
    // Wraps the mesh in a scene that has one generator with the mesh as its only child.
    scene = SceneSpec();
    scene.path = path;
    scene.fromMeshFile = true;
    ObjectSpec generator;
    generator.kind = ObjectKind::GENERATOR;
    generator.name = DefaultName(ObjectKind::GENERATOR);
    ObjectSpec mesh;
    mesh.kind = ObjectKind::MESH;
    const std::filesystem::path file(path);
    // A name is text: a file's name may hold any bytes, which scene and result files cannot.
    mesh.name = AsUtf8(file.stem().string());
    mesh.mesh.file = file.filename().string();
    mesh.mesh.resolvedFile = file.lexically_normal().string();
    if (!ImportMesh(mesh.mesh.resolvedFile, mesh.mesh.mesh, error))
        return false;
    // The inner call runs first, so the generator is root 0 and the mesh becomes object 1 with
    // parent 0.
    scene.AddObject(std::move(mesh), scene.AddObject(std::move(generator), -1));
    return true;
}

bool LoadInput(const std::string& path, const ParameterVocabulary& vocabulary, SceneSpec& scene,
               std::string& error)
{
    // The file name decides: a mesh file becomes a one-generator scene. Anything else is read as
    // text and must look like JSON before it is parsed.
    if (IsMeshFile(path))
        return SceneFromMeshFile(path, scene, error);
    std::string text;
    if (!ReadSceneFile(path, text, error))
        return false;
    const std::string fault = NoSceneText(text);
    if (!fault.empty())
    {
        // The fault is prefixed with the file as ShownFileName shows it, matching the form of the
        // other error lines.
        error = ShownFileName(path) + ": " + fault;
        return false;
    }
    return ParseScene(text, path, vocabulary, scene, error);
}

bool ParseOverride(const std::string& argument, const ParameterVocabulary& vocabulary,
                   ParameterSetting& setting, std::string& error)
{
    const std::size_t equals = argument.find('=');
    // The symbol must be non-empty, and the first '=' splits it off, so a value may itself contain
    // '='.
    if (equals == std::string::npos || equals == 0)
    {
        error = "--set: " + QuotedName(argument) + ": expected SYMBOL=VALUE";
        return false;
    }
    setting = ParameterSetting();
    setting.fromCommandLine = true;
    setting.symbol = argument.substr(0, equals);
    const std::string text = argument.substr(equals + 1);
    JsonTree value;
    // VALUE is read as JSON when it parses. Otherwise the raw text becomes a string. radius=30
    // gives the integer 30, and mode=linear gives the string "linear", which is read as a member
    // name or a number with a unit.
    if (!value.TryParse(text))
        value.SetString(text); // a bare member name
    SceneSpec unused;
    // A throwaway reader named "--set" makes faults name --set, and its scene is unused. Links it
    // records are not resolved here; ApplyOverrides checks them against the loaded scene.
    SceneReader reader("--set", vocabulary, unused);
    return reader.Run(
        text, error,
        [&](const JsonValue&)
        {
            reader.RequireParameterSymbol(setting.symbol, setting.symbol);
            setting.id = vocabulary.symbols.values.at(setting.symbol);
            reader.ReadSetting(value.root(), setting.symbol, setting);
            // For a number, written becomes the VALUE text exactly as typed rather than
            // ReadSetting's re-spelling.
            if (!setting.written.empty())
                setting.written = text;
        },
        /*parseText=*/false);
}

// First every link value is checked against the scene, so a bad link fails before any generator is
// changed. Then each setting goes to every generator object. A setting whose symbol is already
// present replaces each setting with that symbol, and a new symbol is appended.
bool ApplyOverrides(SceneSpec& scene, const std::vector<ParameterSetting>& settings, std::string& error)
{
    const NameIndex names = IndexNames(scene);
    for (const ParameterSetting& setting : settings)
        if (setting.value.kind == ParameterValue::Kind::LINK)
        {
            const std::string fault = CheckLink(scene, names, setting.value.link, PendingLink::Want::ANY);
            if (!fault.empty())
            {
                error = "--set: " + setting.symbol + ": " + fault;
                return false;
            }
        }
    for (ObjectSpec& object : scene.objects)
    {
        if (object.kind != ObjectKind::GENERATOR)
            continue;
        for (const ParameterSetting& setting : settings)
        {
            std::vector<ParameterSetting>& list = object.generator.parameters;
            bool replaced = false;
            for (ParameterSetting& existing : list)
                if (existing.symbol == setting.symbol)
                {
                    existing = setting;
                    replaced = true;
                }
            if (!replaced)
                list.push_back(setting);
        }
    }
    return true;
}

} // namespace host
