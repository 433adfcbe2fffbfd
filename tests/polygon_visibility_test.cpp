// The facing and visibility tests of the Polygon and Outline extraction, seen through the runs
// they leave.
#include "polygon_test_support.h"

#include <algorithm>
#include <limits>

using namespace testsupport;
using namespace wireloom;

namespace
{

constexpr Float TILTS[] = {0, 20, 45, 80, 100, 135, 170, 180};

class PolygonFacingTest : public PolygonExtractionTest
{
protected:
    void SetUp() override
    {
        PolygonExtractionTest::SetUp();
        // One unit quad per tilt, tilted about X so that its normal is that many degrees from +Z,
        // centred at x = 3 i.
        std::vector<Vector> points;
        std::vector<std::vector<Int32>> polygons;
        for (Int32 i = 0; i < Int32(std::size(TILTS)); ++i)
        {
            const Float a = TILTS[i] / DEGREES_PER_RADIAN;
            const Float c = std::cos(a), s = std::sin(a);
            const Int32 base = Int32(points.size());
            for (const auto& xy : {std::pair{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}})
                points.emplace_back(3.0 * i + xy.first, xy.second * c, xy.second * s);
            polygons.push_back({base, base + 1, base + 2, base + 3});
        }
        quads = Mesh(points, polygons);
        camera = BaseObject::Alloc(Ocamera);
        camera->SetMg(MatrixMove(Vector(0, 0, 1e6)));
        doc->InsertObject(camera, nullptr);
        Data().SetLink(WIRELOOM_CAMERA_LINK, camera);
        Set(WIRELOOM_FACING_SOURCE, FACING_CAMERA);
    }

    // The tilts of the quads that gave a run.
    std::vector<Float> Kept()
    {
        std::vector<Float> kept;
        for (const std::vector<Vector>& run : Extract(quads))
        {
            Vector sum;
            for (const Vector& p : run)
                sum += p;
            kept.push_back(TILTS[Int32(std::lround(sum.x / Float(run.size()) / 3.0))]);
        }
        return kept;
    }
    void MinMax(Float low, Float high)
    {
        Set(WIRELOOM_ANGLE_MODE, ANGLE_MIN_MAX);
        SetDegrees(WIRELOOM_ANGLE_MIN, low);
        SetDegrees(WIRELOOM_ANGLE_MAX, high);
    }
    void Range(Float angle, Float range, Float rate = 0.0)
    {
        Set(WIRELOOM_ANGLE_MODE, ANGLE_RANGE);
        SetDegrees(WIRELOOM_ANGLE_CENTER, angle);
        SetDegrees(WIRELOOM_ANGLE_RANGE, range);
        SetDegrees(WIRELOOM_ANGLE_RATE, rate);
    }

    PolygonObject* quads = nullptr;
    BaseObject* camera = nullptr;
};

using Tilts = std::vector<Float>;

TEST_F(PolygonFacingTest, MinMaxWindowWithSwappedLimits)
{
    MinMax(90, 0);
    EXPECT_EQ(Kept(), (Tilts{0, 20, 45, 80}));
    MinMax(95, 180);
    EXPECT_EQ(Kept(), (Tilts{100, 135, 170, 180}));
}

TEST_F(PolygonFacingTest, RangeWindowsHalveTheRangeAndWrapAtBothEnds)
{
    const struct
    {
        const char* name;
        Float angle, range;
        Tilts kept;
    } cases[] = {
        {"low below 0: 0..35 and 165..180", 10, 50, {0, 20, 170, 180}},
        {"high above 180: 150..180 and 0..10", 170, 40, {0, 170, 180}},
        {"both ends out: the whole window", 90, 200, {0, 20, 45, 80, 100, 135, 170, 180}},
        {"inside: 70..110", 90, 40, {80, 100}},
        {"low exactly 0: 0..40, no second window", 20, 40, {0, 20}},
        {"360 wraps to 180: 155..180 and 0..25", 360, 50, {0, 20, 170, 180}},
        {"-180 wraps to 0: 0..25 and 155..180", -180, 50, {0, 20, 170, 180}},
        {"-135 wraps to 45: 40..50", -135, 10, {45}},
    };
    for (const auto& c : cases)
    {
        Range(c.angle, c.range);
        EXPECT_EQ(Kept(), c.kept) << c.name;
    }
}

TEST_F(PolygonFacingTest, RangeCentreMovesWithTime)
{
    // 90 degrees per second at second 1: the centre moves from 0 to 90.
    doc->SetTime(BaseTime(30.0, 30.0));
    Range(0, 40, 90);
    EXPECT_EQ(Kept(), (Tilts{80, 100}));
}

TEST_F(PolygonFacingTest, FrameRateZeroGivesTheWholeWindow)
{
    doc->SetFps(0);
    Range(10, 40);
    EXPECT_EQ(Kept().size(), std::size(TILTS));
}

TEST_F(PolygonFacingTest, EmptyDocumentSettingsFallBackToMinMax)
{
    doc->SetData(DOCUMENTSETTINGS::GENERAL, BaseContainer());
    MinMax(0, 30);
    Range(90, 40);
    EXPECT_EQ(Kept(), (Tilts{0, 20}));
}

TEST_F(PolygonFacingTest, OutlineModeLooksAtTheFrontHalfWhateverMinAndMax)
{
    Set(WIRELOOM_MODE, MODE_OUTLINE);
    MinMax(95, 180);
    EXPECT_EQ(Kept(), (Tilts{0, 20, 45, 80}));
}

TEST_F(PolygonFacingTest, ViewpointsByFacingSource)
{
    MinMax(0, 90);
    // The view: from below, the back half faces it.
    Set(WIRELOOM_FACING_SOURCE, FACING_VIEW);
    AddView(Vector(0, 0, -1e6));
    EXPECT_EQ(Kept(), (Tilts{100, 135, 170, 180}));
    // Camera without a link: the view.
    Set(WIRELOOM_FACING_SOURCE, FACING_CAMERA);
    Data().SetLink(WIRELOOM_CAMERA_LINK, nullptr);
    EXPECT_EQ(Kept(), (Tilts{100, 135, 170, 180}));
    // Any other source looks from the origin: the centre of the flat quad, whose angle is then not
    // a number, so it stays.
    Set(WIRELOOM_FACING_SOURCE, 7);
    const Tilts fromOrigin = Kept();
    EXPECT_EQ(std::count(fromOrigin.begin(), fromOrigin.end(), 0.0), 1);
}

TEST_F(PolygonFacingTest, TurnedAndMovedObjectFacesByItsGlobalNormalsAndCentres)
{
    // Turned half round X and moved beyond the camera: every quad now faces -Z, towards the camera,
    // at its own tilt. Read in object space, normals and centres would give 180 minus the tilt.
    quads->SetMg(Matrix(Vector(0, 0, 2e6), Vector(1, 0, 0), Vector(0, -1, 0), Vector(0, 0, -1)));
    MinMax(0, 90);
    EXPECT_EQ(Kept(), (Tilts{0, 20, 45, 80}));
}

TEST_F(PolygonFacingTest, NoViewKeepsEveryMark)
{
    MinMax(0, 10);
    Set(WIRELOOM_FACING_SOURCE, FACING_VIEW);
    EXPECT_EQ(Kept().size(), std::size(TILTS));
    Set(WIRELOOM_MODE, MODE_OUTLINE);
    Data().SetLink(WIRELOOM_CAMERA_LINK, nullptr);
    EXPECT_EQ(Kept().size(), std::size(TILTS));
}

TEST_F(PolygonFacingTest, ViewpointOnACentreKeepsThatPolygon)
{
    // The facing-away quad at x = 21 has its centre on the camera: its angle is not a number.
    camera->SetMg(MatrixMove(Vector(21, 0, 0)));
    MinMax(0, 10);
    const Tilts kept = Kept();
    EXPECT_NE(std::find(kept.begin(), kept.end(), 180.0), kept.end());
}

// An occluder inside the same mesh, seen from a camera at (0, 0, 10):
//   0: a 2x2 quad at z = 0 whose first corner (1, 1) is under the occluder; its centre is not;
//   1: the occluder, [0.5, 1.5]^2 at z = 1, seen whole;
//   2: a small quad at z = 0.5 under the occluder, hidden whole.
class PolygonVisibilityTest : public PolygonExtractionTest
{
protected:
    void SetUp() override
    {
        PolygonExtractionTest::SetUp();
        mesh = Mesh({{1, 1, 0},
                     {-1, 1, 0},
                     {-1, -1, 0},
                     {1, -1, 0},
                     {0.5, 0.5, 1},
                     {1.5, 0.5, 1},
                     {1.5, 1.5, 1},
                     {0.5, 1.5, 1},
                     {0.6, 0.6, 0.5},
                     {0.9, 0.6, 0.5},
                     {0.9, 0.9, 0.5},
                     {0.6, 0.9, 0.5}},
                    {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}});
        AddView(Vector(0, 0, 10));
        Set(WIRELOOM_VISIBLE_ONLY, 1);
    }

    // The polygons that gave a run (single polygons: one run each, first corner first).
    std::vector<Int32> Kept()
    {
        std::vector<Int32> kept;
        for (const std::vector<Vector>& run : Extract(mesh))
            kept.push_back(PointIndexAt(mesh, run[0]) / 4);
        return kept;
    }

    PolygonObject* mesh = nullptr;
};

TEST_F(PolygonVisibilityTest, EachSampleWithAndWithoutInvert)
{
    const struct
    {
        Int32 sample;
        Bool invert;
        std::vector<Int32> kept;
    } cases[] = {
        {SAMPLE_CENTER, false, {0, 1}},
        {SAMPLE_CENTER, true, {2}},
        {SAMPLE_ALL_POINTS, false, {1}},
        {SAMPLE_ALL_POINTS, true, {2}},
        // Polygon 0 stays after two rays: its first corner is hidden, its second seen.
        {SAMPLE_ANY_POINT, false, {0, 1}},
        {SAMPLE_ANY_POINT, true, {2}},
        // Another sample value casts no ray.
        {5, false, {0, 1, 2}},
    };
    for (const auto& c : cases)
    {
        Set(WIRELOOM_VISIBILITY_SAMPLE, c.sample);
        Set(WIRELOOM_VISIBILITY_INVERT, c.invert);
        EXPECT_EQ(Kept(), c.kept) << "sample " << c.sample << " invert " << c.invert;
    }
}

TEST_F(PolygonVisibilityTest, AnyPointSeesTheLastCornerJustInsideIt)
{
    // From (0, 0, 1000): polygon 1, the unit square listed from (1, 0) round to (0, 0), lies under
    // an occluder at z = 1 (polygon 2) that covers everything with x + y >= 0.015 there. Only the
    // sample of its last corner, 1% of the way to the centre at (0.005, 0.005), is seen: at 2% it
    // would be covered, and at the corner itself the ray would meet the lower polygon 0, which
    // shares that point.
    doc->FreeBaseDraws();
    AddView(Vector(0, 0, 1000));
    mesh = Mesh({{-1, 0, 0},
                 {0, 0, 0},
                 {0, 1, 0},
                 {-1, 1, 0},
                 {1, 0, 0},
                 {1, 1, 0},
                 {0, 1, 0},
                 {0, 0, 0},
                 {3.015, -3, 1},
                 {5, 5, 1},
                 {-3, 3.015, 1}},
                {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10}});
    Set(WIRELOOM_VISIBILITY_SAMPLE, SAMPLE_ANY_POINT);
    EXPECT_EQ(Kept(), (std::vector<Int32>{0, 1, 2}));
    Set(WIRELOOM_VISIBILITY_SAMPLE, SAMPLE_ALL_POINTS);
    EXPECT_EQ(Kept(), (std::vector<Int32>{2}));
}

TEST_F(PolygonVisibilityTest, OutlineModeUsesTheCentreAndTheHiddenInvert)
{
    Set(WIRELOOM_MODE, MODE_OUTLINE);
    Set(WIRELOOM_OUTLINE_METHOD, 1);
    Set(WIRELOOM_VISIBILITY_SAMPLE, SAMPLE_ALL_POINTS);
    EXPECT_EQ(Kept(), (std::vector<Int32>{0, 1}));
    Set(WIRELOOM_VISIBILITY_INVERT, 1);
    EXPECT_EQ(Kept(), (std::vector<Int32>{2}));
}

TEST_F(PolygonVisibilityTest, LinkedCameraAndNoView)
{
    // A linked camera below the mesh sees polygon 0 from underneath; the others hide behind it.
    BaseObject* camera = BaseObject::Alloc(Ocamera);
    camera->SetMg(MatrixMove(Vector(0, 0, -10)));
    doc->InsertObject(camera, nullptr);
    Data().SetLink(WIRELOOM_CAMERA_LINK, camera);
    Set(WIRELOOM_FACING_SOURCE, FACING_CAMERA);
    SetDegrees(WIRELOOM_ANGLE_MIN, 0);
    SetDegrees(WIRELOOM_ANGLE_MAX, 180);
    EXPECT_EQ(Kept(), (std::vector<Int32>{0}));
    // No view while the view is the viewpoint: the test is skipped and the marks stay.
    Set(WIRELOOM_FACING_SOURCE, FACING_NONE);
    doc->FreeBaseDraws();
    EXPECT_EQ(Kept(), (std::vector<Int32>{0, 1, 2}));
}

TEST_F(PolygonVisibilityTest, ARayThatMeetsNothingSeesNothing)
{
    // Polygon 3 has no area: its rays meet nothing, which counts as not seen.
    PolygonObject* flat =
        Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}},
             {{0, 1, 2, 3}, {4, 5, 6, 7}});
    mesh = flat;
    EXPECT_EQ(Kept(), (std::vector<Int32>{0}));
    Set(WIRELOOM_VISIBILITY_INVERT, 1);
    EXPECT_EQ(Kept(), (std::vector<Int32>{1}));
    // The same with the flat polygon first: a miss is no hit on polygon 0 either.
    mesh = Mesh({{3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                {{0, 1, 2, 3}, {4, 5, 6, 7}});
    for (Int32 sample : {SAMPLE_CENTER, SAMPLE_ALL_POINTS, SAMPLE_ANY_POINT})
    {
        Set(WIRELOOM_VISIBILITY_SAMPLE, sample);
        Set(WIRELOOM_VISIBILITY_INVERT, 0);
        EXPECT_EQ(Kept(), (std::vector<Int32>{1})) << "sample " << sample;
        Set(WIRELOOM_VISIBILITY_INVERT, 1);
        EXPECT_EQ(Kept(), (std::vector<Int32>{0})) << "sample " << sample;
    }
    mesh = flat;
    Set(WIRELOOM_VISIBILITY_SAMPLE, SAMPLE_CENTER);
    // Without the collider library every ray misses.
    sdktest::SetRayColliderLibraryAvailable(false);
    EXPECT_EQ(Kept(), (std::vector<Int32>{0, 1}));
    Set(WIRELOOM_VISIBILITY_INVERT, 0);
    EXPECT_TRUE(Kept().empty());
}

} // namespace
