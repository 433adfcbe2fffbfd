// The Objects list's eyeball column mirrored onto the listed objects' visibility.
#include "test_support.h"

#include "Wireloom/messages/WireloomIcons.h"

#include <utility>
#include <vector>

using namespace wireloom;

namespace
{

// Four null objects a to d are inserted into the document, and the list holds only a, b and c with
// both USE and EYEBALL set; d stays unlisted until a test adds it.
class MessagesSyncTest : public testsupport::GeneratorTest
{
protected:
    void SetUp() override
    {
        GeneratorTest::SetUp();
        for (const char* name : {"a", "b", "c", "d"})
        {
            BaseObject* object = BaseObject::Alloc(Onull);
            object->SetName(name);
            doc->InsertObject(object, nullptr);
            objects.push_back(object);
        }
        const Int32 both = SOURCE_ENTRY_USE | SOURCE_ENTRY_EYEBALL;
        Data().SetData(
            WIRELOOM_SOURCE_OBJECTS,
            testsupport::ObjectsList({{objects[0], both}, {objects[1], both}, {objects[2], both}}));
    }

    // Points into the container's stored list, so SetFlags and InsertObject edit the generator's
    // parameter in place without a SetData.
    InExcludeData& List()
    {
        return *static_cast<InExcludeData*>(
            Data().GetCustomDataType(WIRELOOM_SOURCE_OBJECTS, CUSTOMDATATYPE_INEXCLUDE_LIST));
    }
    // Sends a parameter-changed message for parameter with second level 0, the message that
    // triggers the eyeball sync.
    Bool Changed(Int32 parameter = WIRELOOM_SOURCE_OBJECTS)
    {
        const DescID id(DescLevel(parameter), DescLevel(0));
        DescriptionParameterChanged changed{&id};
        return Generator().Message(op, MSG_DESCRIPTION_PARAMETER_CHANGED, &changed);
    }
    // Render and editor mode of each listed object, in order.
    std::vector<std::pair<MODE, MODE>> Modes() const
    {
        std::vector<std::pair<MODE, MODE>> modes;
        for (BaseObject* object : objects)
            modes.emplace_back(object->GetRenderMode(), object->GetEditorMode());
        return modes;
    }
    // The flags the generator recorded at its last sync, copied for comparison.
    std::vector<Int32> Stored()
    {
        return {Generator().objectListFlags.begin(), Generator().objectListFlags.end()};
    }

    std::vector<BaseObject*> objects;
    // SHOWN means both modes undefined, HIDDEN means both off.
    static constexpr std::pair<MODE, MODE> SHOWN{MODE_UNDEF, MODE_UNDEF};
    static constexpr std::pair<MODE, MODE> HIDDEN{MODE_OFF, MODE_OFF};
};

} // namespace

TEST_F(MessagesSyncTest, EyeballSequence)
{
    const Int32 both = SOURCE_ENTRY_USE | SOURCE_ENTRY_EYEBALL;
    using Modes4 = std::vector<std::pair<MODE, MODE>>;
    struct Step
    {
        const char* what;
        std::vector<std::pair<Int32, Int32>> flags; // entry, new flags
        bool addFourth;
        Modes4 modes;
        std::vector<Int32> stored;
    };
    // The first sync only records flags; afterwards an object is hidden or shown only when its
    // eyeball bit differs from the recorded flags. Clearing USE alone changes nothing visible, and
    // when the entry count changes the new flags are recorded without touching any mode, so entry
    // 2 and d stay shown. Recorded 1 and 2 are the plain USE and EYEBALL values set above.
    const Step steps[] = {
        {"first sync only records", {}, false, {SHOWN, SHOWN, SHOWN, SHOWN}, {both, both, both}},
        {"eyeball off hides", {{1, SOURCE_ENTRY_USE}}, false, {SHOWN, HIDDEN, SHOWN, SHOWN}, {both, 1, both}},
        {"nothing changed", {}, false, {SHOWN, HIDDEN, SHOWN, SHOWN}, {both, 1, both}},
        {"eyeball on shows", {{1, both}}, false, {SHOWN, SHOWN, SHOWN, SHOWN}, {both, both, both}},
        {"source flag alone",
         {{0, SOURCE_ENTRY_EYEBALL}},
         false,
         {SHOWN, SHOWN, SHOWN, SHOWN},
         {2, both, both}},
        {"new entry with a change elsewhere",
         {{2, SOURCE_ENTRY_USE}},
         true,
         {SHOWN, SHOWN, SHOWN, SHOWN},
         {2, both, 1, 1}},
        {"flags that stay are no change", {}, false, {SHOWN, SHOWN, SHOWN, SHOWN}, {2, both, 1, 1}},
        {"both at once", {{0, 0}, {3, both}}, false, {HIDDEN, SHOWN, SHOWN, SHOWN}, {0, both, 1, both}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Flag edits and the optional fourth entry are applied before the message, so each step
        // syncs against the previous step's recorded flags.
        for (const auto& [entry, flags] : step.flags)
            List().SetFlags(entry, flags);
        if (step.addFourth)
            List().InsertObject(objects[3], SOURCE_ENTRY_USE);
        // The message is answered true in every step, whether or not anything changes.
        EXPECT_TRUE(Changed());
        EXPECT_EQ(Modes(), step.modes);
        EXPECT_EQ(Stored(), step.stored);
    }
}

// c starts with render off and editor on; turning its eyeball off and then on sets both modes to
// undefined.
TEST_F(MessagesSyncTest, EyeballTurnedOnShowsAHiddenObject)
{
    objects[2]->SetRenderMode(MODE_OFF);
    objects[2]->SetEditorMode(MODE_ON);
    List().SetFlags(2, SOURCE_ENTRY_USE);
    Changed();
    List().SetFlags(2, SOURCE_ENTRY_EYEBALL);
    Changed();
    EXPECT_EQ(Modes()[2], SHOWN) << "undefined for both states, whatever they were";
}

TEST_F(MessagesSyncTest, OnlyTheObjectsListWithADocument)
{
    // The first sync records all three entries as both, so the later edit is seen as a change.
    Changed();
    List().SetFlags(0, SOURCE_ENTRY_USE);
    // A change of another parameter syncs nothing: a keeps its modes and the record still holds 3.
    EXPECT_TRUE(Changed(WIRELOOM_SEED));
    EXPECT_EQ(Modes()[0], SHOWN) << "another parameter";
    EXPECT_EQ(Stored()[0], 3);

    // Taken out of the document, the generator does not sync either; it is put back afterwards for
    // the rest of the test.
    op->Remove();
    EXPECT_TRUE(Changed());
    EXPECT_EQ(Modes()[0], SHOWN) << "no document";
    doc->InsertObject(op, nullptr);

    // Neither a null message nor one without an id syncs.
    EXPECT_TRUE(Generator().Message(op, MSG_DESCRIPTION_PARAMETER_CHANGED, nullptr));
    DescriptionParameterChanged noId;
    EXPECT_TRUE(Generator().Message(op, MSG_DESCRIPTION_PARAMETER_CHANGED, &noId));
    EXPECT_EQ(Modes()[0], SHOWN);

    // The record still says both for entry 0, so this sync finally hides a.
    EXPECT_TRUE(Changed());
    EXPECT_EQ(Modes()[0], HIDDEN);
}

TEST_F(MessagesSyncTest, ListMissingOrHoldingLostObjects)
{
    Changed();
    // An entry whose object is gone is skipped, and its flags are still recorded.
    BaseObject::Free(objects[1]);
    // Erasing b from the vector keeps Modes on the live objects, so index 1 is now c.
    objects.erase(objects.begin() + 1);
    // Entry 1 is b's, whose object is gone; entry 2 is c's.
    List().SetFlags(1, SOURCE_ENTRY_USE);
    List().SetFlags(2, SOURCE_ENTRY_USE);
    EXPECT_TRUE(Changed());
    // The lost entry is skipped for visibility but its flags are recorded, and c is hidden.
    EXPECT_EQ(Stored(), (std::vector<Int32>{3, 1, 1}));
    EXPECT_EQ(Modes()[1], HIDDEN) << "object c, third in the list";

    Data().RemoveData(WIRELOOM_SOURCE_OBJECTS);
    EXPECT_TRUE(Changed());
    EXPECT_EQ(Stored(), (std::vector<Int32>{3, 1, 1})) << "no list: nothing recorded";
    // A parameter holding an integer instead of a list is still answered true.
    Data().SetInt32(WIRELOOM_SOURCE_OBJECTS, 4);
    EXPECT_TRUE(Changed());

    // An empty list empties the record.
    Data().SetData(WIRELOOM_SOURCE_OBJECTS, testsupport::ObjectsList({}));
    EXPECT_TRUE(Changed());
    EXPECT_TRUE(Stored().empty());
}
