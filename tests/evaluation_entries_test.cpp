// Evaluation entries: which of GetVirtualObjects and GetContour answers in which state, and when
// the host's evaluation pass gets a cached result or a new build.
#include "test_support.h"

#include <vector>

using namespace wireloom;

namespace
{

// The generator with its two builders replaced by counters: every build returns a new null (or an
// empty spline) and stores the build's dirty count as the real builders do.
class BuildProbe final : public PolygonOutlinePolyQyClass
{
public:
    // Plugin id used both to register the probe in SetUp and to allocate it, in the fixture and as
    // a loose object.
    static constexpr Int32 ID = 1999101;
    static NodeData* Alloc() { return testsupport::AllocInCoreMemory<BuildProbe>(); }

    // The stored MATRIX|DATA count is what the rebuild check later compares with the generator's
    // own count, so storing it here quiets that comparison until the next change; the caller owns
    // the returned null.
    BaseObject* BuildOutputObject(BaseContainer*, BaseObject* op) override
    {
        ++outputs;
        lastBuildDirty = GetDirtyCount(op, DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA);
        return BaseObject::Alloc(Onull);
    }
    // Same counting for the contour entry; a spline with no points is enough for tests that only
    // ask whether an entry answered.
    SplineObject* BuildContourSpline(BaseContainer*, BaseObject* op, BaseDocument*) override
    {
        ++contours;
        lastBuildDirty = GetDirtyCount(op, DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA);
        return SplineObject::Alloc(0, SPLINETYPE::BEZIER);
    }

    Int32 outputs = 0;
    Int32 contours = 0;
};

class EvaluationEntriesTest : public testsupport::SceneTest
{
protected:
    // Registers the probe before Add, since Add allocates the generator by BuildProbe::ID, then
    // gives it a cube child named source.
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(RegisterObjectPlugin(BuildProbe::ID, "Probe", GENERATOR_INFO_FLAGS, BuildProbe::Alloc,
                                         "OQAVWireloom", nullptr, 0));
        op = Add(BuildProbe::ID, nullptr, "generator");
        ASSERT_NE(op, nullptr);
        source = Insert(testsupport::MakeCube(), op, "source");
    }

    // The cast holds because op was created from BuildProbe::ID in SetUp.
    BuildProbe& Probe() { return *static_cast<BuildProbe*>(op->GetNodeData()); }
    BaseContainer& Data() { return *op->GetDataInstance(); }
    // Sets a parameter the way the user does, which marks the generator changed.
    void Set(Int32 id, const GeData& value) { op->SetParameter(DescID(id), value, DESCFLAGS_SET::NONE); }
    // Runs one evaluation pass; true when it built a new result.
    Bool Pass()
    {
        // Both counters are summed because a pass may go through either entry; any difference
        // means a build happened.
        const Int32 before = Probe().outputs + Probe().contours;
        doc->ExecutePasses();
        return Probe().outputs + Probe().contours != before;
    }

    BaseObject* op = nullptr;
    PolygonObject* source = nullptr;
};

} // namespace

TEST_F(EvaluationEntriesTest, DivisionOfWorkBetweenTheTwoEntries)
{
    // Across these rows, with Single exactly one entry answers: the contour, except when Edge mode
    // splits open and closed and returns both. Outside Single the objects entry answers in every
    // row, and the contour answers too when closure is split and the return is only open or only
    // closed.
    const struct
    {
        const char* name;
        Int32 mode;
        Int32 segments;
        Int32 closure;
        Int32 edgeReturn;
        Bool objects;
        Bool contour;
    } cases[] = {
        {"defaults", MODE_EDGE, SEGMENTS_SINGLE, CLOSURE_OPEN, RETURN_OPEN_AND_CLOSED, false, true},
        {"Single, Polygon mode", MODE_POLYGON, SEGMENTS_SINGLE, CLOSURE_OPEN_AND_CLOSED,
         RETURN_OPEN_AND_CLOSED, false, true},
        {"Single, split, both", MODE_EDGE, SEGMENTS_SINGLE, CLOSURE_OPEN_AND_CLOSED, RETURN_OPEN_AND_CLOSED,
         true, false},
        {"Single, split, open", MODE_EDGE, SEGMENTS_SINGLE, CLOSURE_OPEN_AND_CLOSED, RETURN_OPEN, false,
         true},
        {"As Input, no split", MODE_EDGE, SEGMENTS_AS_INPUT, CLOSURE_CLOSED, RETURN_OPEN, true, false},
        {"Explode, split, both", MODE_EDGE, SEGMENTS_EXPLODE_ALL, CLOSURE_OPEN_AND_CLOSED,
         RETURN_OPEN_AND_CLOSED, true, false},
        {"As Input, split, open", MODE_EDGE, SEGMENTS_AS_INPUT, CLOSURE_OPEN_AND_CLOSED, RETURN_OPEN, true,
         true},
        {"As Tags, split, closed", MODE_EDGE, SEGMENTS_AS_TAGS, CLOSURE_OPEN_AND_CLOSED, RETURN_CLOSED, true,
         true},
    };
    for (const auto& c : cases)
    {
        Data().SetInt32(WIRELOOM_MODE, c.mode);
        // Connect is held at edge-to-spline so only the five columns vary between rows.
        Data().SetInt32(WIRELOOM_CONNECT, CONNECT_EDGE_TO_SPLINE);
        Data().SetInt32(WIRELOOM_SEGMENTS, c.segments);
        Data().SetInt32(WIRELOOM_SPLINE_CLOSURE, c.closure);
        Data().SetInt32(WIRELOOM_EDGE_SEGMENTS_RETURN, c.edgeReturn);
        // Snapshots so each row expects one new build from each entry that answers and none from
        // one that declines.
        const Int32 outputs = Probe().outputs;
        const Int32 contours = Probe().contours;

        BaseObject* result = nullptr;
        {
            // The HierarchyHelp lives only for the GetVirtualObjects call.
            HierarchyHelp hh(doc);
            result = Probe().GetVirtualObjects(op, &hh);
        }
        SplineObject* contour = Probe().GetContour(op, doc, 1.0, nullptr);
        // A null answer must also leave its counter unchanged, so a declining entry returns before
        // building anything.
        EXPECT_EQ(result != nullptr, c.objects) << c.name;
        EXPECT_EQ(Probe().outputs - outputs, c.objects ? 1 : 0) << c.name;
        EXPECT_EQ(contour != nullptr, c.contour) << c.name;
        EXPECT_EQ(Probe().contours - contours, c.contour ? 1 : 0) << c.name;
        BaseObject::Free(result);
        SplineObject::Free(contour);
    }
}

TEST_F(EvaluationEntriesTest, BuildsOnlyWhenSomethingChanged)
{
    // As Input makes GetVirtualObjects answer, so each change below expects one rebuild and the
    // pass after it none.
    Data().SetInt32(WIRELOOM_SEGMENTS, SEGMENTS_AS_INPUT);
    ASSERT_TRUE(Pass());
    BaseObject* cache = op->GetCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(source->GetBit(BIT_CONTROLOBJECT)) << "the children are the generator's inputs";
    EXPECT_FALSE(Pass()) << "unchanged: the host keeps the cached result";
    EXPECT_EQ(op->GetCache(), cache);

    // Set goes through SetParameter, so the generator counts as changed.
    Set(WIRELOOM_REVERSE, GeData(Int32(1)));
    EXPECT_TRUE(Pass()) << "a parameter";
    EXPECT_FALSE(Pass());

    source->SetMg(MatrixMove(Vector(0.0, 10.0, 0.0)));
    EXPECT_TRUE(Pass()) << "a source's matrix";
    EXPECT_FALSE(Pass());

    // The point is written in place and MSG_UPDATE follows, so the pass sees the source's points
    // as changed.
    source->GetPointW()[0] = Vector(-500.0);
    source->Message(MSG_UPDATE);
    EXPECT_TRUE(Pass()) << "a source's points";
    EXPECT_FALSE(Pass());

    BaseObject* primitive = Add(Osphere, op, "sphere");
    EXPECT_TRUE(Pass()) << "a new child";
    EXPECT_FALSE(Pass());
    // The sphere is a generator child: changing its radius and marking its data changes its cache,
    // which the generator's check follows.
    primitive->GetDataInstance()->SetFloat(PRIM_SPHERE_RAD, 20.0);
    primitive->SetDirty(DIRTYFLAGS::DATA);
    EXPECT_TRUE(Pass()) << "a source's cache";
    EXPECT_FALSE(Pass());

    // Freeing the child also takes it out of the hierarchy, and the smaller source count triggers
    // the rebuild.
    BaseObject::Free(primitive);
    EXPECT_TRUE(Pass()) << "a child less";
    EXPECT_FALSE(Pass());
}

TEST_F(EvaluationEntriesTest, ViewMattersOnlyWhenTheFacingUsesIt)
{
    Data().SetInt32(WIRELOOM_SEGMENTS, SEGMENTS_AS_INPUT);
    BaseDraw* view = BaseDraw::Alloc();
    doc->InsertBaseDraw(view);
    ASSERT_TRUE(Pass());

    view->SetMg(MatrixMove(Vector(0.0, 0.0, -100.0)));
    EXPECT_FALSE(Pass()) << "facing off: the view does not count";

    // Switching to FACING_VIEW is itself a parameter change, so its pass builds; only the next
    // move tests the view.
    Set(WIRELOOM_FACING_SOURCE, GeData(Int32(FACING_VIEW)));
    ASSERT_TRUE(Pass());
    view->SetMg(MatrixMove(Vector(0.0, 0.0, -200.0)));
    EXPECT_TRUE(Pass()) << "facing the view";
    EXPECT_FALSE(Pass());

    // A front projection is outside the perspective and parallel views the check follows, so its
    // move does not count.
    view->GetDataInstance()->SetInt32(BASEDRAW_DATA_PROJECTION, BASEDRAW_PROJECTION_FRONT);
    view->SetMg(MatrixMove(Vector(0.0, 0.0, -300.0)));
    EXPECT_FALSE(Pass()) << "a front view's move does not count";

    // Without any view the check goes on and nothing breaks.
    doc->FreeBaseDraws();
    EXPECT_FALSE(Pass());
    // A source move still rebuilds, so a missing view does not stop the rest of the check.
    source->SetMg(MatrixMove(Vector(1.0, 0.0, 0.0)));
    EXPECT_TRUE(Pass());
}

TEST_F(EvaluationEntriesTest, FieldChangesRebuild)
{
    Data().SetInt32(WIRELOOM_SEGMENTS, SEGMENTS_AS_INPUT);
    BaseObject* field = Add(Fspherical, nullptr, "field");
    FieldList fields;
    FieldLayer layer;
    layer.field.SetLink(field);
    fields.AppendLayer(layer);
    // The field lives outside op's hierarchy, so only the field list can report its move.
    Set(WIRELOOM_FIELDS, GeData(CUSTOMDATATYPE_FIELDLIST, fields));
    ASSERT_TRUE(Pass());
    EXPECT_FALSE(Pass());

    field->SetMg(MatrixMove(Vector(30.0, 0.0, 0.0)));
    EXPECT_TRUE(Pass()) << "a field of the list moved";
    EXPECT_FALSE(Pass());
}

TEST_F(EvaluationEntriesTest, SingleOutputIsTheContourAndRebuildsThroughCheckDirty)
{
    // Defaults: Segments Single, so the contour stands for the generator.
    ASSERT_TRUE(Pass());
    // Single makes the contour entry the only builder, and GetRealSpline finds its spline.
    EXPECT_EQ(Probe().contours, 1);
    EXPECT_EQ(Probe().outputs, 0);
    EXPECT_NE(op->GetRealSpline(), nullptr);
    EXPECT_FALSE(Pass());

    // A moved source: CheckDirty itself marks the generator's data and cache (mask 20), one count
    // each and nothing else; the pass then builds anew.
    const DIRTYFLAGS classes[] = {DIRTYFLAGS::MATRIX, DIRTYFLAGS::DATA,     DIRTYFLAGS::SELECT,
                                  DIRTYFLAGS::CACHE,  DIRTYFLAGS::CHILDREN, DIRTYFLAGS::DESCRIPTION};
    // Reads the six dirty classes in the order listed, so index 1 is DATA and index 3 is CACHE.
    const auto counts = [&]
    {
        std::vector<Int32> list;
        for (DIRTYFLAGS c : classes)
            list.push_back(op->GetDirty(c));
        return list;
    };
    source->SetMg(MatrixMove(Vector(0.0, 5.0, 0.0)));
    const std::vector<Int32> before = counts();
    // Without a document or a generator there is nothing to compare and nothing is marked.
    Probe().CheckDirty(op, nullptr);
    Probe().CheckDirty(nullptr, doc);
    EXPECT_EQ(counts(), before);
    Probe().CheckDirty(op, doc);
    std::vector<Int32> marked = before;
    marked[1] += 1;
    marked[3] += 1;
    EXPECT_EQ(counts(), marked);
    // The marks made by CheckDirty are what let this pass build the second contour.
    EXPECT_TRUE(Pass());
    EXPECT_EQ(Probe().contours, 2);
    EXPECT_FALSE(Pass());

    // Outside Single, CheckDirty marks nothing.
    Data().SetInt32(WIRELOOM_SEGMENTS, SEGMENTS_AS_INPUT);
    source->SetMg(MatrixMove(Vector(0.0, 6.0, 0.0)));
    const Int32 all = op->GetDirty(DIRTYFLAGS::ALL);
    Probe().CheckDirty(op, doc);
    EXPECT_EQ(op->GetDirty(DIRTYFLAGS::ALL), all);
}

TEST_F(EvaluationEntriesTest, ObjectsModeTakesNoChildrenAsInputs)
{
    Data().SetInt32(WIRELOOM_SEGMENTS, SEGMENTS_AS_INPUT);
    // Objects mode takes its sources from a list, so the cube child is not marked as a control
    // object.
    Data().SetInt32(WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS);
    ASSERT_TRUE(Pass());
    EXPECT_FALSE(source->GetBit(BIT_CONTROLOBJECT));

    // Outside a document: no rebuild check, the dependence pass alone decides.
    BaseObject* loose = BaseObject::Alloc(BuildProbe::ID);
    loose->GetDataInstance()->SetInt32(WIRELOOM_SEGMENTS, SEGMENTS_AS_INPUT);
    auto& probe = *static_cast<BuildProbe*>(loose->GetNodeData());
    BaseObject* result = nullptr;
    {
        HierarchyHelp hh(nullptr);
        result = probe.GetVirtualObjects(loose, &hh);
    }
    EXPECT_NE(result, nullptr);
    EXPECT_EQ(probe.outputs, 1);
    // Both the result and the loose generator belong to the test and are freed here.
    BaseObject::Free(result);
    BaseObject::Free(loose);
}
