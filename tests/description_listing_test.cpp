// The host's attribute-panel listing of a description, on small hand-made descriptions.
#include "DescriptionListing.h"
#include "test_support.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

// The plug-in id registered for GreyingData in NodeEnablingAsksThePluginData.
constexpr Int32 kTestPluginId = 990001;

class DescriptionListingTest : public testsupport::SdkTest
{
protected:
    // A settings container holding only a DESC_NAME label.
    static BaseContainer Labelled(const char* label)
    {
        BaseContainer settings;
        settings.SetString(DESC_NAME, label);
        return settings;
    }
    // Records the id with the given dtype under a single-level parent id. In these tests 999 is
    // the parent of top-level tabs.
    void Add(Int32 id, Int32 dtype, Int32 parent, const BaseContainer& settings = BaseContainer())
    {
        ASSERT_TRUE(description.SetParameter(DescID(DescLevel(id, dtype, 0)), settings, DescID(parent)));
    }

    // Built up per test by Add; data holds the values the listing reads.
    Description description;
    BaseContainer data;
};

// A node type whose only parameter 20 is greyed out.
class GreyingData : public ObjectData
{
public:
    Bool GetDEnabling(GeListNode*, const DescID& id, const GeData&, DESCFLAGS_ENABLE,
                      const BaseContainer*) override
    {
        // Greys id 20 and no other.
        return id[0].id != 20;
    }
};

NodeData* AllocateGreyingData()
{
    // The allocator passed to RegisterObjectPlugin.
    return new GreyingData;
}

} // namespace

TEST_F(DescriptionListingTest, NestsGroupsUnderTabsAndKeepsRecordingOrder)
{
    Add(1, DTYPE_GROUP, 999, Labelled("Main"));
    Add(2, DTYPE_SEPARATOR, 1);
    Add(3, DTYPE_GROUP, 1);
    Add(4, DTYPE_BOOL, 3, Labelled("Inner "));
    Add(5, DTYPE_BUTTON, 1, Labelled("Press"));
    BaseContainer closedTab = Labelled("Second");
    closedTab.SetInt32(DESC_COLUMNS, 2);
    // DESC_DEFAULT 0 lists the tab as closed, and DESC_COLUMNS 2 lists as columns=2.
    closedTab.SetInt32(DESC_DEFAULT, 0);
    Add(6, DTYPE_GROUP, 999, closedTab);
    Add(7, DTYPE_BUTTON, 6, Labelled("Later"));
    // Entry 8 is recorded last, yet it lists under group 3 after entry 4 and before button 5:
    // children list under their parent in recording order.
    Add(8, DTYPE_BUTTON, 3, Labelled("Added late"));
    // Parent 77 is never recorded, so this separator lists at the end, marked unplaced.
    Add(9, DTYPE_SEPARATOR, 77);
    // Entry 4 reads its value from data, where 1 lists as on; the trailing space in its label is
    // kept.
    data.SetInt32(4, 1);
    EXPECT_EQ(host::ListDescription(description, data), "tab 1 \"Main\"\n"
                                                        "  separator 2 gap\n"
                                                        "  group 3\n"
                                                        "    check 4 \"Inner \" = on\n"
                                                        "    button 8 \"Added late\"\n"
                                                        "  button 5 \"Press\"\n"
                                                        "tab 6 \"Second\" columns=2 closed\n"
                                                        "  button 7 \"Later\"\n"
                                                        "separator 9 gap [unplaced: parent 77]\n");
}

TEST_F(DescriptionListingTest, LeavesHiddenEntriesAndTheirContentOut)
{
    Add(1, DTYPE_GROUP, 999);
    BaseContainer hidden;
    hidden.SetBool(DESC_HIDE, true);
    // Hiding a group hides its content too: button 3 is left out although it is not hidden itself.
    Add(2, DTYPE_GROUP, 1, hidden);
    Add(3, DTYPE_BUTTON, 2, Labelled("Inside hidden"));
    Add(4, DTYPE_BUTTON, 1, hidden);
    Add(5, DTYPE_BUTTON, 1, Labelled("Shown"));
    EXPECT_EQ(host::ListDescription(description, data), "tab 1\n  button 5 \"Shown\"\n");
}

TEST_F(DescriptionListingTest, GreysWhatTheQueryDisablesAndTheContentOfDisabledGroups)
{
    Add(1, DTYPE_GROUP, 999);
    Add(2, DTYPE_GROUP, 1);
    Add(3, DTYPE_LONG, 2, Labelled("In grey group"));
    Add(4, DTYPE_LONG, 1, Labelled("Free"));
    Add(5, DTYPE_SEPARATOR, 42);
    std::vector<Int32> asked;
    // The query receives each entry's own settings; only entries 3 and 4 carry a name.
    const host::EnablingQuery query = [&asked](const DescID& id, const BaseContainer& settings)
    {
        asked.push_back(id[0].id);
        EXPECT_EQ(settings.HasData(DESC_NAME), id[0].id == 3 || id[0].id == 4);
        // Greys group 2 and the unplaced separator 5. Entry 3 is greyed through its group even
        // though the query allows it.
        return id[0].id != 2 && id[0].id != 5;
    };
    EXPECT_EQ(host::ListDescription(description, data, query),
              "tab 1\n"
              "  group 2 [greyed]\n"
              "    integer 3 \"In grey group\" = 0 [greyed]\n"
              "  integer 4 \"Free\" = 0\n"
              "separator 5 gap [greyed] [unplaced: parent 42]\n");
    // Every entry is asked once, in recording order, the unplaced one included.
    EXPECT_EQ(asked, (std::vector<Int32>{1, 2, 3, 4, 5}));
}

TEST_F(DescriptionListingTest, ShowsValuesAsThePanelDoes)
{
    Add(1, DTYPE_GROUP, 999);
    // Cycle members are keyed by value; one container serves both entries 2 and 3.
    BaseContainer cycle = Labelled("Cycle");
    BaseContainer members;
    members.SetString(4, "Four");
    members.SetString(0, "Zero");
    cycle.SetContainer(DESC_CYCLE, members);
    Add(2, DTYPE_LONG, 1, cycle);
    Add(3, DTYPE_LONG, 1, cycle);
    const auto unit = [](Int32 code)
    {
        BaseContainer settings;
        settings.SetInt32(DESC_UNIT, code);
        return settings;
    };
    Add(4, DTYPE_REAL, 1, unit(DESC_UNIT_DEGREE));
    Add(5, DTYPE_REAL, 1, unit(DESC_UNIT_PERCENT));
    Add(6, DTYPE_REAL, 1, unit(DESC_UNIT_METER));
    BaseContainer slider;
    slider.SetInt32(DESC_CUSTOMGUI, CUSTOMGUI_REALSLIDER);
    Add(7, DTYPE_REAL, 1, slider);
    Add(8, DTYPE_BASELISTLINK, 1);
    Add(9, DTYPE_BASELISTLINK, 1);
    Add(10, CUSTOMDATATYPE_INEXCLUDE_LIST, 1);
    Add(11, CUSTOMDATATYPE_FIELDLIST, 1);
    Add(12, DTYPE_STATICTEXT, 1, Labelled("Count"));
    Add(13, DTYPE_STATICTEXT, 1);
    BaseContainer picture = Labelled("");
    picture.SetInt32(DESC_CUSTOMGUI, CUSTOMGUI_BITMAPBUTTON);
    Add(14, DTYPE_BUTTON, 1, picture);
    // A dtype the listing does not know lists as a bare entry.
    Add(15, 999999, 1);

    // A document to hold the camera named in link 8; link 9 stays unset and lists as none.
    BaseDocument* doc = BaseDocument::Alloc();
    BaseObject* camera = BaseObject::Alloc(5103);
    camera->SetName("Cam");
    doc->InsertObject(camera, nullptr);
    data.SetInt32(2, 0);
    // Value 3 has no member, so entry 3 lists as ?3, while 0 lists as Zero.
    data.SetInt32(3, 3);
    // A quarter of acos(-1.0) radians lists as 45 in degree units, and 0.125 with the percent unit
    // lists as 12.5%.
    data.SetFloat(4, std::acos(-1.0) / 4.0);
    data.SetFloat(5, 0.125);
    data.SetFloat(6, 2.5);
    data.SetFloat(7, -1.5);
    data.SetLink(8, camera);
    InExcludeData list;
    // One inserted object lists as 1 entries; field list 11 has no value and lists as 0 layers.
    list.InsertObject(camera, 3);
    data.SetData(10, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
    // The trailing space is kept inside the quoted text value.
    data.SetString(12, "1234 ");

    EXPECT_EQ(host::ListDescription(description, data), "tab 1\n"
                                                        "  cycle 2 \"Cycle\" = Zero\n"
                                                        "  cycle 3 \"Cycle\" = ?3\n"
                                                        "  real 4 = 45\xC2\xB0\n"
                                                        "  real 5 = 12.5%\n"
                                                        "  real 6 = 2.5 cm\n"
                                                        "  slider 7 = -1.5\n"
                                                        "  link 8 = \"Cam\"\n"
                                                        "  link 9 = none\n"
                                                        "  list 10 = 1 entries\n"
                                                        "  fields 11 = 0 layers\n"
                                                        "  text 12 \"Count\" = \"1234 \"\n"
                                                        "  text 13\n"
                                                        "  picture 14 \"\"\n"
                                                        "  entry 15\n");
    BaseDocument::Free(doc);
}

TEST_F(DescriptionListingTest, MarksFoldsAndListsSettingsOnRequest)
{
    Add(1, DTYPE_GROUP, 999);
    BaseContainer parent = Labelled("Parent");
    // A fold parent lists as fold open when DESC_GUIOPEN is set, and as fold closed without it, as
    // entry 5 shows.
    parent.SetInt32(DESC_PARENT_COLLAPSE, DESC_PARENT_COLLAPSE_PARENT);
    parent.SetBool(DESC_GUIOPEN, true);
    parent.SetFloat(DESC_STEP, 0.01);
    parent.SetFloat(DESC_MAX, 3.0);
    Add(2, DTYPE_LONG, 1, parent);
    BaseContainer byId;
    // Entries 3 and 4 name entry 2 as their fold, one by plain id and one by a DescID, and both
    // list as in fold 2.
    byId.SetInt32(DESC_PARENT_COLLAPSE, 2);
    Add(3, DTYPE_GROUP, 1, byId);
    BaseContainer byDescId;
    byDescId.SetData(DESC_PARENT_COLLAPSE,
                     GeData(CUSTOMDATATYPE_DESCID, DescIDData(DescID(DescLevel(2, 15, 0)))));
    BaseContainer accept;
    accept.SetInt32(5155, 1);
    byDescId.SetContainer(DESC_ACCEPT, accept);
    Add(4, DTYPE_BASELISTLINK, 1, byDescId);
    BaseContainer closedFold;
    closedFold.SetInt32(DESC_PARENT_COLLAPSE, DESC_PARENT_COLLAPSE_PARENT);
    Add(5, DTYPE_REAL, 1, closedFold);

    EXPECT_EQ(host::ListDescription(description, data), "tab 1\n"
                                                        "  integer 2 \"Parent\" = 0 [fold open]\n"
                                                        "  group 3 [in fold 2]\n"
                                                        "  link 4 = none [in fold 2]\n"
                                                        "  real 5 = 0 [fold closed]\n");
    host::ListingOptions options;
    // With settings on, each entry's settings follow in braces by numeric key, with a nested
    // container in its own braces.
    options.settings = true;
    EXPECT_EQ(host::ListDescription(description, data, nullptr, options),
              "tab 1 {}\n"
              "  integer 2 \"Parent\" = 0 [fold open] {38=-1 25=1 9=0.01 6=3.0}\n"
              "  group 3 [in fold 2] {38=2}\n"
              "  link 4 = none [in fold 2] {38=DescID(2:15) 17={5155=1}}\n"
              "  real 5 = 0 [fold closed] {38=-1}\n");
}

TEST_F(DescriptionListingTest, NodeEnablingAsksThePluginData)
{
    ASSERT_TRUE(
        RegisterObjectPlugin(kTestPluginId, "Greying", 0, AllocateGreyingData, "Ogreying", nullptr, 0));
    // A node of the registered type, whose GetDEnabling greys id 20.
    BaseObject* node = BaseObject::Alloc(kTestPluginId);
    ASSERT_NE(node, nullptr);
    BaseObject* plain = BaseObject::Alloc(5140);
    Add(1, DTYPE_GROUP, 999);
    Add(20, DTYPE_LONG, 1);
    Add(21, DTYPE_LONG, 1);
    EXPECT_EQ(host::ListDescription(description, data, host::NodeEnabling(node)),
              "tab 1\n  integer 20 = 0 [greyed]\n  integer 21 = 0\n");
    // A node of another type and a null node both grey nothing.
    EXPECT_EQ(host::ListDescription(description, data, host::NodeEnabling(plain)),
              "tab 1\n  integer 20 = 0\n  integer 21 = 0\n");
    EXPECT_EQ(host::ListDescription(description, data, host::NodeEnabling(nullptr)),
              "tab 1\n  integer 20 = 0\n  integer 21 = 0\n");
    BaseObject::Free(node);
    BaseObject::Free(plain);
}

// For a user: entries by symbol, labels without their padding, cycles by member name with every
// member, angles and percentages with their stored value.
TEST_F(DescriptionListingTest, ListsForAUserBySymbol)
{
    host::ParameterVocabulary vocabulary;
    // symbols.values maps names to numbers for both entry ids and cycle members; idNames maps
    // entry ids back to names.
    vocabulary.symbols.values = {{"T_MAIN", 1},  {"T_MODE", 2},  {"T_ANGLE", 3},
                                 {"T_SHARE", 4}, {"M_FIRST", 0}, {"M_SECOND", 5}};
    vocabulary.symbols.idNames = {{1, "T_MAIN"}, {2, "T_MODE"}, {3, "T_ANGLE"}, {4, "T_SHARE"}};
    vocabulary.cycles.members["T_MODE"] = {"M_FIRST", "M_SECOND"};

    // The vocabulary listing trims trailing label spaces, and the all-space label of entry 4 lists
    // as no label at all.
    Add(1, DTYPE_GROUP, 999, Labelled("Main "));
    BaseContainer cycle = Labelled("Mode    ");
    BaseContainer members;
    members.SetString(5, "Second ");
    members.SetString(0, "First");
    // Value 7 has no symbol, so its member lists by number with its label. Members list in the
    // container's order: 5, then 0, then 7.
    members.SetString(7, "Seventh");
    cycle.SetContainer(DESC_CYCLE, members);
    cycle.SetInt32(DESC_PARENT_COLLAPSE, DESC_PARENT_COLLAPSE_PARENT);
    Add(2, DTYPE_LONG, 1, cycle);
    BaseContainer angle = Labelled("Angle  ");
    angle.SetInt32(DESC_UNIT, DESC_UNIT_DEGREE);
    angle.SetInt32(DESC_PARENT_COLLAPSE, 2);
    Add(3, DTYPE_REAL, 1, angle);
    BaseContainer share = Labelled("   ");
    share.SetInt32(DESC_UNIT, DESC_UNIT_PERCENT);
    Add(4, DTYPE_REAL, 1, share);
    // Button 5 has no idNames entry, so it lists by number.
    Add(5, DTYPE_BUTTON, 1, Labelled("No symbol "));
    data.SetInt32(2, 5);
    // acos(-1.0) / 6.0 is 0.5235987756 radians, which lists as 30 in degree units with the stored
    // radians after it.
    data.SetFloat(3, std::acos(-1.0) / 6.0);
    data.SetFloat(4, 0.25);

    host::ListingOptions options;
    options.vocabulary = &vocabulary;
    EXPECT_EQ(
        host::ListDescription(description, data, nullptr, options),
        "tab T_MAIN \"Main\"\n"
        "  cycle T_MODE \"Mode\" = M_SECOND [fold closed] (members M_SECOND \"Second\", M_FIRST \"First\", "
        "7 \"Seventh\")\n"
        "  real T_ANGLE \"Angle\" = 30\xC2\xB0 (0.5235987756 rad) [in fold T_MODE]\n"
        "  real T_SHARE = 25% (0.25)\n"
        "  button 5 \"No symbol\"\n");
    // A value no member has is shown by its label, else by its number.
    data.SetInt32(2, 7);
    EXPECT_NE(host::ListDescription(description, data, nullptr, options).find("T_MODE \"Mode\" = Seventh"),
              std::string::npos);
    data.SetInt32(2, 9);
    EXPECT_NE(host::ListDescription(description, data, nullptr, options).find("T_MODE \"Mode\" = ?9"),
              std::string::npos);
    // Without a vocabulary the listing is the panel's own, padding kept.
    EXPECT_EQ(host::ListDescription(description, data).substr(0, 37),
              "tab 1 \"Main \"\n  cycle 2 \"Mode    \" = ");
}
