// Point tags: the tags an object keeps for the sources of its in/exclude list; nothing of the
// generator calls these routines.
#include "GetPointFunctions.h"

#include "Generation.h"

#include <unordered_set>

namespace wireloom
{

namespace
{

// The Objects list's settings beyond the label: accepted types, fold, and the two flag columns with
// their icons (the second column's differ from the generator's own list).
constexpr Int32 OBJECTS_ICON_SOURCE_ON = 300000131;
constexpr Int32 OBJECTS_ICON_SOURCE_OFF = 300000130;
constexpr Int32 OBJECTS_ICON_SHOW_ON = 1037025;
constexpr Int32 OBJECTS_ICON_SHOW_OFF = 1037026;

// The source a point tag links, read with doc; null when it is gone.
BaseList2D* TagSource(const BaseTag* tag, const BaseDocument* doc)
{
    // Null when the link no longer resolves in doc.
    return tag->GetDataInstance()->GetLink(POINT_TAG_SOURCE_ID, doc);
}

// The lead tag of list's marked entries on holder, or null.
BaseTag* LeadTag(BaseObject* holder, const InExcludeData* list, BaseDocument* document)
{
    // The first marked tag in tag order; also null when the marked tags mix source kinds, since
    // CollectMarkedPointTags then empties tags.
    BaseArray<BaseObject*> objects;
    BaseArray<BaseTag*> tags;
    CollectMarkedObjects(list, document, objects);
    CollectMarkedPointTags(holder, objects, tags);
    return tags.IsEmpty() ? nullptr : tags[0];
}

// Removes holder's point tags whose source is gone, each recorded for undo first; with the undo
// recording the removal the undo owns the tag (the host puts it back on undo), else it is freed.
// True when one of the remaining point tags links node.
Bool RemoveOrphans(BaseObject* holder, const BaseList2D* node)
{
    BaseDocument* doc = holder->GetDocument();
    Bool linked = false;
    BaseTag* next = nullptr;
    for (BaseTag* tag = holder->GetFirstTag(); tag; tag = next)
    {
        // The next tag is read before this one may be removed.
        next = tag->GetNext();
        if (tag->GetType() != POINT_SOURCE_TAG)
            continue;
        const BaseList2D* source = TagSource(tag, doc);
        if (!source)
        {
            // The undo is recorded before removal; without a document nothing is recorded and the
            // tag is freed.
            const Bool recorded = doc && doc->AddUndo(UNDOTYPE_DELETEOBJ, tag);
            tag->Remove();
            if (!recorded)
                BaseTag::Free(tag);
        }
        else if (source == node)
            linked = true;
    }
    return linked;
}

// The node a drop record brings when it is for parameter listId; null otherwise.
BaseList2D* DroppedNode(const DescriptionCheckDragAndDrop& message, Int32 listId)
{
    // A drop on another parameter, or with an empty id, brings no node.
    if (message.id.GetDepth() == 0 || message.id[0].id != listId)
        return nullptr;
    return dynamic_cast<BaseList2D*>(message.element);
}

} // namespace

Bool CollectMarkedObjects(const InExcludeData* list, BaseDocument* document, BaseArray<BaseObject*>& out)
{
    // Always true; matches are appended to out without clearing it.
    if (!list)
        return true;
    for (Int32 i = 0; i < list->GetObjectCount(); ++i)
    {
        const BaseContainer* data = list->GetData(i);
        if (!data || !data->GetBool(ENTRY_MARK_ID))
            continue;
        if (auto* object = dynamic_cast<BaseObject*>(list->ObjectFromIndex(document, i)))
            out.Append(object);
    }
    return true;
}

Bool CollectMarkedPointTags(BaseObject* holder, const BaseArray<BaseObject*>& objects,
                            BaseArray<BaseTag*>& out)
{
    if (!holder)
        return false;
    const std::unordered_set<const BaseList2D*> wanted(objects.begin(), objects.end());
    const BaseDocument* doc = holder->GetDocument();
    // -1 means no matching tag has been seen yet.
    Int32 kind = -1;
    for (BaseTag* tag = holder->GetFirstTag(); tag; tag = tag->GetNext())
    {
        if (tag->GetType() != POINT_SOURCE_TAG)
            continue;
        const BaseContainer data = tag->GetData();
        const BaseList2D* source = data.GetLink(POINT_TAG_SOURCE_ID, doc);
        if (!source || !wanted.count(source))
            continue;
        const Int32 k = data.GetInt32(SOURCE_KIND_ID);
        if (kind == -1)
            kind = k;
        else if (kind != k)
        {
            // Tags with differing source kinds give no result at all: out is emptied and false
            // returned.
            out.Flush();
            return false;
        }
        out.Append(tag);
    }
    return true;
}

Bool UpdatePointTags(BaseObject* holder, const InExcludeData* list)
{
    if (!list || !holder)
        return true;
    BaseDocument* doc = holder->GetDocument();
    BaseArray<BaseObject*> objects;
    BaseArray<BaseTag*> marked;
    CollectMarkedObjects(list, doc, objects);
    CollectMarkedPointTags(holder, objects, marked);
    const BaseTag* lead = marked.IsEmpty() ? nullptr : marked[0];
    for (BaseTag* tag = holder->GetFirstTag(); tag; tag = tag->GetNext())
    {
        if (tag->GetType() != POINT_SOURCE_TAG)
            continue;
        // Every point tag's lead flag is rewritten, so exactly the lead, if any, keeps it.
        tag->GetDataInstance()->SetBool(POINT_TAG_LEAD_ID, tag == lead);
        // With two or more marked tags the lead is named by their count, e.g. 3 marked tags give
        // "3 Elements".
        if (tag == lead && marked.GetCount() >= 2)
        {
            tag->SetName(String::IntToString(marked.GetCount()) + " Elements");
            SetDirtyFlags(tag, DIRTYFLAGS::DESCRIPTION);
        }
        else if (const BaseList2D* source = TagSource(tag, doc))
            tag->SetName(source->GetName());
    }
    return true;
}

Bool AddPointTagDescription(BaseObject* holder, DESCFLAGS_DESC, Description* description, Int32 objectsId,
                            const DescID& parent, Int32 showAllId, Int32 alwaysShowId,
                            const InExcludeData* list)
{
    // When the host asks for one parameter, add skips every other entry.
    const DescID* single = description->GetSingleDescID();
    // False when the host refused the entry; a filtered entry counts as added.
    auto add = [&](Int32 id, Int32 type, const BaseContainer& settings)
    {
        const DescID entry(DescLevel(id, type, 0));
        if (single && !DescIDIsPartOf(entry, *single))
            return true;
        return description->SetParameter(entry, settings, parent);
    };
    auto checkBox = [](const char* label)
    {
        BaseContainer settings = GetCustomDataTypeDefault(DTYPE_BOOL);
        settings.SetString(DESC_NAME, label);
        return settings;
    };
    // A refused entry stops the rest of the description but still reports success.
    if (showAllId != 0 && !add(showAllId, DTYPE_BOOL, checkBox("Show All Used Points")))
        return true;
    if (alwaysShowId != 0 && !add(alwaysShowId, DTYPE_BOOL, checkBox("Always Show Points")))
        return true;

    BaseContainer objects = GetCustomDataTypeDefault(CUSTOMDATATYPE_INEXCLUDE_LIST);
    objects.SetString(DESC_NAME, "Objects");
    BaseContainer accept;
    accept.SetString(Obase, String());
    accept.SetString(Oparticlegroup, String());
    objects.SetContainer(DESC_ACCEPT, accept);
    objects.SetBool(DESC_GUIOPEN, false);
    objects.SetBool(IN_EXCLUDE_FLAG_SEND_SELCHANGE_MSG, true);
    objects.SetInt32(IN_EXCLUDE_FLAG_BIG_MODE_SIZE, 150);
    // The list starts with both flag columns in use.
    objects.SetInt32(IN_EXCLUDE_FLAG_INIT_STATE, 3);
    objects.SetInt32(IN_EXCLUDE_FLAG_NUM_FLAGS, 2);
    objects.SetInt32(IN_EXCLUDE_FLAG_IMAGE_01_ON, OBJECTS_ICON_SOURCE_ON);
    objects.SetInt32(IN_EXCLUDE_FLAG_IMAGE_01_OFF, OBJECTS_ICON_SOURCE_OFF);
    objects.SetInt32(IN_EXCLUDE_FLAG_IMAGE_02_ON, OBJECTS_ICON_SHOW_ON);
    objects.SetInt32(IN_EXCLUDE_FLAG_IMAGE_02_OFF, OBJECTS_ICON_SHOW_OFF);
    if (!add(objectsId, CUSTOMDATATYPE_INEXCLUDE_LIST, objects))
        return true;

    // The lead tag's parameters are shown only when there is a lead.
    BaseTag* lead = list ? LeadTag(holder, list, holder ? holder->GetDocument() : nullptr) : nullptr;
    if (!lead)
        return true;
    // The lead tag's parameters, all but the first (its name), as its own description lists them.
    Description* tagDescription = Description::Alloc();
    if (!tagDescription)
        return true;
    lead->GetDescription(tagDescription, DESCFLAGS_DESC::NONE);
    void* cursor = tagDescription->BrowseInit();
    const BaseContainer* settings = nullptr;
    DescID id, group;
    // The first parameter, the tag's name, is skipped.
    for (Bool first = true; tagDescription->GetNext(cursor, &settings, id, group); first = false)
    {
        if (first || !settings)
            continue;
        // Copying stops at the first parameter the host refuses.
        if (!description->SetParameter(id, *settings, group))
            break;
    }
    Description::BrowseFree(cursor);
    Description::Free(tagDescription);
    return true;
}

BaseTag* FindPointTagForParameter(BaseObject* holder, DescID id, const InExcludeData* list,
                                  BaseDocument* document)
{
    // Only ids within the point tag parameter range map to the lead tag.
    if (!list || id.GetDepth() == 0 || id[0].id < POINT_TAG_PARAMETER_FIRST ||
        id[0].id > POINT_TAG_PARAMETER_LAST)
        return nullptr;
    return LeadTag(holder, list, document);
}

void DrawPointLists(BaseObject* holder, Int32 pass, BaseDraw* view, BaseDrawHelp* drawHelp, Bool always,
                    Bool showAll, const BaseArray<UChar>& marks, const PointLists& lists)
{
    // Points are drawn in the handles pass, or in any other pass except highlights when always is
    // set.
    if (pass == Int32(DRAWPASS::HIGHLIGHTS) || (pass != Int32(DRAWPASS::HANDLES) && !always))
        return;
    view->SetPen(Vector(0.1, 0.9, 0.1), 0);
    // The points are in the holder's space, so its global matrix is set before drawing.
    view->SetMatrix_Matrix(holder, drawHelp->GetMg());
    const Int32 flags = NoClipZFlag(BuildGeneration());
    for (Int i = 0; i < lists.GetCount(); ++i)
    {
        // Lists beyond the marks are drawn only with showAll.
        if (!showAll && !(i < marks.GetCount() && marks[i]))
            continue;
        for (const Vector& point : lists[i])
            view->DrawHandle(point, DRAWHANDLE::BIG, flags);
    }
}

void CreatePointTag(BaseObject* holder, const DescriptionCheckDragAndDrop& message, Int32 listId, Int32 aux)
{
    BaseList2D* node = DroppedNode(message, listId);
    // Orphaned tags are removed either way; a node already linked by a remaining tag gets no
    // second tag.
    if (!node || RemoveOrphans(holder, node))
        return;
    BaseTag* tag = BaseTag::Alloc(POINT_SOURCE_TAG);
    if (!tag)
        return;
    BaseContainer* data = tag->GetDataInstance();
    data->SetLink(POINT_TAG_SOURCE_ID, node);
    // A new tag starts with the object spline mode and all polygon points.
    data->SetInt32(POINT_TAG_SPLINE_MODE_ID, LINE_POINTS_OBJECT);
    data->SetInt32(POINT_TAG_POLYGON_MODE_ID, POLYGON_POINTS_ALL);
    data->SetInt32(POINT_TAG_LIST_ID, listId);
    data->SetInt32(POINT_TAG_AUX_ID, aux);
    tag->SetName(node->GetName());
    // The tag is inserted first on the holder before its undo is recorded.
    holder->InsertTag(tag, nullptr);
    if (BaseDocument* doc = holder->GetDocument())
        doc->AddUndo(UNDOTYPE_NEWOBJ, tag);
}

void RemoveOrphanPointTags(BaseObject* holder, const DescriptionCheckDragAndDrop& message, Int32 listId)
{
    // Orphans are removed only for drops on this list.
    if (DroppedNode(message, listId))
        RemoveOrphans(holder, nullptr);
}

} // namespace wireloom
