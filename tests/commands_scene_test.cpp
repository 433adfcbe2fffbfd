// The commands that add objects and tags: Lock View, camera Create, the axis nulls and Hide
// Sources, each with its undo step.
#include "commands_support.h"

#include "Wireloom/messages/WireloomIcons.h"

using namespace wireloom;
using testsupport::CaptureScene;
using testsupport::SceneState;

namespace
{

// Tests press a button with Press and compare the scene with a CaptureScene snapshot through
// ExpectOneUndoStep, given the undo records the press should leave in one step.
class SceneCommandTest : public testsupport::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The generator away from the origin, so that local and global matrices differ.
        op->SetMg(MatrixMove(Vector(100.0, -20.0, 5.0)) * MatrixRotY(0.5));
    }

    BaseObject* LinkedCamera() { return static_cast<BaseObject*>(Data().GetLink(WIRELOOM_CAMERA_LINK, doc)); }

    // Compares the offset and the three axes each by the length of their difference, below 1e-9,
    // so rounding from matrix products does not fail the check.
    static void ExpectNear(const Matrix& actual, const Matrix& expected)
    {
        const Vector pairs[4][2] = {{actual.off, expected.off},
                                    {actual.v1, expected.v1},
                                    {actual.v2, expected.v2},
                                    {actual.v3, expected.v3}};
        for (const auto& pair : pairs)
            EXPECT_LT((pair[0] - pair[1]).GetLength(), 1e-9)
                << testsupport::DescribeVector(pair[0]) << " vs " << testsupport::DescribeVector(pair[1]);
    }

    // Checks what the commands give a camera they make: type, the name Wireloom, parameter 1007 as
    // Int32 0, and a colour record with use-colour 2, a fixed colour and xray off.
    static void ExpectWireloomCamera(BaseObject* camera)
    {
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetType(), Ocamera);
        EXPECT_EQ(camera->GetName(), "Wireloom");
        const GeData* projection = camera->GetDataInstance()->GetDataPointer(1007);
        ASSERT_NE(projection, nullptr);
        EXPECT_EQ(*projection, GeData(Int32(0)));
        ObjectColorProperties colour;
        camera->GetColorProperties(&colour);
        EXPECT_EQ(colour.usecolor, 2);
        EXPECT_EQ(colour.color, Vector(0.13725490196078433, 0.7568627450980392, 0.6313725490196078));
        EXPECT_FALSE(colour.xray);
    }

    // The view is moved and turned about X and Y; a camera placed by that matrix locally under the
    // moved op would not match it.
    const Matrix viewMatrix = MatrixMove(Vector(0.0, 300.0, -900.0)) * MatrixRotX(0.3) * MatrixRotY(-0.2);
    // Undo records of Camera Create making a camera: the new object, then a small change.
    const std::vector<UNDOTYPE> kNewCameraRecords{UNDOTYPE_NEWOBJ, UNDOTYPE_CHANGE_SMALL};
};

} // namespace

TEST_F(SceneCommandTest, LockViewPutsALinkedCameraAtTheView)
{
    AddView(viewMatrix);
    testsupport::AddObject(doc, Onull, op, "child");
    const SceneState before = CaptureScene(doc);
    // Lock View links the camera and sets Facing Source to camera; the records show a small change
    // before and after the new camera, all in one undo step.
    EXPECT_TRUE(Press(WIRELOOM_LOCK_VIEW));

    BaseObject* camera = op->GetDown();
    ExpectWireloomCamera(camera);
    EXPECT_EQ(camera->GetNext()->GetName(), "child") << "the generator's first child";
    EXPECT_EQ(LinkedCamera(), camera);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_FACING_SOURCE), FACING_CAMERA);
    // The camera's global matrix matches the view although op is moved and rotated.
    ExpectNear(camera->GetMg(), viewMatrix);
    ExpectOneUndoStep(before, {UNDOTYPE_CHANGE_SMALL, UNDOTYPE_NEWOBJ, UNDOTYPE_CHANGE_SMALL});
}

TEST_F(SceneCommandTest, LockViewTwiceMakesTwoCameras)
{
    AddView(viewMatrix);
    EXPECT_TRUE(Press(WIRELOOM_LOCK_VIEW));
    BaseObject* first = op->GetDown();
    // The second press makes another camera ahead of the first and moves the link to it; each
    // press is its own undo group.
    EXPECT_TRUE(Press(WIRELOOM_LOCK_VIEW));
    BaseObject* second = op->GetDown();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->GetNext(), first);
    ExpectWireloomCamera(second);
    EXPECT_EQ(LinkedCamera(), second);
    EXPECT_EQ(doc->GetUndoGroupCount(), 2);
}

TEST_F(SceneCommandTest, LockViewWithoutAView)
{
    const SceneState before = CaptureScene(doc);
    // Without a view the camera is still made and linked, with the same three undo records.
    EXPECT_TRUE(Press(WIRELOOM_LOCK_VIEW));
    BaseObject* camera = op->GetDown();
    ExpectWireloomCamera(camera);
    EXPECT_EQ(LinkedCamera(), camera);
    EXPECT_EQ(camera->GetMl(), Matrix()) << "left as allocated";
    ExpectOneUndoStep(before, {UNDOTYPE_CHANGE_SMALL, UNDOTYPE_NEWOBJ, UNDOTYPE_CHANGE_SMALL});
}

TEST_F(SceneCommandTest, LockViewWithoutMemoryStillTakesTheCamera)
{
    AddView(viewMatrix);
    // The one camera allocation fails: Facing Source is still set to camera and the link stays
    // empty, so the undo step holds just that small change.
    sdktest::FailNodeAllocations(Ocamera, 1);
    const SceneState before = CaptureScene(doc);
    EXPECT_TRUE(Press(WIRELOOM_LOCK_VIEW));
    EXPECT_EQ(op->GetDown(), nullptr);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_FACING_SOURCE), FACING_CAMERA);
    EXPECT_EQ(LinkedCamera(), nullptr);
    ExpectOneUndoStep(before, {UNDOTYPE_CHANGE_SMALL});
}

TEST_F(SceneCommandTest, CameraCreateMovesTheGeneratorsOwnCamera)
{
    // The linked camera deep below the generator is moved; nothing is made.
    AddView(viewMatrix);
    BaseObject* holder = testsupport::AddObject(doc, Onull, op, "holder");
    BaseObject* camera = testsupport::AddObject(doc, Ocamera, holder, "mine");
    camera->SetMg(MatrixMove(Vector(1.0, 2.0, 3.0)));
    Data().SetLink(WIRELOOM_CAMERA_LINK, camera);
    const SceneState before = CaptureScene(doc);

    // With a camera of op's own linked, even two levels down under holder, the press moves it to
    // the view and leaves Facing Source at FACING_NONE; the undo step has a single change record.
    EXPECT_TRUE(Press(WIRELOOM_CAMERA_CREATE));
    EXPECT_EQ(op->GetDown(), holder);
    EXPECT_EQ(camera->GetName(), "mine");
    ExpectNear(camera->GetMg(), viewMatrix);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_FACING_SOURCE), FACING_NONE);
    ExpectOneUndoStep(before, {UNDOTYPE_CHANGE});
    // Read after ExpectOneUndoStep, the camera is back at (1, 2, 3), so the helper leaves the
    // press undone.
    ExpectNear(camera->GetMg(), MatrixMove(Vector(1.0, 2.0, 3.0)));
}

TEST_F(SceneCommandTest, CameraCreateMakesANewCameraOtherwise)
{
    AddView(viewMatrix);
    BaseObject* elsewhere = testsupport::AddObject(doc, Ocamera, nullptr, "elsewhere");
    struct Case
    {
        const char* what;
        BaseObject* linked;
    };
    // A link to nothing or to a camera outside op both make a new camera first under op and relink
    // to it; the other camera is neither moved nor re-parented.
    const Case cases[] = {{"nothing linked", nullptr}, {"a camera elsewhere in the scene", elsewhere}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Data().SetLink(WIRELOOM_CAMERA_LINK, c.linked);
        const SceneState before = CaptureScene(doc);
        EXPECT_TRUE(Press(WIRELOOM_CAMERA_CREATE));
        BaseObject* camera = op->GetDown();
        ExpectWireloomCamera(camera);
        EXPECT_EQ(LinkedCamera(), camera);
        ExpectNear(camera->GetMg(), viewMatrix);
        EXPECT_EQ(elsewhere->GetUp(), nullptr);
        EXPECT_EQ(elsewhere->GetMl(), Matrix()) << "the other camera is left where it is";
        EXPECT_EQ(Data().GetInt32(WIRELOOM_FACING_SOURCE), FACING_NONE);
        ExpectOneUndoStep(before, kNewCameraRecords);
    }
}

TEST_F(SceneCommandTest, CameraCreateWithoutAViewOrMemory)
{
    // Without a view the generator's own camera keeps its place, in an undo step of its own.
    BaseObject* camera = testsupport::AddObject(doc, Ocamera, op, "mine");
    camera->SetMl(MatrixMove(Vector(4.0, 5.0, 6.0)));
    Data().SetLink(WIRELOOM_CAMERA_LINK, camera);
    SceneState before = CaptureScene(doc);
    // Without a view the linked camera keeps its local offset, yet the press still records a
    // change.
    EXPECT_TRUE(Press(WIRELOOM_CAMERA_CREATE));
    EXPECT_EQ(camera->GetMl().off, Vector(4.0, 5.0, 6.0));
    ExpectOneUndoStep(before, {UNDOTYPE_CHANGE});

    // A new camera without a view stays as allocated.
    Data().SetLink(WIRELOOM_CAMERA_LINK, nullptr);
    before = CaptureScene(doc);
    // With the link cleared and still no view, a new camera is made at the identity matrix.
    EXPECT_TRUE(Press(WIRELOOM_CAMERA_CREATE));
    ExpectWireloomCamera(op->GetDown());
    EXPECT_EQ(op->GetDown()->GetMl(), Matrix());
    ExpectOneUndoStep(before, kNewCameraRecords);

    sdktest::FailNodeAllocations(Ocamera, 1);
    before = CaptureScene(doc);
    // op's first child is the mine camera again, so the previous press's camera is gone and the
    // failing allocation added none; the undo step has no records.
    EXPECT_TRUE(Press(WIRELOOM_CAMERA_CREATE));
    EXPECT_EQ(op->GetDown(), camera);
    ExpectOneUndoStep(before, {});
}

TEST_F(SceneCommandTest, AxisNulls)
{
    struct Case
    {
        Int32 command;
        const char* name;
        Int32 link;
    };
    const Case cases[] = {
        {WIRELOOM_CREATE_PRIMARY_AXIS, "Primary (Z+)", WIRELOOM_PRIMARY_AXIS_LINK},
        {WIRELOOM_CREATE_SECONDARY_AXIS, "Secondary (Z+)", WIRELOOM_SECONDARY_AXIS_LINK},
    };
    testsupport::AddObject(doc, Onull, op, "child");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fold bit is cleared before each press so the check below shows the press sets it.
        op->ChangeNBit(NBIT::OM1_FOLD, NBITCONTROL::CLEAR);
        const SceneState before = CaptureScene(doc);
        EXPECT_TRUE(Press(c.command));
        BaseObject* axis = op->GetDown();
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->GetType(), Onull);
        EXPECT_EQ(axis->GetName(), c.name);
        EXPECT_EQ(Data().GetLink(c.link, doc), axis);
        EXPECT_TRUE(op->GetNBit(NBIT::OM1_FOLD)) << "shown unfolded";
        // The local matrix is a quarter turn, -π/2, about X, whatever op's global matrix.
        ExpectNear(axis->GetMl(), MatrixRotX(-1.5707963267948966));
        const BaseContainer& settings = *axis->GetDataInstance();
        // The null's settings 1000 to 1003 and its colour record are compared with fixed values.
        EXPECT_EQ(settings.GetData(1000), GeData(Int32(5)));
        EXPECT_EQ(settings.GetData(1001), GeData(10.0));
        EXPECT_EQ(settings.GetData(1002), GeData(2.0));
        EXPECT_EQ(settings.GetData(1003), GeData(Int32(3)));
        ObjectColorProperties colour;
        axis->GetColorProperties(&colour);
        EXPECT_EQ(colour.usecolor, 2);
        EXPECT_EQ(colour.color, Vector(0.07, 1.0, 0.611));
        EXPECT_FALSE(colour.xray);
        // Each axis press leaves the same three records as Lock View: small change, new object,
        // small change.
        ExpectOneUndoStep(before, {UNDOTYPE_CHANGE_SMALL, UNDOTYPE_NEWOBJ, UNDOTYPE_CHANGE_SMALL});
    }
    // With the null allocation failing, the scene compares equal to its snapshot, so nothing
    // half-made is left.
    sdktest::FailNodeAllocations(Onull, 1);
    const SceneState before = CaptureScene(doc);
    EXPECT_TRUE(Press(WIRELOOM_CREATE_PRIMARY_AXIS));
    testsupport::CommandTest::ExpectSameScene(before, CaptureScene(doc));
}

TEST_F(SceneCommandTest, HideSourcesTagsTheUsedSourcesOfTheList)
{
    Data().SetInt32(WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS);
    BaseObject* a = AddMesh("a");
    BaseObject* off = AddMesh("off");
    off->SetDeformMode(false);
    BaseObject* unused = AddMesh("unused");
    BaseObject* gone = AddMesh("gone");
    BaseObject* d = testsupport::AddObject(doc, Onull, nullptr, "d");
    const Int32 USE = SOURCE_ENTRY_USE;
    // Only a and d are tagged: off is disabled, op is the generator itself, unused lacks the use
    // flag, and gone is freed before the press; d is a null, so a tagged source need not be a
    // mesh.
    Data().SetData(WIRELOOM_SOURCE_OBJECTS, testsupport::ObjectsList({{a, USE | SOURCE_ENTRY_EYEBALL},
                                                                      {off, USE},
                                                                      {op, USE},
                                                                      {unused, SOURCE_ENTRY_EYEBALL},
                                                                      {gone, USE},
                                                                      {d, USE}}));
    BaseObject::Free(gone);
    const SceneState before = CaptureScene(doc);
    EXPECT_TRUE(Press(WIRELOOM_HIDE_SOURCES));

    for (BaseObject* untouched : {off, unused, op})
        EXPECT_EQ(untouched->GetFirstTag(), nullptr) << untouched->GetName().GetStdString();
    for (BaseObject* source : {a, d})
    {
        SCOPED_TRACE(source->GetName().GetStdString());
        BaseTag* display = source->GetFirstTag();
        ASSERT_NE(display, nullptr);
        BaseTag* render = display->GetNext();
        ASSERT_NE(render, nullptr);
        EXPECT_EQ(render->GetNext(), nullptr);
        // Tag types and parameter ids are compared as raw numbers; the first tag must have 1007 on
        // and 1000 as 6, the second must hold each listed id as false.
        EXPECT_EQ(display->GetType(), 5613) << "inserted second, so first";
        EXPECT_EQ(render->GetType(), 5637);
        const BaseContainer& shown = *display->GetDataInstance();
        EXPECT_TRUE(shown.GetBool(1007));
        EXPECT_EQ(shown.GetData(1000), GeData(Int32(6)));
        const BaseContainer& rendered = *render->GetDataInstance();
        for (const Int32 id : {1000, 1001, 1002, 1003, 1017, 1127})
        {
            ASSERT_TRUE(rendered.HasData(id)) << id;
            EXPECT_FALSE(rendered.GetBool(id, true)) << id;
        }
    }
    const UNDOTYPE C = UNDOTYPE_CHANGE, N = UNDOTYPE_NEWOBJ;
    // Per tagged source: a change record, then one new-object record per tag.
    ExpectOneUndoStep(before, {C, N, N, C, N, N});

    // Every press adds two more tags; existing ones are not looked for.
    EXPECT_TRUE(Press(WIRELOOM_HIDE_SOURCES));
    EXPECT_TRUE(Press(WIRELOOM_HIDE_SOURCES));
    Int32 tags = 0;
    for (BaseTag* tag = a->GetFirstTag(); tag; tag = tag->GetNext())
        ++tags;
    EXPECT_EQ(tags, 4);
}

TEST_F(SceneCommandTest, HideSourcesNeedsTheObjectsList)
{
    // Without Source mode set to Geo Objects the list is not read: the child in it gets no tag and
    // the press leaves an empty undo step.
    BaseObject* child = AddMesh("child", op);
    Data().SetData(WIRELOOM_SOURCE_OBJECTS, testsupport::ObjectsList({{child, SOURCE_ENTRY_USE}}));
    const SceneState before = CaptureScene(doc);
    EXPECT_TRUE(Press(WIRELOOM_HIDE_SOURCES));
    EXPECT_EQ(child->GetFirstTag(), nullptr) << "Source Geo is Children";
    ExpectOneUndoStep(before, {});
}

TEST_F(SceneCommandTest, HideSourcesSkipsASourceWhoseTagsCannotBeMade)
{
    // The first tag is freed when the second cannot be made (the sanitizer build checks the leak).
    Data().SetInt32(WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS);
    BaseObject* first = AddMesh("first");
    BaseObject* second = AddMesh("second");
    Data().SetData(WIRELOOM_SOURCE_OBJECTS,
                   testsupport::ObjectsList({{first, SOURCE_ENTRY_USE}, {second, SOURCE_ENTRY_USE}}));
    // One allocation of each listed tag type is made to fail in turn and falls on first, which
    // ends with no tag and no undo record, while second gets both tags with its change and two
    // new-object records.
    for (const Int32 failing : {5637, 5613})
    {
        SCOPED_TRACE(failing);
        sdktest::FailNodeAllocations(failing, 1);
        const SceneState before = CaptureScene(doc);
        EXPECT_TRUE(Press(WIRELOOM_HIDE_SOURCES));
        EXPECT_EQ(first->GetFirstTag(), nullptr);
        ASSERT_NE(second->GetFirstTag(), nullptr);
        EXPECT_NE(second->GetFirstTag()->GetNext(), nullptr);
        ExpectOneUndoStep(before, {UNDOTYPE_CHANGE, UNDOTYPE_NEWOBJ, UNDOTYPE_NEWOBJ});
    }
}
