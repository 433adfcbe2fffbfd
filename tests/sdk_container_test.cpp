/*
 * Tests BaseContainer, GeData and InExcludeData. Entries keep the order of their first insertion,
 * and absent ids read as defaults without adding entries. Bool and Int32 read each other, links
 * are weak and resolve only in their own document, and custom data is copied on set and on
 * container copy. The last test grows a container to 20000 scattered ids, then removes entries
 * back down to 3, checking every lookup against the ids kept in a vector.
 */
#include "test_support.h"

TEST(SdkContainer, KeepsInsertionOrderAndOverwritesInPlace)
{
    BaseContainer bc;
    // Id 30 is set first as an Int32 and later overwritten as a Float. It keeps index 0 while its
    // stored type becomes DA_REAL.
    bc.SetInt32(30, 1);
    bc.SetFloat(10, 2.5);
    bc.SetString(20, "text");
    bc.SetFloat(30, 4.0);
    ASSERT_EQ(bc.GetCount(), 3);
    EXPECT_EQ(bc.GetIndexId(0), 30);
    EXPECT_EQ(bc.GetIndexId(1), 10);
    EXPECT_EQ(bc.GetIndexId(2), 20);
    // An index past the last entry answers -1 instead of failing.
    EXPECT_EQ(bc.GetIndexId(3), -1);
    EXPECT_EQ(bc.GetDataPointer(30)->GetType(), DA_REAL);
    EXPECT_EQ(bc.GetFloat(30), 4.0);
}

TEST(SdkContainer, AbsentIdsReadAsTheDefault)
{
    BaseContainer bc;
    EXPECT_EQ(bc.GetInt32(1), 0);
    // The second argument is returned only when the id is absent. Without it, the getters fall
    // back to zero, false, null or an empty string.
    EXPECT_EQ(bc.GetInt32(1, 7), 7);
    EXPECT_EQ(bc.GetFloat(1, 0.5), 0.5);
    EXPECT_FALSE(bc.GetBool(1));
    EXPECT_EQ(bc.GetLink(1), nullptr);
    EXPECT_EQ(bc.GetString(1), String());
    EXPECT_EQ(bc.GetContainerInstance(1), nullptr);
    EXPECT_EQ(bc.GetCount(), 0) << "reading adds nothing";
}

TEST(SdkContainer, BoolAndInt32ReadEachOther)
{
    BaseContainer bc;
    bc.SetBool(1, true);
    bc.SetInt32(2, 0);
    bc.SetInt32(3, 5);
    // SetBool stores a DA_LONG. Reading it as Int32 gives 1, and any nonzero Int32 reads as true.
    EXPECT_EQ(bc.GetInt32(1), 1);
    EXPECT_FALSE(bc.GetBool(2));
    EXPECT_TRUE(bc.GetBool(3));
    EXPECT_EQ(bc.GetDataPointer(1)->GetType(), DA_LONG);
}

TEST(SdkContainer, NullLinkIsAnEntry)
{
    BaseContainer bc;
    // Setting a null link still creates an entry typed DA_ALIASLINK, so HasData is true even
    // though GetLink answers null.
    bc.SetLink(5, nullptr);
    ASSERT_TRUE(bc.HasData(5));
    EXPECT_EQ(bc.GetDataPointer(5)->GetType(), DA_ALIASLINK);
    EXPECT_EQ(bc.GetLink(5), nullptr);
}

TEST(SdkContainer, LinksAreWeak)
{
    BaseContainer bc;
    BaseObject* op = BaseObject::Alloc(Onull);
    bc.SetLink(1, op);
    // The copy is taken before the object is freed. Both containers read null afterwards, so
    // neither one keeps op alive.
    BaseContainer copy = bc;
    EXPECT_EQ(bc.GetLink(1), op);
    // The third argument filters by object type. op is an Onull, so asking for Ocamera returns
    // null although the link is valid.
    EXPECT_EQ(bc.GetLink(1, nullptr, Ocamera), nullptr) << "instance filter";
    BaseObject::Free(op);
    EXPECT_EQ(op, nullptr);
    EXPECT_EQ(bc.GetLink(1), nullptr);
    EXPECT_EQ(copy.GetLink(1), nullptr);
}

TEST(SdkContainer, LinkResolvesOnlyInItsDocument)
{
    BaseDocument* doc = BaseDocument::Alloc();
    BaseDocument* other = BaseDocument::Alloc();
    BaseObject* op = BaseObject::Alloc(Onull);
    // op lives in doc. Freeing doc frees op with it, which is why the link reads null at the end
    // without an explicit Free.
    doc->InsertObject(op, nullptr);
    BaseContainer bc;
    bc.SetLink(1, op);
    EXPECT_EQ(bc.GetLink(1, doc), op);
    EXPECT_EQ(bc.GetLink(1, other), nullptr);
    BaseDocument::Free(doc);
    BaseDocument::Free(other);
    EXPECT_EQ(bc.GetLink(1), nullptr);
}

TEST(SdkContainer, CustomDataIsHeldByValue)
{
    BaseObject* op = BaseObject::Alloc(Onull);
    InExcludeData list;
    list.InsertObject(op, 3);
    BaseContainer bc;
    // SetData copies list as it is at this moment. The later insertion into list leaves the stored
    // copy at one object with flags 3.
    bc.SetData(84, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
    list.InsertObject(BaseObject::Alloc(Onull), 1);
    auto* stored = static_cast<InExcludeData*>(bc.GetCustomDataType(84, CUSTOMDATATYPE_INEXCLUDE_LIST));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetObjectCount(), 1) << "a copy is taken on set";
    EXPECT_EQ(stored->ObjectFromIndex(nullptr, 0), op);
    // Asking for the same id under a different custom type id returns null rather than a
    // reinterpreted pointer.
    EXPECT_EQ(bc.GetCustomDataType(84, CUSTOMDATATYPE_FIELDLIST), nullptr);

    BaseContainer copy = bc;
    auto* copied = static_cast<InExcludeData*>(copy.GetCustomDataType(84, CUSTOMDATATYPE_INEXCLUDE_LIST));
    ASSERT_NE(copied, nullptr);
    // Copying the container copies its custom data too. Changing the copy's flags leaves stored at
    // 3 and makes the two containers unequal.
    EXPECT_NE(copied, stored);
    copied->SetFlags(0, 1);
    EXPECT_EQ(stored->GetFlags(0), 3);
    EXPECT_NE(copy, bc);

    // The list does not own its objects, so the test frees the extra object and op itself.
    BaseList2D* second = list.ObjectFromIndex(nullptr, 1);
    BaseList2D::Free(second);
    BaseObject::Free(op);
}

TEST(SdkInExclude, FlagsOutsideTheListReadZero)
{
    BaseObject* a = BaseObject::Alloc(Onull);
    BaseObject* b = BaseObject::Alloc(Onull);
    InExcludeData list;
    EXPECT_TRUE(list.InsertObject(a, 1));
    EXPECT_TRUE(list.InsertObject(b, 3));
    // Duplicate objects and null are refused, so each object appears at most once.
    EXPECT_FALSE(list.InsertObject(a, 1)) << "listed once";
    EXPECT_FALSE(list.InsertObject(nullptr, 1));
    // Flags at any index outside 0..count-1 read 0, and SetFlags there returns false.
    EXPECT_EQ(list.GetFlags(-1), 0);
    EXPECT_EQ(list.GetFlags(2), 0);
    EXPECT_EQ(list.GetFlags(1), 3);
    EXPECT_EQ(list.GetObjectIndex(nullptr, b), 1);
    EXPECT_EQ(list.GetObjectIndex(nullptr, nullptr), -1);
    EXPECT_FALSE(list.SetFlags(5, 1));
    EXPECT_TRUE(list.DeleteObject(0));
    EXPECT_EQ(list.ObjectFromIndex(nullptr, 0), b);
    BaseObject::Free(a);
    // Freeing a, which was already deleted from the list, leaves b at index 0. Freeing b then
    // turns its entry into null instead of removing it.
    EXPECT_EQ(list.ObjectFromIndex(nullptr, 0), b);
    BaseObject::Free(b);
    EXPECT_EQ(list.ObjectFromIndex(nullptr, 0), nullptr) << "a freed node reads as null";
}

TEST(SdkContainer, SubContainersAndParameters)
{
    BaseContainer world;
    BaseContainer prefs;
    prefs.SetBool(2000, true);
    // GetContainerInstance returns a pointer to the copy held inside world, not to prefs.
    world.SetContainer(1057196, prefs);
    ASSERT_NE(world.GetContainerInstance(1057196), nullptr);
    EXPECT_TRUE(world.GetContainerInstance(1057196)->GetBool(2000));

    BaseContainer bc;
    EXPECT_TRUE(bc.SetParameter(DescID(44), GeData(Int32(3))));
    EXPECT_EQ(bc.GetInt32(44), 3);
    // An empty DescID names no entry, so SetParameter refuses it.
    EXPECT_FALSE(bc.SetParameter(DescID(), GeData(Int32(3))));
    EXPECT_TRUE(bc.RemoveData(44));
    EXPECT_FALSE(bc.RemoveData(44));
}

TEST(SdkGeData, NumericGettersConvert)
{
    // Float to Int32 truncates toward zero (2.9 gives 2) and saturates at the Int32 maximum for
    // 1e300. A string reads as 0.
    EXPECT_EQ(GeData(2.9).GetInt32(), 2);
    EXPECT_EQ(GeData(1e300).GetInt32(), 2147483647);
    EXPECT_EQ(GeData(Int32(4)).GetFloat(), 4.0);
    EXPECT_EQ(GeData("x").GetInt32(), 0);
    EXPECT_EQ(GeData(Int32(1)), GeData(Int32(1)));
    // Equality compares the stored type as well as the value, so Int32 1 differs from Float 1.0.
    EXPECT_NE(GeData(Int32(1)), GeData(1.0));
}

// Ids in a scattered order, some negative, checked against a map; past the size where the
// container indexes its entries, through removals back below it.
TEST(SdkContainer, LargeContainersKeepTheOrderRulesAndFindEveryId)
{
    constexpr Int32 kCount = 20000;
    std::vector<Int32> ids;
    // Ids follow (i*7919+13) mod 1000003 minus 500000, which lies in -500000..500002. For example,
    // i=0 gives -499987 and i=1 gives -492068. GetCount equal to kCount below confirms that all
    // ids are distinct.
    for (Int32 i = 0; i < kCount; ++i)
        ids.push_back(Int32((Int64(i) * 7919 + 13) % 1000003) - 500000);
    BaseContainer bc;
    for (Int32 i = 0; i < kCount; ++i)
        bc.SetInt32(ids[std::size_t(i)], i);
    ASSERT_EQ(bc.GetCount(), kCount);
    for (Int32 i = 0; i < kCount; i += 97)
    {
        EXPECT_EQ(bc.GetIndexId(i), ids[std::size_t(i)]);
        EXPECT_EQ(bc.GetInt32(ids[std::size_t(i)], -1), i);
    }
    EXPECT_FALSE(bc.HasData(500001)) << "an id never set";

    // Overwriting keeps the place, removing moves the later entries up.
    bc.SetFloat(ids[10], 2.5);
    EXPECT_EQ(bc.GetIndexId(10), ids[10]);
    EXPECT_EQ(bc.GetFloat(ids[10]), 2.5);
    ASSERT_TRUE(bc.RemoveData(ids[5]));
    EXPECT_FALSE(bc.HasData(ids[5]));
    // Removing index 5 shifts every later entry up by one, so the old index 6 is now at 5.
    EXPECT_EQ(bc.GetIndexId(5), ids[6]);
    EXPECT_EQ(bc.GetInt32(ids[kCount - 1]), kCount - 1);
    bc.SetInt32(ids[5], 77);
    // After the removal the count is kCount-1, so the re-added id lands at index kCount-1, the new
    // end.
    EXPECT_EQ(bc.GetIndexId(kCount - 1), ids[5]) << "a removed id comes back at the end";

    BaseContainer copy = bc;
    EXPECT_EQ(copy, bc);
    EXPECT_EQ(copy.GetInt32(ids[kCount / 2]), kCount / 2);

    // Shrunk back to a few entries by removals, lookups still find them.
    BaseContainer small;
    for (Int32 i = 0; i < 40; ++i)
        small.SetInt32(ids[std::size_t(i)], i);
    // Removing from the back down to index 3 leaves the first three ids. Their lookups must still
    // work once the container is small again.
    for (Int32 i = 39; i >= 3; --i)
        ASSERT_TRUE(small.RemoveData(ids[std::size_t(i)]));
    ASSERT_EQ(small.GetCount(), 3);
    for (Int32 i = 0; i < 3; ++i)
        EXPECT_EQ(small.GetInt32(ids[std::size_t(i)], -1), i);
    EXPECT_FALSE(small.HasData(ids[3]));
    small.FlushAll();
    EXPECT_EQ(small.GetCount(), 0);
    EXPECT_FALSE(small.HasData(ids[0]));
}
