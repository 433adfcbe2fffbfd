/*
 * Tests an object hierarchy and its document: where inserted objects land among their siblings,
 * parent and document links after removal and freeing, how local and global matrices convert
 * through a scaled parent, what a clone carries with and without its children, freeing very large
 * trees, and allocation of unregistered type ids. Each test builds its objects directly and frees
 * them at the end.
 */
#include "test_support.h"

#include <vector>

namespace
{

// Lists only the direct children, in sibling order, by going down to the first child and then
// along GetNext until null; grandchildren are not visited.
std::vector<BaseObject*> Children(BaseObject* parent)
{
    std::vector<BaseObject*> list;
    for (BaseObject* child = parent->GetDown(); child; child = child->GetNext())
        list.push_back(child);
    return list;
}

} // namespace

TEST(SdkScene, InsertUnderMakesTheFirstChild)
{
    BaseDocument* doc = BaseDocument::Alloc();
    BaseObject* parent = BaseObject::Alloc(Onull);
    doc->InsertObject(parent, nullptr);
    BaseObject* a = BaseObject::Alloc(Onull);
    BaseObject* b = BaseObject::Alloc(Onull);
    a->InsertUnder(parent);
    b->InsertUnder(parent);
    // InsertUnder makes the object the first child, so b, inserted after a, comes before it.
    EXPECT_EQ(Children(parent), (std::vector<BaseObject*>{b, a}));
    EXPECT_EQ(a->GetUp(), parent);
    EXPECT_EQ(parent->GetUp(), nullptr) << "top-level objects have no parent";
    EXPECT_EQ(a->GetDocument(), doc);

    b->Remove();
    EXPECT_EQ(Children(parent), (std::vector<BaseObject*>{a}));
    EXPECT_EQ(b->GetDocument(), nullptr);
    b->InsertAfter(a);
    EXPECT_EQ(Children(parent), (std::vector<BaseObject*>{a, b}));
    BaseObject::Free(a);
    // Freeing an object that is still linked must unlink it from its siblings, leaving b as the
    // only child.
    EXPECT_EQ(Children(parent), (std::vector<BaseObject*>{b}));
    BaseDocument::Free(doc);
}

TEST(SdkScene, GlobalMatricesFollowTheParents)
{
    BaseObject* parent = BaseObject::Alloc(Onull);
    BaseObject* child = BaseObject::Alloc(Onull);
    child->InsertUnder(parent);
    parent->SetMl(MatrixMove(Vector(10, 0, 0)) * MatrixScale(Vector(2, 2, 2)));
    child->SetMl(MatrixMove(Vector(1, 0, 0)));
    // The parent moves by 10 and scales by 2, so the child's local offset of 1 becomes 10 + 2 * 1
    // = 12 globally.
    EXPECT_EQ(child->GetMg().off, Vector(12, 0, 0));
    child->SetMg(MatrixMove(Vector(0, 0, 0)));
    // Going back, a global offset of 0 gives a local offset of (0 - 10) / 2 = -5.
    EXPECT_EQ(child->GetMl().off, Vector(-5, 0, 0));
    BaseObject::Free(parent);
}

TEST(SdkScene, CloneWithAndWithoutHierarchy)
{
    PolygonObject* poly = PolygonObject::Alloc(4, 1);
    ASSERT_NE(poly, nullptr);
    poly->GetPointW()[2] = Vector(1, 2, 3);
    poly->GetPolygonW()[0] = CPolygon{0, 1, 2, 3};
    poly->SetName("mesh");
    poly->MakeTag(Tpolygonselection)->SetName("sel");
    // This child null only serves to tell the full clone from the NO_HIERARCHY one.
    BaseObject::Alloc(Onull)->InsertUnder(poly);

    auto* full = static_cast<PolygonObject*>(poly->GetClone(COPYFLAGS::NONE));
    auto* flat = static_cast<PolygonObject*>(poly->GetClone(COPYFLAGS::NO_HIERARCHY));
    ASSERT_NE(full, nullptr);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(full->GetName(), String("mesh"));
    EXPECT_EQ(full->GetPointR()[2], Vector(1, 2, 3));
    EXPECT_EQ(full->GetPolygonR()[0].d, 3);
    EXPECT_NE(full->GetDown(), nullptr);
    EXPECT_EQ(flat->GetDown(), nullptr);
    ASSERT_NE(flat->GetTag(Tpolygonselection), nullptr);
    EXPECT_EQ(flat->GetTag(Tpolygonselection)->GetName(), String("sel"));
    // The cloned tag must point to the clone, not to poly.
    EXPECT_EQ(flat->GetTag(Tpolygonselection)->GetObject(), flat);
    BaseObject::Free(full);
    BaseObject::Free(flat);
    BaseObject::Free(poly);
}

TEST(SdkScene, LongSiblingChainsAndDeepTreesFreeWithoutRecursion)
{
    BaseDocument* doc = BaseDocument::Alloc();
    BaseObject* root = BaseObject::Alloc(Onull);
    doc->InsertObject(root, nullptr);
    // 100000 siblings and a chain 20000 levels deep: freeing the document one call per sibling or
    // per level would exhaust the stack.
    for (int i = 0; i < 100000; ++i)
        BaseObject::Alloc(Onull)->InsertUnder(root);
    BaseObject* deep = BaseObject::Alloc(Onull);
    doc->InsertObject(deep, nullptr);
    for (int i = 0; i < 20000; ++i)
    {
        BaseObject* next = BaseObject::Alloc(Onull);
        next->InsertUnder(deep);
        deep = next;
    }
    deep->SetName("bottom");
    // SearchObject has to reach the bottom of the deep chain to find it.
    EXPECT_EQ(doc->SearchObject("bottom"), deep);
    BaseDocument::Free(doc);
}

TEST(SdkScene, UnknownTypesAreNotAllocated)
{
    // Neither 424242 nor 0 is a registered type id here, so Alloc must return null.
    EXPECT_EQ(BaseObject::Alloc(424242), nullptr);
    EXPECT_EQ(BaseTag::Alloc(0), nullptr);
}
