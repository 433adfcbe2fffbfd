/*
 * Collects the handles and lines that objects draw and paints them into a viewport picture.
 * DrawViewport runs each object's handle pass into a BaseDraw's records. InterpretDrawRecords
 * replays those records, applying the latest matrix and pen to each handle and line.
 * DrawViewportItems paints the result with cairo vector calls. HandleRaster paints handles into a
 * premultiplied ARGB pixel buffer instead, compositing small pre-rendered stamps that StampOf
 * renders with the same square-drawing code and caches by size, colour and sub-pixel position.
 */
#include "ViewportDraw.h"

#include "CairoObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host
{

namespace
{

double Channel(Float v)
{
    // NaN and infinities become 0; other values are clamped to 0..1.
    return std::isfinite(v) ? std::min(1.0, std::max(0.0, v)) : 0.0;
}

// A channel as cairo stores it in 8-bit pixels: through its 16-bit colour, the low byte cut off.
std::uint32_t Channel8(Float v)
{
    // 0.5 gives 32768 in 16 bits, and the high byte is 128.
    return std::uint32_t(Channel(v) * 65535.0 + 0.5) >> 8;
}

constexpr double kHandleBorderWidth = 0.75;
constexpr double kHandleBorderGrey = 0.25;
// Positions are snapped to 1/8 pixel, giving 64 sub-pixel positions, each with a stamp in every
// one of 16 rows.
constexpr Int32 kStepBits = 3;
constexpr Int32 kSteps = 1 << kStepBits;
constexpr std::size_t kPositions = std::size_t(kSteps) * kSteps;
constexpr std::size_t kStampLooks = 16;

// Premultiplied src over dst, rounded per channel as pixman does.
inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst)
{
    // inverse is the share of dst that shows through the source's alpha.
    const std::uint32_t inverse = 255u - (src >> 24);
    // Red and blue are scaled in one word, each in its own 16-bit lane, with 0x80 added for
    // rounding.
    std::uint32_t rb = (dst & 0x00ff00ffu) * inverse + 0x00800080u;
    // Adding x >> 8 before the shift divides by 255 with rounding rather than by 256.
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t ag = ((dst >> 8) & 0x00ff00ffu) * inverse + 0x00800080u;
    // Alpha and green are masked in place at their high byte positions instead of being shifted
    // back.
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    // For premultiplied pixels each channel of the sum stays within a byte.
    return src + (rb | ag);
}

} // namespace

ViewportDrawing InterpretDrawRecords(const std::vector<DrawRecord>& records)
{
    ViewportDrawing drawing;
    Matrix matrix;
    Vector pen(1.0, 1.0, 1.0);
    for (const DrawRecord& record : records)
    {
        switch (record.kind)
        {
        // A matrix or pen applies only to the records after it, so the order of records matters.
        case DrawRecord::Kind::MATRIX:
            matrix = record.matrix;
            break;
        case DrawRecord::Kind::PEN:
            pen = record.colour;
            break;
        case DrawRecord::Kind::HANDLE:
            drawing.handles.push_back(
                ViewportHandle{matrix * record.a, pen, record.handle, record.flags, record.pass});
            break;
        case DrawRecord::Kind::LINE:
            drawing.lines.push_back(
                ViewportLine{matrix * record.a, matrix * record.b, pen, record.flags, record.pass});
            break;
        }
    }
    return drawing;
}

ViewportDrawing DrawViewport(BaseDocument* doc)
{
    ViewportDrawing drawing;
    if (!doc)
        return drawing;
    BaseDraw* own = nullptr;
    // When the document has no active BaseDraw, one is allocated; own stays null when the
    // document's BaseDraw is used.
    BaseDraw* bd = doc->GetActiveBaseDraw();
    if (!bd)
        bd = own = BaseDraw::Alloc();
    if (!bd)
        return drawing;
    // Records of any earlier drawing are cleared so that only this pass is read.
    bd->ClearDrawRecords();
    for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext())
    {
        // Parents first, without recursion.
        BaseObject* op = top;
        // Depth-first, parent before children. For top with child A and A's sibling B, this draws
        // top, A and B, climbs back to top and stops; the outer loop takes top's own siblings.
        while (op)
        {
            DrawObject(op, DRAWPASS::HANDLES, bd);
            if (op->GetDown())
            {
                op = op->GetDown();
                continue;
            }
            while (op != top && !op->GetNext())
                op = op->GetUp();
            op = op == top ? nullptr : op->GetNext();
        }
    }
    drawing = InterpretDrawRecords(bd->GetDrawRecords());
    bd->ClearDrawRecords();
    BaseDraw::Free(own);
    return drawing;
}

double HandleSizePixels(DRAWHANDLE type)
{
    switch (type)
    {
    case DRAWHANDLE::MINI:
        return 3.0;
    case DRAWHANDLE::SMALL:
        return 5.0;
    case DRAWHANDLE::MIDDLE:
        return 7.0;
    case DRAWHANDLE::BIG:
        return 9.0;
    }
    // Reached for a value outside the four named sizes.
    return 5.0;
}

void DrawHandleSquare(cairo_t* cr, double x, double y, double size, const Vector& colour)
{
    cairo_set_line_width(cr, kHandleBorderWidth);
    cairo_rectangle(cr, x - 0.5 * size, y - 0.5 * size, size, size);
    cairo_set_source_rgb(cr, Channel(colour.x), Channel(colour.y), Channel(colour.z));
    // The preserved path is stroked again for the grey border.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, kHandleBorderGrey, kHandleBorderGrey, kHandleBorderGrey);
    cairo_stroke(cr);
}

void DrawViewportItems(cairo_t* cr, const ViewportDrawing& drawing, bool handles,
                       const std::function<bool(const Vector&, double&, double&)>& toScreen,
                       const std::function<void(const Vector&, const Vector&)>& addSegment)
{
    cairo_set_line_width(cr, 2.0);
    for (const ViewportLine& line : drawing.lines)
    {
        cairo_set_source_rgb(cr, Channel(line.colour.x), Channel(line.colour.y), Channel(line.colour.z));
        addSegment(line.a, line.b);
        // Each line is stroked on its own so that it keeps its colour.
        cairo_stroke(cr);
    }
    if (!handles)
        return;
    for (const ViewportHandle& handle : drawing.handles)
    {
        double x = 0.0, y = 0.0;
        // A handle that toScreen cannot place is skipped.
        if (toScreen(handle.position, x, y))
            DrawHandleSquare(cr, x, y, HandleSizePixels(handle.type), handle.colour);
    }
}

// A last look of 0 marks a pixel where no handle has been drawn.
HandleRaster::HandleRaster(Int32 width, Int32 height)
    : _width(width), _height(height), _pixels(std::size_t(width) * std::size_t(height), 0u),
      _lastLook(_pixels.size(), 0u), _stamps(kStampLooks * kPositions)
{
}

void HandleRaster::Add(double x, double y, DRAWHANDLE type, const Vector& colour)
{
    // The position in steps of 1/kSteps pixel: the pixel and the step within it.
    const double stepX = std::floor(kSteps * x + 0.5), stepY = std::floor(kSteps * y + 0.5);
    const Int32 size = Int32(HandleSizePixels(type));
    const Int32 reach = size / 2 + 1; // the stamp's pixels on each side of the one holding the middle
    // Positions more than reach pixels outside the frame have no pixel of the stamp inside it.
    if (!(stepX >= -kSteps * reach && stepY >= -kSteps * reach && stepX < kSteps * (_width + reach) &&
          stepY < kSteps * (_height + reach)))
        return; // no pixel of it in the frame
    const Int32 sx = Int32(stepX), sy = Int32(stepY);
    // >> rounds down, so -3 steps falls in pixel -1 at step 5.
    const Int32 px = sx >> kStepBits, py = sy >> kStepBits;
    // The look: size and colour (as the pixels take it) in the low 32 bits, the step within the
    // pixel across and down above them; never 0, which stands for no handle.
    const std::uint64_t look = (std::uint64_t(sy & (kSteps - 1)) << (32 + kStepBits)) |
                               (std::uint64_t(sx & (kSteps - 1)) << 32) | (std::uint64_t(size) << 24) |
                               (Channel8(colour.x) << 16) | (Channel8(colour.y) << 8) | Channel8(colour.z);
    const bool inside = px >= 0 && py >= 0 && px < _width && py < _height;
    std::uint64_t* last =
        inside ? &_lastLook[std::size_t(py) * std::size_t(_width) + std::size_t(px)] : nullptr;
    // The same look with its middle in the same pixel was the last drawn there, so it is not
    // composited again. Handles whose middle lies outside the frame have no slot and are always
    // drawn.
    if (last && *last == look)
        return;
    const Stamp& stamp = StampOf(look, size, colour);
    if (last)
        *last = look;
    ++_drawn;
    // The stamp's side is size + 2, and its middle pixel is side / 2 = reach, so this is its
    // top-left pixel in the frame.
    const Int32 left = px - reach, top = py - reach;
    for (Int32 j = std::max(0, -top); j < stamp.side && top + j < _height; ++j)
    {
        std::uint32_t* out = _pixels.data() + std::size_t(top + j) * std::size_t(_width);
        const std::uint32_t* in = stamp.pixels.data() + std::size_t(j) * std::size_t(stamp.side);
        for (Int32 i = std::max(0, -left); i < stamp.side && left + i < _width; ++i)
            if (in[i] != 0u)
                out[left + i] = Over(in[i], out[left + i]);
    }
}

const HandleRaster::Stamp& HandleRaster::StampOf(std::uint64_t look, Int32 size, const Vector& colour)
{
    // Each step within the pixel has a place of its own in a row of kPositions; looks of different
    // sizes or colours share kStampLooks rows.
    const std::uint64_t shape = look & 0xffffffffull;
    // Multiplying by the constant and keeping the top 4 bits spreads the size and colour over the
    // 16 rows.
    const std::size_t row = std::size_t((shape * 0x9e3779b97f4a7c15ull) >> 60) % kStampLooks;
    // The column is the 6 bits of the step down and across.
    Stamp& stamp = _stamps[row * kPositions + std::size_t(look >> 32 & (kPositions - 1))];
    // A different look that hashes to the same slot replaces the cached stamp.
    if (stamp.look == look)
        return stamp;
    // The handle as the vector picture draws it, its middle at its step within the stamp's middle
    // pixel, in the colour that pixels take.
    const Int32 side = size + 2;
    // With side 7 and step 2, the middle is at 3.25, which matches the handle's x = 10.25 once
    // pixel 3 is laid on pixel 10.
    const double middleX = side / 2 + (look >> 32 & (kSteps - 1)) / double(kSteps);
    const double middleY = side / 2 + (look >> (32 + kStepBits) & (kSteps - 1)) / double(kSteps);
    // look is set only after the pixels are copied, so a build that stops early never matches a
    // later look.
    stamp.look = 0;
    stamp.side = side;
    stamp.pixels.assign(std::size_t(side) * std::size_t(side), 0u);
    const CairoOwner<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
    CheckCairo(cairo_surface_status(surface.get()));
    {
        const CairoOwner<cairo_t> cr(cairo_create(surface.get()));
        CheckCairo(cairo_status(cr.get()));
        // The colour is cut to 8 bits first, so the stamp shows the colour its look records.
        const Vector shown(Channel8(colour.x) / 255.0, Channel8(colour.y) / 255.0,
                           Channel8(colour.z) / 255.0);
        DrawHandleSquare(cr.get(), middleX, middleY, size, shown);
        CheckCairo(cairo_status(cr.get()));
    }
    // The surface is flushed so that its data holds the drawing before it is read.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // Rows are copied one at a time because cairo's stride may exceed side * 4 bytes.
    for (Int32 y = 0; y < side; ++y)
        std::memcpy(stamp.pixels.data() + std::size_t(y) * std::size_t(side),
                    data + std::size_t(y) * std::size_t(stride), std::size_t(side) * 4);
    stamp.look = look;
    return stamp;
}

} // namespace host
