/*
 * Checks the generator's geometric and bookkeeping helpers one at a time, with no build running.
 * Static routines are called on PolygonOutlinePolyQyClass directly. Routines that need an instance
 * go through the GeneratorTest fixture's Generator(), whose op and doc supply the objects and
 * tags. Table-driven cases fix the exact results at the edges: zero sides, out-of-range corners,
 * parallel lines, NaN coordinates, empty inputs and degenerate ranges.
 */
#include "test_support.h"

#include <cmath>

using wireloom::PolygonOutlinePolyQyClass;

namespace
{
// Equal coordinates, NaN matching NaN.
bool Same(const Vector& u, const Vector& v)
{
    // NaN never equals itself, so plain == could not confirm that a NaN coordinate was left in
    // place.
    auto same = [](Float x, Float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return same(u.x, v.x) && same(u.y, v.y) && same(u.z, v.z);
}

class ExtractionRoutinesTest : public testsupport::GeneratorTest
{
};
} // namespace

TEST_F(ExtractionRoutinesTest, PointDistance)
{
    // The difference (3, 4, 0) gives the 3-4-5 length 5.
    EXPECT_EQ(Generator().PointDistance(Vector(1, 2, 3), Vector(4, 6, 3)), 5.0);
    EXPECT_EQ(Generator().PointDistance(Vector(1, 2, 3), Vector(1, 2, 3)), 0.0);
}

TEST(ExtractionRoutines, VertexAngle)
{
    const Vector o(0, 0, 0);
    EXPECT_DOUBLE_EQ(PolygonOutlinePolyQyClass::VertexAngle(o, Vector(1, 0, 0), Vector(0, 1, 0)), 90.0);
    EXPECT_EQ(PolygonOutlinePolyQyClass::VertexAngle(o, Vector(1, 0, 0), Vector(1, 0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(PolygonOutlinePolyQyClass::VertexAngle(o, Vector(1, 0, 0), Vector(-1, 0, 0)), 180.0);
    // At (1, 1, 0) the rays point along (1, 0, 0) and (1, 1, 0), which are 45 degrees apart; the
    // tolerance allows for rounding.
    EXPECT_NEAR(PolygonOutlinePolyQyClass::VertexAngle(Vector(1, 1, 0), Vector(2, 1, 0), Vector(2, 2, 0)),
                45.0, 1e-12);
    // A zero side gives NaN, which fails every comparison its callers make.
    EXPECT_TRUE(std::isnan(PolygonOutlinePolyQyClass::VertexAngle(o, o, Vector(0, 1, 0))));
}

TEST(ExtractionRoutines, CornerByIndexAndLinePlane)
{
    const CPolygon polygons[] = {{0, 1, 2, 3}, {4, 5, 6, 6}};
    // The result is the point index stored at that corner; corner 4 or -1 lies outside 0..3 and
    // gives -1.
    EXPECT_EQ(PolygonOutlinePolyQyClass::CornerByIndex(polygons, 1, 0), 4);
    EXPECT_EQ(PolygonOutlinePolyQyClass::CornerByIndex(polygons, 0, 3), 3);
    EXPECT_EQ(PolygonOutlinePolyQyClass::CornerByIndex(polygons, 0, 4), -1);
    EXPECT_EQ(PolygonOutlinePolyQyClass::CornerByIndex(polygons, 0, -1), -1);

    Vector hit;
    // A line from (0, 0, 5) heading down meets the z = 0 plane through the origin at the origin.
    EXPECT_TRUE(PolygonOutlinePolyQyClass::LinePlaneIntersection(Vector(0, 0, 5), Vector(0, 0, -1), Vector(),
                                                                 Vector(0, 0, 1), hit));
    EXPECT_EQ(hit, Vector(0, 0, 0));
    // Parallel to the plane: the origin itself.
    EXPECT_TRUE(PolygonOutlinePolyQyClass::LinePlaneIntersection(Vector(1, 2, 5), Vector(1, 0, 0), Vector(),
                                                                 Vector(0, 0, 1), hit));
    EXPECT_EQ(hit, Vector(1, 2, 5));
}

TEST_F(ExtractionRoutinesTest, BuildIndexStringsCountsOuterEntries)
{
    BaseArray<BaseArray<wireloom::PolygonPointDataPolyQyClass>> lists;
    lists.Resize(3);
    lists[1].Resize(2);
    lists[1][0].indices.Append(4);
    // Three outer lists count 3 although only one holds an entry, so inner contents do not change
    // the result.
    EXPECT_EQ(Generator().BuildIndexStrings(lists), 3);
    EXPECT_EQ(Generator().BuildIndexStrings({}), 0);
}

TEST_F(ExtractionRoutinesTest, TagsAndOwners)
{
    BaseObject* other = BaseObject::Alloc(Onull);
    doc->InsertObject(other, nullptr);
    BaseTag* mine = op->MakeTag(Tpolygonselection);
    BaseTag* theirs = other->MakeTag(Tpolygonselection);

    const BaseArray<BaseTag*> tags{mine, theirs, mine, nullptr};
    // Keeps only tags owned by op, in input order, with repeats kept and null and foreign tags
    // dropped.
    const BaseArray<BaseTag*> filtered = Generator().TagsOfObject(tags, op);
    ASSERT_EQ(filtered.GetCount(), 2) << "duplicates stay";
    EXPECT_EQ(filtered[0], mine);
    EXPECT_EQ(filtered[1], mine);
    EXPECT_TRUE(Generator().TagsOfObject({}, op).IsEmpty());

    const BaseArray<BaseObject*> objects{other, op, other};
    EXPECT_EQ(Generator().ObjectsOwningTag(objects, theirs).GetCount(), 2);
    EXPECT_EQ(Generator().ObjectsOwningTag(objects, nullptr).GetCount(), 0);
    EXPECT_TRUE(Generator().SelectedIndicesOfTag(other, {mine}, 4).IsEmpty())
        << "the tag sits on another object";
}

TEST_F(ExtractionRoutinesTest, CompareSwapOnAxis)
{
    struct Case
    {
        Int32 type, secondary;
        Vector a, b;
        bool swapped;
    };
    const Float nan = std::nan("");
    // Types 0/1 sort on x, 2/3 on y and 4/5 on z; even types put the larger coordinate first, odd
    // the smaller. secondary, read as a type, breaks only ties, and -1, type 6 and NaN comparisons
    // cause no swap.
    const Case cases[] = {
        {0, -1, Vector(1, 0, 0), Vector(2, 0, 0), true},
        {1, -1, Vector(1, 0, 0), Vector(2, 0, 0), false},
        {2, -1, Vector(0, 1, 0), Vector(0, 2, 0), true},
        {3, -1, Vector(0, 3, 0), Vector(0, 2, 0), true},
        {4, -1, Vector(0, 0, 1), Vector(0, 0, 2), true},
        {5, -1, Vector(0, 0, 1), Vector(0, 0, 2), false},
        {0, 3, Vector(1, 5, 0), Vector(1, 2, 0), true},
        {0, -1, Vector(1, 5, 0), Vector(1, 2, 0), false},
        {6, 0, Vector(1, 0, 0), Vector(2, 0, 0), false},
        {0, 1, Vector(nan, 0, 0), Vector(2, 0, 0), false},
        {0, 1, Vector(nan, 9, 0), Vector(nan, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        Vector a = c.a, b = c.b;
        Generator().CompareSwapOnAxis(c.type, c.secondary, a, b);
        // A swap counts only if the vectors traded places and differ, so equal inputs read as
        // unchanged.
        const bool swapped = Same(a, c.b) && Same(b, c.a) && !Same(c.a, c.b);
        // Either way, the pair must be exactly swapped or exactly as given.
        EXPECT_TRUE(swapped || (Same(a, c.a) && Same(b, c.b)));
        EXPECT_EQ(swapped, c.swapped) << "type " << c.type << " secondary " << c.secondary;
    }
}

TEST(ExtractionRoutines, MapRange)
{
    struct Case
    {
        Float value, inMin, inMax, outMin, outMax;
        bool repeat, lowClamp, highClamp;
        Float expected;
    };
    // Rows: 5 of [0, 10] maps to 50; 25 extrapolates to 250, repeats back to 5 giving 50, or
    // clamps high to 100; an empty input range gives outMin, and an empty output range gives its
    // single value.
    const Case cases[] = {
        {5, 0, 10, 0, 100, false, false, false, 50}, {25, 0, 10, 0, 100, false, false, false, 250},
        {25, 0, 10, 0, 100, true, false, false, 50}, {25, 0, 10, 0, 100, false, false, true, 100},
        {-5, 0, 10, 0, 100, false, true, false, 0},  {-5, 0, 10, 0, 100, false, false, false, -50},
        {7, 3, 3, 1, 2, false, false, false, 1},     {7, 0, 10, 4, 4, false, false, false, 4},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PolygonOutlinePolyQyClass::MapRange(c.value, c.inMin, c.inMax, c.outMin, c.outMax,
                                                             nullptr, c.repeat, c.lowClamp, c.highClamp),
                         c.expected)
            << c.value;

    SplineData square;
    square.InsertKnot(0.0, 0.0);
    square.InsertKnot(1.0, 1.0);
    square.InsertKnot(0.5, 0.25);
    // 5 normalises to 0.5, which the curve's knot (0.5, 0.25) turns into 25 of 100.
    EXPECT_DOUBLE_EQ(PolygonOutlinePolyQyClass::MapRange(5, 0, 10, 0, 100, &square, false, false, false),
                     25.0);
    // With a curve the clamps of the result do not apply.
    EXPECT_DOUBLE_EQ(PolygonOutlinePolyQyClass::MapRange(-5, 0, 10, 0, 100, &square, false, true, true), 0.0);
}
