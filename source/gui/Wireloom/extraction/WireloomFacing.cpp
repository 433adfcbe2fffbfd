// Facing windows and viewpoints.
#include "Wireloom/extraction/WireloomFacing.h"

#include "Wireloom/WireloomParameters.h"

#include <cmath>

namespace wireloom
{

// from and to stay 0, so Outside never uses a second window. Example: (30, 10) gives [10, 30].
FacingWindow MinMaxWindow(Float a, Float b)
{
    FacingWindow window;
    window.low = a < b ? a : b;
    window.high = a < b ? b : a;
    return window;
}

// Examples: 400 gives 40, 360 gives 180 (not 0), -30 gives 150, -180 gives 0.
Float WrapRangeCentre(Float centre)
{
    if (!std::isfinite(centre))
        return centre;
    // fmod is exact, so this equals repeated steps of 180 wherever those steps are exact.
    if (centre > 180.0)
    {
        const Float r = std::fmod(centre, 180.0);
        return r == 0.0 ? 180.0 : r;
    }
    if (centre < 0.0)
    {
        const Float r = std::fmod(centre, 180.0);
        return r < 0.0 ? r + 180.0 : 0.0;
    }
    return centre;
}

FacingWindow RangeWindow(Float centre, Float half)
{
    FacingWindow window;
    const Float c = WrapRangeCentre(centre);
    if (!std::isfinite(c))
    {
        window.high = 180.0;
        return window;
    }
    window.low = c - half;
    window.high = c + half;
    if (window.low >= 0.0 && window.high <= 180.0)
        return window;
    if (window.low < 0.0)
    {
        // When the window spills over both ends, it covers all of 0..180 and needs no second
        // window.
        if (window.high > 180.0)
        {
            window.low = 0.0;
            window.high = 180.0;
            return window;
        }
        // Example: centre 10, half 20 gives -10..30, so the main window is [0, 30] and the second
        // is [170, 180].
        window.from = 180.0 - std::fabs(window.low);
        window.to = 180.0;
        window.low = 0.0;
        return window;
    }
    // Example: centre 170, half 20 gives 150..210, so the main window is [150, 180] and the second
    // is [0, 30].
    window.from = 0.0;
    window.to = window.high - 180.0;
    window.high = 180.0;
    return window;
}

Bool RangeCentre(BaseDocument* doc, Float rate, Float angle, Float* centre)
{
    if (!doc || !centre)
        return false;
    const BaseContainer settings = doc->GetData(DOCUMENTSETTINGS::GENERAL);
    if (settings == BaseContainer())
        return false;
    const Float t = doc->GetTime().Get();
    const Float frameRate = Float(settings.GetInt32(DOCUMENT_FPS));
    const Float fps = Float(doc->GetFps());
    *centre = frameRate * t / fps * (rate * DEGREES_PER_RADIAN) + angle * DEGREES_PER_RADIAN;
    return true;
}

Bool ResolveViewpoint(ViewpointSource source, const BaseContainer& data, BaseDocument* doc, Vector* point)
{
    if (!point)
        return false;
    // The origin needs neither a document nor a link.
    if (source == ViewpointSource::ORIGIN)
    {
        *point = Vector();
        return true;
    }
    // A link that is missing or is not an object falls through to the active view, as VIEW always
    // does.
    if (source == ViewpointSource::LINK_OR_VIEW)
    {
        if (auto* linked = dynamic_cast<BaseObject*>(data.GetLink(WIRELOOM_CAMERA_LINK, doc)))
        {
            *point = linked->GetMg().off;
            return true;
        }
    }
    const BaseDraw* view = doc ? doc->GetActiveBaseDraw() : nullptr;
    if (!view)
        return false;
    *point = view->GetMg().off;
    return true;
}

} // namespace wireloom
