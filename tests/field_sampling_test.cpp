// Field sampling for a build: one weight list per object at its own place, and the counter that
// catches a field re-entering the generator during the preparation.
#include "build_test_support.h"

#include <vector>

using namespace wireloom;

namespace
{

using Weights = std::vector<std::vector<Float>>;

// Fixture whose helpers call SampleFieldWeights on the stub generator op and read back the
// self-reference counter it leaves in the data container.
class FieldSamplingTest : public testsupport::StubBuildTest
{
protected:
    // A constant field of value as the generator's only field.
    BaseObject* UseConstantField(Float value)
    {
        BaseObject* field = AddObject(Fconstant, nullptr, "constant");
        field->GetDataInstance()->SetFloat(CONSTANTFIELD_VALUE, value);
        SetFields({field});
        return field;
    }
    // Point lists of the given sizes; point j of each list lies at x = j.
    static ObjectPointLists Points(std::initializer_list<Int32> counts)
    {
        ObjectPointLists points;
        for (Int32 count : counts)
        {
            BaseArray<Vector>* list = points.Append();
            for (Int32 j = 0; j < count; ++j)
                list->Append(Vector(Float(j), 0.0, 0.0));
        }
        return points;
    }
    // Copies each weight list into a std::vector so whole results compare with ==.
    Weights Sample(const ObjectPointLists& points)
    {
        WeightLists lists;
        Stub().SampleFieldWeights(&Data(), op, points, lists);
        Weights weights;
        for (const WeightList& list : lists)
            weights.emplace_back(list.begin(), list.end());
        return weights;
    }
    Int32 Counter() { return Data().GetInt32(WIRELOOM_SELF_REFERENCE_COUNT); }
};

} // namespace

TEST_F(FieldSamplingTest, CounterAndWeightsByFieldListAndEntryValue)
{
    BaseObject* constant = AddObject(Fconstant, nullptr, "constant");
    constant->GetDataInstance()->SetFloat(CONSTANTFIELD_VALUE, 0.25);
    const Weights uniform = {{1.0, 1.0}, {1.0}};
    const Weights sampled = {{0.25, 0.25}, {0.25}};
    enum List
    {
        NONE,
        EMPTY,
        ONE_FIELD
    };
    struct Case
    {
        const char* what;
        List list;
        Int32 entry;
        Int32 after;
        const Weights& weights;
    };
    // With no field, or with an empty list, every weight is 1 and the counter ends at 0. With the
    // field, entry values 0, 2 and 4 all sample 0.25 and end at 2, while only 1 gives uniform
    // weights and ends at 3.
    const Case cases[] = {
        {"no field list", NONE, 5, 0, uniform},
        {"empty field list", EMPTY, 7, 0, uniform},
        {"after Init", ONE_FIELD, 0, 2, sampled},
        {"after a normal build", ONE_FIELD, 2, 2, sampled},
        {"after a self-reference", ONE_FIELD, 4, 2, sampled},
        {"1 on entry outside a preparation", ONE_FIELD, 1, 3, uniform},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.list == NONE)
            Data().RemoveData(WIRELOOM_FIELDS);
        else if (c.list == EMPTY)
            SetFields({});
        else
            SetFields({constant});
        Set(WIRELOOM_SELF_REFERENCE_COUNT, c.entry);
        EXPECT_EQ(Sample(Points({2, 1})), c.weights);
        EXPECT_EQ(Counter(), c.after);
    }
}

TEST_F(FieldSamplingTest, OutsideADocumentNothingIsAppended)
{
    // A generator that is never inserted into a document.
    BaseObject* loose = BaseObject::Alloc(testsupport::StubGenerator::ID);
    ASSERT_NE(loose, nullptr);
    BaseContainer& data = *loose->GetDataInstance();
    data.SetInt32(WIRELOOM_SELF_REFERENCE_COUNT, 5);
    WeightLists lists;
    static_cast<testsupport::StubGenerator*>(loose->GetNodeData())
        ->SampleFieldWeights(&data, loose, Points({3}), lists);
    EXPECT_TRUE(lists.IsEmpty());
    EXPECT_EQ(data.GetInt32(WIRELOOM_SELF_REFERENCE_COUNT), 5);
    BaseObject::Free(loose);
}

TEST_F(FieldSamplingTest, EachObjectGetsItsOwnPointsWeightsAtItsPlace)
{
    UseLinearFieldAlongX(); // x / 100 + 0.5
    // Point j sits at x = j, so the field gives 0.5 + j/100: 0.5, 0.51, 0.52. Objects without
    // points still get an empty list, keeping list k in step with object k.
    const Weights expected = {{}, {0.5, 0.51}, {}, {0.5, 0.51, 0.52}, {}};
    const Weights got = Sample(Points({0, 2, 0, 3, 0}));
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k)
    {
        ASSERT_EQ(got[k].size(), expected[k].size()) << "object " << k;
        for (size_t j = 0; j < got[k].size(); ++j)
            EXPECT_NEAR(got[k][j], expected[k][j], 1e-12) << "object " << k << " point " << j;
    }
    EXPECT_EQ(Counter(), 2);

    EXPECT_EQ(Sample(Points({1})), (Weights{{0.5}})) << "one object of one point";
    // Resetting to 0 shows that even a call with no objects sets the counter to 2.
    Set(WIRELOOM_SELF_REFERENCE_COUNT, 0);
    EXPECT_TRUE(Sample(Points({})).empty()) << "no objects: no entries";
    EXPECT_EQ(Counter(), 2);
}

TEST_F(FieldSamplingTest, EntriesAlreadyThereStay)
{
    UseConstantField(0.5);
    WeightLists lists;
    // A list that already exists before the call.
    lists.Append()->Append(9.0);
    Stub().SampleFieldWeights(&Data(), op, Points({1}), lists);
    // The new object's list is appended after it, not written over it.
    ASSERT_EQ(lists.GetCount(), 2);
    EXPECT_EQ(lists[0][0], 9.0);
    EXPECT_EQ(lists[1][0], 0.5);
}

TEST_F(FieldSamplingTest, WithoutTheFieldLibraryEveryWeightIsZero)
{
    UseConstantField(0.5);
    // Without the field library every weight is 0, not the uniform 1 of a missing list, and the
    // counter still ends at 2.
    sdktest::SetFieldLibraryAvailable(false);
    EXPECT_EQ(Sample(Points({2, 1})), (Weights{{0.0, 0.0}, {0.0}}));
    EXPECT_EQ(Counter(), 2);
}

TEST_F(FieldSamplingTest, AFieldReadingTheGeneratorGivesTheNestedBuildUniformWeights)
{
    BaseObject* field = UseConstantField(0.25);
    // Linking the field's output source to the generator is what makes the preparation evaluate
    // the generator again.
    field->GetDataInstance()->SetLink(FIELD_OUTPUT_SOURCE, op);
    Set(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
    Set(WIRELOOM_MODE, MODE_POLYGON);
    // The quad's four points give the four weights in each recorded call.
    AddQuad("A");

    // The host's contour request (Segments Single): the preparation evaluates the generator once
    // more, and that nested build runs inside the outer one.
    SplineObject* contour = BuildContour();
    BaseObject::Free(contour);
    ASSERT_EQ(Stub().calls.size(), 2u) << "the nested build's extraction, then the outer one's";
    EXPECT_EQ(Stub().calls[0].weights, (std::vector<Float>{1.0, 1.0, 1.0, 1.0}));
    EXPECT_EQ(Stub().calls[1].weights, (std::vector<Float>{0.25, 0.25, 0.25, 0.25}));
    EXPECT_EQ(Counter(), 4) << "3 or more shows the warning";

    // With the link removed, only the outer build runs and the counter falls back to 2.
    field->GetDataInstance()->SetLink(FIELD_OUTPUT_SOURCE, nullptr);
    contour = BuildContour();
    BaseObject::Free(contour);
    ASSERT_EQ(Stub().calls.size(), 1u);
    EXPECT_EQ(Stub().calls[0].weights, (std::vector<Float>{0.25, 0.25, 0.25, 0.25}));
    EXPECT_EQ(Counter(), 2) << "the warning is gone";
}
