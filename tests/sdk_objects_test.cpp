// Element arrays, selections, splines and line objects, object settings, parameters, documents
// and views.
#include "test_support.h"

#include <cstring>

namespace
{

// Empty fixture: the unqualified doc, Add and Insert used by these tests come from
// testsupport::SceneTest, since this class declares nothing of its own.
class SdkObjectsTest : public testsupport::SceneTest
{
};

// Table-driven check of element counts per tag type, plus the rule that ReadTagData and
// WriteTagData return non-null exactly when that count is above zero.
TEST_F(SdkObjectsTest, TagDataOfEachObjectKind)
{
    PolygonObject* poly = PolygonObject::Alloc(4, 1);
    // Bezier spline with 5 points; the expected case row below shows it starts with 5 tangents,
    // one per point.
    SplineObject* spline = SplineObject::Alloc(5, SPLINETYPE::BEZIER);
    // Adds 2 segment entries while keeping the 5 points, giving the spline row its segment count
    // of 2.
    spline->ResizeObject(5, 2);
    LineObject* line = LineObject::Alloc(3, 1);
    // A null object carries no element data, so every count is 0 and both accessors must return
    // null for it.
    BaseObject* null = BaseObject::Alloc(Onull);
    struct Case
    {
        const char* what;
        BaseObject* op;
        Int32 points, polygons, segments, tangents;
    };
    const Case cases[] = {
        {"polygon object", poly, 4, 1, 0, 0},
        {"spline", spline, 5, 0, 2, 5},
        {"line object", line, 3, 0, 1, 0},
        {"null", null, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.op->GetTagDataCount(Tpoint), c.points) << c.what;
        EXPECT_EQ(c.op->GetTagDataCount(Tpolygon), c.polygons) << c.what;
        EXPECT_EQ(c.op->GetTagDataCount(Tsegment), c.segments) << c.what;
        EXPECT_EQ(c.op->GetTagDataCount(Ttangent), c.tangents) << c.what;
        // Cross-checks every tag type against its count, so a kind with zero elements, such as
        // polygons on a spline, must yield null pointers rather than empty buffers.
        for (Int32 type : {Tpoint, Tpolygon, Tsegment, Ttangent})
        {
            const Bool present = c.op->GetTagDataCount(type) > 0;
            EXPECT_EQ(ReadTagData(c.op, type) != nullptr, present) << c.what << " " << type;
            EXPECT_EQ(WriteTagData(c.op, type) != nullptr, present) << c.what << " " << type;
        }
    }
    // Writes through the raw WriteTagData pointers and reads back through the object's own
    // accessors, which shows both reach the same storage.
    static_cast<Vector*>(WriteTagData(poly, Tpoint))[3] = Vector(1, 2, 3);
    // Setting d equal to c (2, 2) is what makes IsTriangle true on the next check.
    static_cast<CPolygon*>(WriteTagData(poly, Tpolygon))[0] = CPolygon{0, 1, 2, 2};
    EXPECT_EQ(poly->GetPointR()[3], Vector(1, 2, 3));
    EXPECT_TRUE(poly->GetPolygonR()[0].IsTriangle());
    static_cast<Segment*>(WriteTagData(spline, Tsegment))[1] = Segment{3, true};
    static_cast<Tangent*>(WriteTagData(spline, Ttangent))[4].vr = Vector(0, 1, 0);
    EXPECT_EQ(spline->GetSegmentR()[1].cnt, 3);
    EXPECT_EQ(spline->GetTangentR()[4].vr, Vector(0, 1, 0));

    // Shrinks tangents to 3 independently; the point count stays at 5, as the next two checks
    // confirm.
    EXPECT_TRUE(spline->ResizeTagData(Ttangent, 3)) << "tangents may be fewer than points";
    EXPECT_EQ(spline->GetTagDataCount(Ttangent), 3);
    EXPECT_EQ(spline->GetTagDataCount(Tpoint), 5);
    // Resizing is refused when the object has no such tag data (the null object) or the count is
    // negative.
    EXPECT_FALSE(null->ResizeTagData(Tpoint, 2));
    EXPECT_FALSE(poly->ResizeTagData(Tpoint, -1));
    EXPECT_EQ(ReadTagData(nullptr, Tpoint), nullptr);
    EXPECT_EQ(GetObjectInfo(nullptr), 0);

    // Each element is cast to BaseObject* so the braced list has a single element type.
    for (BaseObject* op : {static_cast<BaseObject*>(poly), static_cast<BaseObject*>(spline),
                           static_cast<BaseObject*>(line), null})
        BaseObject::Free(op);
}

TEST_F(SdkObjectsTest, SplineSettingsAndLineObjects)
{
    SplineObject* spline = SplineObject::Alloc(4, SPLINETYPE::BEZIER);
    ASSERT_NE(spline, nullptr);
    const BaseContainer* bc = spline->GetDataInstance();
    // Alloc stores the spline type in the container; interpolation defaults to adaptive with 8
    // subdivisions.
    EXPECT_EQ(bc->GetInt32(SPLINEOBJECT_TYPE), Int32(SPLINETYPE::BEZIER));
    EXPECT_EQ(bc->GetInt32(SPLINEOBJECT_INTERPOLATION), SPLINEOBJECT_INTERPOLATION_ADAPTIVE);
    EXPECT_EQ(bc->GetInt32(SPLINEOBJECT_SUB), 8);
    EXPECT_FALSE(spline->IsClosed());
    EXPECT_EQ(spline->GetInfo() & OBJECT_ISSPLINE, OBJECT_ISSPLINE);
    // A negative point count makes Alloc return null; a negative segment count makes ResizeObject
    // fail.
    EXPECT_EQ(SplineObject::Alloc(-1, SPLINETYPE::LINEAR), nullptr);
    EXPECT_FALSE(spline->ResizeObject(2, -1));

    for (Int32 i = 0; i < 4; ++i)
        spline->GetPointW()[i] = Vector(i, 0, 0);
    // Closed is read from the container, and with no segment entries the line object gets one
    // closed segment that spans all 4 points.
    spline->GetDataInstance()->SetBool(SPLINEOBJECT_CLOSED, true);
    LineObject* whole = spline->GetLineObject(doc, 1.0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetType(), Oline);
    EXPECT_EQ(whole->GetPointCount(), 4);
    ASSERT_EQ(whole->GetSegmentCount(), 1) << "no segment entries: one segment of every point";
    EXPECT_EQ(whole->GetSegmentR()[0].cnt, 4);
    EXPECT_TRUE(whole->GetSegmentR()[0].closed);
    EXPECT_EQ(whole->GetPointR()[3], Vector(3, 0, 0));

    // Two segments of 1 and 3 points add up to the 4 points, so the line object splits into 2
    // segments, the second with cnt 3.
    spline->ResizeObject(4, 2);
    spline->GetSegmentW()[0] = Segment{1, false};
    spline->GetSegmentW()[1] = Segment{3, true};
    LineObject* split = spline->GetLineObject(doc, 1.0);
    ASSERT_EQ(split->GetSegmentCount(), 2);
    EXPECT_EQ(split->GetSegmentR()[1].cnt, 3);
    BaseObject::Free(whole);
    BaseObject::Free(split);
    BaseObject::Free(spline);
}

TEST_F(SdkObjectsTest, SelectionsCountConvertAndCopy)
{
    BaseSelect* sel = BaseSelect::Alloc();
    ASSERT_NE(sel, nullptr);
    // Selecting an already selected index still returns true but counts once; -1 is refused, so
    // the count is 2.
    EXPECT_TRUE(sel->Select(3));
    EXPECT_TRUE(sel->Select(3));
    EXPECT_TRUE(sel->Select(10));
    EXPECT_FALSE(sel->Select(-1));
    EXPECT_EQ(sel->GetCount(), 2);
    EXPECT_TRUE(sel->IsSelected(10));
    EXPECT_FALSE(sel->IsSelected(4));
    EXPECT_FALSE(sel->IsSelected(1000));
    // One past the highest selected index: 10 selected gives 11.
    EXPECT_EQ(sel->GetLastElement(), 11);
    EXPECT_TRUE(sel->Deselect(3));
    // Deselecting an index that was never selected still returns true.
    EXPECT_TRUE(sel->Deselect(500));
    EXPECT_EQ(sel->GetCount(), 1);

    // One byte per element for the first 12 elements, 1 where selected; the caller releases it
    // with CoreFree.
    UChar* bytes = sel->ToArray(12);
    ASSERT_NE(bytes, nullptr);
    const UChar expected[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 12), 0);
    bytes[0] = 1;
    bytes[10] = 0;
    // FromArray replaces the whole selection: after flipping bytes 0 and 10, only 0 remains, so
    // the count stays 1.
    EXPECT_TRUE(sel->FromArray(bytes, 12));
    EXPECT_TRUE(sel->IsSelected(0));
    EXPECT_FALSE(sel->IsSelected(10));
    EXPECT_EQ(sel->GetCount(), 1);
    CoreFree(bytes);
    // A zero length yields no array, and a null array is refused without touching the selection.
    EXPECT_EQ(sel->ToArray(0), nullptr);
    EXPECT_FALSE(sel->FromArray(nullptr, 3));
    EXPECT_EQ(sel->GetCount(), 1) << "a refused array leaves the selection";

    // SelectAll(5) selects 0 to 4; Toggle then drops 2, leaving 4 selected before the copy.
    EXPECT_TRUE(sel->SelectAll(5));
    EXPECT_EQ(sel->GetCount(), 5);
    EXPECT_TRUE(sel->Toggle(2));
    EXPECT_FALSE(sel->IsSelected(2));
    BaseSelect* copy = BaseSelect::Alloc();
    EXPECT_TRUE(sel->CopyTo(copy));
    // operator== compares contents: equal right after CopyTo, unequal once the source is cleared.
    EXPECT_TRUE(*copy == *sel);
    sel->DeselectAll();
    EXPECT_EQ(sel->GetCount(), 0);
    EXPECT_FALSE(*copy == *sel);
    BaseSelect::Free(copy);
    BaseSelect::Free(sel);
    // Free takes the pointer by reference and nulls it, which this check relies on.
    EXPECT_EQ(sel, nullptr);
}

TEST_F(SdkObjectsTest, SelectionTagsAndObjectSelectionsTravelWithCopies)
{
    PolygonObject* cube = Insert(testsupport::MakeCube(), nullptr, "cube");
    auto* polygons = static_cast<SelectionTag*>(cube->MakeTag(Tpolygonselection));
    auto* edges = static_cast<SelectionTag*>(cube->MakeTag(Tedgeselection));
    ASSERT_NE(polygons, nullptr);
    ASSERT_NE(edges, nullptr);
    polygons->GetBaseSelect()->Select(2);
    // Edges are numbered four per polygon, so side 3 of polygon 5 is 4 * 5 + 3 = 23, the index
    // checked on the copy.
    edges->GetBaseSelect()->Select(4 * 5 + 3); // side d-a of polygon 5
    cube->GetPolygonS()->Select(1);
    cube->GetEdgeS()->Select(7);
    EXPECT_EQ(GetTagOwner(edges), cube);
    EXPECT_EQ(GetTagOwner(nullptr), nullptr);
    // Alloc with a non-selection type gives null, while BaseTag::Alloc of a selection type yields
    // an object that casts to SelectionTag.
    EXPECT_EQ(SelectionTag::Alloc(Tpoint), nullptr);
    BaseTag* pointTag = BaseTag::Alloc(Tpointselection);
    EXPECT_NE(dynamic_cast<SelectionTag*>(pointTag), nullptr);
    BaseTag::Free(pointTag);

    // The clone must carry both selection tags, re-owned by the copy, and the object's own polygon
    // and edge selections.
    auto* copy = static_cast<PolygonObject*>(cube->GetClone(COPYFLAGS::NONE));
    ASSERT_NE(copy, nullptr);
    auto* copiedEdges = static_cast<SelectionTag*>(copy->GetTag(Tedgeselection));
    ASSERT_NE(copiedEdges, nullptr);
    EXPECT_TRUE(copiedEdges->GetBaseSelect()->IsSelected(23));
    EXPECT_EQ(GetTagOwner(copiedEdges), copy);
    EXPECT_TRUE(static_cast<SelectionTag*>(copy->GetTag(Tpolygonselection))->GetBaseSelect()->IsSelected(2));
    EXPECT_TRUE(copy->GetPolygonS()->IsSelected(1));
    EXPECT_TRUE(copy->GetEdgeS()->IsSelected(7));
    BaseObject::Free(copy);

    // Links to tags and objects die with them.
    BaseContainer* bc = Add(Onull)->GetDataInstance();
    // A link resolves to null once its target tag is freed, while the link to the still-living
    // cube keeps resolving.
    bc->SetLink(1, edges);
    bc->SetLink(2, cube);
    EXPECT_EQ(bc->GetLink(1, doc), edges);
    BaseTag* dead = edges;
    BaseTag::Free(dead);
    EXPECT_EQ(bc->GetLink(1, doc), nullptr);
    EXPECT_EQ(bc->GetLink(2, doc), cube);
}

TEST_F(SdkObjectsTest, NewObjectKindsCloneWithTheirData)
{
    BaseObject* camera = Add(Ocamera, nullptr, "cam");
    BaseObject* cube = Add(Ocube);
    cube->GetDataInstance()->SetInt32(PRIM_CUBE_SUBX, 3);
    BaseObject* field = Add(Flinear);
    // Fields in order: usecolor mode, color, xray flag; the clone must return all three unchanged.
    ObjectColorProperties red{ID_BASEOBJECT_USECOLOR_ALWAYS, Vector(1, 0, 0), true};
    cube->SetColorProperties(&red);
    // Disabling deformation shows up on the clone as IsObjectEnabled false.
    cube->SetDeformMode(false);
    // Runs the passes before cloning, so the cube may have a cache; the clone is still expected to
    // have none.
    doc->ExecutePasses();
    // Cubic spline with one closed segment over both points; the clone keeps the segment, the 2
    // tangents and the interpolation type.
    SplineObject* spline = SplineObject::Alloc(2, SPLINETYPE::CUBIC);
    spline->ResizeObject(2, 1);
    spline->GetSegmentW()[0] = Segment{2, true};

    auto* cubeCopy = static_cast<BaseObject*>(cube->GetClone(COPYFLAGS::NONE));
    ObjectColorProperties read;
    cubeCopy->GetColorProperties(&read);
    EXPECT_EQ(read.usecolor, ID_BASEOBJECT_USECOLOR_ALWAYS);
    EXPECT_EQ(read.color, Vector(1, 0, 0));
    EXPECT_TRUE(read.xray);
    EXPECT_FALSE(IsObjectEnabled(cubeCopy));
    EXPECT_EQ(cubeCopy->GetInfo(), OBJECT_GENERATOR);
    EXPECT_EQ(cubeCopy->GetDataInstance()->GetInt32(PRIM_CUBE_SUBX), 3);
    EXPECT_EQ(cubeCopy->GetCache(), nullptr) << "caches are not copied";

    auto* splineCopy = static_cast<SplineObject*>(spline->GetClone(COPYFLAGS::NONE));
    EXPECT_EQ(splineCopy->GetSegmentCount(), 1);
    EXPECT_TRUE(splineCopy->GetSegmentR()[0].closed);
    EXPECT_EQ(splineCopy->GetTangentCount(), 2);
    EXPECT_EQ(splineCopy->GetInterpolationType(), SPLINETYPE::CUBIC);

    auto* fieldCopy = static_cast<BaseObject*>(field->GetClone(COPYFLAGS::NONE));
    // The linear field's default length of 100 survives cloning.
    EXPECT_EQ(fieldCopy->GetDataInstance()->GetFloat(LINEARFIELD_LENGTH), 100.0);
    auto* cameraCopy = static_cast<BaseObject*>(camera->GetClone(COPYFLAGS::NONE));
    EXPECT_EQ(cameraCopy->GetType(), Ocamera);
    EXPECT_EQ(cameraCopy->GetName(), String("cam"));
    // Frees the clones and the spline, none of which went through Add.
    for (BaseObject* op : {cubeCopy, static_cast<BaseObject*>(splineCopy), static_cast<BaseObject*>(spline),
                           fieldCopy, cameraCopy})
        BaseObject::Free(op);
}

TEST_F(SdkObjectsTest, ParametersGoThroughThePlugInThenTheContainer)
{
    BaseObject* op = Add(Onull);
    GeData value;
    // Id 77 reads as absent until set; the default DescID() is refused for both get and set.
    EXPECT_FALSE(op->GetParameter(DescID(77), value, DESCFLAGS_GET::NONE)) << "absent";
    EXPECT_TRUE(op->SetParameter(DescID(77), GeData(Int32(5)), DESCFLAGS_SET::NONE));
    EXPECT_TRUE(op->GetParameter(DescID(77), value, DESCFLAGS_GET::NONE));
    EXPECT_EQ(value.GetInt32(), 5);
    EXPECT_FALSE(op->SetParameter(DescID(), GeData(Int32(5)), DESCFLAGS_SET::NONE));
    EXPECT_FALSE(op->GetParameter(DescID(), value, DESCFLAGS_GET::NONE));
}

TEST_F(SdkObjectsTest, DocumentTimeSettingsAndViews)
{
    // The frame rate is mirrored in the GENERAL container's DOCUMENT_FPS entry, and SetFps writes
    // it there.
    EXPECT_EQ(doc->GetFps(), 30);
    EXPECT_EQ(doc->GetData(DOCUMENTSETTINGS::GENERAL).GetInt32(DOCUMENT_FPS), 30);
    doc->SetFps(25);
    EXPECT_EQ(doc->GetData(DOCUMENTSETTINGS::GENERAL).GetInt32(DOCUMENT_FPS), 25);
    EXPECT_EQ(doc->GetData(DOCUMENTSETTINGS::DOCUMENT), BaseContainer());
    // Replacing GENERAL with an empty container drops the rate to 0, so GetFps reads from that
    // container.
    doc->SetData(DOCUMENTSETTINGS::GENERAL, BaseContainer());
    EXPECT_EQ(doc->GetData(DOCUMENTSETTINGS::GENERAL), BaseContainer()) << "tests can empty the settings";
    EXPECT_EQ(doc->GetFps(), 0);

    EXPECT_EQ(doc->GetTime().Get(), 0.0);
    // 3 / 2 gives 1.5 seconds; the numerator stays 3, and at 30 fps that is frame 1.5 * 30 = 45.
    doc->SetTime(BaseTime(3.0, 2.0));
    EXPECT_EQ(doc->GetTime().Get(), 1.5);
    EXPECT_EQ(doc->GetTime().GetNumerator(), 3.0);
    EXPECT_EQ(doc->GetTime().GetFrame(30.0), 45);
    // A zero denominator yields 0 seconds.
    EXPECT_EQ(BaseTime(1.0, 0.0).Get(), 0.0);

    EXPECT_EQ(doc->GetActiveBaseDraw(), nullptr) << "a new document has no view";
    BaseDraw* view = BaseDraw::Alloc();
    // Inserting the first view makes it the active one; its projection defaults to perspective.
    doc->InsertBaseDraw(view);
    ASSERT_EQ(doc->GetActiveBaseDraw(), view);
    EXPECT_EQ(view->GetDataInstance()->GetInt32(BASEDRAW_DATA_PROJECTION), BASEDRAW_PROJECTION_PERSPECTIVE);
    view->SetMg(MatrixMove(Vector(0, 0, -500)));
    EXPECT_EQ(view->GetMg().off, Vector(0, 0, -500));
    BaseObject* camera = Add(Ocamera);
    camera->SetMg(MatrixMove(Vector(1, 2, 3)));
    // While a scene camera is set, GetMg returns that camera's matrix; once the camera is freed,
    // the view falls back to its own matrix at z = -500.
    view->SetSceneCamera(camera);
    EXPECT_EQ(view->GetSceneCamera(doc), camera);
    EXPECT_EQ(view->GetMg().off, Vector(1, 2, 3)) << "the scene camera's matrix";
    BaseObject::Free(camera);
    EXPECT_EQ(view->GetMg().off, Vector(0, 0, -500)) << "back to the editor camera";

    BaseDraw* stranger = BaseDraw::Alloc();
    // Only an inserted view can be made active; null is accepted and clears the active view.
    EXPECT_FALSE(doc->SetActiveBaseDraw(stranger));
    BaseDraw::Free(stranger);
    EXPECT_TRUE(doc->SetActiveBaseDraw(nullptr));
    EXPECT_EQ(doc->GetActiveBaseDraw(), nullptr);
    EXPECT_TRUE(doc->SetActiveBaseDraw(view));
    // Freeing the views also clears the active view.
    doc->FreeBaseDraws();
    EXPECT_EQ(doc->GetActiveBaseDraw(), nullptr);

    // SearchObject finds the object by the name given to the outer Add, whose second argument is
    // another new null.
    Add(Onull, Add(Onull), "found");
    EXPECT_NE(doc->SearchObject("found"), nullptr);
}

} // namespace
