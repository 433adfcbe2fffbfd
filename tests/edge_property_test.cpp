// One property over many fixtures and filters: the point pairs of the chained runs, taken as
// unordered edges, are exactly the exploded runs at full length. The chaining goes through a copy
// in a document of its own and reads a spline back, the exploded runs come straight from the
// edge table: both must land on the same edges at the same place.
#include "edge_test_support.h"
#include "large_meshes.h"

#include <cmath>
#include <functional>
#include <random>
#include <string>

using namespace wireloom;
using testsupport::EdgeRuns;
using testsupport::MeshFromLists;
using testsupport::UnitQuadGrid;
using testsupport::WalkedEdges;

namespace
{

// A 6 x 6 grid with terraced heights: sharp steps, flat terraces and slopes.
PolygonObject* Terraces()
{
    std::vector<Float> heights;
    for (Int32 j = 0; j <= 6; ++j)
        for (Int32 i = 0; i <= 6; ++i)
            heights.push_back(std::round(1.5 * std::sin(0.9 * i) + 1.5 * std::cos(0.7 * j)));
    return UnitQuadGrid(6, 6, {}, heights);
}

// A strip of five quads, the middle three one n-gon, the last folded up.
PolygonObject* StripWithNgon()
{
    PolygonObject* strip =
        MeshFromLists({{0, 0, 0},
                       {1, 0, 0},
                       {2, 0, 0},
                       {3, 0, 0},
                       {4, 0, 0},
                       {4, 0, 1},
                       {0, 1, 0},
                       {1, 1, 0},
                       {2, 1, 0},
                       {3, 1, 0},
                       {4, 1, 0},
                       {4, 1, 1}},
                      {{0, 1, 7, 6}, {1, 2, 8, 7}, {2, 3, 9, 8}, {3, 4, 10, 9}, {4, 5, 11, 10}});
    const Int32 ngon[] = {1, 2, 3};
    strip->AddNgon(ngon, 3);
    return strip;
}

struct Fixture
{
    const char* name;
    std::function<PolygonObject*()> make;
};

const Fixture kFixtures[] = {
    {"cube", [] { return testsupport::MakeCube(2.0, 2); }},
    {"terraces", Terraces},
    {"cylinder", [] { return testsupport::MakeCylinder(12, 2); }},
    {"folded", [] { return testsupport::FoldedQuads(60.0); }},
    {"strip", StripWithNgon},
    {"cone", [] { return testsupport::TriangleFanMesh(24, 30.0); }},
};

class EdgeProperty : public testsupport::EdgeTest
{
public:
    // For the rows' set-up functions.
    using EdgeTest::AddView;
    using EdgeTest::SetDegrees;
    using EdgeTest::SetFloat;
    using EdgeTest::SetInt;
    using GeneratorTest::doc;
    using GeneratorTest::op;

protected:
    // What one row sets up beyond the parameters: tags, weights and the cap.
    struct Inputs
    {
        std::vector<BaseTag*> tags;
        std::vector<Float> weights;
        Int32 cap = 1 << 20;
    };
    using Setup = std::function<void(EdgeProperty&, PolygonObject*, Inputs&)>;

    void CheckRow(const std::string& row, const Setup& setup)
    {
        for (const Fixture& fixture : kFixtures)
        {
            PolygonObject* mesh = Own(fixture.make());
            Inputs inputs;
            setup(*this, mesh, inputs);
            Closure(CLOSURE_OPEN);
            SetInt(WIRELOOM_CONNECT, CONNECT_EDGE_TO_SPLINE);
            const EdgeRuns chained = Extract(mesh, inputs.cap, inputs.tags, inputs.weights);
            Exploded();
            const EdgeRuns exploded = Extract(mesh, inputs.cap, inputs.tags, inputs.weights);
            EXPECT_EQ(chained.used, exploded.used) << row << " / " << fixture.name;
            EXPECT_EQ(WalkedEdges(chained.runs), WalkedEdges(exploded.runs)) << row << " / " << fixture.name;
            // Open & Closed drops a ring's repeated point; its closing edge is still an edge.
            Closure(CLOSURE_OPEN_AND_CLOSED);
            SetInt(WIRELOOM_CONNECT, CONNECT_EDGE_TO_SPLINE);
            const EdgeRuns split = Extract(mesh, inputs.cap, inputs.tags, inputs.weights);
            EXPECT_EQ(WalkedEdges(split.runs, split.flags, true), WalkedEdges(exploded.runs))
                << row << " / " << fixture.name << " (open and closed)";
            ++checked;
            nonEmpty += exploded.runs.empty() ? 0 : 1;
        }
    }

    Int32 checked = 0;
    Int32 nonEmpty = 0;
};

TEST_F(EdgeProperty, ChainedRunsWalkTheExplodedEdges)
{
    const std::pair<const char*, Setup> rows[] = {
        {"all edges", [](EdgeProperty&, PolygonObject*, Inputs&) {}},
        {"threshold 30",
         [](EdgeProperty& t, PolygonObject*, Inputs&) { t.SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 30.0); }},
        {"threshold with open edges",
         [](EdgeProperty& t, PolygonObject*, Inputs&) { t.SetInt(WIRELOOM_DRAW_OPEN_EDGES, 1); }},
        {"inverted threshold",
         [](EdgeProperty& t, PolygonObject*, Inputs&) { t.SetInt(WIRELOOM_THRESHOLD_INVERT, 1); }},
        {"offset",
         [](EdgeProperty& t, PolygonObject*, Inputs&)
         {
             t.SetInt(WIRELOOM_THRESHOLD_INVERT, 0);
             t.SetFloat(WIRELOOM_OFFSET, 3.0);
         }},
        {"generator at (100, 0, 0)",
         [](EdgeProperty& t, PolygonObject*, Inputs&) { t.op->SetMg(MatrixMove(Vector(100.0, 0.0, 0.0))); }},
        {"erase ngons",
         [](EdgeProperty& t, PolygonObject*, Inputs&)
         {
             t.SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 0.0);
             t.SetInt(WIRELOOM_ERASE_NGONS, 1);
         }},
        {"selection under the cap",
         [](EdgeProperty& t, PolygonObject* mesh, Inputs& in)
         {
             t.SetInt(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
             auto* tag = static_cast<SelectionTag*>(mesh->MakeTag(Tedgeselection));
             for (Int32 side = 0; side < 4 * mesh->GetPolygonCount(); side += 3)
                 tag->GetBaseSelect()->Select(side);
             in.tags.push_back(tag);
             in.cap = 9;
         }},
        {"fields with weighted offset",
         [](EdgeProperty& t, PolygonObject* mesh, Inputs& in)
         {
             t.SetInt(WIRELOOM_RESTRICT, RESTRICT_NONE);
             t.SetInt(WIRELOOM_OFFSET_FIELDS, 1);
             for (Int32 p = 0; p < mesh->GetPointCount(); ++p)
                 in.weights.push_back(0.25 + 0.1 * (p % 7));
         }},
        {"restricted by fields",
         [](EdgeProperty& t, PolygonObject* mesh, Inputs& in)
         {
             t.SetInt(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
             for (Int32 p = 0; p < mesh->GetPointCount(); ++p)
                 in.weights.push_back(mesh->GetPointR()[p].x > 0.5 ? 0.9 : 0.1);
         }},
        {"facing and visible",
         [](EdgeProperty& t, PolygonObject*, Inputs&)
         {
             t.SetInt(WIRELOOM_RESTRICT, RESTRICT_NONE);
             if (!t.doc->GetActiveBaseDraw())
                 t.AddView(Vector(40.0, 30.0, 50.0));
             t.SetInt(WIRELOOM_FACING_SOURCE, FACING_VIEW);
             t.SetDegrees(WIRELOOM_ANGLE_MAX, 80.0);
             t.SetInt(WIRELOOM_VISIBLE_ONLY, 1);
         }},
        {"visible only, any point, inverted",
         [](EdgeProperty& t, PolygonObject*, Inputs&)
         {
             t.SetInt(WIRELOOM_FACING_SOURCE, FACING_NONE);
             t.SetInt(WIRELOOM_VISIBILITY_SAMPLE, SAMPLE_ANY_POINT);
             t.SetInt(WIRELOOM_VISIBILITY_INVERT, 1);
         }},
    };
    // The rows add up: each one keeps the settings of the rows before it unless it changes them.
    for (const auto& row : rows)
        CheckRow(row.first, row.second);
    EXPECT_EQ(checked, Int32(std::size(rows) * std::size(kFixtures)));
    EXPECT_GT(nonEmpty, checked * 3 / 4) << "most rows keep edges";
}

// The chaining as the Edge pipeline once ran it: the command on a whole copy of mesh (points moved
// by the offset along normals, the first normals.size() of them), the marked edges selected
// through an adjacency of the copy, the spline read back with ReadSplineRuns.
std::pair<std::vector<std::vector<Vector>>, std::vector<UChar>>
ChainOnWholeCopy(PolygonOutlinePolyQyClass& generator, BaseContainer& data, PolygonObject* mesh,
                 const EdgeMarks& marks, Float offset, const VertexNormals& normals, const Matrix& reference)
{
    auto* copy = static_cast<PolygonObject*>(mesh->GetClone(COPYFLAGS::NO_HIERARCHY));
    for (Int i = 0; i < normals.GetCount() && i < copy->GetPointCount(); ++i)
        copy->GetPointW()[i] += normals[i] * offset;
    Neighbor neighbor;
    EXPECT_TRUE(neighbor.Init(copy->GetPointCount(), copy->GetPolygonR(), copy->GetPolygonCount(), nullptr));
    BaseSelect selection;
    for (Int e = 0; e < marks.GetCount(); ++e)
        if (marks[e])
            selection.Select(Int32(e));
    EXPECT_TRUE(copy->SetSelectedEdges(&neighbor, &selection, EDGESELECTIONTYPE::SELECTION));
    BaseDocument* document = BaseDocument::Alloc();
    document->InsertObject(copy, nullptr);
    copy->SetMg(mesh->GetMg());
    BaseContainer settings;
    ModelingCommandData command;
    command.doc = document;
    command.op = copy;
    command.bc = &settings;
    EXPECT_TRUE(SendModelingCommand(MCOMMAND_EDGE_TO_SPLINE, command));
    RunList runs;
    RunClosedFlags flags;
    generator.ReadSplineRuns(copy->GetDown(), &runs, reference, &flags, &data);
    BaseDocument::Free(document);
    return {testsupport::RunPoints(runs), std::vector<UChar>(flags.begin(), flags.end())};
}

// The chaining hands the command only the kept edges and their points: the runs (point for point,
// in order) and flags are those of the command on a whole copy, for random marks, offsets along
// uneven normals, every closure rule, and moved objects.
TEST_F(EdgeProperty, ChainingGivesWhatTheCommandGivesOnAWholeCopy)
{
    std::mt19937 random(4242);
    const Matrix reference = MatrixMove(Vector(3.0, -2.0, 1.0)) * MatrixRotY(0.3);
    for (const Fixture& fixture : kFixtures)
        for (Int32 round = 0; round < 6; ++round)
        {
            PolygonObject* mesh = Own(fixture.make());
            mesh->SetMl(MatrixMove(Vector(0.5 * round, 1.0, 0.0)) * MatrixRotX(0.2 * round));
            Neighbor neighbor;
            ASSERT_TRUE(
                neighbor.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
            EdgeMarks marks;
            marks.Resize(neighbor.GetEdgeCount());
            for (UChar& mark : marks)
                mark = round == 0 || random() % 3 != 0 ? 1 : 0;
            // Normals for some of the points only, of uneven sizes.
            VertexNormals normals;
            normals.Resize(mesh->GetPointCount() - round % 3);
            for (Int i = 0; i < normals.GetCount(); ++i)
                normals[i] = Vector(Float(i % 3) - 1.0, 0.25 * Float(i % 5), 1.0) * (1.0 / Float(1 + i % 4));
            const Float offset = round % 2 == 0 ? 0.0 : 0.75 * Float(round);
            const Int32 closure = Int32(round % 3);
            Closure(closure);
            const auto expected =
                ChainOnWholeCopy(Generator(), Data(), mesh, marks, offset, normals, reference);
            RunList runs;
            runs.AppendPoint(Vector(7, 7, 7));
            RunClosedFlags flags;
            BaseArray<BaseTag*> tags;
            Generator().ChainEdgesIntoRuns(marks, mesh, &runs, mesh->GetPolygonR(), offset, normals,
                                           mesh->GetPointR(), neighbor, tags, reference, 0, doc, &Data(), op,
                                           &flags, nullptr);
            EXPECT_EQ(testsupport::RunPoints(runs), expected.first) << fixture.name << " round " << round;
            EXPECT_EQ(std::vector<UChar>(flags.begin(), flags.end()), expected.second)
                << fixture.name << " round " << round;
        }
}

// As Tags extracts the source itself, which may sit under a moved parent; both outputs must put its
// edges where the source is.
TEST_F(EdgeProperty, AsTagsUnderAMovedParentLandsWhereTheSourceIs)
{
    op->SetMg(MatrixMove(Vector(100.0, 0.0, 0.0)));
    BaseObject* parent = testsupport::AddObject(doc, Onull, op, "Parent");
    parent->SetMg(MatrixMove(Vector(10.0, 20.0, 30.0)) * MatrixRotY(0.5));
    PolygonObject* mesh = testsupport::InsertLast(doc, testsupport::MakeCube(2.0, 2), parent, "Cube");
    mesh->SetMl(MatrixMove(Vector(0.0, 5.0, 0.0)));
    auto* tag = static_cast<SelectionTag*>(mesh->MakeTag(Tedgeselection));
    tag->SetName("Sharp");
    for (Int32 side = 0; side < 4 * mesh->GetPolygonCount(); side += 2)
        tag->GetBaseSelect()->Select(side);
    SetInt(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    Data().SetLink(WIRELOOM_EDGE_SELECTION_1, tag);
    SetInt(WIRELOOM_SEGMENTS, SEGMENTS_AS_TAGS);
    SetFloat(WIRELOOM_OFFSET, 0.5);
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 30.0);

    auto build = [&](Int32 connect)
    {
        SetInt(WIRELOOM_CONNECT, connect);
        BaseObject* result = Generator().BuildOutputObject(&Data(), op);
        std::vector<std::vector<Vector>> runs;
        const auto* spline = result ? static_cast<const SplineObject*>(result->GetDown()) : nullptr;
        EXPECT_NE(spline, nullptr);
        if (spline)
        {
            EXPECT_EQ(spline->GetName().GetStdString(), "Cube  Sharp");
            Int32 next = 0;
            for (Int32 s = 0; s < spline->GetSegmentCount(); ++s)
            {
                const Int32 count = spline->GetSegmentR()[s].cnt;
                runs.emplace_back(spline->GetPointR() + next, spline->GetPointR() + next + count);
                next += count;
            }
        }
        BaseObject::Free(result);
        return runs;
    };
    const auto chained = build(CONNECT_EDGE_TO_SPLINE);
    const auto exploded = build(CONNECT_EXPLODED);
    ASSERT_FALSE(exploded.empty());
    EXPECT_EQ(WalkedEdges(chained), WalkedEdges(exploded));

    // The exploded points are the source's points in generator space, moved by the offset along
    // their vertex normals: each lies 0.5 from a cube point carried there.
    const Matrix toGenerator = ~op->GetMg() * mesh->GetMg();
    for (const Vector& p : exploded[0])
    {
        Float nearest = 1e300;
        for (Int32 k = 0; k < mesh->GetPointCount(); ++k)
            nearest = std::min(nearest, (p - toGenerator * mesh->GetPointR()[k]).GetLength());
        EXPECT_LT(nearest, 0.5 + 1e-9);
        EXPECT_GT(nearest, 0.2);
    }
}

} // namespace
