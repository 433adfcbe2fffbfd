// Services of the stand-in that the generator's interface uses: the running timer, object
// visibility modes, the bitmap-button value and the bitmap request record.
#include "test_support.h"

#include <cmath>

namespace
{

// Checks the timer, visibility-mode, bitmap-button and bitmap-request services against fixed
// expectations. The timer test drives a settable override and clears it with NaN at the end, so
// the running clock answers again afterwards. The other tests allocate their own objects and free
// them, except the second bitmap, which is left with the request.
class SdkUiServicesTest : public testsupport::SdkTest
{
};

} // namespace

TEST_F(SdkUiServicesTest, RunningTimerAsFloatAndItsOverride)
{
    const Float first = GeGetMilliSeconds();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(GeGetMilliSeconds(), first);

    struct Case
    {
        Float fixed;
        Int32 timer;
    };
    // Each case pairs an override with the integer timer it must give. 1234.75 truncates to 1234.
    // 2^31 + 5 wraps to 5. 1e300 is a double so large that it is a multiple of 2^31, so it wraps
    // to 0.
    for (const Case c : {Case{1234.75, 1234}, Case{2147483648.0 + 5.0, 5}, Case{1e300, 0}})
    {
        sdktest::SetTimerOverride(c.fixed);
        EXPECT_EQ(GeGetMilliSeconds(), c.fixed);
        EXPECT_EQ(GeGetTimer(), c.timer) << "the integer timer wraps at 2^31";
    }
    sdktest::SetTimerOverride(std::nan(""));
    EXPECT_LT(GeGetMilliSeconds(), 1e300) << "NaN turns the override off";
    // A negative override is accepted without error. The check below proves only that the huge
    // value no longer applies, not which clock answers.
    sdktest::SetTimerOverride(-1);
    EXPECT_LT(GeGetMilliSeconds(), 1e300);
}

TEST_F(SdkUiServicesTest, ObjectVisibilityModes)
{
    BaseObject* op = BaseObject::Alloc(Onull);
    // A freshly allocated object has both states undefined.
    EXPECT_EQ(op->GetEditorMode(), MODE_UNDEF);
    EXPECT_EQ(op->GetRenderMode(), MODE_UNDEF);

    op->SetRenderMode(MODE_OFF);
    EXPECT_EQ(op->GetMode(OBJECTSTATE::RENDER), MODE_OFF);
    EXPECT_EQ(op->GetEditorMode(), MODE_UNDEF) << "the states are apart";
    EXPECT_TRUE(op->SetMode(OBJECTSTATE::EDITOR, MODE_ON));
    EXPECT_EQ(op->GetEditorMode(), MODE_ON);

    // Asking for the deform state through SetMode is refused.
    EXPECT_FALSE(op->SetMode(OBJECTSTATE::DEFORM, MODE_OFF));
    // A value outside the known modes is refused, and the editor mode keeps MODE_ON from the
    // earlier call.
    EXPECT_FALSE(op->SetMode(OBJECTSTATE::EDITOR, MODE(7)));
    EXPECT_EQ(op->GetEditorMode(), MODE_ON);

    // The clone carries both states independently: render off and editor on.
    auto* copy = static_cast<BaseObject*>(op->GetClone(COPYFLAGS::NONE));
    EXPECT_EQ(copy->GetRenderMode(), MODE_OFF);
    EXPECT_EQ(copy->GetEditorMode(), MODE_ON);
    BaseObject::Free(copy);
    BaseObject::Free(op);
}

TEST_F(SdkUiServicesTest, BitmapButtonValueInAContainer)
{
    BaseObject* op = BaseObject::Alloc(Onull);
    const DescID id(DescLevel(100141), DescLevel(3));
    // GeData wraps the struct, which records the object, the description id and a dirty count of
    // 0, so the container can hold it under id 1.
    GeData value(CUSTOMDATATYPE_BITMAPBUTTON, BitmapButtonStruct(op, id, 0));
    BaseContainer bc;
    bc.SetData(1, value);
    auto* stored = static_cast<BitmapButtonStruct*>(bc.GetCustomDataType(1, CUSTOMDATATYPE_BITMAPBUTTON));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->op, op);
    EXPECT_EQ(stored->id, id);
    EXPECT_EQ(stored->ddirty, 0);
    EXPECT_EQ(bc.GetData(1), value);
    // Two values that differ only in the dirty count compare unequal, so equality looks at that
    // field too.
    EXPECT_NE(GeData(CUSTOMDATATYPE_BITMAPBUTTON, BitmapButtonStruct(op, id, 1)), value);
    // Asking for slot 1 under a different custom type gives null rather than a pointer of the
    // wrong type.
    EXPECT_EQ(bc.GetCustomDataType(1, CUSTOMDATATYPE_INEXCLUDE_LIST), nullptr);
    BaseObject::Free(op);
}

TEST_F(SdkUiServicesTest, BitmapRequestOwnsTheAnswer)
{
    DescriptionGetBitmap request(DescID(100194));
    // The first level of the description id is the one the request was built with.
    EXPECT_EQ(request.id[0].id, 100194);
    EXPECT_EQ(request.GetBitmap(), nullptr);
    BaseBitmap* first = BaseBitmap::Alloc();
    first->Init(2, 2);
    request.SetBitmap(first);
    request.SetBitmap(first); // handing the same bitmap again keeps it
    EXPECT_EQ(request.GetBitmap(), first);
    // The test never frees this second bitmap itself; the request keeps it.
    BaseBitmap* second = BaseBitmap::Alloc();
    request.SetBitmap(second); // frees the first; the sanitizer build checks both are freed
    EXPECT_EQ(request.GetBitmap(), second);
}
