// Writing scenes back as scene files: every value in the form the reader takes, so that reading
// the text again gives an equal scene.
#include "AtomicFile.h"
#include "JsonWrite.h"
#include "SceneFile.h"
#include "SceneNames.h"

#include <filesystem>
#include <string_view>
#include <unordered_map>

namespace host
{

namespace
{

// Indexes names by the enum's underlying value, so each enum value must equal its position in the
// table and lie below N.
template <std::size_t N, typename Enum> const char* NameOf(const char* const (&names)[N], Enum value)
{
    return names[static_cast<std::size_t>(value)];
}

void WriteLink(JsonWriter& w, const LinkRef& link, const char* objectKey)
{
    // An empty link is written as JSON null; otherwise an object with the object under objectKey,
    // plus "tag" only when the link names one.
    if (link.IsEmpty())
        return w.Value(nullptr);
    w.BeginObject();
    w.Member(objectKey, link.object);
    if (!link.tag.empty())
        w.Member("tag", link.tag);
    w.EndObject();
}

void WriteParameter(JsonWriter& w, const ParameterValue& value)
{
    // BOOL is kept in integer, any nonzero value giving true. MEMBER is written as a bare string
    // while TEXT is wrapped as {"text": ...}, which keeps the two apart when read again.
    switch (value.kind)
    {
    case ParameterValue::Kind::BOOL:
        return w.Value(value.integer != 0);
    case ParameterValue::Kind::INTEGER:
        return w.Value(value.integer);
    case ParameterValue::Kind::REAL:
        return w.Value(value.real);
    case ParameterValue::Kind::MEMBER:
        return w.Value(value.text);
    case ParameterValue::Kind::TEXT:
        w.BeginObject();
        w.Member("text", value.text);
        return w.EndObject();
    // A link parameter always writes an object whose "link" is the object or null, unlike
    // WriteLink, which writes null for the whole value; the tag is written whenever it is
    // non-empty.
    case ParameterValue::Kind::LINK:
        w.BeginObject();
        w.Key("link");
        if (value.link.IsEmpty())
            w.Value(nullptr);
        else
            w.Value(value.link.object);
        if (!value.link.tag.empty())
            w.Member("tag", value.link.tag);
        return w.EndObject();
    }
    // Reached only for a kind outside the listed cases; writing null keeps the JSON well formed.
    w.Value(nullptr);
}

// The settings by symbol; a symbol set twice keeps its first place and takes its last value, as
// an object does in the reader.
void WriteParameters(JsonWriter& w, const std::vector<ParameterSetting>& settings)
{
    // First pass: each symbol maps to the index of its last setting. The string_view keys point
    // into settings, which outlive the function call.
    std::unordered_map<std::string_view, std::size_t> last;
    last.reserve(settings.size());
    for (std::size_t i = 0; i < settings.size(); ++i)
        last[settings[i].symbol] = i;
    // Marks a symbol already written. Example: settings a=1, b=2, a=3 give last {a:2, b:1}; the
    // second pass writes a in first place with 3, then b with 2, and skips the later a.
    constexpr std::size_t kWritten = ~std::size_t(0);
    w.BeginObject();
    for (const ParameterSetting& setting : settings)
    {
        std::size_t& at = last[setting.symbol];
        if (at == kWritten)
            continue;
        w.Key(setting.symbol);
        WriteParameter(w, settings[at].value);
        at = kWritten;
    }
    w.EndObject();
}

void WriteLayers(JsonWriter& w, const std::vector<FieldLayerSpec>& layers)
{
    w.BeginArray();
    for (const FieldLayerSpec& layer : layers)
    {
        w.BeginObject();
        w.Member("field", layer.field);
        w.Member("strength", layer.strength);
        w.Member("enabled", layer.enabled);
        w.EndObject();
    }
    w.EndArray();
}

void WriteStored(JsonWriter& w, const StoredValue& value)
{
    // INT32 and INT64 share the integer field, FLOAT goes through StoredFloat rather than Value,
    // and links in a container use the "object" key.
    switch (value.type)
    {
    case StoredType::NIL:
        return w.Value(nullptr);
    case StoredType::INT32:
    case StoredType::INT64:
        return w.Value(value.integer);
    case StoredType::FLOAT:
        return w.StoredFloat(value.real);
    case StoredType::VECTOR:
        return w.Value(value.vector);
    case StoredType::MATRIX:
        return w.Value(value.matrix);
    case StoredType::STRING:
        return w.Value(value.text);
    case StoredType::LINK:
        return WriteLink(w, value.link, "object");
    // In/exclude entries keep their flags as a number, unlike the generator's objects list, which
    // splits the flags into booleans.
    case StoredType::IN_EXCLUDE:
        w.BeginArray();
        for (const ObjectsEntry& entry : value.entries)
        {
            w.BeginObject();
            w.Member("object", entry.object);
            w.Member("flags", entry.flags);
            w.EndObject();
        }
        return w.EndArray();
    case StoredType::FIELD_LIST:
        return WriteLayers(w, value.layers);
    }
    w.Value(nullptr);
}

// Writes members into an object the caller has opened and will close; serves both camera objects
// and a view's own projection.
void WriteCamera(JsonWriter& w, const CameraSpec& camera)
{
    w.Member("projection", NameOf(kProjectionNames, camera.projection));
    w.Member("focal_length", camera.focalLength);
    w.Member("sensor_width", camera.sensorWidth);
    w.Member("parallel_width", camera.parallelWidth);
}

void WriteGenerator(JsonWriter& w, const GeneratorSpec& generator)
{
    // Parameters, objects and fields are always written; the container only when hasContainer is
    // set, so an empty container and no container stay distinct.
    w.Key("parameters");
    WriteParameters(w, generator.parameters);
    w.Key("objects").BeginArray();
    for (const ObjectsEntry& entry : generator.objects)
    {
        w.BeginObject();
        w.Member("object", entry.object);
        // Only the source and eyeball bits are written; other bits of flags are not kept in this
        // form.
        w.Member("source", (entry.flags & kObjectsFlagSource) != 0);
        w.Member("eyeball", (entry.flags & kObjectsFlagEyeball) != 0);
        w.EndObject();
    }
    w.EndArray();
    w.Key("fields");
    WriteLayers(w, generator.fields);
    if (!generator.hasContainer)
        return;
    w.Key("container").BeginArray();
    for (const ContainerEntry& entry : generator.container)
    {
        w.BeginObject();
        w.Member("id", entry.id);
        if (!entry.symbol.empty())
            w.Member("symbol", entry.symbol);
        // The type name is written beside the value because the value alone cannot tell INT32 from
        // INT64, or NIL from an empty link.
        w.Member("type", StoredTypeName(entry.value.type));
        w.Key("value");
        WriteStored(w, entry.value);
        w.EndObject();
    }
    w.EndArray();
}

void WriteMesh(JsonWriter& w, const MeshSpec& mesh, const std::filesystem::path& targetFolder)
{
    // A mesh that names a file is written as a file reference, made relative to targetFolder where
    // possible; only inline meshes write their points and polygons.
    if (!mesh.file.empty())
    {
        w.Member("file", SavedMeshFile(mesh, targetFolder));
        return;
    }
    w.Key("mesh").BeginObject();
    w.Member("points", mesh.mesh.points);
    w.Key("polygons").BeginArray();
    // Each polygon becomes an array of CornerCount(p) corner indices, so polygons with any number
    // of corners are written.
    for (Int32 p = 0; p < mesh.mesh.PolygonCount(); ++p)
    {
        const Int32* c = mesh.mesh.Corners(p);
        w.BeginArray();
        for (Int32 k = 0; k < mesh.mesh.CornerCount(p); ++k)
            w.Value(c[k]);
        w.EndArray();
    }
    w.EndArray();
    w.EndObject();
}

void WriteTags(JsonWriter& w, const std::vector<TagSpec>& tags)
{
    // No "tags" key at all when there are none.
    if (tags.empty())
        return;
    w.Key("tags").BeginArray();
    for (const TagSpec& tag : tags)
    {
        w.BeginObject();
        w.Member("type", NameOf(kTagNames, tag.kind));
        if (!tag.name.empty())
            w.Member("name", tag.name);
        // Polygon selections write their polygons, edge selections their edges, and every other
        // tag kind only its host_type.
        if (tag.kind == TagKind::POLYGON_SELECTION)
            w.Member("polygons", tag.polygons);
        else if (tag.kind == TagKind::EDGE_SELECTION)
            w.Member("edges", tag.edges);
        else
            w.Member("host_type", tag.hostType);
        w.EndObject();
    }
    w.EndArray();
}

// The members of object's JSON but its children.
void WriteObject(JsonWriter& w, const ObjectSpec& object, const std::filesystem::path& targetFolder)
{
    // Type, name, matrix and enabled come first for every kind, then the members of that kind
    // alone, then the tags.
    w.Member("type", ObjectKindName(object.kind));
    w.Member("name", object.name);
    w.Member("matrix", object.matrix);
    w.Member("enabled", object.enabled);
    switch (object.kind)
    {
    case ObjectKind::MESH:
        WriteMesh(w, object.mesh, targetFolder);
        break;
    case ObjectKind::CUBE:
        w.Member("size", object.cube.size);
        w.Key("segments").BeginArray();
        for (const Int32 segments : object.cube.segments)
            w.Value(segments);
        w.EndArray();
        break;
    case ObjectKind::PLANE:
        w.Member("width", object.plane.width);
        w.Member("height", object.plane.height);
        w.Member("width_segments", object.plane.widthSegments);
        w.Member("height_segments", object.plane.heightSegments);
        break;
    case ObjectKind::SPHERE:
        w.Member("radius", object.sphere.radius);
        w.Member("segments", object.sphere.segments);
        break;
    case ObjectKind::CYLINDER:
        w.Member("radius", object.cylinder.radius);
        w.Member("height", object.cylinder.height);
        w.Member("rotation_segments", object.cylinder.rotationSegments);
        w.Member("height_segments", object.cylinder.heightSegments);
        w.Member("caps", object.cylinder.caps);
        break;
    case ObjectKind::SPLINE:
        w.Member("points", object.spline.points);
        w.Member("segments", object.spline.segments);
        w.Member("closed", object.spline.closed);
        w.Member("interpolation", NameOf(kInterpolationNames, object.spline.interpolation));
        break;
    case ObjectKind::CIRCLE:
        w.Member("radius", object.circle.radius);
        w.Member("points", object.circle.points);
        break;
    case ObjectKind::BEND:
        w.Member("size", object.bend.size);
        w.Member("strength", object.bend.strength);
        break;
    case ObjectKind::CONSTANT_FIELD:
        w.Member("value", object.field.value);
        break;
    case ObjectKind::LINEAR_FIELD:
        // The axis is indexed straight into kAxisNames rather than through NameOf, so its value
        // must lie within that table.
        w.Member("axis", kAxisNames[std::size_t(object.field.axis)]);
        w.Member("length", object.field.length);
        break;
    case ObjectKind::SPHERICAL_FIELD:
        w.Member("radius", object.field.radius);
        break;
    case ObjectKind::CAMERA:
        WriteCamera(w, object.camera);
        break;
    case ObjectKind::GENERATOR:
        WriteGenerator(w, object.generator);
        break;
    case ObjectKind::MATRIX:
        w.Key("clones").BeginArray();
        for (const MatrixCloneSpec& clone : object.matrixObject.clones)
        {
            w.BeginObject();
            w.Member("offset", clone.offset);
            w.Member("flags", clone.flags);
            w.EndObject();
        }
        w.EndArray();
        break;
    case ObjectKind::EMITTER:
        w.Key("particles").BeginArray();
        for (const EmittedParticleSpec& particle : object.emitter.particles)
        {
            w.BeginObject();
            w.Member("position", particle.position);
            w.Member("visible", particle.visible);
            w.EndObject();
        }
        w.EndArray();
        break;
    case ObjectKind::PARTICLE_GEOMETRY:
        // An empty group name is left out.
        if (!object.particleGeometry.group.empty())
            w.Member("group", object.particleGeometry.group);
        break;
    case ObjectKind::NUL:
        break;
    }
    WriteTags(w, object.tags);
}

void WriteParticleGroup(JsonWriter& w, const ParticleGroupSpec& group)
{
    w.Member("name", group.name);
    w.Member("particles", group.particles);
}

// The list of roots, each an object whose members writeMembers writes, followed by "children":
// the same for its children when it has any. Walked with a stack: a tree nested as deep as memory
// allows must not run out of call stack.
template <typename Item, typename WriteMembers>
void WriteForest(JsonWriter& w, const std::vector<Item>& items, const std::vector<Int32>& roots,
                 const WriteMembers& writeMembers)
{
    // One open list with the position of its next item; the stack grows with the tree's depth
    // instead of the call stack.
    struct Open
    {
        const std::vector<Int32>* list;
        std::size_t next;
    };
    std::vector<Open> stack{{&roots, 0}};
    w.BeginArray();
    while (!stack.empty())
    {
        // top refers into stack and is used only before the push below, which may move the
        // vector's storage.
        Open& top = stack.back();
        // A finished list closes its array; when it was a children list, the object holding it is
        // closed too. The roots' list lies at the bottom, so popping it ends the walk.
        if (top.next == top.list->size())
        {
            w.EndArray();
            stack.pop_back();
            if (!stack.empty())
                w.EndObject(); // the item whose children these were
            continue;
        }
        const Item& item = items[std::size_t((*top.list)[top.next++])];
        w.BeginObject();
        writeMembers(item);
        // A leaf closes at once with no "children" key; otherwise the object stays open until its
        // children's list is done. Example: roots [0] with item 0 having children [1] gives
        // [{...,"children":[{...}]}].
        if (item.children.empty())
        {
            w.EndObject();
            continue;
        }
        w.Key("children").BeginArray();
        stack.push_back({&item.children, 0});
    }
}

} // namespace

// resolvedFile is made absolute, then relative to folder when one is given. If making it absolute
// fails, resolvedFile is written as it stands; with an empty folder the absolute path is written.
// generic_string uses forward slashes on every platform.
std::string SavedMeshFile(const MeshSpec& mesh, const std::filesystem::path& folder)
{
    std::error_code code;
    const std::filesystem::path absolute = std::filesystem::absolute(mesh.resolvedFile, code);
    if (code)
        return mesh.resolvedFile;
    if (folder.empty())
        return absolute.generic_string();
    // lexically_proximate compares path text only, without the file system, and gives absolute
    // itself when no relative path exists; e.g. /a/m.obj against folder /a/scenes gives ../m.obj.
    const std::filesystem::path relative = absolute.lexically_proximate(folder);
    return relative.empty() ? mesh.resolvedFile : relative.generic_string();
}

std::string SceneToText(const SceneSpec& scene, const std::string& targetPath, bool relativeFiles)
{
    // With relativeFiles the folder is that of targetPath made absolute; otherwise the empty
    // folder makes SavedMeshFile write absolute paths.
    const std::filesystem::path targetFolder =
        relativeFiles ? std::filesystem::absolute(std::filesystem::path(targetPath)).parent_path()
                      : std::filesystem::path();
    std::string text;
    JsonWriter w(text);
    w.BeginObject();
    w.Member("version", 1);
    // description is written only when non-empty and particle_groups only when there are any;
    // objects, document and view are always written.
    if (!scene.description.empty())
        w.Member("description", scene.description);
    w.Key("objects");
    WriteForest(w, scene.objects, scene.roots,
                [&](const ObjectSpec& object) { WriteObject(w, object, targetFolder); });
    if (!scene.particleGroups.empty())
    {
        w.Key("particle_groups");
        WriteForest(w, scene.particleGroups, scene.particleRoots,
                    [&](const ParticleGroupSpec& group) { WriteParticleGroup(w, group); });
    }
    w.Key("document").BeginObject();
    w.Member("fps", scene.document.fps);
    w.Key("time").BeginObject();
    w.Member("numerator", scene.document.timeNumerator);
    w.Member("denominator", scene.document.timeDenominator);
    w.EndObject();
    w.EndObject();
    w.Key("view");
    // NONE writes null, CAMERA_OBJECT names the camera, and OWN writes its matrix followed by the
    // projection members.
    switch (scene.view.kind)
    {
    case ViewSpec::Kind::NONE:
        w.Value(nullptr);
        break;
    case ViewSpec::Kind::CAMERA_OBJECT:
        w.BeginObject();
        w.Member("camera", scene.view.camera);
        w.EndObject();
        break;
    case ViewSpec::Kind::OWN:
        w.BeginObject();
        w.Member("matrix", scene.view.matrix);
        WriteCamera(w, scene.view.projection);
        w.EndObject();
        break;
    }
    w.EndObject();
    // The text always ends in a newline.
    text += '\n';
    return text;
}

bool SaveScene(const SceneSpec& scene, const std::string& path, std::string& error)
{
    // The whole text is built before anything is written; success and the error text come from
    // WriteFileAtomically.
    return WriteFileAtomically(path, SceneToText(scene, path), error);
}

} // namespace host
