#include "Picture.h"

#include "AtomicFile.h"
#include "ViewportDraw.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace host
{

namespace
{

// Segments are cut this far in front of the camera, and kept within this many picture sizes of
// the frame, so that no coordinate handed to cairo overflows its fixed-point range.
constexpr Float kNearPlane = 1e-6;
constexpr Float kGuard = 4.0;
constexpr Int32 kBatch = 256;

class Projector
{
public:
    Projector(const PictureCamera& camera, Int32 width, Int32 height)
        : _toCamera(~camera.matrix), _projection(camera.projection), _width(width), _height(height)
    {
        _scale = _projection.projection == Projection::PERSPECTIVE
                     ? width * _projection.focalLength / _projection.sensorWidth
                     : width / _projection.parallelWidth;
        _nearPlane = _projection.projection == Projection::PERSPECTIVE ? kNearPlane : -HUGE_VAL;
    }

    // Adds the segment a-b (global space) to the current path, cut to what the camera sees.
    // Strokes the path every kBatch segments: cairo's cost of one stroke grows faster than its
    // segment count when segments cross, and with opaque colours batches look the same.
    void AddSegment(cairo_t* cr, const Vector& a, const Vector& b) const
    {
        if (++_pending >= kBatch)
        {
            cairo_stroke(cr);
            _pending = 0;
        }
        Vector ca = _toCamera * a;
        Vector cb = _toCamera * b;
        if (ca.z < _nearPlane && cb.z < _nearPlane)
            return;
        if (ca.z < _nearPlane)
            ca = ca + (cb - ca) * ((_nearPlane - ca.z) / (cb.z - ca.z));
        else if (cb.z < _nearPlane)
            cb = cb + (ca - cb) * ((_nearPlane - cb.z) / (ca.z - cb.z));
        Float x0, y0, x1, y1;
        ToScreen(ca, x0, y0);
        ToScreen(cb, x1, y1);
        if (ClipToGuard(x0, y0, x1, y1))
        {
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
        }
    }

    // The picture position of a global point; false behind the camera or far outside the frame.
    bool PointToScreen(const Vector& p, Float& x, Float& y) const
    {
        const Vector c = _toCamera * p;
        if (c.z < _nearPlane)
            return false;
        ToScreen(c, x, y);
        return std::isfinite(x) && std::isfinite(y) && x > -kGuard * _width && x < (1.0 + kGuard) * _width &&
               y > -kGuard * _height && y < (1.0 + kGuard) * _height;
    }

private:
    void ToScreen(const Vector& c, Float& x, Float& y) const
    {
        const Float depth = _projection.projection == Projection::PERSPECTIVE ? c.z : 1.0;
        x = 0.5 * _width + c.x / depth * _scale;
        y = 0.5 * _height - c.y / depth * _scale;
    }

    // Liang-Barsky clipping of the screen segment to the guard frame; false when nothing is left.
    bool ClipToGuard(Float& x0, Float& y0, Float& x1, Float& y1) const
    {
        const Float minX = -kGuard * _width, maxX = (1.0 + kGuard) * _width;
        const Float minY = -kGuard * _height, maxY = (1.0 + kGuard) * _height;
        const Float dx = x1 - x0, dy = y1 - y0;
        Float t0 = 0.0, t1 = 1.0;
        const Float p[4] = {-dx, dx, -dy, dy};
        const Float q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
        for (int k = 0; k < 4; ++k)
        {
            if (p[k] == 0.0)
            {
                if (q[k] < 0.0)
                    return false;
                continue;
            }
            const Float t = q[k] / p[k];
            if (p[k] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1)
                return false;
        }
        const Float sx = x0, sy = y0;
        x0 = sx + t0 * dx;
        y0 = sy + t0 * dy;
        x1 = sx + t1 * dx;
        y1 = sy + t1 * dy;
        return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
    }

    Matrix _toCamera;
    CameraSpec _projection;
    Int32 _width;
    Int32 _height;
    Float _scale = 1.0;
    Float _nearPlane = 0.0;
    mutable Int32 _pending = 0;
};

Float Clamp01(Float v)
{
    return std::isfinite(v) ? std::min(1.0, std::max(0.0, v)) : 0.0;
}

void Draw(cairo_t* cr, const ResultTree& tree, const std::vector<PictureMesh>& meshes,
          const Projector& projector, Int32 width, Int32 height, const ViewportDrawing* viewport)
{
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    // A light opaque grey rather than a transparent black: edges that meet do not darken.
    cairo_set_source_rgb(cr, 0.82, 0.82, 0.82);
    cairo_set_line_width(cr, 0.75);
    for (const PictureMesh& item : meshes)
    {
        if (!item.mesh)
            continue;
        const PlainMesh& mesh = *item.mesh;
        ForEachUniqueEdge(mesh,
                          [&](Int32 a, Int32 b)
                          {
                              if (a >= 0 && b >= 0 && a < mesh.PointCount() && b < mesh.PointCount())
                                  projector.AddSegment(cr, item.global * mesh.points[std::size_t(a)],
                                                       item.global * mesh.points[std::size_t(b)]);
                          });
        cairo_stroke(cr);
    }

    cairo_set_line_width(cr, 2.0);
    for (const GeneratorResult& generator : tree.generators)
        for (const ResultObject& object : generator.objects)
        {
            if (object.type != "spline")
                continue;
            cairo_set_source_rgb(cr, Clamp01(object.colour.r), Clamp01(object.colour.g),
                                 Clamp01(object.colour.b));
            std::size_t first = 0;
            for (Int32 segment : object.segmentCounts)
            {
                const std::size_t count = std::min<std::size_t>(std::size_t(segment < 0 ? 0 : segment),
                                                                object.points.size() - first);
                for (std::size_t k = 1; k < count; ++k)
                    projector.AddSegment(cr, object.points[first + k - 1], object.points[first + k]);
                if (object.closed && count > 2)
                    projector.AddSegment(cr, object.points[first + count - 1], object.points[first]);
                first += count;
            }
            cairo_stroke(cr);
        }

    if (viewport)
        DrawViewportItems(
            cr, *viewport,
            [&](const Vector& p, Float& x, Float& y) { return projector.PointToScreen(p, x, y); },
            [&](const Vector& a, const Vector& b) { projector.AddSegment(cr, a, b); });
}

// Draws on a new surface made by make(path) and finishes it; empty on success, else the reason.
template <typename Make, typename Finish>
std::string Render(Make&& make, Finish&& finish, const ResultTree& tree,
                   const std::vector<PictureMesh>& meshes, const Projector& projector, Int32 width,
                   Int32 height, const ViewportDrawing* viewport)
{
    cairo_surface_t* surface = make();
    cairo_t* cr = cairo_create(surface);
    Draw(cr, tree, meshes, projector, width, height, viewport);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_SUCCESS)
        status = finish(surface);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? std::string() : std::string(cairo_status_to_string(status));
}

} // namespace

PictureCamera FitCamera(const ResultTree& tree, const std::vector<PictureMesh>& meshes, Float aspect)
{
    Vector lo(HUGE_VAL), hi(-HUGE_VAL);
    auto add = [&](const Vector& p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    };
    for (const GeneratorResult& generator : tree.generators)
        for (const ResultObject& object : generator.objects)
            for (const Vector& p : object.points)
                add(p);
    for (const PictureMesh& item : meshes)
        if (item.mesh)
            for (const Vector& p : item.mesh->points)
                add(item.global * p);
    Vector centre;
    Float radius = 1.0;
    if (lo.x <= hi.x)
    {
        centre = (lo + hi) * 0.5;
        radius = std::max((hi - lo).GetLength() * 0.5, 1e-9);
    }
    PictureCamera camera;
    const Vector look = -Vector(0.6, 0.5, -1.0).GetNormalized(); // from front, right and above
    const Vector right = Cross(Vector(0.0, 1.0, 0.0), look).GetNormalized();
    const Vector up = Cross(look, right);
    const Float halfWidth = std::atan(0.5 * camera.projection.sensorWidth / camera.projection.focalLength);
    const Float halfHeight = std::atan(std::tan(halfWidth) / std::max(aspect, 1e-6));
    const Float distance = radius / std::sin(std::min(halfWidth, halfHeight)) * 1.05;
    camera.matrix = Matrix(centre - look * distance, right, up, look);
    return camera;
}

bool WritePicture(const ResultTree& tree, const std::vector<PictureMesh>& meshes,
                  const PictureOptions& options, const std::string& svgPath, const std::string& pngPath,
                  std::string& error)
{
    const Int32 width = options.width;
    const Int32 height = options.height;
    const std::string name = svgPath.empty() ? pngPath : svgPath;
    if (width < 16 || width > 8192 || height < 16 || height > 8192)
    {
        error = name + ": picture size " + std::to_string(width) + "x" + std::to_string(height) +
                " out of range (16..8192)";
        return false;
    }
    const PictureCamera camera =
        options.hasCamera ? options.camera : FitCamera(tree, meshes, Float(width) / height);
    const Float det = camera.matrix.GetDeterminant();
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
    {
        error = name + ": the camera's matrix is singular";
        return false;
    }
    const Projector projector(camera, width, height);
    if (!svgPath.empty() &&
        !WriteFileAtomically(
            svgPath,
            [&](const std::string& temporary)
            {
                return Render([&] { return cairo_svg_surface_create(temporary.c_str(), width, height); },
                              [](cairo_surface_t*) { return CAIRO_STATUS_SUCCESS; }, tree, meshes, projector,
                              width, height, options.viewport);
            },
            error))
        return false;
    if (!pngPath.empty() &&
        !WriteFileAtomically(
            pngPath,
            [&](const std::string& temporary)
            {
                return Render([&] { return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height); },
                              [&](cairo_surface_t* s)
                              { return cairo_surface_write_to_png(s, temporary.c_str()); },
                              tree, meshes, projector, width, height, options.viewport);
            },
            error))
        return false;
    return true;
}

} // namespace host
