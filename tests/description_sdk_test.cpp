// The stand-in SDK's Description: recording, the single-id request, loading, the part-of test and
// the default settings of data types.
#include "test_support.h"

#include <vector>

namespace
{

// Exercises the test SDK's Description: SetParameter records entries in call order, and GetEntry
// and FindEntry read them back by index or first-level id. It also covers the single-id request,
// loading a registered object's description name, the entry limit, and DescID values kept in
// containers through copies. Two table-driven suites check DescIDIsPartOf over pairs of ids and
// GetCustomDataTypeDefault over data types. Several tests switch library availability or the entry
// limit through sdktest calls before building a Description.
class DescriptionSdkTest : public testsupport::SdkTest
{
};

// One row of the part-of table: whether id counts as part of whole.
struct PartOfCase
{
    DescID id;
    DescID whole;
    Bool expected;
};

// By these rows an id is part of any whole that starts with its levels, a longer id is never part
// of a shorter one, and an empty id is part of nothing, not even another empty id.
const PartOfCase kPartOfCases[] = {
    {DescID(100), DescID(100), true},
    {DescID(100), DescID(DescLevel(100), DescLevel(7)), true},
    {DescID(DescLevel(100), DescLevel(7)), DescID(100), false},
    {DescID(100), DescID(101), false},
    {DescID(DescLevel(100), DescLevel(7)), DescID(DescLevel(100), DescLevel(8)), false},
    {DescID(DescLevel(100, DTYPE_REAL, 0)), DescID(DescLevel(100, DTYPE_LONG, 5)),
     true}, // levels compare by id
    {DescID(), DescID(100), false},
    {DescID(), DescID(), false},
};

class DescIDPartOfTest : public ::testing::TestWithParam<PartOfCase>
{
};

// One row of the defaults table: whether the type's default settings should hold the animation
// entry.
struct DefaultCase
{
    Int32 type;
    Bool animatable;
};

// 123456 is not a known type and is expected to get empty settings.
const DefaultCase kDefaultCases[] = {
    {DTYPE_LONG, true},
    {DTYPE_REAL, true},
    {DTYPE_BOOL, true},
    {DTYPE_BASELISTLINK, true},
    {CUSTOMDATATYPE_INEXCLUDE_LIST, true},
    {CUSTOMDATATYPE_FIELDLIST, true},
    {DTYPE_GROUP, false},
    {DTYPE_BUTTON, false},
    {DTYPE_SEPARATOR, false},
    {DTYPE_STATICTEXT, false},
    {123456, false},
};

class CustomDataTypeDefaultTest : public ::testing::TestWithParam<DefaultCase>
{
};

} // namespace

TEST_P(DescIDPartOfTest, LeadingLevelsCompareById)
{
    EXPECT_EQ(DescIDIsPartOf(GetParam().id, GetParam().whole), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DescIDPartOfTest, ::testing::ValuesIn(kPartOfCases));

TEST_P(CustomDataTypeDefaultTest, ValueTypesStartAnimatable)
{
    // Animatable types expect exactly one entry, all others none; no type gets DESC_CUSTOMGUI.
    const BaseContainer settings = GetCustomDataTypeDefault(GetParam().type);
    if (GetParam().animatable)
    {
        EXPECT_EQ(settings.GetCount(), 1);
        // The fallback -1 makes a missing DESC_ANIMATE entry fail the check.
        EXPECT_EQ(settings.GetInt32(DESC_ANIMATE, -1), DESC_ANIMATE_ON);
    }
    else
    {
        EXPECT_EQ(settings.GetCount(), 0);
    }
    EXPECT_FALSE(settings.HasData(DESC_CUSTOMGUI));
}

INSTANTIATE_TEST_SUITE_P(Types, CustomDataTypeDefaultTest, ::testing::ValuesIn(kDefaultCases));

TEST_F(DescriptionSdkTest, RecordsEntriesInOrder)
{
    Description description;
    BaseContainer settings;
    settings.SetString(DESC_NAME, "Label ");
    // The third argument is the parent, so entry 0's parent has first level 1.
    EXPECT_TRUE(description.SetParameter(DescID(DescLevel(10, DTYPE_GROUP, 0)), BaseContainer(), DescID(1)));
    EXPECT_TRUE(description.SetParameter(DescID(DescLevel(11, DTYPE_LONG, 0)), settings, DescID(10)));
    EXPECT_TRUE(description.SetParameter(DescID(DescLevel(11, DTYPE_REAL, 0)), BaseContainer(), DescID(10)));
    // A refused entry is not counted, which is why the count below is 3.
    EXPECT_FALSE(description.SetParameter(DescID(), settings, DescID(10))) << "an id without levels";

    ASSERT_EQ(description.GetCount(), 3);
    EXPECT_EQ(description.GetEntry(0)->id[0].dtype, DTYPE_GROUP);
    EXPECT_EQ(description.GetEntry(0)->parent[0].id, 1);
    EXPECT_EQ(description.GetEntry(1)->settings.GetString(DESC_NAME).GetStdString(), "Label ");
    EXPECT_EQ(description.GetEntry(1)->parent[0].id, 10);
    // Index 3 equals the count and is out of range, as is -1; both give nullptr.
    EXPECT_EQ(description.GetEntry(3), nullptr);
    EXPECT_EQ(description.GetEntry(-1), nullptr);
    // Entries 1 and 2 share id 11 with different dtypes; FindEntry matches the first-level id and
    // gives the later entry.
    EXPECT_EQ(description.FindEntry(11), description.GetEntry(2)) << "the last entry of an id";
    EXPECT_EQ(description.FindEntry(12), nullptr);

    description.Clear();
    EXPECT_EQ(description.GetCount(), 0);
}

TEST_F(DescriptionSdkTest, SingleIdRequest)
{
    Description description;
    EXPECT_EQ(description.GetSingleDescID(), nullptr) << "the whole description by default";
    const DescID wanted(DescLevel(100197), DescLevel(3));
    description.SetSingleDescID(&wanted);
    ASSERT_NE(description.GetSingleDescID(), nullptr);
    EXPECT_EQ(*description.GetSingleDescID(), wanted);
    // With the library switched off, the request reads as null even though one was set.
    sdktest::SetDescriptionLibraryAvailable(false);
    EXPECT_EQ(description.GetSingleDescID(), nullptr);
    sdktest::SetDescriptionLibraryAvailable(true);
    description.SetSingleDescID(nullptr);
    EXPECT_EQ(description.GetSingleDescID(), nullptr);
}

TEST_F(DescriptionSdkTest, LoadsTheRegisteredDescriptionName)
{
    // Registers type 1055750 with the description name that LoadDescription should report.
    ASSERT_TRUE(RegisterObjectPlugin(1055750, "QAV Wireloom", 0, wireloom::AllocateGenerator, "OQAVWireloom",
                                     nullptr, 0));
    Description description;
    // A failed load leaves the loaded name empty.
    EXPECT_FALSE(description.LoadDescription(42)) << "an unregistered type";
    EXPECT_TRUE(description.GetLoadedName().GetStdString().empty());
    EXPECT_TRUE(description.LoadDescription(1055750));
    EXPECT_EQ(description.GetLoadedName().GetStdString(), "OQAVWireloom");
    // Loading records no entries.
    EXPECT_EQ(description.GetCount(), 0) << "no description resources in the stand-in";

    // Without the library, both loading and recording fail on a fresh Description.
    sdktest::SetDescriptionLibraryAvailable(false);
    Description without;
    EXPECT_FALSE(without.LoadDescription(1055750));
    EXPECT_FALSE(without.SetParameter(DescID(1), BaseContainer(), DescID(2)));
    EXPECT_EQ(without.GetCount(), 0);
}

TEST_F(DescriptionSdkTest, EntryLimitRefusesFurtherEntries)
{
    // With a limit of 2, the third SetParameter is refused and the count stays at 2.
    sdktest::SetDescriptionEntryLimit(2);
    Description description;
    EXPECT_TRUE(description.SetParameter(DescID(1), BaseContainer(), DescID(9)));
    EXPECT_TRUE(description.SetParameter(DescID(2), BaseContainer(), DescID(9)));
    EXPECT_FALSE(description.SetParameter(DescID(3), BaseContainer(), DescID(9)));
    EXPECT_EQ(description.GetCount(), 2);
}

TEST_F(DescriptionSdkTest, DescIDValueSurvivesContainerCopies)
{
    BaseContainer settings;
    settings.SetData(DESC_PARENT_COLLAPSE,
                     GeData(CUSTOMDATATYPE_DESCID, DescIDData(DescID(DescLevel(100085, DTYPE_LONG, 0)))));
    const BaseContainer copy = settings;
    // The copy compares equal, including the DescID payload.
    EXPECT_EQ(copy, settings);
    const GeData* value = copy.GetDataPointer(DESC_PARENT_COLLAPSE);
    ASSERT_NE(value, nullptr);
    // GetCustomDataType gives the payload for the type id, cast to DescIDData to read its levels.
    const auto* id = static_cast<DescIDData*>(value->GetCustomDataType(CUSTOMDATATYPE_DESCID));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->value[0].id, 100085);
    EXPECT_EQ(id->value[0].dtype, DTYPE_LONG);
    BaseContainer other;
    other.SetData(DESC_PARENT_COLLAPSE, GeData(CUSTOMDATATYPE_DESCID, DescIDData(DescID(100086))));
    // The containers differ only in the stored DescID, so the payload takes part in container
    // comparison.
    EXPECT_NE(other, settings);
}
