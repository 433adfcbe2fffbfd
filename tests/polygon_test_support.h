// A generator in a document that extracts Polygon and Outline runs from meshes built in code, with
// helpers to read the runs back as point indices of the mesh.
#pragma once

#include "mesh_fixtures.h"
#include "test_support.h"

#include "Wireloom/extraction/WireloomFacing.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport
{

using Runs = std::vector<std::vector<Vector>>;

inline Runs ToRuns(const wireloom::RunList& list)
{
    Runs runs;
    for (const wireloom::PointRun& run : list)
        runs.emplace_back(run.begin(), run.end());
    return runs;
}

// The point of mesh within tolerance of p, by index; -1 when none is.
inline Int32 PointIndexAt(const PolygonObject* mesh, const Vector& p, Float tolerance = 1e-9)
{
    for (Int32 i = 0; i < mesh->GetPointCount(); ++i)
        if ((mesh->GetPointR()[i] - p).GetLength() <= tolerance)
            return i;
    return -1;
}

// Every run as the point indices of mesh it lies on (offset 0, identity matrices).
inline std::vector<std::vector<Int32>> RunIndices(const PolygonObject* mesh, const Runs& runs,
                                                  Float tolerance = 1e-9)
{
    std::vector<std::vector<Int32>> indices;
    for (const std::vector<Vector>& run : runs)
    {
        indices.emplace_back();
        for (const Vector& p : run)
            indices.back().push_back(PointIndexAt(mesh, p, tolerance));
    }
    return indices;
}

// Corner v of the polygon with centre centre, moved away from that centre by distance.
inline Vector GrownCorner(const Vector& v, const Vector& centre, Float distance)
{
    const Vector away = v - centre;
    return v + away / away.GetLength() * distance;
}

inline void ExpectNear(const Vector& actual, const Vector& expected, const std::string& what,
                       Float tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

inline void ExpectRunNear(const std::vector<Vector>& actual, const std::vector<Vector>& expected,
                          const std::string& what, Float tolerance = 1e-9)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        ExpectNear(actual[i], expected[i], what + " point " + std::to_string(i), tolerance);
}

// The generator in Polygon mode, every other parameter at its default; meshes are inserted into
// the document so that they go with it.
class PolygonExtractionTest : public GeneratorTest
{
protected:
    void SetUp() override
    {
        GeneratorTest::SetUp();
        Set(wireloom::WIRELOOM_MODE, wireloom::MODE_POLYGON);
    }
    void TearDown() override
    {
        sdktest::SetRayColliderLibraryAvailable(true);
        GeneratorTest::TearDown();
    }

    void Set(Int32 id, Int32 value) { Data().SetInt32(id, value); }
    void SetFloat(Int32 id, Float value) { Data().SetFloat(id, value); }
    void SetDegrees(Int32 id, Float degrees) { Data().SetFloat(id, degrees / wireloom::DEGREES_PER_RADIAN); }

    // Takes mesh into the document.
    template <typename T> T* Keep(T* mesh)
    {
        if (mesh)
            doc->InsertObject(mesh, nullptr);
        return mesh;
    }
    PolygonObject* Mesh(const std::vector<Vector>& points, const std::vector<std::vector<Int32>>& polygons)
    {
        return Keep(MeshFromLists(points, polygons));
    }
    PolygonObject* Grid(Int32 nx, Int32 ny, std::initializer_list<Int32> skip = {})
    {
        return Keep(UnitQuadGrid(nx, ny, skip));
    }

    // One extraction of mesh; used is the build's usedCount before and after.
    Runs Extract(BaseObject* mesh, const BaseArray<BaseTag*>& tags = {},
                 const std::vector<Float>& weights = {})
    {
        BaseArray<BaseObject*> objects;
        objects.Append(mesh);
        return ExtractObjects(objects, tags, weights);
    }
    Runs ExtractObjects(BaseArray<BaseObject*>& objects, const BaseArray<BaseTag*>& tags = {},
                        const std::vector<Float>& weights = {})
    {
        wireloom::WeightList list;
        for (Float w : weights)
            list.Append(w);
        return ToRuns(Generator().ExtractPolygonAndOutlineRuns(op, doc, objects, tags, &cap, &used, &list));
    }
    // Point indices of the runs of one extraction of mesh.
    std::vector<std::vector<Int32>> ExtractIndices(PolygonObject* mesh, Float tolerance = 1e-9)
    {
        return RunIndices(mesh, Extract(mesh), tolerance);
    }

    // A view (active) looking from position.
    void AddView(const Vector& position)
    {
        BaseDraw* view = BaseDraw::Alloc();
        view->SetMg(MatrixMove(position));
        doc->InsertBaseDraw(view);
    }

    Int32 cap = 1 << 30;
    Int32 used = 0;
};

} // namespace testsupport
