// Bitmaps made at a size and depth, their scaling, and the icon registry.
#include "test_support.h"

#include <array>

namespace
{

// The registry lives outside any one bitmap, so TearDown frees it before the base tear-down; icons
// registered by one test are then gone before the next test starts.
class SdkPicturesTest : public testsupport::SdkTest
{
protected:
    void TearDown() override
    {
        FreeIconRegistry();
        SdkTest::TearDown();
    }
    // Joins the source directory, "res", "Icons" and the file name with Filename's + operator.
    static Filename Icon(const char* name) { return Filename(WIRELOOM_SOURCE_DIR) + "res" + "Icons" + name; }
};

// Pixels are stored as four bytes per pixel, row by row, at every depth. So (x, y) starts at byte
// (y * width + x) * 4. For (2, 1) in a 3-wide bitmap that is (1 * 3 + 2) * 4 = 20. There is no
// bounds check, so x and y must lie inside the bitmap.
std::array<int, 4> Pixel(const BaseBitmap* bitmap, Int32 x, Int32 y)
{
    const UChar* p =
        &bitmap->GetPixels()[(std::size_t(y) * std::size_t(bitmap->GetBw()) + std::size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// A 4 by 2 picture: two opaque reds (200, then 100), then two transparent pixels, in both rows.
BaseBitmap* HalfTransparentStrip()
{
    // Init without a depth gives 32 bits with every byte zero (see the first test), so columns 2
    // and 3 stay fully transparent. SetPixel with three channels makes the two red columns opaque.
    // The caller owns the bitmap and must Free it.
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    bitmap->Init(4, 2);
    for (Int32 y = 0; y < 2; ++y)
    {
        bitmap->SetPixel(0, y, 200, 0, 0);
        bitmap->SetPixel(1, y, 100, 0, 0);
    }
    return bitmap;
}

} // namespace

TEST_F(SdkPicturesTest, EmptyBitmapsOfASizeAndDepth)
{
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    EXPECT_EQ(bitmap->GetBt(), 0) << "an empty bitmap has no depth";
    // Until Init succeeds the bitmap has no depth.
    ASSERT_EQ(bitmap->Init(3, 2, 24), IMAGERESULT::OK);
    EXPECT_EQ(bitmap->GetBw(), 3);
    EXPECT_EQ(bitmap->GetBh(), 2);
    EXPECT_EQ(bitmap->GetBt(), 24);
    EXPECT_EQ(Pixel(bitmap, 2, 1), (std::array<int, 4>{0, 0, 0, 255})) << "24 bits are opaque";
    // Channels are clamped into 0..255: 300 becomes 255 and -4 becomes 0. At 24 bits the alpha
    // argument 9 is dropped and alpha stays 255.
    bitmap->SetPixel(1, 1, 300, -4, 7, 9);
    EXPECT_EQ(Pixel(bitmap, 1, 1), (std::array<int, 4>{255, 0, 7, 255}));
    // x = 3 is one past the width of 3, so the write is refused.
    EXPECT_FALSE(bitmap->SetPixel(3, 0, 1, 1, 1));

    // Each triple is width, height and depth: a zero width, a negative height, a width of 70000,
    // and a depth of 16 are all refused.
    for (const std::array<Int32, 3> bad :
         {std::array<Int32, 3>{0, 2, 24}, {2, -1, 32}, {70000, 2, 32}, {2, 2, 16}})
    {
        EXPECT_EQ(bitmap->Init(bad[0], bad[1], bad[2]), IMAGERESULT::WRONGTYPE);
        EXPECT_EQ(bitmap->GetBw(), 3) << "a refused size leaves the bitmap as it was";
    }
    // With no depth given, Init picks 32 bits and starts fully transparent, unlike the opaque
    // start at 24 bits.
    ASSERT_EQ(bitmap->Init(2, 2), IMAGERESULT::OK);
    EXPECT_EQ(bitmap->GetBt(), 32);
    EXPECT_EQ(Pixel(bitmap, 0, 0), (std::array<int, 4>{0, 0, 0, 0}));
    BaseBitmap::Free(bitmap);
}

TEST_F(SdkPicturesTest, ScalingSamplesIntensityAndProportions)
{
    BaseBitmap* source = HalfTransparentStrip();
    // intens scales the colour in 256ths, so 128 halves it. sample chooses averaging over
    // nearest-pixel picking.
    struct Case
    {
        const char* what;
        Int32 depth;
        Int32 intens;
        Bool sample;
        std::array<int, 4> left;  // dest pixel (0, 0)
        std::array<int, 4> right; // dest pixel (1, 0)
    };
    // Each dest pixel covers two source columns. Averaged, the left one is (200 + 100) / 2 = 150,
    // and at half intensity 150 * 128 / 256 = 75. Nearest picks column 0, so 200. The right pixel
    // covers only transparent columns: it stays alpha 0 at 32 bits, and is black and opaque at 24
    // bits. Intensity 999 gives the same as 256.
    const Case cases[] = {
        {"averaged, keeps alpha", 32, 256, true, {150, 0, 0, 255}, {0, 0, 0, 0}},
        {"averaged over black", 24, 256, true, {150, 0, 0, 255}, {0, 0, 0, 255}},
        {"nearest", 32, 256, false, {200, 0, 0, 255}, {0, 0, 0, 0}},
        {"half intensity", 24, 128, true, {75, 0, 0, 255}, {0, 0, 0, 255}},
        {"intensity clamped", 32, 999, false, {200, 0, 0, 255}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BaseBitmap* dest = BaseBitmap::Alloc();
        ASSERT_EQ(dest->Init(2, 1, c.depth), IMAGERESULT::OK);
        // The last argument true stretches to the destination's size. False keeps the proportions,
        // as the 4 by 4 case below shows.
        source->ScaleIt(dest, c.intens, c.sample, true);
        EXPECT_EQ(Pixel(dest, 0, 0), c.left);
        EXPECT_EQ(Pixel(dest, 1, 0), c.right);
        BaseBitmap::Free(dest);
    }

    // Half-covered pixels: colour from the opaque part only, alpha from the coverage.
    BaseBitmap* one = BaseBitmap::Alloc();
    one->Init(1, 1, 32);
    BaseBitmap* strip = BaseBitmap::Alloc();
    strip->Init(2, 1);
    strip->SetPixel(0, 0, 200, 0, 0);
    // The strip's column 1 is still all zero, so the average takes colour 200 only from column 0
    // rather than 100. Alpha is 255 * 1 / 2, rounded down to 127.
    strip->ScaleIt(one, 256, true, true);
    EXPECT_EQ(Pixel(one, 0, 0), (std::array<int, 4>{200, 0, 0, 127}));

    // Proportional: the 4 by 2 strip fills the middle rows of a 4 by 4 picture and no more.
    BaseBitmap* square = BaseBitmap::Alloc();
    square->Init(4, 4);
    // The widths match, so the scale is 1 and the two source rows land on rows 1 and 2. Rows 0 and
    // 3 are not written and keep alpha 0. Sampling is nearest, so column 0 gives 200.
    source->ScaleIt(square, 256, false, false);
    EXPECT_EQ(Pixel(square, 0, 0)[3], 0);
    EXPECT_EQ(Pixel(square, 0, 1), (std::array<int, 4>{200, 0, 0, 255}));
    EXPECT_EQ(Pixel(square, 0, 2), (std::array<int, 4>{200, 0, 0, 255}));
    EXPECT_EQ(Pixel(square, 0, 3)[3], 0);

    // Nothing happens with an empty bitmap on either side or onto itself.
    BaseBitmap* empty = BaseBitmap::Alloc();
    // An empty source, an empty destination and scaling onto itself each return without writing.
    // Row 1 of the square keeps its red and the empty bitmap stays at width 0.
    empty->ScaleIt(square, 256, true, true);
    source->ScaleIt(empty, 256, true, true);
    source->ScaleIt(source, 256, true, true);
    EXPECT_EQ(Pixel(square, 0, 1), (std::array<int, 4>{200, 0, 0, 255}));
    EXPECT_EQ(empty->GetBw(), 0);
    for (BaseBitmap* b : {one, strip, square, empty, source})
        BaseBitmap::Free(b);
}

TEST_F(SdkPicturesTest, IconRegistryKeepsItsOwnCopies)
{
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    ASSERT_EQ(bitmap->Init(Icon("Strandcast_Edge_Icon64x.png")), IMAGERESULT::OK);
    // With the full bitmap and ICONFLAG::COPY, the registry keeps its own pixels, which the check
    // after Free relies on.
    ASSERT_TRUE(RegisterIcon(1, bitmap, 0, 0, bitmap->GetBw(), bitmap->GetBh(), ICONFLAG::COPY));
    // Width and height are left out here. The expected 56 and 48 are the 64-pixel sides minus the
    // offsets 8 and 16.
    ASSERT_TRUE(RegisterIcon(2, bitmap, 8, 16));
    // The pixels are saved before Free so that the registered copy can be compared afterwards.
    const std::vector<UChar> pixels = bitmap->GetPixels();
    BaseBitmap::Free(bitmap);

    IconData icon;
    ASSERT_TRUE(GetIcon(1, &icon));
    ASSERT_NE(icon.bmp, nullptr);
    EXPECT_EQ(icon.bmp->GetPixels(), pixels) << "still there after the caller freed its bitmap";
    EXPECT_EQ(icon.flags, ICONFLAG::COPY);
    ASSERT_TRUE(GetIcon(2, &icon));
    EXPECT_EQ((std::array<Int32, 4>{icon.x, icon.y, icon.w, icon.h}), (std::array<Int32, 4>{8, 16, 56, 48}))
        << "-1 reaches to the edge";

    // From a file; a second registration replaces the first.
    ASSERT_TRUE(RegisterIcon(1, Icon("Eyeball_Icon32x.png")));
    ASSERT_TRUE(GetIcon(1, &icon));
    EXPECT_EQ(icon.bmp->GetBw(), 32);
    EXPECT_EQ(icon.w, 32);

    ASSERT_TRUE(UnregisterIcon(1));
    // A second Unregister of the same id fails, because the first one removed it.
    EXPECT_FALSE(UnregisterIcon(1));
    IconData untouched;
    // A lookup that fails leaves the output untouched, so bmp keeps its nullptr.
    EXPECT_FALSE(GetIcon(1, &untouched));
    EXPECT_EQ(untouched.bmp, nullptr);
    // A null output makes GetIcon fail, even though id 2 is still registered.
    EXPECT_FALSE(GetIcon(2, nullptr));
}

TEST_F(SdkPicturesTest, IconRegistryRefusesWhatIsNoPicture)
{
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    // A bitmap that was never initialised has no pixels and is refused.
    EXPECT_FALSE(RegisterIcon(3, bitmap)) << "empty";
    bitmap->Init(8, 8);
    struct Region
    {
        Int32 x, y, w, h;
    };
    // Against the 8 by 8 bitmap: a negative x, a width of 9, x 4 plus width 5 reaching 9, a zero
    // width, and -2 are all refused, since only -1 means "to the edge". So are x 9 with both sizes
    // -1, and x plus w summing past the Int32 range.
    for (const Region r : {Region{-1, 0, 4, 4}, Region{0, 0, 9, 8}, Region{4, 4, 5, 1}, Region{0, 0, 0, 8},
                           Region{0, 0, -2, 8}, Region{9, 0, -1, -1}, Region{0x7fffffff, 0, 0x7fffffff, 1}})
        EXPECT_FALSE(RegisterIcon(3, bitmap, r.x, r.y, r.w, r.h))
            << r.x << " " << r.y << " " << r.w << " " << r.h;
    EXPECT_FALSE(RegisterIcon(3, nullptr));
    // A file that cannot be loaded is refused just like a bad bitmap.
    EXPECT_FALSE(RegisterIcon(3, Filename("/nonexistent/icon.png")));
    IconData icon;
    // None of the refusals above left anything under id 3.
    EXPECT_FALSE(GetIcon(3, &icon));

    // A refused registration keeps the earlier one.
    ASSERT_TRUE(RegisterIcon(3, bitmap));
    // The failed load does not disturb id 3's earlier registration, so GetIcon still finds it.
    EXPECT_FALSE(RegisterIcon(3, Filename("/nonexistent/icon.png")));
    EXPECT_TRUE(GetIcon(3, &icon));
    BaseBitmap::Free(bitmap);
}
