// Selections as bit sets: word boundaries, counts, conversions, against a plain set of indices.
#include "test_support.h"

#include <algorithm>
#include <random>
#include <set>

namespace
{

// Checks every query of sel against the indices in expected, up to index limit.
void ExpectSelects(const BaseSelect& sel, const std::set<Int32>& expected, Int32 limit)
{
    // GetLastElement is one past the highest selected index and 0 when nothing is selected; {0,
    // 200} gives 201.
    EXPECT_EQ(sel.GetCount(), Int32(expected.size()));
    EXPECT_EQ(sel.GetLastElement(), expected.empty() ? 0 : *expected.rbegin() + 1);
    // Starting at -2 checks that negative indices read as unselected.
    for (Int32 i = -2; i < limit; ++i)
        ASSERT_EQ(sel.IsSelected(i), expected.count(i) == 1) << "index " << i;
    // With limit 320 this asks for 161 bytes, a prefix shorter than the queried range, so selected
    // indices at or above count must be dropped.
    const Int32 count = limit / 2 + 1;
    UChar* bytes = sel.ToArray(count);
    ASSERT_NE(bytes, nullptr);
    for (Int32 i = 0; i < count; ++i)
        ASSERT_EQ(bytes[i], expected.count(i) ? 1 : 0) << "byte " << i << " of " << count;
    // The ToArray buffer belongs to the caller and is released with CoreFree.
    CoreFree(bytes);
}

} // namespace

TEST(SdkSelection, RandomChangesMatchASetOfIndices)
{
    // A fixed seed makes the same sequence of operations run every time.
    std::mt19937 random(11);
    BaseSelect* sel = BaseSelect::Alloc();
    std::set<Int32> expected;
    for (Int32 step = 0; step < 3000; ++step)
    {
        const Int32 i = Int32(random() % 300);
        // Three of the eight cases select and two deselect; cases 6 and default act only one time
        // in 20 or in 40, so the set is rarely emptied or filled.
        switch (random() % 8)
        {
        case 0:
        case 1:
        case 2:
            ASSERT_TRUE(sel->Select(i));
            expected.insert(i);
            break;
        case 3:
        case 4:
            ASSERT_TRUE(sel->Deselect(i));
            expected.erase(i);
            break;
        case 5:
            ASSERT_TRUE(sel->Toggle(i));
            // erase returns how many elements it removed; zero means i was absent, so the toggle
            // adds it.
            if (!expected.erase(i))
                expected.insert(i);
            break;
        case 6:
            if (random() % 20 == 0)
            {
                ASSERT_TRUE(sel->SelectAll(i));
                // SelectAll(i) selects the indices 0 to i - 1.
                for (Int32 j = 0; j < i; ++j)
                    expected.insert(j);
            }
            break;
        default:
            if (random() % 40 == 0)
            {
                sel->DeselectAll();
                expected.clear();
            }
            break;
        }
        if (step % 100 == 0)
            ExpectSelects(*sel, expected, 320);
    }
    ExpectSelects(*sel, expected, 320);
    BaseSelect::Free(sel);
}

TEST(SdkSelection, WordBoundariesConversionsAndEquality)
{
    BaseSelect sel;
    // 63 and 64, and 127 and 128, sit on either side of 64-bit word edges.
    for (Int32 i : {0, 63, 64, 127, 128, 200})
        EXPECT_TRUE(sel.Select(i));
    ExpectSelects(sel, {0, 63, 64, 127, 128, 200}, 260);
    EXPECT_TRUE(sel.Deselect(200));
    EXPECT_EQ(sel.GetLastElement(), 129) << "the highest selected index, not the storage";

    // ToArray gives count bytes and drops what lies at or above count.
    UChar* bytes = sel.ToArray(64);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[63], 1);
    // Of the six selected indices only 0 and 63 lie below 64.
    EXPECT_EQ(std::count(bytes, bytes + 64, UChar(1)), 2);
    CoreFree(bytes);
    bytes = sel.ToArray(1000);
    ASSERT_NE(bytes, nullptr);
    // 0, 63, 64, 127 and 128 remain after 200 was deselected.
    EXPECT_EQ(std::count(bytes, bytes + 1000, UChar(1)), 5) << "past the selected words the bytes are 0";
    CoreFree(bytes);

    // SelectAll over a partial word counts only what it adds.
    EXPECT_TRUE(sel.SelectAll(70));
    // 0 to 69 are selected; 0, 63 and 64 were already in that range, so only 127 and 128 add to
    // the 70.
    EXPECT_EQ(sel.GetCount(), 70 + 2);
    EXPECT_TRUE(sel.IsSelected(69));
    EXPECT_FALSE(sel.IsSelected(70));

    // FromArray with a count that is no multiple of 64; non-zero bytes select.
    UChar pattern[67] = {};
    pattern[1] = 2;
    pattern[65] = 255;
    // FromArray replaces the whole selection, so only 1 and 65 remain.
    EXPECT_TRUE(sel.FromArray(pattern, 67));
    ExpectSelects(sel, {1, 65}, 140);

    // Equal selections compare equal whatever storage each kept.
    BaseSelect other;
    EXPECT_TRUE(other.Select(1000));
    // other now holds storage up to 1000 with no bit set there, which equality must ignore.
    EXPECT_TRUE(other.Deselect(1000));
    EXPECT_TRUE(other.Select(65));
    EXPECT_TRUE(other.Select(1));
    EXPECT_TRUE(sel == other);
    EXPECT_TRUE(other.Select(5));
    EXPECT_FALSE(sel == other);
    EXPECT_TRUE(other.CopyTo(&sel));
    // CopyTo overwrites sel with other's {1, 5, 65}, so the count is 3.
    EXPECT_TRUE(sel == other);
    EXPECT_EQ(sel.GetCount(), 3);

    EXPECT_TRUE(sel.Select(1 << 20));
    // 1 << 20 is 1048576, which makes the last element 1048577.
    EXPECT_EQ(sel.GetLastElement(), (1 << 20) + 1);
    sel.DeselectAll();
    EXPECT_EQ(sel.GetLastElement(), 0);
    EXPECT_FALSE(sel.IsSelected(1 << 20));
}
