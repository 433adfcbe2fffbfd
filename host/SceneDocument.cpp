/*
 * Builds an SDK document from a scene description and keeps per-object tables that reach the SDK
 * objects and tags by scene index. Build runs in a fixed order: particle groups first so particle
 * geometry can link to them, then each object with its tags in scene order, then the name table,
 * document time and view. The generator parameters come last, because their links resolve through
 * NodeOf and need every object, tag and name in place. Every failure path frees the document and
 * clears the tables, so a SceneDocument is either fully built or empty.
 */
#include "SceneDocument.h"

#include "FileNames.h"
#include "GeneratorParameters.h"
#include "SdkMeshes.h"

#include "sdk/mograph.h"
#include "sdk/particles.h"
#include "sdk/primitives.h"
#include "sdk/spline.h"
#include "sdk/view.h"

#include <unordered_set>

namespace host
{

namespace
{

// A matrix object with its MoData tag holding the clones; null when either cannot be made.
BaseObject* MakeMatrixObject(const MatrixSpec& model)
{
    BaseObject* op = BaseObject::Alloc(Omgmatrix);
    auto* tag = op ? static_cast<MoDataTag*>(op->MakeTag(ID_MOTAGDATA)) : nullptr;
    std::vector<Matrix> matrices;
    std::vector<Int32> flags;
    // Each clone becomes a translation matrix made from its offset, paired with its flags in clone
    // order. The two arrays are passed side by side together with the clone count.
    for (const MatrixCloneSpec& clone : model.clones)
    {
        matrices.push_back(MatrixMove(clone.offset));
        flags.push_back(clone.flags);
    }
    if (!tag || !tag->SetClones(matrices.data(), flags.data(), Int32(model.clones.size())))
    {
        BaseObject::Free(op);
        return nullptr;
    }
    return op;
}

// An emitter with its particle tag holding the particles; null when either cannot be made.
BaseObject* MakeEmitter(const EmitterSpec& model)
{
    BaseObject* op = BaseObject::Alloc(Oemitter);
    auto* tag = op ? static_cast<ParticleTag*>(op->MakeTag(Tparticle)) : nullptr;
    Bool made = tag != nullptr;
    // Particles are added in order, and the loop stops at the first one the tag refuses. Every
    // particle is alive, and visible ones also get the visible flag.
    for (std::size_t i = 0; made && i < model.particles.size(); ++i)
    {
        Particle particle;
        particle.off = model.particles[i].position;
        particle.bits =
            model.particles[i].visible ? PARTICLEFLAGS::ALIVE | PARTICLEFLAGS::VISIBLE : PARTICLEFLAGS::ALIVE;
        made = tag->AddParticle(particle);
    }
    if (!made)
        BaseObject::Free(op);
    return op;
}

// The document's particle system with the scene's groups and their particles; the groups by scene
// index. False when memory runs out.
bool MakeParticleGroups(BaseDocument* doc, const SceneSpec& scene, std::vector<ParticleGroupObject*>& groups)
{
    // groups is sized to the scene's group list up front so a child can look up its parent's index
    // in it. With no groups the particle system is never requested.
    groups.assign(scene.particleGroups.size(), nullptr);
    if (scene.particleGroups.empty())
        return true;
    ParticleSystem* system = ParticleSystem::Get(doc);
    if (!system)
        return false;
    // Parents come before their children in the list.
    for (std::size_t i = 0; i < scene.particleGroups.size(); ++i)
    {
        const ParticleGroupSpec& model = scene.particleGroups[i];
        ParticleGroupObject* group = system->AddGroup(
            String(model.name), model.parent < 0 ? nullptr : groups[std::size_t(model.parent)]);
        if (!group)
            return false;
        for (const Vector& p : model.particles)
        {
            // Each particle joins the system first and then its group. A negative id or a refused
            // membership ends the build, which Build reports as out of memory.
            const Int32 id = system->AddParticle(p);
            if (id < 0 || !group->AddMember(id))
                return false;
        }
        groups[i] = group;
    }
    return true;
}

// The SDK object of one scene object, without tags, children or place; null when it cannot be
// made (no memory, or no such registered type).
BaseObject* MakeObject(const ObjectSpec& object, std::vector<Int32>& pieceStarts)
{
    switch (object.kind)
    {
    case ObjectKind::NUL:
        return BaseObject::Alloc(Onull);
    case ObjectKind::MESH:
        // Only the mesh path fills pieceStarts. Every other kind leaves it empty, which the
        // selection code reads as SDK numbering equal to the scene's.
        return MakePolygonObject(object.mesh.mesh, pieceStarts);
    case ObjectKind::CUBE:
    case ObjectKind::PLANE:
    case ObjectKind::SPHERE:
    case ObjectKind::CYLINDER:
    {
        BaseObject* op = BaseObject::Alloc(PrimitiveType(object.kind));
        if (op)
            SetPrimitiveParameters(object, *op->GetDataInstance());
        return op;
    }
    case ObjectKind::SPLINE:
    {
        const SplineSpec& model = object.spline;
        SplineObject* spline =
            SplineObject::Alloc(Int32(model.points.size()), SPLINETYPE(model.interpolation));
        // The spline is allocated for its points and then resized to the scene's segment count.
        // Every segment takes the whole spline's closed flag, which is also stored in the
        // container.
        if (!spline || !spline->ResizeObject(Int32(model.points.size()), Int32(model.segments.size())))
        {
            BaseObject::Free(spline);
            return nullptr;
        }
        Vector* points = spline->GetPointW();
        for (std::size_t i = 0; i < model.points.size(); ++i)
            points[i] = model.points[i];
        Segment* segments = spline->GetSegmentW();
        for (std::size_t i = 0; i < model.segments.size(); ++i)
            segments[i] = Segment{model.segments[i], model.closed};
        spline->GetDataInstance()->SetBool(SPLINEOBJECT_CLOSED, model.closed);
        return spline;
    }
    case ObjectKind::CIRCLE:
    {
        BaseObject* op = BaseObject::Alloc(Ocircle);
        if (op)
        {
            op->GetDataInstance()->SetFloat(PRIM_CIRCLE_RADIUS, object.circle.radius);
            op->GetDataInstance()->SetInt32(PRIM_CIRCLE_POINTS, object.circle.points);
        }
        return op;
    }
    case ObjectKind::BEND:
    {
        BaseObject* op = BaseObject::Alloc(Obend);
        if (op)
        {
            op->GetDataInstance()->SetVector(BENDOBJECT_SIZE, object.bend.size);
            op->GetDataInstance()->SetFloat(BENDOBJECT_STRENGTH, object.bend.strength);
        }
        return op;
    }
    case ObjectKind::CONSTANT_FIELD:
    case ObjectKind::LINEAR_FIELD:
    case ObjectKind::SPHERICAL_FIELD:
    {
        // The field kind picks both the SDK type and which container values are set: a constant
        // field sets its value, a linear field its axis and length, and a spherical field its
        // radius.
        const Int32 type = object.kind == ObjectKind::CONSTANT_FIELD ? Fconstant
                           : object.kind == ObjectKind::LINEAR_FIELD ? Flinear
                                                                     : Fspherical;
        BaseObject* op = BaseObject::Alloc(type);
        if (!op)
            return nullptr;
        BaseContainer* bc = op->GetDataInstance();
        if (type == Fconstant)
            bc->SetFloat(CONSTANTFIELD_VALUE, object.field.value);
        else if (type == Flinear)
        {
            bc->SetInt32(LINEARFIELD_AXIS, object.field.axis);
            bc->SetFloat(LINEARFIELD_LENGTH, object.field.length);
        }
        else
            bc->SetFloat(SPHERICALFIELD_RADIUS, object.field.radius);
        return op;
    }
    case ObjectKind::CAMERA:
        return BaseObject::Alloc(Ocamera);
    case ObjectKind::GENERATOR:
        return BaseObject::Alloc(kGeneratorPluginId);
    case ObjectKind::MATRIX:
        return MakeMatrixObject(object.matrixObject);
    case ObjectKind::EMITTER:
        return MakeEmitter(object.emitter);
    case ObjectKind::PARTICLE_GEOMETRY:
        return BaseObject::Alloc(Oparticlegeometry);
    }
    return nullptr;
}

// A selection tag of the scene on op; polygon and side numbers follow op's SDK polygons.
BaseTag* MakeSelectionTag(const TagSpec& model, const PolygonObject& op,
                          const std::vector<Int32>& pieceStarts)
{
    SelectionTag* tag =
        SelectionTag::Alloc(model.kind == TagKind::POLYGON_SELECTION ? Tpolygonselection : Tedgeselection);
    if (!tag)
        return nullptr;
    BaseSelect* select = tag->GetBaseSelect();
    if (model.kind == TagKind::POLYGON_SELECTION)
    {
        // Scene polygon p selects its SDK pieces pieceStarts[p] .. pieceStarts[p + 1] - 1, so with
        // {0, 1, 3}, p = 1 selects SDK polygons 1 and 2. Without pieces, p selects SDK polygon p.
        for (Int32 p : model.polygons)
        {
            const Int32 first = pieceStarts.empty() ? p : pieceStarts[std::size_t(p)];
            const Int32 end = pieceStarts.empty() ? p + 1 : pieceStarts[std::size_t(p) + 1];
            for (Int32 i = first; i < end; ++i)
                select->Select(i);
        }
        return tag;
    }
    // Every side of every polygon that joins a listed pair: one pass over the sides.
    std::unordered_set<unsigned long long> pairs;
    pairs.reserve(model.edges.size());
    for (const auto& edge : model.edges)
        pairs.insert(EdgeKey(edge[0], edge[1]));
    const CPolygon* polygons = op.GetPolygonR();
    for (Int32 i = 0; i < op.GetPolygonCount(); ++i)
    {
        const Int32 corners[4] = {polygons[i].a, polygons[i].b, polygons[i].c, polygons[i].d};
        // Side k of polygon i is SDK edge 4 * i + k, running from corner k to the next corner. An
        // edge between two polygons is selected on both, and the c-to-d side of a triangle (c ==
        // d) is skipped.
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 a = corners[k];
            const Int32 b = corners[(k + 1) % 4];
            if (a != b && pairs.count(EdgeKey(a, b)))
                select->Select(4 * i + k);
        }
    }
    return tag;
}

} // namespace

SceneDocument::~SceneDocument()
{
    Free();
}

void SceneDocument::Free()
{
    // The tables hold pointers into the document, so they are cleared together with it.
    if (_doc)
        BaseDocument::Free(_doc);
    _doc = nullptr;
    _objects.clear();
    _tags.clear();
    _pieces.clear();
    _generators.clear();
    _names.clear();
}

BaseList2D* SceneDocument::NodeOf(const LinkRef& link) const
{
    const auto found = _names.find(link.object);
    // A name that several objects share maps to -1 and, like an unknown name or an empty link,
    // resolves to null. An empty tag name means the object itself; otherwise the first tag of that
    // object with the name is returned.
    if (link.IsEmpty() || found == _names.end() || found->second < 0)
        return nullptr;
    if (link.tag.empty())
        return _objects[std::size_t(found->second)];
    for (BaseTag* tag : _tags[std::size_t(found->second)])
        if (tag->GetName().GetStdString() == link.tag)
            return tag;
    return nullptr;
}

bool SceneDocument::Build(const SceneSpec& scene, const SymbolTable& symbols, std::string& error)
{
    // Any earlier document is freed first, and the command-line flag is reset so it reflects only
    // this build.
    Free();
    _commandLineFault = false;
    _doc = BaseDocument::Alloc();
    if (!_doc)
    {
        error = ShownFileName(scene.path) + ": out of memory";
        return false;
    }
    std::vector<ParticleGroupObject*> groups;
    if (!MakeParticleGroups(_doc, scene, groups))
    {
        error = ShownFileName(scene.path) + ": particle_groups: out of memory";
        Free();
        return false;
    }
    std::unordered_map<std::string, ParticleGroupObject*> groupsByName;
    // Groups are found by name for particle geometry. When two groups share a name the first keeps
    // it, since emplace does not overwrite.
    for (std::size_t g = 0; g < groups.size(); ++g)
        groupsByName.emplace(scene.particleGroups[g].name, groups[g]);
    const std::size_t count = scene.objects.size();
    _objects.assign(count, nullptr);
    _tags.assign(count, {});
    _pieces.assign(count, {});
    // Every later failure goes through fail, which names the object's place in the scene, frees
    // the half-built document and returns false.
    auto fail = [&](Int32 index, const std::string& what)
    {
        error = ObjectPlace(scene, index) + ": " + what;
        Free();
        return false;
    };

    // Objects are listed parents first, so each parent stands before its children are placed.
    BaseObject* lastRoot = nullptr;
    for (std::size_t i = 0; i < count; ++i)
    {
        const ObjectSpec& model = scene.objects[i];
        BaseObject* op = MakeObject(model, _pieces[i]);
        if (!op)
            return fail(Int32(i),
                        model.kind == ObjectKind::GENERATOR
                            ? "the plug-in registered no generator " + std::to_string(kGeneratorPluginId)
                            : std::string("the ") + ObjectKindName(model.kind) + " object cannot be made");
        op->SetName(String(model.name));
        op->SetMl(model.matrix);
        // The enabled switch is stored as the object's deform mode.
        op->SetDeformMode(model.enabled);
        if (model.kind == ObjectKind::PARTICLE_GEOMETRY)
        {
            // A particle geometry that names no known group is left without a link rather than
            // refused.
            const auto group = groupsByName.find(model.particleGeometry.group);
            if (group != groupsByName.end())
                op->GetDataInstance()->SetLink(PARTICLE_GEOMETRY_GROUP, group->second);
        }
        // Roots are inserted after the previous root and children under their parent's last child,
        // so both keep scene order. This relies on the parent's index being smaller than i, so
        // that _objects already holds the parent.
        if (model.parent < 0)
        {
            _doc->InsertObject(op, nullptr, lastRoot);
            lastRoot = op;
        }
        else
            op->InsertUnderLast(_objects[std::size_t(model.parent)]);
        _objects[i] = op;

        // Selection tags of primitives count the SDK generator's polygons, which its cache has.
        PolygonObject* primitiveMesh = nullptr;
        BaseTag* pred = nullptr;
        // pred chains the insertions so the tags keep the scene's order on the object.
        for (const TagSpec& tagSpec : model.tags)
        {
            BaseTag* tag = nullptr;
            if (tagSpec.kind == TagKind::PLAIN)
                tag = BaseTag::Alloc(tagSpec.hostType);
            else if (model.kind == ObjectKind::MESH)
                tag = MakeSelectionTag(tagSpec, *static_cast<PolygonObject*>(op), _pieces[i]);
            else
            {
                // For objects that are not meshes, a temporary polygon object is built from the
                // scene mesh on the first selection tag and used with no piece table. It only
                // lends its numbering and is freed after the tags.
                if (!primitiveMesh)
                {
                    std::vector<Int32> unused;
                    primitiveMesh = MakePolygonObject(ObjectMesh(model), unused);
                }
                tag = primitiveMesh ? MakeSelectionTag(tagSpec, *primitiveMesh, {}) : nullptr;
            }
            if (!tag)
            {
                BaseObject::Free(primitiveMesh);
                return fail(Int32(i), "tag \"" + tagSpec.name + "\" cannot be made");
            }
            tag->SetName(String(tagSpec.name));
            op->InsertTag(tag, pred);
            pred = tag;
            _tags[i].push_back(tag);
        }
        BaseObject::Free(primitiveMesh);
        if (model.kind == ObjectKind::GENERATOR)
            _generators.push_back(Int32(i));
    }
    // A name several objects share resolves to nothing (the reader refuses links to it).
    {
        std::unordered_map<std::string, Int32> seen;
        for (std::size_t i = 0; i < count; ++i)
        {
            // Each name maps to its first object's index, and a second object with the same name
            // turns the entry into -1: names {"a", "b", "a"} give a → -1 and b → 1.
            const auto found = seen.emplace(scene.objects[i].name, Int32(i));
            if (!found.second)
                found.first->second = -1;
        }
        _names = std::move(seen);
    }

    _doc->SetFps(scene.document.fps);
    // The time is the fraction numerator / denominator taken from the scene's document settings.
    _doc->SetTime(BaseTime(Float(scene.document.timeNumerator), Float(scene.document.timeDenominator)));
    if (scene.view.kind != ViewSpec::Kind::NONE)
    {
        BaseDraw* view = BaseDraw::Alloc();
        if (!view)
            return fail(-1, "out of memory");
        CameraSpec projection = scene.view.projection;
        // A camera view takes the camera object's projection when the name resolves to exactly one
        // object. An unknown or shared name keeps the view's own projection and sets no scene
        // camera. Other view kinds place the view by its matrix.
        if (scene.view.kind == ViewSpec::Kind::CAMERA_OBJECT)
        {
            const auto found = _names.find(scene.view.camera);
            if (found != _names.end() && found->second >= 0)
            {
                view->SetSceneCamera(_objects[std::size_t(found->second)]);
                projection = scene.objects[std::size_t(found->second)].camera;
            }
        }
        else
            view->SetMg(scene.view.matrix);
        view->GetDataInstance()->SetInt32(BASEDRAW_DATA_PROJECTION,
                                          projection.projection == Projection::PARALLEL
                                              ? BASEDRAW_PROJECTION_PARALLEL
                                              : BASEDRAW_PROJECTION_PERSPECTIVE);
        _doc->InsertBaseDraw(view);
    }

    // Generators are filled last, in scene order, because their links resolve through NodeOf and
    // need every object, tag and name already built.
    const NodeOfLink nodeOf = [this](const LinkRef& link) { return NodeOf(link); };
    for (Int32 index : _generators)
    {
        std::string why;
        if (!ApplyGeneratorSpec(_objects[std::size_t(index)], scene.objects[std::size_t(index)].generator,
                                symbols, nodeOf, why))
        {
            // A --set value is the command line's fault, not the scene's.
            if (why.rfind(kCommandLineFault, 0) != 0)
                return fail(index, why);
            error = why;
            Free();
            _commandLineFault = true;
            return false;
        }
    }
    return true;
}

} // namespace host
