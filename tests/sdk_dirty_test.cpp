// Dirty counts: which operations raise which counter, and hierarchy dirty counts.
#include "test_support.h"

#include <functional>

namespace
{

// The fixture supplies doc and Add, which creates an object of the given type in the scene,
// optionally under a parent, as the calls below use it.
class SdkDirtyTest : public testsupport::SceneTest
{
};

TEST_F(SdkDirtyTest, OperationsRaiseTheirOwnCounter)
{
    BaseObject* parent = Add(Onull);
    BaseObject* op = Add(Ocube, parent);
    BaseObject* other = Add(Onull);
    // matrix, data, cache and children hold the expected rise of each counter on watched, not
    // absolute values.
    struct Case
    {
        const char* what;
        std::function<void()> apply;
        BaseObject* watched;
        Int32 matrix, data, cache, children;
    };
    // The cases run in order on the same objects, so each one sees what the earlier ones left. For
    // example, "same enabled state" follows "enabled switch", so the mode is already false and
    // nothing rises.
    const Case cases[] = {
        {"SetMl", [&] { op->SetMl(MatrixMove(Vector(1, 2, 3))); }, op, 1, 0, 0, 0},
        {"SetMg", [&] { op->SetMg(Matrix()); }, op, 1, 0, 0, 0},
        {"SetParameter",
         [&] { op->SetParameter(DescID(PRIM_CUBE_SUBX), GeData(Int32(2)), DESCFLAGS_SET::NONE); }, op, 0, 1,
         0, 0},
        {"container write", [&] { op->GetDataInstance()->SetInt32(PRIM_CUBE_SUBX, 4); }, op, 0, 0, 0, 0},
        {"SetData", [&] { op->SetData(op->GetData()); }, op, 0, 1, 0, 0},
        {"MSG_UPDATE", [&] { op->Message(MSG_UPDATE); }, op, 0, 1, 0, 0},
        {"enabled switch", [&] { op->SetDeformMode(false); }, op, 0, 1, 0, 0},
        {"same enabled state", [&] { op->SetDeformMode(false); }, op, 0, 0, 0, 0},
        {"colour",
         [&]
         {
             ObjectColorProperties c;
             op->SetColorProperties(&c);
         },
         op, 0, 1, 0, 0},
        {"SetDirtyFlags DATA | CACHE", [&] { SetDirtyFlags(op, DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE); }, op,
         0, 1, 1, 0},
        {"insert a child", [&] { BaseObject::Alloc(Onull)->InsertUnder(parent); }, parent, 0, 0, 0, 1},
        {"insert after a child", [&] { BaseObject::Alloc(Onull)->InsertAfter(op); }, parent, 0, 0, 0, 1},
        {"remove a child",
         [&]
         {
             BaseObject* first = parent->GetDown();
             BaseObject::Free(first);
         },
         parent, 0, 0, 0, 1},
        {"move a child out", [&] { op->InsertUnder(other); }, parent, 0, 0, 0, 1},
        {"move a child in", [&] { op->InsertUnderLast(parent); }, parent, 0, 0, 0, 1},
        {"a parent's matrix", [&] { parent->SetMl(MatrixMove(Vector(0, 5, 0))); }, op, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // All four counters are read before apply and compared as differences afterwards, so
        // earlier cases cannot disturb the checks.
        const Int32 matrix = c.watched->GetDirty(DIRTYFLAGS::MATRIX);
        const Int32 data = c.watched->GetDirty(DIRTYFLAGS::DATA);
        const Int32 cache = c.watched->GetDirty(DIRTYFLAGS::CACHE);
        const Int32 children = c.watched->GetDirty(DIRTYFLAGS::CHILDREN);
        c.apply();
        EXPECT_EQ(c.watched->GetDirty(DIRTYFLAGS::MATRIX) - matrix, c.matrix) << c.what;
        EXPECT_EQ(c.watched->GetDirty(DIRTYFLAGS::DATA) - data, c.data) << c.what;
        EXPECT_EQ(c.watched->GetDirty(DIRTYFLAGS::CACHE) - cache, c.cache) << c.what;
        EXPECT_EQ(c.watched->GetDirty(DIRTYFLAGS::CHILDREN) - children, c.children) << c.what;
    }
}

TEST_F(SdkDirtyTest, MasksSumTheirCounters)
{
    BaseObject* op = Add(Onull);
    op->SetMl(Matrix());
    op->SetMl(Matrix());
    SetDirtyFlags(op, DIRTYFLAGS::DATA);
    SetDirtyFlags(op, DIRTYFLAGS::CACHE | DIRTYFLAGS::CHILDREN | DIRTYFLAGS::SELECT);
    EXPECT_EQ(GetDirtyCount(op, DIRTYFLAGS::MATRIX), 2);
    EXPECT_EQ(GetDirtyCount(op, DIRTYFLAGS(6)), 3);
    // A mask returns the sum of the counters it includes. Here MATRIX is 2 and DATA, CACHE,
    // CHILDREN and SELECT are 1 each, giving 6 for ALL.
    EXPECT_EQ(GetDirtyCount(op, DIRTYFLAGS(54)), 5);
    EXPECT_EQ(GetDirtyCount(op, DIRTYFLAGS::ALL), 6);
    EXPECT_EQ(GetDirtyCount(op, DIRTYFLAGS::NONE), 0);
    // A null object reads 0 for any mask, and SetDirtyFlags on null does nothing.
    EXPECT_EQ(GetDirtyCount(nullptr, DIRTYFLAGS::ALL), 0);
    SetDirtyFlags(nullptr, DIRTYFLAGS::ALL);

    auto* copy = static_cast<BaseObject*>(op->GetClone(COPYFLAGS::NONE));
    EXPECT_EQ(copy->GetDirty(DIRTYFLAGS::ALL), 0) << "a copy starts afresh";
    BaseObject::Free(copy);
}

TEST_F(SdkDirtyTest, ANewCacheRaisesCache)
{
    BaseObject* cube = Add(Ocube);
    const Int32 before = cube->GetDirty(DIRTYFLAGS::CACHE);
    // The first pass builds the cube's cache and raises CACHE once. The second pass finds nothing
    // changed and raises nothing.
    doc->ExecutePasses();
    EXPECT_EQ(cube->GetDirty(DIRTYFLAGS::CACHE), before + 1);
    doc->ExecutePasses();
    EXPECT_EQ(cube->GetDirty(DIRTYFLAGS::CACHE), before + 1);
}

TEST_F(SdkDirtyTest, HierarchyDirtyCountsSumEverythingBelow)
{
    BaseObject* root = Add(Onull);
    BaseObject* child = Add(Onull, root);
    BaseObject* grandchild = Add(Onull, child);
    // Combining the three flags lets one query check that each case is counted exactly once in
    // total.
    const HDIRTYFLAGS all = HDIRTYFLAGS::OBJECT | HDIRTYFLAGS::OBJECT_MATRIX | HDIRTYFLAGS::OBJECT_HIERARCHY;
    struct Case
    {
        const char* what;
        std::function<void()> apply;
        HDIRTYFLAGS seenBy;
    };
    const Case cases[] = {
        {"grandchild data", [&] { grandchild->Message(MSG_UPDATE); }, HDIRTYFLAGS::OBJECT},
        {"grandchild cache", [&] { SetDirtyFlags(grandchild, DIRTYFLAGS::CACHE); }, HDIRTYFLAGS::OBJECT},
        {"child matrix", [&] { child->SetMl(MatrixMove(Vector(1, 0, 0))); }, HDIRTYFLAGS::OBJECT_MATRIX},
        {"root matrix", [&] { root->SetMl(MatrixMove(Vector(1, 0, 0))); }, HDIRTYFLAGS::OBJECT_MATRIX},
        {"new grandchild", [&] { BaseObject::Alloc(Onull)->InsertUnder(grandchild); },
         HDIRTYFLAGS::OBJECT_HIERARCHY},
    };
    for (const Case& c : cases)
    {
        const Int32 object = GetHierarchyDirtyCount(root, HDIRTYFLAGS::OBJECT);
        const Int32 matrix = GetHierarchyDirtyCount(root, HDIRTYFLAGS::OBJECT_MATRIX);
        const Int32 hierarchy = GetHierarchyDirtyCount(root, HDIRTYFLAGS::OBJECT_HIERARCHY);
        const Int32 total = GetHierarchyDirtyCount(root, all);
        c.apply();
        // Each change must raise only the category it belongs to. Data and cache changes below the
        // root count as OBJECT, matrix changes as OBJECT_MATRIX and insertions as
        // OBJECT_HIERARCHY, even two levels down.
        EXPECT_EQ(GetHierarchyDirtyCount(root, HDIRTYFLAGS::OBJECT) - object,
                  c.seenBy == HDIRTYFLAGS::OBJECT ? 1 : 0)
            << c.what;
        EXPECT_EQ(GetHierarchyDirtyCount(root, HDIRTYFLAGS::OBJECT_MATRIX) - matrix,
                  c.seenBy == HDIRTYFLAGS::OBJECT_MATRIX ? 1 : 0)
            << c.what;
        EXPECT_EQ(GetHierarchyDirtyCount(root, HDIRTYFLAGS::OBJECT_HIERARCHY) - hierarchy,
                  c.seenBy == HDIRTYFLAGS::OBJECT_HIERARCHY ? 1 : 0)
            << c.what;
        EXPECT_EQ(GetHierarchyDirtyCount(root, all) - total, 1) << c.what;
    }
    const Int32 siblings = GetHierarchyDirtyCount(child, all);
    // The new object is a top-level sibling of root, so its matrix change lies outside child's
    // subtree and must not change child's count.
    Add(Onull)->SetMl(Matrix());
    EXPECT_EQ(GetHierarchyDirtyCount(child, all), siblings) << "objects beside or above are not counted";
    // A null root answers 0 instead of walking anything.
    EXPECT_EQ(GetHierarchyDirtyCount(nullptr, all), 0);
}

} // namespace
