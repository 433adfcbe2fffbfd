// Documents: the object list, time, the document settings, views, the evaluation pass and the undo.
#pragma once

#include "sdk/basetime.h"
#include "sdk/object.h"
#include "sdk/undo.h"
#include "sdk/view.h"

class BaseThread;

// Settings containers of a document.
enum class DOCUMENTSETTINGS : Int32
{
    GENERAL = 0,
    MODELING = 1,
    DOCUMENT = 2,
};

// Frame rate (Int32) in the general settings.
constexpr Int32 DOCUMENT_FPS = 1001;

enum class BUILDFLAGS : Int32
{
    NONE = 0,
};

class SDK_API BaseDocument final : public BaseList2D
{
public:
    // A new empty document at time 0 with 30 frames per second and no view; null when memory runs
    // out.
    static BaseDocument* Alloc();
    ~BaseDocument() override;

    BaseDocument* GetDocument() const override { return const_cast<BaseDocument*>(this); }

    BaseObject* GetFirstObject() const { return static_cast<BaseObject*>(_objects.GetDown()); }
    // Inserts op under parent (first child), or at top level after pred (first when pred is null).
    void InsertObject(BaseObject* op, BaseObject* parent, BaseObject* pred = nullptr);
    // The first object with that name, depth-first; null when none.
    BaseObject* SearchObject(const String& name) const;

    // Undo (see undo.h). StartUndo opens a group (nested calls join it), AddUndo records node in
    // the open group (false outside a group, for null or an unknown type), EndUndo closes it.
    Bool StartUndo();
    Bool AddUndo(UNDOTYPE type, BaseList2D* node);
    Bool EndUndo();
    // Takes back the newest closed group; false when there is none or a group is open.
    Bool DoUndo();
    // Forgets every group, freeing what the undo owns.
    void FlushUndoBuffer();
    // Closed groups that DoUndo can take back (empty groups count).
    Int32 GetUndoGroupCount() const { return _undo.GetGroupCount(); }
    // Read-only view of the recorded groups, for inspection.
    const UndoBuffer& GetUndoBuffer() const { return _undo; }
    // Time as numerator / denominator seconds.
    BaseTime GetTime() const { return _time; }
    void SetTime(const BaseTime& time) { _time = time; }

    // The general settings are the document's own container: GetData(GENERAL) is a copy of it
    // (holding the frame rate under DOCUMENT_FPS), SetData(GENERAL, bc) replaces it, so an empty
    // container is possible. Other settings types read as an empty container and cannot be set.
    using BaseList2D::GetData;
    using BaseList2D::SetData;
    BaseContainer GetData(DOCUMENTSETTINGS type) const;
    void SetData(DOCUMENTSETTINGS type, const BaseContainer& bc);
    // The frame rate of the general settings; 0 when it is absent.
    Int32 GetFps() const;
    void SetFps(Int32 fps);

    // The active view, or null when the document has none.
    BaseDraw* GetActiveBaseDraw() const { return _activeView; }
    // Takes bd (owned by the document from then on) and makes it the active view; null is ignored.
    void InsertBaseDraw(BaseDraw* bd);
    // Makes one of the document's views active, or none with null; false for a view the document
    // does not own.
    Bool SetActiveBaseDraw(BaseDraw* bd);
    // Frees every view; the document then has no active view.
    void FreeBaseDraws();

    // Scene hooks: nodes the document owns beside its objects (the particle system). FindSceneHook
    // gives the hook of type id, or null; InsertSceneHook takes hook over (null, or a second hook
    // of a type already present, is refused with false).
    BaseList2D* FindSceneHook(Int32 id) const;
    Bool InsertSceneHook(BaseList2D* hook);

    // The evaluation pass. With caches true it walks every object of the document bottom-up
    // (children before their parent) without recursion, and for each enabled generator calls
    // CheckDirty, then GetVirtualObjects with a HierarchyHelp, and for spline generators
    // GetContour when its DATA count changed since the last call (or it was never called). The
    // result becomes the generator's cache (the same pointer keeps it; a new one replaces and frees
    // the old and raises CACHE; a spline generator that returns null gets its contour itself as its
    // cache, which is then also its real spline).
    // Generators inside a new cache are evaluated in turn. Then enabled deformers below a polygon
    // object (or a generator whose cache is one) deform a copy of it into its deform cache, rebuilt
    // when the object, its cache or a deformer changed. A disabled generator loses its caches.
    // Objects touched in an earlier pass are shown again unless a generator touches them again.
    // bt, animation, expressions and flags are accepted for the host's signature; always true.
    Bool ExecutePasses(BaseThread* bt = nullptr, Bool animation = true, Bool expressions = true,
                       Bool caches = true, BUILDFLAGS flags = BUILDFLAGS::NONE);

protected:
    BaseDocument();
    C4DAtom* AllocEmpty() const override { return nullptr; }

private:
    GeListHead _objects{this, nullptr};
    GeListHead _hooks{this, nullptr};
    // Destroyed before the objects: what it owns is detached from them.
    UndoBuffer _undo;
    BaseTime _time;
    BaseArray<BaseDraw*> _views;
    BaseDraw* _activeView = nullptr;
};

// The stand-in's own, for the host program: whether the host core's record of failed allocations
// (GetAllocationFailureCount) grew while ExecutePasses last evaluated op (a generator's
// GetVirtualObjects and GetContour, a deformer's ModifyObject), or that evaluation never finished
// (an exception left it). Its result may then be short of what it should hold. False for null and
// for an object never evaluated.
SDK_API Bool RanOutOfMemoryInEvaluation(const BaseObject* op);
