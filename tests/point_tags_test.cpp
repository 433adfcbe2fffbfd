// Point tags: marking and naming after an in/exclude list's marked entries, the description they
// add, lookup by parameter, drawing point lists, and creation and orphan removal with undo.
#include "point_fixtures.h"
#include "test_support.h"

#include "GetPointFunctions.h"

using namespace wireloom;

namespace
{

// Fixture for the point-tag tests. Every point tag goes on the null object `holder`, and `list` is
// the in/exclude list whose marked entries the tested routines read. Both are rebuilt for each
// test.
class PointTagsTest : public testsupport::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        holder = Add(Onull, nullptr, "holder");
    }

    // A point tag on holder linking source with a kind, inserted after the holder's other tags.
    BaseTag* PointTag(BaseList2D* source, Int32 kind = SOURCE_POLYGON)
    {
        // Walks to the last tag so the new tag is inserted after it, which keeps tag order equal
        // to call order. With no tags, `last` stays null and MakeTag puts the tag first, which for
        // an empty chain is the only place.
        BaseTag* last = holder->GetFirstTag();
        while (last && last->GetNext())
            last = last->GetNext();
        BaseTag* tag = holder->MakeTag(POINT_SOURCE_TAG, last);
        EXPECT_NE(tag, nullptr);
        tag->GetDataInstance()->SetLink(POINT_TAG_SOURCE_ID, source);
        tag->GetDataInstance()->SetInt32(SOURCE_KIND_ID, kind);
        // The name "old" shows which tags a routine renamed or created. Tags from CreatePointTag
        // carry their source's name, and tags of another type read as "".
        tag->SetName("old");
        return tag;
    }
    // Appends object to the list, marked or not.
    void Entry(BaseObject* object, Bool marked)
    {
        // Entries are appended, so entry index i is the i-th `Entry` call. Tests later toggle
        // marks by that index: `GetData(0)` is the first object added, `GetData(2)` the third.
        list.InsertObject(object, 3);
        list.GetData(list.GetObjectCount() - 1)->SetBool(ENTRY_MARK_ID, marked);
    }
    std::vector<std::string> TagNames() const
    {
        // Lists every tag on `holder` in chain order, point tags or not, so a foreign tag shows up
        // as its empty name.
        std::vector<std::string> names;
        for (BaseTag* tag = holder->GetFirstTag(); tag; tag = tag->GetNext())
            names.push_back(tag->GetName().GetStdString());
        return names;
    }
    std::vector<Int32> LeadFlags() const
    {
        std::vector<Int32> flags;
        for (BaseTag* tag = holder->GetFirstTag(); tag; tag = tag->GetNext())
            flags.push_back(tag->GetDataInstance()->GetInt32(POINT_TAG_LEAD_ID, -1));
        return flags;
    }

    BaseObject* holder = nullptr;
    InExcludeData list;
};

} // namespace

// POINT_SOURCE_TAG has no NodeData, so everything it holds lives in its container, and a clone
// carries container values such as the polygon mode.
TEST_F(PointTagsTest, PointTagsArePlainTagsOfAnUnregisteredType)
{
    BaseTag* tag = BaseTag::Alloc(POINT_SOURCE_TAG);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetType(), POINT_SOURCE_TAG);
    EXPECT_EQ(tag->GetNodeData(), nullptr);
    tag->GetDataInstance()->SetInt32(POINT_TAG_POLYGON_MODE_ID, 3);
    BaseTag* copy = static_cast<BaseTag*>(tag->GetClone(COPYFLAGS::NONE));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDataInstance()->GetInt32(POINT_TAG_POLYGON_MODE_ID), 3);
    BaseTag::Free(copy);
    BaseTag::Free(tag);
}

TEST_F(PointTagsTest, TheLeadTagOfThreeMarkedEntriesIsNamedAfterTheirCount)
{
    BaseObject* a = Add(Onull, nullptr, "A");
    BaseObject* b = Add(Onull, nullptr, "B");
    BaseObject* c = Add(Onull, nullptr, "C");
    BaseObject* d = Add(Onull, nullptr, "D");
    // Tag order: B, D (not marked), A, C; the list order does not matter.
    BaseTag* lead = PointTag(b);
    PointTag(d);
    PointTag(a);
    PointTag(c);
    // Made without a predecessor, this tag lands first. It is why index 0 of the name and flag
    // lists reads "" and -1.
    holder->MakeTag(5612); // another tag type, first, is left alone
    for (BaseObject* object : {a, b, c})
        Entry(object, true);
    Entry(d, false);

    // The description dirty count is taken before the update so the check after it can show the
    // update raised it.
    const Int32 description = lead->GetDirty(DIRTYFLAGS::DESCRIPTION);
    EXPECT_TRUE(UpdatePointTags(holder, &list));
    // Marked are B, A and C, three entries, so the lead is named "3 Elements". Every other point
    // tag, marked or not, is renamed after its source in place of "old".
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"", "3 Elements", "D", "A", "C"}));
    EXPECT_EQ(LeadFlags(), (std::vector<Int32>{-1, 1, 0, 0, 0}));
    EXPECT_GT(lead->GetDirty(DIRTYFLAGS::DESCRIPTION), description);

    // Two marked entries are already counted.
    list.GetData(0)->SetBool(ENTRY_MARK_ID, false);
    EXPECT_TRUE(UpdatePointTags(holder, &list));
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"", "2 Elements", "D", "A", "C"}));
    EXPECT_EQ(LeadFlags(), (std::vector<Int32>{-1, 1, 0, 0, 0}));

    // One marked entry: the lead keeps its source's name.
    list.GetData(2)->SetBool(ENTRY_MARK_ID, false);
    EXPECT_TRUE(UpdatePointTags(holder, &list));
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"", "B", "D", "A", "C"}));
    EXPECT_EQ(LeadFlags(), (std::vector<Int32>{-1, 1, 0, 0, 0}));

    // A null list changes nothing.
    lead->SetName("kept");
    // With a null list the call still reports success but renames nothing.
    EXPECT_TRUE(UpdatePointTags(holder, nullptr));
    EXPECT_EQ(lead->GetName(), String("kept"));
}

// A spline source and a polygon source are both marked, yet their kinds differ, so no group of
// marked tags forms and no tag becomes the lead.
TEST_F(PointTagsTest, KindsThatDifferGiveNoMarkedTags)
{
    BaseObject* a = Add(Onull, nullptr, "A");
    BaseObject* b = Add(Onull, nullptr, "B");
    PointTag(a, SOURCE_SPLINE);
    PointTag(b, SOURCE_POLYGON);
    Entry(a, true);
    Entry(b, true);

    BaseArray<BaseObject*> objects;
    EXPECT_TRUE(CollectMarkedObjects(&list, doc, objects));
    EXPECT_EQ(testsupport::ObjectNames(objects), (std::vector<std::string>{"A", "B"}));
    BaseArray<BaseTag*> tags;
    // The null placeholder shows that CollectMarkedPointTags clears its output on failure instead
    // of only leaving appended entries.
    tags.Append(nullptr);
    EXPECT_FALSE(CollectMarkedPointTags(holder, objects, tags));
    EXPECT_TRUE(tags.IsEmpty()) << "emptied";
    // A null holder also fails.
    EXPECT_FALSE(CollectMarkedPointTags(nullptr, objects, tags));

    EXPECT_TRUE(UpdatePointTags(holder, &list));
    EXPECT_EQ(LeadFlags(), (std::vector<Int32>{0, 0}));
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"A", "B"}));

    // Entries whose object is gone, and a null list, add nothing.
    BaseObject::Free(a);
    objects.Flush();
    EXPECT_TRUE(CollectMarkedObjects(&list, doc, objects));
    EXPECT_EQ(testsupport::ObjectNames(objects), (std::vector<std::string>{"B"}));
    // With a null list the call succeeds without flushing `objects`. B from the previous call is
    // still there, so callers flush first, as done above.
    EXPECT_TRUE(CollectMarkedObjects(nullptr, doc, objects));
    EXPECT_EQ(objects.GetCount(), 1);
}

TEST_F(PointTagsTest, LookupByParameterIdFindsTheLeadTag)
{
    BaseObject* a = Add(Onull, nullptr, "A");
    BaseTag* tag = PointTag(a);
    Entry(a, true);
    struct Case
    {
        Int32 id;
        Bool found;
    };
    // Lookup finds the lead tag for ids from 5000 through 5500 inclusive. 4999 and 5501 fall just
    // outside that range.
    for (const Case c :
         {Case{4999, false}, Case{5000, true}, Case{5003, true}, Case{5500, true}, Case{5501, false}})
        EXPECT_EQ(FindPointTagForParameter(holder, DescID(c.id), &list, doc), c.found ? tag : nullptr)
            << c.id;
    // Each of these fails for its own reason: no list, an id with no levels, or no marked entry to
    // take a lead tag from.
    EXPECT_EQ(FindPointTagForParameter(holder, DescID(5001), nullptr, doc), nullptr) << "no list";
    EXPECT_EQ(FindPointTagForParameter(holder, DescID(), &list, doc), nullptr) << "an empty id";
    list.GetData(0)->SetBool(ENTRY_MARK_ID, false);
    EXPECT_EQ(FindPointTagForParameter(holder, DescID(5001), &list, doc), nullptr) << "nothing marked";
}

TEST_F(PointTagsTest, TheDescriptionShowsTheSwitchesTheListAndTheLeadTagsParameters)
{
    BaseObject* a = Add(Onull, nullptr, "A");
    // Creating the tag through the drop routine gives it the container a real tag gets: source A,
    // list id 3000 and the extra value 7. Its kind is then changed to spline.
    CreatePointTag(holder, DescriptionCheckDragAndDrop{DescID(3000), a, true}, 3000, 7);
    BaseTag* tag = holder->GetFirstTag();
    ASSERT_NE(tag, nullptr);
    tag->GetDataInstance()->SetInt32(SOURCE_KIND_ID, SOURCE_SPLINE);
    Entry(a, true);
    const DescID parent(DescLevel(1000));
    auto ids = [](const Description& description)
    {
        std::vector<Int32> values;
        for (Int32 i = 0; i < description.GetCount(); ++i)
            values.push_back(description.GetEntry(i)->id[0].id);
        return values;
    };

    Description description;
    // The arguments are the list's id 3000, the parent for the routine's own entries, and the ids
    // of the two switches 3001 and 3002. The expected order is switches, then the list, then the
    // tag's parameters.
    EXPECT_TRUE(
        AddPointTagDescription(holder, DESCFLAGS_DESC::NONE, &description, 3000, parent, 3001, 3002, &list));
    // The lead tag's own parameters in its container's order, its name (the first) left out.
    EXPECT_EQ(ids(description), (std::vector<Int32>{3001, 3002, 3000, 5005, 5002, 5003, 2010, 2017, 5001}));
    EXPECT_EQ(description.GetEntry(0)->settings.GetString(DESC_NAME), String("Show All Used Points"));
    EXPECT_EQ(description.GetEntry(0)->id[0].dtype, DTYPE_BOOL);
    EXPECT_EQ(description.GetEntry(0)->parent, parent);
    EXPECT_EQ(description.GetEntry(1)->settings.GetString(DESC_NAME), String("Always Show Points"));
    const Description::Entry* objects = description.GetEntry(2);
    EXPECT_EQ(objects->id[0].dtype, CUSTOMDATATYPE_INEXCLUDE_LIST);
    std::vector<Int32> keys;
    for (Int32 i = 0; i < objects->settings.GetCount(); ++i)
        keys.push_back(objects->settings.GetIndexId(i));
    EXPECT_EQ(keys,
              (std::vector<Int32>{DESC_ANIMATE, 1, 17, 25, 2066, 2068, 2065, 2000, 2001, 2002, 2003, 2004}));
    EXPECT_EQ(objects->settings.GetString(DESC_NAME), String("Objects"));
    const BaseContainer* accept = objects->settings.GetContainerInstance(DESC_ACCEPT);
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->GetCount(), 2);
    EXPECT_TRUE(accept->HasData(Obase));
    EXPECT_TRUE(accept->HasData(Oparticlegroup));
    EXPECT_EQ(objects->settings.GetInt32(2003), 1037025);
    EXPECT_EQ(objects->settings.GetInt32(2004), 1037026);
    EXPECT_EQ(objects->settings.GetInt32(2065), 3);
    // The tag's parameters go into the group that browsing its description reports (a plain tag's
    // parameters sit in no group), not under the parent given for the routine's own entries.
    for (Int32 i = 3; i < description.GetCount(); ++i)
        EXPECT_EQ(description.GetEntry(i)->parent, DescID()) << description.GetEntry(i)->id[0].id;

    // Zero ids leave the switches out; no marked tag leaves the tag's parameters out.
    description.Clear();
    EXPECT_TRUE(
        AddPointTagDescription(holder, DESCFLAGS_DESC::NONE, &description, 3000, parent, 0, 0, &list));
    // With both switch ids 0 only the list and the tag's parameters remain.
    EXPECT_EQ(ids(description), (std::vector<Int32>{3000, 5005, 5002, 5003, 2010, 2017, 5001}));
    description.Clear();
    EXPECT_TRUE(
        AddPointTagDescription(holder, DESCFLAGS_DESC::NONE, &description, 3000, parent, 0, 0, nullptr));
    // With no list there is no marked tag, so only the list entry 3000 is added.
    EXPECT_EQ(ids(description), (std::vector<Int32>{3000}));

    // A single requested id filters the routine's own entries, not the tag's.
    description.Clear();
    const DescID single(3002);
    // Only 3002 of the routine's own ids passes the single-id filter, so 3001 and 3000 drop out,
    // while all six tag parameters still appear.
    description.SetSingleDescID(&single);
    EXPECT_TRUE(
        AddPointTagDescription(holder, DESCFLAGS_DESC::NONE, &description, 3000, parent, 3001, 3002, &list));
    EXPECT_EQ(ids(description), (std::vector<Int32>{3002, 5005, 5002, 5003, 2010, 2017, 5001}));

    // A refused entry ends the routine, keeping what was added.
    description.Clear();
    // With room for two entries only the switches fit. Refusing 3000 stops the routine, yet it
    // still returns true.
    sdktest::SetDescriptionEntryLimit(2);
    EXPECT_TRUE(
        AddPointTagDescription(holder, DESCFLAGS_DESC::NONE, &description, 3000, parent, 3001, 3002, &list));
    EXPECT_EQ(ids(description), (std::vector<Int32>{3001, 3002}));
    description.Clear();
    // With room for five entries the list takes one slot and the first four tag parameters fill
    // the rest.
    sdktest::SetDescriptionEntryLimit(5);
    EXPECT_TRUE(
        AddPointTagDescription(holder, DESCFLAGS_DESC::NONE, &description, 3000, parent, 0, 0, &list));
    EXPECT_EQ(ids(description), (std::vector<Int32>{3000, 5005, 5002, 5003, 2010}));
}

TEST_F(PointTagsTest, PointListsAreDrawnAsBigGreenHandles)
{
    BaseDraw* bd = BaseDraw::Alloc();
    ASSERT_NE(bd, nullptr);
    // The holder is moved off the origin so the matrix record can be told apart from an identity
    // matrix.
    holder->SetMg(MatrixMove(Vector(0.0, 3.0, 0.0)));
    BaseDrawHelp bh(bd, holder);
    PointLists lists;
    lists.Append(BaseArray<Vector>{Vector(1.0), Vector(2.0)});
    lists.Append(BaseArray<Vector>{Vector(3.0)});
    struct Case
    {
        const char* name;
        DRAWPASS pass;
        Bool always;
        Bool showAll;
        std::vector<UChar> marks;
        std::vector<Vector> drawn; // empty: not even matrix and pen
        Bool setUp;
    };
    // In the object pass only `always` draws, and the highlights pass never draws. In the handles
    // pass mark i selects list i, a missing mark counts as unmarked, and `showAll` draws every
    // list even with no marks. Whenever setup happens it comes before any point, even if no point
    // follows.
    const Case cases[] = {
        {"object pass", DRAWPASS::OBJECT, false, true, {1, 1}, {}, false},
        {"object pass, always",
         DRAWPASS::OBJECT,
         true,
         true,
         {1, 1},
         {Vector(1.0), Vector(2.0), Vector(3.0)},
         true},
        {"highlights, always", DRAWPASS::HIGHLIGHTS, true, true, {1, 1}, {}, false},
        {"handles, first marked", DRAWPASS::HANDLES, false, false, {1, 0}, {Vector(1.0), Vector(2.0)}, true},
        {"handles, second marked", DRAWPASS::HANDLES, false, false, {0, 1}, {Vector(3.0)}, true},
        {"handles, fewer marks than lists", DRAWPASS::HANDLES, false, false, {0}, {}, true},
        {"handles, show all without marks",
         DRAWPASS::HANDLES,
         false,
         true,
         {},
         {Vector(1.0), Vector(2.0), Vector(3.0)},
         true},
    };
    for (const Case& c : cases)
    {
        // Records are cleared for each case so counts and positions refer to this call alone.
        bd->ClearDrawRecords();
        BaseArray<UChar> marks;
        for (UChar m : c.marks)
            marks.Append(m);
        DrawPointLists(holder, Int32(c.pass), bd, &bh, c.always, c.showAll, marks, lists);
        const std::vector<DrawRecord>& records = bd->GetDrawRecords();
        if (!c.setUp)
        {
            EXPECT_TRUE(records.empty()) << c.name;
            continue;
        }
        // Setup is always two records, pen then matrix, followed by one handle record per drawn
        // point.
        ASSERT_EQ(records.size(), 2 + c.drawn.size()) << c.name;
        EXPECT_EQ(records[0].kind, DrawRecord::Kind::PEN);
        EXPECT_EQ(records[0].colour, Vector(0.1, 0.9, 0.1));
        EXPECT_EQ(records[0].flags, 0);
        EXPECT_EQ(records[1].kind, DrawRecord::Kind::MATRIX);
        EXPECT_EQ(records[1].matrix, holder->GetMg());
        for (size_t i = 0; i < c.drawn.size(); ++i)
        {
            EXPECT_EQ(records[2 + i].a, c.drawn[i]) << c.name;
            EXPECT_EQ(records[2 + i].handle, DRAWHANDLE::BIG);
            EXPECT_EQ(records[2 + i].flags, 0x1000) << "the R25 numbering";
        }
    }
    BaseDraw::Free(bd);
}

TEST_F(PointTagsTest, CreationAndOrphanRemovalAreUndone)
{
    BaseObject* a = Add(Onull, nullptr, "A");
    BaseObject* gone = Add(Onull, nullptr, "gone");
    BaseObject* kept = Add(Onull, nullptr, "kept");
    // After these calls the chain reads kept's tag, then the foreign tag inserted after it, then
    // gone's tag: "old", "", "old".
    PointTag(kept);
    PointTag(gone);
    holder->MakeTag(5612, holder->GetFirstTag());
    BaseObject::Free(gone); // its tag is an orphan now

    // Another parameter, or no node: nothing happens.
    CreatePointTag(holder, DescriptionCheckDragAndDrop{DescID(3001), a, true}, 3000, 7);
    CreatePointTag(holder, DescriptionCheckDragAndDrop{DescID(3000), nullptr, true}, 3000, 7);
    RemoveOrphanPointTags(holder, DescriptionCheckDragAndDrop{DescID(3001), a, true}, 3000);
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"old", "", "old"}));

    ASSERT_TRUE(doc->StartUndo());
    // The new tag for A is inserted first, and gone's orphaned tag is removed in the same call.
    CreatePointTag(holder, DescriptionCheckDragAndDrop{DescID(3000), a, true}, 3000, 7);
    ASSERT_TRUE(doc->EndUndo());
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"A", "old", ""})) << "new tag first, orphan removed";
    const BaseContainer data = holder->GetFirstTag()->GetData();
    std::vector<Int32> keys;
    for (Int32 i = 0; i < data.GetCount(); ++i)
        keys.push_back(data.GetIndexId(i));
    // A fresh tag's container holds exactly these five keys, in this order.
    EXPECT_EQ(keys, (std::vector<Int32>{5005, 5002, 5003, 2010, 2017}));
    EXPECT_EQ(data.GetLink(POINT_TAG_SOURCE_ID, doc), a);
    EXPECT_EQ(data.GetInt32(POINT_TAG_SPLINE_MODE_ID), 1);
    EXPECT_EQ(data.GetInt32(POINT_TAG_POLYGON_MODE_ID), 1);
    EXPECT_EQ(data.GetInt32(POINT_TAG_LIST_ID), 3000);
    EXPECT_EQ(data.GetInt32(POINT_TAG_AUX_ID), 7);
    // Within the one undo group the orphan's deletion is recorded before the new tag's creation.
    ASSERT_EQ(doc->GetUndoBuffer().GetEntryCount(0), 2);
    EXPECT_EQ(doc->GetUndoBuffer().GetEntryType(0, 0), UNDOTYPE_DELETEOBJ);
    EXPECT_EQ(doc->GetUndoBuffer().GetEntryType(0, 1), UNDOTYPE_NEWOBJ);

    // A second drop of the same node creates nothing.
    CreatePointTag(holder, DescriptionCheckDragAndDrop{DescID(3000), a, true}, 3000, 7);
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"A", "old", ""}));

    // Undo takes the new tag away and puts the orphan back where it was.
    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"old", "", "old"}));

    // A node that already has a point tag: nothing is created, orphans still go.
    ASSERT_TRUE(doc->StartUndo());
    // Kept already has a point tag, so no tag is created, yet the orphan of gone is still removed
    // inside the undo group.
    CreatePointTag(holder, DescriptionCheckDragAndDrop{DescID(3000), kept, true}, 3000, 7);
    ASSERT_TRUE(doc->EndUndo());
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"old", ""}));
    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"old", "", "old"}));

    // Orphans alone; without an open undo group they are freed.
    ASSERT_TRUE(doc->StartUndo());
    RemoveOrphanPointTags(holder, DescriptionCheckDragAndDrop{DescID(3000), a, true}, 3000);
    ASSERT_TRUE(doc->EndUndo());
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"old", ""}));
    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"old", "", "old"}));
    // Outside an undo group the orphan is removed with no undo step recorded, so the DoUndo after
    // it has nothing to revert.
    RemoveOrphanPointTags(holder, DescriptionCheckDragAndDrop{DescID(3000), a, true}, 3000);
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"old", ""}));
    EXPECT_FALSE(doc->DoUndo());

    // A tag that cannot be allocated leaves the scene as it is.
    sdktest::FailNodeAllocations(POINT_SOURCE_TAG, 1);
    // The single allocation failure leaves the chain unchanged, and with no orphan left there is
    // nothing else to remove.
    CreatePointTag(holder, DescriptionCheckDragAndDrop{DescID(3000), a, true}, 3000, 7);
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"old", ""}));
}
