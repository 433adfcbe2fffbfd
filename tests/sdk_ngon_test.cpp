// The host's n-gon reads: count, polygon-to-n-gon map and per-n-gon lists.
#include "mesh_fixtures.h"
#include "test_support.h"

namespace
{

// The map and lists of mesh as the extraction reads them, freed with CoreFree.
struct NgonData
{
    explicit NgonData(const BaseObject* mesh)
    {
        readMap = ReadNgonIndexMap(mesh, &count, &map);
        readLists = readMap && ReadNgonPolygonLists(mesh, count, map, &lists);
    }
    ~NgonData()
    {
        CoreFree(map);
        CoreFree(lists);
    }
    NgonData(const NgonData&) = delete;
    NgonData& operator=(const NgonData&) = delete;

    std::vector<Int32> List(Int32 n) const
    {
        return std::vector<Int32>(lists[n] + 1, lists[n] + 1 + lists[n][0]);
    }

    Bool readMap = false, readLists = false;
    Int32 count = -1;
    Int32* map = nullptr;
    Int32** lists = nullptr;
};

} // namespace

TEST(SdkNgons, MapAndListsAgreeWithTheRecords)
{
    // A 4 x 2 grid: n-gons {1, 2, 5} and {7, 3}; polygons 0, 4 and 6 belong to none.
    PolygonObject* mesh = testsupport::UnitQuadGrid(4, 2);
    const Int32 first[] = {1, 2, 5}, second[] = {7, 3};
    ASSERT_TRUE(mesh->AddNgon(first, 3));
    ASSERT_TRUE(mesh->AddNgon(second, 2));
    EXPECT_EQ(CountNgons(mesh), 2);
    {
        NgonData data(mesh);
        ASSERT_TRUE(data.readMap);
        ASSERT_TRUE(data.readLists);
        EXPECT_EQ(data.count, 2);
        const Int32 expected[8] = {-1, 0, 0, 1, -1, 0, -1, 1};
        for (Int32 p = 0; p < 8; ++p)
            EXPECT_EQ(data.map[p], expected[p]) << "polygon " << p;
        EXPECT_EQ(data.List(0), (std::vector<Int32>{1, 2, 5}))
            << "the count, then the polygons in record order";
        EXPECT_EQ(data.List(1), (std::vector<Int32>{7, 3}));
        // Every polygon of a list maps back to it.
        for (Int32 n = 0; n < data.count; ++n)
            for (Int32 p : data.List(n))
                EXPECT_EQ(data.map[p], n);
    }

    // Polygons removed after the n-gons were recorded: the lists keep the stale indices, the map
    // (one entry per remaining polygon) leaves them out instead of writing past its end.
    ASSERT_TRUE(mesh->ResizeObject(mesh->GetPointCount(), 4));
    {
        NgonData data(mesh);
        ASSERT_TRUE(data.readLists);
        EXPECT_EQ(data.map[1], 0);
        EXPECT_EQ(data.map[3], 1);
        EXPECT_EQ(data.List(1), (std::vector<Int32>{7, 3}));
    }
    PolygonObject::Free(mesh);
}

TEST(SdkNgons, ObjectsWithoutNgonsOrPolygonsGiveEmptyData)
{
    PolygonObject* plain = testsupport::UnitQuadGrid(2, 1);
    PolygonObject* empty = PolygonObject::Alloc(3, 0);
    {
        NgonData data(plain);
        EXPECT_TRUE(data.readMap && data.readLists);
        EXPECT_EQ(data.count, 0);
        ASSERT_NE(data.map, nullptr);
        EXPECT_EQ(data.map[0], -1);
        EXPECT_EQ(data.map[1], -1);
        EXPECT_EQ(data.lists, nullptr);
    }
    {
        NgonData data(empty);
        EXPECT_TRUE(data.readMap && data.readLists);
        EXPECT_EQ(data.count, 0);
        EXPECT_EQ(data.map, nullptr) << "no polygons, no map";
        EXPECT_EQ(data.lists, nullptr);
    }
    EXPECT_EQ(CountNgons(empty), 0);
    EXPECT_EQ(CountNgons(nullptr), 0);
    Int32** lists = nullptr;
    EXPECT_FALSE(ReadNgonPolygonLists(nullptr, 0, nullptr, &lists));
    EXPECT_FALSE(ReadNgonPolygonLists(plain, 0, nullptr, nullptr));
    PolygonObject::Free(plain);
    PolygonObject::Free(empty);
}
