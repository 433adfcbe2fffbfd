/*
 * Loads JSON scenes into an SDK document through the HostSceneTest fixture, then checks the
 * objects, tags, generator parameters, caches, error messages, view camera and collected meshes
 * that result. Several tests share the full scene kScene, and the helpers Selected, ChildTypes and
 * Entries read SDK state back into plain containers for comparison. Calls must come in order: Load
 * must succeed before document, scene or Named are used, and ExecutePasses must run before caches
 * or scene meshes are read. The capture tests go from CaptureScene to SceneToText to ParseScene,
 * and sometimes on to a fresh Build, to show that a saved scene reads back equal.
 */
#include "GeneratorParameters.h"
#include "SceneCapture.h"
#include "SceneResults.h"
#include "host_test_support.h"

#include <algorithm>
#include <cmath>
#include <set>

using testsupport::HostSceneTest;
using testsupport::Vocabulary;

namespace
{

// Every object kind, tag kind and generator setting the host maps into the SDK.
const char* const kScene = R"({
  "objects": [
    {
      "type": "wireloom", "name": "Gen",
      "parameters": {
        "WIRELOOM_MODE": "MODE_POLYGON", "WIRELOOM_OFFSET": 2, "WIRELOOM_REVERSE": true,
        "WIRELOOM_CAMERA_LINK": {"link": "Cam"}, "WIRELOOM_POLYGON_SELECTION_1": {"link": "Box", "tag": "Top"},
        "WIRELOOM_ANGLE_MAX": {"degrees": 45}, "WIRELOOM_USED_POINTS_TEXT": {"text": "7 "}
      },
      "objects": [{"object": "Box"}, {"object": "Ball", "eyeball": false}],
      "fields": [{"field": "Ball Field", "strength": 0.5}],
      "children": [
        {"type": "cube", "name": "Box", "size": [100, 100, 100], "matrix": {"offset": [10, 0, 0]},
         "tags": [{"type": "polygon_selection", "name": "Top", "polygons": [1, 3]},
                  {"type": "edge_selection", "name": "Rim", "edges": [[0, 1]]},
                  {"type": "plain", "name": "Phong", "host_type": 5612}],
         "children": [{"type": "bend", "name": "Bend", "strength": {"degrees": 90}}]},
        {"type": "sphere", "name": "Ball", "radius": 5, "segments": 8, "enabled": false},
        {"type": "mesh", "name": "Mixed",
         "mesh": {"points": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [2, 0, 0], [3, 0, 0], [3.5, 1, 0],
                             [2.5, 2, 0]],
                  "polygons": [[0, 1, 2, 3], [1, 4, 2], [4, 5, 6, 7, 2]]},
         "tags": [{"type": "polygon_selection", "name": "Penta", "polygons": [2]},
                  {"type": "edge_selection", "name": "Side", "edges": [[4, 5], [2, 4]]}]},
        {"type": "spline", "name": "Path", "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [5, 5, 5]],
         "segments": [3, 1], "closed": true, "interpolation": "bezier"}
      ]
    },
    {"type": "spherical_field", "name": "Ball Field", "radius": 50},
    {"type": "linear_field", "name": "Ramp", "axis": "X", "length": 20},
    {"type": "constant_field", "name": "Flat", "value": 0.25},
    {"type": "circle", "name": "Ring", "radius": 30, "points": 8},
    {"type": "camera", "name": "Cam", "matrix": {"offset": [0, 0, -500]}, "projection": "parallel"}
  ],
  "document": {"fps": 24, "time": {"numerator": 12, "denominator": 24}},
  "view": {"camera": "Cam"}
})";

// Collects the selected indices of a selection tag into an ordered set so tests can compare them
// with brace lists. The tag is cast without a check, so callers must pass a polygon or edge
// selection tag.
std::set<Int32> Selected(const BaseTag* tag)
{
    std::set<Int32> indices;
    const BaseSelect* select = static_cast<const SelectionTag*>(tag)->GetBaseSelect();
    // Tests each index from 0 up to, but not including, GetLastElement.
    for (Int32 i = 0; i < select->GetLastElement(); ++i)
        if (select->IsSelected(i))
            indices.insert(i);
    return indices;
}

// Lists the types of the parent's direct children in sibling order, following GetDown and then
// GetNext. Grandchildren are not visited, which is why Bend under Box is absent from the Gen
// check.
std::vector<Int32> ChildTypes(const BaseObject* parent)
{
    std::vector<Int32> types;
    for (BaseObject* child = parent->GetDown(); child; child = child->GetNext())
        types.push_back(child->GetType());
    return types;
}

// Reads an object's container as host entries named through the vocabulary's symbols. A failure is
// a non-fatal EXPECT that prints the error, so the caller may get a partial or empty list and fail
// later on the size check.
std::vector<host::ContainerEntry> Entries(const BaseObject* op)
{
    std::vector<host::ContainerEntry> entries;
    std::string error;
    EXPECT_TRUE(host::ContainerEntries(*op->GetDataInstance(), Vocabulary().symbols, entries, error))
        << error;
    return entries;
}

} // namespace

TEST_F(HostSceneTest, ObjectsTagsAndDocumentAreMapped)
{
    std::string error;
    ASSERT_TRUE(Load(kScene, error)) << error;
    BaseDocument* doc = document.Document();

    // Gen's four children keep the scene's order: cube, sphere, mesh, spline.
    BaseObject* gen = Named("Gen");
    EXPECT_EQ(gen->GetType(), wireloom::WIRELOOM_PLUGIN_ID);
    EXPECT_EQ(ChildTypes(gen), (std::vector<Int32>{Ocube, Osphere, Opolygon, Ospline}));
    std::vector<std::string> roots;
    // Walks only the top level of the document, so the roots appear in file order and the nested
    // children are left out.
    for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext())
        roots.push_back(op->GetName().GetStdString());
    EXPECT_EQ(roots, (std::vector<std::string>{"Gen", "Ball Field", "Ramp", "Flat", "Ring", "Cam"}));
    BaseObject* box = Named("Box");
    EXPECT_EQ(box->GetMl().off, Vector(10, 0, 0));
    // A size of [100, 100, 100] becomes a cube length vector of 100 on each axis.
    EXPECT_EQ(box->GetDataInstance()->GetVector(PRIM_CUBE_LEN), Vector(100.0));
    // Angles given as {"degrees": 90} are stored in radians: 90 × π/180 = π/2 ≈ 1.5708.
    EXPECT_DOUBLE_EQ(Named("Bend")->GetDataInstance()->GetFloat(BENDOBJECT_STRENGTH), 1.5707963267948966);
    EXPECT_FALSE(IsObjectEnabled(Named("Ball")));
    // The axis name "X" is stored as the integer 0.
    EXPECT_EQ(Named("Ramp")->GetDataInstance()->GetInt32(LINEARFIELD_AXIS), 0);
    EXPECT_EQ(Named("Flat")->GetDataInstance()->GetFloat(CONSTANTFIELD_VALUE), 0.25);

    // Tags keep their order and names; a primitive's selection counts its generator's polygons.
    const Int32 boxIndex = host::FindObject(scene, "Box");
    // Box has three tags in the order written: Top, Rim and the plain Phong tag.
    ASSERT_EQ(document.Tags(boxIndex).size(), 3u);
    // The document's tag list holds the same pointers that are inserted on the object, starting
    // with its first tag.
    EXPECT_EQ(box->GetFirstTag(), document.Tags(boxIndex)[0]);
    EXPECT_EQ(Selected(document.Tags(boxIndex)[0]), (std::set<Int32>{1, 3}));
    // A "plain" tag is created with its host_type as the SDK tag type and keeps its name.
    EXPECT_EQ(document.Tags(boxIndex)[2]->GetType(), 5612);
    EXPECT_EQ(document.Tags(boxIndex)[2]->GetName().GetStdString(), "Phong");

    // The pentagon becomes a quad and a triangle recorded as one n-gon; selections follow.
    auto* mixed = static_cast<PolygonObject*>(Named("Mixed"));
    // Scene polygons quad, triangle and pentagon become 1 + 1 + 2 = 4 SDK polygons, with the
    // pentagon's two pieces grouped as the single n-gon.
    ASSERT_EQ(mixed->GetPolygonCount(), 4);
    ASSERT_EQ(mixed->GetNgonCount(), 1);
    Int32 pieces = 0;
    // Returns the SDK polygon indices that make up n-gon 0, and writes how many there are into
    // pieces.
    const Int32* ngon = mixed->GetNgonPolygons(0, &pieces);
    EXPECT_EQ(std::vector<Int32>(ngon, ngon + pieces), (std::vector<Int32>{2, 3}));
    // Scene polygon 1 is the triangle [1, 4, 2] and stays a single SDK triangle.
    EXPECT_TRUE(mixed->GetPolygonR()[1].IsTriangle());
    const Int32 mixedIndex = host::FindObject(scene, "Mixed");
    // Entry i is the first SDK polygon of scene polygon i, and the last entry is the total: quad
    // at 0, triangle at 1, pentagon at 2, end at 4.
    EXPECT_EQ(document.PieceStarts(mixedIndex), (std::vector<Int32>{0, 1, 2, 4}));
    // Selecting scene polygon 2 selects both of its pieces, 2 and 3.
    EXPECT_EQ(Selected(document.Tags(mixedIndex)[0]), (std::set<Int32>{2, 3}));
    // Side 4-5 is side 0 of piece 2; side 2-4 is side 1 of the triangle and side 3 of piece 3.
    EXPECT_EQ(Selected(document.Tags(mixedIndex)[1]), (std::set<Int32>{4 * 1 + 1, 4 * 2 + 0, 4 * 3 + 3}));

    auto* path = static_cast<SplineObject*>(Named("Path"));
    // "segments": [3, 1] splits the four points into two segments, the first holding three points.
    ASSERT_EQ(path->GetSegmentCount(), 2);
    EXPECT_EQ(path->GetSegmentR()[0].cnt, 3);
    EXPECT_TRUE(path->IsClosed());
    EXPECT_EQ(path->GetInterpolationType(), SPLINETYPE::BEZIER);

    EXPECT_EQ(doc->GetFps(), 24);
    // The time 12/24 of a second is 0.5 seconds.
    EXPECT_EQ(doc->GetTime().Get(), 0.5);
    // "view": {"camera": "Cam"} gives the document an active view that takes the camera's global
    // matrix and its parallel projection.
    const BaseDraw* view = doc->GetActiveBaseDraw();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetMg(), Named("Cam")->GetMg());
    EXPECT_EQ(view->GetDataInstance()->GetInt32(BASEDRAW_DATA_PROJECTION), BASEDRAW_PROJECTION_PARALLEL);
}

// A mesh of quads and triangles keeps no map to its polygon object's polygons (they are its own);
// its selections count its polygons as they are and read back the same.
TEST_F(HostSceneTest, MeshesWithoutNgonsNeedNoPieceMap)
{
    std::string error;
    ASSERT_TRUE(Load(R"({"objects": [{"type": "mesh", "name": "Strip",
        "mesh": {"points": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [2, 0, 0]],
                 "polygons": [[0, 1, 2, 3], [1, 4, 2]]},
        "tags": [{"type": "polygon_selection", "name": "Tri", "polygons": [1]},
                 {"type": "edge_selection", "name": "Cut", "edges": [[1, 2]]}]}]})",
                     error))
        << error;
    // No polygon here was split, so scene and SDK polygon numbers agree and no start list is kept.
    EXPECT_TRUE(document.PieceStarts(0).empty());
    EXPECT_EQ(Selected(document.Tags(0)[0]), (std::set<Int32>{1}));
    // Side b-c of the quad; the triangle keeps it as d-a (d repeats c).
    EXPECT_EQ(Selected(document.Tags(0)[1]), (std::set<Int32>{4 * 0 + 1, 4 * 1 + 3}));
    host::SceneSpec saved;
    // Capturing maps the two SDK edges back to the one scene edge [1, 2], so the saved tags equal
    // the loaded ones.
    ASSERT_TRUE(host::CaptureScene(scene, document, Vocabulary().symbols, saved, error)) << error;
    EXPECT_EQ(saved.objects[0].tags, scene.objects[0].tags);
}

TEST_F(HostSceneTest, GeneratorParametersGoThroughTheSymbolTable)
{
    std::string error;
    ASSERT_TRUE(Load(kScene, error)) << error;
    // Id looks up a parameter's numeric id by symbol name in the test vocabulary.
    const BaseContainer& bc = *Named("Gen")->GetDataInstance();
    // The mode symbol MODE_POLYGON is stored as an integer with the value 0.
    EXPECT_EQ(bc.GetDataPointer(Id("WIRELOOM_MODE"))->GetType(), DA_LONG);
    EXPECT_EQ(bc.GetInt32(Id("WIRELOOM_MODE")), 0);
    // A whole number given for a real parameter is stored as the real the description asks for.
    EXPECT_EQ(bc.GetDataPointer(Id("WIRELOOM_OFFSET"))->GetType(), DA_REAL);
    EXPECT_EQ(bc.GetFloat(Id("WIRELOOM_OFFSET")), 2.0);
    // The boolean true is stored as the Int32 1.
    EXPECT_EQ(bc.GetInt32(Id("WIRELOOM_REVERSE")), 1);
    // 45 degrees is stored as π/4 ≈ 0.7854 radians.
    EXPECT_DOUBLE_EQ(bc.GetFloat(Id("WIRELOOM_ANGLE_MAX")), 0.7853981633974483);
    // Text is kept exactly as written, including the trailing space.
    EXPECT_EQ(bc.GetString(Id("WIRELOOM_USED_POINTS_TEXT")).GetStdString(), "7 ");
    EXPECT_EQ(bc.GetLink(Id("WIRELOOM_CAMERA_LINK"), document.Document()), Named("Cam"));
    // A link written with "tag" resolves to that named tag on the named object, here Box's first
    // tag, Top.
    EXPECT_EQ(bc.GetLink(Id("WIRELOOM_POLYGON_SELECTION_1")),
              document.Tags(host::FindObject(scene, "Box"))[0]);

    // The generator's "objects" list becomes an in/exclude list under WIRELOOM_SOURCE_OBJECTS,
    // even though it is not written inside "parameters".
    const auto* objects = static_cast<InExcludeData*>(
        bc.GetCustomDataType(Id("WIRELOOM_SOURCE_OBJECTS"), CUSTOMDATATYPE_INEXCLUDE_LIST));
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->GetObjectCount(), 2);
    // List order follows the scene, so index 1 is Ball.
    EXPECT_EQ(objects->ObjectFromIndex(document.Document(), 1), Named("Ball"));
    // Box is listed with flags 3 and Ball, written with "eyeball": false, with 1, so that setting
    // clears the bit worth 2.
    EXPECT_EQ(objects->GetFlags(0), 3);
    EXPECT_EQ(objects->GetFlags(1), 1) << "source without eyeball";

    // The field list samples the spherical field at half strength.
    C4D_Falloff* sampler = C4D_Falloff::Alloc();
    ASSERT_NE(sampler, nullptr);
    // Point 0 sits at the centre of Ball Field (radius 50); point 1, at distance 100, lies outside
    // it.
    const Vector points[] = {Vector(0.0), Vector(100, 0, 0)};
    // The sampler is set up from the generator's container, which holds the field list, then
    // prepared with both points before any point is sampled.
    ASSERT_TRUE(InitFieldSampler(sampler, &bc, document.Document(), Named("Gen")));
    ASSERT_TRUE(PrepareFieldSampling(sampler, document.Document(), Named("Gen"),
                                     FieldInput(points, nullptr, nullptr, 2, Matrix()), 0));
    Float inside = -1.0;
    Float outside = -1.0;
    EXPECT_TRUE(SampleFieldAt(sampler, points[0], &inside, false, 1.0, nullptr, 0));
    EXPECT_TRUE(SampleFieldAt(sampler, points[1], &outside, false, 1.0, nullptr, 1));
    C4D_Falloff::Free(sampler);
    // Full field value at the centre, scaled by the list's strength of 0.5, gives 0.5.
    EXPECT_DOUBLE_EQ(inside, 0.5);
    EXPECT_DOUBLE_EQ(outside, 0.0);
}

TEST_F(HostSceneTest, EvaluationBuildsCachesAndReevaluationChangesOnlyWhatChanged)
{
    std::string error;
    ASSERT_TRUE(Load(kScene, error)) << error;
    BaseDocument* doc = document.Document();
    // The first pass builds the generator caches that the checks below read.
    doc->ExecutePasses();
    BaseObject* box = Named("Box");
    const auto* cache = dynamic_cast<const PolygonObject*>(box->GetCache());
    ASSERT_NE(cache, nullptr) << "the cube is the SDK's generator";
    // At default subdivisions the cube's cache has one polygon per face.
    EXPECT_EQ(cache->GetPolygonCount(), 6);
    // Bend is a child of Box, so the pass also leaves a deformed copy of the cache.
    EXPECT_NE(cache->GetDeformCache(), nullptr) << "the bend deforms it";
    EXPECT_EQ(Named("Ball")->GetCache(), nullptr) << "disabled";
    // The circle's spline has its eight points at radius 30 from its origin.
    const SplineObject* ring = Named("Ring")->GetRealSpline();
    ASSERT_NE(ring, nullptr) << "the circle is the SDK's spline generator";
    EXPECT_EQ(ring->GetPointCount(), 8);
    EXPECT_NEAR(ring->GetPointR()[0].GetLength(), 30.0, 1e-9);

    // A second pass over an unchanged scene changes no dirty count.
    std::vector<Int32> before;
    for (Int32 i = 0; i < document.ObjectCount(); ++i)
        before.push_back(document.Object(i)->GetDirty(DIRTYFLAGS::ALL));
    doc->ExecutePasses();
    for (Int32 i = 0; i < document.ObjectCount(); ++i)
        EXPECT_EQ(document.Object(i)->GetDirty(DIRTYFLAGS::ALL), before[std::size_t(i)])
            << scene.objects[std::size_t(i)].name;
    EXPECT_EQ(box->GetCache(), cache) << "the cache is kept";

    // A changed cube rebuilds its cache and raises its cache count.
    const Int32 cacheCount = box->GetDirty(DIRTYFLAGS::CACHE);
    // Splitting the cube into two along X divides the four faces that span X, so its cache grows
    // from 6 to 6 + 4 = 10 polygons.
    ASSERT_TRUE(box->SetParameter(DescID(PRIM_CUBE_SUBX), GeData(Int32(2)), DESCFLAGS_SET::NONE));
    doc->ExecutePasses();
    EXPECT_GT(box->GetDirty(DIRTYFLAGS::CACHE), cacheCount);
    ASSERT_NE(dynamic_cast<const PolygonObject*>(box->GetCache()), nullptr);
    EXPECT_EQ(static_cast<const PolygonObject*>(box->GetCache())->GetPolygonCount(), 10);
    // The unrelated Flat field is left untouched by the cube's rebuild.
    EXPECT_EQ(Named("Flat")->GetDirty(DIRTYFLAGS::ALL), before[std::size_t(host::FindObject(scene, "Flat"))]);
}

TEST_F(HostSceneTest, ParametersThatDoNotFitNameTheirPlace)
{
    // Each case splices generator keys into a scene whose cube Box is objects[0], so the generator
    // is always reported as objects[1].
    struct Case
    {
        const char* generator; // the generator's keys
        // The exact error text that Load must return.
        const char* expected;
    };
    const Case cases[] = {
        {R"("parameters": {"WIRELOOM_OFFSET": {"link": "Box"}})",
         "scene.json: objects[1]: WIRELOOM_OFFSET takes a number"},
        {R"("parameters": {"WIRELOOM_MODE": {"text": "x"}})",
         "scene.json: objects[1]: WIRELOOM_MODE takes an integer"},
        {R"("parameters": {"WIRELOOM_POINT_CAP": 3000000000})",
         "scene.json: objects[1]: WIRELOOM_POINT_CAP takes an integer from -2147483648 to 2147483647; "
         "3000000000 is out of range"},
        // The camera link is described only while the facing angle uses a camera, which is set
        // later in the file's (sorted) key order.
        {R"("parameters": {"WIRELOOM_CAMERA_LINK": 5, "WIRELOOM_FACING_SOURCE": "FACING_CAMERA"})",
         "scene.json: objects[1]: WIRELOOM_CAMERA_LINK takes a link"},
        {R"("parameters": {"WIRELOOM_HELP": 1})",
         "scene.json: objects[1]: WIRELOOM_HELP is a button and holds no value"},
        // Kinds come from every state of the description, not only from the current one: the
        // camera link outside Outline mode and camera facing, the Override button while the
        // point cap holds, the link of a selection row that is not added.
        {R"("parameters": {"WIRELOOM_CAMERA_LINK": {"text": "x"}})",
         "scene.json: objects[1]: WIRELOOM_CAMERA_LINK takes a link"},
        {R"("parameters": {"WIRELOOM_OVERRIDE_POINT_CAP": 3})",
         "scene.json: objects[1]: WIRELOOM_OVERRIDE_POINT_CAP is a button and holds no value"},
        {R"("parameters": {"WIRELOOM_POLYGON_SELECTION_7": {"text": "y"}})",
         "scene.json: objects[1]: WIRELOOM_POLYGON_SELECTION_7 takes a link"},
        {R"("parameters": {"WIRELOOM_SELF_REFERENCE_WARNING_ICON": 1})",
         "scene.json: objects[1]: WIRELOOM_SELF_REFERENCE_WARNING_ICON is a button and holds no value"},
        {R"("parameters": {"WIRELOOM_SOURCE_OBJECTS": 1})",
         "scene.json: objects[1]: WIRELOOM_SOURCE_OBJECTS is the Objects list (set it with \"objects\")"},
        {R"("objects": [{"object": "Box"}, {"object": "Box"}])",
         "scene.json: objects[1]: WIRELOOM_SOURCE_OBJECTS: \"Box\" is listed twice"},
    };
    for (const Case& c : cases)
    {
        // Closes the wireloom object and the scene after the spliced keys, giving a complete JSON
        // document for each case.
        const std::string text = std::string(R"({"objects": [{"type": "cube", "name": "Box"},
            {"type": "wireloom", )") +
                                 c.generator + "}]}";
        std::string error;
        EXPECT_FALSE(Load(text, error)) << text;
        // Messages are compared whole, including the file name, the object path and the parameter
        // name.
        EXPECT_EQ(error, c.expected);
        EXPECT_EQ(document.Document(), nullptr) << "nothing is left half-built";
    }

    // With the plug-in registry freed the wireloom type has no generator, so this check comes last
    // in the test.
    FreePluginRegistry();
    std::string error;
    EXPECT_FALSE(Load(
        R"({"objects": [{"type": "null"}, {"type": "null", "children": [{"type": "wireloom"}]}]})", error));
    // The error path names the nested object by its index under objects and then under children.
    EXPECT_EQ(error, "scene.json: objects[1].children[0]: the plug-in registered no generator 1055750");
}

TEST_F(HostSceneTest, SavedContainerLoadsBackTheSame)
{
    std::string error;
    ASSERT_TRUE(Load(kScene, error)) << error;
    // Passes run before capture so that the capture sees an evaluated document.
    document.Document()->ExecutePasses();
    host::SceneSpec saved;
    ASSERT_TRUE(host::CaptureScene(scene, document, Vocabulary().symbols, saved, error)) << error;
    const host::ObjectSpec& gen = saved.objects[std::size_t(host::FindObject(saved, "Gen"))];
    // The generator is saved as its whole container, so no separate parameter list is written.
    ASSERT_TRUE(gen.generator.hasContainer);
    EXPECT_TRUE(gen.generator.parameters.empty()) << "the container holds them";

    const std::string text = host::SceneToText(saved, "saved.json");
    host::SceneSpec reread;
    // Turning the saved spec into text and parsing it back must give an equal spec.
    ASSERT_TRUE(host::ParseScene(text, "saved.json", Vocabulary(), reread, error)) << error;
    EXPECT_TRUE(reread == saved);
    host::SceneDocument again;
    // Builds a second, independent document from the reread spec so the two containers can be
    // compared.
    ASSERT_TRUE(again.Build(reread, Vocabulary().symbols, error)) << error;
    const std::vector<host::ContainerEntry> first = Entries(Named("Gen"));
    const std::vector<host::ContainerEntry> second = Entries(again.Object(host::FindObject(reread, "Gen")));
    ASSERT_EQ(first.size(), second.size());
    // Entries are compared pairwise in container order; a mismatch reports its index and symbol.
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(first[i] == second[i]) << "entry " << i << ": " << first[i].symbol;
    // Links point into the new document, to the objects and tags of the same names.
    const BaseContainer& bc = *again.Object(host::FindObject(reread, "Gen"))->GetDataInstance();
    EXPECT_EQ(bc.GetLink(Id("WIRELOOM_CAMERA_LINK"), again.Document()),
              again.Object(host::FindObject(reread, "Cam")));

    // Selections are read back in the scene's numbering: the n-gon is one polygon again.
    const host::ObjectSpec& mixed = saved.objects[std::size_t(host::FindObject(saved, "Mixed"))];
    ASSERT_EQ(mixed.tags.size(), 2u);
    // Pieces 2 and 3 are saved back as scene polygon 2.
    EXPECT_EQ(mixed.tags[0].polygons, (std::vector<Int32>{2}));
    std::set<unsigned long long> edges;
    // Edges are compared as a set of keys, so the order in which they are saved does not matter.
    for (const auto& edge : mixed.tags[1].edges)
        edges.insert(host::EdgeKey(edge[0], edge[1]));
    EXPECT_EQ(edges, (std::set<unsigned long long>{host::EdgeKey(4, 5), host::EdgeKey(2, 4)}));
    const host::ObjectSpec& box = saved.objects[std::size_t(host::FindObject(saved, "Box"))];
    EXPECT_EQ(box.tags[0].polygons, (std::vector<Int32>{1, 3}));
    // The plain tag keeps its host type through capture.
    EXPECT_EQ(box.tags[2].hostType, 5612);
}

// A saved container of many entries (ids the plug-in does not know among them) loads in its order
// with every value, and is saved back the same.
TEST_F(HostSceneTest, LargeSavedContainerLoadsInOrder)
{
    // Ids are 2000000 + (i × 7919) mod 1000003. Since 1000003 is prime and 7919 is not a multiple
    // of it, each i below 20000 gets a distinct id, and the ids are not ascending: i = 1 gives
    // 2007919, i = 127 gives 2005710.
    constexpr int kExtra = 20000;
    std::string text = R"({"objects": [{"type": "wireloom", "name": "Gen", "container": [)";
    for (int i = 0; i < kExtra; ++i)
        text += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(2000000 + (i * 7919) % 1000003) +
                R"(, "type": "Int32", "value": )" + std::to_string(i) + "}";
    text += "]}]}";
    std::string error;
    ASSERT_TRUE(Load(text, error)) << error;
    const BaseContainer& bc = *Named("Gen")->GetDataInstance();
    // The count shows that none of the entries were merged or dropped.
    ASSERT_EQ(bc.GetCount(), kExtra);
    for (int i = 0; i < kExtra; i += 101)
    {
        const Int32 id = 2000000 + (i * 7919) % 1000003;
        // Checks every 101st entry: its position in the container matches its place in the file,
        // and its value is its index.
        EXPECT_EQ(bc.GetIndexId(i), id);
        // The default of -1 would show if the id were missing.
        EXPECT_EQ(bc.GetInt32(id, -1), i);
    }
    const std::vector<host::ContainerEntry> entries = Entries(Named("Gen"));
    ASSERT_EQ(entries.size(), std::size_t(kExtra));
    // The last entry holds the value kExtra − 1 = 19999.
    EXPECT_EQ(entries.back().value.integer, kExtra - 1);
}

TEST_F(HostSceneTest, ObjectsAndTagsAddedToTheDocumentAreSaved)
{
    std::string error;
    ASSERT_TRUE(Load(kScene, error)) << error;
    // What a button may add: a null under the generator, a camera, a selection tag on a source.
    BaseObject* gen = Named("Gen");
    // Adds a null under Gen with a local offset, to check that captured parent and matrix follow
    // it.
    BaseObject* axis = testsupport::AddObject(document.Document(), Onull, gen, "Primary (Z+)");
    axis->SetMl(MatrixMove(Vector(0, 0, 5)));
    // A null parent puts the camera at the top level.
    testsupport::AddObject(document.Document(), Ocamera, nullptr, "Wireloom");
    auto* tag = SelectionTag::Alloc(Tpolygonselection);
    tag->SetName("Polygon 2");
    tag->GetBaseSelect()->Select(4);
    // Inserting after Box's first tag makes the new tag the second of four.
    Named("Box")->InsertTag(tag, Named("Box")->GetFirstTag());
    host::SceneSpec saved;
    ASSERT_TRUE(host::CaptureScene(scene, document, Vocabulary().symbols, saved, error)) << error;

    const Int32 added = host::FindObject(saved, "Primary (Z+)");
    ASSERT_GE(added, 0);
    EXPECT_EQ(saved.objects[std::size_t(added)].kind, host::ObjectKind::NUL);
    EXPECT_EQ(saved.objects[std::size_t(added)].parent, host::FindObject(saved, "Gen"));
    EXPECT_EQ(saved.objects[std::size_t(added)].matrix.off, Vector(0, 0, 5));
    EXPECT_EQ(saved.objects[std::size_t(host::FindObject(saved, "Wireloom"))].kind, host::ObjectKind::CAMERA);
    const host::ObjectSpec& box = saved.objects[std::size_t(host::FindObject(saved, "Box"))];
    ASSERT_EQ(box.tags.size(), 4u);
    EXPECT_EQ(box.tags[1].name, "Polygon 2");
    EXPECT_EQ(box.tags[1].polygons, (std::vector<Int32>{4}));
    host::SceneSpec reread;
    // The captured scene, with the added objects, must still write and parse as text.
    EXPECT_TRUE(host::ParseScene(host::SceneToText(saved, "s.json"), "s.json", Vocabulary(), reread, error))
        << error;

    // A new object of a type a scene file has no form for is refused by name.
    testsupport::AddObject(document.Document(), Obend, nullptr, "Odd");
    // The capture fails and its error gives the object's name and type.
    EXPECT_FALSE(host::CaptureScene(scene, document, Vocabulary().symbols, saved, error));
    EXPECT_EQ(error, "scene.json: object \"Odd\" (type 5128) has no scene-file form");
}

TEST_F(HostSceneTest, TheActiveViewIsACameraObjectItsOwnMatrixOrNone)
{
    struct Case
    {
        // The JSON value spliced in as the scene's "view".
        const char* view;
        bool hasView;
        Matrix matrix;
        host::Projection projection;
        Float focalLength;
    };
    // The matrix given to Cam in every case's scene.
    const Matrix camera = MatrixMove(Vector(0, 0, -500));
    // Arguments are offset, v1, v2 and v3, matching the JSON of the second case.
    const Matrix own = Matrix({1, 2, 3}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    // A named camera takes that camera's matrix and parallel projection, with a focal length of
    // 36. A matrix of its own gives perspective with the focal length written. null gives no view
    // at all.
    const Case cases[] = {
        {R"({"camera": "Cam"})", true, camera, host::Projection::PARALLEL, 36.0},
        {R"({"matrix": {"offset": [1, 2, 3], "v1": [0, 0, 1], "v2": [0, 1, 0], "v3": [-1, 0, 0]},
             "focal_length": 80})",
         true, own, host::Projection::PERSPECTIVE, 80.0},
        {"null", false, Matrix(), host::Projection::PERSPECTIVE, 36.0},
    };
    for (const Case& c : cases)
    {
        const std::string text = std::string(R"({"objects": [{"type": "camera", "name": "Cam",
            "matrix": {"offset": [0, 0, -500]}, "projection": "parallel"}], "view": )") +
                                 c.view + "}";
        std::string error;
        ASSERT_TRUE(Load(text, error)) << error;
        const BaseDraw* view = document.Document()->GetActiveBaseDraw();
        ASSERT_EQ(view != nullptr, c.hasView) << c.view;
        host::PictureOptions options;
        // Fills the picture options' camera from the scene's view, and sets hasCamera only when
        // the scene has a view.
        host::SetPictureCamera(scene, document, options);
        EXPECT_EQ(options.hasCamera, c.hasView) << c.view;
        if (!view)
            continue;
        EXPECT_EQ(view->GetMg(), c.matrix) << c.view;
        EXPECT_EQ(options.camera.matrix, c.matrix) << c.view;
        EXPECT_EQ(options.camera.projection.projection, c.projection) << c.view;
        EXPECT_EQ(options.camera.projection.focalLength, c.focalLength) << c.view;
        // The view stores the projection as 1 for parallel and 0 for perspective.
        EXPECT_EQ(view->GetDataInstance()->GetInt32(BASEDRAW_DATA_PROJECTION),
                  c.projection == host::Projection::PARALLEL ? 1 : 0)
            << c.view;
    }
}

TEST_F(HostSceneTest, SceneMeshesAreTheEvaluatedSourcesWithoutTheResults)
{
    std::string error;
    ASSERT_TRUE(Load(kScene, error)) << error;
    // Meshes are collected from the evaluated caches, so the pass must run first.
    document.Document()->ExecutePasses();
    const host::SceneMeshes meshes = host::CollectSceneMeshes(document);
    // The bent cube and the n-gon mesh; the sphere is disabled.
    ASSERT_EQ(meshes.meshes.size(), 2u);
    Int32 polygons = 0;
    for (const host::PlainMesh& mesh : meshes.meshes)
        polygons += mesh.PolygonCount();
    // 6 from the cube and 4 from Mixed after the pentagon is split.
    EXPECT_EQ(polygons, 6 + 4);
    // The cube is found by its 6 polygons, so the order of the two meshes is not relied on.
    const Matrix& cubeGlobal = meshes.meshes[0].PolygonCount() == 6 ? meshes.globals[0] : meshes.globals[1];
    EXPECT_EQ(cubeGlobal.off, Vector(10, 0, 0));
    const host::PlainMesh& cube = meshes.meshes[0].PolygonCount() == 6 ? meshes.meshes[0] : meshes.meshes[1];
    Float widest = 0.0;
    for (const Vector& p : cube.points)
        widest = std::max(widest, std::abs(p.x));
    // A straight cube of size 100 keeps each point within 50 of its centre on x, so a larger value
    // shows that the bend was applied.
    EXPECT_GT(widest, 50.0 + 1e-6) << "the bend moved points outside the straight cube";
}
