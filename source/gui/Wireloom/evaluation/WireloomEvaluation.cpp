// Evaluation entries, the rebuild check and the collectors of scene objects.
#include "Wireloom/Wireloom.h"

#include <unordered_map>
#include <unordered_set>

namespace wireloom
{

namespace
{

// Dirty classes the rebuild check compares.
constexpr DIRTYFLAGS OWN_DIRTY = DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA;
constexpr DIRTYFLAGS SOURCE_DIRTY =
    DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE | DIRTYFLAGS::CHILDREN;
constexpr HDIRTYFLAGS SOURCE_CACHE_DIRTY =
    HDIRTYFLAGS::OBJECT | HDIRTYFLAGS::OBJECT_MATRIX | HDIRTYFLAGS::OBJECT_HIERARCHY;
// What CheckDirty marks when the contour must be built again.
constexpr DIRTYFLAGS CONTOUR_DIRTY = DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE;

InExcludeData* ObjectsList(const BaseContainer* data)
{
    return data ? static_cast<InExcludeData*>(
                      data->GetCustomDataType(WIRELOOM_SOURCE_OBJECTS, CUSTOMDATATYPE_INEXCLUDE_LIST))
                : nullptr;
}

// Entry index of each object of the list, so flag look-ups do not scan the list each time.
std::unordered_map<const BaseList2D*, Int32> EntryIndices(const InExcludeData& list, BaseDocument* doc)
{
    std::unordered_map<const BaseList2D*, Int32> indices;
    indices.reserve(std::size_t(list.GetObjectCount()));
    for (Int32 i = 0; i < list.GetObjectCount(); ++i)
    {
        if (BaseList2D* node = list.ObjectFromIndex(doc, i))
            indices.emplace(node, i);
    }
    return indices;
}

// Whether the entry of object in the list has bit 0 (use as source) set; false when not listed.
Bool ListedAsSource(const InExcludeData& list, const std::unordered_map<const BaseList2D*, Int32>& indices,
                    const BaseObject* object)
{
    const auto found = indices.find(object);
    return found != indices.end() && (list.GetFlags(found->second) & 1) != 0;
}

// Edge To Spline with Spline Open & Closed: open and closed runs are told apart.
Bool ClosureSplit(const BaseContainer& data)
{
    return data.GetInt32(WIRELOOM_MODE) == MODE_EDGE &&
           data.GetInt32(WIRELOOM_CONNECT) == CONNECT_EDGE_TO_SPLINE &&
           data.GetInt32(WIRELOOM_SPLINE_CLOSURE) == CLOSURE_OPEN_AND_CLOSED;
}

// Whether GetContour answers for this state (then GetVirtualObjects leaves Single output to it).
Bool ContourServes(const BaseContainer& data)
{
    return !ClosureSplit(data) || data.GetInt32(WIRELOOM_EDGE_SEGMENTS_RETURN) != RETURN_OPEN_AND_CLOSED;
}

// Whether the view (or a linked camera, appended to compared) decides the facing or visibility.
Bool UsesView(const BaseContainer& data, BaseDocument* doc, BaseObject* op, BaseArray<BaseObject*>& compared)
{
    const Int32 mode = data.GetInt32(WIRELOOM_MODE);
    const Int32 facing = data.GetInt32(WIRELOOM_FACING_SOURCE);
    if (mode == MODE_OUTLINE && data.GetInt32(WIRELOOM_OUTLINE_METHOD) == OUTLINE_VISIBLE_POLYGONS)
        return true;
    if ((mode == MODE_EDGE || mode == MODE_POLYGON) && data.GetBool(WIRELOOM_VISIBLE_ONLY))
        return true;
    if (mode == MODE_OUTLINE || facing == FACING_CAMERA)
    {
        auto* camera = dynamic_cast<BaseObject*>(data.GetLink(WIRELOOM_CAMERA_LINK, doc));
        if (!camera)
            return true;
        // The generator never compares itself: its own cache changes with every build.
        if (camera != op)
            compared.Append(camera);
        return false;
    }
    return facing == FACING_VIEW;
}

} // namespace

BaseObject* PolygonOutlinePolyQyClass::GetVirtualObjects(BaseObject* op, HierarchyHelp* hh)
{
    if (!op)
        return nullptr;
    BaseContainer* data = op->GetDataInstance();
    BaseDocument* doc = op->GetDocument();

    // The children become inputs of the generator: the host hides them and reports their changes.
    Bool dirty = false;
    op->NewDependenceList();
    if (data->GetInt32(WIRELOOM_SOURCE_MODE) == SOURCE_GEO_CHILDREN)
    {
        BaseArray<BaseObject*> children;
        CollectSiblings(op->GetDown(), children, op);
        for (BaseObject* child : children)
            op->GetHierarchyClone(hh, child, HIERARCHYCLONEFLAGS::ASPOLY | HIERARCHYCLONEFLAGS::ASLINE,
                                  &dirty, nullptr);
    }
    op->TouchDependenceList();

    if (data->GetInt32(WIRELOOM_SEGMENTS) == SEGMENTS_SINGLE && ContourServes(*data))
        return nullptr;
    if (doc)
        dirty = NeedsRebuild(op, doc);
    BaseObject* cache = op->GetCache(hh);
    if (!dirty && cache)
        return cache;
    return BuildOutputObject(data, op);
}

void PolygonOutlinePolyQyClass::CheckDirty(BaseObject* op, BaseDocument* doc)
{
    if (!op || !doc || op->GetDataInstance()->GetInt32(WIRELOOM_SEGMENTS) != SEGMENTS_SINGLE)
        return;
    if (NeedsRebuild(op, doc))
        SetDirtyFlags(op, CONTOUR_DIRTY);
}

SplineObject* PolygonOutlinePolyQyClass::GetContour(BaseObject* op, BaseDocument* doc, Float, BaseThread*)
{
    if (!op)
        return nullptr;
    BaseContainer* data = op->GetDataInstance();
    const Bool split = ClosureSplit(*data);
    if (split && data->GetInt32(WIRELOOM_EDGE_SEGMENTS_RETURN) == RETURN_OPEN_AND_CLOSED)
        return nullptr;
    if (data->GetInt32(WIRELOOM_SEGMENTS) == SEGMENTS_SINGLE || split)
        return BuildContourSpline(data, op, doc);
    return nullptr;
}

Bool PolygonOutlinePolyQyClass::NeedsRebuild(BaseObject* op, BaseDocument* doc)
{
    if (!op || !doc)
        return false;
    const BaseContainer settings = doc->GetData(DOCUMENTSETTINGS::GENERAL);
    if (settings.GetCount() == 0)
        return false;
    BaseContainer* data = op->GetDataInstance();
    Bool changed = false;

    // The objects whose matrices and dirty counts are compared.
    BaseArray<BaseObject*> compared;
    if (data->GetInt32(WIRELOOM_SOURCE_MODE) == SOURCE_GEO_CHILDREN)
        CollectEnabledHierarchy(op->GetDown(), compared);
    else if (const InExcludeData* list = ObjectsList(data))
    {
        std::unordered_map<const BaseList2D*, Int32> indices;
        BaseArray<BaseObject*> descendants;
        for (Int32 i = 0; i < list->GetObjectCount(); ++i)
        {
            auto* entry = dynamic_cast<BaseObject*>(list->ObjectFromIndex(doc, i));
            if (!entry)
                continue;
            if (IsObjectEnabled(entry))
                compared.Append(entry);
            descendants.Flush();
            CollectEnabledHierarchy(entry->GetDown(), descendants);
            if (!descendants.IsEmpty() && indices.empty())
                indices = EntryIndices(*list, doc);
            for (BaseObject* d : descendants)
            {
                if (ListedAsSource(*list, indices, d))
                    compared.Append(d);
            }
        }
    }
    Int compareCount = 0;
    for (BaseObject* object : compared)
    {
        if (object != op)
            compared[compareCount++] = object;
    }
    compared.Resize(compareCount);

    // Angle Rate moves the facing window with time: a new frame is a change.
    if (data->GetInt32(WIRELOOM_FACING_SOURCE) != FACING_NONE &&
        data->GetInt32(WIRELOOM_MODE) != MODE_OUTLINE && data->GetInt32(WIRELOOM_ANGLE_MODE) == ANGLE_RANGE &&
        data->GetFloat(WIRELOOM_ANGLE_RATE) != 0.0)
    {
        const Float frame = doc->GetTime().Get() * Float(settings.GetInt32(DOCUMENT_FPS));
        if (data->GetFloat(WIRELOOM_RATE_FRAME) != frame)
        {
            changed = true;
            data->SetFloat(WIRELOOM_RATE_FRAME, frame);
        }
    }

    // Without an active view there is no view to compare: the check goes on without it.
    if (UsesView(*data, doc, op, compared))
    {
        if (const BaseDraw* view = doc->GetActiveBaseDraw())
        {
            const Int32 projection = view->GetDataInstance()->GetInt32(BASEDRAW_DATA_PROJECTION);
            const Matrix m = view->GetMg();
            if (m != lastCameraMatrix &&
                (projection == BASEDRAW_PROJECTION_PERSPECTIVE || projection == BASEDRAW_PROJECTION_PARALLEL))
                changed = true;
            lastCameraMatrix = m;
        }
    }

    const Int n = compared.GetCount();
    if (n != lastSources.GetCount())
    {
        changed = true;
        lastSourceDirty.Flush();
    }
    if (lastSourceMatrices.GetCount() == n)
    {
        for (Int i = 0; i < n; ++i)
        {
            if (compared[i]->GetMg() != lastSourceMatrices[i])
            {
                changed = true;
                break;
            }
        }
    }
    // Without room for every sum the sources cannot be compared: a rebuild is the safe answer,
    // and the sums are stored only as far as they fit.
    if (lastSourceDirty.GetCount() < n && !lastSourceDirty.Resize(n))
        changed = true;
    lastSources.CopyFrom(compared);
    lastSourceMatrices.Flush();
    lastSourceMatrices.EnsureCapacity(n);
    for (BaseObject* object : compared)
        lastSourceMatrices.Append(object->GetMg());

    const Int stored = lastSourceDirty.GetCount() < n ? lastSourceDirty.GetCount() : n;
    for (Int i = 0; i < stored; ++i)
    {
        BaseObject* cache = compared[i]->GetCache();
        // Dirty counts wrap like the host's 32-bit counters.
        const UInt32 sum = UInt32(GetDirtyCount(compared[i], SOURCE_DIRTY)) +
                           UInt32(cache ? GetHierarchyDirtyCount(cache, SOURCE_CACHE_DIRTY) : 0);
        const Int32 dirty = Int32(sum);
        if (dirty != lastSourceDirty[i])
            changed = true;
        lastSourceDirty[i] = dirty;
    }

    GeData fields;
    if (op->GetParameter(DescID(WIRELOOM_FIELDS), fields, DESCFLAGS_GET::NONE))
    {
        const Int32 fieldDirty = fields.GetCustomDataType(CUSTOMDATATYPE_FIELDLIST)
                                     ? GetFieldSamplerDirty(fieldSampler, doc, data)
                                     : 0;
        if (fieldDirty != lastFieldDirty)
        {
            lastFieldDirty = fieldDirty;
            return true;
        }
    }

    return changed || GetDirtyCount(op, OWN_DIRTY) != lastBuildDirty;
}

Bool PolygonOutlinePolyQyClass::AppendObjectAndSiblings(BaseObject* first, BaseArray<BaseObject*>& objects)
{
    for (BaseObject* op = first; op; op = op->GetNext())
        objects.Append(op);
    return true;
}

Bool CollectSiblings(BaseObject* first, BaseArray<BaseObject*>& objects, BaseObject*)
{
    for (BaseObject* op = first; op; op = op->GetNext())
        objects.Append(op);
    return true;
}

Bool CollectListedSources(BaseContainer* data, BaseObject* op, BaseDocument* doc,
                          BaseArray<BaseObject*>& sources)
{
    const InExcludeData* list = ObjectsList(data);
    if (!list)
        return true;
    const std::unordered_map<const BaseList2D*, Int32> indices = EntryIndices(*list, doc);
    // An object reached through its own entry and through a listed null counts once, first place.
    std::unordered_set<const BaseObject*> taken;
    auto take = [&](BaseObject* object)
    {
        if (taken.insert(object).second)
            sources.Append(object);
    };
    for (Int32 i = 0; i < list->GetObjectCount(); ++i)
    {
        auto* entry = dynamic_cast<BaseObject*>(list->ObjectFromIndex(doc, i));
        if (!entry || entry == op)
            continue;
        if (!entry->IsInstanceOf(Onull))
        {
            if (IsObjectEnabled(entry) && (list->GetFlags(i) & 1))
                take(entry);
            continue;
        }
        for (BaseObject* child = entry->GetDown(); child; child = child->GetNext())
        {
            if (child != op && IsObjectEnabled(child) && ListedAsSource(*list, indices, child))
                take(child);
        }
    }
    return true;
}

Bool PolygonOutlinePolyQyClass::CollectChildSources(BaseObject* first, BaseArray<BaseObject*>& objects,
                                                    BaseObject*)
{
    for (BaseObject* op = first; op; op = op->GetNext())
    {
        const Bool container =
            op->IsInstanceOf(Onull) || (op->IsInstanceOf(Opolygon) && op->GetTagDataCount(Tpoint) == 0);
        if (container)
            AppendObjectAndSiblings(op->GetDown(), objects);
        else
            objects.Append(op);
    }
    return true;
}

Bool CollectHierarchy(BaseObject* first, BaseArray<BaseObject*>& objects, BaseObject*)
{
    // Post-order without recursion: descend to the deepest first child, append on the way back up,
    // and never climb above the level of first.
    BaseObject* const top = first ? first->GetUp() : nullptr;
    auto deepest = [](BaseObject* op)
    {
        while (op && op->GetDown())
            op = op->GetDown();
        return op;
    };
    BaseObject* op = deepest(first);
    while (op)
    {
        objects.Append(op);
        if (BaseObject* next = op->GetNext())
            op = deepest(next);
        else
        {
            BaseObject* up = op->GetUp();
            op = up == top ? nullptr : up;
        }
    }
    return true;
}

Bool CollectEnabledHierarchy(BaseObject* first, BaseArray<BaseObject*>& objects)
{
    // Pre-order without recursion, never climbing above the level of first.
    BaseObject* const top = first ? first->GetUp() : nullptr;
    BaseObject* op = first;
    while (op)
    {
        if (IsObjectEnabled(op))
            objects.Append(op);
        if (BaseObject* down = op->GetDown())
        {
            op = down;
            continue;
        }
        while (op && !op->GetNext())
        {
            BaseObject* up = op->GetUp();
            op = up == top ? nullptr : up;
        }
        if (op)
            op = op->GetNext();
    }
    return true;
}

} // namespace wireloom
