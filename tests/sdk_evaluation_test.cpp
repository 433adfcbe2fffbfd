// The evaluation pass: generator caches, contours, deform caches, dependence lists and hierarchy
// clones.
#include "test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace
{

// ID under which SetUp registers ProbeGenerator for every test in this fixture; the Nesting test
// registers its own generator under PROBE_ID + 1 so that the two IDs stay apart.
constexpr Int32 PROBE_ID = 1000101;
constexpr Int32 PROBE_NEW_RESULT = 1000; // Bool: return a new object even when nothing changed
constexpr Int32 PROBE_NO_RESULT = 1001;  // Bool: return null

// A generator that records its calls, takes its direct children as inputs through the dependence
// list, and returns its cache while nothing changed.
class ProbeGenerator final : public ObjectData
{
public:
    // A single log is shared by every ProbeGenerator instance as a function-local static, so the
    // entries from nested and sibling probes land in one sequence; SetUp clears it so that no test
    // sees entries from an earlier one.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    // Allocator handed to RegisterObjectPlugin; the instance hangs on the object, and tests reach
    // it through Probe(op).
    static NodeData* Alloc() { return new ProbeGenerator(); }

    // Records the call and changes nothing; the first test depends on each "check X" entry coming
    // right before "build X".
    void CheckDirty(BaseObject* op, BaseDocument*) override
    {
        Log().push_back("check " + op->GetName().GetStdString());
    }

    // Every call rebuilds the dependence list from the direct children and only then decides on
    // the result: a null result if PROBE_NO_RESULT is set, otherwise the old cache when no input
    // changed, the own DATA dirty count matches the last fresh build and PROBE_NEW_RESULT is off,
    // otherwise a new null object.
    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override
    {
        Log().push_back("build " + op->GetName().GetStdString());
        Bool dirty = false;
        // The list is renewed before the children are cloned and touched after the clones are
        // made; the hierarchy test relies on this sequence to mark the whole child hierarchy as
        // control objects.
        op->NewDependenceList();
        // clones is never cleared, so it grows by one entry per child per build; the tests read
        // only back(), the last child's clone from the latest build, which is null when nothing
        // changed.
        for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
            clones.push_back(op->GetHierarchyClone(hh, child, HIERARCHYCLONEFLAGS::ASPOLY, &dirty));
        op->TouchDependenceList();
        // Records whether any clone reported a change, which the hierarchy test compares with each
        // edit it makes.
        inputsDirty = dirty;
        const BaseContainer* bc = op->GetDataInstance();
        // This check comes before the cache reuse, so a set PROBE_NO_RESULT empties the cache even
        // though a cache exists and no input changed.
        if (bc->GetBool(PROBE_NO_RESULT))
            return nullptr;
        BaseObject* cache = op->GetCache(hh);
        const Int32 own = op->GetDirty(DIRTYFLAGS::DATA);
        // Worked case: the first build sees _built at -1 and stores the DATA count, say n; the
        // next pass with unchanged inputs finds own == n and hands back the same pointer. The
        // cache test relies on that same pointer to leave the CACHE dirty count unchanged.
        if (cache && !dirty && own == _built && !bc->GetBool(PROBE_NEW_RESULT))
            return cache;
        _built = own;
        // A generator named "gen" yields "gen result", the name the cache test checks.
        BaseObject* result = BaseObject::Alloc(Onull);
        result->SetName(op->GetName() + " result");
        return result;
    }

    // Public so tests can read them through Probe(op) after a pass.
    Bool inputsDirty = false;
    std::vector<BaseObject*> clones;

private:
    // Starts at -1 so that the first build cannot match a dirty count and always makes a fresh
    // result.
    Int32 _built = -1;
};

class SdkEvaluationTest : public testsupport::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ProbeGenerator::Log().clear();
        // Registration runs after SceneTest::SetUp in every test, so Add(PROBE_ID, ...) works; the
        // ASSERT ends the test if registration fails.
        ASSERT_TRUE(RegisterObjectPlugin(PROBE_ID, "Probe", OBJECT_GENERATOR | OBJECT_INPUT,
                                         ProbeGenerator::Alloc, "Oprobe", nullptr, 0));
    }
    // The cast is unchecked, so op must have been made with PROBE_ID.
    static ProbeGenerator& Probe(BaseObject* op) { return *static_cast<ProbeGenerator*>(op->GetNodeData()); }
    static std::vector<std::string>& Log() { return ProbeGenerator::Log(); }
};

TEST_F(SdkEvaluationTest, GeneratorsAreEvaluatedBottomUpWithCheckDirtyFirst)
{
    BaseObject* outer = Add(PROBE_ID, nullptr, "outer");
    BaseObject* inner = Add(PROBE_ID, outer, "inner");
    Add(PROBE_ID, inner, "innermost");
    Add(PROBE_ID, outer, "second");
    Add(PROBE_ID, nullptr, "next");
    // Expected order: innermost before its parent inner; inner and second, the children of outer
    // in sibling order, before outer; then the top-level next last.
    ASSERT_TRUE(doc->ExecutePasses());
    EXPECT_EQ(Log(), (std::vector<std::string>{"check innermost", "build innermost", "check inner",
                                               "build inner", "check second", "build second", "check outer",
                                               "build outer", "check next", "build next"}));
}

TEST_F(SdkEvaluationTest, TheSamePointerKeepsTheCacheAndANewOneReplacesIt)
{
    BaseObject* gen = Add(PROBE_ID, nullptr, "gen");
    doc->ExecutePasses();
    BaseObject* first = gen->GetCache();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), String("gen result"));
    EXPECT_EQ(first->GetDocument(), doc) << "a cache belongs to its generator's document";
    // Kept so the test can show that a reused cache leaves the CACHE count alone and that a
    // replacement raises it by exactly one.
    const Int32 cacheDirty = gen->GetDirty(DIRTYFLAGS::CACHE);

    doc->ExecutePasses();
    EXPECT_EQ(gen->GetCache(), first);
    EXPECT_EQ(gen->GetDirty(DIRTYFLAGS::CACHE), cacheDirty) << "an unchanged cache raises nothing";

    // The link turns null once its object is freed, which shows whether the old cache was
    // released.
    BaseLink oldCache(first);
    // Forces a fresh result although no input changed.
    gen->GetDataInstance()->SetBool(PROBE_NEW_RESULT, true);
    doc->ExecutePasses();
    EXPECT_NE(gen->GetCache(), nullptr);
    EXPECT_EQ(oldCache.GetLink(), nullptr) << "the replaced cache is freed";
    EXPECT_EQ(gen->GetDirty(DIRTYFLAGS::CACHE), cacheDirty + 1);

    // Overrides PROBE_NEW_RESULT, which is still set, because the null check comes first.
    gen->GetDataInstance()->SetBool(PROBE_NO_RESULT, true);
    doc->ExecutePasses();
    EXPECT_EQ(gen->GetCache(), nullptr);
}

TEST_F(SdkEvaluationTest, CacheObjectsFollowTheGeneratorsMatrix)
{
    BaseObject* gen = Add(PROBE_ID, nullptr, "gen");
    gen->SetMg(MatrixMove(Vector(10, 20, 30)));
    doc->ExecutePasses();
    BaseObject* cache = gen->GetCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetMg().off, Vector(10, 20, 30));
    // The cache reports the generator's offset (10, 20, 30) only while it sits under the
    // generator; a copy made without hierarchy reports the origin.
    auto* clone = static_cast<BaseObject*>(cache->GetClone(COPYFLAGS::NO_HIERARCHY));
    EXPECT_EQ(clone->GetMg().off, Vector(0, 0, 0)) << "a copy of a cache stands alone";
    BaseObject::Free(clone);
}

TEST_F(SdkEvaluationTest, DisabledGeneratorsLoseTheirCaches)
{
    BaseObject* cube = Add(Ocube);
    doc->ExecutePasses();
    ASSERT_NE(cube->GetCache(), nullptr);
    // SetDeformMode(false) disables the object, as IsObjectEnabled confirms; the next pass drops
    // the cache, and re-enabling it builds a new one.
    cube->SetDeformMode(false);
    EXPECT_FALSE(IsObjectEnabled(cube));
    doc->ExecutePasses();
    EXPECT_EQ(cube->GetCache(), nullptr);
    cube->SetDeformMode(true);
    doc->ExecutePasses();
    EXPECT_NE(cube->GetCache(), nullptr);
}

TEST_F(SdkEvaluationTest, PrimitivesRebuildOnlyForParametersSetThroughTheHost)
{
    BaseObject* cube = Add(Ocube);
    doc->ExecutePasses();
    BaseObject* first = cube->GetCache();
    // Written straight into the container, the new value does not mark the cube as changed, so the
    // cache stays as it was.
    cube->GetDataInstance()->SetInt32(PRIM_CUBE_SUBX, 3);
    doc->ExecutePasses();
    EXPECT_EQ(cube->GetCache(), first) << "a plain container write is not seen";
    cube->SetParameter(DescID(PRIM_CUBE_SUBX), GeData(Int32(2)), DESCFLAGS_SET::NONE);
    doc->ExecutePasses();
    ASSERT_NE(cube->GetCache(), first);
    // SetParameter overwrites the 3 with 2. With the counts of 1 that the 8-point cube cache in
    // the other tests implies: the X faces give 1 x 1 twice, and the Y and Z faces give 2 x 1
    // twice each, so 2 + 4 + 4 = 10 polygons.
    EXPECT_EQ(cube->GetCache()->GetTagDataCount(Tpolygon), 10);
}

TEST_F(SdkEvaluationTest, GeneratorsInsideACacheAreEvaluated)
{
    // A probe whose result holds a cube generator: the cube inside the cache gets a cache too.
    class Nesting final : public ObjectData
    {
    public:
        static NodeData* Alloc() { return new Nesting(); }
        BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override
        {
            // This generator reuses its cache for good once it has one; the test needs only the
            // first build.
            if (BaseObject* cache = op->GetCache(hh))
                return cache;
            BaseObject* root = BaseObject::Alloc(Onull);
            // The cube is a generator inside the cache, and the pass must build a cache for it as
            // well.
            BaseObject::Alloc(Ocube)->InsertUnder(root);
            return root;
        }
    };
    ASSERT_TRUE(
        RegisterObjectPlugin(PROBE_ID + 1, "Nesting", OBJECT_GENERATOR, Nesting::Alloc, "", nullptr, 0));
    BaseObject* gen = Add(PROBE_ID + 1);
    doc->ExecutePasses();
    ASSERT_NE(gen->GetCache(), nullptr);
    BaseObject* innerCube = gen->GetCache()->GetDown();
    ASSERT_NE(innerCube, nullptr);
    ASSERT_NE(innerCube->GetCache(), nullptr);
    EXPECT_EQ(innerCube->GetCache()->GetTagDataCount(Tpoint), 8);
}

TEST_F(SdkEvaluationTest, SplineGeneratorsGiveAContourAsRealSplineAndCache)
{
    BaseObject* circle = Add(Ocircle, nullptr, "ring");
    // The circle holds no contour until a pass has evaluated it.
    EXPECT_EQ(circle->GetRealSpline(), nullptr) << "no contour before evaluation";
    doc->ExecutePasses();
    SplineObject* real = circle->GetRealSpline();
    ASSERT_NE(real, nullptr);
    EXPECT_TRUE(real->IsClosed());
    EXPECT_EQ(real->GetPointCount(), 16);
    EXPECT_EQ(real->GetName(), String("ring"));
    BaseObject* cache = circle->GetCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetType(), Ospline);
    EXPECT_EQ(cache->GetTagDataCount(Tpoint), 16);
    EXPECT_NEAR(static_cast<const Vector*>(cache->ReadTagData(Tpoint))[0].x, 100.0, 1e-9);

    doc->ExecutePasses();
    // The same pointer shows the contour was not asked for again when nothing changed.
    EXPECT_EQ(circle->GetRealSpline(), real) << "the contour is asked again only after a change";
    // The change goes through SetParameter, so both the contour and the cache are rebuilt with 5
    // points.
    circle->SetParameter(DescID(PRIM_CIRCLE_POINTS), GeData(Int32(5)), DESCFLAGS_SET::NONE);
    doc->ExecutePasses();
    ASSERT_NE(circle->GetRealSpline(), nullptr);
    EXPECT_EQ(circle->GetRealSpline()->GetPointCount(), 5);
    EXPECT_EQ(circle->GetCache()->GetTagDataCount(Tpoint), 5);

    SplineObject* plain = SplineObject::Alloc(3, SPLINETYPE::LINEAR);
    EXPECT_EQ(plain->GetRealSpline(), plain) << "a spline object is its own real spline";
    EXPECT_EQ(Add(Onull)->GetRealSpline(), nullptr);
    SplineObject::Free(plain);
}

TEST_F(SdkEvaluationTest, DeformersBendTheirParentIntoADeformCache)
{
    PolygonObject* grid = Insert(testsupport::MakeGrid(1, 10, 10.0));
    const Vector before = grid->GetPointR()[grid->GetPointCount() - 1];
    doc->ExecutePasses();
    EXPECT_EQ(grid->GetDeformCache(), nullptr) << "no deformer, no deform cache";

    BaseObject* bend = Add(Obend, grid);
    bend->SetMl(MatrixRotX(3.14159265358979323846 / 2)); // its Y axis along the grid's +Z
    bend->GetDataInstance()->SetFloat(BENDOBJECT_STRENGTH, 3.14159265358979323846 / 2);
    doc->ExecutePasses();
    BaseObject* deformed = grid->GetDeformCache();
    ASSERT_NE(deformed, nullptr);
    EXPECT_EQ(deformed->GetTagDataCount(Tpoint), grid->GetPointCount());
    // Only the deform cache carries the bent points, and the grid's own point array stays as it
    // was.
    EXPECT_EQ(grid->GetPointR()[grid->GetPointCount() - 1], before) << "the object's own points stay";
    EXPECT_NE(static_cast<const Vector*>(deformed->ReadTagData(Tpoint))[grid->GetPointCount() - 1], before);
    EXPECT_EQ(deformed->GetMg(), grid->GetMg()) << "the deform cache stands where its object is";

    doc->ExecutePasses();
    EXPECT_EQ(grid->GetDeformCache(), deformed) << "nothing changed: kept";
    // Setting the matrix to the value it already has still counts as a move, so the test shows
    // that the call alone is enough to rebuild the deform cache.
    bend->SetMl(bend->GetMl());
    doc->ExecutePasses();
    EXPECT_NE(grid->GetDeformCache(), deformed) << "a moved deformer rebuilds it";

    // Disabling the only deformer removes the deform cache on the next pass.
    bend->SetDeformMode(false);
    doc->ExecutePasses();
    EXPECT_EQ(grid->GetDeformCache(), nullptr);
}

TEST_F(SdkEvaluationTest, BendKeepsPointsBelowItsOriginAndBendsByTheStrength)
{
    // A quarter bend over length 100: the top end of the axis moves to (100 - 100 cos 90, 100 sin 90).
    PolygonObject* strip = PolygonObject::Alloc(3, 0);
    strip->GetPointW()[0] = Vector(0, -10, 0);
    strip->GetPointW()[1] = Vector(0, 100, 0);
    strip->GetPointW()[2] = Vector(0, 150, 0);
    Insert(strip);
    BaseObject* bend = Add(Obend, strip);
    // r is about 63.66, the radius of a quarter arc of length 100. Traced: the point at y 100
    // lands at (r - r cos 90, r sin 90) = (r, r); the point at y 150 lies 50 beyond the length and
    // goes on along the bent end, which now points along +X, giving (r + 50, r); the point at y
    // -10 lies below the origin and stays put.
    const Float r = 100.0 / (3.14159265358979323846 / 2);
    bend->GetDataInstance()->SetFloat(BENDOBJECT_STRENGTH, 3.14159265358979323846 / 2);
    doc->ExecutePasses();
    ASSERT_NE(strip->GetDeformCache(), nullptr);
    const auto* p = static_cast<const Vector*>(strip->GetDeformCache()->ReadTagData(Tpoint));
    EXPECT_NEAR(p[0].x, 0.0, 1e-9);
    EXPECT_NEAR(p[0].y, -10.0, 1e-9);
    EXPECT_NEAR(p[1].x, r, 1e-9);
    EXPECT_NEAR(p[1].y, r, 1e-9);
    EXPECT_NEAR(p[2].x, r + 50.0, 1e-9) << "beyond the length the points go on along the bent end";
    EXPECT_NEAR(p[2].y, r, 1e-9);
}

TEST_F(SdkEvaluationTest, GeneratorCachesAreDeformedByTheGeneratorsDeformers)
{
    BaseObject* cube = Add(Ocube);
    BaseObject* bend = Add(Obend, cube);
    bend->GetDataInstance()->SetFloat(BENDOBJECT_STRENGTH, 1.0);
    doc->ExecutePasses();
    ASSERT_NE(cube->GetCache(), nullptr);
    // The bend is a child of the cube, so it deforms the cube's cache; the cube itself gets no
    // deform cache.
    EXPECT_NE(cube->GetCache()->GetDeformCache(), nullptr);
    EXPECT_EQ(cube->GetDeformCache(), nullptr) << "the deformed copy hangs on the cache";
}

TEST_F(SdkEvaluationTest, HierarchyClonesHideTheChildrenAndReportChanges)
{
    BaseObject* gen = Add(PROBE_ID, nullptr, "gen");
    BaseObject* cube = Add(Ocube, gen);
    PolygonObject* mesh = Insert(testsupport::MakeGrid(2, 2), gen);
    BaseObject* below = Add(Onull, mesh);
    BaseObject* outside = Add(Onull);
    doc->ExecutePasses();
    // On the first pass every clone is new, so the clones report a change.
    EXPECT_TRUE(Probe(gen).inputsDirty) << "first evaluation: everything is new";
    EXPECT_TRUE(cube->GetBit(BIT_CONTROLOBJECT));
    EXPECT_TRUE(mesh->GetBit(BIT_CONTROLOBJECT));
    EXPECT_TRUE(below->GetBit(BIT_CONTROLOBJECT)) << "the whole child hierarchy is an input";
    EXPECT_FALSE(outside->GetBit(BIT_CONTROLOBJECT));
    EXPECT_FALSE(gen->GetBit(BIT_CONTROLOBJECT));
    BaseObject* firstCache = gen->GetCache();

    doc->ExecutePasses();
    EXPECT_FALSE(Probe(gen).inputsDirty);
    EXPECT_EQ(Probe(gen).clones.back(), nullptr) << "nothing changed: no clone is made";
    EXPECT_EQ(gen->GetCache(), firstCache);
    // False means the list just built matches the one touched on the last pass.
    EXPECT_FALSE(gen->CompareDependenceList());

    // Each change below a child is seen; a plain container write is not.
    struct Change
    {
        const char* what;
        std::function<void()> apply;
        Bool seen;
    };
    // Each entry is applied and followed by a pass; the probe makes a new cache exactly when its
    // inputs report a change, so the cache pointer and inputsDirty must agree with seen.
    const Change changes[] = {
        {"matrix of a child", [&] { mesh->SetMl(MatrixMove(Vector(1, 0, 0))); }, true},
        {"points updated", [&] { mesh->Message(MSG_UPDATE); }, true},
        {"grandchild moved", [&] { below->SetMl(MatrixMove(Vector(0, 1, 0))); }, true},
        {"grandchild removed", [&] { BaseObject::Free(below); }, true},
        {"parameter of a generator child",
         [&] { cube->SetParameter(DescID(PRIM_CUBE_SUBY), GeData(Int32(2)), DESCFLAGS_SET::NONE); }, true},
        {"container write", [&] { mesh->GetDataInstance()->SetInt32(5, 1); }, false},
        {"object outside", [&] { outside->SetMl(MatrixMove(Vector(5, 5, 5))); }, false},
    };
    for (const Change& change : changes)
    {
        change.apply();
        doc->ExecutePasses();
        EXPECT_EQ(Probe(gen).inputsDirty, change.seen) << change.what;
        EXPECT_EQ(gen->GetCache() != firstCache, change.seen) << change.what;
        // Each case is measured against the cache of the case before it.
        firstCache = gen->GetCache();
    }

    // A removed child is shown again by the next pass.
    mesh->Remove();
    doc->InsertObject(mesh, nullptr);
    doc->ExecutePasses();
    EXPECT_FALSE(mesh->GetBit(BIT_CONTROLOBJECT));
}

TEST_F(SdkEvaluationTest, HierarchyClonesCopyTheCurrentStateAndBelongToTheHelpRecord)
{
    BaseObject* parent = Add(Onull);
    BaseObject* cube = Add(Ocube, parent);
    doc->ExecutePasses();
    BaseObject* gen = Add(PROBE_ID, nullptr, "gen");
    // A help record made by hand; the clones made through it belong to it.
    HierarchyHelp* hh = new HierarchyHelp(doc);
    Bool dirty = false;
    // dirty is true because no earlier clone exists to compare with.
    BaseObject* clone = gen->GetHierarchyClone(hh, parent, HIERARCHYCLONEFLAGS::ASPOLY, &dirty);
    EXPECT_TRUE(dirty);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType(), Onull);
    ASSERT_NE(clone->GetDown(), nullptr);
    EXPECT_EQ(clone->GetDown()->GetType(), Opolygon) << "a generator is copied as its cache";
    // The pass before gen was added gave the cube its cache of 8 points, which is what the clone
    // copies.
    EXPECT_EQ(clone->GetDown()->GetTagDataCount(Tpoint), 8);
    EXPECT_EQ(gen->GetHierarchyClone(nullptr, cube, HIERARCHYCLONEFLAGS::ASPOLY, nullptr), nullptr)
        << "without a help record nothing is copied";
    // A null object gives no clone either.
    EXPECT_EQ(gen->GetHierarchyClone(hh, nullptr, HIERARCHYCLONEFLAGS::ASPOLY, &dirty), nullptr);
    delete hh; // frees the clone
}

TEST_F(SdkEvaluationTest, DependenceListsCompareWhatWasTouched)
{
    BaseObject* gen = Add(Onull);
    BaseObject* a = Add(Onull);
    BaseObject* b = Add(Onull);
    // True while no list has been kept, since there is nothing to compare with.
    EXPECT_TRUE(gen->CompareDependenceList()) << "nothing kept yet";
    gen->NewDependenceList();
    gen->AddDependence(nullptr, a);
    // The null entry is accepted and marks nothing; only a ends up as a control object.
    gen->AddDependence(nullptr, nullptr);
    gen->TouchDependenceList();
    EXPECT_TRUE(a->GetBit(BIT_CONTROLOBJECT));
    EXPECT_FALSE(b->GetBit(BIT_CONTROLOBJECT));

    gen->NewDependenceList();
    gen->AddDependence(nullptr, a);
    // The same single object and no change since the touch, so the new list compares equal.
    EXPECT_FALSE(gen->CompareDependenceList());
    a->SetMl(MatrixMove(Vector(1, 1, 1)));
    gen->NewDependenceList();
    gen->AddDependence(nullptr, a);
    EXPECT_TRUE(gen->CompareDependenceList()) << "a moved";
    // Touching keeps a's moved state, so the next comparison sees only the switch to b.
    gen->TouchDependenceList();
    gen->NewDependenceList();
    gen->AddDependence(nullptr, b);
    EXPECT_TRUE(gen->CompareDependenceList()) << "another object";

    doc->ExecutePasses();
    // a was touched directly and not by a pass, so the next pass, where no generator lists it,
    // clears its bit again.
    EXPECT_FALSE(a->GetBit(BIT_CONTROLOBJECT)) << "a pass shows objects no generator touches again";
}

TEST_F(SdkEvaluationTest, HundredThousandSiblingsEvaluateWithoutRecursion)
{
    BaseObject* root = Add(Onull);
    for (Int32 i = 0; i < 100000; ++i)
        BaseObject::Alloc(Onull)->InsertUnder(root);
    BaseObject* deep = Add(Ocube);
    for (Int32 i = 0; i < 20000; ++i)
    {
        BaseObject* next = BaseObject::Alloc(Onull);
        next->InsertUnder(deep);
        deep = next;
    }
    BaseObject::Alloc(Ocube)->InsertUnder(deep);
    EXPECT_TRUE(doc->ExecutePasses());
    // The cube at the bottom of the 20000-deep chain gets a cache, so the pass reached the full
    // depth.
    EXPECT_NE(deep->GetDown()->GetCache(), nullptr);
    // COPYFLAGS::NONE copies the second top-level object together with everything under it, and
    // that copy must also succeed.
    auto* copy = static_cast<BaseObject*>(doc->GetFirstObject()->GetNext()->GetClone(COPYFLAGS::NONE));
    ASSERT_NE(copy, nullptr);
    BaseObject::Free(copy);
}

} // namespace
