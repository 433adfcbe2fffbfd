// Commands that add objects and tags to the scene: the facing camera (Lock View, camera Create),
// the two axis nulls and Hide Sources.
#include "Wireloom/commands/WireloomCommands.h"

namespace wireloom
{

namespace
{

// Moves object to the active view's camera; without a view it stays where it is.
void PlaceAtView(BaseObject* object, BaseDocument* doc)
{
    if (BaseDraw* view = doc->GetActiveBaseDraw())
        object->SetMg(view->GetMg());
}

// Gives a new camera its name, settings and colour, puts it under the generator at the view and
// links it. It is placed after the insertion, so that a generator away from the origin does not
// carry it off the view.
void InsertLinkedCamera(BaseObject* camera, BaseObject* op, BaseContainer& data, BaseDocument* doc)
{
    camera->SetName(WIRELOOM_CAMERA_NAME);
    camera->GetDataInstance()->SetInt32(CAMERAOBJECT_PROJECTION, BASEDRAW_PROJECTION_PERSPECTIVE);
    const ObjectColorProperties colour{ID_BASEOBJECT_USECOLOR_ALWAYS, CAMERA_COLOUR, false};
    camera->SetColorProperties(&colour);
    doc->AddUndo(UNDOTYPE_NEWOBJ, camera);
    doc->InsertObject(camera, op, nullptr);
    PlaceAtView(camera, doc);
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    data.SetLink(WIRELOOM_CAMERA_LINK, camera);
}

// A new camera at the view, linked, and the facing angle taken from it.
void LockView(BaseObject* op, BaseContainer& data, BaseDocument* doc)
{
    UndoGroup group(doc);
    BaseObject* camera = BaseObject::Alloc(Ocamera);
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    data.SetInt32(WIRELOOM_FACING_SOURCE, FACING_CAMERA);
    if (camera)
        InsertLinkedCamera(camera, op, data, doc);
}

// Moves the linked camera to the view when it belongs to the generator; any other camera is left
// where it is and a new one is made.
void CreateCamera(BaseObject* op, BaseContainer& data, BaseDocument* doc)
{
    if (auto* linked = dynamic_cast<BaseObject*>(data.GetLink(WIRELOOM_CAMERA_LINK, doc)))
    {
        BaseArray<BaseObject*> below;
        CollectHierarchy(op->GetDown(), below, op);
        for (BaseObject* object : below)
        {
            if (object != linked)
                continue;
            UndoGroup group(doc);
            doc->AddUndo(UNDOTYPE_CHANGE, linked);
            PlaceAtView(linked, doc);
            return;
        }
    }
    UndoGroup group(doc);
    if (BaseObject* camera = BaseObject::Alloc(Ocamera))
        InsertLinkedCamera(camera, op, data, doc);
}

void CreateAxis(Bool primary, BaseObject* op, BaseContainer& data, BaseDocument* doc)
{
    BaseObject* axis = BaseObject::Alloc(Onull);
    if (!axis)
        return;
    UndoGroup group(doc);
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    // Unfolded, so that the new null shows in the object manager.
    op->ChangeNBit(NBIT::OM1_FOLD, NBITCONTROL::SET);
    doc->AddUndo(UNDOTYPE_NEWOBJ, axis);
    axis->InsertUnder(op);
    SetRelRot(axis, Vector(0.0, -1.5707963267948966, 0.0));
    axis->SetName(primary ? PRIMARY_AXIS_NAME : SECONDARY_AXIS_NAME);
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    data.SetLink(primary ? WIRELOOM_PRIMARY_AXIS_LINK : WIRELOOM_SECONDARY_AXIS_LINK, axis);
    BaseContainer& settings = *axis->GetDataInstance();
    settings.SetInt32(NULLOBJECT_DISPLAY, NULLOBJECT_DISPLAY_ARROW);
    settings.SetFloat(NULLOBJECT_RADIUS, 10.0);
    settings.SetFloat(NULLOBJECT_ASPECTRATIO, 2.0);
    settings.SetInt32(NULLOBJECT_ORIENTATION, NULLOBJECT_ORIENTATION_XZ);
    const ObjectColorProperties colour{ID_BASEOBJECT_USECOLOR_ALWAYS, AXIS_COLOUR, false};
    axis->SetColorProperties(&colour);
}

// Two tags on every source of the Objects list that keep it out of renders and draw it as a box.
// Existing tags are not looked for: every press adds two more.
void HideSources(BaseObject* op, BaseContainer& data, BaseDocument* doc)
{
    UndoGroup group(doc);
    if (data.GetInt32(WIRELOOM_SOURCE_MODE) != SOURCE_GEO_OBJECTS)
        return;
    for (BaseObject* source : ListedSources(op, data, doc, false))
    {
        BaseTag* render = BaseTag::Alloc(HIDE_SOURCES_TAG_RENDER);
        if (!render)
            continue;
        BaseTag* display = BaseTag::Alloc(HIDE_SOURCES_TAG_DISPLAY);
        if (!display)
        {
            BaseTag::Free(render);
            continue;
        }
        BaseContainer& renderSettings = *render->GetDataInstance();
        for (const Int32 id : {RENDERTAG_CAST_SHADOWS, RENDERTAG_RECEIVE_SHADOWS, RENDERTAG_SEEN_BY_CAMERA,
                               RENDERTAG_SEEN_BY_RAYS, RENDERTAG_SEEN_BY_GI, RENDERTAG_SEEN_BY_AO})
            renderSettings.SetBool(id, false);
        display->GetDataInstance()->SetBool(DISPLAYTAG_USE_SHADING, true);
        display->GetDataInstance()->SetInt32(DISPLAYTAG_SHADING, DISPLAYTAG_SHADING_BOX);
        doc->AddUndo(UNDOTYPE_CHANGE, source);
        doc->AddUndo(UNDOTYPE_NEWOBJ, render);
        doc->AddUndo(UNDOTYPE_NEWOBJ, display);
        source->InsertTag(render, nullptr);
        source->InsertTag(display, nullptr);
    }
}

} // namespace

Bool RunSceneCommand(BaseObject* op, BaseContainer& data, BaseDocument* doc, Int32 command)
{
    switch (command)
    {
    case WIRELOOM_LOCK_VIEW:
        LockView(op, data, doc);
        return true;
    case WIRELOOM_CAMERA_CREATE:
        CreateCamera(op, data, doc);
        return true;
    case WIRELOOM_CREATE_PRIMARY_AXIS:
    case WIRELOOM_CREATE_SECONDARY_AXIS:
        CreateAxis(command == WIRELOOM_CREATE_PRIMARY_AXIS, op, data, doc);
        return true;
    case WIRELOOM_HIDE_SOURCES:
        HideSources(op, data, doc);
        return true;
    default:
        return false;
    }
}

} // namespace wireloom
