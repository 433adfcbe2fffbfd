#include "ViewportDraw.h"

#include <algorithm>
#include <cmath>

namespace host
{

namespace
{

double Channel(Float v)
{
    return std::isfinite(v) ? std::min(1.0, std::max(0.0, v)) : 0.0;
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
    BaseDraw* bd = doc->GetActiveBaseDraw();
    if (!bd)
        bd = own = BaseDraw::Alloc();
    if (!bd)
        return drawing;
    bd->ClearDrawRecords();
    for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext())
    {
        // Parents first, without recursion.
        BaseObject* op = top;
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
    return 5.0;
}

void DrawViewportItems(cairo_t* cr, const ViewportDrawing& drawing,
                       const std::function<bool(const Vector&, double&, double&)>& toScreen,
                       const std::function<void(const Vector&, const Vector&)>& addSegment)
{
    cairo_set_line_width(cr, 2.0);
    for (const ViewportLine& line : drawing.lines)
    {
        cairo_set_source_rgb(cr, Channel(line.colour.x), Channel(line.colour.y), Channel(line.colour.z));
        addSegment(line.a, line.b);
        cairo_stroke(cr);
    }
    cairo_set_line_width(cr, 0.75);
    for (const ViewportHandle& handle : drawing.handles)
    {
        double x = 0.0, y = 0.0;
        if (!toScreen(handle.position, x, y))
            continue;
        const double size = HandleSizePixels(handle.type);
        cairo_rectangle(cr, x - 0.5 * size, y - 0.5 * size, size, size);
        cairo_set_source_rgb(cr, Channel(handle.colour.x), Channel(handle.colour.y),
                             Channel(handle.colour.z));
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
        cairo_stroke(cr);
    }
}

} // namespace host
