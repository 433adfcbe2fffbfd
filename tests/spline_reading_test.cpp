// Spline reading: the points (and tangents) of a point object per segment, in a reference space.
#include "test_support.h"

#include "GetPointFunctions.h"

#include <memory>
#include <vector>

using namespace wireloom;
using testsupport::MakeSpline;

namespace
{

// Deleter that releases through BaseObject::Free instead of delete.
struct FreeObject
{
    void operator()(BaseObject* op) const { BaseObject::Free(op); }
};
// Deduces T, so each test owns whatever object it made (cube or spline) with the right pointer
// type.
template <typename T> std::unique_ptr<T, FreeObject> Owned(T* op)
{
    return std::unique_ptr<T, FreeObject>(op);
}

// One point count per segment of the record, in segment order.
std::vector<Int> SegmentSizes(const SplineRecord& record)
{
    std::vector<Int> sizes;
    for (const auto& segment : record.segmentPoints)
        sizes.push_back(segment.GetCount());
    return sizes;
}
// One tangent count per segment; a segment without tangents still has an entry of 0.
std::vector<Int> TangentSizes(const SplineRecord& record)
{
    std::vector<Int> sizes;
    for (const auto& segment : record.segmentTangents)
        sizes.push_back(segment.GetCount());
    return sizes;
}

// A tolerance of 1e-9 per axis, since points that pass through matrix products and an inverse need
// not come out bit for bit.
void ExpectNear(const Vector& a, const Vector& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

} // namespace

// A polygon object comes out as one open segment of all 8 points and an empty tangent list, each
// point taken to world space by mg and then into reference space by the inverse of reference.
TEST(SplineReadingTest, PolygonObjectIsOneSegmentInReferenceSpace)
{
    auto cube = Owned(testsupport::MakeCube(2.0));
    const Matrix mg = MatrixMove(Vector(10.0, 0.0, 0.0)) * MatrixRotZ(0.3);
    cube->SetMg(mg);
    Matrix reference = MatrixMove(Vector(0.0, 5.0, 0.0)) * MatrixScale(Vector(2.0));

    SplineRecord record;
    ReadSplineSegments(record, cube.get(), reference, false);
    EXPECT_EQ(SegmentSizes(record), std::vector<Int>{8});
    EXPECT_EQ(TangentSizes(record), std::vector<Int>{0});
    EXPECT_FALSE(record.closed);
    EXPECT_EQ(record.spare, 0);
    for (Int32 i = 0; i < 8; ++i)
        ExpectNear(record.segmentPoints[0][i], ~reference * (mg * cube->GetPointR()[i]));

    // The reference equal to the object's matrix gives the points as stored.
    Matrix own = mg;
    ReadSplineSegments(record, cube.get(), own, false);
    for (Int32 i = 0; i < 8; ++i)
        ExpectNear(record.segmentPoints[0][i], cube->GetPointR()[i]);
}

// Tangents are given out in point order across segments until the spline's tangent count runs out:
// three tangents fill segment one's two points and one point of segment two, giving {2, 1}.
TEST(SplineReadingTest, SegmentsAndTangents)
{
    const struct
    {
        const char* name;
        SplineObject* spline;
        std::vector<Int> points;
        std::vector<Int> tangents;
    } cases[] = {
        {"two segments, a tangent each",
         MakeSpline(
             {{Vector(0.0), Vector(1.0), Vector(2.0), Vector(3.0)}, {Vector(4.0), Vector(5.0), Vector(6.0)}}),
         {4, 3},
         {4, 3}},
        {"five points, three tangents",
         MakeSpline({{Vector(0.0), Vector(1.0), Vector(2.0), Vector(3.0), Vector(4.0)}}, false, 3),
         {5},
         {3}},
        {"tangents end inside the second segment",
         MakeSpline({{Vector(0.0), Vector(1.0)}, {Vector(2.0), Vector(3.0), Vector(4.0)}}, false, 3),
         {2, 3},
         {2, 1}},
        {"no points", SplineObject::Alloc(0, SPLINETYPE::LINEAR), {0}, {0}},
    };
    for (const auto& c : cases)
    {
        auto spline = Owned(c.spline);
        Matrix reference;
        SplineRecord record;
        ReadSplineSegments(record, spline.get(), reference, false);
        EXPECT_EQ(SegmentSizes(record), c.points) << c.name;
        EXPECT_EQ(TangentSizes(record), c.tangents) << c.name;
    }
}

// Point 1's left tangent (-1,0,1) is scaled to (-2,0,2), turned a quarter about Z to (0,-2,2) and
// not moved; the point (1,0,0) becomes (2,0,0), then (0,2,0), then moves to (100,2,0).
TEST(SplineReadingTest, TangentsTurnAndScaleButDoNotMove)
{
    auto spline = Owned(MakeSpline({{Vector(0.0), Vector(1.0, 0.0, 0.0)}}));
    const Matrix mg = MatrixMove(Vector(100.0, 0.0, 0.0)) * MatrixRotZ(3.14159265358979323846 / 2) *
                      MatrixScale(Vector(2.0));
    spline->SetMg(mg);
    Matrix reference;
    SplineRecord record;
    ReadSplineSegments(record, spline.get(), reference, false);
    ASSERT_EQ(TangentSizes(record), std::vector<Int>{2});
    // MakeSpline gives point i the tangents (-1, 0, i) and (1, 0, i).
    ExpectNear(record.segmentTangents[0][1].vl, Vector(0.0, -2.0, 2.0));
    ExpectNear(record.segmentTangents[0][1].vr, Vector(0.0, 2.0, 2.0));
    ExpectNear(record.segmentPoints[0][1], Vector(100.0, 2.0, 0.0));
}

// The record ends closed when either the CLONE_CLOSED_ID mark is true or the spline's own closed
// setting is on; a false mark does not open a closed spline.
TEST(SplineReadingTest, ClosedStateFromCloneMarkOrOwnSetting)
{
    const struct
    {
        const char* name;
        Int32 mark; // -1 absent, else the CLONE_CLOSED_ID value
        Bool own;
        Bool expected;
    } cases[] = {
        {"no mark, open", -1, false, false},       {"no mark, closed", -1, true, true},
        {"mark true, own open", 1, false, true},   {"mark false, own closed", 0, true, true},
        {"mark false, own open", 0, false, false},
    };
    for (const auto& c : cases)
    {
        auto spline = Owned(MakeSpline({{Vector(0.0), Vector(1.0)}}, c.own));
        if (c.mark >= 0)
            spline->GetDataInstance()->SetBool(CLONE_CLOSED_ID, c.mark != 0);
        Matrix reference;
        SplineRecord record;
        record.closed = !c.expected; // the reader clears what the record held
        ReadSplineSegments(record, spline.get(), reference, false);
        EXPECT_EQ(record.closed, c.expected) << c.name;
    }
}

// Local reading ignores the object's matrix: the points and tangents come back as stored, and the
// caller's reference is set to identity.
TEST(SplineReadingTest, LocalReadingKeepsPointsAndResetsTheReference)
{
    auto spline = Owned(MakeSpline({{Vector(1.0, 2.0, 3.0), Vector(4.0, 5.0, 6.0)}}));
    spline->SetMg(MatrixMove(Vector(50.0)));
    Matrix reference = MatrixRotY(1.0);
    SplineRecord record;
    ReadSplineSegments(record, spline.get(), reference, true);
    EXPECT_EQ(reference, Matrix());
    EXPECT_EQ(record.segmentPoints[0][1], Vector(4.0, 5.0, 6.0));
    EXPECT_EQ(record.segmentTangents[0][1].vr, Vector(1.0, 0.0, 1.0));
}

// Scaling Y by 0 makes the reference impossible to invert, so it is treated as identity and the
// point is given in world space: (1,2,3) moved by (10,0,0).
TEST(SplineReadingTest, SingularReferenceCountsAsIdentity)
{
    auto spline = Owned(MakeSpline({{Vector(1.0, 2.0, 3.0)}}));
    spline->SetMg(MatrixMove(Vector(10.0, 0.0, 0.0)));
    Matrix flat = MatrixScale(Vector(1.0, 0.0, 1.0));
    SplineRecord record;
    ReadSplineSegments(record, spline.get(), flat, false);
    EXPECT_EQ(record.segmentPoints[0][0], Vector(11.0, 2.0, 3.0));
}

// The object has 4 points; counts are clamped to what is left, so {0, 3, -2, 1000000} reads as {0,
// 3, 0, 1}, and the last segment gets the one remaining point, (3,3,3).
TEST(SplineReadingTest, OddSegmentCountsNeverReadPastThePoints)
{
    auto spline = Owned(MakeSpline({{Vector(0.0), Vector(1.0)}, {Vector(2.0), Vector(3.0)}}));
    ASSERT_TRUE(spline->ResizeObject(4, 4));
    Segment* segments = spline->GetSegmentW();
    segments[0] = Segment{0, false}; // an empty segment keeps its place
    segments[1] = Segment{3, false};
    segments[2] = Segment{-2, false}; // negative counts read as empty
    segments[3] = Segment{1000000, false};
    Matrix reference;
    SplineRecord record;
    ReadSplineSegments(record, spline.get(), reference, false);
    EXPECT_EQ(SegmentSizes(record), (std::vector<Int>{0, 3, 0, 1}));
    EXPECT_EQ(TangentSizes(record), (std::vector<Int>{0, 3, 0, 1}));
    EXPECT_EQ(record.segmentPoints[3][0], Vector(3.0));

    // Counts beyond the points: later segments come out empty.
    segments[0] = Segment{5, false};
    segments[1] = Segment{2, false};
    ReadSplineSegments(record, spline.get(), reference, false);
    EXPECT_EQ(SegmentSizes(record), (std::vector<Int>{4, 0, 0, 0}));

    // A null object leaves an empty record.
    ReadSplineSegments(record, nullptr, reference, false);
    EXPECT_TRUE(record.segmentPoints.IsEmpty());
    EXPECT_TRUE(record.segmentTangents.IsEmpty());
}
