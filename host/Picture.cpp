#include "Picture.h"

#include "AtomicFile.h"
#include "PictureRaster.h"
#include "ViewportDraw.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace host
{

namespace
{

// Segments are cut this far in front of the camera, and vector strokes kept within this many
// picture sizes of the frame, so that no coordinate handed to cairo overflows its fixed-point
// range. Raster layers keep a pixel around the frame.
constexpr Float kNearPlane = 1e-6;
constexpr Float kVectorGuard = 4.0;
constexpr Int32 kBatch = 256;

// The faint meshes: a light opaque grey, so that edges which meet do not darken.
constexpr Float kMeshGrey = 0.78;
constexpr Float kMeshLineWidth = 1.0;
constexpr Float kSplineLineWidth = 2.0;

// Camera space and the picture's pixels.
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

    // The matrix from the space of global to the camera's space.
    Matrix ToCamera(const Matrix& global) const { return _toCamera * global; }
    Int32 Width() const { return _width; }
    Int32 Height() const { return _height; }

    // The part of the camera-space segment ca-cb that the camera sees, in pixels, cut to the
    // frame grown by guard picture sizes (a negative guard: by one pixel). False when nothing
    // is left.
    bool Project(Vector ca, Vector cb, Float guard, Float& x0, Float& y0, Float& x1, Float& y1) const
    {
        if (ca.z < _nearPlane && cb.z < _nearPlane)
            return false;
        if (ca.z < _nearPlane)
            ca = ca + (cb - ca) * ((_nearPlane - ca.z) / (cb.z - ca.z));
        else if (cb.z < _nearPlane)
            cb = cb + (ca - cb) * ((_nearPlane - cb.z) / (ca.z - cb.z));
        ToScreen(ca, x0, y0);
        ToScreen(cb, x1, y1);
        const Float marginX = guard < 0.0 ? 1.0 : guard * _width;
        const Float marginY = guard < 0.0 ? 1.0 : guard * _height;
        return Clip(-marginX, -marginY, _width + marginX, _height + marginY, x0, y0, x1, y1);
    }

    // The pixel position of camera-space point c; false when c is behind the near plane or more
    // than a pixel outside the frame (its sides then take Project).
    bool ToPixelInside(const Vector& c, float& x, float& y) const
    {
        if (c.z < _nearPlane)
            return false;
        Float px, py;
        ToScreen(c, px, py);
        x = float(px);
        y = float(py);
        return px >= -1.0 && py >= -1.0 && px <= _width + 1.0 && py <= _height + 1.0;
    }

    // The pixel position of global point p; false behind the near plane or far outside the frame.
    bool PointToScreen(const Vector& p, Float& x, Float& y) const
    {
        const Vector c = _toCamera * p;
        if (c.z < _nearPlane)
            return false;
        ToScreen(c, x, y);
        return std::isfinite(x) && std::isfinite(y) && x > -kVectorGuard * _width &&
               x < (1.0 + kVectorGuard) * _width && y > -kVectorGuard * _height &&
               y < (1.0 + kVectorGuard) * _height;
    }

private:
    void ToScreen(const Vector& c, Float& x, Float& y) const
    {
        const Float depth = _projection.projection == Projection::PERSPECTIVE ? c.z : 1.0;
        x = 0.5 * _width + c.x / depth * _scale;
        y = 0.5 * _height - c.y / depth * _scale;
    }

    // Liang-Barsky clipping of the screen segment to a frame; false when nothing is left.
    static bool Clip(Float minX, Float minY, Float maxX, Float maxY, Float& x0, Float& y0, Float& x1,
                     Float& y1)
    {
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
};

Float Clamp01(Float v)
{
    return std::isfinite(v) ? std::min(1.0, std::max(0.0, v)) : 0.0;
}

// Calls side(a, b) for each spline side of tree in global space, with the spline's colour first
// announced through colour(r, g, b) and its end through done().
template <typename Colour, typename Side, typename Done>
void ForEachSplineSide(const ResultTree& tree, Colour&& colour, Side&& side, Done&& done)
{
    for (const GeneratorResult& generator : tree.generators)
        for (const ResultObject& object : generator.objects)
        {
            if (object.type != "spline")
                continue;
            colour(Clamp01(object.colour.r), Clamp01(object.colour.g), Clamp01(object.colour.b));
            std::size_t first = 0;
            for (Int32 segment : object.segmentCounts)
            {
                const std::size_t count = std::min<std::size_t>(std::size_t(segment < 0 ? 0 : segment),
                                                                object.points.size() - first);
                for (std::size_t k = 1; k < count; ++k)
                    side(object.points[first + k - 1], object.points[first + k]);
                if (object.closed && count > 2)
                    side(object.points[first + count - 1], object.points[first]);
                first += count;
            }
            done();
        }
}

Int64 SplineSideCount(const ResultTree& tree)
{
    Int64 sides = 0;
    for (const GeneratorResult& generator : tree.generators)
        for (const ResultObject& object : generator.objects)
            if (object.type == "spline")
                sides += Int64(object.points.size());
    return sides;
}

// One layer of the picture, drawn over the ones before it on every surface.
class Layer
{
public:
    virtual ~Layer() = default;
    virtual void Draw(cairo_t* cr) const = 0;
};

// Pixels drawn once, painted on each surface (embedded as an image in the SVG).
class ImageLayer : public Layer
{
public:
    ImageLayer(std::vector<std::uint32_t> pixels, Int32 width, Int32 height, Int32 stride)
        : _pixels(std::move(pixels))
    {
        _surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(_pixels.data()),
                                                       CAIRO_FORMAT_ARGB32, width, height, stride);
    }
    ~ImageLayer() override { cairo_surface_destroy(_surface); }
    ImageLayer(const ImageLayer&) = delete;
    ImageLayer& operator=(const ImageLayer&) = delete;

    void Draw(cairo_t* cr) const override
    {
        cairo_set_source_surface(cr, _surface, 0.0, 0.0);
        cairo_paint(cr);
    }

private:
    std::vector<std::uint32_t> _pixels;
    cairo_surface_t* _surface = nullptr;
};

// The source meshes: every polygon side once per polygon that has it (a shared side drawn twice
// looks the same, and finding it once would cost more than drawing it).
std::unique_ptr<Layer> MeshLayer(const std::vector<PictureMesh>& meshes, const Projector& projector)
{
    CoverageRaster raster(projector.Width(), projector.Height());
    // Each point is projected once; a side between two points inside the frame needs no clipping.
    std::vector<Vector> camera;
    std::vector<float> pixels;
    std::vector<UChar> inside;
    for (const PictureMesh& item : meshes)
    {
        if (!item.mesh)
            continue;
        const PlainMesh& mesh = *item.mesh;
        const Matrix toCamera = projector.ToCamera(item.global);
        const std::size_t count = mesh.points.size();
        camera.resize(count);
        pixels.resize(2 * count);
        inside.resize(count);
        for (std::size_t i = 0; i < count; ++i)
        {
            camera[i] = toCamera * mesh.points[i];
            inside[i] = projector.ToPixelInside(camera[i], pixels[2 * i], pixels[2 * i + 1]) ? 1 : 0;
        }
        const Int32 pointCount = mesh.PointCount();
        for (Int32 p = 0; p < mesh.PolygonCount(); ++p)
        {
            const Int32* c = mesh.Corners(p);
            const Int32 n = mesh.CornerCount(p);
            for (Int32 k = 0; k < n; ++k)
            {
                const Int32 a = c[k];
                const Int32 b = c[k + 1 < n ? k + 1 : 0];
                if (a == b || a < 0 || b < 0 || a >= pointCount || b >= pointCount)
                    continue;
                const std::size_t i = std::size_t(a), j = std::size_t(b);
                Float x0, y0, x1, y1;
                if (inside[i] && inside[j])
                    raster.AddLine(pixels[2 * i], pixels[2 * i + 1], pixels[2 * j], pixels[2 * j + 1],
                                   kMeshLineWidth);
                else if (projector.Project(camera[i], camera[j], -1.0, x0, y0, x1, y1))
                    raster.AddLine(x0, y0, x1, y1, kMeshLineWidth);
            }
        }
    }
    const Int32 stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, projector.Width());
    return std::make_unique<ImageLayer>(raster.ToArgb(kMeshGrey, stride), projector.Width(),
                                        projector.Height(), stride);
}

// The splines as strokes, each in its colour.
class SplineStrokes : public Layer
{
public:
    SplineStrokes(const ResultTree& tree, const Projector& projector) : _tree(tree), _projector(projector) {}

    void Draw(cairo_t* cr) const override
    {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, kSplineLineWidth);
        const Matrix toCamera = _projector.ToCamera(Matrix());
        Int32 pending = 0;
        ForEachSplineSide(
            _tree, [&](Float r, Float g, Float b) { cairo_set_source_rgb(cr, r, g, b); },
            [&](const Vector& a, const Vector& b)
            {
                // cairo's cost of one stroke grows faster than its segment count when segments
                // cross; with opaque colours, batches look the same.
                if (++pending >= kBatch)
                {
                    cairo_stroke(cr);
                    pending = 0;
                }
                Float x0, y0, x1, y1;
                if (_projector.Project(toCamera * a, toCamera * b, kVectorGuard, x0, y0, x1, y1))
                {
                    cairo_move_to(cr, x0, y0);
                    cairo_line_to(cr, x1, y1);
                }
            },
            [&]
            {
                cairo_stroke(cr);
                pending = 0;
            });
    }

private:
    const ResultTree& _tree;
    const Projector& _projector;
};

// What the objects drew in the viewport's handles pass: lines, then handles, as vectors.
class ViewportItems : public Layer
{
public:
    ViewportItems(const ViewportDrawing& drawing, const Projector& projector)
        : _drawing(drawing), _projector(projector)
    {
    }

    void Draw(cairo_t* cr) const override
    {
        const Matrix toCamera = _projector.ToCamera(Matrix());
        DrawViewportItems(
            cr, _drawing,
            [&](const Vector& p, Float& x, Float& y) { return _projector.PointToScreen(p, x, y); },
            [&](const Vector& a, const Vector& b)
            {
                Float x0, y0, x1, y1;
                if (_projector.Project(toCamera * a, toCamera * b, kVectorGuard, x0, y0, x1, y1))
                {
                    cairo_move_to(cr, x0, y0);
                    cairo_line_to(cr, x1, y1);
                }
            });
    }

private:
    const ViewportDrawing& _drawing;
    const Projector& _projector;
};

// The splines drawn into pixels, for results too large to keep as vectors.
std::unique_ptr<Layer> SplineRaster(const ResultTree& tree, const Projector& projector)
{
    const Int32 stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, projector.Width());
    ColourRaster raster(projector.Width(), projector.Height(), stride);
    const Matrix toCamera = projector.ToCamera(Matrix());
    Float red = 0.0, green = 0.0, blue = 0.0;
    ForEachSplineSide(
        tree,
        [&](Float r, Float g, Float b)
        {
            red = r;
            green = g;
            blue = b;
        },
        [&](const Vector& a, const Vector& b)
        {
            Float x0, y0, x1, y1;
            if (projector.Project(toCamera * a, toCamera * b, -1.0, x0, y0, x1, y1))
                raster.AddLine(x0, y0, x1, y1, kSplineLineWidth, red, green, blue);
        },
        [] {});
    return std::make_unique<ImageLayer>(raster.TakePixels(), projector.Width(), projector.Height(), stride);
}

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// White, then each layer in order.
void DrawLayers(cairo_t* cr, const std::vector<std::unique_ptr<Layer>>& layers, Int32 width, Int32 height)
{
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    for (const std::unique_ptr<Layer>& layer : layers)
        layer->Draw(cr);
}

// Draws the layers on surface and finishes it; finish (e.g. the PNG encoder) runs before the
// surface is finished. Empty on success, else the reason.
template <typename Finish>
std::string Render(cairo_surface_t* surface, const std::vector<std::unique_ptr<Layer>>& layers, Int32 width,
                   Int32 height, Finish&& finish)
{
    cairo_t* cr = cairo_create(surface);
    DrawLayers(cr, layers, width, height);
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

bool RenderPicture(const ResultTree& tree, const std::vector<PictureMesh>& meshes,
                   const PictureOptions& options, bool svg, bool png, const std::string& name,
                   PictureImages& images, std::string& error)
{
    images = PictureImages();
    const Int32 width = options.width;
    const Int32 height = options.height;
    if (width < 16 || width > 8192 || height < 16 || height > 8192)
    {
        error = name + ": picture size " + std::to_string(width) + "x" + std::to_string(height) +
                " out of range (16..8192)";
        return false;
    }
    const PictureCamera camera =
        options.hasCamera ? options.camera : FitCamera(tree, meshes, Float(width) / height);
    if (IsSingularMatrix(camera.matrix))
    {
        error = name + ": the camera's matrix is singular";
        return false;
    }
    const Projector projector(camera, width, height);

    // The layers in drawing order; a further layer (handles, labels) goes in this list.
    std::vector<std::unique_ptr<Layer>> layers;
    layers.push_back(MeshLayer(meshes, projector));
    if (SplineSideCount(tree) <= options.vectorSideLimit)
        layers.push_back(std::make_unique<SplineStrokes>(tree, projector));
    else
        layers.push_back(SplineRaster(tree, projector));
    if (options.viewport && !options.viewport->IsEmpty())
        layers.push_back(std::make_unique<ViewportItems>(*options.viewport, projector));

    std::string fault;
    if (svg)
        fault = Render(cairo_svg_surface_create_for_stream(AppendToString, &images.svg, width, height),
                       layers, width, height, [](cairo_surface_t*) { return CAIRO_STATUS_SUCCESS; });
    if (fault.empty() && png)
        fault = Render(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), layers, width, height,
                       [&](cairo_surface_t* surface)
                       { return cairo_surface_write_to_png_stream(surface, AppendToString, &images.png); });
    if (fault.empty())
        return true;
    error = name + ": cannot be drawn: " + fault;
    images = PictureImages();
    return false;
}

bool WritePicture(const ResultTree& tree, const std::vector<PictureMesh>& meshes,
                  const PictureOptions& options, const std::string& svgPath, const std::string& pngPath,
                  std::string& error)
{
    PictureImages images;
    return RenderPicture(tree, meshes, options, !svgPath.empty(), !pngPath.empty(),
                         svgPath.empty() ? pngPath : svgPath, images, error) &&
           (svgPath.empty() || WriteFileAtomically(svgPath, images.svg, error)) &&
           (pngPath.empty() || WriteFileAtomically(pngPath, images.png, error));
}

} // namespace host
