// Messages: the custom icon per Mode, the pictures of the picture buttons, the Objects-list
// eyeball sync, and the hand-over of button commands.
#include "Wireloom/Wireloom.h"
#include "Wireloom/commands/WireloomCommands.h"
#include "Wireloom/messages/WireloomIcons.h"

#include "sdk/entry.h"

namespace wireloom
{

namespace
{

Filename IconFolder()
{
    return GeGetPluginPath() + "res" + "Icons";
}

// Registers the eyeball icons and the current Mode's icon, and answers the request with the
// latter. Nothing is cached: the pictures are read again on every request.
void AnswerCustomIcon(PolygonOutlinePolyQyClass& generator, const BaseContainer& data,
                      GetCustomIconData& request)
{
    const Filename folder = IconFolder();
    // The registration of the last build's Mode goes first, so that a Mode changed since then
    // leaves no stale icon behind.
    UnregisterIcon(generator.modeIconId);
    const ModeIcon* icon = FindModeIcon(data.GetInt32(WIRELOOM_MODE));

    RegisterIcon(ICON_EYEBALL, folder + "Eyeball_Icon32x.png", 0, 0, -1, -1, ICONFLAG::NONE);
    RegisterIcon(ICON_EYEBALL_OFF, folder + "EyeballOff_Icon32x.png", 0, 0, -1, -1, ICONFLAG::NONE);

    BaseBitmap* bitmap = BaseBitmap::Alloc();
    if (bitmap)
    {
        // Without a Mode icon the folder itself is read, which loads nothing.
        bitmap->Init(icon ? folder + icon->file : folder);
        if (icon)
        {
            RegisterIcon(icon->iconId, bitmap, 0, 0, bitmap->GetBw(), bitmap->GetBh(), ICONFLAG::COPY);
            GetIcon(icon->iconId, request.dat);
        }
    }
    request.filled = true;
    BaseBitmap::Free(bitmap);
}

// Hands the host the picture of a picture button, drawn at the size the button shows.
void AnswerBitmap(DescriptionGetBitmap& request)
{
    const PictureButton* button = FindPictureButton(request.id[0].id);
    if (!button)
        return;
    BaseBitmap* loaded = BaseBitmap::Alloc();
    if (!loaded)
        return;
    loaded->Init(IconFolder() + button->file);
    const Int32 divisor = button->halfSize ? 2 : 1;
    if (BaseBitmap* shown = BaseBitmap::Alloc())
    {
        shown->Init(loaded->GetBw() / divisor, loaded->GetBh() / divisor, 24);
        loaded->ScaleIt(shown, 256, true, true);
        request.SetBitmap(shown);
    }
    BaseBitmap::Free(loaded);
}

void SetVisibility(BaseList2D* node, MODE mode)
{
    // Only objects have visibility; other listed nodes are left alone.
    auto* object = dynamic_cast<BaseObject*>(node);
    if (!object)
        return;
    object->SetRenderMode(mode);
    object->SetEditorMode(mode);
}

// Mirrors the eyeball column of the Objects list onto the listed objects' visibility. Only a
// change of an entry's eyeball since the last sync acts; a list whose length changed is only
// recorded.
void SyncObjectsList(PolygonOutlinePolyQyClass& generator, const InExcludeData& list, BaseDocument* doc)
{
    BaseArray<Int32>& stored = generator.objectListFlags;
    const Int32 count = list.GetObjectCount();
    if (stored.GetCount() != count)
    {
        if (!stored.Resize(count))
        {
            stored.Reset();
            return;
        }
        for (Int32 i = 0; i < count; ++i)
            stored[i] = list.GetFlags(i);
    }
    for (Int32 i = 0; i < count; ++i)
    {
        const Int32 flags = list.GetFlags(i);
        const Int32 old = stored[i];
        if (flags == old)
            continue;
        const Bool shown = (flags & SOURCE_ENTRY_EYEBALL) != 0;
        const Bool wasShown = (old & SOURCE_ENTRY_EYEBALL) != 0;
        if (shown && !wasShown)
            SetVisibility(list.ObjectFromIndex(doc, i), MODE_UNDEF);
        else if (wasShown && !shown)
            SetVisibility(list.ObjectFromIndex(doc, i), MODE_OFF);
        stored[i] = flags;
    }
}

} // namespace

Bool PolygonOutlinePolyQyClass::Message(GeListNode* node, Int32 type, void* data)
{
    auto* list = dynamic_cast<BaseList2D*>(node);
    BaseContainer* container = list ? list->GetDataInstance() : nullptr;
    if (!container)
        return ObjectData::Message(node, type, data);
    BaseDocument* doc = node->GetDocument();

    switch (type)
    {
    case MSG_GETCUSTOMICON:
        if (!data)
            return true;
        AnswerCustomIcon(*this, *container, *static_cast<GetCustomIconData*>(data));
        break;

    case MSG_DESCRIPTION_COMMAND:
    {
        // No command acts without a document.
        auto* op = dynamic_cast<BaseObject*>(node);
        if (data && doc && op)
            RunButtonCommand(*this, op, container, doc, static_cast<DescriptionCommand*>(data)->id[0].id);
        break;
    }

    case MSG_DESCRIPTION_GETBITMAP:
        if (data)
            AnswerBitmap(*static_cast<DescriptionGetBitmap*>(data));
        break;

    case MSG_DESCRIPTION_PARAMETER_CHANGED:
    {
        if (!data)
            return true;
        const DescID* id = static_cast<DescriptionParameterChanged*>(data)->id;
        if (!id || (*id)[0].id != WIRELOOM_SOURCE_OBJECTS)
            break;
        if (!doc)
            return true;
        // A copy of the value, so that the list read is the one the host stored.
        const GeData value = container->GetData(WIRELOOM_SOURCE_OBJECTS);
        if (auto* objects =
                static_cast<InExcludeData*>(value.GetCustomDataType(CUSTOMDATATYPE_INEXCLUDE_LIST)))
            SyncObjectsList(*this, *objects, doc);
        break;
    }

    default:
        break;
    }
    return ObjectData::Message(node, type, data);
}

} // namespace wireloom
