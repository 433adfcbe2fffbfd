/*
 * Gives a view its global matrix from the linked scene camera when the link resolves to an object,
 * otherwise from the stored editor matrix; copies carry both after the base copy succeeds.
 */
#include "sdk/view.h"

#include <new>

Matrix BaseView::GetMg() const
{
    const BaseObject* camera = GetSceneCamera();
    return camera ? camera->GetMg() : _editorMg;
}

BaseObject* BaseView::GetSceneCamera(const BaseDocument* doc) const
{
    return dynamic_cast<BaseObject*>(_camera.GetLink(doc));
}

Bool BaseView::CopyInto(C4DAtom& dest, COPYFLAGS flags) const
{
    if (!BaseList2D::CopyInto(dest, flags))
        return false;
    auto& d = static_cast<BaseView&>(dest);
    d._editorMg = _editorMg;
    d._camera = _camera;
    return true;
}

BaseDraw::BaseDraw() : BaseView(ID_BASEDRAW)
{
    GetDataInstance()->SetInt32(BASEDRAW_DATA_PROJECTION, BASEDRAW_PROJECTION_PERSPECTIVE);
}

BaseDraw* BaseDraw::Alloc()
{
    // Gives null instead of throwing when allocation fails.
    return new (std::nothrow) BaseDraw();
}

C4DAtom* BaseDraw::AllocEmpty() const
{
    return BaseDraw::Alloc();
}
