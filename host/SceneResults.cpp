/*
 * Turns an evaluated scene document into plain data for output and for pictures. CollectResults
 * walks each generator's cache tree depth-first, parents before children, turning each object into
 * a ResultObject (type, name, colour and, for splines, points and segments) and reading the listed
 * counters from the generator's container through the symbol table. ScenePolygonObjects walks the
 * whole object tree with an explicit stack to gather polygon geometry with global matrices, and
 * CollectSceneMeshes copies that geometry. SetFittedView fits a view to the scene spec's meshes,
 * while SetPictureCamera takes the active view's camera from the document.
 */
#include "SceneResults.h"

#include "FileNames.h"
#include "SdkMeshes.h"

#include "sdk/spline.h"
#include "sdk/view.h"

namespace host
{

namespace
{

// Only the null, spline and polygon types get their own names; every other type, generators and
// primitives included, reads "object".
const char* ResultType(const BaseObject& op)
{
    switch (op.GetType())
    {
    case Onull:
        return "null";
    case Ospline:
        return "spline";
    case Opolygon:
        return "polygon";
    default:
        return "object";
    }
}

ResultObject ResultOf(BaseObject& op)
{
    ResultObject result;
    result.type = ResultType(op);
    result.name = op.GetName().GetStdString();
    ObjectColorProperties colour;
    op.GetColorProperties(&colour);
    result.colour = {colour.color.x, colour.color.y, colour.color.z};
    // Only an object that is a SplineObject gets closed, points and segments; for any other object
    // these are left as the default ResultObject holds them.
    const auto* spline = dynamic_cast<const SplineObject*>(&op);
    if (!spline)
        return result;
    result.closed = spline->IsClosed();
    const std::size_t count = std::size_t(spline->GetPointCount());
    // Points are read with op's global matrix, and the point count is also handed to the segment
    // reader along with the segment array.
    result.points = ResultPoints::InSpace(spline->GetPointR(), count, op.GetMg());
    result.segments =
        ResultSegments::Of(spline->GetSegmentR(), std::size_t(spline->GetSegmentCount()), count);
    return result;
}

ResultCounter CounterOf(const BaseContainer& bc, const std::string& symbol, const SymbolTable& symbols)
{
    ResultCounter counter;
    counter.symbol = symbol;
    // The kind defaults from the name: a symbol ending in "_TEXT" is TEXT, any other INTEGER;
    // "_TEXT" alone has size 5, not above 5, so it stays INTEGER. The default stands when the
    // symbol is unknown or the container lacks the value.
    const bool text = symbol.size() > 5 && symbol.compare(symbol.size() - 5, 5, "_TEXT") == 0;
    counter.kind = text ? ResultCounter::Kind::TEXT : ResultCounter::Kind::INTEGER;
    const auto id = symbols.values.find(symbol);
    const GeData* value = id == symbols.values.end() ? nullptr : bc.GetDataPointer(id->second);
    if (!value)
        return counter;
    // A present value's stored type wins over the name: strings become TEXT, reals REAL, and every
    // other type is read through GetInt64 as INTEGER.
    switch (value->GetType())
    {
    case DA_STRING:
        counter.kind = ResultCounter::Kind::TEXT;
        counter.text = value->GetString().GetStdString();
        break;
    case DA_REAL:
        counter.kind = ResultCounter::Kind::REAL;
        counter.real = value->GetFloat();
        break;
    default:
        counter.kind = ResultCounter::Kind::INTEGER;
        counter.integer = value->GetInt64();
        break;
    }
    return counter;
}

// Appends the polygon objects of op's cache tree (each deformed copy where it has one).
void AddCacheObjects(BaseObject* cache, std::vector<PictureMesh>& out)
{
    // Depth-first with an explicit stack: each node pushes its children and then its own cache, so
    // caches nested inside caches are reached too, and the output is not in tree order.
    std::vector<BaseObject*> stack{cache};
    while (!stack.empty())
    {
        BaseObject* op = stack.back();
        stack.pop_back();
        for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
            stack.push_back(child);
        if (BaseObject* inner = op->GetCache())
            stack.push_back(inner);
        // Where a deform cache exists that copy is the one recorded; a node whose shown object is
        // not a PolygonObject adds nothing, though its children and cache are still walked.
        BaseObject* shown = op->GetDeformCache() ? op->GetDeformCache() : op;
        if (const auto* mesh = dynamic_cast<const PolygonObject*>(shown))
            out.push_back({nullptr, shown->GetMg(), mesh});
    }
}

} // namespace

ResultTree CollectResults(const SceneSpec& scene, const SceneDocument& document, const SymbolTable& symbols)
{
    ResultTree tree;
    // Results follow document.Generators() order, and each takes its name from scene.objects at
    // the same index, so the document's indices must match the spec's.
    for (Int32 index : document.Generators())
    {
        BaseObject* op = document.Object(index);
        GeneratorResult result;
        result.name = scene.objects[std::size_t(index)].name;
        // Each counter symbol gives one entry, in kResultCounterSymbols order, whether or not the
        // container holds it.
        for (const char* symbol : kResultCounterSymbols)
            result.counters.push_back(CounterOf(*op->GetDataInstance(), symbol, symbols));
        // Parents before children, siblings in order: pushed last-first.
        struct Item
        {
            BaseObject* op;
            Int32 parent;
        };
        std::vector<Item> stack;
        // Only the generator's cache is walked, starting as a root with parent -1; a generator
        // without a cache gives a result with counters and no objects.
        if (BaseObject* cache = op->GetCache())
            stack.push_back({cache, -1});
        while (!stack.empty())
        {
            const Item item = stack.back();
            stack.pop_back();
            // AddObject returns the new object's index, which each child carries as its parent, so
            // a parent is always added before its children.
            const Int32 at = result.AddObject(ResultOf(*item.op), item.parent);
            std::vector<BaseObject*> children;
            for (BaseObject* child = item.op->GetDown(); child; child = child->GetNext())
                children.push_back(child);
            // Children are pushed in reverse so the first is popped first: for children A, B, C
            // the stack gets C, B, A, and A with its whole subtree is added before B.
            for (std::size_t c = children.size(); c-- > 0;)
                stack.push_back({children[c], at});
        }
        tree.generators.push_back(std::move(result));
    }
    return tree;
}

std::vector<PictureMesh> ScenePolygonObjects(const SceneDocument& document)
{
    std::vector<PictureMesh> out;
    BaseDocument* doc = document.Document();
    std::vector<BaseObject*> stack;
    // Every top-level object starts the walk; a SceneDocument without a BaseDocument gives an
    // empty list.
    for (BaseObject* op = doc ? doc->GetFirstObject() : nullptr; op; op = op->GetNext())
        stack.push_back(op);
    while (!stack.empty())
    {
        BaseObject* op = stack.back();
        stack.pop_back();
        // Children are pushed before the skip below, so skipping an object does not by itself
        // leave out its children.
        for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
            stack.push_back(child);
        // The plug-in's results are the splines drawn over the meshes, not meshes.
        if (!IsObjectEnabled(op) || op->GetType() == kGeneratorPluginId)
            continue;
        // A polygon object is taken directly (its deform cache where present); any other object
        // contributes the polygon objects found in its cache tree.
        if (op->GetType() == Opolygon)
        {
            BaseObject* shown = op->GetDeformCache() ? op->GetDeformCache() : op;
            out.push_back({nullptr, shown->GetMg(), static_cast<PolygonObject*>(shown)});
        }
        else if (BaseObject* cache = op->GetCache())
            AddCacheObjects(cache, out);
    }
    return out;
}

SceneMeshes CollectSceneMeshes(const SceneDocument& document)
{
    SceneMeshes out;
    for (const PictureMesh& item : ScenePolygonObjects(document))
    {
        // PlainMeshOf copies each mesh, so the result no longer depends on the document; meshes
        // and globals stay index-aligned.
        out.meshes.push_back(PlainMeshOf(*item.object));
        out.globals.push_back(item.global);
    }
    return out;
}

bool SetFittedView(SceneSpec& scene, const PictureOptions& picture, const std::string& input,
                   std::string& error)
{
    std::vector<PictureMesh> meshes;
    // Only the spec's MESH objects are fitted, each with its global matrix from the scene
    // hierarchy; no document is involved.
    for (std::size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].kind == ObjectKind::MESH)
            meshes.push_back({&scene.objects[i].mesh.mesh, GlobalMatrix(scene, Int32(i))});
    PictureCamera camera;
    std::string why;
    // An empty ResultTree is passed, so only the meshes guide the fit; the aspect is width over
    // height, e.g. 1920 by 1080 gives about 1.78.
    if (!FitCamera(ResultTree(), meshes, Float(picture.width) / Float(picture.height), camera, why))
    {
        error = ShownFileName(input) + ": no view shows the mesh: " + why;
        return false;
    }
    // The view is reset first, so a camera name or other field left from a previous view does not
    // survive.
    scene.view = ViewSpec();
    scene.view.kind = ViewSpec::Kind::OWN;
    scene.view.matrix = camera.matrix;
    scene.view.projection = camera.projection;
    return true;
}

void SetPictureCamera(const SceneSpec& scene, const SceneDocument& document, PictureOptions& options)
{
    // Without a document or an active view, hasCamera is false and options.camera is left
    // untouched.
    const BaseDraw* view = document.Document() ? document.Document()->GetActiveBaseDraw() : nullptr;
    options.hasCamera = view != nullptr;
    if (!view)
        return;
    options.camera.matrix = view->GetMg();
    // The matrix comes from the active view, the projection from the scene's view; for a
    // CAMERA_OBJECT view it is replaced by the named camera object's settings when FindObject
    // finds it, otherwise the view's projection stays.
    options.camera.projection = scene.view.projection;
    if (scene.view.kind == ViewSpec::Kind::CAMERA_OBJECT)
    {
        const Int32 camera = FindObject(scene, scene.view.camera);
        if (camera >= 0)
            options.camera.projection = scene.objects[std::size_t(camera)].camera;
    }
}

} // namespace host
