// Matrix objects, emitters, particle geometry and particle groups in scene files: reading, the
// SDK objects they become, what the source collection and the point lists find in them, saving.
#include "SceneCapture.h"
#include "host_test_support.h"
#include "point_fixtures.h"

#include "GetPointFunctions.h"

using testsupport::HostSceneTest;
using testsupport::Vocabulary;
using namespace wireloom;

namespace
{

// Shared scene. Grid's clones are found when they have no flags or flags 3, and skipped with flags
// 0. Spray's invisible particle is skipped. Shown links the subgroup Inner, First has no group,
// and Empty has no clones.
const char* const kScene = R"({
  "objects": [
    {"type": "matrix", "name": "Grid", "matrix": {"offset": [0, 10, 0]},
     "clones": [{"offset": [0, 0, 0]}, {"offset": [1, 0, 0], "flags": 0}, {"offset": [2, 0, 0], "flags": 3}],
     "tags": [{"type": "plain", "name": "Phong", "host_type": 5612}]},
    {"type": "emitter", "name": "Spray",
     "particles": [{"position": [5, 0, 0]}, {"position": [6, 0, 0], "visible": false}]},
    {"type": "particle_geometry", "name": "Shown", "group": "Inner"},
    {"type": "particle_geometry", "name": "First"},
    {"type": "matrix", "name": "Empty"}
  ],
  "particle_groups": [
    {"name": "All", "particles": [[1, 1, 1]],
     "children": [{"name": "Inner", "particles": [[2, 2, 2], [3, 3, 3]]}]},
    {"name": "Other"}
  ]
})";

// Keeps the last collection's clones and kinds alive after Points returns, so a test can check
// kinds right after a call.
class HostScenePointsTest : public HostSceneTest
{
protected:
    void TearDown() override
    {
        // Frees the clones left by the last Points call before the base fixture's own teardown
        // runs.
        for (BaseObject*& clone : clones)
            BaseObject::Free(clone);
        HostSceneTest::TearDown();
    }

    // The point lists of everything source flattens to, in global space.
    testsupport::PlainLists Points(const std::string& name)
    {
        // Frees the previous call's clones and empties both arrays, so index k in clones and kinds
        // stays in step for this collection only.
        for (BaseObject*& clone : clones)
            BaseObject::Free(clone);
        clones.Flush();
        kinds.Flush();
        // Fills clones and kinds in step, one kind per collected clone, for everything the named
        // object flattens to.
        CollectSourceGeometry(Named(name), COLLECT_ALL, clones, kinds, nullptr, SPLINE_SOURCE_OBJECT);
        testsupport::PlainLists lists;
        for (Int k = 0; k < clones.GetCount(); ++k)
        {
            // Each clone's point lists are appended in collection order, so several clones give
            // one flat list of lists.
            const testsupport::PlainLists more = testsupport::ToPlain(
                ExtractPointLists(clones[k], kinds[k], document.Document(), 0, false, Matrix()));
            lists.insert(lists.end(), more.begin(), more.end());
        }
        return lists;
    }

    // Owned here: each entry is freed by the next Points call or by TearDown.
    BaseArray<BaseObject*> clones;
    // kinds[k] is the source kind of clones[k].
    BaseArray<Int32> kinds;
};

} // namespace

TEST_F(HostScenePointsTest, SceneObjectsBecomeTheSdksMatrixEmitterAndParticleObjects)
{
    testsupport::BoundParticleService service;
    std::string error;
    ASSERT_TRUE(Load(kScene, error)) << error;

    BaseObject* grid = Named("Grid");
    EXPECT_EQ(grid->GetType(), Omgmatrix);
    // The scene's own tag comes before the MoData tag that the loader adds.
    EXPECT_EQ(grid->GetFirstTag()->GetType(), 5612) << "the scene's tags first, the MoData tag after";
    const auto* moData = static_cast<const MoDataTag*>(grid->GetTag(ID_MOTAGDATA));
    ASSERT_NE(moData, nullptr);
    // All three clones are stored, including the one with flags 0 that the point lists skip.
    EXPECT_EQ(moData->GetData().GetCount(), 3);
    EXPECT_EQ(Named("Spray")->GetType(), Oemitter);
    EXPECT_EQ(static_cast<ParticleObject*>(Named("Spray"))->GetParticleCount(), 2);
    ParticleSystem* system = ParticleSystem::Find(document.Document());
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->GetFirstGroup(), nullptr);
    // The top-level group All comes first, ahead of Other, in scene order.
    EXPECT_EQ(system->GetFirstGroup()->GetName(), String("All"));
    BaseList2D* inner =
        Named("Shown")->GetDataInstance()->GetLink(PARTICLE_GEOMETRY_GROUP, document.Document());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetName(), String("Inner"));

    // What the source collection and the point lists find in them.
    EXPECT_EQ(Points("Grid"), (testsupport::PlainLists{{{0, 10, 0}, {2, 10, 0}}}));
    // Grid flattens to one clone of the matrix-points kind, so its two kept clones form one list.
    // (0,0,0) plus the matrix offset (0,10,0) gives (0,10,0).
    EXPECT_EQ(std::vector<Int32>(kinds.begin(), kinds.end()), std::vector<Int32>{SOURCE_MATRIX_POINTS});
    EXPECT_EQ(Points("Spray"), (testsupport::PlainLists{{{5, 0, 0}}}));
    EXPECT_EQ(Points("Shown"), (testsupport::PlainLists{{{2, 2, 2}, {3, 3, 3}}}));
    // The flattening copies the first group without its hierarchy, so its subgroups are not reached.
    EXPECT_EQ(Points("First"), (testsupport::PlainLists{{{1, 1, 1}}}));
    // A matrix with no clones still gives one list, which is empty.
    EXPECT_EQ(Points("Empty"), (testsupport::PlainLists{{}}));

    // A document without particle groups has no particle system.
    ASSERT_TRUE(Load(R"({"objects": [{"type": "particle_geometry"}]})", error)) << error;
    // Loading again replaces the earlier document, so the earlier system is gone too.
    EXPECT_EQ(ParticleSystem::Find(document.Document()), nullptr);
    // Unlike Empty, this gives no list at all.
    EXPECT_TRUE(Points("Particle Geometry").empty());
}

TEST_F(HostScenePointsTest, SavedScenesKeepTheirClonesParticlesAndGroups)
{
    std::string error;
    ASSERT_TRUE(Load(kScene, error)) << error;
    host::SceneSpec saved;
    // Reads the loaded document back into a scene spec using the same symbols the parser uses.
    ASSERT_TRUE(host::CaptureScene(scene, document, Vocabulary().symbols, saved, error)) << error;
    EXPECT_TRUE(saved == scene) << "the MoData and particle tags are not saved as tags of their own";
    const std::string text = host::SceneToText(saved, "saved.json");
    host::SceneSpec again;
    // Parses the saved text again to show that text and spec round-trip without loss.
    ASSERT_TRUE(host::ParseScene(text, "saved.json", Vocabulary(), again, error)) << error;
    EXPECT_TRUE(again == scene) << text;
    // Writing the reparsed spec gives identical text, so the output is stable.
    EXPECT_EQ(host::SceneToText(again, "saved.json"), text);
    // Equal positions from the front and the back mean the key appears exactly once.
    EXPECT_EQ(text.find("particle_groups"), text.rfind("particle_groups")) << "once";
}

TEST_F(HostScenePointsTest, BadParticleInputNamesThePlace)
{
    // The message is a prefix: the error must start with it, and anything after it is not checked.
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Each case is parsed on its own. The place is given as a path such as
    // objects[0].clones[0].offset.
    const Case cases[] = {
        {R"({"objects": [{"type": "particle_geometry", "group": "Nowhere"}]})",
         "scene.json: objects[0].group: no particle group is named \"Nowhere\""},
        {R"({"objects": [], "particle_groups": [{"name": "A"}, {"name": "A"}]})",
         "scene.json: particle_groups[1].name: another particle group is named \"A\""},
        {R"({"objects": [], "particle_groups": [{"particles": []}]})", "scene.json: particle_groups[0]"},
        {R"({"objects": [{"type": "matrix", "clones": [{"offset": [0, 0]}]}]})",
         "scene.json: objects[0].clones[0].offset"},
        {R"({"objects": [{"type": "matrix", "clones": [{"flags": -1}]}]})",
         "scene.json: objects[0].clones[0].flags"},
        {R"({"objects": [{"type": "emitter", "particles": [{"visible": true}]}]})",
         "scene.json: objects[0].particles[0]"},
        {R"({"objects": [{"type": "emitter", "particles": [{"position": [0, 0, 0], "size": 1}]}]})",
         "scene.json: objects[0].particles[0]"},
    };
    for (const Case& c : cases)
    {
        host::SceneSpec parsed;
        std::string error;
        EXPECT_FALSE(host::ParseScene(c.text, "scene.json", Vocabulary(), parsed, error)) << c.text;
        // rfind at position 0 returns 0 only when the error starts with the expected text.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}
