/*
 * Checks what a freshly made generator holds and what its Init does. Construction sets the
 * members. Init writes every parameter default from kInitDefaults into the node's container,
 * followed by an empty field list. Further tests cover a second Init, a missing field library,
 * failed allocation, a null node and cloning, each through the GeneratorTest fixture's op and
 * Generator().
 */
#include "test_support.h"

#include <set>
#include <vector>

using namespace wireloom;

namespace
{

class GeneratorInitTest : public testsupport::GeneratorTest
{
};

} // namespace

TEST_F(GeneratorInitTest, MembersAfterConstructionAndInit)
{
    PolygonOutlinePolyQyClass& generator = Generator();
    EXPECT_EQ(generator.modeIconId, -1);
    EXPECT_EQ(generator.lastBuildDirty, 0);
    EXPECT_EQ(generator.lastFieldDirty, 0);
    EXPECT_EQ(generator.lastCameraMatrix, Matrix());
    // 4294967296 is 2^32.
    EXPECT_EQ(generator.randomModulus, 4294967296LL);
    EXPECT_EQ(generator.randomIncrement, 1013905223LL);
    EXPECT_EQ(generator.randomMultiplier, 1664525LL);
    // Constructed with the field library present, so a sampler exists.
    EXPECT_NE(generator.fieldSampler, nullptr);
    EXPECT_TRUE(generator.originalPoints.IsEmpty());
    EXPECT_TRUE(generator.lastSources.IsEmpty());
}

TEST_F(GeneratorInitTest, ContainerHoldsEveryDefaultOnceInWriteOrder)
{
    const BaseContainer& data = Data();
    std::vector<Int32> expectedOrder;
    std::set<Int32> seen;
    // The expected order takes each id where it first appears, as the container does when a later
    // write hits an id it already holds.
    for (const ParameterDefault& entry : kInitDefaults)
        if (seen.insert(entry.id).second)
            expectedOrder.push_back(entry.id);
    ASSERT_EQ(std::size(kInitDefaults), 80u) << "80 writes";
    ASSERT_EQ(expectedOrder.size(), 79u) << "of 79 ids";
    // The field list is written after all defaults, so it comes last.
    expectedOrder.push_back(WIRELOOM_FIELDS);

    ASSERT_EQ(data.GetCount(), Int32(expectedOrder.size()));
    for (Int32 i = 0; i < data.GetCount(); ++i)
        EXPECT_EQ(data.GetIndexId(i), expectedOrder[std::size_t(i)]) << "entry " << i;

    // All 80 writes are checked against one stored value per id, so the id written twice must
    // carry the same kind and value both times.
    for (const ParameterDefault& entry : kInitDefaults)
    {
        const GeData* value = data.GetDataPointer(entry.id);
        ASSERT_NE(value, nullptr);
        switch (entry.kind)
        {
        case ParameterKind::INT32:
            EXPECT_EQ(value->GetType(), DA_LONG) << entry.id;
            EXPECT_EQ(value->GetInt32(), Int32(entry.value)) << entry.id;
            break;
        case ParameterKind::FLOAT:
            EXPECT_EQ(value->GetType(), DA_REAL) << entry.id;
            EXPECT_EQ(value->GetFloat(), entry.value) << entry.id;
            break;
        case ParameterKind::EMPTY_LINK:
            EXPECT_EQ(value->GetType(), DA_ALIASLINK) << entry.id;
            EXPECT_EQ(value->GetLink(), nullptr) << entry.id;
            break;
        }
    }
    const GeData* fields = data.GetDataPointer(WIRELOOM_FIELDS);
    ASSERT_NE(fields, nullptr);
    // The field list is present but holds no layer.
    auto* list = static_cast<FieldList*>(fields->GetCustomDataType(CUSTOMDATATYPE_FIELDLIST));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(GeneratorInitTest, DefaultsThatSavedScenesRelyOn)
{
    const BaseContainer& data = Data();
    EXPECT_EQ(data.GetInt32(WIRELOOM_MODE), MODE_EDGE);
    EXPECT_EQ(data.GetInt32(WIRELOOM_SEGMENTS), SEGMENTS_SINGLE);
    EXPECT_EQ(data.GetInt32(WIRELOOM_RESTRICT), RESTRICT_NONE);
    // RESTRICT_NONE is also pinned to the stored number 4, so renumbering the constant fails here.
    EXPECT_EQ(data.GetInt32(WIRELOOM_RESTRICT), 4);
    EXPECT_EQ(data.GetInt32(WIRELOOM_POINT_CAP), 50000);
    EXPECT_EQ(data.GetInt32(WIRELOOM_SEED), 12345);
    EXPECT_TRUE(data.GetBool(WIRELOOM_GENERATOR_MARKER));
    EXPECT_DOUBLE_EQ(data.GetFloat(WIRELOOM_ANGLE_MAX), 1.5707963267948966);
    EXPECT_EQ(data.GetFloat(WIRELOOM_ANGLE_RANGE), 0.08726646259971647);
    // Only row 1 of the polygon and edge selection rows starts enabled.
    for (Int32 k = 1; k <= SELECTION_ROW_COUNT; ++k)
    {
        EXPECT_EQ(data.GetInt32(PolygonRowEnabledId(k)), k == 1 ? 1 : 0) << k;
        EXPECT_EQ(data.GetInt32(EdgeRowEnabledId(k)), k == 1 ? 1 : 0) << k;
    }
    // Parameters Init does not write are absent and read as the getters' defaults.
    for (Int32 id :
         {Int32(WIRELOOM_ANGLE_MIN), Int32(WIRELOOM_OFFSET), Int32(WIRELOOM_GROW_DISTANCE),
          Int32(WIRELOOM_VISIBLE_ONLY), Int32(WIRELOOM_CAMERA_LINK), Int32(WIRELOOM_SOURCE_OBJECTS),
          Int32(WIRELOOM_RESERVED_100101), Int32(WIRELOOM_EDGE_CLOSED)})
    {
        EXPECT_FALSE(data.HasData(id)) << id;
        EXPECT_EQ(data.GetFloat(id), 0.0) << id;
    }
}

TEST_F(GeneratorInitTest, InitAgainResetsOnlyTheCameraAndBuildState)
{
    PolygonOutlinePolyQyClass& generator = Generator();
    // Each member is moved off its construction value so the second Init shows which ones it
    // resets.
    generator.lastCameraMatrix = MatrixMove(Vector(1, 2, 3));
    generator.lastBuildDirty = 7;
    generator.modeIconId = 3;
    generator.originalPoints.Append(Vector(1, 1, 1));
    generator.lastSources.Append(op);
    Data().SetInt32(WIRELOOM_POINT_CAP, 12);

    ASSERT_TRUE(generator.Init(op));
    EXPECT_EQ(generator.lastCameraMatrix, Matrix());
    EXPECT_EQ(generator.lastBuildDirty, 0);
    // The mode icon, stored points and sources survive Init, while the container is written again,
    // which brings the point cap back to 50000.
    EXPECT_EQ(generator.modeIconId, 3);
    EXPECT_EQ(generator.originalPoints.GetCount(), 1);
    EXPECT_EQ(generator.lastSources.GetCount(), 1);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_POINT_CAP), 50000);
}

TEST_F(GeneratorInitTest, MissingFieldLibrary)
{
    sdktest::SetFieldLibraryAvailable(false);
    // The generator is still allocated, only without a field sampler.
    NodeData* data = AllocateGenerator();
    ASSERT_NE(data, nullptr);
    auto* generator = static_cast<PolygonOutlinePolyQyClass*>(data);
    EXPECT_EQ(generator->fieldSampler, nullptr);

    BaseObject* node = BaseObject::Alloc(Onull);
    ASSERT_NE(node, nullptr);
    generator->lastBuildDirty = 5;
    // Init then fails before writing any parameter, yet still zeroes the build dirty count.
    EXPECT_FALSE(generator->Init(node));
    EXPECT_EQ(node->GetDataInstance()->GetCount(), 0) << "no parameter is written";
    EXPECT_EQ(generator->lastBuildDirty, 0);
    BaseObject::Free(node);
    delete data;

    // The host then cannot create the object at all.
    EXPECT_EQ(BaseObject::Alloc(WIRELOOM_PLUGIN_ID), nullptr);
}

TEST_F(GeneratorInitTest, AllocationFailureGivesNull)
{
    // The next allocation fails; the failure is armed again before the host-side attempt.
    sdktest::FailAllocations(1);
    EXPECT_EQ(AllocateGenerator(), nullptr);
    sdktest::FailAllocations(1);
    EXPECT_EQ(BaseObject::Alloc(WIRELOOM_PLUGIN_ID), nullptr);
}

TEST_F(GeneratorInitTest, InitWithoutNodeFails)
{
    EXPECT_FALSE(Generator().Init(nullptr));
}

TEST_F(GeneratorInitTest, CloneCopiesTheContainer)
{
    Data().SetInt32(WIRELOOM_MODE, MODE_OUTLINE);
    auto* copy = static_cast<BaseObject*>(op->GetClone(COPYFLAGS::NONE));
    ASSERT_NE(copy, nullptr);
    // The copy gets its own NodeData, while its container equals the source's, MODE_OUTLINE
    // included.
    EXPECT_NE(copy->GetNodeData(), op->GetNodeData());
    EXPECT_EQ(*copy->GetDataInstance(), Data());
    BaseObject::Free(copy);
}
