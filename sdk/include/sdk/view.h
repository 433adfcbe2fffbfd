// Views: BaseView (a camera matrix and parameters) and BaseDraw, the editor view of a document.
#pragma once

#include "sdk/object.h"

// The view's projection, an Int32 in its container.
constexpr Int32 BASEDRAW_DATA_PROJECTION = 1018;
constexpr Int32 BASEDRAW_PROJECTION_PERSPECTIVE = 0;
constexpr Int32 BASEDRAW_PROJECTION_PARALLEL = 1;
constexpr Int32 BASEDRAW_PROJECTION_LEFT = 2;
constexpr Int32 BASEDRAW_PROJECTION_RIGHT = 3;
constexpr Int32 BASEDRAW_PROJECTION_FRONT = 4;
constexpr Int32 BASEDRAW_PROJECTION_BACK = 5;
constexpr Int32 BASEDRAW_PROJECTION_TOP = 6;
constexpr Int32 BASEDRAW_PROJECTION_BOTTOM = 7;

constexpr Int32 ID_BASEDRAW = 110303;

class SDK_API BaseView : public BaseList2D
{
public:
    // The camera matrix (its offset is the viewpoint): the global matrix of the linked scene camera
    // while it exists, else the view's own editor camera matrix.
    Matrix GetMg() const;
    // Sets the editor camera matrix.
    void SetMg(const Matrix& m) { _editorMg = m; }

    // The linked scene camera (any object), or null when none is linked or it was freed.
    BaseObject* GetSceneCamera(const BaseDocument* doc = nullptr) const;
    void SetSceneCamera(BaseObject* op) { _camera.SetLink(op); }

protected:
    explicit BaseView(Int32 type) : BaseList2D(type) {}
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;

private:
    Matrix _editorMg;
    BaseLink _camera;
};

class SDK_API BaseDraw final : public BaseView
{
public:
    // A new view with a perspective projection and an identity editor camera; null when memory runs
    // out. A document takes one with BaseDocument::InsertBaseDraw.
    static BaseDraw* Alloc();

protected:
    BaseDraw();
    C4DAtom* AllocEmpty() const override;
};
