// The generator's pictures: the object icon of each Mode, the eyeball icons of the Objects list
// and the three picture buttons. All files lie in the plug-in's res/Icons folder.
#pragma once

#include "Wireloom/WireloomParameters.h"

#include "sdk/sdk.h"

namespace wireloom
{

// Icon ids registered with the host's icon registry.
constexpr Int32 ICON_MODE_EDGE = 1057868;
constexpr Int32 ICON_MODE_POLYGON = 1057869;
constexpr Int32 ICON_MODE_OUTLINE = 1057870;
constexpr Int32 ICON_EYEBALL = 1057900;
constexpr Int32 ICON_EYEBALL_OFF = 1057901;

// Flag bits of an Objects-list entry: the entry is a source; its object is shown (eyeball).
constexpr Int32 SOURCE_ENTRY_USE = 1;
constexpr Int32 SOURCE_ENTRY_EYEBALL = 2;

struct ModeIcon
{
    Int32 mode;
    Int32 iconId;
    const char* file;
};

inline constexpr ModeIcon kModeIcons[] = {
    {MODE_EDGE, ICON_MODE_EDGE, "Strandcast_Edge_Icon64x.png"},
    {MODE_POLYGON, ICON_MODE_POLYGON, "Strandcast_Polygon_Icon64x.png"},
    {MODE_OUTLINE, ICON_MODE_OUTLINE, "Strandcast_Outline_Icon64x.png"},
};

// The icon of a Mode value; null for a value that is no Mode.
inline const ModeIcon* FindModeIcon(Int32 mode)
{
    for (const ModeIcon& icon : kModeIcons)
        if (icon.mode == mode)
            return &icon;
    return nullptr;
}

struct PictureButton
{
    Int32 parameter;
    const char* file;
    Bool halfSize; // shown at half the file's width and height (the file is drawn at double size)
};

inline constexpr PictureButton kPictureButtons[] = {
    {WIRELOOM_POINT_CAP_WARNING_ICON, "ExceededPointCount.png", false},
    {WIRELOOM_SELF_REFERENCE_WARNING_ICON, "SelfReferenceDetected.png", true},
    {WIRELOOM_RANDOMIZE_SEED, "Randomize32.png", true},
};

// The picture button of a parameter id; null for any other parameter.
inline const PictureButton* FindPictureButton(Int32 parameter)
{
    for (const PictureButton& button : kPictureButtons)
        if (button.parameter == parameter)
            return &button;
    return nullptr;
}

} // namespace wireloom
