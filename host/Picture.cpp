#include "Picture.h"

#include "AddressReserve.h"
#include "AtomicFile.h"
#include "CairoObjects.h"
#include "FileNames.h"
#include "PicturePng.h"
#include "PictureRaster.h"
#include "ViewportDraw.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <memory>
#include <new>
#include <sstream>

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

// The faint meshes: a light grey, combined by maximum so that edges which meet do not darken.
// Splines are drawn at least 1.5 pixels wide, in dark colours (below), so that they stand out.
constexpr Float kMeshGrey = 0.84;
constexpr Float kMeshLineWidth = 0.8;
constexpr Float kSplineLineWidth = 2.0;

// Camera space and the picture's pixels. A point is taken to camera space by its offset from the
// camera, turned: the offset first, so that content far from the origin keeps the precision of its
// own size.
class Projector
{
public:
    Projector(const PictureCamera& camera, Int32 width, Int32 height)
        : _eye(camera.matrix.off), _projection(camera.projection), _width(width), _height(height)
    {
        _axes = ~Matrix(Vector(), camera.matrix.v1, camera.matrix.v2, camera.matrix.v3);
        _scale = _projection.projection == Projection::PERSPECTIVE
                     ? width * _projection.focalLength / _projection.sensorWidth
                     : width / _projection.parallelWidth;
        _nearPlane = _projection.projection == Projection::PERSPECTIVE ? kNearPlane : -HUGE_VAL;
    }

    // Global point p in camera space: Axes() turning p - Eye().
    Vector ToCamera(const Vector& p) const { return _axes.TransformVector(p - _eye); }
    const Vector& Eye() const { return _eye; }
    const Matrix& Axes() const { return _axes; }
    Int32 Width() const { return _width; }
    Int32 Height() const { return _height; }

    // The part of the camera-space segment ca-cb that the camera sees, in pixels, cut to the
    // frame grown by guard picture sizes (a negative guard: by one pixel). False when nothing
    // is left.
    bool Project(Vector ca, Vector cb, Float guard, Float& x0, Float& y0, Float& x1, Float& y1) const
    {
        // The near plane comes closer for a segment seen from closer, so that content of any size
        // is seen.
        const Float farther = std::max(ca.z, cb.z);
        const Float nearPlane = std::min(_nearPlane, kNearPlane * farther);
        if ((ca.z < nearPlane && cb.z < nearPlane) || (_nearPlane > 0.0 && !(farther > 0.0)))
            return false;
        if (ca.z < nearPlane)
            ca = ca + (cb - ca) * ((nearPlane - ca.z) / (cb.z - ca.z));
        else if (cb.z < nearPlane)
            cb = cb + (ca - cb) * ((nearPlane - cb.z) / (ca.z - cb.z));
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
        if (c.z < std::min(_nearPlane, 0.0))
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
        const Vector c = ToCamera(p);
        if (c.z < std::min(_nearPlane, 0.0))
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

    Vector _eye;
    Matrix _axes; // the inverse of the camera's axes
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

// The page is white: the generator's default white is shown as a dark red, and any other colour
// lighter than this luminance is darkened to it, hue kept (the results keep the true colour).
constexpr Float kShownWhite[3] = {0.80, 0.08, 0.16};
constexpr Float kLightestShownLuminance = 0.45;

Colour ShownColour(const Colour& colour)
{
    Float r = Clamp01(colour.r), g = Clamp01(colour.g), b = Clamp01(colour.b);
    if (r >= 0.999 && g >= 0.999 && b >= 0.999)
        return {kShownWhite[0], kShownWhite[1], kShownWhite[2]};
    const Float luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    if (luminance > kLightestShownLuminance)
    {
        const Float scale = kLightestShownLuminance / luminance;
        r *= scale;
        g *= scale;
        b *= scale;
    }
    return {r, g, b};
}

// Calls segment(first, count) for each segment of spline object: its points are
// object.points[first .. first + count - 1].
template <typename OnSegment> void ForEachSegment(const ResultObject& object, OnSegment&& segment)
{
    std::size_t first = 0;
    for (std::size_t s = 0; s < object.segments.size(); ++s)
    {
        const Int32 given = object.segments[s];
        const std::size_t count =
            std::min<std::size_t>(std::size_t(given < 0 ? 0 : given), object.points.size() - first);
        segment(first, count);
        first += count;
    }
}

// Calls side(a, b) for each side of a segment of count points (indices from 0), closing a segment
// of 3 points or more when closed.
template <typename Side> void ForEachSegmentSide(std::size_t count, bool closed, Side&& side)
{
    for (std::size_t k = 1; k < count; ++k)
        side(k - 1, k);
    if (closed && count > 2)
        side(count - 1, 0);
}

// Calls visit(object) for each spline of the tree.
template <typename Visit> void ForEachSpline(const ResultTree& tree, Visit&& visit)
{
    for (const GeneratorResult& generator : tree.generators)
        for (const ResultObject& object : generator.objects)
            if (object.type == "spline")
                visit(object);
}

Int64 SplineSideCount(const ResultTree& tree)
{
    Int64 sides = 0;
    ForEachSpline(tree, [&](const ResultObject& object) { sides += Int64(object.points.size()); });
    return sides;
}

// The points of a picture mesh (count set).
const Vector* MeshPoints(const PictureMesh& item, Int32& count)
{
    if (item.object)
    {
        count = item.object->GetPointCount();
        return item.object->GetPointR();
    }
    count = item.mesh ? item.mesh->PointCount() : 0;
    return item.mesh ? item.mesh->points.data() : nullptr;
}

// Calls polygon(corners, n) for each polygon of a picture mesh: a polygon object's quadrangle as
// its corners a, b, c, d (a triangle repeats c), a plain mesh's polygons as they are.
template <typename Polygon> void ForEachMeshPolygon(const PictureMesh& item, Polygon&& polygon)
{
    if (item.object)
    {
        const CPolygon* polygons = item.object->GetPolygonR();
        for (Int32 p = 0, n = item.object->GetPolygonCount(); p < n; ++p)
        {
            const Int32 corners[4] = {polygons[p].a, polygons[p].b, polygons[p].c, polygons[p].d};
            polygon(corners, 4);
        }
        return;
    }
    if (item.mesh)
        for (Int32 p = 0; p < item.mesh->PolygonCount(); ++p)
            polygon(item.mesh->Corners(p), item.mesh->CornerCount(p));
}

// Sides between points drawn into pixels: each point is projected once (a side between two points
// inside the frame needs no clipping); sides with a point behind the camera or outside the frame
// are clipped in camera space.
class SideRasteriser
{
public:
    explicit SideRasteriser(const Projector& projector) : _projector(projector) {}

    // Projects count points through toGlobal (when given) into the projector's camera; they stay
    // current until the next call, as does toGlobal.
    void SetPoints(const Vector* points, std::size_t count, const Matrix* toGlobal)
    {
        _points = points;
        _toGlobal = toGlobal;
        _pixels.resize(2 * count);
        if (toGlobal)
            ProjectAll(count, [toGlobal](const Vector& p) { return *toGlobal * p; });
        else
            ProjectAll(count, [](const Vector& p) { return p; });
    }

    // Calls add(x0, y0, x1, y1) with the pixel positions of the part of side a-b in the frame.
    template <typename Add> void Side(std::size_t a, std::size_t b, Add&& add) const
    {
        const float ax = _pixels[2 * a], bx = _pixels[2 * b];
        if (!std::isnan(ax) && !std::isnan(bx))
        {
            add(ax, _pixels[2 * a + 1], bx, _pixels[2 * b + 1]);
            return;
        }
        Float x0, y0, x1, y1;
        if (_projector.Project(CameraPoint(a), CameraPoint(b), -1.0, x0, y0, x1, y1))
            add(x0, y0, x1, y1);
    }

    // For points point(0) .. point(count - 1) (indices) all inside the frame and less than a pixel
    // apart across and down: true with the middle of their box and its larger side.
    template <typename Point> bool Tiny(Point&& point, Int32 count, float& x, float& y, float& extent) const
    {
        float left = HUGE_VALF, right = -HUGE_VALF, top = HUGE_VALF, bottom = -HUGE_VALF;
        for (Int32 k = 0; k < count; ++k)
        {
            const std::size_t i = std::size_t(point(k));
            const float px = _pixels[2 * i], py = _pixels[2 * i + 1];
            if (std::isnan(px))
                return false;
            left = std::min(left, px);
            right = std::max(right, px);
            top = std::min(top, py);
            bottom = std::max(bottom, py);
        }
        if (!(right - left < 1.0f && bottom - top < 1.0f))
            return false;
        x = 0.5f * (left + right);
        y = 0.5f * (top + bottom);
        extent = std::max(right - left, bottom - top);
        return true;
    }

private:
    // Projects the current points, global(point) giving each one's global position.
    template <typename Global> void ProjectAll(std::size_t count, Global&& global)
    {
        // A copy held in the loop: no store to the pixels can change it, so it stays in registers.
        const Projector projector = _projector;
        const Vector eye = projector.Eye();
        const Matrix axes = projector.Axes();
        float* pixels = _pixels.data();
        for (std::size_t i = 0; i < count; ++i)
        {
            // Fetched ahead: the processor's own prefetching leaves this loop waiting on memory
            // for points that are not in the cache (a large result or mesh).
            if (i + 64 < count)
                __builtin_prefetch(_points + i + 64);
            if (!projector.ToPixelInside(axes.TransformVector(global(_points[i]) - eye), pixels[2 * i],
                                         pixels[2 * i + 1]))
                pixels[2 * i] = std::numeric_limits<float>::quiet_NaN();
        }
    }

    Vector CameraPoint(std::size_t i) const
    {
        return _projector.ToCamera(_toGlobal ? *_toGlobal * _points[i] : _points[i]);
    }

    const Projector& _projector;
    const Vector* _points = nullptr;
    const Matrix* _toGlobal = nullptr;
    std::vector<float> _pixels;
};

// One layer of the picture, drawn over the ones before it on every surface.
class Layer
{
public:
    virtual ~Layer() = default;
    virtual void Draw(cairo_t* cr) const = 0;
    // Readies the layer for an SVG (an image encodes itself, which the SVG then embeds). False when
    // an encoder fails; std::bad_alloc when memory runs out.
    virtual bool ReadyForSvg() { return true; }
};

// A layer drawn once into pixels, embedded in the SVG as a PNG of its own.
//
// The SVG's recording keeps a snapshot of the image's surface, which cairo copies when the surface
// goes: a copy that finds no memory leaves the snapshot broken and cairo (1.16) crashes destroying
// it. So the image holds back address space for that copy from its start and gives it back just
// before.
class ImageLayer : public Layer
{
public:
    // pixels: width x height words of format (RGB24 or ARGB32) in rows of stride bytes, encoded
    // for the SVG as encoding says. std::bad_alloc when memory runs out, CairoFailure for another
    // fault of cairo's.
    ImageLayer(std::vector<std::uint32_t> pixels, cairo_format_t format, Int32 width, Int32 height,
               Int32 stride, PngPixels encoding)
        : _pixels(std::move(pixels)), _width(width), _height(height), _stride(stride), _encoding(encoding),
          _surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(_pixels.data()),
                                                       format, width, height, stride)),
          // The copy's pixels, and cairo's and pixman's records of it.
          _reserve(std::size_t(stride) * std::size_t(height) + 64 * 1024)
    {
        CheckCairo(cairo_surface_status(_surface.get()));
    }

    // Encodes the image as a PNG, which the SVG then embeds instead of encoding it again.
    bool ReadyForSvg() override
    {
        bool done = false;
        if (_encoding == PngPixels::GREY)
        {
            std::vector<std::uint8_t> grey(std::size_t(_width) * std::size_t(_height));
            for (Int32 y = 0; y < _height; ++y)
                for (Int32 x = 0; x < _width; ++x)
                    grey[std::size_t(y) * std::size_t(_width) + std::size_t(x)] =
                        std::uint8_t(_pixels[std::size_t(y) * std::size_t(_stride / 4) + std::size_t(x)]);
            done = EncodePng(grey.data(), _width, _height, _width, PngPixels::GREY, _png);
        }
        else
            done = EncodePng(reinterpret_cast<const std::uint8_t*>(_pixels.data()), _width, _height, _stride,
                             _encoding, _png);
        if (!done)
            return false;
        CheckCairo(cairo_surface_set_mime_data(_surface.get(), CAIRO_MIME_TYPE_PNG,
                                               reinterpret_cast<const unsigned char*>(_png.data()),
                                               _png.size(), nullptr, nullptr));
        return true;
    }

    void Draw(cairo_t* cr) const override
    {
        cairo_set_source_surface(cr, _surface.get(), 0.0, 0.0);
        cairo_paint(cr);
    }

private:
    // Members go in reverse order: the reserve first, then the surface (whose snapshot copy takes
    // its room), then what the surface refers to.
    std::vector<std::uint32_t> _pixels;
    Int32 _width;
    Int32 _height;
    Int32 _stride;
    PngPixels _encoding;
    std::string _png;
    CairoOwner<cairo_surface_t> _surface;
    AddressReserve _reserve;
};

// The sides of the source meshes in grey.
CoverageRaster MeshRaster(const std::vector<PictureMesh>& meshes, const Projector& projector,
                          SideRasteriser& sides)
{
    CoverageRaster grey(projector.Width(), projector.Height());
    for (const PictureMesh& item : meshes)
    {
        Int32 count = 0;
        const Vector* points = MeshPoints(item, count);
        if (!points || count <= 0)
            continue;
        sides.SetPoints(points, std::size_t(count), item.global == Matrix() ? nullptr : &item.global);
        const auto add = [&](Float x0, Float y0, Float x1, Float y1)
        { grey.AddLine(x0, y0, x1, y1, kMeshLineWidth); };
        Int32 previous[4] = {0, 0, 0, 0};
        Int32 previousCount = 0;
        // The sides of a polygon larger than a pixel; kept out of the loop over the polygons, which
        // for a dense mesh mostly draws dots. Every side in every polygon that has it: drawing a
        // shared side twice looks the same and costs less than finding it once.
        const auto drawSides = [&](const Int32* corners, Int32 n) __attribute__((noinline))
        {
            // The last polygon whose sides were drawn, given again, adds nothing.
            if (n == previousCount && std::equal(corners, corners + n, previous))
                return;
            previousCount = n <= 4 ? n : 0;
            for (Int32 k = 0; k < previousCount; ++k)
                previous[k] = corners[k];
            for (Int32 k = 0; k < n; ++k)
            {
                const Int32 a = corners[k], b = corners[k + 1 < n ? k + 1 : 0];
                if (a != b && std::uint32_t(a) < std::uint32_t(count) &&
                    std::uint32_t(b) < std::uint32_t(count))
                    sides.Side(std::size_t(a), std::size_t(b), add);
            }
        };
        ForEachMeshPolygon(item,
                           [&](const Int32* corners, Int32 n)
                           {
                               bool inside = true;
                               for (Int32 k = 0; k < n; ++k)
                                   inside = inside && std::uint32_t(corners[k]) < std::uint32_t(count);
                               float x, y, extent;
                               if (inside && sides.Tiny([&](Int32 k) { return corners[k]; }, n, x, y, extent))
                                   grey.AddDot(x, y, DotCoverage(extent, kMeshLineWidth));
                               else
                                   drawSides(corners, n);
                           });
    }
    return grey;
}

// The sides of the splines in their colours, segment by segment. Points are projected a block at
// a time (a longer segment whole), so that they stay in the cache whatever the size of the spline
// and a spline of many short segments is projected in a few long loops.
std::unique_ptr<ColourRaster> SplineRaster(const ResultTree& tree, const Projector& projector,
                                           SideRasteriser& sides)
{
    constexpr std::size_t kBlockPoints = 4096;
    auto colour = std::make_unique<ColourRaster>(projector.Width(), projector.Height());
    ForEachSpline(
        tree,
        [&](const ResultObject& object)
        {
            const Colour shown = ShownColour(object.colour);
            const std::uint32_t packed = ColourRaster::Pack(shown.r, shown.g, shown.b);
            // The identity (a result's usual matrix) moves no point: it is skipped.
            const Matrix* toGlobal =
                object.points.local && object.points.global != Matrix() ? &object.points.global : nullptr;
            std::size_t blockFirst = 0, blockEnd = 0; // the points projected
            ForEachSegment(
                object,
                [&](std::size_t first, std::size_t count)
                {
                    if (first + count > blockEnd)
                    {
                        blockFirst = first;
                        blockEnd = std::min(object.points.size(), first + std::max(count, kBlockPoints));
                        sides.SetPoints(object.points.data + blockFirst, blockEnd - blockFirst, toGlobal);
                    }
                    const std::size_t base = first - blockFirst;
                    float x, y, extent;
                    if (count > 1 && sides.Tiny([&](Int32 k) { return base + std::size_t(k); }, Int32(count),
                                                x, y, extent))
                    {
                        colour->AddDot(x, y, DotCoverage(extent, kSplineLineWidth), packed);
                        return;
                    }
                    ForEachSegmentSide(
                        count, object.closed,
                        [&](std::size_t a, std::size_t b)
                        {
                            sides.Side(base + a, base + b,
                                       [&](Float x0, Float y0, Float x1, Float y1)
                                       { colour->AddLine(x0, y0, x1, y1, kSplineLineWidth, packed); });
                        });
                });
        });
    return colour;
}

// The base of the picture, drawn once into pixels: white, the source meshes in grey and, when
// colour is given (results too large to keep as vectors, or the PNG), the splines. Opaque; its PNG
// is greyscale when it holds only meshes.
std::unique_ptr<ImageLayer> MakeBaseImage(const CoverageRaster& grey, const ColourRaster* colour)
{
    const Int32 width = grey.Width(), height = grey.Height();
    const Int32 stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    return std::make_unique<ImageLayer>(ComposeOverWhite(grey, kMeshGrey, colour, stride), CAIRO_FORMAT_RGB24,
                                        width, height, stride, colour ? PngPixels::RGB : PngPixels::GREY);
}

// The handles drawn into pixels, over the layers before them.
std::unique_ptr<ImageLayer> MakeHandleImage(const HandleRaster& handles)
{
    const Int32 width = handles.Width(), height = handles.Height();
    return std::make_unique<ImageLayer>(handles.Pixels(), CAIRO_FORMAT_ARGB32, width, height, 4 * width,
                                        PngPixels::ARGB);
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
        ForEachSpline(_tree,
                      [&](const ResultObject& object)
                      {
                          const Colour shown = ShownColour(object.colour);
                          cairo_set_source_rgb(cr, shown.r, shown.g, shown.b);
                          Int32 pending = 0;
                          ForEachSegment(object,
                                         [&](std::size_t first, std::size_t count)
                                         {
                                             ForEachSegmentSide(count, object.closed,
                                                                [&](std::size_t a, std::size_t b) {
                                                                    AddSide(cr, object.points[first + a],
                                                                            object.points[first + b],
                                                                            pending);
                                                                });
                                         });
                          cairo_stroke(cr);
                      });
    }

private:
    // Adds side a-b to the path; cairo's cost of one stroke grows faster than its segment count
    // when segments cross, and with opaque colours batches look the same.
    void AddSide(cairo_t* cr, const Vector& a, const Vector& b, Int32& pending) const
    {
        if (++pending >= kBatch)
        {
            cairo_stroke(cr);
            pending = 0;
        }
        Float x0, y0, x1, y1;
        if (_projector.Project(_projector.ToCamera(a), _projector.ToCamera(b), kVectorGuard, x0, y0, x1, y1))
        {
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
        }
    }

    const ResultTree& _tree;
    const Projector& _projector;
};

// What the objects drew in the viewport's handles pass: lines, then handles unless they are drawn
// into pixels, as vectors.
class ViewportItems : public Layer
{
public:
    ViewportItems(const ViewportDrawing& drawing, const Projector& projector, bool handles)
        : _drawing(drawing), _projector(projector), _handles(handles)
    {
    }

    void Draw(cairo_t* cr) const override
    {
        DrawViewportItems(
            cr, _drawing, _handles,
            [&](const Vector& p, Float& x, Float& y) { return _projector.PointToScreen(p, x, y); },
            [&](const Vector& a, const Vector& b)
            {
                Float x0, y0, x1, y1;
                if (_projector.Project(_projector.ToCamera(a), _projector.ToCamera(b), kVectorGuard, x0, y0,
                                       x1, y1))
                {
                    cairo_move_to(cr, x0, y0);
                    cairo_line_to(cr, x1, y1);
                }
            });
    }

private:
    const ViewportDrawing& _drawing;
    const Projector& _projector;
    bool _handles;
};

// The viewport's handles in pixels when the picture shows more than limit of them, else null.
std::unique_ptr<HandleRaster> HandlesInPixels(const ViewportDrawing* drawing, const Projector& projector,
                                              Int64 limit)
{
    if (!drawing)
        return nullptr;
    Int64 shown = 0;
    for (const ViewportHandle& handle : drawing->handles)
    {
        Float x, y;
        shown += projector.PointToScreen(handle.position, x, y);
    }
    if (shown <= limit)
        return nullptr;
    auto raster = std::make_unique<HandleRaster>(projector.Width(), projector.Height());
    for (const ViewportHandle& handle : drawing->handles)
    {
        Float x, y;
        if (projector.PointToScreen(handle.position, x, y))
            raster->Add(x, y, handle.type, handle.colour);
    }
    return raster;
}

// One line of text at the foot of the picture on a light band, cut with "..." to the width.
class Caption : public Layer
{
public:
    Caption(const std::string& text, Int32 width, Int32 height)
        : _text(AsUtf8(text, "?")), _width(width), _height(height) // cairo refuses text that is no UTF-8
    {
    }

    void Draw(cairo_t* cr) const override
    {
        constexpr Float kSize = 13.0, kBand = 22.0, kMargin = 8.0;
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, kSize);
        const std::string shown = Fitted(cr, _width - 2.0 * kMargin);
        cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.85);
        cairo_rectangle(cr, 0.0, _height - kBand, _width, kBand);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
        cairo_move_to(cr, kMargin, _height - 0.5 * (kBand - kSize) - 3.0);
        cairo_show_text(cr, shown.c_str());
    }

private:
    Float Advance(cairo_t* cr, const std::string& text) const
    {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        return extents.x_advance;
    }

    // The longest start of the text (cut between UTF-8 characters) that fits with "...".
    std::string Fitted(cairo_t* cr, Float room) const
    {
        if (Advance(cr, _text) <= room)
            return _text;
        std::vector<std::size_t> starts; // of each character (the text is valid UTF-8)
        for (std::size_t k = 0; k < _text.size(); ++k)
            if ((UChar(_text[k]) & 0xc0) != 0x80)
                starts.push_back(k);
        // The first m characters end where character m starts; all of them do not fit.
        std::size_t low = 0, high = starts.size() - 1;
        while (low < high)
        {
            const std::size_t middle = (low + high + 1) / 2;
            if (Advance(cr, _text.substr(0, starts[middle]) + "...") <= room)
                low = middle;
            else
                high = middle - 1;
        }
        return _text.substr(0, starts[low]) + "...";
    }

    std::string _text;
    Int32 _width;
    Int32 _height;
};

// The SVG's bytes as cairo writes them, and whether memory ran out on the way.
struct SvgOutput
{
    std::string* bytes;
    bool ranOut = false;
};

// No exception may cross cairo's frames: a failed append is a write error to cairo.
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length)
{
    SvgOutput& output = *static_cast<SvgOutput*>(closure);
    try
    {
        output.bytes->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    }
    catch (const std::bad_alloc&)
    {
        output.ranOut = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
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

// Draws the layers on surface (one that cairo may have failed to make) and finishes it; finish
// (e.g. the PNG encoder) runs before the surface is finished. Empty on success, else the reason;
// std::bad_alloc when memory runs out (ranOut: it ran out in a callback of the surface's),
// CairoFailure for another fault of cairo's.
template <typename Finish>
std::string Render(CairoOwner<cairo_surface_t> surface, const std::vector<std::unique_ptr<Layer>>& layers,
                   Int32 width, Int32 height, const bool& ranOut, Finish&& finish)
{
    CheckCairo(cairo_surface_status(surface.get()));
    {
        const CairoOwner<cairo_t> cr(cairo_create(surface.get()));
        CheckCairo(cairo_status(cr.get()));
        DrawLayers(cr.get(), layers, width, height);
        CheckCairo(cairo_status(cr.get()));
    }
    cairo_surface_flush(surface.get());
    const std::string fault = finish(surface.get());
    cairo_surface_finish(surface.get());
    const cairo_status_t finished = cairo_surface_status(surface.get());
    surface.reset();
    if (ranOut)
        throw std::bad_alloc();
    CheckCairo(finished);
    return fault;
}

} // namespace

bool FitCamera(const ResultTree& tree, const std::vector<PictureMesh>& meshes, Float aspect,
               PictureCamera& camera, std::string& why)
{
    camera = PictureCamera();
    const Vector look = -Vector(0.6, 0.5, -1.0).GetNormalized(); // from front, right and above
    const Vector right = Cross(Vector(0.0, 1.0, 0.0), look).GetNormalized();
    const Vector up = Cross(look, right);
    // Within the frame's inner 90%, a point at (x, y, z) along (right, up, look) seen from a camera
    // at (cx, cy, cz) has |x - cx| <= a (z - cz) and |y - cy| <= b (z - cz).
    const Float a = 0.9 * 0.5 * camera.projection.sensorWidth / camera.projection.focalLength;
    const Float b = a / std::max(aspect, 1e-6);

    // Calls global(p) for every point of the content.
    const auto forEachGlobal = [&](auto&& global)
    {
        ForEachSpline(tree,
                      [&](const ResultObject& object)
                      {
                          for (std::size_t i = 0; i < object.points.size(); ++i)
                              global(object.points[i]);
                      });
        for (const PictureMesh& item : meshes)
        {
            Int32 count = 0;
            const Vector* points = MeshPoints(item, count);
            for (Int32 i = 0; i < count; ++i)
                global(item.global * points[i]);
        }
    };

    // The fit works on the content moved to its centre and scaled by a power of two to about a unit
    // across, so that its precision follows the content's size, not its distance from the origin,
    // and no step overflows. Content near the origin and of an everyday size is fitted as it is.
    Vector low(HUGE_VAL), high(-HUGE_VAL);
    forEachGlobal(
        [&](const Vector& p)
        {
            if (IsFinite(p))
            {
                low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
            }
        });
    if (!(low.x <= high.x))
    {
        camera.matrix = Matrix(-look * 2.0, right, up, look); // nothing to show
        return true;
    }
    const Vector middle = low * 0.5 + high * 0.5;
    const Float halfSize =
        std::max({high.x * 0.5 - low.x * 0.5, high.y * 0.5 - low.y * 0.5, high.z * 0.5 - low.z * 0.5});
    const Float distance = std::max({std::abs(middle.x), std::abs(middle.y), std::abs(middle.z)});
    // Content without size (one point) is given one in proportion to its distance, so that the
    // camera can be placed in front of it and shows it as a dot, at any distance. A camera placed
    // within a part in 2^40 of the content's size shows it within a tenth of a pixel; positions
    // there are precise to a part in 2^53 of its distance from the origin.
    const Float size = halfSize > 0.0 ? halfSize : std::max(5e-10, std::ldexp(distance, -30));
    if (size < std::ldexp(distance, -40))
    {
        std::ostringstream text;
        text << std::setprecision(3) << "its size, " << 2.0 * halfSize
             << ", is too small for its distance from "
             << "the origin, " << distance << ": positions there are too coarse to place a camera near it";
        why = text.str();
        return false;
    }
    const Vector centre = distance > std::ldexp(size, 20) ? middle : Vector();
    const int exponent = size >= 0x1p-32 && size <= 0x1p32 ? 0 : std::ilogb(size);
    const bool moved = centre != Vector() || exponent != 0;
    const auto local = [&](const Vector& p)
    {
        return moved ? Vector(std::ldexp(p.x - centre.x, -exponent), std::ldexp(p.y - centre.y, -exponent),
                              std::ldexp(p.z - centre.z, -exponent))
                     : p;
    };
    // The least distance of the camera in front of the content (content without extent across the
    // view: a point, a line along it).
    const Float least = moved ? 2.0 * std::ldexp(size, -exponent) : 1e-9;

    // Calls visit(x, y, z) for every finite point, or every stride-th one.
    std::size_t total = 0;
    const auto forEachPoint = [&](std::size_t stride, auto&& visit)
    {
        std::size_t index = 0;
        forEachGlobal(
            [&](const Vector& global)
            {
                if (index++ % stride == 0 && IsFinite(global))
                {
                    const Vector p = local(global);
                    visit(Dot(p, right), Dot(p, up), Dot(p, look));
                }
            });
        total = index;
    };

    // Per axis, the farthest camera position that holds for every point is the mean of
    // min(z - x / a) and min(z + x / a), at cx = a (min(z + x / a) - min(z - x / a)) / 2.
    Float xLow = HUGE_VAL, xHigh = HUGE_VAL, yLow = HUGE_VAL, yHigh = HUGE_VAL, zMin = HUGE_VAL;
    Vector lo(HUGE_VAL), hi(-HUGE_VAL);
    forEachPoint(1,
                 [&](Float x, Float y, Float z)
                 {
                     xLow = std::min(xLow, z - x / a);
                     xHigh = std::min(xHigh, z + x / a);
                     yLow = std::min(yLow, z - y / b);
                     yHigh = std::min(yHigh, z + y / b);
                     zMin = std::min(zMin, z);
                     lo = {std::min(lo.x, x), std::min(lo.y, y), std::min(lo.z, z)};
                     hi = {std::max(hi.x, x), std::max(hi.y, y), std::max(hi.z, z)};
                 });
    // The camera stays a little in front of the nearest point, also for content without extent
    // across the view (a point, a line along the view).
    const Float front = zMin - 0.1 * std::max((hi - lo).GetLength() * 0.5, least);
    Float cx = 0.5 * a * (xHigh - xLow), cy = 0.5 * b * (yHigh - yLow);
    Float cz = std::min({0.5 * (xLow + xHigh), 0.5 * (yLow + yHigh), front});

    // The looser axis is centred for its own distance, not the camera's: centre both on what the
    // camera sees (on a sample of a large content), then move it to where the tighter axis fills
    // the frame, twice.
    const std::size_t stride = std::max<std::size_t>(1, total / 100000);
    for (int round = 0; round < 2; ++round)
    {
        for (int step = 0; step < 2; ++step)
        {
            // Moving the camera by d across shifts a point at depth z by d / z: equal margins on
            // both sides for the extreme points.
            Float xMax = -HUGE_VAL, xMin = HUGE_VAL, yMax = -HUGE_VAL, yMin = HUGE_VAL;
            Float xMaxDepth = 1.0, xMinDepth = 1.0, yMaxDepth = 1.0, yMinDepth = 1.0;
            forEachPoint(stride,
                         [&](Float x, Float y, Float z)
                         {
                             const Float depth = std::max(z - cz, 1e-300);
                             const Float sx = (x - cx) / depth, sy = (y - cy) / depth;
                             if (sx > xMax)
                                 xMax = sx, xMaxDepth = depth;
                             if (sx < xMin)
                                 xMin = sx, xMinDepth = depth;
                             if (sy > yMax)
                                 yMax = sy, yMaxDepth = depth;
                             if (sy < yMin)
                                 yMin = sy, yMinDepth = depth;
                         });
            if (xMax >= xMin)
                cx += (xMax + xMin) / (1.0 / xMaxDepth + 1.0 / xMinDepth);
            if (yMax >= yMin)
                cy += (yMax + yMin) / (1.0 / yMaxDepth + 1.0 / yMinDepth);
        }
        cz = front;
        forEachPoint(1,
                     [&](Float x, Float y, Float z) {
                         cz = std::min({cz, z - std::abs(x - cx) / a, z - std::abs(y - cy) / b});
                     });
    }
    const Vector position = right * cx + up * cy + look * cz;
    const Vector placed =
        moved ? centre + Vector(std::ldexp(position.x, exponent), std::ldexp(position.y, exponent),
                                std::ldexp(position.z, exponent))
              : position;
    // The picture takes each point's offset from the camera: it must stay finite, also turned.
    const Vector reach(std::max(std::abs(high.x - placed.x), std::abs(low.x - placed.x)),
                       std::max(std::abs(high.y - placed.y), std::abs(low.y - placed.y)),
                       std::max(std::abs(high.z - placed.z), std::abs(low.z - placed.z)));
    if (!IsFinite(reach * 2.0))
    {
        std::ostringstream text;
        text << std::setprecision(3)
             << "a camera that sees it whole would lie past the largest coordinate: it reaches "
             << std::max({std::abs(low.x), std::abs(low.y), std::abs(low.z), std::abs(high.x),
                          std::abs(high.y), std::abs(high.z)})
             << " from the origin";
        why = text.str();
        return false;
    }
    camera.matrix = Matrix(placed, right, up, look);
    return true;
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
    PictureCamera camera = options.camera;
    std::string why;
    if (!options.hasCamera && !FitCamera(tree, meshes, Float(width) / height, camera, why))
    {
        error = name + ": no view shows the content: " + why;
        return false;
    }
    if (IsSingularMatrix(camera.matrix))
    {
        error = name + ": the camera's matrix is singular";
        return false;
    }
    const Projector projector(camera, width, height);

    // The meshes, and the splines for the PNG (and for an SVG past the vector limit), are drawn
    // into pixels once.
    SideRasteriser sides(projector);
    const CoverageRaster grey = MeshRaster(meshes, projector, sides);
    const bool vectorSplines = SplineSideCount(tree) <= options.vectorSideLimit;
    std::unique_ptr<ColourRaster> colour;
    if (png || !vectorSplines)
        colour = SplineRaster(tree, projector, sides);

    // The caption's font came through cairo's and fontconfig's process-wide caches: they are let go
    // with the picture (no cairo object is left), however it ends, so that nothing of them outlives
    // it; loading them again costs a few milliseconds.
    struct FontCaches
    {
        bool used;
        ~FontCaches()
        {
            if (used)
            {
                cairo_debug_reset_static_data();
                FcFini();
            }
        }
    } fontCaches{!options.caption.empty()};
    std::string fault;
    try
    {
        const std::unique_ptr<HandleRaster> handles =
            HandlesInPixels(options.viewport, projector, options.vectorHandleLimit);
        // The layers on top of the base image, in drawing order; a further layer goes in this list.
        const auto layersOver = [&](std::unique_ptr<ImageLayer> base, bool strokes)
        {
            std::vector<std::unique_ptr<Layer>> layers;
            layers.push_back(std::move(base));
            if (strokes)
                layers.push_back(std::make_unique<SplineStrokes>(tree, projector));
            if (options.viewport && !options.viewport->IsEmpty())
                layers.push_back(std::make_unique<ViewportItems>(*options.viewport, projector, !handles));
            if (handles)
                layers.push_back(MakeHandleImage(*handles));
            if (!options.caption.empty())
                layers.push_back(std::make_unique<Caption>(options.caption, width, height));
            return layers;
        };
        if (svg)
        {
            const std::vector<std::unique_ptr<Layer>> layers =
                layersOver(MakeBaseImage(grey, vectorSplines ? nullptr : colour.get()), vectorSplines);
            bool ready = true;
            for (const std::unique_ptr<Layer>& layer : layers)
                ready = ready && layer->ReadyForSvg();
            SvgOutput output{&images.svg};
            if (!ready)
                fault = "the PNG encoder failed";
            else
                fault = Render(CairoOwner<cairo_surface_t>(cairo_svg_surface_create_for_stream(
                                   AppendToString, &output, width, height)),
                               layers, width, height, output.ranOut,
                               [](cairo_surface_t*) { return std::string(); });
        }
        const bool noCallback = false;
        if (fault.empty() && png)
            fault = Render(
                CairoOwner<cairo_surface_t>(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
                layersOver(MakeBaseImage(grey, colour.get()), false), width, height, noCallback,
                [&](cairo_surface_t* surface)
                {
                    return EncodePng(cairo_image_surface_get_data(surface), width, height,
                                     cairo_image_surface_get_stride(surface), PngPixels::RGB, images.png)
                               ? std::string()
                               : std::string("the PNG encoder failed");
                });
    }
    catch (const CairoFailure& failure)
    {
        fault = cairo_status_to_string(failure.status);
    }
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
