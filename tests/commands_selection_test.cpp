// The selection-row buttons: Add, Create (children and Objects list, polygon and edge rows) and
// the clear buttons, each with its undo step.
#include "commands_support.h"

#include "Wireloom/messages/WireloomIcons.h"

using namespace wireloom;
using testsupport::CaptureScene;
using testsupport::SceneState;
using testsupport::SelectedIndices;

namespace
{

// Fixture for the selection-row buttons. ShownRows lists the rows 1 to SELECTION_ROW_COUNT whose
// flag, under the given id function, is non-zero in the generator's data, and Link resolves a link
// parameter against doc.
class SelectionCommandTest : public testsupport::CommandTest
{
protected:
    std::vector<Int32> ShownRows(Int32 (*flagId)(Int32))
    {
        std::vector<Int32> rows;
        for (Int32 k = 1; k <= SELECTION_ROW_COUNT; ++k)
            if (Data().GetInt32(flagId(k)))
                rows.push_back(k);
        return rows;
    }
    BaseList2D* Link(Int32 id) { return Data().GetLink(id, doc); }
};

// Undo records of a successful polygon-row Create, in order: the new tag, then a small change.
const std::vector<UNDOTYPE> kPolygonTagRecords{UNDOTYPE_NEWOBJ, UNDOTYPE_CHANGE_SMALL};
// The edge row records a full change before the new tag; that record stays even when the tag
// allocation fails.
const std::vector<UNDOTYPE> kEdgeTagRecords{UNDOTYPE_CHANGE, UNDOTYPE_NEWOBJ, UNDOTYPE_CHANGE_SMALL};

} // namespace

TEST_F(SelectionCommandTest, AddShowsTheNextHiddenRowOfTheMode)
{
    using Rows = std::vector<Int32>;
    struct Case
    {
        const char* what;
        Int32 mode;
        Rows polygonRows; // shown before
        Rows edgeRows;
        Rows polygonAfter;
        Rows edgeAfter;
    };
    // With all ten rows shown, Add has no hidden row left and changes nothing.
    const Rows all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Edge rows 1, 2 and 4 are shown in the first case, so Add fills the gap at 3 rather than
    // appending 5. Outline mode shows polygon row 1 and leaves the edge rows alone.
    const Case cases[] = {
        {"edge, a gap", MODE_EDGE, {1}, {1, 2, 4}, {1}, {1, 2, 3, 4}},
        {"polygon", MODE_POLYGON, {1}, {1}, {1, 2}, {1}},
        {"outline uses the polygon rows", MODE_OUTLINE, {}, {1}, {1}, {1}},
        {"all ten shown", MODE_EDGE, {1}, all, {1}, all},
        {"a Mode without rows", 5, {1}, {1}, {1}, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Data().SetInt32(WIRELOOM_MODE, c.mode);
        for (Int32 k = 1; k <= SELECTION_ROW_COUNT; ++k)
        {
            // std::count yields 0 or 1, so every row flag is written in each case and nothing
            // carries over from the previous case.
            Data().SetInt32(PolygonRowEnabledId(k),
                            std::count(c.polygonRows.begin(), c.polygonRows.end(), k));
            Data().SetInt32(EdgeRowEnabledId(k), std::count(c.edgeRows.begin(), c.edgeRows.end(), k));
        }
        const SceneState before = CaptureScene(doc);
        // Add reports the press as handled even when no row changes.
        EXPECT_TRUE(Press(WIRELOOM_ADD_SELECTION));
        EXPECT_EQ(ShownRows(PolygonRowEnabledId), c.polygonAfter);
        EXPECT_EQ(ShownRows(EdgeRowEnabledId), c.edgeAfter);
        // Even when Add changes nothing, the press still opens one undo step; that step just holds
        // no records.
        const Bool changed = c.polygonAfter != c.polygonRows || c.edgeAfter != c.edgeRows;
        ExpectOneUndoStep(before,
                          changed ? std::vector<UNDOTYPE>{UNDOTYPE_CHANGE_SMALL} : std::vector<UNDOTYPE>{});
    }
}

TEST_F(SelectionCommandTest, PolygonCreateTakesTheFirstChildWithASelection)
{
    Data().SetInt32(WIRELOOM_MODE, MODE_POLYGON);
    // The null and the spline come before the meshes, and unselected has nothing selected, yet the
    // tag must land on selected.
    testsupport::AddObject(doc, Onull, op, "null");
    testsupport::AddObject(doc, Ospline, op, "spline");
    PolygonObject* unselected = AddMesh("unselected", op);
    PolygonObject* selected = AddMesh("selected", op);
    PolygonObject* later = AddMesh("later", op);
    selected->GetPolygonS()->Select(1);
    // later also has a selection, but the search stops at the first match.
    later->GetPolygonS()->Select(0);
    const SceneState before = CaptureScene(doc);

    EXPECT_TRUE(Press(PolygonRowCreateId(3)));
    EXPECT_EQ(unselected->GetFirstTag(), nullptr);
    EXPECT_EQ(later->GetFirstTag(), nullptr);
    auto* tag = dynamic_cast<SelectionTag*>(selected->GetFirstTag());
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetType(), Tpolygonselection);
    // Polygon rows name the tag Polygon k; edge rows use Edge Selection k instead.
    EXPECT_EQ(tag->GetName(), "Polygon 3");
    // The tag copies the object's polygon selection.
    EXPECT_EQ(SelectedIndices(*tag->GetBaseSelect()), std::vector<Int32>{1});
    EXPECT_EQ(Link(WIRELOOM_POLYGON_SELECTION_3), tag);
    EXPECT_EQ(Data().GetInt32(PolygonRowEnabledId(3)), 0) << "Create leaves the row flag alone";
    ExpectOneUndoStep(before, kPolygonTagRecords);
    // After the undo the new tag is gone, on top of the scene comparison that ExpectOneUndoStep
    // makes.
    EXPECT_EQ(selected->GetFirstTag(), nullptr);
}

TEST_F(SelectionCommandTest, CreateLooksAtDirectChildrenOnly)
{
    // A polygon object below a child null is not a candidate, however it is selected.
    Data().SetInt32(WIRELOOM_MODE, MODE_POLYGON);
    BaseObject* group = testsupport::AddObject(doc, Onull, op, "group");
    PolygonObject* nested = AddMesh("nested", group);
    nested->GetPolygonS()->Select(0);
    // plain is a direct child but has nothing selected, so no object qualifies and the press
    // leaves an empty undo step.
    AddMesh("plain", op);
    const SceneState before = CaptureScene(doc);
    EXPECT_TRUE(Press(PolygonRowCreateId(1)));
    EXPECT_EQ(nested->GetFirstTag(), nullptr);
    ExpectOneUndoStep(before, {});
}

TEST_F(SelectionCommandTest, EdgeCreateMarksBothSidesOfASharedEdge)
{
    // Edge is the generator's default Mode.
    PolygonObject* mesh = AddMesh("mesh", op, testsupport::MakeGrid(3, 2));
    // Side 1 of polygon 0 is shared with a neighbour on a 3 x 2 grid, side 0 of polygon 0 is a
    // border; the object holds one side of each.
    const std::vector<Int32> chosen{0, 1};
    for (const Int32 side : chosen)
        mesh->GetEdgeS()->Select(side);
    // The expected sides come from the pairwise reference, not from the object's own selection.
    const std::vector<Int32> expected = testsupport::SidesSharingEdges(*mesh, chosen);
    ASSERT_EQ(expected.size(), 3u) << "one border side and the two sides of an inner edge";
    const SceneState before = CaptureScene(doc);

    EXPECT_TRUE(Press(EdgeRowCreateId(10)));
    auto* tag = dynamic_cast<SelectionTag*>(mesh->GetFirstTag());
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetType(), Tedgeselection);
    EXPECT_EQ(tag->GetName(), "Edge Selection 10");
    EXPECT_EQ(SelectedIndices(*tag->GetBaseSelect()), expected);
    // The tag's indices stay within the 4 x polygon numbering of the mesh.
    EXPECT_LE(tag->GetBaseSelect()->GetLastElement(), mesh->GetPolygonCount() * 4);
    EXPECT_EQ(Link(WIRELOOM_EDGE_SELECTION_10), tag);
    EXPECT_EQ(SelectedIndices(*mesh->GetEdgeS()), chosen) << "the object's own selection is not changed";
    ExpectOneUndoStep(before, kEdgeTagRecords);
}

TEST_F(SelectionCommandTest, CreateWithoutASelectionIsAnEmptyStep)
{
    struct Case
    {
        const char* what;
        Int32 mode;
        Int32 command;
        Bool polygonsSelected;
        Bool edgesSelected;
    };
    // Only the selection of the other kind, or a Mode that stops at the first polygon object.
    const Case cases[] = {
        {"nothing selected, polygon row", MODE_POLYGON, PolygonRowCreateId(1), false, true},
        {"nothing selected, edge row", MODE_EDGE, EdgeRowCreateId(2), true, false},
        {"a polygon row in Edge mode", MODE_EDGE, PolygonRowCreateId(1), true, true},
        {"an edge row in Outline mode", MODE_OUTLINE, EdgeRowCreateId(1), true, true},
        {"a Mode without rows", 7, PolygonRowCreateId(1), true, true},
    };
    // One mesh serves all cases; its selections are reset at the start of each, and the undo
    // inside ExpectOneUndoStep removes anything a case adds.
    PolygonObject* mesh = AddMesh("mesh", op);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mesh->GetPolygonS()->DeselectAll();
        mesh->GetEdgeS()->DeselectAll();
        if (c.polygonsSelected)
            mesh->GetPolygonS()->Select(0);
        if (c.edgesSelected)
            mesh->GetEdgeS()->Select(0);
        Data().SetInt32(WIRELOOM_MODE, c.mode);
        const SceneState before = CaptureScene(doc);
        // Each press returns true, makes no tag and leaves one empty undo step.
        EXPECT_TRUE(Press(c.command));
        EXPECT_EQ(mesh->GetFirstTag(), nullptr);
        ExpectOneUndoStep(before, {});
    }
}

TEST_F(SelectionCommandTest, CreateFromTheObjectsList)
{
    // Entries: o is the listed object (index into the scene objects below, or -1 the generator);
    // the first one that qualifies and has polygons selected gets the tag.
    Data().SetInt32(WIRELOOM_MODE, MODE_POLYGON);
    Data().SetInt32(WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS);
    struct Case
    {
        const char* what;
        Bool disabled;   // the mesh is switched off
        Int32 meshFlags; // its entry's flags (-1: not listed)
        Bool underNull;  // the mesh is the first child of a listed null
        Int32 nullFlags; // flags of the null's entry
        Bool expectTag;
    };
    // USE decides whether an entry counts; as the third case shows, EYEBALL alone does not.
    const Int32 USE = SOURCE_ENTRY_USE;
    const Int32 EYE = SOURCE_ENTRY_EYEBALL;
    const Case cases[] = {
        {"listed and used", false, USE, false, 0, true},
        {"used with the eyeball", false, USE | EYE, false, 0, true},
        {"listed, not used", false, EYE, false, 0, false},
        {"switched off", true, USE, false, 0, false},
        {"first child of a null, listed itself", false, USE, true, 0, true},
        {"first child of a null, not listed", false, -1, true, USE, false},
        {"first child of a null, switched off", true, USE, true, USE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // In every case the mesh is outside the generator, so only the Objects list can lead to
        // it.
        BaseObject* holder = c.underNull ? testsupport::AddObject(doc, Onull, nullptr, "holder") : nullptr;
        PolygonObject* mesh = AddMesh("mesh", holder);
        mesh->GetPolygonS()->Select(0);
        // Deform mode off is the switched-off state that the disabled cases test.
        mesh->SetDeformMode(!c.disabled);
        InExcludeData list;
        // The generator itself is skipped wherever it is listed.
        list.InsertObject(op, USE);
        if (holder)
            list.InsertObject(holder, c.nullFlags);
        if (c.meshFlags >= 0)
            list.InsertObject(mesh, c.meshFlags);
        // The list is stored as an InExclude custom data value under the Objects list parameter.
        Data().SetData(WIRELOOM_SOURCE_OBJECTS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));

        const SceneState before = CaptureScene(doc);
        EXPECT_TRUE(Press(PolygonRowCreateId(2)));
        EXPECT_EQ(mesh->GetFirstTag() != nullptr, c.expectTag);
        // The link and the mesh's first tag agree in every case, and both are null when no tag is
        // made.
        EXPECT_EQ(Link(WIRELOOM_POLYGON_SELECTION_2), mesh->GetFirstTag());
        ExpectOneUndoStep(before, c.expectTag ? kPolygonTagRecords : std::vector<UNDOTYPE>{});
        // The top object of this case is freed before the next case adds its own.
        BaseObject* top = holder ? holder : mesh;
        BaseObject::Free(top);
    }
}

TEST_F(SelectionCommandTest, ObjectsListOnlyTheNullsFirstChild)
{
    // A listed null stands for its first child only; the generator below a null is skipped too.
    Data().SetInt32(WIRELOOM_MODE, MODE_POLYGON);
    Data().SetInt32(WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS);
    BaseObject* holder = testsupport::AddObject(doc, Onull, nullptr, "holder");
    PolygonObject* first = AddMesh("first", holder);
    PolygonObject* second = AddMesh("second", holder);
    second->GetPolygonS()->Select(0);
    Data().SetData(WIRELOOM_SOURCE_OBJECTS,
                   testsupport::ObjectsList(
                       {{holder, SOURCE_ENTRY_USE}, {first, SOURCE_ENTRY_USE}, {second, SOURCE_ENTRY_USE}}));
    // holder stands for first, which has nothing selected; second qualifies only through its own
    // entry.
    EXPECT_TRUE(Press(PolygonRowCreateId(1)));
    EXPECT_EQ(first->GetFirstTag(), nullptr);
    EXPECT_NE(second->GetFirstTag(), nullptr) << "listed on its own entry";

    Data().SetData(WIRELOOM_SOURCE_OBJECTS, testsupport::ObjectsList({{holder, SOURCE_ENTRY_USE}}));
    // With only the null listed, the press must leave second's tag as it was.
    BaseTag* kept = second->GetFirstTag();
    EXPECT_TRUE(Press(PolygonRowCreateId(1)));
    EXPECT_EQ(second->GetFirstTag(), kept) << "the second child is not the null's stand-in";

    // With no list at all, no object qualifies and the press is an empty undo step.
    Data().RemoveData(WIRELOOM_SOURCE_OBJECTS);
    const SceneState before = CaptureScene(doc);
    EXPECT_TRUE(Press(PolygonRowCreateId(1)));
    ExpectOneUndoStep(before, {});
}

TEST_F(SelectionCommandTest, RepeatedCreateRelinksAndKeepsTheOldTag)
{
    // Outline mode uses the polygon rows, so the polygon Create works here.
    Data().SetInt32(WIRELOOM_MODE, MODE_OUTLINE);
    PolygonObject* mesh = AddMesh("mesh", op);
    mesh->GetPolygonS()->Select(0);
    EXPECT_TRUE(Press(PolygonRowCreateId(1)));
    BaseTag* first = mesh->GetFirstTag();
    // Polygon 1 is added to the selection, so the second tag holds both 0 and 1.
    mesh->GetPolygonS()->Select(1);
    EXPECT_TRUE(Press(PolygonRowCreateId(1)));
    BaseTag* second = mesh->GetFirstTag();
    ASSERT_NE(second, first);
    // The new tag goes in front of the old one, and the old tag is kept rather than replaced.
    EXPECT_EQ(second->GetNext(), first);
    EXPECT_EQ(Link(WIRELOOM_POLYGON_SELECTION_1), second);
    EXPECT_EQ(SelectedIndices(*static_cast<SelectionTag*>(second)->GetBaseSelect()),
              (std::vector<Int32>{0, 1}));
    // Undoing only the second press restores the link to the first tag and removes the second tag.
    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(Link(WIRELOOM_POLYGON_SELECTION_1), first);
    EXPECT_EQ(mesh->GetFirstTag(), first);
}

TEST_F(SelectionCommandTest, FailedTagAllocationCreatesNothing)
{
    PolygonObject* mesh = AddMesh("mesh", op);
    mesh->GetPolygonS()->Select(0);
    mesh->GetEdgeS()->Select(0);
    for (const Int32 mode : {MODE_POLYGON, MODE_EDGE})
    {
        SCOPED_TRACE(mode);
        Data().SetInt32(WIRELOOM_MODE, mode);
        const Int32 type = mode == MODE_EDGE ? Tedgeselection : Tpolygonselection;
        // Arms one failure for the row's tag type, so the Create in this iteration hits it.
        sdktest::FailNodeAllocations(type, 1);
        const SceneState before = CaptureScene(doc);
        // The press still reports handled although no tag was made.
        EXPECT_TRUE(Press(mode == MODE_EDGE ? EdgeRowCreateId(1) : PolygonRowCreateId(1)));
        EXPECT_EQ(mesh->GetFirstTag(), nullptr);
        EXPECT_EQ(Link(mode == MODE_EDGE ? WIRELOOM_EDGE_SELECTION_1 : WIRELOOM_POLYGON_SELECTION_1),
                  nullptr);
        // The edge row records the generator before it allocates the tag.
        ExpectOneUndoStep(before, mode == MODE_EDGE ? std::vector<UNDOTYPE>{UNDOTYPE_CHANGE}
                                                    : std::vector<UNDOTYPE>{});
    }
}

TEST_F(SelectionCommandTest, ClearButtons)
{
    PolygonObject* mesh = AddMesh("mesh", op);
    SelectionTag* polygonTag = SelectionTag::Alloc(Tpolygonselection);
    SelectionTag* edgeTag = SelectionTag::Alloc(Tedgeselection);
    // Both tags are attached and linked, with their rows shown, so each clear has something to
    // reset.
    mesh->InsertTag(polygonTag);
    mesh->InsertTag(edgeTag);
    Data().SetLink(WIRELOOM_POLYGON_SELECTION_2, polygonTag);
    Data().SetInt32(PolygonRowEnabledId(2), 1);
    Data().SetLink(WIRELOOM_EDGE_SELECTION_2, edgeTag);
    Data().SetInt32(EdgeRowEnabledId(2), 1);

    // The polygon row's clear records no undo.
    EXPECT_TRUE(Press(PolygonRowClearId(2)));
    EXPECT_EQ(Link(WIRELOOM_POLYGON_SELECTION_2), nullptr);
    EXPECT_EQ(Data().GetInt32(PolygonRowEnabledId(2)), 0);
    // No undo group at all, unlike the edge clear below.
    EXPECT_EQ(doc->GetUndoGroupCount(), 0);
    EXPECT_EQ(polygonTag->GetObject(), mesh) << "the tag stays";

    const SceneState before = CaptureScene(doc);
    EXPECT_TRUE(Press(EdgeRowClearId(2)));
    EXPECT_EQ(Link(WIRELOOM_EDGE_SELECTION_2), nullptr);
    EXPECT_EQ(Data().GetInt32(EdgeRowEnabledId(2)), 0);
    EXPECT_EQ(edgeTag->GetObject(), mesh);
    // The edge clear records two small changes, and the undo restores both the link and the row
    // flag, as the next two checks show.
    ExpectOneUndoStep(before, {UNDOTYPE_CHANGE_SMALL, UNDOTYPE_CHANGE_SMALL});
    EXPECT_EQ(Link(WIRELOOM_EDGE_SELECTION_2), edgeTag);
    EXPECT_EQ(Data().GetInt32(EdgeRowEnabledId(2)), 1);
}
