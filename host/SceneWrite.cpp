// Writing scenes back as scene files: every value in the form the reader takes, so that reading
// the text again gives an equal scene.
#include "AtomicFile.h"
#include "JsonWrite.h"
#include "SceneFile.h"
#include "SceneNames.h"

#include <filesystem>
#include <utility>

namespace host
{

namespace
{

template <std::size_t N, typename Enum> const char* NameOf(const char* const (&names)[N], Enum value)
{
    return names[static_cast<std::size_t>(value)];
}

Json LinkJson(const LinkRef& link, const char* objectKey)
{
    if (link.IsEmpty())
        return nullptr;
    Json j = Json::object();
    j[objectKey] = link.object;
    if (!link.tag.empty())
        j["tag"] = link.tag;
    return j;
}

Json ParameterJson(const ParameterValue& value)
{
    switch (value.kind)
    {
    case ParameterValue::Kind::BOOL:
        return value.integer != 0;
    case ParameterValue::Kind::INTEGER:
        return value.integer;
    case ParameterValue::Kind::REAL:
        return value.real;
    case ParameterValue::Kind::MEMBER:
        return value.text;
    case ParameterValue::Kind::TEXT:
        return Json{{"text", value.text}};
    case ParameterValue::Kind::LINK:
    {
        Json j = Json::object();
        j["link"] = value.link.IsEmpty() ? Json(nullptr) : Json(value.link.object);
        if (!value.link.tag.empty())
            j["tag"] = value.link.tag;
        return j;
    }
    }
    return nullptr;
}

Json LayersJson(const std::vector<FieldLayerSpec>& layers)
{
    Json list = Json::array();
    for (const FieldLayerSpec& layer : layers)
        list.push_back(
            Json{{"field", layer.field}, {"strength", layer.strength}, {"enabled", layer.enabled}});
    return list;
}

Json StoredJson(const StoredValue& value)
{
    switch (value.type)
    {
    case StoredType::NIL:
        return nullptr;
    case StoredType::INT32:
    case StoredType::INT64:
        return value.integer;
    case StoredType::FLOAT:
        return StoredFloatJson(value.real);
    case StoredType::VECTOR:
        return VectorJson(value.vector);
    case StoredType::MATRIX:
        return MatrixJson(value.matrix);
    case StoredType::STRING:
        return value.text;
    case StoredType::LINK:
        return LinkJson(value.link, "object");
    case StoredType::IN_EXCLUDE:
    {
        Json list = Json::array();
        for (const ObjectsEntry& entry : value.entries)
            list.push_back(Json{{"object", entry.object}, {"flags", entry.flags}});
        return list;
    }
    case StoredType::FIELD_LIST:
        return LayersJson(value.layers);
    }
    return nullptr;
}

void WriteCamera(Json& j, const CameraSpec& camera)
{
    j["projection"] = NameOf(kProjectionNames, camera.projection);
    j["focal_length"] = camera.focalLength;
    j["sensor_width"] = camera.sensorWidth;
    j["parallel_width"] = camera.parallelWidth;
}

void WriteGenerator(Json& j, const GeneratorSpec& generator)
{
    Json parameters = Json::object();
    for (const ParameterSetting& setting : generator.parameters)
        parameters[setting.symbol] = ParameterJson(setting.value);
    j["parameters"] = std::move(parameters);
    Json objects = Json::array();
    for (const ObjectsEntry& entry : generator.objects)
        objects.push_back(Json{{"object", entry.object},
                               {"source", (entry.flags & kObjectsFlagSource) != 0},
                               {"eyeball", (entry.flags & kObjectsFlagEyeball) != 0}});
    j["objects"] = std::move(objects);
    j["fields"] = LayersJson(generator.fields);
    if (!generator.hasContainer)
        return;
    Json container = Json::array();
    for (const ContainerEntry& entry : generator.container)
    {
        Json e = Json::object();
        e["id"] = entry.id;
        if (!entry.symbol.empty())
            e["symbol"] = entry.symbol;
        e["type"] = StoredTypeName(entry.value.type);
        e["value"] = StoredJson(entry.value);
        container.push_back(std::move(e));
    }
    j["container"] = std::move(container);
}

void WriteMesh(Json& j, const MeshSpec& mesh, const std::filesystem::path& targetFolder)
{
    if (!mesh.file.empty())
    {
        // Named relative to the written file where possible, so the pair can move together.
        std::error_code code;
        const std::filesystem::path absolute = std::filesystem::absolute(mesh.resolvedFile, code);
        std::filesystem::path relative =
            code ? std::filesystem::path() : absolute.lexically_proximate(targetFolder);
        j["file"] = relative.empty() ? mesh.resolvedFile : relative.generic_string();
        return;
    }
    Json points = Json::array();
    for (const Vector& p : mesh.mesh.points)
        points.push_back(VectorJson(p));
    Json polygons = Json::array();
    for (Int32 p = 0; p < mesh.mesh.PolygonCount(); ++p)
    {
        const Int32* c = mesh.mesh.Corners(p);
        polygons.push_back(Json(std::vector<Int32>(c, c + mesh.mesh.CornerCount(p))));
    }
    j["mesh"] = Json{{"points", std::move(points)}, {"polygons", std::move(polygons)}};
}

void WriteTags(Json& j, const std::vector<TagSpec>& tags)
{
    if (tags.empty())
        return;
    Json list = Json::array();
    for (const TagSpec& tag : tags)
    {
        Json t = Json::object();
        t["type"] = NameOf(kTagNames, tag.kind);
        if (!tag.name.empty())
            t["name"] = tag.name;
        if (tag.kind == TagKind::POLYGON_SELECTION)
            t["polygons"] = tag.polygons;
        else if (tag.kind == TagKind::EDGE_SELECTION)
            t["edges"] = tag.edges;
        else
            t["host_type"] = tag.hostType;
        list.push_back(std::move(t));
    }
    j["tags"] = std::move(list);
}

Json ObjectJson(const ObjectSpec& object, const std::filesystem::path& targetFolder)
{
    Json j = Json::object();
    j["type"] = ObjectKindName(object.kind);
    j["name"] = object.name;
    j["matrix"] = MatrixJson(object.matrix);
    j["enabled"] = object.enabled;
    switch (object.kind)
    {
    case ObjectKind::MESH:
        WriteMesh(j, object.mesh, targetFolder);
        break;
    case ObjectKind::CUBE:
        j["size"] = VectorJson(object.cube.size);
        j["segments"] = {object.cube.segments[0], object.cube.segments[1], object.cube.segments[2]};
        break;
    case ObjectKind::PLANE:
        j["width"] = object.plane.width;
        j["height"] = object.plane.height;
        j["width_segments"] = object.plane.widthSegments;
        j["height_segments"] = object.plane.heightSegments;
        break;
    case ObjectKind::SPHERE:
        j["radius"] = object.sphere.radius;
        j["segments"] = object.sphere.segments;
        break;
    case ObjectKind::CYLINDER:
        j["radius"] = object.cylinder.radius;
        j["height"] = object.cylinder.height;
        j["rotation_segments"] = object.cylinder.rotationSegments;
        j["height_segments"] = object.cylinder.heightSegments;
        j["caps"] = object.cylinder.caps;
        break;
    case ObjectKind::SPLINE:
    {
        Json points = Json::array();
        for (const Vector& p : object.spline.points)
            points.push_back(VectorJson(p));
        j["points"] = std::move(points);
        j["segments"] = object.spline.segments;
        j["closed"] = object.spline.closed;
        j["interpolation"] = NameOf(kInterpolationNames, object.spline.interpolation);
        break;
    }
    case ObjectKind::CIRCLE:
        j["radius"] = object.circle.radius;
        j["points"] = object.circle.points;
        break;
    case ObjectKind::BEND:
        j["size"] = VectorJson(object.bend.size);
        j["strength"] = object.bend.strength;
        break;
    case ObjectKind::CONSTANT_FIELD:
        j["value"] = object.field.value;
        break;
    case ObjectKind::LINEAR_FIELD:
        j["axis"] = kAxisNames[std::size_t(object.field.axis)];
        j["length"] = object.field.length;
        break;
    case ObjectKind::SPHERICAL_FIELD:
        j["radius"] = object.field.radius;
        break;
    case ObjectKind::CAMERA:
        WriteCamera(j, object.camera);
        break;
    case ObjectKind::GENERATOR:
        WriteGenerator(j, object.generator);
        break;
    case ObjectKind::MATRIX:
    {
        Json clones = Json::array();
        for (const MatrixCloneSpec& clone : object.matrixObject.clones)
            clones.push_back(Json{{"offset", VectorJson(clone.offset)}, {"flags", clone.flags}});
        j["clones"] = std::move(clones);
        break;
    }
    case ObjectKind::EMITTER:
    {
        Json particles = Json::array();
        for (const EmittedParticleSpec& particle : object.emitter.particles)
            particles.push_back(
                Json{{"position", VectorJson(particle.position)}, {"visible", particle.visible}});
        j["particles"] = std::move(particles);
        break;
    }
    case ObjectKind::PARTICLE_GEOMETRY:
        if (!object.particleGeometry.group.empty())
            j["group"] = object.particleGeometry.group;
        break;
    case ObjectKind::NUL:
        break;
    }
    WriteTags(j, object.tags);
    return j;
}

// The particle groups below the roots, children nested, built from the back like the objects.
Json ParticleGroupsJson(const SceneSpec& scene)
{
    std::vector<Json> built(scene.particleGroups.size());
    for (std::size_t i = scene.particleGroups.size(); i-- > 0;)
    {
        const ParticleGroupSpec& group = scene.particleGroups[i];
        Json particles = Json::array();
        for (const Vector& p : group.particles)
            particles.push_back(VectorJson(p));
        built[i] = Json{{"name", group.name}, {"particles", std::move(particles)}};
        if (!group.children.empty())
        {
            Json children = Json::array();
            for (Int32 c : group.children)
                children.push_back(std::move(built[std::size_t(c)]));
            built[i]["children"] = std::move(children);
        }
    }
    Json roots = Json::array();
    for (Int32 r : scene.particleRoots)
        roots.push_back(std::move(built[std::size_t(r)]));
    return roots;
}

} // namespace

std::string SceneToText(const SceneSpec& scene, const std::string& targetPath)
{
    const std::filesystem::path targetFolder =
        std::filesystem::absolute(std::filesystem::path(targetPath)).parent_path();
    // Children come after their parents, so building from the back finds every child complete.
    std::vector<Json> built(scene.objects.size());
    for (std::size_t i = scene.objects.size(); i-- > 0;)
    {
        const ObjectSpec& object = scene.objects[i];
        built[i] = ObjectJson(object, targetFolder);
        if (!object.children.empty())
        {
            Json children = Json::array();
            for (Int32 c : object.children)
                children.push_back(std::move(built[std::size_t(c)]));
            built[i]["children"] = std::move(children);
        }
    }
    Json root = Json::object();
    root["version"] = 1;
    if (!scene.description.empty())
        root["description"] = scene.description;
    Json roots = Json::array();
    for (Int32 r : scene.roots)
        roots.push_back(std::move(built[std::size_t(r)]));
    root["objects"] = std::move(roots);
    if (!scene.particleGroups.empty())
        root["particle_groups"] = ParticleGroupsJson(scene);
    root["document"] = Json{
        {"fps", scene.document.fps},
        {"time",
         {{"numerator", scene.document.timeNumerator}, {"denominator", scene.document.timeDenominator}}}};
    switch (scene.view.kind)
    {
    case ViewSpec::Kind::NONE:
        root["view"] = nullptr;
        break;
    case ViewSpec::Kind::CAMERA_OBJECT:
        root["view"] = Json{{"camera", scene.view.camera}};
        break;
    case ViewSpec::Kind::OWN:
    {
        Json view = Json::object();
        view["matrix"] = MatrixJson(scene.view.matrix);
        WriteCamera(view, scene.view.projection);
        root["view"] = std::move(view);
        break;
    }
    }
    return root.dump(2) + "\n";
}

bool SaveScene(const SceneSpec& scene, const std::string& path, std::string& error)
{
    return WriteFileAtomically(path, SceneToText(scene, path), error);
}

} // namespace host
