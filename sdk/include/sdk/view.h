// Views: BaseView (a camera matrix and parameters) and BaseDraw, the editor view of a document.
#pragma once

#include "sdk/nodedata.h"
#include "sdk/object.h"

#include <vector>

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

// Shapes of DrawHandle, smallest first.
enum class DRAWHANDLE : Int32
{
    MINI = 0,
    SMALL = 1,
    MIDDLE = 2,
    BIG = 3,
};

// Clipping flags of the drawing calls. The two SDK generations number the same two flags apart:
// the R23 and later numbering, and the R20/R21 numbering. The stand-in records flags as given and
// its picture draws every handle on top, so it interprets neither.
constexpr Int32 NOCLIP_D = 0x800;
constexpr Int32 NOCLIP_Z = 0x1000;
constexpr Int32 NOCLIP_D_R20 = 1;
constexpr Int32 NOCLIP_Z_R20 = 2;

// One drawing call as a view recorded it, with the draw pass it was made in. Only the members of
// its kind are meaningful: MATRIX (object, matrix), PEN (colour, flags), HANDLE (a, handle, flags),
// LINE (a, b, flags). Positions are as given, in the space of the drawing matrix at that time.
struct DrawRecord
{
    enum class Kind : Int32
    {
        MATRIX,
        PEN,
        HANDLE,
        LINE,
    };
    Kind kind = Kind::MATRIX;
    DRAWPASS pass = DRAWPASS::OBJECT;
    const BaseObject* object = nullptr;
    Matrix matrix;
    Vector colour;
    Vector a;
    Vector b;
    DRAWHANDLE handle = DRAWHANDLE::MINI;
    Int32 flags = 0;
};

class SDK_API BaseDraw final : public BaseView
{
public:
    // A new view with a perspective projection and an identity editor camera; null when memory runs
    // out. A document takes one with BaseDocument::InsertBaseDraw.
    static BaseDraw* Alloc();

    // Drawing. The view records every call in order (GetDrawRecords) instead of showing it; the
    // host turns the records into its picture. A new view draws with the identity matrix and a
    // white pen.
    // The matrix that carries the positions of the following calls into the scene, for op.
    void SetMatrix_Matrix(BaseObject* op, const Matrix& mg);
    void SetPen(const Vector& colour, Int32 flags = 0);
    void DrawHandle(const Vector& position, DRAWHANDLE type, Int32 flags);
    void DrawLine(const Vector& a, const Vector& b, Int32 flags);
    Matrix GetDrawMatrix() const { return _drawMatrix; }
    Vector GetPen() const { return _pen; }

    // Host side: the pass being drawn (stamped on each record), the records and their reset.
    void SetDrawPass(DRAWPASS pass) { _pass = pass; }
    DRAWPASS GetDrawPass() const { return _pass; }
    const std::vector<DrawRecord>& GetDrawRecords() const { return _records; }
    // Forgets the records and returns to the identity matrix and the white pen.
    void ClearDrawRecords();

protected:
    BaseDraw();
    C4DAtom* AllocEmpty() const override;

private:
    void Record(DrawRecord record);

    std::vector<DrawRecord> _records;
    DRAWPASS _pass = DRAWPASS::OBJECT;
    Matrix _drawMatrix;
    Vector _pen{1.0, 1.0, 1.0};
};

// What the host hands an object's Draw besides the view: the object being drawn and its global
// matrix.
class SDK_API BaseDrawHelp
{
public:
    BaseDrawHelp(BaseDraw* bd, BaseObject* op);
    BaseDraw* GetBaseDraw() const { return _bd; }
    BaseObject* GetObject() const { return _op; }
    // The drawn object's global matrix when the helper was made; the identity without an object.
    Matrix GetMg() const { return _mg; }

private:
    BaseDraw* _bd;
    BaseObject* _op;
    Matrix _mg;
};

// Asks op to draw itself into bd in one pass, as the host's viewport does: the object's plug-in
// Draw for objects with plug-in data, DRAWRESULT::SKIP for the others (and for null arguments).
// The view's pass is set to pass first.
SDK_API DRAWRESULT DrawObject(BaseObject* op, DRAWPASS pass, BaseDraw* bd);
