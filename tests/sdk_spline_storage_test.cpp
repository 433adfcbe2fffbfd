// What the stand-in keeps of splines: tangents only once written, and a spline generator's contour
// as its cache without a copy.
#include "test_support.h"

#include <memory>

namespace
{

using OwnedSpline = std::unique_ptr<SplineObject, void (*)(SplineObject*)>;

OwnedSpline NewSpline(Int32 points)
{
    return OwnedSpline(SplineObject::Alloc(points, SPLINETYPE::LINEAR),
                       [](SplineObject* s) { SplineObject::Free(s); });
}

Bool AllZero(const Tangent* tangents, Int32 from, Int32 to)
{
    for (Int32 i = from; i < to; ++i)
        if (!(tangents[i].vl == Vector()) || !(tangents[i].vr == Vector()))
            return false;
    return true;
}

TEST(SdkSplineStorageTest, TangentsAreKeptOnlyOnceWritten)
{
    OwnedSpline a = NewSpline(1000);
    OwnedSpline b = NewSpline(600);
    ASSERT_TRUE(a && b);
    // Every point has a tangent, read as zero from the same shared memory.
    EXPECT_EQ(a->GetTangentCount(), 1000);
    EXPECT_EQ(a->GetTagDataCount(Ttangent), 1000);
    ASSERT_NE(a->GetTangentR(), nullptr);
    EXPECT_TRUE(AllZero(a->GetTangentR(), 0, 1000));
    EXPECT_EQ(a->ReadTagData(Ttangent), b->ReadTagData(Ttangent)) << "no spline keeps tangents of its own";

    // Written tangents are the spline's own; the others stay zero.
    auto* written = static_cast<Tangent*>(a->WriteTagData(Ttangent));
    ASSERT_NE(written, nullptr);
    written[7].vr = Vector(1, 2, 3);
    EXPECT_NE(a->GetTangentR(), b->GetTangentR());
    EXPECT_EQ(a->GetTangentR()[7].vr, Vector(1, 2, 3));
    EXPECT_TRUE(AllZero(b->GetTangentR(), 0, 600));

    // Copies keep what was written, and keep nothing where nothing was.
    auto* copyA = static_cast<SplineObject*>(a->GetClone(COPYFLAGS::NONE));
    auto* copyB = static_cast<SplineObject*>(b->GetClone(COPYFLAGS::NONE));
    EXPECT_EQ(copyA->GetTangentR()[7].vr, Vector(1, 2, 3));
    EXPECT_EQ(copyB->GetTangentCount(), 600);
    EXPECT_EQ(copyB->GetTangentR(), b->GetTangentR());
    SplineObject::Free(copyA);
    SplineObject::Free(copyB);

    // Resizing keeps written tangents and adds zero ones, for the points or the tangents alone.
    ASSERT_TRUE(a->ResizeObject(2000, 0));
    EXPECT_EQ(a->GetTangentCount(), 2000);
    EXPECT_EQ(a->GetTangentR()[7].vr, Vector(1, 2, 3));
    EXPECT_TRUE(AllZero(a->GetTangentR(), 8, 2000));
    ASSERT_TRUE(b->ResizeTagData(Ttangent, 3));
    EXPECT_EQ(b->GetTangentCount(), 3);
    EXPECT_EQ(b->GetPointCount(), 600);
    ASSERT_TRUE(b->ResizeObject(0, 0));
    EXPECT_EQ(b->GetTangentR(), nullptr);
    EXPECT_EQ(b->WriteTagData(Ttangent), nullptr);
}

constexpr Int32 CONTOUR_PROBE_ID = 1000121;

// A spline generator whose contour is a line of three points, and whose virtual objects are
// nothing or a null, as the test says (without touching its container).
class ContourProbe final : public ObjectData
{
public:
    static NodeData* Alloc() { return new ContourProbe(); }
    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp*) override
    {
        if (!giveObject)
            return nullptr;
        BaseObject* cache = op->GetCache();
        return cache && cache->GetType() == Onull ? cache : BaseObject::Alloc(Onull);
    }
    SplineObject* GetContour(BaseObject*, BaseDocument*, Float, BaseThread*) override
    {
        ++contours;
        SplineObject* spline = SplineObject::Alloc(3, SPLINETYPE::LINEAR);
        for (Int32 i = 0; i < 3; ++i)
            spline->GetPointW()[i] = Vector(Float(i), 0.0, 0.0);
        return spline;
    }
    Bool giveObject = false;
    Int32 contours = 0;
};

class SdkContourCacheTest : public testsupport::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(RegisterObjectPlugin(CONTOUR_PROBE_ID, "Contour probe",
                                         OBJECT_GENERATOR | OBJECT_ISSPLINE, ContourProbe::Alloc,
                                         "Ocontourprobe", nullptr, 0));
    }
};

TEST_F(SdkContourCacheTest, TheContourIsTheCacheItselfWhileTheGeneratorGivesNoObject)
{
    BaseObject* op = Add(CONTOUR_PROBE_ID);
    auto& probe = *static_cast<ContourProbe*>(op->GetNodeData());
    doc->ExecutePasses();
    SplineObject* real = op->GetRealSpline();
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(op->GetCache(), real) << "one object, not a copy";
    EXPECT_EQ(real->GetPointR()[2], Vector(2, 0, 0));
    EXPECT_EQ(real->GetDocument(), doc);

    // Nothing changed: the contour is not asked again and stays the cache.
    doc->ExecutePasses();
    EXPECT_EQ(probe.contours, 1);
    EXPECT_EQ(op->GetCache(), real);
    EXPECT_EQ(op->GetRealSpline(), real);

    // The generator gives an object of its own without a change of its data: that object is the
    // cache, and the contour, not asked again, stays the real spline.
    probe.giveObject = true;
    doc->ExecutePasses();
    EXPECT_EQ(probe.contours, 1);
    ASSERT_NE(op->GetCache(), nullptr);
    EXPECT_EQ(op->GetCache()->GetType(), Onull);
    EXPECT_EQ(op->GetRealSpline(), real);
    EXPECT_EQ(real->GetPointCount(), 3);

    // A change asks for a new contour, which is the real spline beside the object.
    op->SetDirty(DIRTYFLAGS::DATA);
    doc->ExecutePasses();
    EXPECT_EQ(probe.contours, 2);
    EXPECT_EQ(op->GetCache()->GetType(), Onull);
    ASSERT_NE(op->GetRealSpline(), nullptr);
    EXPECT_NE(static_cast<BaseObject*>(op->GetRealSpline()), op->GetCache());

    // Without an object again: the new contour becomes the cache.
    probe.giveObject = false;
    op->SetDirty(DIRTYFLAGS::DATA);
    doc->ExecutePasses();
    EXPECT_EQ(probe.contours, 3);
    EXPECT_EQ(op->GetCache(), op->GetRealSpline());

    // A disabled generator loses both.
    op->SetDeformMode(false);
    doc->ExecutePasses();
    EXPECT_EQ(op->GetCache(), nullptr);
    EXPECT_EQ(op->GetRealSpline(), nullptr);
}

} // namespace
