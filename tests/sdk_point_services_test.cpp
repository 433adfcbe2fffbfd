// The stand-in's services behind the point routines: spline sampling, MoGraph data, emitters and
// the particle system, base types, in/exclude entry data, description browsing and the undo of a
// deleted tag.
#include "point_fixtures.h"
#include "test_support.h"

using testsupport::MakeSpline;

namespace
{

// TearDown switches the MoGraph library back on because the MoData test turns it off and does not
// restore it. Doing it before SceneTest::TearDown keeps later tests from seeing it off.
class SdkPointServicesTest : public testsupport::SceneTest
{
protected:
    void TearDown() override
    {
        sdktest::SetMoGraphLibraryAvailable(true);
        SceneTest::TearDown();
    }
};

} // namespace

TEST_F(SdkPointServicesTest, SplineHelpSamplesSegmentsByLengthOrByPointSteps)
{
    // An open segment of lengths 10 then 30, and a closed unit square.
    SplineObject* spline = MakeSpline({{Vector(0, 0, 0), Vector(10, 0, 0), Vector(10, 30, 0)},
                                       {Vector(0, 0, 5), Vector(1, 0, 5), Vector(1, 1, 5), Vector(0, 1, 5)}});
    spline->GetSegmentW()[1].closed = true;
    // The move only shows with GLOBALSPACE. The USERDEFORMERS init below gives local positions.
    spline->SetMg(MatrixMove(Vector(100.0, 0.0, 0.0)));
    SplineHelp* sampler = SplineHelp::Alloc();
    ASSERT_NE(sampler, nullptr);
    ASSERT_TRUE(sampler->InitSplineWith(spline, SPLINEHELPFLAGS::USERDEFORMERS));
    EXPECT_EQ(sampler->GetSegmentCount(), 2);
    EXPECT_EQ(sampler->GetSegmentLength(0), 40.0);
    EXPECT_EQ(sampler->GetSegmentLength(1), 4.0) << "the closing side counts";
    struct Case
    {
        Float offset;
        Int32 segment;
        Bool smooth;
        Bool real;
        Vector expected;
    };
    // By length (smooth): 0.25 * 40 = 10 reaches the corner (10, 0, 0), and 0.5 gives 20, which is
    // 10 up the second side. By steps, segment 0's two sides each get half of the range: 0.25 is
    // mid-first side (5, 0, 0) and 0.75 is mid-second side (10, 15, 0). With real set, 20 is a
    // length, so it lands at (10, 10, 0) again. Offsets of -1 and 7 clamp to the ends. On the
    // closed square, 0.875 * 4 = 3.5 lies halfway along the closing side, and 1.0 comes back to
    // the start. Segments 2 and -1 give the zero vector.
    const Case cases[] = {
        {0.0, 0, true, false, Vector(0, 0, 0)},   {0.25, 0, true, false, Vector(10, 0, 0)},
        {0.5, 0, true, false, Vector(10, 10, 0)}, {1.0, 0, true, false, Vector(10, 30, 0)},
        {0.25, 0, false, false, Vector(5, 0, 0)}, {0.75, 0, false, false, Vector(10, 15, 0)},
        {20.0, 0, true, true, Vector(10, 10, 0)}, {-1.0, 0, true, false, Vector(0, 0, 0)},
        {7.0, 0, true, false, Vector(10, 30, 0)}, {0.875, 1, true, false, Vector(0, 0.5, 5)},
        {1.0, 1, true, false, Vector(0, 0, 5)},   {0.5, 2, true, false, Vector()},
        {0.5, -1, true, false, Vector()},
    };
    for (const Case& c : cases)
    {
        const Vector p = sampler->GetPosition(c.offset, c.segment, c.smooth, c.real);
        EXPECT_LE((p - c.expected).GetLength(), 1e-12)
            << c.offset << " of segment " << c.segment << (c.smooth ? " by length" : " by steps");
    }

    // Global space, a spline without segment entries closed by its setting, and refusals.
    ASSERT_TRUE(sampler->InitSplineWith(spline, SPLINEHELPFLAGS::GLOBALSPACE));
    EXPECT_EQ(sampler->GetPosition(0.0, 0), Vector(100.0, 0.0, 0.0));
    // The loop goes out 2 and back 2, for a length of 4. So 0.75 gives 3, which is 1 back from (2,
    // 0, 0), landing at (1, 0, 0).
    SplineObject* loop = MakeSpline({{Vector(0, 0, 0), Vector(2, 0, 0)}}, true);
    ASSERT_TRUE(sampler->InitSplineWith(loop, SPLINEHELPFLAGS::NONE));
    EXPECT_EQ(sampler->GetPosition(0.75, 0), Vector(1, 0, 0));
    PolygonObject* polygon = PolygonObject::Alloc(3, 0);
    SplineObject* empty = SplineObject::Alloc(0, SPLINETYPE::LINEAR);
    // A null object, a polygon object and a spline with no points are refused. A refused init also
    // drops the earlier one, so Exists turns false and positions read as zero.
    for (const BaseObject* refused : std::initializer_list<const BaseObject*>{nullptr, polygon, empty})
    {
        EXPECT_FALSE(sampler->InitSplineWith(refused, SPLINEHELPFLAGS::NONE));
        EXPECT_FALSE(sampler->Exists());
        EXPECT_EQ(sampler->GetPosition(0.5, 0), Vector());
    }
    ASSERT_TRUE(sampler->InitSplineWith(loop, SPLINEHELPFLAGS::NONE));
    // Without the library, a sampler that is already set up answers zero and a new init fails. The
    // library is switched back before Free.
    sdktest::SetSplineLibraryAvailable(false);
    EXPECT_EQ(sampler->GetPosition(0.75, 0), Vector()) << "without the spline library";
    EXPECT_FALSE(sampler->InitSplineWith(loop, SPLINEHELPFLAGS::NONE));
    sdktest::SetSplineLibraryAvailable(true);
    // Free takes the pointer by reference and sets it to nullptr.
    SplineHelp::Free(sampler);
    EXPECT_EQ(sampler, nullptr);
    // While an allocation failure is forced, Alloc returns nullptr. FailAllocations(0) stops
    // forcing it.
    sdktest::FailAllocations(1);
    EXPECT_EQ(SplineHelp::Alloc(), nullptr);
    sdktest::FailAllocations(0);
    // None of these were inserted into the document, so the test frees them itself.
    for (BaseObject* object : std::initializer_list<BaseObject*>{spline, loop, polygon, empty})
        BaseObject::Free(object);
}

TEST_F(SdkPointServicesTest, MoDataTagsAnswerOnceTheyHaveClones)
{
    BaseObject* matrix = Add(Omgmatrix, nullptr, "matrix");
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetType(), Omgmatrix);
    // No passes have run, so the matrix object has no cache yet.
    EXPECT_EQ(matrix->GetCache(), nullptr);
    auto* tag = static_cast<MoDataTag*>(matrix->MakeTag(ID_MOTAGDATA));
    ASSERT_NE(tag, nullptr);
    GetMoDataMessage request;
    // The tag answers MSG_GET_MODATA only after SetClones has stored data, and never with a null
    // message.
    EXPECT_FALSE(tag->Message(MSG_GET_MODATA, &request)) << "no data before the clones are set";
    EXPECT_FALSE(tag->Message(MSG_GET_MODATA, nullptr));

    const Matrix matrices[] = {MatrixMove(Vector(1.0)), MatrixMove(Vector(2.0))};
    const Int32 flags[] = {MOGENFLAG_CLONE_ON, MOGENFLAG_DISABLE};
    // SetClones refuses null matrices and a negative count, leaving the tag still without data.
    EXPECT_FALSE(tag->SetClones(nullptr, flags, 2));
    EXPECT_FALSE(tag->SetClones(matrices, flags, -1));
    ASSERT_TRUE(tag->SetClones(matrices, flags, 2));
    ASSERT_TRUE(tag->Message(MSG_GET_MODATA, &request));
    // user_owned false means request.modata stays the tag's own, and the caller must not free it.
    EXPECT_FALSE(request.user_owned);
    EXPECT_EQ(MoDataGetCount(request.modata), 2);
    const auto* m = static_cast<const Matrix*>(MoDataGetArray(request.modata, MODATA_MATRIX));
    const auto* f = static_cast<const Int32*>(MoDataGetArray(request.modata, MODATA_FLAGS));
    ASSERT_TRUE(m && f);
    EXPECT_EQ(m[1].off, Vector(2.0));
    EXPECT_EQ(f[1], MOGENFLAG_DISABLE);
    // An array id that the data does not hold gives nullptr.
    EXPECT_EQ(MoDataGetArray(request.modata, 12345), nullptr);

    // Copies handed to the caller are the caller's to release.
    tag->SetHandsOutCopies(true);
    GetMoDataMessage owned;
    ASSERT_TRUE(tag->Message(MSG_GET_MODATA, &owned));
    EXPECT_TRUE(owned.user_owned);
    EXPECT_NE(owned.modata, request.modata);
    EXPECT_EQ(MoDataGetCount(owned.modata), 2);
    MoDataFree(owned.modata);
    EXPECT_EQ(owned.modata, nullptr);

    // A copy of the object carries the tag with its data.
    auto* clone = static_cast<BaseObject*>(matrix->GetClone(COPYFLAGS::NONE));
    auto* cloneTag = static_cast<MoDataTag*>(clone->GetTag(ID_MOTAGDATA));
    ASSERT_NE(cloneTag, nullptr);
    EXPECT_TRUE(cloneTag->HasData());
    EXPECT_EQ(cloneTag->GetData().GetCount(), 2);
    BaseObject::Free(clone);

    // Without the MoGraph library the entries give nothing and release nothing.
    sdktest::SetMoGraphLibraryAvailable(false);
    EXPECT_EQ(MoDataGetCount(request.modata), 0);
    EXPECT_EQ(MoDataGetArray(request.modata, MODATA_MATRIX), nullptr);
    // A failure forced for this tag type makes BaseTag::Alloc return nullptr.
    sdktest::FailNodeAllocations(ID_MOTAGDATA, 1);
    EXPECT_EQ(BaseTag::Alloc(ID_MOTAGDATA), nullptr);
}

TEST_F(SdkPointServicesTest, EmittersReadTheRecordsOfTheirOwnParticleTag)
{
    auto* emitter = static_cast<ParticleObject*>(Add(Oemitter));
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->GetParticleCount(), 0);
    // AddParticles stores the records in a particle tag on the emitter, which GetParticleCount and
    // GetParticleR read.
    ParticleTag* tag = testsupport::AddParticles(
        emitter, {{Vector(1.0), PARTICLEFLAGS::VISIBLE}, {Vector(2.0), PARTICLEFLAGS::NONE}});
    EXPECT_EQ(emitter->GetParticleCount(), 2);
    ASSERT_NE(emitter->GetParticleR(tag, 1), nullptr);
    EXPECT_EQ(emitter->GetParticleR(tag, 1)->off, Vector(2.0));
    // Index 2 is one past the two records, so it gives nullptr, as does a null tag.
    EXPECT_EQ(emitter->GetParticleR(tag, 2), nullptr);
    EXPECT_EQ(emitter->GetParticleR(nullptr, 0), nullptr);
    auto* other = static_cast<ParticleObject*>(Add(Oemitter));
    // An emitter only reads a tag that sits on itself.
    EXPECT_EQ(other->GetParticleR(tag, 0), nullptr) << "another emitter's tag";
    // NO_HIERARCHY still copies the tags, so the clone keeps both records and their flags.
    auto* clone = static_cast<ParticleObject*>(emitter->GetClone(COPYFLAGS::NO_HIERARCHY));
    EXPECT_EQ(clone->GetParticleCount(), 2);
    EXPECT_EQ(clone->GetParticleR(clone->GetTag(Tparticle), 0)->bits, PARTICLEFLAGS::VISIBLE);
    BaseObject::Free(clone);
}

TEST_F(SdkPointServicesTest, TheParticleSystemAndTheHostsParticleTable)
{
    // Find never creates the system. Get creates it once, as the document's scene hook, and
    // afterwards returns the same one.
    EXPECT_EQ(ParticleSystem::Find(doc), nullptr);
    EXPECT_EQ(ParticleSystem::Get(nullptr), nullptr);
    ParticleSystem* system = ParticleSystem::Get(doc);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(ParticleSystem::Get(doc), system);
    EXPECT_EQ(doc->FindSceneHook(ID_PARTICLE_SCENE_HOOK), system);
    EXPECT_EQ(system->GetDocument(), doc);
    EXPECT_FALSE(doc->InsertSceneHook(nullptr));

    // Particle ids come out consecutively.
    const Int32 p0 = system->AddParticle(Vector(1.0));
    const Int32 p1 = system->AddParticle(Vector(2.0));
    EXPECT_EQ(p1, p0 + 1);
    // Only the first kill succeeds. A dead particle's position reads as the zero vector.
    EXPECT_TRUE(system->KillParticle(p0));
    EXPECT_FALSE(system->KillParticle(p0));
    EXPECT_EQ(system->GetPosition(p0), Vector());
    EXPECT_EQ(system->GetPosition(p1), Vector(2.0));

    // A null parent makes a top-level group. A parent that the system did not create is refused.
    ParticleGroupObject* top = system->AddGroup("top");
    ParticleGroupObject* inner = system->AddGroup("inner", top);
    ParticleGroupObject* second = system->AddGroup("second");
    ASSERT_TRUE(top && inner && second);
    EXPECT_EQ(top->GetDocument(), doc) << "groups belong to the document";
    EXPECT_EQ(top->GetUp(), nullptr);
    EXPECT_EQ(inner->GetUp(), top);
    ParticleGroupObject* foreign = ParticleGroupObject::Alloc();
    EXPECT_EQ(system->AddGroup("stray", foreign), nullptr) << "a parent outside the system";
    BaseObject::Free(foreign);
    BaseContainer links;
    links.SetLink(1, inner);
    // Groups are objects of the document, so a link to one resolves through doc.
    EXPECT_EQ(links.GetLink(1, doc), inner);

    // p0 was killed above, yet it can still be added. The table then lists it while HasParticle
    // reports it gone.
    top->AddMember(p0);
    top->AddMember(p1);
    const ParticleHostTable* table = GetHostParticleTable();
    ASSERT_NE(table, nullptr);
    BaseArray<BaseObject*> groups;
    ASSERT_TRUE(table->GetParticleGroups(system, &groups));
    // The child group inner is listed along with both top-level groups.
    EXPECT_EQ(testsupport::ObjectNames(groups), (std::vector<std::string>{"top", "inner", "second"}));
    const ParticleEntry* entry = table->GetFirstEntry(top);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(table->GetEntryParticle(entry), p0);
    EXPECT_FALSE(table->HasParticle(system, p0));
    entry = table->GetNextEntry(top, entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(table->HasParticle(system, table->GetEntryParticle(entry)));
    EXPECT_EQ(table->GetParticlePosition(system, p1), Vector(2.0));
    EXPECT_EQ(table->GetNextEntry(top, entry), nullptr);
    EXPECT_EQ(table->GetFirstEntry(inner), nullptr);
    // An object that is not a group has no entries.
    EXPECT_EQ(table->GetFirstEntry(Add(Onull)), nullptr) << "not a group";
    // A failed call also empties the array it was given, which had held the three groups.
    EXPECT_FALSE(table->GetParticleGroups(nullptr, &groups));
    EXPECT_TRUE(groups.IsEmpty());

    // The host binds the table at load; the plug-in reads it through its entry point.
    EXPECT_EQ(GetParticleHostTable(), nullptr);
    {
        // The table is bound only for the lifetime of this object. Before and after, the entry
        // point returns nullptr.
        testsupport::BoundParticleService service;
        EXPECT_EQ(GetParticleHostTable(), table);
    }
    EXPECT_EQ(GetParticleHostTable(), nullptr);
}

TEST_F(SdkPointServicesTest, BaseTypesOfObjects)
{
    PolygonObject* polygon = Insert(PolygonObject::Alloc(0, 0));
    SplineObject* spline = Insert(SplineObject::Alloc(0, SPLINETYPE::LINEAR));
    LineObject* line = Insert(LineObject::Alloc(0, 0));
    BaseObject* null = Add(Onull);
    // Polygon, spline and line objects all count as point objects and as base objects, as well as
    // their own type.
    for (BaseObject* object : std::initializer_list<BaseObject*>{polygon, spline, line})
    {
        EXPECT_TRUE(object->IsInstanceOf(Opoint)) << object->GetType();
        EXPECT_TRUE(object->IsInstanceOf(Obase));
        EXPECT_TRUE(object->IsInstanceOf(object->GetType()));
    }
    EXPECT_FALSE(null->IsInstanceOf(Opoint));
    EXPECT_TRUE(null->IsInstanceOf(Obase));
    EXPECT_FALSE(polygon->IsInstanceOf(Ospline));
    // A tag is no object, so it fails the Obase check.
    BaseTag* tag = null->MakeTag(5612);
    EXPECT_FALSE(tag->IsInstanceOf(Obase));
    BaseContainer links;
    links.SetLink(1, spline);
    // The third argument filters by type: the spline passes Opoint but not Opolygon.
    EXPECT_EQ(links.GetLink(1, doc, Opoint), spline);
    EXPECT_EQ(links.GetLink(1, doc, Opolygon), nullptr);
}

TEST_F(SdkPointServicesTest, InExcludeEntriesKeepADataContainerOfTheirOwn)
{
    BaseObject* a = Add(Onull);
    InExcludeData list;
    // Each inserted object gets an empty container of its own. An index outside the list gives
    // nullptr.
    ASSERT_TRUE(list.InsertObject(a, 1));
    ASSERT_NE(list.GetData(0), nullptr);
    EXPECT_EQ(list.GetData(0)->GetCount(), 0);
    EXPECT_EQ(list.GetData(1), nullptr);
    EXPECT_EQ(list.GetData(-1), nullptr);
    // Clone copies each entry's container, so a change to the original makes the two unequal until
    // the copy gets the same value.
    std::unique_ptr<CustomDataType> copy = list.Clone();
    list.GetData(0)->SetBool(10, true);
    EXPECT_FALSE(copy->IsEqual(list)) << "the data is part of the value";
    auto* copied = static_cast<InExcludeData*>(copy.get());
    copied->GetData(0)->SetBool(10, true);
    EXPECT_TRUE(copy->IsEqual(list));
    BaseContainer bc;
    // Storing the list through GeData keeps the entry containers.
    bc.SetData(7, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
    const auto* stored =
        static_cast<const InExcludeData*>(bc.GetCustomDataType(7, CUSTOMDATATYPE_INEXCLUDE_LIST));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->GetData(0)->GetBool(10));
}

TEST_F(SdkPointServicesTest, DescriptionsOfNodesAreBrowsedInOrder)
{
    BaseTag* tag = BaseTag::Alloc(1218262);
    // Three values of three types, including a null link, which still gets its own entry.
    tag->GetDataInstance()->SetInt32(5002, 1);
    tag->GetDataInstance()->SetFloat(5003, 2.5);
    tag->GetDataInstance()->SetLink(5005, nullptr);
    Description* description = Description::Alloc();
    ASSERT_NE(description, nullptr);
    // A null Description is refused.
    EXPECT_FALSE(tag->GetDescription(nullptr, DESCFLAGS_DESC::NONE));
    ASSERT_TRUE(tag->GetDescription(description, DESCFLAGS_DESC::NONE));
    void* cursor = description->BrowseInit();
    ASSERT_NE(cursor, nullptr);
    const BaseContainer* settings = nullptr;
    DescID id, group;
    std::vector<std::pair<Int32, Int32>> entries;
    // The name comes first, then the values. Each dtype follows the type the value was stored as,
    // and every entry sits outside any group.
    while (description->GetNext(cursor, &settings, id, group))
    {
        ASSERT_NE(settings, nullptr);
        entries.emplace_back(id[0].id, id[0].dtype);
        EXPECT_EQ(group, DescID());
    }
    // BrowseFree takes the cursor by reference and sets it to nullptr.
    Description::BrowseFree(cursor);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(entries, (std::vector<std::pair<Int32, Int32>>{{ID_BASELIST_NAME, DTYPE_STRING},
                                                             {5002, DTYPE_LONG},
                                                             {5003, DTYPE_REAL},
                                                             {5005, DTYPE_BASELISTLINK}}));
    // With no name registered, an entry is named after its id.
    EXPECT_EQ(description->GetEntry(1)->settings.GetString(DESC_NAME), String("5002"));
    // A null cursor ends browsing at once.
    EXPECT_FALSE(description->GetNext(nullptr, &settings, id, group));

    // A node with plug-in data describes itself after its name.
    ASSERT_TRUE(testsupport::RegisterGeneratorInProcess());
    BaseObject* generator = Add(wireloom::WIRELOOM_PLUGIN_ID);
    // The same Description is filled again, this time from the generator's plug-in data, and the
    // name entry still comes first.
    ASSERT_TRUE(generator->GetDescription(description, DESCFLAGS_DESC::NONE));
    EXPECT_EQ(description->GetEntry(0)->id[0].id, ID_BASELIST_NAME);
    EXPECT_GT(description->GetCount(), 50);
    EXPECT_NE(description->FindEntry(wireloom::WIRELOOM_DRAW_ORIGINAL_POINTS), nullptr);
    Description::Free(description);
    EXPECT_EQ(description, nullptr);
    BaseTag::Free(tag);
}

TEST_F(SdkPointServicesTest, ADeletedTagComesBackOnUndo)
{
    BaseObject* holder = Add(Onull);
    BaseTag* first = holder->MakeTag(5612);
    // MakeTag's second argument is the tag to insert after, giving the order first, middle, then
    // the 5613 tag.
    BaseTag* middle = holder->MakeTag(1218262, first);
    holder->MakeTag(5613, middle);
    middle->SetName("middle");
    ASSERT_TRUE(doc->StartUndo());
    // AddUndo is called before Remove so the undo records middle still in its place between first
    // and the last tag.
    ASSERT_TRUE(doc->AddUndo(UNDOTYPE_DELETEOBJ, middle));
    middle->Remove();
    ASSERT_TRUE(doc->EndUndo());
    EXPECT_EQ(first->GetNext()->GetType(), 5613);
    // Undo puts middle back after first, attached to holder again.
    ASSERT_TRUE(doc->DoUndo());
    ASSERT_EQ(first->GetNext(), middle);
    EXPECT_EQ(middle->GetObject(), holder);
    EXPECT_EQ(middle->GetNext()->GetType(), 5613);
}
