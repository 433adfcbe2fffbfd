// The button commands: dispatch, the point cap override, the facing-angle presets, the link
// clears and the web pages. Each button's changes form one undo step.
#include "Wireloom/commands/WireloomCommands.h"
#include "Wireloom/messages/WireloomIcons.h"

#include <limits>

namespace wireloom
{

namespace
{

// Facing limits of a preset: Min/Max in Min/Max mode, Angle and Range in Range mode (radians).
struct AnglePreset
{
    // The button id that RunButtonCommand compares against; the first preset with a matching id is
    // applied and ends the dispatch.
    Int32 command;
    Float min;
    Float max;
    Float center;
    Float range;
};

// Radian steps of the presets: kHalf is twice kQuarter and kFull is twice kHalf.
constexpr Float kQuarter = 0.7853981633974483;
constexpr Float kHalf = 1.5707963267948966;
constexpr Float kFull = 3.141592653589793;

// Each row's Center ± Range equals its Min..Max, so either Angle Mode gives the same window. For
// example, Back has Center 2.356 = kHalf + kQuarter, and 2.356 ± kQuarter gives kHalf..kFull.
// Outline's bounds lie 0.0873, its Range, either side of kHalf.
inline constexpr AnglePreset kAnglePresets[] = {
    {WIRELOOM_PRESET_ALL, 0.0, kFull, kHalf, kHalf},
    {WIRELOOM_PRESET_FRONT, 0.0, kHalf, kQuarter, kQuarter},
    {WIRELOOM_PRESET_BACK, kHalf, kFull, 2.356194490192345, kQuarter},
    {WIRELOOM_PRESET_OUTLINE, 1.4835298641951802, 1.6580627893946132, kHalf, 0.08726646259971647},
};

// Writes only the two fields of the current Angle Mode and leaves the other pair as it was; any
// other mode returns with nothing changed. Each write has its own undo entry, and both fall in one
// group, so one undo restores both.
void ApplyAnglePreset(const AnglePreset& preset, BaseObject* op, BaseContainer& data, BaseDocument* doc)
{
    // Opened before the mode check, so on the early return the group closes empty.
    UndoGroup group(doc);
    const Int32 mode = data.GetInt32(WIRELOOM_ANGLE_MODE);
    if (mode != ANGLE_MIN_MAX && mode != ANGLE_RANGE)
        return;
    const Bool range = mode == ANGLE_RANGE;
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    data.SetFloat(range ? WIRELOOM_ANGLE_CENTER : WIRELOOM_ANGLE_MIN, range ? preset.center : preset.min);
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    data.SetFloat(range ? WIRELOOM_ANGLE_RANGE : WIRELOOM_ANGLE_MAX, range ? preset.range : preset.max);
}

// Raises the Point Cap to what the last build needed: a build counts an element against a quarter
// of the cap (half in Edge mode). 64-bit arithmetic, so that a large need gives the largest cap
// rather than a wrapped one.
void OverridePointCap(BaseObject* op, BaseContainer& data, BaseDocument* doc)
{
    const Int32 mode = data.GetInt32(WIRELOOM_MODE);
    UndoGroup group(doc);
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    const Int64 required = data.GetInt32(WIRELOOM_POINTS_REQUIRED);
    // Example: 1,000 points needed gives a cap of 2,000 in Edge mode and 4,000 otherwise.
    // 600,000,000 needed outside Edge mode gives 2,400,000,000, which is clamped to 2,147,483,647.
    const Int64 cap = required * (mode == MODE_EDGE ? 2 : 4);
    const Int64 low = std::numeric_limits<Int32>::min();
    const Int64 high = std::numeric_limits<Int32>::max();
    data.SetInt32(WIRELOOM_POINT_CAP, Int32(cap < low ? low : (cap > high ? high : cap)));
}

void ClearLink(Int32 id, BaseObject* op, BaseContainer& data, BaseDocument* doc)
{
    UndoGroup group(doc);
    // The undo is recorded before the link is emptied, so undo brings the old link back.
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    data.SetLink(id, nullptr);
}

Bool IsSourceEntry(const InExcludeData& list, Int32 index)
{
    return (list.GetFlags(index) & SOURCE_ENTRY_USE) != 0;
}

} // namespace

BaseArray<BaseObject*> ListedSources(BaseObject* op, const BaseContainer& data, BaseDocument* doc,
                                     Bool nullsByFirstChild)
{
    BaseArray<BaseObject*> sources;
    const auto* list = static_cast<const InExcludeData*>(
        data.GetCustomDataType(WIRELOOM_SOURCE_OBJECTS, CUSTOMDATATYPE_INEXCLUDE_LIST));
    if (!list)
        return sources;
    for (Int32 i = 0; i < list->GetObjectCount(); ++i)
    {
        auto* object = dynamic_cast<BaseObject*>(list->ObjectFromIndex(doc, i));
        // The generator is skipped, so it is never its own source.
        if (!object || object == op)
            continue;
        // In this mode a null is never a source itself: only its first child is considered, and
        // the child's own entry flags decide, not the null's. A null without children adds
        // nothing.
        if (nullsByFirstChild && object->IsInstanceOf(Onull))
        {
            BaseObject* child = object->GetDown();
            if (child && IsObjectEnabled(child) && child != op &&
                IsSourceEntry(*list, list->GetObjectIndex(doc, child)))
                sources.Append(child);
        }
        else if (IsObjectEnabled(object) && IsSourceEntry(*list, i))
            sources.Append(object);
    }
    return sources;
}

Bool RunButtonCommand(PolygonOutlinePolyQyClass&, BaseObject* op, BaseContainer* data, BaseDocument* doc,
                      Int32 command)
{
    // A missing object, container or document turns every button into a no-op answered with false.
    if (!op || !data || !doc)
        return false;
    // Selection and scene commands are tried first, then the presets, then the switch; the first
    // one that claims the id wins.
    if (RunSelectionCommand(op, *data, doc, command) || RunSceneCommand(op, *data, doc, command))
        return true;
    for (const AnglePreset& preset : kAnglePresets)
    {
        if (preset.command == command)
        {
            ApplyAnglePreset(preset, op, *data, doc);
            return true;
        }
    }
    switch (command)
    {
    case WIRELOOM_OVERRIDE_POINT_CAP:
        OverridePointCap(op, *data, doc);
        return true;
    // The web-page buttons change nothing in the document and open no undo group.
    case WIRELOOM_HELP:
        GeOpenHTML(WIRELOOM_HELP_ADDRESS);
        return true;
    case WIRELOOM_EXAMPLES:
        GeOpenHTML(WIRELOOM_EXAMPLES_ADDRESS);
        return true;
    // Both camera clear buttons empty the same link.
    case WIRELOOM_CLEAR_CAMERA_A:
    case WIRELOOM_CLEAR_CAMERA_B:
        ClearLink(WIRELOOM_CAMERA_LINK, op, *data, doc);
        return true;
    case WIRELOOM_CLEAR_PRIMARY_AXIS:
        ClearLink(WIRELOOM_PRIMARY_AXIS_LINK, op, *data, doc);
        return true;
    case WIRELOOM_CLEAR_SECONDARY_AXIS:
        ClearLink(WIRELOOM_SECONDARY_AXIS_LINK, op, *data, doc);
        return true;
    default:
        return false;
    }
}

} // namespace wireloom
