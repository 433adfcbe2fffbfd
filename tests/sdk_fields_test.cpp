// Field objects and the field sampler: values, layers, dirty revisions and the re-entry of a
// generator whose field reads its own output.
#include "test_support.h"

#include <functional>
#include <vector>

namespace
{

// SetUp gives every test a null named holder and a sampler bound to the holder's container;
// TearDown frees the sampler before the scene goes.
class SdkFieldsTest : public testsupport::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        holder = Add(Onull, nullptr, "holder");
        sampler = C4D_Falloff::Alloc();
        ASSERT_NE(sampler, nullptr);
        // The sampler is bound to the holder's container, which is where SetFields writes
        // FIELDSAMPLER_LIST_ID.
        ASSERT_TRUE(InitFieldSampler(sampler, holder->GetDataInstance(), doc, holder));
    }
    void TearDown() override
    {
        C4D_Falloff::Free(sampler);
        SceneTest::TearDown();
    }

    // Stores a list of the given fields (one layer each, strength 1) in the holder.
    void SetFields(const std::vector<FieldLayer>& layers)
    {
        FieldList list;
        for (const FieldLayer& layer : layers)
            list.AppendLayer(layer);
        // The whole list is replaced on each call, so every case in a loop samples only its own
        // layers.
        holder->GetDataInstance()->SetData(FIELDSAMPLER_LIST_ID, GeData(CUSTOMDATATYPE_FIELDLIST, list));
    }
    static FieldLayer Layer(BaseObject* field, Float strength = 1.0, Bool enabled = true)
    {
        FieldLayer layer;
        layer.field.SetLink(field);
        layer.strength = strength;
        layer.enabled = enabled;
        return layer;
    }
    // Prepares with a single position and the given transform, then samples p; both calls are
    // checked, but the weight is returned even if they fail, and it stays at -1 when nothing was
    // written.
    Float Sample(const Vector& p, const Matrix& transform = Matrix())
    {
        EXPECT_TRUE(
            PrepareFieldSampling(sampler, doc, holder, FieldInput(&p, nullptr, nullptr, 1, transform), 0));
        Float weight = -1.0;
        EXPECT_TRUE(SampleFieldAt(sampler, p, &weight, true, 0.0, nullptr, 0));
        return weight;
    }

    BaseObject* holder = nullptr;
    C4D_Falloff* sampler = nullptr;
};

TEST_F(SdkFieldsTest, EachFieldTypeInGlobalSpace)
{
    BaseObject* constant = Add(Fconstant);
    // A constant field gives 0.3 anywhere, even at 1e6.
    constant->GetDataInstance()->SetFloat(CONSTANTFIELD_VALUE, 0.3);
    // The cases fit value = clamp((z - 50) / 100, 0, 1): z 100 gives 0.5, z 125 gives 0.75, z 150
    // and z 400 give 1, and z 0 gives 0.
    BaseObject* linear = Add(Flinear); // along Z, length 100
    linear->SetMg(MatrixMove(Vector(0, 0, 100)));
    BaseObject* parent = Add(Onull);
    parent->SetMg(MatrixMove(Vector(10, 0, 0)));
    // The cases fit 1 - distance / 100: the centre gives 1, a point 50 away gives 0.5, and a point
    // 210 away gives 0.
    BaseObject* sphere = Add(Fspherical, parent); // radius 100, centre at (10, 0, 0) through its parent
    BaseObject* turned = Add(Flinear);
    // Axis 0 makes the field run along its X axis, which the rotation turns onto global Y: y 25
    // gives 0.75, while x 25 lies across that axis and gives 0.5.
    turned->GetDataInstance()->SetInt32(LINEARFIELD_AXIS, 0);
    turned->SetMg(MatrixRotZ(3.14159265358979323846 / 2)); // its X axis along global Y

    struct Case
    {
        BaseObject* field;
        Vector at;
        Float expected;
    };
    const Case cases[] = {
        {constant, Vector(1e6, -5, 3), 0.3}, {linear, Vector(0, 0, 100), 0.5},
        {linear, Vector(7, 9, 125), 0.75},   {linear, Vector(0, 0, 150), 1.0},
        {linear, Vector(0, 0, 400), 1.0},    {linear, Vector(0, 0, 0), 0.0},
        {sphere, Vector(10, 0, 0), 1.0},     {sphere, Vector(10, 50, 0), 0.5},
        {sphere, Vector(-200, 0, 0), 0.0},   {turned, Vector(0, 25, 0), 0.75},
        {turned, Vector(25, 0, 0), 0.5},
    };
    for (const Case& c : cases)
    {
        SetFields({Layer(c.field)});
        EXPECT_NEAR(Sample(c.at), c.expected, 1e-12)
            << "type " << c.field->GetType() << " at " << c.at.x << " " << c.at.y << " " << c.at.z;
    }

    SetFields({Layer(constant)});
    // The transform moves the sampled position but cannot change a constant.
    EXPECT_NEAR(Sample(Vector(0, 0, 0), MatrixMove(Vector(0, 0, 1))), 0.3, 1e-12);
    SetFields({Layer(linear)});
    // Sampling the origin moved to z 125 gives the same 0.75 as sampling (7, 9, 125) directly.
    EXPECT_NEAR(Sample(Vector(0, 0, 0), MatrixMove(Vector(0, 0, 125))), 0.75, 1e-12)
        << "the input's transform places the positions";
}

TEST_F(SdkFieldsTest, LayersBlendInOrderAndSkipWhatIsOff)
{
    BaseObject* one = Add(Fconstant);
    BaseObject* half = Add(Fconstant);
    half->GetDataInstance()->SetFloat(CONSTANTFIELD_VALUE, 0.5);
    BaseObject* off = Add(Fconstant);
    off->SetDeformMode(false);
    BaseObject* notAField = Add(Onull);
    struct Case
    {
        const char* what;
        std::vector<FieldLayer> layers;
        Float expected;
    };
    // Each layer mixes over the result so far by its strength: half then one at 0.5 gives 0.5 + (1
    // - 0.5) x 0.5 = 0.75, and a layer at full strength replaces what came before. Disabled
    // layers, disabled fields, non-field objects and empty links add nothing, and the result is
    // clamped to 1.
    const Case cases[] = {
        {"empty list", {}, 0.0},
        {"one", {Layer(one)}, 1.0},
        {"half strength", {Layer(one, 0.5)}, 0.5},
        {"later layer over earlier", {Layer(one), Layer(half)}, 0.5},
        {"blend", {Layer(half), Layer(one, 0.5)}, 0.75},
        {"disabled layer", {Layer(half), Layer(one, 1.0, false)}, 0.5},
        {"disabled field", {Layer(half), Layer(off)}, 0.5},
        {"not a field", {Layer(notAField), Layer(half)}, 0.5},
        {"empty link", {Layer(nullptr)}, 0.0},
        {"clamped", {Layer(one, 2.0)}, 1.0},
    };
    for (const Case& c : cases)
    {
        SetFields(c.layers);
        EXPECT_NEAR(Sample(Vector()), c.expected, 1e-12) << c.what;
    }
}

TEST_F(SdkFieldsTest, SamplingNeedsAPreparationAndAList)
{
    Float weight = 7.0;
    // Sampling before any preparation fails and leaves the weight at 7.
    EXPECT_FALSE(SampleFieldAt(sampler, Vector(), &weight, true, 0.0, nullptr, 0));
    EXPECT_EQ(weight, 7.0);
    const Vector p;
    EXPECT_FALSE(PrepareFieldSampling(sampler, doc, holder, FieldInput(&p, nullptr, nullptr, 1, Matrix()), 0))
        << "the holder has no list";
    EXPECT_FALSE(PrepareFieldSampling(sampler, doc, nullptr, FieldInput(), 0));
    EXPECT_FALSE(PrepareFieldSampling(nullptr, doc, holder, FieldInput(), 0));
    SetFields({Layer(Add(Fconstant))});
    EXPECT_TRUE(PrepareFieldSampling(sampler, doc, holder, FieldInput(&p, nullptr, nullptr, 1, Matrix()), 0));
    // A null weight pointer fails even after a successful preparation.
    EXPECT_FALSE(SampleFieldAt(sampler, Vector(), nullptr, true, 0.0, nullptr, 0));
    EXPECT_FALSE(InitFieldSampler(nullptr, holder->GetDataInstance(), doc, holder));
    EXPECT_FALSE(InitFieldSampler(sampler, nullptr, doc, holder));
}

TEST_F(SdkFieldsTest, DirtyRevisionFollowsListLayersAndFields)
{
    BaseContainer* data = holder->GetDataInstance();
    EXPECT_EQ(GetFieldSamplerDirty(sampler, doc, data), 0) << "no list";
    SetFields({});
    // The revision starts at 0 while there is no list, and storing even an empty list counts as a
    // change.
    EXPECT_EQ(GetFieldSamplerDirty(sampler, doc, data), 1) << "an empty list is a change from none";
    BaseObject* parent = Add(Onull);
    BaseObject* field = Add(Fspherical, parent);
    BaseObject* other = Add(Fconstant);
    SetFields({Layer(field)});
    Int32 last = GetFieldSamplerDirty(sampler, doc, data);
    struct Case
    {
        const char* what;
        std::function<void()> apply;
        Bool seen;
    };
    // Only the value changing matters, not by how much; each case is compared with the revision
    // after the case before it.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"layer strength", [&] { SetFields({Layer(field, 0.5)}); }, true},
        {"another layer",
         [&] {
             SetFields({Layer(field, 0.5), Layer(other)});
         },
         true},
        {"field moved", [&] { field->SetMl(MatrixMove(Vector(1, 0, 0))); }, true},
        {"field's parent moved", [&] { parent->SetMl(MatrixMove(Vector(0, 1, 0))); }, true},
        {"field parameter",
         [&] { field->SetParameter(DescID(SPHERICALFIELD_RADIUS), GeData(5.0), DESCFLAGS_SET::NONE); }, true},
        {"second field disabled", [&] { other->SetDeformMode(false); }, true},
        {"unlinked object moved", [&] { Add(Fconstant)->SetMl(MatrixMove(Vector(3, 3, 3))); }, false},
        {"field freed", [&] { BaseObject::Free(other); }, true},
        {"nothing again", [] {}, false},
    };
    for (const Case& c : cases)
    {
        c.apply();
        const Int32 now = GetFieldSamplerDirty(sampler, doc, data);
        EXPECT_EQ(now != last, c.seen) << c.what;
        last = now;
    }
    // A null sampler reports 0.
    EXPECT_EQ(GetFieldSamplerDirty(nullptr, doc, data), 0);
}

TEST_F(SdkFieldsTest, AMissingLibraryDoesNothing)
{
    BaseObject* field = Add(Fconstant);
    SetFields({Layer(field)});
    // With the library gone, allocation returns null, and the sampler made in SetUp gets refusals
    // from every call.
    sdktest::SetFieldLibraryAvailable(false);
    EXPECT_EQ(C4D_Falloff::Alloc(), nullptr);
    const Vector p;
    EXPECT_FALSE(InitFieldSampler(sampler, holder->GetDataInstance(), doc, holder));
    EXPECT_EQ(GetFieldSamplerDirty(sampler, doc, holder->GetDataInstance()), 0);
    EXPECT_FALSE(
        PrepareFieldSampling(sampler, doc, holder, FieldInput(&p, nullptr, nullptr, 1, Matrix()), 0));
    Float weight = 7.0;
    EXPECT_FALSE(SampleFieldAt(sampler, p, &weight, true, 0.0, nullptr, 0));
    // The refused sample leaves the weight untouched.
    EXPECT_EQ(weight, 7.0);
}

// A generator that samples its own field list in every build, with a guard counter like the
// plug-in's: a build nested in its own preparation finds the counter at 1.
constexpr Int32 SELF_ID = 1000201;
// Container slot for the re-entry counter; it persists between passes because it lives in the
// generator's own data.
constexpr Int32 SELF_COUNTER = 2000;

class SelfSampler final : public ObjectData
{
public:
    static NodeData* Alloc() { return new SelfSampler(); }
    // Each instance owns its sampler, and the destructor frees it.
    SelfSampler() : _sampler(C4D_Falloff::Alloc()) {}
    ~SelfSampler() override { C4D_Falloff::Free(_sampler); }

    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override
    {
        ++builds;
        BaseContainer* bc = op->GetDataInstance();
        // Any value other than 1 starts a top-level build at 1; a build that finds 1 is running
        // inside an outer build's preparation and sets 2.
        bc->SetInt32(SELF_COUNTER, bc->GetInt32(SELF_COUNTER) == 1 ? 2 : 1);
        if (bc->GetInt32(SELF_COUNTER) != 1)
        {
            ++nestedBuilds;
            // Nested build: 2 becomes 3, and it returns without preparing, so it cannot re-enter
            // again.
            bc->SetInt32(SELF_COUNTER, bc->GetInt32(SELF_COUNTER) + 1);
        }
        else
        {
            const Vector p;
            // When a field's FIELD_OUTPUT_SOURCE links this generator, the test expects one nested
            // build inside this call.
            PrepareFieldSampling(_sampler, hh->GetDocument(), op,
                                 FieldInput(&p, nullptr, nullptr, 1, Matrix()), 0);
            // 1 becomes 2 when no build nested, and 3 becomes 4 when one did; the test reads these
            // final values.
            bc->SetInt32(SELF_COUNTER, bc->GetInt32(SELF_COUNTER) + 1);
            // Runs after the nested build returns, so the outer build still records a weight.
            SampleFieldAt(_sampler, p, &lastWeight, true, 0.0, nullptr, 0);
        }
        // Every build, nested or not, returns a fresh null object.
        return BaseObject::Alloc(Onull);
    }

    Int32 builds = 0;
    Int32 nestedBuilds = 0;
    Float lastWeight = -1.0;

private:
    C4D_Falloff* _sampler;
};

TEST_F(SdkFieldsTest, AFieldReadingTheGeneratorReentersItOncePerPreparation)
{
    ASSERT_TRUE(RegisterObjectPlugin(SELF_ID, "Self", OBJECT_GENERATOR, SelfSampler::Alloc, "", nullptr, 0));
    BaseObject* gen = Add(SELF_ID);
    // The instance behind gen, read after each pass.
    auto& self = *static_cast<SelfSampler*>(gen->GetNodeData());
    BaseObject* reader = Add(Fconstant);
    BaseObject* second = Add(Fspherical);
    FieldList list;
    list.AppendLayer(Layer(reader));
    list.AppendLayer(Layer(second));
    gen->GetDataInstance()->SetData(FIELDSAMPLER_LIST_ID, GeData(CUSTOMDATATYPE_FIELDLIST, list));

    doc->ExecutePasses();
    EXPECT_EQ(self.builds, 1) << "no field reads the generator yet";
    // No re-entry: the counter goes from 0 to 1 and then to 2.
    EXPECT_EQ(gen->GetDataInstance()->GetInt32(SELF_COUNTER), 2);

    // Both fields now read the generator, yet the counter allows only one nested build per
    // preparation.
    reader->GetDataInstance()->SetLink(FIELD_OUTPUT_SOURCE, gen);
    second->GetDataInstance()->SetLink(FIELD_OUTPUT_SOURCE, gen);
    doc->ExecutePasses();
    EXPECT_EQ(self.builds, 3) << "one outer build and one nested build, though two fields read it";
    EXPECT_EQ(self.nestedBuilds, 1);
    EXPECT_EQ(gen->GetDataInstance()->GetInt32(SELF_COUNTER), 4);
    EXPECT_EQ(self.lastWeight, 1.0) << "the outer build still samples";
    EXPECT_NE(gen->GetCache(), nullptr) << "the outer build's result is the cache";

    reader->GetDataInstance()->SetLink(FIELD_OUTPUT_SOURCE, nullptr);
    second->GetDataInstance()->SetLink(FIELD_OUTPUT_SOURCE, nullptr);
    doc->ExecutePasses();
    EXPECT_EQ(self.nestedBuilds, 1);
    // Unlinked again: the counter left at 4 by the last pass resets to 1 and then becomes 2, with
    // no new nested build.
    EXPECT_EQ(gen->GetDataInstance()->GetInt32(SELF_COUNTER), 2);
}

} // namespace
