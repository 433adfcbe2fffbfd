// Facing windows (Min/Max, Range with its wrap, clip and second window) and viewpoints.
#include "test_support.h"

#include "Wireloom/extraction/WireloomFacing.h"

#include <cmath>
#include <limits>

using namespace wireloom;

namespace
{

// Used in the window table as a centre that cannot be worked out, as at frame rate 0.
constexpr Float NaN = std::numeric_limits<Float>::quiet_NaN();
// Converts degrees to radians, the unit RangeCentre takes its rate and offset in; the centre it
// writes back is in degrees.
constexpr Float RAD = 1.0 / DEGREES_PER_RADIAN;

// The wrap as the host's loops do it, as the reference for the remainder form.
Float LoopWrap(Float c)
{
    // Values above 180 drop in steps of 180 into (0, 180], so 360 ends at 180 rather than 0.
    while (c - 180.0 > 0.0)
        c -= 180.0;
    while (c + 180.0 < 0.0)
        c += 180.0;
    // Negatives have been raised into [-180, 0), and this lift maps them onto [0, 180): -180 gives
    // 0, -190 gives -10 and then 170.
    if (c < 0.0)
        c += 180.0;
    return c;
}

// One RangeWindow row: centre and half-width in degrees, then the expected low, high, from and to,
// in member order.
struct WindowCase
{
    const char* name;
    Float centre;
    Float half;
    FacingWindow expected;
};

} // namespace

TEST(FacingWindowTest, MinMaxSwapsReversedLimits)
{
    const FacingWindow w = MinMaxWindow(90.0, 0.0);
    EXPECT_EQ(w.low, 0.0);
    EXPECT_EQ(w.high, 90.0);
    EXPECT_FALSE(w.Outside(45.0));
    EXPECT_TRUE(w.Outside(90.5));
    EXPECT_FALSE(w.Outside(NaN)); // an angle that cannot be worked out keeps its mark
}

TEST(FacingWindowTest, RangeCasesClipAndSplit)
{
    // Worked: centre 10 with half 20 spans -10 to 30, so the main window is clipped to [0, 30] and
    // the 10 degrees below 0 return as [170, 180]; 90 ± 100 covers all of [0, 180] and leaves no
    // second window.
    const WindowCase cases[] = {
        // Polygon mode halves the range: angle 10, range 40.
        {"low below 0", 10.0, 20.0, {0.0, 30.0, 170.0, 180.0}},
        {"high above 180", 170.0, 20.0, {150.0, 180.0, 0.0, 10.0}},
        {"both ends out", 90.0, 100.0, {0.0, 180.0, 0.0, 0.0}},
        {"inside", 90.0, 20.0, {70.0, 110.0, 0.0, 0.0}},
        // Edge mode takes the whole range: angle 10, range 40.
        {"edge low below 0", 10.0, 40.0, {0.0, 50.0, 150.0, 180.0}},
        {"centre 360 wraps to 180", 360.0, 10.0, {170.0, 180.0, 0.0, 10.0}},
        {"centre -180 wraps to 0", -180.0, 10.0, {0.0, 10.0, 170.0, 180.0}},
        {"frame rate 0: whole window", NaN, 10.0, {0.0, 180.0, 0.0, 0.0}},
        {"infinite centre: whole window",
         std::numeric_limits<Float>::infinity(),
         10.0,
         {0.0, 180.0, 0.0, 0.0}},
    };
    for (const WindowCase& c : cases)
    {
        const FacingWindow w = RangeWindow(c.centre, c.half);
        EXPECT_DOUBLE_EQ(w.low, c.expected.low) << c.name;
        EXPECT_DOUBLE_EQ(w.high, c.expected.high) << c.name;
        EXPECT_DOUBLE_EQ(w.from, c.expected.from) << c.name;
        EXPECT_DOUBLE_EQ(w.to, c.expected.to) << c.name;
    }
}

TEST(FacingWindowTest, SecondWindowCountsOnlyWhenItExists)
{
    const FacingWindow split = RangeWindow(10.0, 20.0);
    // 175 falls in the second window [170, 180]; 100 is in neither window.
    EXPECT_FALSE(split.Outside(175.0));
    EXPECT_TRUE(split.Outside(100.0));
    // [0, 0] is no window: 0 passes only through the main window.
    const FacingWindow inside = RangeWindow(90.0, 20.0);
    EXPECT_TRUE(inside.Outside(0.0));
}

TEST(FacingWindowTest, RemainderWrapEqualsTheLoops)
{
    // Boundaries and tiny values must match the loops exactly; -1e-300 plus 180 rounds to 180, so
    // both forms must give 180 there.
    const Float centres[] = {0.0,    180.0,  180.5, 181.0,       360.0,     540.0,       -0.5,   -180.0,
                             -190.0, -360.0, 1e6,   -1e6 + 0.25, 12345.678, -98765.4321, 1e-300, -1e-300};
    for (Float c : centres)
        EXPECT_EQ(WrapRangeCentre(c), LoopWrap(c)) << c;
    // Far beyond what the loops could finish.
    const Float huge = WrapRangeCentre(1e300);
    EXPECT_GE(huge, 0.0);
    EXPECT_LE(huge, 180.0);
}

class FacingDocumentTest : public testsupport::SceneTest
{
};

TEST_F(FacingDocumentTest, RangeCentreFollowsTimeAndRate)
{
    doc->SetFps(25);
    doc->SetTime(BaseTime(2.0));
    Float centre = 0.0;
    // At 2 s with rate 10 and offset 30, the centre is 2 × 10 + 30 = 50.
    ASSERT_TRUE(RangeCentre(doc, 10.0 * RAD, 30.0 * RAD, &centre));
    EXPECT_NEAR(centre, 2.0 * 10.0 + 30.0, 1e-9);

    doc->SetFps(0);
    // At frame rate 0 the call still succeeds, but the centre is not finite, and RangeWindow turns
    // it into the whole window.
    ASSERT_TRUE(RangeCentre(doc, 10.0 * RAD, 30.0 * RAD, &centre));
    EXPECT_FALSE(std::isfinite(centre));
    const FacingWindow w = RangeWindow(centre, 5.0);
    EXPECT_EQ(w.low, 0.0);
    EXPECT_EQ(w.high, 180.0);

    // With the general settings emptied, the call fails and leaves the output untouched.
    doc->SetData(DOCUMENTSETTINGS::GENERAL, BaseContainer());
    centre = -1.0;
    EXPECT_FALSE(RangeCentre(doc, 10.0 * RAD, 30.0 * RAD, &centre));
    EXPECT_EQ(centre, -1.0);
}

TEST_F(FacingDocumentTest, ViewpointsAndTheMissingView)
{
    BaseContainer data;
    Vector e(7.0, 7.0, 7.0);
    // Without any view, VIEW and LINK_OR_VIEW fail and keep e as it was, while ORIGIN gives the
    // zero vector.
    EXPECT_FALSE(ResolveViewpoint(ViewpointSource::VIEW, data, doc, &e));
    EXPECT_FALSE(ResolveViewpoint(ViewpointSource::LINK_OR_VIEW, data, doc, &e));
    EXPECT_EQ(e, Vector(7.0, 7.0, 7.0));
    EXPECT_TRUE(ResolveViewpoint(ViewpointSource::ORIGIN, data, doc, &e));
    EXPECT_EQ(e, Vector());

    BaseDraw* view = BaseDraw::Alloc();
    view->SetMg(MatrixMove(Vector(0.0, 0.0, -50.0)));
    doc->InsertBaseDraw(view);
    EXPECT_TRUE(ResolveViewpoint(ViewpointSource::VIEW, data, doc, &e));
    EXPECT_EQ(e, Vector(0.0, 0.0, -50.0));

    BaseObject* camera = Add(Ocamera);
    camera->SetMg(MatrixMove(Vector(3.0, 4.0, 5.0)));
    data.SetLink(WIRELOOM_CAMERA_LINK, camera);
    // A linked camera wins for LINK_OR_VIEW, while VIEW keeps reporting the view's position.
    EXPECT_TRUE(ResolveViewpoint(ViewpointSource::LINK_OR_VIEW, data, doc, &e));
    EXPECT_EQ(e, Vector(3.0, 4.0, 5.0));
    EXPECT_TRUE(ResolveViewpoint(ViewpointSource::VIEW, data, doc, &e));
    EXPECT_EQ(e, Vector(0.0, 0.0, -50.0));
}
