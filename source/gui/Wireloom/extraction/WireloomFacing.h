// Facing windows and viewpoints, shared by the facing and visibility tests of the Polygon and
// Outline extraction and of the Edge pipeline.
#pragma once

#include "sdk/sdk.h"

namespace wireloom
{

// Radians to degrees, the factor every angle parameter is converted with.
constexpr Float DEGREES_PER_RADIAN = 57.29577951308232;

// The angles (degrees) at which a face counts as facing: the main window [low, high] and a second
// window [from, to] that counts only when from >= 0 and to > 0 ([0, 0] when there is none).
struct FacingWindow
{
    Float low = 0.0;
    Float high = 0.0;
    Float from = 0.0;
    Float to = 0.0;

    // True when angle lies outside both windows. An angle that is not a number is outside nothing,
    // so an element whose angle cannot be worked out keeps its mark.
    Bool Outside(Float angle) const
    {
        return (angle < low || angle > high) && !(from >= 0.0 && to > 0.0 && from <= angle && angle <= to);
    }
};

// [min(a, b), max(a, b)] without a second window (degrees).
FacingWindow MinMaxWindow(Float a, Float b);

// A Range centre (degrees) wrapped into 0..180: a positive centre ends in (0, 180], zero or below
// in [0, 180), moved by a whole multiple of 180 (computed by remainder, so huge centres do not
// stall). A centre that is not finite is returned as it is.
Float WrapRangeCentre(Float centre);

// The window centre +- half (degrees) after wrapping the centre, clipped to 0..180; the part cut
// off below 0 or above 180 becomes the second window at the other end. A centre that is not
// finite (a frame rate of 0) gives the whole window 0..180.
FacingWindow RangeWindow(Float centre, Float half);

// The unwrapped Range centre (degrees) of the document's current time: frame rate x time / fps x
// rate + angle, rate and angle in radians. False (centre untouched) for a null document or when
// the document settings are an empty container: then there is no Range window.
Bool RangeCentre(BaseDocument* doc, Float rate, Float angle, Float* centre);

// Where a facing or visibility test looks from.
enum class ViewpointSource : Int32
{
    VIEW,         // the active view's camera
    LINK_OR_VIEW, // the object linked in WIRELOOM_CAMERA_LINK, else the active view's camera
    ORIGIN,       // the global origin
};

// The global-space viewpoint of source into *point. False (point untouched) when the active view
// is needed and the document has none (or doc is null): the test is then skipped and the marks
// stay.
Bool ResolveViewpoint(ViewpointSource source, const BaseContainer& data, BaseDocument* doc, Vector* point);

} // namespace wireloom
