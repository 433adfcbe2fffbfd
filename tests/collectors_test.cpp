/*
 * Checks the order in which the hierarchy collectors gather objects from a start and its following
 * siblings. CollectHierarchy lists children before their parent, CollectEnabledHierarchy lists a
 * parent before its children and drops disabled objects while still entering them, and
 * CollectSiblings appends without clearing. CollectChildSources opens nulls and empty polygon
 * objects one level only, and a final test runs both hierarchy walks over 120,001 objects.
 */
#include "test_support.h"

#include <vector>

using namespace wireloom;

namespace
{

class CollectorsTest : public testsupport::GeneratorTest
{
protected:
    BaseObject* Add(Int32 type, BaseObject* parent, const char* name)
    {
        return testsupport::AddObject(doc, type, parent, name);
    }
    static std::vector<std::string> Names(const BaseArray<BaseObject*>& objects)
    {
        return testsupport::ObjectNames(objects);
    }
};

} // namespace

TEST_F(CollectorsTest, HierarchyOrders)
{
    // A (A1 (A2)), B
    BaseObject* a = Add(Onull, op, "A");
    BaseObject* a1 = Add(Onull, a, "A1");
    Add(Onull, a1, "A2");
    Add(Onull, op, "B");

    BaseArray<BaseObject*> all;
    CollectHierarchy(op->GetDown(), all, op);
    // From A: A's subtree bottom-up, then sibling B.
    EXPECT_EQ(Names(all), (std::vector<std::string>{"A2", "A1", "A", "B"}));

    BaseArray<BaseObject*> enabled;
    CollectEnabledHierarchy(op->GetDown(), enabled);
    EXPECT_EQ(Names(enabled), (std::vector<std::string>{"A", "A1", "A2", "B"}));

    // A disabled object is left out; its descendants are still visited.
    a1->SetDeformMode(false);
    enabled.Flush();
    CollectEnabledHierarchy(op->GetDown(), enabled);
    EXPECT_EQ(Names(enabled), (std::vector<std::string>{"A", "A2", "B"}));

    // Starting below the top never climbs above the start's level.
    all.Flush();
    CollectHierarchy(a1, all, op);
    EXPECT_EQ(Names(all), (std::vector<std::string>{"A2", "A1"}));

    BaseArray<BaseObject*> siblings;
    siblings.Append(op);
    CollectSiblings(a, siblings, op);
    // The empty name is op, put in before the call.
    EXPECT_EQ(Names(siblings), (std::vector<std::string>{"", "A", "B"})) << "appends, never clears";
    // A null start appends nothing.
    CollectSiblings(nullptr, siblings, op);
    EXPECT_EQ(siblings.GetCount(), 3);
}

TEST_F(CollectorsTest, ChildSourcesExpandNullsOneLevel)
{
    // [null N (P, M2 (a null with its own child))], Q
    BaseObject* n = Add(Onull, op, "N");
    testsupport::InsertLast(doc, testsupport::MakeCube(), n, "P");
    BaseObject* m2 = Add(Onull, n, "M2");
    Add(Onull, m2, "inner");
    testsupport::InsertLast(doc, testsupport::MakeCube(), op, "Q");
    // An empty polygon object stands aside for its children like a null.
    BaseObject* empty = testsupport::InsertLast(doc, PolygonObject::Alloc(0, 0), op, "E");
    testsupport::InsertLast(doc, testsupport::MakeCube(), empty, "R");

    BaseArray<BaseObject*> sources;
    Generator().CollectChildSources(op->GetDown(), sources, op);
    // N and E give way to their children P, M2 and R; M2, a null itself, is kept rather than
    // opened, so inner is not reached.
    EXPECT_EQ(Names(sources), (std::vector<std::string>{"P", "M2", "Q", "R"}));
}

TEST_F(CollectorsTest, HundredThousandSiblingsWithoutDeepRecursion)
{
    // 100,000 siblings, a 20,000-deep chain under the first one, and parent make 120,001 objects;
    // parent comes last from CollectHierarchy and first from CollectEnabledHierarchy.
    BaseObject* parent = Add(Onull, op, "parent");
    for (int i = 0; i < 100000; ++i)
        BaseObject::Alloc(Onull)->InsertUnder(parent);
    BaseObject* deep = parent->GetDown();
    for (int i = 0; i < 20000; ++i)
    {
        BaseObject* child = BaseObject::Alloc(Onull);
        child->InsertUnder(deep);
        deep = child;
    }
    BaseArray<BaseObject*> all;
    CollectHierarchy(parent, all, op);
    EXPECT_EQ(all.GetCount(), 120001);
    EXPECT_EQ(all[all.GetCount() - 1], parent);
    BaseArray<BaseObject*> enabled;
    CollectEnabledHierarchy(parent, enabled);
    EXPECT_EQ(enabled.GetCount(), 120001);
    EXPECT_EQ(enabled[0], parent);
}
