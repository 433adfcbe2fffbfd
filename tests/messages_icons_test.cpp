// The custom icon per Mode and the pictures of the picture buttons.
#include "test_support.h"

#include "Wireloom/messages/WireloomIcons.h"

using namespace wireloom;

namespace
{

// Fixture helpers over the bound generator: RequestIcon drives the custom-icon message, Registered
// reads the icon registry, and PicturePixels loads a reference picture so the shown bitmaps can be
// compared pixel by pixel.
class MessagesIconsTest : public testsupport::BoundGeneratorTest
{
protected:
    // Sends MSG_GETCUSTOMICON with icon as the slot to fill and copies back the request's filled
    // flag; the return value is the Message answer itself.
    Bool RequestIcon(IconData& icon, Bool& filled)
    {
        GetCustomIconData request;
        request.dat = &icon;
        const Bool result = Generator().Message(op, MSG_GETCUSTOMICON, &request);
        filled = request.filled;
        return result;
    }
    // True only while id is in the icon registry; the looked-up icon data is discarded.
    static Bool Registered(Int32 id)
    {
        IconData icon;
        return GetIcon(id, &icon);
    }
    // The pixels of a picture file of the bound plug-in directory.
    std::vector<UChar> PicturePixels(const char* file)
    {
        // The bitmap is freed before returning, so only the local pixel vector outlives the call.
        BaseBitmap* bitmap = BaseBitmap::Alloc();
        bitmap->Init(pluginDirectory + "res" + "Icons" + file);
        std::vector<UChar> pixels = bitmap->GetPixels();
        BaseBitmap::Free(bitmap);
        return pixels;
    }
    // Pictures of odd sizes that lack the plug-in's Mode and eyeball icon files, so requests
    // against this directory find nothing to register.
    static std::string OddPictures() { return std::string(WIRELOOM_SOURCE_DIR) + "/tests/data/pictures"; }
};

} // namespace

TEST_F(MessagesIconsTest, IconFollowsTheMode)
{
    struct Case
    {
        Int32 mode;
        Int32 iconId;
        const char* file;
    };
    // Each case pairs a Mode with the icon id it must register and the 64 by 64 picture it must
    // show.
    for (const Case c : {Case{MODE_EDGE, ICON_MODE_EDGE, "Strandcast_Edge_Icon64x.png"},
                         Case{MODE_POLYGON, ICON_MODE_POLYGON, "Strandcast_Polygon_Icon64x.png"},
                         Case{MODE_OUTLINE, ICON_MODE_OUTLINE, "Strandcast_Outline_Icon64x.png"}})
    {
        SCOPED_TRACE(c.file);
        // Clearing the registry per case makes the registration check below see only what this one
        // request did.
        FreeIconRegistry();
        Data().SetInt32(WIRELOOM_MODE, c.mode);
        IconData icon;
        Bool filled = false;
        EXPECT_TRUE(RequestIcon(icon, filled));
        EXPECT_TRUE(filled);
        ASSERT_NE(icon.bmp, nullptr);
        EXPECT_EQ(icon.bmp->GetPixels(), PicturePixels(c.file));
        EXPECT_EQ(icon.w, 64);
        EXPECT_EQ(icon.h, 64);
        EXPECT_EQ(icon.flags, ICONFLAG::COPY);
        // Only the current Mode's icon may be registered; the mode field of these cases is unused
        // and only the ids matter.
        for (const Case other :
             {Case{0, ICON_MODE_EDGE, ""}, Case{0, ICON_MODE_POLYGON, ""}, Case{0, ICON_MODE_OUTLINE, ""}})
            EXPECT_EQ(Registered(other.iconId), other.iconId == c.iconId) << other.iconId;

        // Every request also registers the two eyeball icons, and unlike the Mode icon they carry
        // no COPY flag.
        IconData eyeball;
        ASSERT_TRUE(GetIcon(ICON_EYEBALL, &eyeball));
        EXPECT_EQ(eyeball.bmp->GetPixels(), PicturePixels("Eyeball_Icon32x.png"));
        ASSERT_TRUE(GetIcon(ICON_EYEBALL_OFF, &eyeball));
        EXPECT_EQ(eyeball.bmp->GetPixels(), PicturePixels("EyeballOff_Icon32x.png"));
        EXPECT_EQ(eyeball.flags, ICONFLAG::NONE);
    }
}

TEST_F(MessagesIconsTest, ModeOutsideTheCycleStillAnswers)
{
    // A Mode outside the three known ones still gets a filled, true answer and the eyeballs, but
    // no Mode bitmap and no Mode icon registration.
    Data().SetInt32(WIRELOOM_MODE, 5);
    IconData icon;
    Bool filled = false;
    EXPECT_TRUE(RequestIcon(icon, filled));
    EXPECT_TRUE(filled);
    EXPECT_EQ(icon.bmp, nullptr) << "no Mode icon is fetched";
    EXPECT_TRUE(Registered(ICON_EYEBALL));
    EXPECT_TRUE(Registered(ICON_EYEBALL_OFF));
    for (const ModeIcon& mode : kModeIcons)
        EXPECT_FALSE(Registered(mode.iconId));
}

TEST_F(MessagesIconsTest, ModeChangedSinceTheLastBuild)
{
    // The last build ran in Edge mode and the icon was shown then.
    Generator().modeIconId = ICON_MODE_EDGE;
    IconData icon;
    Bool filled = false;
    // With modeIconId set to Edge, this first request leaves the Edge icon registered.
    RequestIcon(icon, filled);
    ASSERT_TRUE(Registered(ICON_MODE_EDGE));

    // After the Mode changes, the next request drops the previously recorded Edge registration and
    // registers Outline instead.
    Data().SetInt32(WIRELOOM_MODE, MODE_OUTLINE);
    RequestIcon(icon, filled);
    EXPECT_FALSE(Registered(ICON_MODE_EDGE)) << "the last build's registration goes";
    EXPECT_TRUE(Registered(ICON_MODE_OUTLINE));
    EXPECT_EQ(icon.bmp->GetPixels(), PicturePixels("Strandcast_Outline_Icon64x.png"));

    // Asked again: the Outline icon is registered anew and still shown.
    RequestIcon(icon, filled);
    EXPECT_TRUE(Registered(ICON_MODE_OUTLINE));
    EXPECT_EQ(icon.bmp->GetPixels(), PicturePixels("Strandcast_Outline_Icon64x.png"));
}

TEST_F(MessagesIconsTest, MissingPicturesOrRequest)
{
    // A request with no data is still answered true and registers nothing.
    EXPECT_TRUE(Generator().Message(op, MSG_GETCUSTOMICON, nullptr));
    EXPECT_FALSE(Registered(ICON_EYEBALL)) << "a request without data does nothing";

    // A plug-in directory without the icon files: the request is still answered, with nothing.
    Bind(OddPictures());
    IconData icon;
    Bool filled = false;
    // Without the icon files the request is answered and filled, but bmp stays null and neither
    // eyeball nor Mode icon is registered.
    EXPECT_TRUE(RequestIcon(icon, filled));
    EXPECT_TRUE(filled);
    EXPECT_EQ(icon.bmp, nullptr);
    EXPECT_FALSE(Registered(ICON_EYEBALL));
    EXPECT_FALSE(Registered(ICON_MODE_EDGE));

    // A default-built request, with no dat slot set here, is still answered and marked filled.
    GetCustomIconData noSlot;
    EXPECT_TRUE(Generator().Message(op, MSG_GETCUSTOMICON, &noSlot));
    EXPECT_TRUE(noSlot.filled);
}

TEST_F(MessagesIconsTest, PictureButtonSizes)
{
    struct Case
    {
        bool odd; // the test pictures of odd sizes instead of the plug-in's own
        Int32 parameter;
        Int32 width;
        Int32 height;
    };
    // The plug-in's own pictures come out at 32 or 16 pixels; odd pictures that are too large are
    // halved with integer division, so 33 by 33 gives 16 by 16 and 21 by 15 gives 10 by 7, while
    // 13 by 9 stays as it is.
    const Case cases[] = {
        {false, WIRELOOM_POINT_CAP_WARNING_ICON, 32, 32},
        {false, WIRELOOM_SELF_REFERENCE_WARNING_ICON, 16, 16},
        {false, WIRELOOM_RANDOMIZE_SEED, 16, 16},
        {true, WIRELOOM_POINT_CAP_WARNING_ICON, 13, 9},       // full size
        {true, WIRELOOM_SELF_REFERENCE_WARNING_ICON, 16, 16}, // 33 by 33 halves down
        {true, WIRELOOM_RANDOMIZE_SEED, 10, 7},               // 21 by 15
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.parameter) + (c.odd ? " odd" : ""));
        // Each case rebinds the generator to its directory before asking, since the shown size
        // depends on the source picture.
        Bind(c.odd ? OddPictures() : testsupport::PluginDirectory(25));
        DescriptionGetBitmap request(DescID(DescLevel(c.parameter), DescLevel(1)));
        EXPECT_TRUE(Generator().Message(op, MSG_DESCRIPTION_GETBITMAP, &request));
        const BaseBitmap* shown = request.GetBitmap();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetBw(), c.width);
        EXPECT_EQ(shown->GetBh(), c.height);
        // Every shown bitmap is 24 bits deep, whatever the depth of its source.
        EXPECT_EQ(shown->GetBt(), 24);
    }

    // A uniform picture keeps its colour through the scaling.
    Bind(OddPictures());
    // The 33 by 33 uniform picture is halved here, and its first pixel's four bytes must still
    // equal the picture's colour.
    DescriptionGetBitmap request{DescID(WIRELOOM_SELF_REFERENCE_WARNING_ICON)};
    Generator().Message(op, MSG_DESCRIPTION_GETBITMAP, &request);
    const std::vector<UChar>& pixels = request.GetBitmap()->GetPixels();
    EXPECT_EQ((std::vector<UChar>(pixels.begin(), pixels.begin() + 4)),
              (std::vector<UChar>{224, 62, 62, 255}));
}

TEST_F(MessagesIconsTest, BitmapRequestForOtherIdsOrWithoutData)
{
    // Ids that are not picture buttons, including 0, get a true answer with no bitmap.
    for (const Int32 parameter : {Int32(WIRELOOM_SEED), Int32(WIRELOOM_MODE), 0})
    {
        DescriptionGetBitmap request{DescID(parameter)};
        EXPECT_TRUE(Generator().Message(op, MSG_DESCRIPTION_GETBITMAP, &request));
        EXPECT_EQ(request.GetBitmap(), nullptr) << parameter;
    }
    // Missing data, and even a missing object, are still answered true.
    EXPECT_TRUE(Generator().Message(op, MSG_DESCRIPTION_GETBITMAP, nullptr));
    EXPECT_TRUE(Generator().Message(nullptr, MSG_DESCRIPTION_GETBITMAP, nullptr));
}

TEST_F(MessagesIconsTest, CommandsAndOtherMessagesGoToTheBaseHandling)
{
    // Snapshot of the container, so the comparison at the end proves the messages changed no
    // parameter.
    const BaseContainer before = Data();
    DescriptionCommand command{DescID(WIRELOOM_GROUP_MAIN)}; // an id without a command
    EXPECT_TRUE(Generator().Message(op, MSG_DESCRIPTION_COMMAND, &command));
    EXPECT_TRUE(Generator().Message(op, MSG_DESCRIPTION_COMMAND, nullptr));
    // An unknown message id also reaches the base handling and answers true.
    EXPECT_TRUE(Generator().Message(op, 12345, &command));
    EXPECT_EQ(Data(), before);
    // None of these messages may open an undo group.
    EXPECT_EQ(doc->GetUndoGroupCount(), 0);
}
