// The document's undo: what each record type takes back, and how groups form.
#include "test_support.h"

#include <vector>

namespace
{

// Exercises the document's undo buffer. Groups are opened with StartUndo, filled with AddUndo
// records taken before each change, closed with EndUndo, and taken back one group per DoUndo,
// newest first. Each test gets a fresh document from the fixture, which frees it, together with
// any records it still holds, before the base teardown runs. The helpers build named null objects
// and read back child and tag names, so outcomes can be compared as ordered lists.
class SdkUndoTest : public testsupport::SdkTest
{
protected:
    // Each test gets a document of its own.
    void SetUp() override { doc = BaseDocument::Alloc(); }
    void TearDown() override
    {
        BaseDocument::Free(doc);
        SdkTest::TearDown();
    }

    BaseObject* AddNull(const char* name, BaseObject* parent = nullptr)
    {
        BaseObject* op = BaseObject::Alloc(Onull);
        op->SetName(name);
        // InsertObject places op first under parent, or first at the top level. Adding d, b, then
        // a therefore lists them as a, b, d.
        doc->InsertObject(op, parent);
        return op;
    }
    // Names of the children of parent (the top level when null), in order.
    std::vector<std::string> Names(BaseObject* parent = nullptr) const
    {
        std::vector<std::string> names;
        // With a null parent the walk starts at the document's first top-level object. Otherwise
        // it starts at the parent's first child. Either way it follows next links.
        for (BaseObject* op = parent ? parent->GetDown() : doc->GetFirstObject(); op; op = op->GetNext())
            names.push_back(op->GetName().GetStdString());
        return names;
    }
    std::vector<std::string> TagNames(BaseObject* op) const
    {
        std::vector<std::string> names;
        // MakeTag puts a new tag at the front, so this list shows the newest tag first.
        for (BaseTag* tag = op->GetFirstTag(); tag; tag = tag->GetNext())
            names.push_back(tag->GetName().GetStdString());
        return names;
    }
    // A read-only view, used to count groups and the records in each.
    const UndoBuffer& Undo() const { return doc->GetUndoBuffer(); }

    BaseDocument* doc = nullptr;
};

} // namespace

TEST_F(SdkUndoTest, ChangeSmallRestoresTheContainer)
{
    BaseObject* op = AddNull("a");
    // The value 5 is what the record must bring back.
    op->GetDataInstance()->SetInt32(1000, 5);
    ASSERT_TRUE(doc->StartUndo());
    ASSERT_TRUE(doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op));
    op->GetDataInstance()->SetInt32(1000, 6);
    op->GetDataInstance()->SetFloat(1001, 2.5);
    // The matrix change lies outside what the small record keeps, so it survives the undo.
    op->SetMl(MatrixMove(Vector(1, 0, 0)));
    ASSERT_TRUE(doc->EndUndo());

    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(op->GetDataInstance()->GetInt32(1000), 5);
    EXPECT_FALSE(op->GetDataInstance()->HasData(1001)) << "an id written after the record goes again";
    EXPECT_EQ(op->GetMl(), MatrixMove(Vector(1, 0, 0))) << "the small record keeps to the container";
    // Taking a group back removes it from the buffer.
    EXPECT_EQ(doc->GetUndoGroupCount(), 0);
    EXPECT_FALSE(doc->DoUndo()) << "nothing left to take back";
}

TEST_F(SdkUndoTest, ChangeRestoresTheNodeButNotItsTagsOrChildren)
{
    PolygonObject* poly = PolygonObject::Alloc(3, 1);
    poly->SetName("mesh");
    poly->GetPointW()[1] = Vector(1, 2, 3);
    doc->InsertObject(poly, nullptr);
    BaseObject* child = AddNull("child", poly);
    // The child and the tag exist before the record is taken. Neither should move on undo.
    poly->MakeTag(Tpolygonselection)->SetName("kept");

    doc->StartUndo();
    // A full change record brings back name, matrix, points, container and visibility, as the
    // assertions below show. Tags and children are left as they are.
    doc->AddUndo(UNDOTYPE_CHANGE, poly);
    poly->SetName("renamed");
    poly->SetMg(MatrixMove(Vector(0, 5, 0)));
    poly->GetPointW()[1] = Vector(9, 9, 9);
    poly->GetDataInstance()->SetInt32(7, 1);
    poly->SetRenderMode(MODE_OFF);
    poly->MakeTag(Tedgeselection)->SetName("new");
    doc->EndUndo();

    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(poly->GetName(), String("mesh"));
    // The matrix set after the record goes back to identity.
    EXPECT_EQ(poly->GetMl(), Matrix());
    EXPECT_EQ(poly->GetPointR()[1], Vector(1, 2, 3));
    EXPECT_FALSE(poly->GetDataInstance()->HasData(7));
    EXPECT_EQ(poly->GetRenderMode(), MODE_UNDEF);
    EXPECT_EQ(TagNames(poly), (std::vector<std::string>{"new", "kept"})) << "tags have records of their own";
    EXPECT_EQ(poly->GetDown(), child);
}

TEST_F(SdkUndoTest, ChangeOfAPluginObjectKeepsItsPluginData)
{
    // Registering the plugin first lets Alloc build an object that carries plugin node data.
    ASSERT_TRUE(RegisterObjectPlugin(wireloom::WIRELOOM_PLUGIN_ID, "QAV Wireloom",
                                     wireloom::GENERATOR_INFO_FLAGS, wireloom::AllocateGenerator,
                                     "OQAVWireloom", nullptr, 0));
    BaseObject* op = BaseObject::Alloc(wireloom::WIRELOOM_PLUGIN_ID);
    doc->InsertObject(op, nullptr);
    NodeData* data = op->GetNodeData();
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_CHANGE, op);
    op->GetDataInstance()->SetInt32(wireloom::WIRELOOM_MODE, wireloom::MODE_OUTLINE);
    doc->EndUndo();
    ASSERT_TRUE(doc->DoUndo());
    // A fresh object reads MODE_EDGE, so that is the value the undo restores over MODE_OUTLINE.
    EXPECT_EQ(op->GetDataInstance()->GetInt32(wireloom::WIRELOOM_MODE), wireloom::MODE_EDGE);
    EXPECT_EQ(op->GetNodeData(), data) << "the node keeps its identity";
}

TEST_F(SdkUndoTest, NewObjectIsRemovedWhetherRecordedBeforeOrAfterInsertion)
{
    BaseObject* parent = AddNull("parent");
    BaseObject* before = BaseObject::Alloc(Onull);
    BaseObject* after = BaseObject::Alloc(Onull);
    BaseTag* tag = BaseTag::Alloc(Tpolygonselection);
    // Each link reads null once its target is freed. That is how the test sees that the undo freed
    // each node.
    BaseLink beforeLink(before), afterLink(after), tagLink(tag);

    doc->StartUndo();
    // This record is taken before insertion, the next one after it. On undo both must remove and
    // free their node alike.
    doc->AddUndo(UNDOTYPE_NEWOBJ, before);
    before->InsertUnder(parent);
    doc->InsertObject(after, nullptr);
    doc->AddUndo(UNDOTYPE_NEWOBJ, after);
    // The tag is also recorded before it is inserted.
    doc->AddUndo(UNDOTYPE_NEWOBJ, tag);
    parent->InsertTag(tag);
    doc->EndUndo();

    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(beforeLink.GetLink(), nullptr) << "freed";
    EXPECT_EQ(afterLink.GetLink(), nullptr);
    EXPECT_EQ(tagLink.GetLink(), nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"parent"}));
    EXPECT_EQ(parent->GetDown(), nullptr);
    EXPECT_EQ(parent->GetFirstTag(), nullptr);
}

TEST_F(SdkUndoTest, NewObjectNeverInsertedStaysWithItsCreator)
{
    // The object is never inserted, so the undo leaves it alone and the test still owns it.
    BaseObject* loose = BaseObject::Alloc(Onull);
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_NEWOBJ, loose);
    doc->EndUndo();
    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(loose->GetType(), Onull) << "still alive";
    BaseObject::Free(loose);
}

TEST_F(SdkUndoTest, DeletedObjectComesBackWhereItWas)
{
    // a, b (with child c), d at top level: delete b, c's sibling-less child, and the first object.
    BaseObject* d = AddNull("d");
    BaseObject* b = AddNull("b");
    BaseObject* a = AddNull("a");
    BaseObject* c = AddNull("c", b);
    BaseObject* e = AddNull("e", c);
    ASSERT_EQ(Names(), (std::vector<std::string>{"a", "b", "d"}));

    doc->StartUndo();
    // b goes first, taking c and e with it. Then e is removed from inside the already detached b.
    // Then a, the first object. The undo must put each back: a before b, b before d, and e under
    // c.
    for (BaseObject* op : {b, e, a})
    {
        ASSERT_TRUE(doc->AddUndo(UNDOTYPE_DELETEOBJ, op));
        op->Remove();
    }
    doc->EndUndo();
    EXPECT_EQ(Names(), (std::vector<std::string>{"d"}));

    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(Names(b), (std::vector<std::string>{"c"}));
    EXPECT_EQ(Names(c), (std::vector<std::string>{"e"}));
    // d never left. e, restored below c, belongs to the document again.
    EXPECT_EQ(d->GetDocument(), doc);
    EXPECT_EQ(e->GetDocument(), doc);
}

TEST_F(SdkUndoTest, DeletedTagComesBackAfterItsPredecessor)
{
    BaseObject* op = AddNull("op");
    // MakeTag prepends, so making third, then second, then the unnamed tag leaves the order first,
    // second, third.
    BaseTag* third = op->MakeTag(5600);
    BaseTag* second = op->MakeTag(5601);
    op->MakeTag(5602)->SetName("first");
    third->SetName("third");
    second->SetName("second");
    ASSERT_EQ(TagNames(op), (std::vector<std::string>{"first", "second", "third"}));

    doc->StartUndo();
    // The middle tag is removed. Undo must reinsert it after first, its predecessor, not at the
    // front.
    doc->AddUndo(UNDOTYPE_DELETEOBJ, second);
    second->Remove();
    doc->EndUndo();
    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(TagNames(op), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(second->GetObject(), op);
}

TEST_F(SdkUndoTest, TheUndoOwnsWhatItRemoved)
{
    BaseObject* gone = AddNull("gone");
    AddNull("child", gone);
    BaseObject* parent = AddNull("parent");
    BaseTag* tag = parent->MakeTag(Tpolygonselection);
    // The links watch the removed object and the tag, to tell which ones are still alive.
    BaseLink goneLink(gone), tagLink(tag);

    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_DELETEOBJ, gone);
    gone->Remove();
    doc->AddUndo(UNDOTYPE_DELETEOBJ, tag);
    tag->Remove();
    doc->EndUndo();
    EXPECT_NE(goneLink.GetLink(), nullptr) << "held by the undo";

    // A tag whose object went meanwhile has nowhere to return to: the undo frees it.
    BaseObject::Free(parent);
    ASSERT_TRUE(doc->DoUndo());
    // gone comes back with its child, because the subtree was held as one.
    EXPECT_EQ(Names(), (std::vector<std::string>{"gone"}));
    EXPECT_EQ(Names(gone), (std::vector<std::string>{"child"}));
    // The tag had no object to return to, so its link reads null.
    EXPECT_EQ(tagLink.GetLink(), nullptr);

    // Forgotten records free what was removed; the sanitizer build checks that freeing the
    // document with such records left loses nothing either.
    for (int round = 0; round < 2; ++round)
    {
        doc->StartUndo();
        doc->AddUndo(UNDOTYPE_DELETEOBJ, gone);
        gone->Remove();
        doc->EndUndo();
        // Round 0 flushes the records, which frees gone. Round 1 leaves its record for the
        // document's free in TearDown.
        if (round == 0)
        {
            doc->FlushUndoBuffer();
            EXPECT_EQ(goneLink.GetLink(), nullptr);
            EXPECT_EQ(doc->GetUndoGroupCount(), 0);
            // A new object replaces the freed one, so round 1 has something to delete.
            gone = AddNull("gone again");
        }
    }
}

TEST_F(SdkUndoTest, RecordsOfNodesFreedMeanwhileAreSkipped)
{
    BaseObject* op = AddNull("op");
    BaseObject* other = AddNull("other");
    doc->StartUndo();
    // Three records name op, which is freed before the undo runs. The group must still take back
    // the record for other.
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    doc->AddUndo(UNDOTYPE_CHANGE, op);
    doc->AddUndo(UNDOTYPE_NEWOBJ, op);
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, other);
    doc->EndUndo();
    other->GetDataInstance()->SetInt32(1, 1);
    BaseObject::Free(op);
    ASSERT_TRUE(doc->DoUndo());
    // Only other's record applies, so the id 1 written after it is removed.
    EXPECT_FALSE(other->GetDataInstance()->HasData(1));
}

TEST_F(SdkUndoTest, GroupsNestAndCountEvenWhenEmpty)
{
    BaseObject* op = AddNull("op");
    BaseContainer& data = *op->GetDataInstance();
    EXPECT_FALSE(doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op)) << "no group open";
    // Closing with no open group fails too.
    EXPECT_FALSE(doc->EndUndo());

    doc->StartUndo();
    // A null node is refused.
    EXPECT_FALSE(doc->AddUndo(UNDOTYPE_CHANGE_SMALL, nullptr));
    EXPECT_FALSE(doc->AddUndo(UNDOTYPE(41), op)) << "a type the undo does not know";
    BaseObject* loose = BaseObject::Alloc(Onull);
    EXPECT_FALSE(doc->AddUndo(UNDOTYPE_DELETEOBJ, loose)) << "a node that hangs nowhere has another owner";
    BaseObject::Free(loose);
    data.SetInt32(1, 1);
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    data.SetInt32(1, 2);
    doc->StartUndo(); // joins the open group
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    data.SetInt32(1, 3);
    doc->EndUndo();
    EXPECT_EQ(doc->GetUndoGroupCount(), 0) << "still open";
    EXPECT_FALSE(doc->DoUndo()) << "no undo while a group is open";
    doc->EndUndo();

    // An empty group still counts as a group and as one undo step.
    doc->StartUndo();
    doc->EndUndo();
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    data.SetInt32(1, 4);
    doc->EndUndo();

    // Three groups: the nested one with two records, the empty one, and the last one with a single
    // record.
    ASSERT_EQ(doc->GetUndoGroupCount(), 3);
    // Index 0 is the oldest group, the nested one. Its second record is a small change.
    EXPECT_EQ(Undo().GetEntryCount(0), 2);
    EXPECT_EQ(Undo().GetEntryType(0, 1), UNDOTYPE_CHANGE_SMALL);
    EXPECT_EQ(Undo().GetEntryCount(1), 0);
    // Queries out of range give 0 records and UNDOTYPE_NONE.
    EXPECT_EQ(Undo().GetEntryCount(3), 0);
    EXPECT_EQ(Undo().GetEntryType(0, 2), UNDOTYPE_NONE);

    // Trace: the records held 1, 2 and 3 in turn, and then 4 was written. The last group's record
    // brings back 3. The empty group changes nothing. The nested group takes back its records
    // holding 2 and then 1, ending at 1.
    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(data.GetInt32(1), 3);
    ASSERT_TRUE(doc->DoUndo()) << "an empty group is one step";
    EXPECT_EQ(data.GetInt32(1), 3);
    ASSERT_TRUE(doc->DoUndo()) << "both records of the nested group go together";
    EXPECT_EQ(data.GetInt32(1), 1);
    EXPECT_EQ(doc->GetUndoGroupCount(), 0);
}
