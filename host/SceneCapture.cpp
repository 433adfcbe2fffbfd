/*
 * Turns the live SDK document back into a scene description. CaptureScene walks the object tree
 * depth-first in sibling order, so objects come out parents first and in their present order. An
 * object the document built from the original starts from the original's entry and keeps its kind
 * settings. A new object gets its kind from its SDK type through NewObjectSpec. Either way its
 * name, matrix, enabled switch, tags and any generator container are read afresh. ReadSelection
 * maps SDK polygon and side numbers back onto the scene's polygons, using the document's piece
 * table or a temporary SDK mesh for primitives.
 */
#include "SceneCapture.h"

#include "FileNames.h"
#include "GeneratorParameters.h"
#include "SdkMeshes.h"

#include "sdk/mograph.h"
#include "sdk/particles.h"
#include "sdk/spline.h"

#include <unordered_map>
#include <unordered_set>

namespace host
{

namespace
{

// The kind of an object a button added, with its settings; false for a type a scene file has no
// form for.
bool NewObjectSpec(BaseObject& op, ObjectSpec& model)
{
    switch (op.GetType())
    {
    case Onull:
        model.kind = ObjectKind::NUL;
        return true;
    case Ocamera:
        model.kind = ObjectKind::CAMERA;
        return true;
    case Opolygon:
        model.kind = ObjectKind::MESH;
        model.mesh.mesh = PlainMeshOf(static_cast<PolygonObject&>(op));
        return true;
    case Ospline:
    {
        const auto& spline = static_cast<const SplineObject&>(op);
        model.kind = ObjectKind::SPLINE;
        model.spline.points.assign(spline.GetPointR(), spline.GetPointR() + spline.GetPointCount());
        for (Int32 s = 0; s < spline.GetSegmentCount(); ++s)
            model.spline.segments.push_back(spline.GetSegmentR()[s].cnt);
        // A spline with points but no SDK segments becomes a single segment over all its points: 6
        // points and 0 segments give segments {6}.
        if (model.spline.segments.empty() && !model.spline.points.empty())
            model.spline.segments.push_back(Int32(model.spline.points.size()));
        model.spline.closed = spline.IsClosed();
        const Int32 type = spline.GetDataInstance()->GetInt32(SPLINEOBJECT_TYPE);
        // Interpolation types outside 0..4 fall back to 0, so a stored 7 gives 0.
        model.spline.interpolation = SplineInterpolation(type >= 0 && type <= 4 ? type : 0);
        return true;
    }
    default:
        // Among plug-in types, only the one registered as kGeneratorPluginId has a scene form. Its
        // container is read later in CaptureScene.
        if (op.GetType() != kGeneratorPluginId)
            return false;
        model.kind = ObjectKind::GENERATOR;
        return true;
    }
}

// Reads a selection tag back into the scene's numbering. mesh is the object's polygons as the
// scene counts them; pieceStarts maps them to the SDK polygons (empty: the same numbering).
void ReadSelection(const SelectionTag& tag, const PlainMesh& mesh, const std::vector<Int32>& pieceStarts,
                   const PolygonObject* sdkPolygons, TagSpec& model)
{
    const BaseSelect& select = *tag.GetBaseSelect();
    if (tag.GetType() == Tpolygonselection)
    {
        model.kind = TagKind::POLYGON_SELECTION;
        // A scene polygon counts as selected when any of its SDK pieces is. With pieceStarts {0,
        // 1, 3}, scene polygon 1 covers SDK polygons 1 and 2, and a selection of SDK polygon 2
        // alone lists polygon 1 once.
        for (Int32 p = 0; p < mesh.PolygonCount(); ++p)
        {
            const Int32 first = pieceStarts.empty() ? p : pieceStarts[std::size_t(p)];
            const Int32 end = pieceStarts.empty() ? p + 1 : pieceStarts[std::size_t(p) + 1];
            for (Int32 i = first; i < end; ++i)
                if (select.IsSelected(i))
                {
                    model.polygons.push_back(p);
                    break;
                }
        }
        return;
    }
    model.kind = TagKind::EDGE_SELECTION;
    // Only sides of the scene's polygons have a point-pair form (not the cuts inside n-gons).
    std::unordered_set<unsigned long long> sides;
    ForEachUniqueEdge(mesh, [&](Int32 a, Int32 b) { sides.insert(EdgeKey(a, b)); });
    std::unordered_set<unsigned long long> written;
    const Int32 last = select.GetLastElement();
    const CPolygon* polygons = sdkPolygons ? sdkPolygons->GetPolygonR() : nullptr;
    const Int32 polygonCount = sdkPolygons ? sdkPolygons->GetPolygonCount() : 0;
    // SDK edge e is side e % 4 of polygon e / 4, running from corner e % 4 to the next corner, so
    // e = 9 is the side of polygon 2 from b to c. A triangle repeats c as d, so its c-to-d side
    // has a == b and is dropped. Without sdkPolygons the count is 0 and nothing is read.
    for (Int32 e = 0; e < last && e / 4 < polygonCount; ++e)
    {
        if (!select.IsSelected(e))
            continue;
        const CPolygon& q = polygons[e / 4];
        const Int32 corners[4] = {q.a, q.b, q.c, q.d};
        const Int32 a = corners[e % 4];
        const Int32 b = corners[(e % 4 + 1) % 4];
        const unsigned long long key = EdgeKey(a, b);
        // written stops a side shared by two polygons, and selected from both, from being listed
        // twice.
        if (a != b && sides.count(key) && written.insert(key).second)
            model.edges.push_back({a, b});
    }
}

} // namespace

bool CaptureScene(const SceneSpec& original, const SceneDocument& document, const SymbolTable& symbols,
                  SceneSpec& scene, std::string& error)
{
    // Starts from an empty scene and copies only the parts the document does not hold; the objects
    // are rebuilt below.
    scene = SceneSpec();
    scene.path = original.path;
    scene.description = original.description;
    scene.document = original.document;
    scene.view = original.view;
    scene.particleGroups = original.particleGroups;
    scene.particleRoots = original.particleRoots;
    // Maps each SDK object built from the original to its original index, so objects still present
    // keep their kind settings; objects a button added are missing from it.
    std::unordered_map<const BaseObject*, Int32> known;
    for (Int32 i = 0; i < document.ObjectCount(); ++i)
        known.emplace(document.Object(i), i);

    struct Item
    {
        BaseObject* op;
        Int32 parent; // index in scene
    };
    std::vector<Item> stack;
    // Siblings are pushed in reverse so the first is popped first. This gives a pre-order walk in
    // which a parent is added before its children, and AddObject can hand back the index the
    // children need as their parent.
    auto pushChildren = [&stack](BaseObject* first, Int32 parent)
    {
        std::vector<BaseObject*> chain;
        for (BaseObject* op = first; op; op = op->GetNext())
            chain.push_back(op);
        for (std::size_t c = chain.size(); c-- > 0;)
            stack.push_back({chain[c], parent});
    };
    pushChildren(document.Document() ? document.Document()->GetFirstObject() : nullptr, -1);
    while (!stack.empty())
    {
        const Item item = stack.back();
        stack.pop_back();
        BaseObject& op = *item.op;
        const auto found = known.find(&op);
        const Int32 from = found == known.end() ? -1 : found->second;
        ObjectSpec model;
        const std::string name = op.GetName().GetStdString();
        // Copying the original entry keeps its kind and kind settings; everything the document can
        // have changed is overwritten next.
        if (from >= 0)
            model = original.objects[std::size_t(from)];
        else if (!NewObjectSpec(op, model))
        {
            error = ShownFileName(original.path) + ": object " + QuotedName(name) + " (type " +
                    std::to_string(op.GetType()) + ") has no scene-file form";
            return false;
        }
        model.name = name;
        model.matrix = op.GetMl();
        model.enabled = IsObjectEnabled(&op);
        model.tags.clear();
        // A generator drops any earlier separate settings and is described only by its whole
        // parameter container. A container value with no scene-file form aborts the capture.
        if (model.kind == ObjectKind::GENERATOR)
        {
            model.generator = GeneratorSpec();
            model.generator.hasContainer = true;
            std::string why;
            if (!ContainerEntries(*op.GetDataInstance(), symbols, model.generator.container, why))
            {
                error = ShownFileName(original.path) + ": generator " + QuotedName(name) + ": " + why;
                return false;
            }
        }

        // Selections count the scene's polygons: a primitive's are its generator's.
        PlainMesh mesh;
        bool haveMesh = false;
        PolygonObject* sdkPolygons = nullptr;
        static const std::vector<Int32> kNoPieces;
        // Piece starts exist only for objects the document built; new objects use the SDK
        // numbering directly.
        const std::vector<Int32>& pieces = from >= 0 ? document.PieceStarts(from) : kNoPieces;
        for (BaseTag* tag = op.GetFirstTag(); tag; tag = tag->GetNext())
        {
            // The data tags of matrix objects and emitters are part of their kind's block.
            if ((model.kind == ObjectKind::MATRIX && tag->GetType() == ID_MOTAGDATA) ||
                (model.kind == ObjectKind::EMITTER && tag->GetType() == Tparticle))
                continue;
            TagSpec tagSpec;
            tagSpec.name = tag->GetName().GetStdString();
            const auto* selection = dynamic_cast<const SelectionTag*>(tag);
            // Point selections and tags that are not selections keep only their SDK type, not
            // their contents.
            if (!selection || tag->GetType() == Tpointselection)
            {
                tagSpec.kind = TagKind::PLAIN;
                tagSpec.hostType = tag->GetType();
                model.tags.push_back(std::move(tagSpec));
                continue;
            }
            // Selections number polygons, so they are accepted only on kinds that IsPolygonKind
            // admits.
            if (!IsPolygonKind(model.kind))
            {
                BaseObject::Free(sdkPolygons);
                error = ShownFileName(original.path) + ": object " + QuotedName(name) + ": selection tag " +
                        QuotedName(tagSpec.name) + " sits on a " + ObjectKindName(model.kind) + " object";
                return false;
            }
            // The mesh is made once per object, on its first selection tag. A MESH object's own
            // SDK polygons are read directly. For the other polygon kinds a temporary SDK polygon
            // object is built from the scene mesh, so the side numbering matches the one Build
            // uses; it is freed after the tags.
            if (!haveMesh)
            {
                mesh = ObjectMesh(model);
                haveMesh = true;
                std::vector<Int32> unused;
                sdkPolygons = model.kind == ObjectKind::MESH ? nullptr : MakePolygonObject(mesh, unused);
            }
            ReadSelection(*selection, mesh, pieces,
                          model.kind == ObjectKind::MESH ? static_cast<PolygonObject*>(&op) : sdkPolygons,
                          tagSpec);
            model.tags.push_back(std::move(tagSpec));
        }
        BaseObject::Free(sdkPolygons);
        // AddObject gives this object's index in the new scene, which its children carry as their
        // parent.
        const Int32 index = scene.AddObject(std::move(model), item.parent);
        pushChildren(op.GetDown(), index);
    }
    return true;
}

} // namespace host
