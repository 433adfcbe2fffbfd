// Commands that change the generator's own values (point cap override, facing presets, link
// clears), the web page buttons, and what the command message does with other ids.
#include "commands_support.h"

#include <limits>

using namespace wireloom;
using testsupport::CaptureScene;
using testsupport::SceneState;

namespace
{

// Adds nothing to testsupport::CommandTest; it only gives these cases their own suite name.
class ValueCommandTest : public testsupport::CommandTest
{
};

// The saturated results the point cap override must give when the needed cap falls outside the
// Int32 range.
constexpr Int32 kInt32Max = std::numeric_limits<Int32>::max();
constexpr Int32 kInt32Min = std::numeric_limits<Int32>::min();

} // namespace

TEST_F(ValueCommandTest, OverridePointCap)
{
    struct Case
    {
        Int32 mode;
        Int32 required;
        Int32 cap;
    };
    // Edge doubles the required count (30000 gives 60000). Every other mode tried, including the
    // unnamed mode 9, multiplies it by four (7 gives 28). So 600000000 in Polygon would need
    // 2400000000, above kInt32Max. The Edge pair sits on each side of the limit: 1073741823
    // doubles to 2147483646, while 1073741824 would double to 2147483648.
    const Case cases[] = {
        {MODE_POLYGON, 30000, 120000},
        {MODE_EDGE, 30000, 60000},
        {MODE_OUTLINE, 7, 28},
        {9, 5, 20},
        {MODE_POLYGON, 0, 0},
        // Needs past the Int32 range give the largest cap instead of a wrapped one.
        {MODE_POLYGON, 600000000, kInt32Max},
        {MODE_EDGE, 1073741823, 2147483646},
        {MODE_EDGE, 1073741824, kInt32Max},
        {MODE_POLYGON, -600000000, kInt32Min},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + ": " + std::to_string(c.required));
        Data().SetInt32(WIRELOOM_MODE, c.mode);
        Data().SetInt32(WIRELOOM_POINTS_REQUIRED, c.required);
        // The snapshot is taken after the inputs are set, so the undo check sees only what the
        // press changed.
        const SceneState before = CaptureScene(doc);
        EXPECT_TRUE(Press(WIRELOOM_OVERRIDE_POINT_CAP));
        EXPECT_EQ(Data().GetData(WIRELOOM_POINT_CAP), GeData(c.cap));
        // The override must land as exactly one undo step holding one small change.
        ExpectOneUndoStep(before, {UNDOTYPE_CHANGE_SMALL});
        // Only mode and required count are set per case, not the cap. The cap must read 50000
        // again once the undo step is checked, so each case starts from the same cap.
        EXPECT_EQ(Data().GetInt32(WIRELOOM_POINT_CAP), 50000);
    }
}

TEST_F(ValueCommandTest, AnglePresets)
{
    struct Case
    {
        Int32 command;
        Int32 angleMode;
        Int32 firstId;
        Float first;
        Int32 secondId;
        Float second;
    };
    const Int32 MIN = WIRELOOM_ANGLE_MIN, MAX = WIRELOOM_ANGLE_MAX;
    const Int32 CENTER = WIRELOOM_ANGLE_CENTER, RANGE = WIRELOOM_ANGLE_RANGE;
    // Each preset writes one pair, chosen by the angle mode: Min and Max under ANGLE_MIN_MAX,
    // Center and Range under ANGLE_RANGE. The Range pair is the midpoint and half-width of the
    // Min/Max pair. For example, Back spans 1.5707963267948966 to 3.141592653589793, which gives
    // center 2.356194490192345 and range 0.7853981633974483.
    const Case cases[] = {
        {WIRELOOM_PRESET_ALL, ANGLE_MIN_MAX, MIN, 0.0, MAX, 3.141592653589793},
        {WIRELOOM_PRESET_ALL, ANGLE_RANGE, CENTER, 1.5707963267948966, RANGE, 1.5707963267948966},
        {WIRELOOM_PRESET_FRONT, ANGLE_MIN_MAX, MIN, 0.0, MAX, 1.5707963267948966},
        {WIRELOOM_PRESET_FRONT, ANGLE_RANGE, CENTER, 0.7853981633974483, RANGE, 0.7853981633974483},
        {WIRELOOM_PRESET_BACK, ANGLE_MIN_MAX, MIN, 1.5707963267948966, MAX, 3.141592653589793},
        {WIRELOOM_PRESET_BACK, ANGLE_RANGE, CENTER, 2.356194490192345, RANGE, 0.7853981633974483},
        {WIRELOOM_PRESET_OUTLINE, ANGLE_MIN_MAX, MIN, 1.4835298641951802, MAX, 1.6580627893946132},
        {WIRELOOM_PRESET_OUTLINE, ANGLE_RANGE, CENTER, 1.5707963267948966, RANGE, 0.08726646259971647},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.command) + " in angle mode " + std::to_string(c.angleMode));
        Data().SetInt32(WIRELOOM_ANGLE_MODE, c.angleMode);
        // A copy taken before the press, used to check the pair the preset must leave alone.
        const BaseContainer other = Data();
        const SceneState before = CaptureScene(doc);
        EXPECT_TRUE(Press(c.command));
        EXPECT_EQ(Data().GetData(c.firstId), GeData(c.first));
        EXPECT_EQ(Data().GetData(c.secondId), GeData(c.second));
        // The other pair is not touched.
        for (const Int32 id : {MIN, MAX, CENTER, RANGE})
        {
            if (id == c.firstId || id == c.secondId)
                continue;
            EXPECT_EQ(Data().GetData(id), other.GetData(id)) << id;
        }
        // Both written values share one undo step, with one small change each.
        ExpectOneUndoStep(before, {UNDOTYPE_CHANGE_SMALL, UNDOTYPE_CHANGE_SMALL});
    }

    // With angle mode 2 the Back preset still reports handled, and the step it leaves holds no
    // change.
    Data().SetInt32(WIRELOOM_ANGLE_MODE, 2);
    const SceneState before = CaptureScene(doc);
    EXPECT_TRUE(Press(WIRELOOM_PRESET_BACK));
    ExpectOneUndoStep(before, {});
}

TEST_F(ValueCommandTest, LinkClears)
{
    // The target is a child of the generator, so the check below can tell that clearing a link
    // leaves the object where it was.
    BaseObject* target = testsupport::AddObject(doc, Onull, op, "target");
    struct Case
    {
        Int32 command;
        Int32 link;
    };
    // Both camera clears empty the same WIRELOOM_CAMERA_LINK; each axis clear has its own link.
    const Case cases[] = {
        {WIRELOOM_CLEAR_CAMERA_A, WIRELOOM_CAMERA_LINK},
        {WIRELOOM_CLEAR_CAMERA_B, WIRELOOM_CAMERA_LINK},
        {WIRELOOM_CLEAR_PRIMARY_AXIS, WIRELOOM_PRIMARY_AXIS_LINK},
        {WIRELOOM_CLEAR_SECONDARY_AXIS, WIRELOOM_SECONDARY_AXIS_LINK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        // All three links are set again on each pass, because the previous case emptied one of
        // them.
        for (const Int32 link :
             {WIRELOOM_CAMERA_LINK, WIRELOOM_PRIMARY_AXIS_LINK, WIRELOOM_SECONDARY_AXIS_LINK})
            Data().SetLink(link, target);
        const SceneState before = CaptureScene(doc);
        EXPECT_TRUE(Press(c.command));
        for (const Int32 link :
             {WIRELOOM_CAMERA_LINK, WIRELOOM_PRIMARY_AXIS_LINK, WIRELOOM_SECONDARY_AXIS_LINK})
            EXPECT_EQ(Data().GetLink(link, doc), link == c.link ? nullptr : target) << link;
        EXPECT_EQ(target->GetUp(), op) << "only the link is emptied";
        ExpectOneUndoStep(before, {UNDOTYPE_CHANGE_SMALL});
        // Once the undo step has been checked, the cleared link must point at the target again.
        EXPECT_EQ(Data().GetLink(c.link, doc), target);
    }
}

TEST_F(ValueCommandTest, WebPages)
{
    const SceneState before = CaptureScene(doc);
    // Stdout is captured across both presses, so each press's printed line is checked in order.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Press(WIRELOOM_HELP));
    EXPECT_TRUE(Press(WIRELOOM_EXAMPLES));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetOpenedWebAddresses(),
              (std::vector<String>{WIRELOOM_HELP_ADDRESS, WIRELOOM_EXAMPLES_ADDRESS}));
    // The two addresses must differ; otherwise the order check above could not tell the pages
    // apart.
    EXPECT_NE(String(WIRELOOM_HELP_ADDRESS), String(WIRELOOM_EXAMPLES_ADDRESS));
    EXPECT_EQ(printed, std::string("Opening web page: ") + WIRELOOM_HELP_ADDRESS +
                           "\nOpening web page: " + WIRELOOM_EXAMPLES_ADDRESS + "\n");
    ExpectSameScene(before, CaptureScene(doc));
}

TEST_F(ValueCommandTest, OtherIdsAndMessagesChangeNothing)
{
    const SceneState before = CaptureScene(doc);
    // Value ids, 0, the randomize-seed id and plain numbers must all be answered true without
    // touching the scene.
    for (const Int32 id :
         std::initializer_list<Int32>{0, WIRELOOM_SEED, WIRELOOM_MODE, 100040, 100061, 100139, 100184, 100214,
                                      WIRELOOM_RANDOMIZE_SEED, 120010})
    {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Press(id));
        ExpectSameScene(before, CaptureScene(doc));
    }
    // The command message with no data pointer is accepted and changes nothing.
    EXPECT_TRUE(Generator().Message(op, MSG_DESCRIPTION_COMMAND, nullptr));
    ExpectSameScene(before, CaptureScene(doc));
    // Unlike Press, RunButtonCommand's result tells a plain value id from a known button. The
    // button press runs last, and nothing after it checks what it changed.
    EXPECT_FALSE(RunButtonCommand(Generator(), op, &Data(), doc, WIRELOOM_SEED));
    EXPECT_TRUE(RunButtonCommand(Generator(), op, &Data(), doc, WIRELOOM_ADD_SELECTION));
}

TEST_F(ValueCommandTest, NoCommandActsWithoutADocument)
{
    // Removing the generator leaves it outside any document while the loop runs.
    op->Remove();
    // One command of each kind, from a selection button to a polygon row clear.
    for (const Int32 id : std::initializer_list<Int32>{
             WIRELOOM_ADD_SELECTION, WIRELOOM_LOCK_VIEW, WIRELOOM_CREATE_PRIMARY_AXIS,
             WIRELOOM_OVERRIDE_POINT_CAP, WIRELOOM_HELP, PolygonRowClearId(1)})
    {
        SCOPED_TRACE(id);
        const BaseContainer data = Data();
        EXPECT_TRUE(Press(id));
        // Without a document, each press is accepted but leaves the data as it was and adds no
        // child object.
        EXPECT_TRUE(Data() == data);
        EXPECT_EQ(op->GetDown(), nullptr);
    }
    // No page was opened and no undo group was started, even for WIRELOOM_HELP and the point cap
    // override.
    EXPECT_TRUE(GetOpenedWebAddresses().empty());
    EXPECT_EQ(doc->GetUndoGroupCount(), 0);
    // Puts the generator back into the document.
    doc->InsertObject(op, nullptr);
}
