/*
 * Tests the SDK bitmap in four steps: loading the plugin's icon PNGs from the source tree and
 * checking their square sizes, failing on a missing or corrupt file, cloning a bitmap along with
 * its data container, and scaling into a preallocated bitmap. Every bitmap comes from Alloc and
 * goes back through Free, and the first test checks that Free nulls the caller's pointer.
 */
#include "test_support.h"

#include <fstream>

TEST(SdkBitmap, LoadsThePluginIcons)
{
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    ASSERT_NE(bitmap, nullptr);
    const Filename icons = Filename(WIRELOOM_SOURCE_DIR) + "res" + "Icons";
    struct Case
    {
        const char* name;
        Int32 size;
    };
    // Each case pairs a file under res/Icons with its expected edge length. The same bitmap is
    // reused, so each Init replaces the previous image.
    for (const Case c : {Case{"Strandcast_Icon64x.png", 64}, Case{"Strandcast_Edge_Icon64x.png", 64},
                         Case{"Strandcast_Polygon_Icon64x.png", 64},
                         Case{"Strandcast_Outline_Icon64x.png", 64}, Case{"Eyeball_Icon32x.png", 32},
                         Case{"EyeballOff_Icon32x.png", 32}, Case{"ExceededPointCount.png", 32},
                         Case{"SelfReferenceDetected.png", 32}, Case{"Randomize32.png", 32}})
    {
        // Streaming the name into each expectation labels a failure with the icon that caused it.
        EXPECT_EQ(bitmap->Init(icons + c.name), IMAGERESULT::OK) << c.name;
        EXPECT_EQ(bitmap->GetBw(), c.size) << c.name;
        EXPECT_EQ(bitmap->GetBh(), c.size) << c.name;
    }
    BaseBitmap::Free(bitmap);
    // Free takes the pointer by reference and leaves it null, so a later use of the variable
    // cannot reach the freed bitmap.
    EXPECT_EQ(bitmap, nullptr);
}

TEST(SdkBitmap, MissingOrBrokenFilesLeaveItEmpty)
{
    const std::string broken = ::testing::TempDir() + "broken.png";
    {
        std::ofstream out(broken, std::ios::binary);
        // The file opens with the PNG signature and then holds text. The loader has to reject it
        // while decoding, not only on the signature.
        out << "\x89PNG\r\n\x1a\n not really a picture";
    }
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(bitmap->Init(Filename("/nonexistent/icon.png")), IMAGERESULT::OK);
    EXPECT_EQ(bitmap->GetBw(), 0);
    // Even though the bitmap already failed once, a second failed Init must still leave width 0
    // and no pixels.
    EXPECT_NE(bitmap->Init(Filename(String(broken))), IMAGERESULT::OK);
    EXPECT_EQ(bitmap->GetBw(), 0);
    EXPECT_TRUE(bitmap->GetPixels().empty());
    BaseBitmap::Free(bitmap);
}

TEST(SdkBitmap, CloneAndScale)
{
    BaseBitmap* source = BaseBitmap::Alloc();
    ASSERT_EQ(source->Init(Filename(WIRELOOM_SOURCE_DIR) + "res" + "Icons" + "Randomize32.png"),
              IMAGERESULT::OK);
    // Id 100 in the bitmap's own data container is set so the clone can be checked for carrying
    // data as well as pixels.
    source->SetData(100, GeData(2.0));
    BaseBitmap* copy = source->GetClone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPixels(), source->GetPixels());
    EXPECT_EQ(copy->GetData(100).GetFloat(), 2.0);
    BaseBitmap* small = BaseBitmap::Alloc();
    ASSERT_EQ(small->Init(16, 16), IMAGERESULT::OK);
    source->ScaleIt(small);
    // A 16 by 16 target holds 16*16*4 = 1024 values, four per pixel, however large the source was.
    EXPECT_EQ(small->GetPixels().size(), 16u * 16u * 4u);
    // A zero width is refused with WRONGTYPE rather than producing an empty bitmap.
    EXPECT_EQ(small->Init(0, 5), IMAGERESULT::WRONGTYPE);
    BaseBitmap::Free(small);
    BaseBitmap::Free(copy);
    BaseBitmap::Free(source);
}
