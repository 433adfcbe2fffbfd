// The dirty sum over a field list (with the nested lists its field objects group) and the indices
// a selection tag selects.
#include "test_support.h"

#include <vector>

using namespace wireloom;

namespace
{

class FieldHelpersTest : public testsupport::GeneratorTest
{
protected:
    BaseObject* Add(Int32 type, const String& name)
    {
        return testsupport::AddObject(doc, type, nullptr, name);
    }
    // A layer linking linked, of type FLfield unless told otherwise; linked may be nullptr for an
    // empty layer.
    static FieldLayer Layer(BaseList2D* linked, Int32 type = FLfield)
    {
        FieldLayer layer;
        layer.field.SetLink(linked);
        layer.type = type;
        return layer;
    }
    // Stores the layers in the given order as a field-list parameter id on node, replacing any
    // earlier value there.
    static void StoreList(BaseList2D* node, Int32 id, std::initializer_list<FieldLayer> layers)
    {
        FieldList list;
        for (const FieldLayer& layer : layers)
            list.AppendLayer(layer);
        node->GetDataInstance()->SetData(id, GeData(CUSTOMDATATYPE_FIELDLIST, list));
    }
    // Gives node a dirty count of its own (matrix, data and cache classes) so sums tell nodes apart.
    static Int32 Dirty(BaseObject* node, Int32 raises)
    {
        // Each raise marks the cache dirty once; the count is read afterwards and includes
        // whatever the object already had.
        for (Int32 i = 0; i < raises; ++i)
            node->SetDirty(DIRTYFLAGS::CACHE);
        return GetDirtyCount(node, DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE);
    }
};

} // namespace

TEST_F(FieldHelpersTest, DirtySumOverLayersAndNestedLists)
{
    BaseObject* a = Add(Fconstant, "a");
    BaseObject* group = Add(Onull, "group"); // groups c and d in a nested list
    BaseObject* c = Add(Fconstant, "c");
    BaseObject* d = Add(Flinear, "d");
    BaseObject* e = Add(Fspherical, "e");
    BaseObject* hidden = Add(Fconstant, "hidden"); // nested below a layer that is not FLfield
    BaseObject* holder = Add(Onull, "holder");
    // Raising by 1, 10, 100, 1000 and 10000 gives each node a clearly different count.
    const Int32 da = Dirty(a, 1), dg = Dirty(group, 10), dc = Dirty(c, 100), dd = Dirty(d, 1000),
                de = Dirty(e, 10000);
    Dirty(hidden, 100000);
    // The empty layer sits between c and d, so a sum holding both dc and dd shows the walk goes
    // past it.
    StoreList(group, FIELDLAYER_NESTED_LIST, {Layer(c), Layer(nullptr), Layer(d)});
    // hidden sits under e's nested list, yet e is used only as a point layer, whose nested list is
    // not read.
    StoreList(e, FIELDLAYER_NESTED_LIST, {Layer(hidden)});

    struct Case
    {
        const char* what;
        std::vector<FieldLayer> layers;
        Int32 sum;
        Int32 kind;
    };
    // Each expected sum uses only the counts taken above; kind becomes 1 once a folder or point
    // layer is present and stays 0 for plain fields and groups.
    const Case cases[] = {
        {"one field", {Layer(a)}, da, 0},
        {"a group and its nested fields", {Layer(group)}, dg + dc + dd, 0},
        {"a folder", {Layer(a), Layer(nullptr, FLfolder)}, da, 1},
        {"a point layer: its own count, not its nested list", {Layer(e, FLpointLayer)}, de, 1},
        {"everything",
         {Layer(a), Layer(group), Layer(e, FLpointLayer), Layer(nullptr)},
         da + dg + dc + dd + de,
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FieldList list;
        for (const FieldLayer& layer : c.layers)
            list.AppendLayer(layer);
        holder->GetDataInstance()->SetData(WIRELOOM_FIELDS, GeData(CUSTOMDATATYPE_FIELDLIST, list));
        Int32 sum = 5;
        Int32 kind = 0;
        Generator().SumFieldListDirty(WIRELOOM_FIELDS, sum, kind, holder, doc);
        EXPECT_EQ(sum, 5 + c.sum) << "adds to what the caller had";
        EXPECT_EQ(kind, c.kind);
        kind = 1;
        Generator().SumFieldListDirty(WIRELOOM_FIELDS, sum, kind, holder, doc);
        EXPECT_EQ(kind, 1) << "never cleared";
    }
}

TEST_F(FieldHelpersTest, DirtySumCountsMatrixDataAndCacheOnly)
{
    BaseObject* a = Add(Fconstant, "a");
    BaseObject* holder = Add(Onull, "holder");
    StoreList(holder, WIRELOOM_FIELDS, {Layer(a)});
    auto sum = [&]
    {
        Int32 total = 0;
        Int32 kind = 0;
        Generator().SumFieldListDirty(WIRELOOM_FIELDS, total, kind, holder, doc);
        return total;
    };
    const Int32 before = sum();
    // Moving the field raises its matrix count by exactly one, which the sum picks up.
    a->SetMg(MatrixMove(Vector(1.0)));
    EXPECT_EQ(sum(), before + 1);
    // Selection and children changes lie outside the three counted classes, so the sum stays put.
    a->SetDirty(DIRTYFLAGS::SELECT | DIRTYFLAGS::CHILDREN);
    EXPECT_EQ(sum(), before + 1);
}

TEST_F(FieldHelpersTest, DirtySumLeavesEverythingAloneWithoutAList)
{
    BaseObject* holder = Add(Onull, "holder");
    BaseDocument* other = BaseDocument::Alloc();
    BaseObject* elsewhere = testsupport::AddObject(other, Fconstant);
    // The field lives in another document and is marked dirty, so a sum that read it would change.
    elsewhere->SetDirty(DIRTYFLAGS::DATA);
    struct Case
    {
        const char* what;
        GeListNode* node;
        Int32 id;
    };
    // Parameter 1234 holds a plain integer, which gives the not-a-field-list case.
    holder->GetDataInstance()->SetInt32(1234, 7);
    StoreList(holder, WIRELOOM_FIELDS, {Layer(elsewhere)});
    const Case cases[] = {
        {"no node", nullptr, WIRELOOM_FIELDS},
        {"no such parameter", holder, 999},
        {"not a field list", holder, 1234},
        {"a layer linking another document's object", holder, WIRELOOM_FIELDS},
    };
    for (const Case& c : cases)
    {
        // All four cases must leave both outputs as they came in.
        Int32 sum = 3;
        Int32 kind = 0;
        Generator().SumFieldListDirty(c.id, sum, kind, c.node, doc);
        EXPECT_EQ(sum, 3) << c.what;
        EXPECT_EQ(kind, 0) << c.what;
    }
    BaseDocument::Free(other);
}

TEST_F(FieldHelpersTest, SelectedIndicesOfTheFirstTag)
{
    BaseObject* owner = Add(Onull, "owner");
    BaseObject* other = Add(Onull, "other");
    // Polygons 1, 3 and 6 are selected on owner; the other tags are decoys of different kinds.
    auto* selected = static_cast<SelectionTag*>(owner->MakeTag(Tpolygonselection));
    for (Int32 i : {1, 3, 6})
        selected->GetBaseSelect()->Select(i);
    BaseTag* empty = owner->MakeTag(Tedgeselection);
    auto* elsewhere = static_cast<SelectionTag*>(other->MakeTag(Tpolygonselection));
    elsewhere->GetBaseSelect()->Select(0);
    BaseTag* plain = owner->MakeTag(Tpoint);

    struct Case
    {
        const char* what;
        BaseArray<BaseTag*> tags;
        Int32 count;
        std::vector<Int32> expected;
    };
    // Only indices below count come back, so count 5 keeps 1 and 3, and a count of 0 or below
    // gives none. A first tag that is empty, foreign, not a selection tag or null gives none even
    // when a good tag follows.
    const Case cases[] = {
        {"all below the count", {selected}, 8, {1, 3, 6}},
        {"cut at the count", {selected}, 5, {1, 3}},
        {"no count", {selected}, 0, {}},
        {"negative count", {selected}, -4, {}},
        {"only the first tag counts", {empty, selected}, 8, {}},
        {"a tag on another object", {elsewhere}, 8, {}},
        {"no tags", {}, 8, {}},
        {"not a selection tag", {plain, selected}, 8, {}},
        {"a null tag", {nullptr}, 8, {}},
    };
    for (const Case& c : cases)
    {
        const IndexRun indices = Generator().SelectedIndicesOfTag(owner, c.tags, c.count);
        EXPECT_EQ(std::vector<Int32>(indices.begin(), indices.end()), c.expected) << c.what;
    }
}
