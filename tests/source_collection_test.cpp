// Source collection: flattening sources into polygon and spline clones through caches, deform
// caches, nulls, spline generators and nested generators.
#include "test_support.h"

#include "GetPointFunctions.h"
#include "point_fixtures.h"

#include <string>
#include <vector>

using namespace wireloom;
using testsupport::MakeCube;
using testsupport::MakeGrid;
using testsupport::MakeSpline;

namespace
{

// Tests how CollectSourceGeometry and WalkSourceGeometry turn a source object into free-standing
// polygon, spline, line, particle and matrix clones. Each clone has a matching kind in a parallel
// array, and when a container is passed, the kind is also written under SOURCE_KIND_ID. Each test
// builds a small hierarchy in the fixture's document and runs ExecutePasses so generator caches
// and deform caches exist. It then collects and compares names, kinds, point data and global
// matrices. The fixture's clones array owns its objects: Free releases every clone and empties
// both arrays, and it runs between cases and at teardown. HasEnabledDeformer and
// FindParticleMaster are checked here as well.
class SourceCollectionTest : public testsupport::GeneratorTest
{
protected:
    void SetUp() override
    {
        GeneratorTest::SetUp();
        // The pieces generator must be registered before any test allocates it by ID.
        ASSERT_TRUE(testsupport::PiecesGenerator::Register());
    }
    void TearDown() override
    {
        // Clones left from the last step are freed before the base teardown runs.
        Free();
        GeneratorTest::TearDown();
    }

    BaseObject* Add(Int32 type, BaseObject* parent = nullptr, const char* name = "")
    {
        return testsupport::AddObject(doc, type, parent, name);
    }
    template <typename T> T* Insert(T* object, BaseObject* parent = nullptr, const char* name = "")
    {
        return testsupport::InsertLast(doc, object, parent, name);
    }

    // No kind container is passed, so only the clones and kinds arrays are filled.
    void Collect(BaseObject* source, CollectMode mode, SplineSource splineSource = SPLINE_SOURCE_OBJECT)
    {
        CollectSourceGeometry(source, mode, clones, kinds, nullptr, splineSource);
    }
    // Copies the kinds into a vector so they can be compared with list literals.
    std::vector<Int32> Kinds() const { return std::vector<Int32>(kinds.begin(), kinds.end()); }
    std::vector<std::string> Names() const { return testsupport::ObjectNames(clones); }
    void Free()
    {
        // The caller owns each clone. Flushing the array alone would not free them.
        for (BaseObject*& clone : clones)
            BaseObject::Free(clone);
        clones.Flush();
        kinds.Flush();
    }

    BaseArray<BaseObject*> clones;
    BaseArray<Int32> kinds;
};

} // namespace

TEST_F(SourceCollectionTest, PrimitiveGivesOneCloneOfItsPolygonCache)
{
    BaseObject* cube = Add(Ocube, nullptr, "cube");
    cube->SetMg(MatrixMove(Vector(10.0, 20.0, 30.0)) * MatrixRotY(0.5));
    // The cube primitive has a polygon cache only after the passes run.
    doc->ExecutePasses();
    ASSERT_NE(cube->GetCache(), nullptr);

    Collect(cube, COLLECT_POLYGONS);
    ASSERT_EQ(clones.GetCount(), 1);
    EXPECT_EQ(Kinds(), std::vector<Int32>{SOURCE_POLYGON});
    EXPECT_EQ(clones[0]->GetType(), Opolygon);
    // A cube's cache has 8 points, and the single clone holds all of them.
    EXPECT_EQ(clones[0]->GetTagDataCount(Tpoint), 8);
    // The clone takes the cache's global matrix, which carries the cube's move and rotation.
    EXPECT_EQ(clones[0]->GetMg(), cube->GetCache()->GetMg());
    EXPECT_EQ(clones[0]->GetUp(), nullptr) << "a clone is free-standing";
}

TEST_F(SourceCollectionTest, DeformedPolygonObjectGivesItsDeformedState)
{
    PolygonObject* grid = Insert(MakeGrid(4, 4), nullptr, "grid");
    BaseObject* bend = Add(Obend, grid, "bend");
    bend->SetMl(MatrixRotX(3.14159265358979323846 / 2)); // bends along the grid's +Z
    // A strength of pi/2 bends the grid enough to move its points.
    bend->GetDataInstance()->SetFloat(BENDOBJECT_STRENGTH, 3.14159265358979323846 / 2);
    doc->ExecutePasses();
    const BaseObject* deformed = grid->GetDeformCache();
    ASSERT_NE(deformed, nullptr);

    Collect(grid, COLLECT_POLYGONS);
    ASSERT_EQ(clones.GetCount(), 1);
    const auto* points = static_cast<const Vector*>(clones[0]->ReadTagData(Tpoint));
    const auto* bent = static_cast<const Vector*>(deformed->ReadTagData(Tpoint));
    Bool differsFromOriginal = false;
    // Every collected point must match the deform cache. At least one must differ from the
    // undeformed grid, so the match is not trivially true.
    for (Int32 i = 0; i < grid->GetPointCount(); ++i)
    {
        EXPECT_EQ(points[i], bent[i]) << i;
        differsFromOriginal = differsFromOriginal || points[i] != grid->GetPointR()[i];
    }
    EXPECT_TRUE(differsFromOriginal);
    EXPECT_EQ(clones[0]->GetMg(), deformed->GetMg());

    // A generator's deformed cache wins over its cache.
    Free();
    BaseObject* cube = Add(Ocube, nullptr, "cube");
    Add(Obend, cube)->GetDataInstance()->SetFloat(BENDOBJECT_STRENGTH, 1.0);
    doc->ExecutePasses();
    // For a generator, the deform cache hangs off its cache, not off the generator itself.
    const BaseObject* deformedCube = cube->GetCache()->GetDeformCache();
    ASSERT_NE(deformedCube, nullptr);
    Collect(cube, COLLECT_POLYGONS);
    ASSERT_EQ(clones.GetCount(), 1);
    // Point 7 serves as a sample of the deformed cube.
    EXPECT_EQ(static_cast<const Vector*>(clones[0]->ReadTagData(Tpoint))[7],
              static_cast<const Vector*>(deformedCube->ReadTagData(Tpoint))[7]);
}

TEST_F(SourceCollectionTest, SourcesThatGiveNothing)
{
    BaseObject* null = Add(Onull, nullptr, "null");
    Insert(MakeCube(), Add(Onull, null), "inner cube");
    PolygonObject* inNull = Insert(MakeCube(), null, "cube in null");
    SplineObject* spline = Insert(MakeSpline({{Vector(0.0), Vector(1.0)}}), nullptr, "spline");
    SplineObject* empty = Insert(SplineObject::Alloc(0, SPLINETYPE::LINEAR), nullptr, "empty spline");
    PolygonObject* disabled = Insert(MakeCube(), nullptr, "disabled");
    // Turning the deform mode off disables the object, and a disabled object gives nothing even in
    // COLLECT_ALL.
    disabled->SetDeformMode(false);
    doc->ExecutePasses();

    // Each case must leave both arrays empty. A null at the top is collected on its own, without
    // the polygons inside it.
    const struct
    {
        const char* name;
        BaseObject* source;
        CollectMode mode;
    } cases[] = {
        {"null source", nullptr, COLLECT_POLYGONS},
        {"null object at the top, polygons inside", null, COLLECT_POLYGONS},
        {"spline while collecting polygons", spline, COLLECT_POLYGONS},
        {"empty spline while collecting splines", empty, COLLECT_SPLINES},
        {"disabled polygon object", disabled, COLLECT_ALL},
        {"polygon object while collecting splines", inNull, COLLECT_SPLINES},
    };
    for (const auto& c : cases)
    {
        Collect(c.source, c.mode);
        EXPECT_EQ(clones.GetCount(), 0) << c.name;
        EXPECT_EQ(kinds.GetCount(), 0) << c.name;
        // Freeing between cases keeps one case's clones from hiding the next case's result.
        Free();
    }
}

TEST_F(SourceCollectionTest, SplineGeneratorCarriesItsClosedState)
{
    BaseObject* circle = Add(Ocircle, nullptr, "circle");
    circle->SetMg(MatrixMove(Vector(5.0, 0.0, 0.0)));
    doc->ExecutePasses();
    // GetRealSpline gives the circle's generated spline. It must be closed for the checks below to
    // mean anything.
    SplineObject* real = circle->GetRealSpline();
    ASSERT_NE(real, nullptr);
    ASSERT_TRUE(real->IsClosed());

    Collect(circle, COLLECT_SPLINES);
    ASSERT_EQ(clones.GetCount(), 1);
    EXPECT_EQ(Kinds(), std::vector<Int32>{SOURCE_SPLINE});
    // Collection writes CLONE_CLOSED_ID into the real spline's own container as well as into the
    // clone's.
    EXPECT_TRUE(real->GetDataInstance()->GetBool(CLONE_CLOSED_ID));
    EXPECT_TRUE(clones[0]->GetDataInstance()->GetBool(CLONE_CLOSED_ID));
    // The clone sits at the generator's global matrix, a move to (5, 0, 0).
    EXPECT_EQ(clones[0]->GetMg(), circle->GetMg());
    EXPECT_EQ(clones[0]->GetTagDataCount(Tpoint), real->GetPointCount());

    // An open spline object is its own real spline and carries false.
    Free();
    // One segment of two points, left open.
    SplineObject* open = Insert(MakeSpline({{Vector(0.0), Vector(1.0)}}), nullptr, "open");
    Collect(open, COLLECT_ANY);
    ASSERT_EQ(clones.GetCount(), 1);
    // The open spline gets the flag written as false rather than left absent.
    EXPECT_TRUE(open->GetDataInstance()->HasData(CLONE_CLOSED_ID));
    EXPECT_FALSE(open->GetDataInstance()->GetBool(CLONE_CLOSED_ID));
}

TEST_F(SourceCollectionTest, LinesAndSplineCachesAndTheKindContainer)
{
    LineObject* line = Insert(LineObject::Alloc(3, 1), nullptr, "line");
    // A single open segment that covers all 3 points.
    line->GetSegmentW()[0] = Segment{3, false};
    SplineObject* spline = Insert(MakeSpline({{Vector(0.0), Vector(1.0)}, {Vector(2.0), Vector(3.0)}}));
    BaseContainer kindContainer;

    CollectSourceGeometry(line, COLLECT_SPLINES, clones, kinds, &kindContainer, SPLINE_SOURCE_OBJECT);
    // A line source is kind SOURCE_LINE in the kinds array.
    EXPECT_EQ(Kinds(), std::vector<Int32>{SOURCE_LINE});
    EXPECT_EQ(kindContainer.GetInt32(SOURCE_KIND_ID), SOURCE_SPLINE) << "lines count as splines there";

    // From the spline's line form: an Oline clone at the spline's matrix, kind spline.
    spline->SetMg(MatrixMove(Vector(0.0, 7.0, 0.0)));
    Free();
    // SPLINE_SOURCE_CACHE takes the spline's line form, which has the two segments of the
    // two-segment spline.
    CollectSourceGeometry(spline, COLLECT_SPLINES, clones, kinds, &kindContainer, SPLINE_SOURCE_CACHE);
    ASSERT_EQ(clones.GetCount(), 1);
    EXPECT_EQ(Kinds(), std::vector<Int32>{SOURCE_SPLINE});
    EXPECT_EQ(clones[0]->GetType(), Oline);
    EXPECT_EQ(clones[0]->GetTagDataCount(Tsegment), 2);
    // The spline was moved to (0, 7, 0) before collecting, and the clone follows that matrix.
    EXPECT_EQ(clones[0]->GetMg(), spline->GetMg());

    // A polygon source writes 2.
    Free();
    PolygonObject* cube = Insert(MakeCube());
    CollectSourceGeometry(cube, COLLECT_ANY, clones, kinds, &kindContainer, SPLINE_SOURCE_OBJECT);
    // Each call overwrites the kind container, here from SOURCE_SPLINE to SOURCE_POLYGON.
    EXPECT_EQ(kindContainer.GetInt32(SOURCE_KIND_ID), SOURCE_POLYGON);
}

TEST_F(SourceCollectionTest, AnyModeTakesTheFirstKindFoundBelowTheTop)
{
    BaseObject* null = Add(Onull);
    PolygonObject* polygon = Insert(MakeCube(), null, "polygon");
    Insert(MakeSpline({{Vector(0.0), Vector(1.0)}}), null, "spline");

    CollectMode mode = COLLECT_ANY;
    // With the top flag false, the walk goes on from polygon to its next sibling. COLLECT_ANY is
    // narrowed to the first kind met, so the spline after it is skipped.
    WalkSourceGeometry(polygon, &mode, clones, kinds, nullptr, SPLINE_SOURCE_OBJECT, false);
    EXPECT_EQ(Names(), std::vector<std::string>{"polygon"});
    EXPECT_EQ(mode, COLLECT_POLYGONS);

    // The other way round the spline wins.
    Free();
    null->GetDown()->Remove();
    // polygon was null's first child. Removing it and reinserting it last gives the order spline,
    // polygon.
    polygon->InsertUnderLast(null);
    mode = COLLECT_ANY;
    WalkSourceGeometry(null->GetDown(), &mode, clones, kinds, nullptr, SPLINE_SOURCE_OBJECT, false);
    EXPECT_EQ(Names(), std::vector<std::string>{"spline"});
    EXPECT_EQ(mode, COLLECT_SPLINES);

    // CollectSourceGeometry narrows its own copy only.
    Free();
    const CollectMode callers = COLLECT_ANY;
    // Here the mode is passed by value, so the caller's COLLECT_ANY stays as it was.
    CollectSourceGeometry(polygon, callers, clones, kinds, nullptr, SPLINE_SOURCE_OBJECT);
    EXPECT_EQ(callers, COLLECT_ANY);
}

TEST_F(SourceCollectionTest, WalkOrderThroughNullsCachesAndSplines)
{
    // N1 (P1), C1 (cube generator; child P2), S1 (spline; child P3), P4
    BaseObject* top = Add(Onull, nullptr, "top");
    BaseObject* n1 = Add(Onull, top, "N1");
    Insert(MakeCube(), n1, "P1");
    BaseObject* c1 = Add(Ocube, top, "C1");
    Insert(MakeCube(), c1, "P2");
    SplineObject* s1 = Insert(MakeSpline({{Vector(0.0), Vector(1.0)}}), top, "S1");
    Insert(MakeCube(), s1, "P3");
    Insert(MakeCube(), top, "P4");
    doc->ExecutePasses();

    // COLLECT_ALL takes polygons and splines alike. The walk starts at N1 with the top flag false.
    CollectMode mode = COLLECT_ALL;
    WalkSourceGeometry(n1, &mode, clones, kinds, nullptr, SPLINE_SOURCE_OBJECT, false);
    const std::string c1Mesh = c1->GetCache()->GetName().GetStdString();
    // Trace: N1 is a null, so its child P1 comes. C1 gives its cache mesh, then its child P2. S1
    // comes itself, then its child P3. Last comes P4.
    EXPECT_EQ(Names(), (std::vector<std::string>{"P1", c1Mesh, "P2", "S1", "P3", "P4"}));
    // 2 marks a polygon and 1 a spline, so only S1 differs.
    EXPECT_EQ(Kinds(), (std::vector<Int32>{2, 2, 2, 1, 2, 2}));

    // Objects with caches walked as a chain: cache, own children, then the next sibling.
    Free();
    BaseObject* chain = Add(Onull, nullptr, "chain");
    BaseObject* a = Add(Ocube, chain, "A");
    Insert(MakeCube(), a, "A child");
    Add(Ocube, chain, "B");
    doc->ExecutePasses();
    mode = COLLECT_POLYGONS;
    WalkSourceGeometry(a, &mode, clones, kinds, nullptr, SPLINE_SOURCE_OBJECT, false);
    const std::string aMesh = a->GetCache()->GetName().GetStdString();
    const std::string bMesh = a->GetNext()->GetCache()->GetName().GetStdString();
    // A's cache, then A's own child, then B's cache: each generator's children follow its cache
    // before the walk moves on.
    EXPECT_EQ(Names(), (std::vector<std::string>{aMesh, "A child", bMesh}));
    // Each cache clone keeps the global matrix of the cache it came from.
    EXPECT_EQ(clones[0]->GetMg(), a->GetCache()->GetMg());
    EXPECT_EQ(clones[2]->GetMg(), a->GetNext()->GetCache()->GetMg());

    // At the top, single: a generator's own children are left out.
    Free();
    // Through Collect the start is a top source taken alone. Only A's cache comes, without A's
    // child and without B.
    Collect(a, COLLECT_POLYGONS);
    EXPECT_EQ(Names(), std::vector<std::string>{aMesh});
}

TEST_F(SourceCollectionTest, OtherWireloomGeneratorsAndInputGeneratorsAreNotEntered)
{
    BaseObject* holder = Add(Onull, nullptr, "holder");
    BaseObject* wireloom = Add(WIRELOOM_PLUGIN_ID, holder, "wireloom");
    // A child of a wireloom generator, which the walk should not reach.
    Insert(MakeCube(), wireloom, "hidden by marker");
    BaseObject* pieces = Add(testsupport::PiecesGenerator::ID, holder, "pieces");
    // A count of two makes the generator's cache give piece 0 and piece 1.
    pieces->GetDataInstance()->SetInt32(testsupport::PiecesGenerator::PIECES_COUNT, 2);
    Insert(MakeCube(), pieces, "hidden by input bit");
    Insert(MakeCube(), holder, "visible");
    doc->ExecutePasses();
    // Confirms the marker is set on the wireloom object after the passes. Neither its child nor
    // anything else of it appears below.
    ASSERT_TRUE(wireloom->GetDataInstance()->GetBool(WIRELOOM_GENERATOR_MARKER));

    CollectMode mode = COLLECT_POLYGONS;
    WalkSourceGeometry(holder->GetDown(), &mode, clones, kinds, nullptr, SPLINE_SOURCE_OBJECT, false);
    // The input generator's own result (its cache) is still taken.
    EXPECT_EQ(Names(), (std::vector<std::string>{"piece 0", "piece 1", "visible"}));
}

// Deep and wide hierarchies without recursion are CollectorsTest's; here the order and the
// placement of many pieces.
TEST_F(SourceCollectionTest, ManyPiecesFlattenInOrder)
{
    BaseObject* pieces = Add(testsupport::PiecesGenerator::ID, nullptr, "pieces");
    BaseContainer* bc = pieces->GetDataInstance();
    for (const Bool splines : {false, true})
    {
        SCOPED_TRACE(splines ? "spline pieces" : "polygon pieces");
        // 2000 pieces, with piece i at x = i. Piece 1999, for example, sits at (1999, 0, 0).
        bc->SetInt32(testsupport::PiecesGenerator::PIECES_COUNT, 2000);
        bc->SetBool(testsupport::PiecesGenerator::PIECES_SPLINES, splines);
        // Marking the data dirty makes the next passes rebuild the cache with the new count and
        // kind.
        pieces->SetDirty(DIRTYFLAGS::DATA);
        doc->ExecutePasses();

        Collect(pieces, splines ? COLLECT_SPLINES : COLLECT_POLYGONS);
        ASSERT_EQ(clones.GetCount(), 2000);
        EXPECT_EQ(clones[0]->GetName().GetStdString(), "piece 0");
        EXPECT_EQ(clones[1999]->GetName().GetStdString(), "piece 1999");
        EXPECT_EQ(clones[1999]->GetMg().off, Vector(1999.0, 0.0, 0.0));
        // A piece from the middle checks that the kinds follow the mode throughout.
        EXPECT_EQ(kinds[500], splines ? SOURCE_SPLINE : SOURCE_POLYGON);
        Free();
    }
}

TEST_F(SourceCollectionTest, EnabledDeformerNearby)
{
    // root (X's ancestor at the top) has a deformer sibling that never counts.
    BaseObject* outside = Add(Obend, nullptr, "outside");
    BaseObject* root = Add(Onull, nullptr, "root");
    BaseObject* parent = Add(Onull, root, "parent");
    BaseObject* x = Add(Onull, parent, "x");
    EXPECT_FALSE(HasEnabledDeformer(x)) << "siblings of the top-level ancestor are not looked at";
    EXPECT_FALSE(HasEnabledDeformer(nullptr));

    // Three candidates: a sibling of x's parent, a sibling of x, and a child of x.
    BaseObject* uncle = Add(Obend, root, "uncle");
    BaseObject* sibling = Add(Obend, parent, "sibling");
    BaseObject* child = Add(Obend, x, "child");
    const struct
    {
        const char* name;
        BaseObject* enabled;
        Bool expected;
    } cases[] = {
        {"a sibling", sibling, true},
        {"a sibling of the parent", uncle, true},
        {"a direct child", child, true},
        {"none enabled", nullptr, false},
    };
    for (const auto& c : cases)
    {
        for (BaseObject* deformer : {outside, uncle, sibling, child})
            deformer->SetDeformMode(deformer == c.enabled || deformer == outside);
        EXPECT_EQ(HasEnabledDeformer(x), c.expected) << c.name;
    }
    // A deformer is not its own sibling.
    for (BaseObject* deformer : {uncle, sibling, child})
        deformer->SetDeformMode(false);
    EXPECT_FALSE(HasEnabledDeformer(sibling));
}

TEST_F(SourceCollectionTest, ParticleAndMatrixSourcesAreTakenWholeOrNotAtAll)
{
    // Held in a unique_ptr so it can be released and replaced by the variant built with false
    // further down.
    auto service = std::make_unique<testsupport::BoundParticleService>();
    EXPECT_EQ(FindParticleMaster(doc), nullptr) << "a document has no particle system until one is made";
    EXPECT_EQ(FindParticleMaster(nullptr), nullptr);

    BaseObject* emitter = Add(Oemitter, nullptr, "emitter");
    emitter->SetMg(MatrixMove(Vector(3.0, 0.0, 0.0)));
    BaseObject* matrix = Add(Omgmatrix, nullptr, "matrix");
    matrix->SetMg(MatrixMove(Vector(0.0, 5.0, 0.0)));
    BaseObject* geometry = Add(Oparticlegeometry, nullptr, "geometry");
    // Each special source gets a cube child. Any walk into children would therefore show up as
    // extra kinds.
    for (BaseObject* special : {emitter, matrix, geometry})
        Insert(MakeCube(), special, "child");

    BaseContainer kindContainer;
    struct Case
    {
        const char* name;
        BaseObject* source;
        CollectMode mode;
        std::vector<Int32> kinds;
    };
    // Each case starts from an empty kind container. An untouched container reads 0, the value
    // expected when nothing is taken.
    auto check = [&](const Case& c)
    {
        kindContainer.FlushAll();
        CollectSourceGeometry(c.source, c.mode, clones, kinds, &kindContainer, SPLINE_SOURCE_OBJECT);
        EXPECT_EQ(Kinds(), c.kinds) << c.name << ": the children are never walked";
        EXPECT_EQ(kindContainer.GetInt32(SOURCE_KIND_ID), c.kinds.empty() ? 0 : c.kinds[0]) << c.name;
        Free();
    };
    // Before their data exists: recognised, not walked, nothing taken.
    for (const Case& c : {Case{"emitter without particle tag", emitter, COLLECT_ANY, {}},
                          Case{"matrix without MoData tag", matrix, COLLECT_MATRIX, {}},
                          Case{"geometry without particle system", geometry, COLLECT_ALL, {}}})
        check(c);
    // A MoData tag alone, with no data set on it yet, is still not enough.
    MoDataTag* moData = static_cast<MoDataTag*>(matrix->MakeTag(ID_MOTAGDATA));
    check({"matrix whose MoData tag has no data yet", matrix, COLLECT_ANY, {}});

    // From here each special source has its data: one visible particle, MoData set with zero
    // clones, and a group holding one particle at (9, 0, 0).
    testsupport::AddParticles(emitter, {{Vector(1.0, 0.0, 0.0), PARTICLEFLAGS::VISIBLE}});
    ASSERT_TRUE(moData->SetClones(nullptr, nullptr, 0));
    ParticleGroupObject* group = testsupport::AddParticleGroup(doc, "group", {Vector(9.0, 0.0, 0.0)});
    for (const Case& c :
         {Case{"emitter", emitter, COLLECT_PARTICLES, {SOURCE_PARTICLES}},
          Case{"emitter while collecting polygons", emitter, COLLECT_POLYGONS, {}},
          Case{"emitter while collecting matrices", emitter, COLLECT_MATRIX, {}},
          Case{"matrix", matrix, COLLECT_ALL, {SOURCE_MATRIX_POINTS}},
          Case{"matrix while collecting particles", matrix, COLLECT_PARTICLES, {}},
          Case{"particle group", group, COLLECT_ANY, {SOURCE_PARTICLES}},
          Case{"geometry through the particle service", geometry, COLLECT_ANY, {SOURCE_PARTICLES}},
          Case{"geometry while collecting splines", geometry, COLLECT_SPLINES, {}}})
        check(c);
    // Once particles exist, FindParticleMaster agrees with ParticleSystem::Find.
    EXPECT_EQ(FindParticleMaster(doc), ParticleSystem::Find(doc));

    // The emitter: a copy without children but with its particle tag, at its global matrix.
    CollectSourceGeometry(emitter, COLLECT_ANY, clones, kinds, nullptr, SPLINE_SOURCE_OBJECT);
    ASSERT_EQ(clones.GetCount(), 1);
    EXPECT_EQ(clones[0]->GetType(), Oemitter);
    EXPECT_EQ(clones[0]->GetDown(), nullptr);
    // The particle tag travels with the copy; the cube child does not.
    EXPECT_NE(clones[0]->GetTag(Tparticle), nullptr);
    EXPECT_EQ(clones[0]->GetMg(), emitter->GetMg());
    Free();

    // A particle geometry object stands for its linked group, else the system's first group.
    ParticleGroupObject* other = testsupport::AddParticleGroup(doc, "other", {});
    // Linking other, which holds no particles, still makes it the group that is collected.
    geometry->GetDataInstance()->SetLink(PARTICLE_GEOMETRY_GROUP, other);
    Collect(geometry, COLLECT_ANY);
    EXPECT_EQ(Names(), std::vector<std::string>{"other"});
    Free();
    geometry->GetDataInstance()->SetLink(PARTICLE_GEOMETRY_GROUP, nullptr);
    // With the link cleared, group, made before other, is taken.
    Collect(geometry, COLLECT_ANY);
    EXPECT_EQ(Names(), std::vector<std::string>{"group"});
    Free();
    service.reset();
    // The service built with false cannot find a group on its own. The link is empty as well, so
    // nothing comes.
    service = std::make_unique<testsupport::BoundParticleService>(false);
    Collect(geometry, COLLECT_ANY);
    EXPECT_TRUE(clones.IsEmpty()) << "without the host's particle service only the link finds a group";
    service.reset();

    // The matrix: the whole object with its tags at its global matrix; with a cache that has a
    // deform cache, that deformed cache instead.
    Collect(matrix, COLLECT_ANY);
    ASSERT_EQ(clones.GetCount(), 1);
    EXPECT_EQ(clones[0]->GetType(), Omgmatrix);
    EXPECT_NE(clones[0]->GetTag(ID_MOTAGDATA), nullptr);
    // The clone keeps the matrix object's global matrix, a move to (0, 5, 0).
    EXPECT_EQ(clones[0]->GetMg(), matrix->GetMg());
    Free();
    PolygonObject* cache = MakeCube();
    PolygonObject* deformed = MakeCube(50.0);
    deformed->SetName("deformed");
    ASSERT_TRUE(sdktest::SetCacheOf(matrix, cache));
    // A cache with a deform cache is hung under matrix. Collection then takes the deformed cube,
    // still at the matrix object's global matrix.
    ASSERT_TRUE(sdktest::SetDeformCacheOf(cache, deformed));
    Collect(matrix, COLLECT_MATRIX);
    EXPECT_EQ(Names(), std::vector<std::string>{"deformed"});
    EXPECT_EQ(Kinds(), std::vector<Int32>{SOURCE_MATRIX_POINTS});
    EXPECT_EQ(clones[0]->GetMg(), matrix->GetMg());
    Free();

    // MoData handed to the caller is released (the sanitizer build would report a leak).
    moData->SetHandsOutCopies(true);
    Collect(matrix, COLLECT_ANY);
    // The kind stays SOURCE_MATRIX_POINTS when the tag hands out copies.
    EXPECT_EQ(Kinds(), std::vector<Int32>{SOURCE_MATRIX_POINTS});
}
