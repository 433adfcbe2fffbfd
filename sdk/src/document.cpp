/*
 * A BaseDocument keeps its objects under the root _objects, its views in _views with one active,
 * and its scene hooks under _hooks. It owns its views: InsertBaseDraw takes each one, frees it
 * when it cannot be stored, and the destructor frees them all. Only the GENERAL settings are
 * stored. A new document runs at 30 frames per second.
 */
#include "sdk/document.h"

#include <algorithm>

BaseDocument::BaseDocument() : BaseList2D(110059)
{
    SetFps(30);
}

BaseDocument::~BaseDocument()
{
    FreeBaseDraws();
}

BaseDocument* BaseDocument::Alloc()
{
    return new (std::nothrow) BaseDocument();
}

void BaseDocument::InsertObject(BaseObject* op, BaseObject* parent, BaseObject* pred)
{
    if (!op)
        return;
    // parent wins over pred; with neither, op goes under the root.
    if (parent)
        op->InsertUnder(parent);
    else if (pred)
        op->InsertAfter(pred);
    else
        op->InsertUnder(&_objects);
}

BaseObject* BaseDocument::SearchObject(const String& name) const
{
    // Depth-first in scene order without recursion: the next node is the first child, else the
    // next sibling of the nearest ancestor that has one.
    BaseObject* op = GetFirstObject();
    while (op)
    {
        if (op->GetName() == name)
            return op;
        if (op->GetDown())
        {
            op = op->GetDown();
            continue;
        }
        // Climbs until an ancestor has a next sibling; climbing past the top ends the search.
        while (op && !op->GetNext())
            op = op->GetUp();
        op = op ? op->GetNext() : nullptr;
    }
    return nullptr;
}

BaseContainer BaseDocument::GetData(DOCUMENTSETTINGS type) const
{
    // Any other settings type gives an empty container.
    return type == DOCUMENTSETTINGS::GENERAL ? *GetDataInstance() : BaseContainer();
}

void BaseDocument::SetData(DOCUMENTSETTINGS type, const BaseContainer& bc)
{
    if (type == DOCUMENTSETTINGS::GENERAL)
        SetData(bc);
}

Int32 BaseDocument::GetFps() const
{
    return GetDataInstance()->GetInt32(DOCUMENT_FPS);
}

void BaseDocument::SetFps(Int32 fps)
{
    GetDataInstance()->SetInt32(DOCUMENT_FPS, fps);
}

void BaseDocument::InsertBaseDraw(BaseDraw* bd)
{
    if (!bd)
        return;
    // When appending fails the view is freed, so the caller must not use bd after the call in
    // either case.
    if (!_views.Append(bd))
    {
        BaseList2D::Free(bd);
        return;
    }
    // The view just inserted becomes the active one.
    _activeView = bd;
}

Bool BaseDocument::SetActiveBaseDraw(BaseDraw* bd)
{
    // Only this document's views or null are accepted; null leaves no view active.
    if (bd && std::find(_views.begin(), _views.end(), bd) == _views.end())
        return false;
    _activeView = bd;
    return true;
}

void BaseDocument::FreeBaseDraws()
{
    for (BaseDraw* view : _views)
        BaseList2D::Free(view);
    _views.Reset();
    _activeView = nullptr;
}

BaseList2D* BaseDocument::FindSceneHook(Int32 id) const
{
    for (GeListNode* hook = _hooks.GetDown(); hook; hook = hook->GetNext())
        if (hook->GetType() == id)
            return static_cast<BaseList2D*>(hook);
    return nullptr;
}

Bool BaseDocument::InsertSceneHook(BaseList2D* hook)
{
    // At most one hook per type; a rejected hook stays with the caller.
    if (!hook || FindSceneHook(hook->GetType()))
        return false;
    hook->InsertUnderLast(&_hooks);
    return true;
}
