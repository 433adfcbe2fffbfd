// The host's viewport: objects draw themselves into a view (BaseDraw), which records the calls;
// here the records become handles and lines in global space, which the picture draws on top.
#pragma once

#include "sdk/document.h"
#include "sdk/view.h"

#include <cairo.h>

#include <functional>
#include <vector>

namespace host
{

// A handle as the picture shows it: a filled square of the pen's colour at a global position.
struct ViewportHandle
{
    Vector position;
    Vector colour;
    DRAWHANDLE type = DRAWHANDLE::SMALL;
    Int32 flags = 0;
    DRAWPASS pass = DRAWPASS::HANDLES;
};

// A line between two global positions, in the pen's colour.
struct ViewportLine
{
    Vector a;
    Vector b;
    Vector colour;
    Int32 flags = 0;
    DRAWPASS pass = DRAWPASS::HANDLES;
};

struct ViewportDrawing
{
    std::vector<ViewportHandle> handles;
    std::vector<ViewportLine> lines;
    bool IsEmpty() const { return handles.empty() && lines.empty(); }
};

// Interprets recorded drawing calls in order: a position goes through the drawing matrix in force
// when it was drawn and takes the pen colour in force (identity and white before the first
// setting).
ViewportDrawing InterpretDrawRecords(const std::vector<DrawRecord>& records);

// Draws every object of doc's object tree (caches excluded) in the handles pass, in tree order
// with parents first, into the document's active view, or a view of the host's own when it has
// none, and returns what was drawn. The view's records are emptied before and after.
ViewportDrawing DrawViewport(BaseDocument* doc);

// Side of a handle's square in pixels.
double HandleSizePixels(DRAWHANDLE type);

// Draws the lines, then the handles (each a square with a thin dark border, so that light pens
// show on white) with cr. toScreen maps a global position to the picture (false: not shown);
// addSegment adds a global segment to cr's path, cut to what the camera sees.
void DrawViewportItems(cairo_t* cr, const ViewportDrawing& drawing,
                       const std::function<bool(const Vector&, double&, double&)>& toScreen,
                       const std::function<void(const Vector&, const Vector&)>& addSegment);

} // namespace host
