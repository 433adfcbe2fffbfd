// The host's viewport: objects draw themselves into a view (BaseDraw), which records the calls;
// here the records become handles and lines in global space, which the picture draws on top.
#pragma once

#include "sdk/document.h"
#include "sdk/view.h"

#include <cairo.h>

#include <cstdint>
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

// Draws a handle with cr: a square of side size pixels centred on (x, y), filled with colour (0..1
// a channel) and with a thin dark border, so that light pens show on white.
void DrawHandleSquare(cairo_t* cr, double x, double y, double size, const Vector& colour);

// Draws the lines, then the handles when asked (DrawHandleSquare) with cr. toScreen maps a global
// position to the picture (false: not shown); addSegment adds a global segment to cr's path, cut
// to what the camera sees.
void DrawViewportItems(cairo_t* cr, const ViewportDrawing& drawing, bool handles,
                       const std::function<bool(const Vector&, double&, double&)>& toScreen,
                       const std::function<void(const Vector&, const Vector&)>& addSegment);

// Handles drawn into pixels, for more of them than a picture keeps as vectors. A handle's position
// is taken to an eighth of a pixel, and the handle is laid over what was drawn before from a
// stamp that cairo draws once per look (size, colour to 8 bits a channel, and that eighth), so
// that it looks as cairo draws it there. A handle whose pixel's last handle had the same look
// (drawn at the same place) is not drawn again, so that a pile of handles at one place costs one.
class HandleRaster
{
public:
    HandleRaster(Int32 width, Int32 height);

    // Draws a handle at pixel position (x, y) (finite, within a few picture sizes of the frame).
    // std::bad_alloc when memory runs out, also in cairo; CairoFailure for another fault of it.
    void Add(double x, double y, DRAWHANDLE type, const Vector& colour);
    // The handles drawn so far, not counting those skipped.
    Int64 Drawn() const { return _drawn; }
    Int32 Width() const { return _width; }
    Int32 Height() const { return _height; }
    // Premultiplied ARGB words (cairo's ARGB32), in rows of Width(); transparent where no handle
    // lies.
    const std::vector<std::uint32_t>& Pixels() const { return _pixels; }

private:
    struct Stamp
    {
        std::uint64_t look = 0; // 0: none yet
        Int32 side = 0;
        std::vector<std::uint32_t> pixels; // side x side, premultiplied ARGB
    };
    const Stamp& StampOf(std::uint64_t look, Int32 size, const Vector& colour);

    Int32 _width;
    Int32 _height;
    std::vector<std::uint32_t> _pixels;
    std::vector<std::uint64_t> _lastLook; // per pixel, of the last handle whose middle lies in it; 0: none
    std::vector<Stamp> _stamps;           // recent looks, by a hash of the look
    Int64 _drawn = 0;
};

} // namespace host
