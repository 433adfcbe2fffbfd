// The buttons of the selection rows: Add shows the next hidden row of the Mode, Create makes a
// selection tag from a source's current selection and links it in its row, "X" empties a row.
#include "Wireloom/commands/WireloomCommands.h"

namespace wireloom
{

namespace
{

// The row (1..10) of a command among the ten ids from first on; 0 when it is not one of them.
Int32 RowOf(Int32 command, Int32 first)
{
    const Int32 k = command - first + 1;
    return (k >= 1 && k <= SELECTION_ROW_COUNT) ? k : 0;
}

void AddSelectionRow(BaseObject* op, BaseContainer& data, BaseDocument* doc)
{
    UndoGroup group(doc);
    const Int32 mode = data.GetInt32(WIRELOOM_MODE);
    Int32 (*flagId)(Int32) = nullptr;
    if (mode == MODE_POLYGON || mode == MODE_OUTLINE)
        flagId = PolygonRowEnabledId;
    else if (mode == MODE_EDGE)
        flagId = EdgeRowEnabledId;
    else
        return;
    for (Int32 k = 1; k <= SELECTION_ROW_COUNT; ++k)
    {
        if (data.GetInt32(flagId(k)) == 0)
        {
            doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
            data.SetInt32(flagId(k), 1);
            return;
        }
    }
}

// The objects a Create button looks at: the generator's direct children, or the Objects list.
BaseArray<BaseObject*> CreateCandidates(BaseObject* op, const BaseContainer& data, BaseDocument* doc)
{
    if (data.GetInt32(WIRELOOM_SOURCE_MODE) != SOURCE_GEO_CHILDREN)
        return ListedSources(op, data, doc, true);
    BaseArray<BaseObject*> children;
    CollectSiblings(op->GetDown(), children, op);
    return children;
}

// Puts tag on object and links it in the row; the tag is new and the link's old tag stays where it is.
void InsertAndLink(SelectionTag* tag, PolygonObject* object, Int32 linkId, BaseObject* op,
                   BaseContainer& data, BaseDocument* doc)
{
    doc->AddUndo(UNDOTYPE_NEWOBJ, tag);
    object->InsertTag(tag, nullptr);
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    data.SetLink(linkId, tag);
}

void CreatePolygonSelectionTag(PolygonObject* object, Int32 k, BaseObject* op, BaseContainer& data,
                               BaseDocument* doc)
{
    SelectionTag* tag = SelectionTag::Alloc(Tpolygonselection);
    if (!tag)
        return;
    tag->SetName(POLYGON_SELECTION_TAG_PREFIX + String::IntToString(k));
    if (!object->GetPolygonS()->CopyTo(tag->GetBaseSelect()))
    {
        BaseTag::Free(tag);
        return;
    }
    InsertAndLink(tag, object, PolygonRowLinkId(k), op, data, doc);
}

// The object keeps an edge shared by two polygons on one of its sides; the tag marks both, so that
// the edge reads as selected from either polygon.
void CreateEdgeSelectionTag(PolygonObject* object, Int32 k, BaseObject* op, BaseContainer& data,
                            BaseDocument* doc)
{
    SelectionChanger* changer = SelectionChanger::Alloc();
    if (!changer)
        return;
    if (changer->InitFromSelection(object->GetEdgeS(), SELECTIONCHANGER_EDGE_SIDES, object))
    {
        doc->AddUndo(UNDOTYPE_CHANGE, op);
        if (SelectionTag* tag = SelectionTag::Alloc(Tedgeselection))
        {
            tag->SetName(EDGE_SELECTION_TAG_PREFIX + String::IntToString(k));
            const Int32 sides = object->GetTagDataCount(Tpolygon) * 4;
            UChar* bytes = changer->GetEdgeS()->ToArray(sides);
            // A tag whose selection could not be filled would stand for a selection it lacks.
            if (sides == 0 || (bytes && tag->GetBaseSelect()->FromArray(bytes, sides)))
                InsertAndLink(tag, object, EdgeRowLinkId(k), op, data, doc);
            else
                BaseTag::Free(tag);
            CoreFree(bytes);
        }
    }
    SelectionChanger::Free(changer);
}

// Makes one tag, from the first polygon object among the candidates whose selection of the row's
// kind is not empty. A Mode that has no rows of the pressed kind stops at the first polygon object.
void CreateSelectionTag(Bool edgeRow, Int32 k, BaseObject* op, BaseContainer& data, BaseDocument* doc)
{
    const BaseArray<BaseObject*> candidates = CreateCandidates(op, data, doc);
    UndoGroup group(doc);
    for (BaseObject* candidate : candidates)
    {
        if (!candidate->IsInstanceOf(Opolygon))
            continue;
        auto* object = static_cast<PolygonObject*>(candidate);
        const Int32 mode = data.GetInt32(WIRELOOM_MODE);
        const Bool polygonRows = mode == MODE_POLYGON || mode == MODE_OUTLINE;
        if (edgeRow ? mode != MODE_EDGE : !polygonRows)
            return;
        if (edgeRow)
        {
            if (object->GetEdgeS()->GetCount() == 0)
                continue;
            CreateEdgeSelectionTag(object, k, op, data, doc);
        }
        else
        {
            if (object->GetPolygonS()->GetCount() == 0)
                continue;
            CreatePolygonSelectionTag(object, k, op, data, doc);
        }
        return;
    }
}

// Polygon rows are cleared without undo.
void ClearPolygonRow(Int32 k, BaseContainer& data)
{
    data.SetLink(PolygonRowLinkId(k), nullptr);
    data.SetInt32(PolygonRowEnabledId(k), 0);
}

void ClearEdgeRow(Int32 k, BaseObject* op, BaseContainer& data, BaseDocument* doc)
{
    UndoGroup group(doc);
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    data.SetLink(EdgeRowLinkId(k), nullptr);
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    data.SetInt32(EdgeRowEnabledId(k), 0);
}

} // namespace

Bool RunSelectionCommand(BaseObject* op, BaseContainer& data, BaseDocument* doc, Int32 command)
{
    if (command == WIRELOOM_ADD_SELECTION)
    {
        AddSelectionRow(op, data, doc);
        return true;
    }
    if (Int32 k = RowOf(command, WIRELOOM_POLYGON_SELECTION_CREATE_1))
        CreateSelectionTag(false, k, op, data, doc);
    else if ((k = RowOf(command, WIRELOOM_EDGE_SELECTION_CREATE_1)))
        CreateSelectionTag(true, k, op, data, doc);
    else if ((k = RowOf(command, WIRELOOM_POLYGON_SELECTION_CLEAR_1)))
        ClearPolygonRow(k, data);
    else if ((k = RowOf(command, WIRELOOM_EDGE_SELECTION_CLEAR_1)))
        ClearEdgeRow(k, op, data, doc);
    else
        return false;
    return true;
}

} // namespace wireloom
