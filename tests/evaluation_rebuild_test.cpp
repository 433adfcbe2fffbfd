// The rebuild check called directly: what it compares, what it remembers, and the Objects-mode
// sources of a build.
#include "test_support.h"

#include <functional>
#include <string>
#include <vector>

using namespace wireloom;

namespace
{

// Fixture that calls the rebuild check directly and reads what the generator remembered from it:
// lastSources with its parallel matrix and dirty arrays, lastBuildDirty, lastCameraMatrix and
// lastFieldDirty.
class RebuildCheckTest : public testsupport::GeneratorTest
{
protected:
    // NeedsRebuild both reports a change and stores the new state, which is why a true check is
    // followed by a false one in the tests below.
    Bool Check() { return Generator().NeedsRebuild(op, doc); }
    // As after a build: the generator's own dirty count is the stored one.
    void Built() { Generator().lastBuildDirty = GetDirtyCount(op, DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA); }
    // Checks until nothing is reported, as after a build.
    void Settle()
    {
        // Built runs on both sides of the check, so the stored own count matches the count after
        // it, while the check in between absorbs any pending source, camera or field change.
        Built();
        Check();
        Built();
    }
    BaseObject* Add(Int32 type, BaseObject* parent, const char* name)
    {
        return testsupport::AddObject(doc, type, parent, name);
    }
    // Names of the remembered sources, in the order the last check compared them.
    std::vector<std::string> Compared() { return testsupport::ObjectNames(Generator().lastSources); }
};

} // namespace

TEST_F(RebuildCheckTest, RemembersWhatItCompared)
{
    // A1 has deform mode off and is skipped, while its sibling A2, a grandchild of op, is
    // compared, giving A then A2.
    BaseObject* a = Add(Onull, op, "A");
    Add(Onull, a, "A1")->SetDeformMode(false);
    Add(Onull, a, "A2");
    EXPECT_TRUE(Check()) << "the number of sources changed";
    EXPECT_EQ(Compared(), (std::vector<std::string>{"A", "A2"}));
    // The matrix and dirty arrays run parallel to lastSources, one entry per compared source.
    EXPECT_EQ(Generator().lastSourceMatrices.GetCount(), 2);
    EXPECT_EQ(Generator().lastSourceDirty.GetCount(), 2);
    EXPECT_FALSE(Check()) << "nothing changed in between";
    op->SetDirty(DIRTYFLAGS::DATA);
    EXPECT_TRUE(Check()) << "the generator's own dirty count differs from the last build's";
    EXPECT_TRUE(Check()) << "only a build stores its dirty count";
    // Built stores the own count, after which the same state reports nothing.
    Built();
    EXPECT_FALSE(Check());

    a->SetMg(MatrixMove(Vector(1.0, 0.0, 0.0)));
    EXPECT_TRUE(Check());
    // Index 0 is A, so the stored matrix is A's new global matrix.
    EXPECT_EQ(Generator().lastSourceMatrices[0], a->GetMg());
    EXPECT_FALSE(Check());

    a->SetDirty(DIRTYFLAGS::CHILDREN);
    EXPECT_TRUE(Check()) << "a source's dirty count";
    EXPECT_FALSE(Check());
}

// A source generator whose cache changes inside while the source itself does not: a piece's data,
// a piece's matrix and a piece added to the cache's null each count (the object, matrix and
// hierarchy counts of the cache tree).
TEST_F(RebuildCheckTest, ChangesInsideASourcesCacheCount)
{
    ASSERT_TRUE(testsupport::PiecesGenerator::Register());
    BaseObject* pieces = Add(testsupport::PiecesGenerator::ID, op, "pieces");
    pieces->GetDataInstance()->SetInt32(testsupport::PiecesGenerator::PIECES_COUNT, 2);
    doc->ExecutePasses();
    BaseObject* cache = pieces->GetCache();
    ASSERT_NE(cache, nullptr);
    BaseObject* piece = cache->GetDown();
    ASSERT_NE(piece, nullptr);
    // Settle absorbs the build's own marks, so the cases start from a quiet check.
    Settle();
    ASSERT_FALSE(Check());
    // The pieces generator's own count is recorded so each case can show it stays put: the report
    // must come from looking inside its cache.
    const Int32 own = pieces->GetDirty(DIRTYFLAGS::ALL);

    const struct
    {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a piece's data", [&] { piece->SetDirty(DIRTYFLAGS::DATA); }},
        {"a piece's matrix", [&] { piece->SetMg(MatrixMove(Vector(0.0, 3.0, 0.0))); }},
        {"a piece added", [&] { BaseObject::Alloc(Onull)->InsertUnder(cache); }},
    };
    // Cases are not undone, so each change builds on the last; the second check shows each one is
    // reported once.
    for (const auto& c : cases)
    {
        c.change();
        EXPECT_EQ(pieces->GetDirty(DIRTYFLAGS::ALL), own) << c.what << ": the source itself is unchanged";
        EXPECT_TRUE(Check()) << c.what;
        EXPECT_FALSE(Check()) << c.what;
    }
}

TEST_F(RebuildCheckTest, EmptyDocumentSettingsReportNothing)
{
    Add(Onull, op, "A");
    // With an empty General container the check reports nothing and records no sources, even
    // though A sits under op.
    doc->SetData(DOCUMENTSETTINGS::GENERAL, BaseContainer());
    EXPECT_FALSE(Check());
    EXPECT_TRUE(Generator().lastSources.IsEmpty()) << "no member changes";
    EXPECT_FALSE(Generator().NeedsRebuild(op, nullptr));
    EXPECT_FALSE(Generator().NeedsRebuild(nullptr, doc));
}

TEST_F(RebuildCheckTest, AngleRateComparesTheFrame)
{
    BaseContainer& data = Data();
    data.SetInt32(WIRELOOM_FACING_SOURCE, FACING_VIEW);
    data.SetInt32(WIRELOOM_ANGLE_MODE, ANGLE_RANGE);
    // At 2 seconds; the stored frames below are time × frame rate, 2 s giving 60 and BaseTime(1,
    // 2) = 0.5 s giving 15, so this document runs at 30 frames per second.
    doc->SetTime(BaseTime(2.0));
    Settle();
    EXPECT_FALSE(data.HasData(WIRELOOM_RATE_FRAME)) << "Angle Rate 0: no frame is kept";

    // A nonzero rate makes the frame part of the comparison: the first check stores it and
    // reports, the next finds it equal.
    data.SetFloat(WIRELOOM_ANGLE_RATE, 0.1);
    EXPECT_TRUE(Check());
    EXPECT_EQ(data.GetFloat(WIRELOOM_RATE_FRAME), 60.0);
    EXPECT_FALSE(Check());
    doc->SetTime(BaseTime(1.0, 2.0));
    EXPECT_TRUE(Check());
    EXPECT_EQ(data.GetFloat(WIRELOOM_RATE_FRAME), 15.0);

    // A negative rate turns the window the other way: the frame counts all the same.
    data.SetFloat(WIRELOOM_ANGLE_RATE, -0.1);
    // Back at 2 s the frame differs from the stored 15, so the check reports and stores 60 again.
    doc->SetTime(BaseTime(2.0));
    EXPECT_TRUE(Check());
    EXPECT_EQ(data.GetFloat(WIRELOOM_RATE_FRAME), 60.0);
    EXPECT_FALSE(Check());

    // Outline mode has no rate.
    data.SetInt32(WIRELOOM_MODE, MODE_OUTLINE);
    // In Outline mode the check no longer updates the frame, so 60 stays although the time moved
    // to 3 s.
    doc->SetTime(BaseTime(3.0));
    Check();
    EXPECT_EQ(data.GetFloat(WIRELOOM_RATE_FRAME), 60.0);
}

TEST_F(RebuildCheckTest, ViewOrCameraByModeAndFacing)
{
    BaseDraw* view = BaseDraw::Alloc();
    doc->InsertBaseDraw(view);
    BaseObject* camera = Add(Ocamera, nullptr, "camera");
    // Reading the rows: the view is used when facing the view, for Visible Only, for outlines of
    // visible polygons, and when Outline or camera facing has no linked camera; a linked camera
    // replaces the view for camera facing and for an Outline that traces by facing angle.
    const struct
    {
        const char* name;
        Int32 mode;
        Int32 facing;
        Int32 outlineMethod;
        Bool visibleOnly;
        Bool linkCamera;
        Bool usesView;
    } cases[] = {
        {"no facing", MODE_EDGE, FACING_NONE, OUTLINE_FACING_ANGLE, false, false, false},
        {"facing the view", MODE_POLYGON, FACING_VIEW, OUTLINE_FACING_ANGLE, false, true, true},
        {"visible only", MODE_EDGE, FACING_NONE, OUTLINE_FACING_ANGLE, true, true, true},
        {"outline of visible polygons", MODE_OUTLINE, FACING_CAMERA, OUTLINE_VISIBLE_POLYGONS, false, true,
         true},
        {"outline, no camera linked", MODE_OUTLINE, FACING_NONE, OUTLINE_FACING_ANGLE, false, false, true},
        {"facing a camera without a link", MODE_EDGE, FACING_CAMERA, OUTLINE_FACING_ANGLE, false, false,
         true},
        {"facing a linked camera", MODE_EDGE, FACING_CAMERA, OUTLINE_FACING_ANGLE, false, true, false},
        {"outline with a linked camera", MODE_OUTLINE, FACING_VIEW, OUTLINE_FACING_ANGLE, false, true, false},
    };
    // z falls by 10 each row, so the view moves in every case.
    Float z = 0.0;
    for (const auto& c : cases)
    {
        BaseContainer& data = Data();
        data.SetInt32(WIRELOOM_MODE, c.mode);
        data.SetInt32(WIRELOOM_FACING_SOURCE, c.facing);
        data.SetInt32(WIRELOOM_OUTLINE_METHOD, c.outlineMethod);
        data.SetInt32(WIRELOOM_VISIBLE_ONLY, c.visibleOnly);
        data.SetLink(WIRELOOM_CAMERA_LINK, c.linkCamera ? camera : nullptr);
        Settle();
        // The camera is the only remembered source exactly when it is linked and the view is not
        // used.
        EXPECT_EQ(Compared() == std::vector<std::string>{"camera"}, c.linkCamera && !c.usesView) << c.name;

        view->SetMg(MatrixMove(Vector(0.0, 0.0, z -= 10.0)));
        EXPECT_EQ(Check(), c.usesView) << c.name;
        if (c.usesView)
        {
            // When the view counts, its matrix is what the check stores as the camera matrix.
            EXPECT_EQ(Generator().lastCameraMatrix, view->GetMg()) << c.name;
        }
    }

    // A linked camera is compared like a source.
    Data().SetInt32(WIRELOOM_MODE, MODE_EDGE);
    Data().SetInt32(WIRELOOM_FACING_SOURCE, FACING_CAMERA);
    Data().SetLink(WIRELOOM_CAMERA_LINK, camera);
    Settle();
    EXPECT_EQ(Compared(), std::vector<std::string>{"camera"});
    camera->SetMg(MatrixMove(Vector(5.0, 0.0, 0.0)));
    EXPECT_TRUE(Check());
    // The generator as its own camera is never compared.
    Data().SetLink(WIRELOOM_CAMERA_LINK, op);
    Check();
    EXPECT_TRUE(Generator().lastSources.IsEmpty());
}

TEST_F(RebuildCheckTest, ViewProjectionAndMissingView)
{
    BaseContainer& data = Data();
    data.SetInt32(WIRELOOM_FACING_SOURCE, FACING_VIEW);
    Settle();
    // With no view the stored camera matrix stays the default Matrix().
    EXPECT_FALSE(Check()) << "no view: nothing to compare, no failure";
    EXPECT_EQ(Generator().lastCameraMatrix, Matrix());

    BaseDraw* view = BaseDraw::Alloc();
    doc->InsertBaseDraw(view);
    // Only perspective and parallel views count; values outside the cycle do not.
    for (const Int32 projection : {BASEDRAW_PROJECTION_PERSPECTIVE, BASEDRAW_PROJECTION_PARALLEL,
                                   BASEDRAW_PROJECTION_TOP, BASEDRAW_PROJECTION_LEFT, -1, 99})
    {
        view->GetDataInstance()->SetInt32(BASEDRAW_DATA_PROJECTION, projection);
        // The x position is the projection value, so each iteration puts the view somewhere new.
        view->SetMg(MatrixMove(Vector(Float(projection), 1.0, 0.0)));
        EXPECT_EQ(Check(),
                  projection == BASEDRAW_PROJECTION_PERSPECTIVE || projection == BASEDRAW_PROJECTION_PARALLEL)
            << "projection " << projection;
        EXPECT_EQ(Generator().lastCameraMatrix, view->GetMg()) << "the matrix is followed in every case";
    }
}

TEST_F(RebuildCheckTest, FieldListChangeIsReportedOnce)
{
    BaseObject* field = Add(Fspherical, nullptr, "field");
    FieldList fields;
    FieldLayer layer;
    layer.field.SetLink(field);
    fields.AppendLayer(layer);
    Data().SetData(WIRELOOM_FIELDS, GeData(CUSTOMDATATYPE_FIELDLIST, fields));
    // Two settles leave the check quiet before the field moves.
    Settle();
    Settle();
    EXPECT_FALSE(Check());

    field->SetMg(MatrixMove(Vector(0.0, 3.0, 0.0)));
    // lastFieldDirty is the remembered value for the field list; a moved field changes it.
    const Int32 before = Generator().lastFieldDirty;
    EXPECT_TRUE(Check());
    EXPECT_NE(Generator().lastFieldDirty, before);
    EXPECT_FALSE(Check()) << "the same change is not reported twice";

    // Without the field library the value is 0.
    sdktest::SetFieldLibraryAvailable(false);
    // 0 differs from the stored value, so switching the library off reports once.
    EXPECT_TRUE(Check());
    EXPECT_EQ(Generator().lastFieldDirty, 0);
}

TEST_F(RebuildCheckTest, ObjectsModeComparesEntriesAndListedDescendants)
{
    BaseObject* a = Add(Onull, nullptr, "A");
    BaseObject* a1 = Add(Onull, a, "A1");
    BaseObject* a2 = Add(Onull, a1, "A2");
    Add(Onull, a, "A3");
    BaseObject* b = Add(Onull, nullptr, "B");
    b->SetDeformMode(false);
    BaseObject* b1 = Add(Onull, b, "B1");
    Data().SetInt32(WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS);
    // Trace: entry A gives A and its bit-1 descendant A2; entry A2 gives A2; disabled B gives only
    // its child B1, whose flags 3 include bit 1; entry B1 gives B1; op is skipped; entry A1 gives
    // A1 and then A2. Duplicates are kept.
    Data().SetData(WIRELOOM_SOURCE_OBJECTS,
                   testsupport::ObjectsList({{a, 0}, {a2, 1}, {b, 1}, {b1, 3}, {op, 1}, {a1, 2}}));
    Check();
    // Each enabled entry whatever its flags, then its enabled descendants whose own entries have bit 1
    // (A1 lacks it, A3 is not listed); B is disabled but its listed child counts; the generator never.
    EXPECT_EQ(Compared(), (std::vector<std::string>{"A", "A2", "A2", "B1", "B1", "A1", "A2"}));

    // Without the list, Objects mode compares nothing.
    Data().RemoveData(WIRELOOM_SOURCE_OBJECTS);
    Check();
    EXPECT_TRUE(Generator().lastSources.IsEmpty());
}

TEST_F(RebuildCheckTest, ListedSourcesCountOnceAtTheirFirstPlace)
{
    BaseObject* n = Add(Onull, nullptr, "N");
    PolygonObject* a = testsupport::InsertLast(doc, testsupport::MakeCube(), n, "A");
    PolygonObject* b = testsupport::InsertLast(doc, testsupport::MakeCube(), n, "B");
    testsupport::InsertLast(doc, testsupport::MakeCube(), n, "unlisted");
    PolygonObject* c = testsupport::InsertLast(doc, testsupport::MakeCube(), n, "C");
    PolygonObject* d = testsupport::InsertLast(doc, testsupport::MakeCube(), n, "D");
    d->SetDeformMode(false);
    // op is moved under N so the listed null's children include the generator itself.
    op->Remove();
    op->InsertUnderLast(n); // the generator among a listed null's children
    PolygonObject* h = testsupport::InsertLast(doc, testsupport::MakeCube(), nullptr, "H");
    PolygonObject* off = testsupport::InsertLast(doc, testsupport::MakeCube(), nullptr, "off");
    off->SetDeformMode(false);
    PolygonObject* gone = testsupport::InsertLast(doc, testsupport::MakeCube(), nullptr, "gone");
    BaseObject* emptyNull = testsupport::AddObject(doc, Onull, nullptr, "empty null");

    const GeData list = testsupport::ObjectsList(
        {{n, 0}, {a, 1}, {b, 1}, {c, 2}, {d, 1}, {op, 1}, {h, 1}, {off, 1}, {gone, 1}, {emptyNull, 1}});
    // gone is freed after the list holds it, and it is not collected.
    BaseObject::Free(gone);
    Data().SetData(WIRELOOM_SOURCE_OBJECTS, list);

    BaseArray<BaseObject*> sources;
    CollectListedSources(&Data(), op, doc, sources);
    // Only A, B and H come back: C's entry lacks bit 1, D and off are disabled, op and the freed
    // object are skipped, neither null adds itself, and A and B appear once though N's entry also
    // reaches them.
    EXPECT_EQ(testsupport::ObjectNames(sources), (std::vector<std::string>{"A", "B", "H"}));

    // Appends to what is there; no list or no container gives nothing.
    CollectListedSources(&Data(), op, doc, sources);
    // Appending the same three again gives 6, so nothing is checked against what sources already
    // holds.
    EXPECT_EQ(sources.GetCount(), 6);
    sources.Flush();
    // Flushed first, so the empty result below comes from the null container and the missing list.
    CollectListedSources(nullptr, op, doc, sources);
    Data().RemoveData(WIRELOOM_SOURCE_OBJECTS);
    CollectListedSources(&Data(), op, doc, sources);
    EXPECT_TRUE(sources.IsEmpty());
}
