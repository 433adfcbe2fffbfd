// Helpers of the Edge pipeline tests: one extraction call on a mesh, parameters in degrees, views,
// selection tags, and runs as point lists or as unordered edges.
#pragma once

#include "mesh_fixtures.h"
#include "test_support.h"

#include "Wireloom/WireloomParameters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace testsupport
{

// What one ExtractEdgeRuns call returned and counted.
struct EdgeRuns
{
    std::vector<std::vector<Vector>> runs;
    std::vector<UChar> flags;
    Int32 used = 0;
};

// Runs as plain lists.
inline std::vector<std::vector<Vector>> RunPoints(const wireloom::RunList& runs)
{
    std::vector<std::vector<Vector>> result;
    for (const wireloom::PointRun& run : runs)
        result.emplace_back(run.begin(), run.end());
    return result;
}

// One edge as its two points, the smaller (by x, then y, then z) first, rounded to 1e-9 so that
// results reached by different sums compare equal.
using UnorderedEdge = std::array<Float, 6>;

inline UnorderedEdge MakeUnorderedEdge(const Vector& a, const Vector& b)
{
    auto round = [](Float v) { return std::round(v * 1e9) / 1e9 + 0.0; };
    std::array<Float, 3> p{round(a.x), round(a.y), round(a.z)}, q{round(b.x), round(b.y), round(b.z)};
    if (q < p)
        std::swap(p, q);
    return {p[0], p[1], p[2], q[0], q[1], q[2]};
}

// The edges a set of runs walks, sorted: consecutive points of each run, plus last to first for a
// run flagged closed when closedAddsEdge (Open & Closed drops a ring's repeated point).
inline std::vector<UnorderedEdge> WalkedEdges(const std::vector<std::vector<Vector>>& runs,
                                              const std::vector<UChar>& flags = {},
                                              Bool closedAddsEdge = false)
{
    std::vector<UnorderedEdge> edges;
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const std::vector<Vector>& run = runs[r];
        for (size_t k = 1; k < run.size(); ++k)
            edges.push_back(MakeUnorderedEdge(run[k - 1], run[k]));
        if (closedAddsEdge && r < flags.size() && flags[r] == 1 && run.size() > 1)
            edges.push_back(MakeUnorderedEdge(run.back(), run.front()));
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

// The generator of GeneratorTest, with one ExtractEdgeRuns call at a time on meshes it owns.
class EdgeTest : public GeneratorTest
{
protected:
    void TearDown() override
    {
        for (BaseObject* mesh : owned)
            BaseObject::Free(mesh);
        GeneratorTest::TearDown();
    }

    // Takes mesh for the rest of the test (not inserted anywhere).
    template <typename T> T* Own(T* mesh)
    {
        owned.push_back(mesh);
        return mesh;
    }

    void SetInt(Int32 id, Int32 value) { Data().SetInt32(id, value); }
    void SetFloat(Int32 id, Float value) { Data().SetFloat(id, value); }
    // Angle parameters are stored in radians.
    void SetDegrees(Int32 id, Float degrees) { Data().SetFloat(id, degrees / 57.29577951308232); }
    void Exploded() { SetInt(wireloom::WIRELOOM_CONNECT, wireloom::CONNECT_EXPLODED); }
    void Closure(Int32 closure) { SetInt(wireloom::WIRELOOM_SPLINE_CLOSURE, closure); }

    // One extraction of object with the given cap threshold (edges), tags and weights.
    EdgeRuns Extract(BaseObject* object, Int32 cap = 1 << 20, std::vector<BaseTag*> tags = {},
                     std::vector<Float> weights = {}, Int32 usedBefore = 0)
    {
        BaseArray<BaseObject*> objects;
        objects.Append(object);
        return ExtractAll(objects, cap, tags, weights, usedBefore);
    }

    // One extraction call on all of objects.
    EdgeRuns ExtractAll(BaseArray<BaseObject*>& objects, Int32 cap = 1 << 20, std::vector<BaseTag*> tags = {},
                        std::vector<Float> weights = {}, Int32 usedBefore = 0)
    {
        BaseArray<BaseTag*> tagList;
        for (BaseTag* tag : tags)
            tagList.Append(tag);
        wireloom::WeightList weightList;
        for (Float w : weights)
            weightList.Append(w);
        wireloom::RunClosedFlags flags;
        EdgeRuns result;
        result.used = usedBefore;
        const wireloom::RunList runs =
            Generator().ExtractEdgeRuns(op, doc, objects, tagList, &cap, &result.used, &flags, &weightList);
        result.runs = RunPoints(runs);
        result.flags.assign(flags.begin(), flags.end());
        return result;
    }

    // An active view whose camera stands at position.
    BaseDraw* AddView(const Vector& position)
    {
        BaseDraw* view = BaseDraw::Alloc();
        doc->InsertBaseDraw(view);
        view->SetMg(MatrixMove(position));
        return view;
    }

    // An edge selection tag on object with exactly these sides (4 x polygon + side) selected.
    static SelectionTag* EdgeTag(BaseObject* object, std::initializer_list<Int32> sides)
    {
        auto* tag = static_cast<SelectionTag*>(object->MakeTag(Tedgeselection));
        for (Int32 side : sides)
            tag->GetBaseSelect()->Select(side);
        return tag;
    }

    std::vector<BaseObject*> owned;
};

// Two unit quads side by side in the XY plane: points 0 1 2 along y = 0, 3 4 5 along y = 1;
// polygons 0 1 4 3 and 1 2 5 4, sharing the edge 1-4.
inline PolygonObject* TwoQuads()
{
    return UnitQuadGrid(2, 1);
}

// Two unit quads sharing the edge along y from (0, 0, 0) to (0, 1, 0), the second turned about it
// so that their face normals are degrees apart: the first lies in z = 0 towards -x (normal +z).
inline PolygonObject* FoldedQuads(Float degrees)
{
    const Float a = degrees / 57.29577951308232;
    const Vector out(std::cos(a), 0.0, std::sin(a));
    return MeshFromLists({{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 1, 0}, out, out + Vector(0, 1, 0)},
                         {{0, 1, 2, 3}, {1, 4, 5, 2}});
}

} // namespace testsupport
