// How a run's picture looks: splines that stand out from a fainter mesh, a fitted view that fills
// the frame at any distance and size, the caption, dense meshes drawn into pixels as they are, and
// long lines whose cost follows the pixels whatever the overdraw; and memory running out while it
// is drawn.
#include "AddressReserve.h"
#include "Picture.h"
#include "PictureRaster.h"
#include "ViewportDraw.h"
#include "host_test_support.h"
#include "picture_support.h"

#include "sdk/testing.h"

#include <cairo.h>
#include <malloc.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{

using testsupport::Decode;
using testsupport::FrontCamera;
using testsupport::Pixels;

// Renders both files; the PNG decoded.
Pixels Render(const host::ResultTree& tree, const std::vector<host::PictureMesh>& meshes,
              const host::PictureOptions& options, std::string* svg = nullptr)
{
    host::PictureImages images;
    std::string error;
    EXPECT_TRUE(host::RenderPicture(tree, meshes, options, true, true, "picture", images, error)) << error;
    if (svg)
        *svg = images.svg;
    return Decode(images.png);
}

// One generator's null holding one spline per entry: (colour, points, closed).
struct DrawnSpline
{
    host::Colour colour;
    std::vector<Vector> points;
    bool closed = false;
};
testsupport::HandResults Splines(const std::vector<DrawnSpline>& splines)
{
    testsupport::HandResults results;
    host::GeneratorResult generator;
    generator.name = "Gen";
    host::ResultObject root;
    root.type = "null";
    const Int32 rootIndex = generator.AddObject(root, -1);
    for (const DrawnSpline& drawn : splines)
    {
        host::ResultObject spline;
        spline.colour = drawn.colour;
        spline.closed = drawn.closed;
        results.SetSpline(spline, drawn.points, {Int32(drawn.points.size())});
        generator.AddObject(spline, rootIndex);
    }
    results.tree.generators.push_back(generator);
    return results;
}

// The smallest box holding every pixel that is not white.
struct Box
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box InkBox(const Pixels& pixels)
{
    Box box;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.At(x, y) != 0xffffffu)
            {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

} // namespace

// The mesh is a light grey; the generator's default white is drawn as a dark saturated red, other
// light colours darkened with their hue kept, and lines are 2 pixels wide.
TEST(HostPictureLook, SplinesStandOutFromAFainterMesh)
{
    // An upright grid of 5-unit cells behind a white line along X (y = 0) and a light yellow one
    // along Y (x = 40).
    const host::PlainMesh grid = testsupport::PlainMeshOfMade(testsupport::MakeGrid(40, 40, 5.0));
    const std::vector<host::PictureMesh> meshes = {
        {&grid, Matrix({0, 0, 100}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0})}};
    const testsupport::HandResults splines = Splines(
        {{{1.0, 1.0, 1.0}, {{-80, 0, 0}, {80, 0, 0}}}, {{1.0, 1.0, 0.5}, {{40, -80, 0}, {40, 80, 0}}}});
    const host::ResultTree& tree = splines.tree;
    const Pixels pixels = Render(tree, meshes, FrontCamera(400, 300));
    ASSERT_EQ(pixels.width, 400);

    int mesh = 0, darkestMesh = 255;
    for (std::uint32_t c : pixels.rgb)
        if (c != 0xffffffu && Pixels::R(c) == Pixels::G(c) && Pixels::G(c) == Pixels::B(c))
        {
            ++mesh;
            darkestMesh = std::min(darkestMesh, Pixels::R(c));
        }
    EXPECT_GT(mesh, 3000) << "the wireframe";
    EXPECT_GE(darkestMesh, 205) << "fainter than a light grey of 0.8";

    // Down the column at x = 100 (between grid lines) the white line crosses row 150.
    int redRows = 0;
    for (int y = 140; y < 160; ++y)
    {
        const std::uint32_t c = pixels.At(100, y);
        if (Pixels::R(c) - Pixels::G(c) > 100 && Pixels::R(c) - Pixels::B(c) > 80)
            ++redRows;
    }
    EXPECT_GE(redRows, 2) << "at least 1.5 pixels wide";
    const std::uint32_t core = pixels.At(100, 150);
    EXPECT_GT(Pixels::R(core), 150);
    EXPECT_LT(Pixels::G(core), 60);

    // The light yellow stays yellow (red and green alike, blue below) and turns dark.
    int yellow = 0;
    for (int x = 250; x < 270; ++x)
    {
        const std::uint32_t c = pixels.At(x, 60);
        if (std::abs(Pixels::R(c) - Pixels::G(c)) < 8 && Pixels::R(c) - Pixels::B(c) > 40)
        {
            ++yellow;
            EXPECT_LT(0.2126 * Pixels::R(c) + 0.7152 * Pixels::G(c) + 0.0722 * Pixels::B(c), 0.46 * 255);
        }
    }
    EXPECT_GE(yellow, 1) << "the yellow line across row 60";
}

// Without a camera the view looks from the front, right and above and fits the content to 90% of
// the frame along its tighter side, centred.
TEST(HostPictureLook, FittedViewFillsMostOfTheFrame)
{
    const host::PlainMesh cube = testsupport::PlainMeshOfMade(testsupport::MakeCube(200.0));
    const host::PlainMesh plane = testsupport::PlainMeshOfMade(testsupport::MakeGrid(10, 10, 100.0));
    const host::PlainMesh* cases[] = {&cube, &plane};
    for (const host::PlainMesh* mesh : cases)
    {
        // Far from the origin: only a fitted view shows it.
        const std::vector<host::PictureMesh> meshes = {{mesh, MatrixMove({5e4, -2e4, 3e4})}};
        host::PictureOptions options;
        options.width = 400;
        options.height = 300;
        const Pixels pixels = Render(host::ResultTree(), meshes, options);
        const Box box = InkBox(pixels);
        const double across = double(box.right - box.left + 1) / pixels.width;
        const double down = double(box.bottom - box.top + 1) / pixels.height;
        EXPECT_GT(std::max(across, down), 0.87) << "fills the frame along one side";
        EXPECT_LT(std::max(across, down), 0.93);
        EXPECT_NEAR(box.left, pixels.width - 1 - box.right, 0.03 * pixels.width) << "centred across";
        EXPECT_NEAR(box.top, pixels.height - 1 - box.bottom, 0.03 * pixels.height) << "centred down";
    }
}

// The caption is one line of dark text on the foot of the picture, cut to fit the width.
TEST(HostPictureLook, CaptionSitsAtTheFoot)
{
    const testsupport::HandResults splines = Splines({{{0.0, 0.0, 1.0}, {{-50, 0, 0}, {50, 0, 0}}}});
    const host::ResultTree& tree = splines.tree;
    host::PictureOptions options = FrontCamera(320, 240);
    std::string svg;
    const Pixels plain = Render(tree, {}, options, &svg);
    EXPECT_EQ(svg.find("glyph"), std::string::npos);
    options.caption = "cube.json: Cube Edge Chains (Edge mode): 12 runs, 48 points";
    const Pixels captioned = Render(tree, {}, options, &svg);
    EXPECT_NE(svg.find("glyph"), std::string::npos) << "the text is in the SVG too";

    const auto darkInFoot = [](const Pixels& pixels, int& rightmost)
    {
        int dark = 0;
        rightmost = -1;
        for (int y = pixels.height - 20; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (Pixels::G(pixels.At(x, y)) < 100)
                {
                    ++dark;
                    rightmost = std::max(rightmost, x);
                }
        return dark;
    };
    int rightmost = 0;
    EXPECT_EQ(darkInFoot(plain, rightmost), 0);
    EXPECT_GT(darkInFoot(captioned, rightmost), 100);
    EXPECT_EQ(InkBox(captioned).top, InkBox(plain).top) << "only the foot changes";

    // A file name may hold bytes that are no UTF-8 (cairo refuses such text): they show as "?".
    options.caption = "part\xff\xc3(\xed\xa0\x80.off: W (Edge mode): 1 run, 2 points";
    EXPECT_GT(darkInFoot(Render(tree, {}, options), rightmost), 100);

    options.caption = std::string(400, 'W');
    const Pixels cut = Render(tree, {}, options);
    EXPECT_GT(darkInFoot(cut, rightmost), 100);
    EXPECT_LT(rightmost, 320 - 4) << "the text stops before the edge";
}

// Polygon objects are read in place and drawn as their plain copies are; a grid of quads smaller
// than a pixel covers its projected square evenly, and nothing around it.
TEST(HostPictureLook, DenseMeshesDrawAsTheyAre)
{
    PolygonObject* object = testsupport::MakeGrid(300, 300, 200.0 / 300.0);
    const host::PlainMesh copy = host::PlainMeshOf(*object);
    const Matrix upright({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}); // the XZ plane turned to face -Z
    const host::PictureOptions options = FrontCamera(400, 300);
    const std::vector<host::PictureMesh> inPlace = {{nullptr, upright, object}};
    const std::vector<host::PictureMesh> copied = {{&copy, upright}};
    host::PictureImages a, b;
    std::string error;
    ASSERT_TRUE(host::RenderPicture(host::ResultTree(), inPlace, options, true, true, "a", a, error))
        << error;
    ASSERT_TRUE(host::RenderPicture(host::ResultTree(), copied, options, true, true, "b", b, error)) << error;
    EXPECT_EQ(a.png, b.png);
    BaseObject::Free(object);

    // The grid spans 200 units at distance 300: 400 * 200 / 300 pixels, centred.
    const Pixels pixels = Decode(a.png);
    const double half = 0.5 * 400.0 * 200.0 / 300.0;
    int inside = 0, insideGrey = 0, outsideGrey = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const double dx = std::abs(x + 0.5 - 200.0), dy = std::abs(y + 0.5 - 150.0);
            const bool grey = pixels.At(x, y) != 0xffffffu;
            if (dx < half - 1.5 && dy < half - 1.5)
            {
                ++inside;
                insideGrey += grey ? 1 : 0;
            }
            else if (dx > half + 1.5 || dy > half + 1.5)
                outsideGrey += grey ? 1 : 0;
        }
    EXPECT_EQ(insideGrey, inside) << "an even tone";
    EXPECT_EQ(outsideGrey, 0);
}

namespace
{

// A cube of the given edge around centre, with the centre in its points (as a mesh file has it).
host::PlainMesh CubeAround(const Vector& centre, Float edge)
{
    host::PlainMesh cube;
    for (int k = 0; k < 8; ++k)
        cube.points.push_back(centre +
                              Vector(k & 1 ? 0.5 : -0.5, k & 2 ? 0.5 : -0.5, k & 4 ? 0.5 : -0.5) * edge);
    cube.AddPolygon({0, 1, 3, 2});
    cube.AddPolygon({4, 6, 7, 5});
    cube.AddPolygon({0, 4, 5, 1});
    cube.AddPolygon({2, 3, 7, 6});
    cube.AddPolygon({0, 2, 6, 4});
    cube.AddPolygon({1, 5, 7, 3});
    return cube;
}

} // namespace

// The fitted view holds wherever the content lies and whatever its size, as long as positions
// there are fine enough to place a camera near it and the camera stands within the largest
// coordinate; otherwise fitting fails and says why. Content of no size (every point at one
// position) is a dot in the middle, at any distance a camera can reach. Both the picture fitted on
// its own and the picture through the fitted camera (the view a mesh file's document gets) show
// the same image, filling the frame.
TEST(HostPictureLook, FittedViewHoldsAtAnyDistanceAndSize)
{
    enum Outcome
    {
        FITS,
        DOT,
        TOO_SMALL,
        TOO_LARGE
    };
    const struct
    {
        Float distance; // of the centre along X
        Float edge;
        Outcome outcome;
    } cases[] = {
        // clang-format off
        {0.0, 1e-300, FITS},
        {0.0, 1e-20, FITS},
        {0.0, 1.0, FITS},
        {0.0, 1e20, FITS},
        {0.0, 1e300, FITS},
        {0.0, 1e307, FITS},
        {1e-300, 1e-300, FITS},
        {1e-20, 1e-3, FITS},
        {1e5, 1.0, FITS},
        {1e20, 1e10, FITS},
        {1e32, 1e21, FITS},
        {1e34, 1e23, FITS},
        {1e100, 1e90, FITS},
        {1e150, 1e140, FITS},
        {1e300, 1e290, FITS},
        {1e300, 1e300, FITS},
        {1e-300, 1e300, FITS},
        {1e308, 1e300, FITS},
        {0.0, 0.0, DOT},
        {1.0, 0.0, DOT},
        {1e20, 0.0, DOT},
        {1e300, 0.0, DOT},
        {1.7e308, 0.0, DOT},
        {1.0, 1e-20, TOO_SMALL},
        {1e20, 1e3, TOO_SMALL},
        {1e32, 1.0, TOO_SMALL},
        {1e100, 1.0, TOO_SMALL},
        {1e150, 1e-150, TOO_SMALL},
        {1e300, 1e280, TOO_SMALL},
        {0.0, 1e308, TOO_LARGE},
        {1.5e308, 5e307, TOO_LARGE},
        {1.7e308, 1e307, TOO_LARGE},
        {DBL_MAX, 0.0, TOO_LARGE},
        // clang-format on
    };
    for (const auto& c : cases)
    {
        const host::PlainMesh cube = CubeAround(Vector(c.distance, 0.0, 0.0), c.edge);
        const std::vector<host::PictureMesh> meshes = {{&cube, Matrix()}};
        std::ostringstream name;
        name << "a cube of " << c.edge << " at " << c.distance;
        host::PictureCamera camera;
        std::string why;
        const bool fitted = host::FitCamera(host::ResultTree(), meshes, 160.0 / 120.0, camera, why);
        ASSERT_EQ(fitted, c.outcome == FITS || c.outcome == DOT) << name.str() << ": " << why;
        if (!fitted)
        {
            EXPECT_EQ(why.find(c.outcome == TOO_SMALL ? "its size, "
                                                      : "a camera that sees it whole would lie past "
                                                        "the largest coordinate: it reaches "),
                      0u)
                << name.str() << ": " << why;
            EXPECT_NE(why.find(c.outcome == TOO_SMALL ? "is too small for its distance" : "from the origin"),
                      std::string::npos)
                << name.str() << ": " << why;
            host::PictureOptions options;
            options.width = 160;
            options.height = 120;
            host::PictureImages images;
            std::string error;
            EXPECT_FALSE(host::RenderPicture(host::ResultTree(), meshes, options, true, true, "picture",
                                             images, error));
            EXPECT_EQ(error, "picture: no view shows the content: " + why);
            continue;
        }
        host::PictureOptions options;
        options.width = 160;
        options.height = 120;
        const Pixels own = Render(host::ResultTree(), meshes, options);
        options.hasCamera = true;
        options.camera = camera;
        const Pixels through = Render(host::ResultTree(), meshes, options);
        EXPECT_EQ(own.rgb, through.rgb) << name.str();
        const Box box = InkBox(through);
        if (c.outcome == DOT)
        {
            EXPECT_LE(box.right - box.left, 1) << name.str();
            EXPECT_LE(box.bottom - box.top, 1) << name.str();
            EXPECT_NEAR(box.left, through.width / 2, 1) << name.str();
            EXPECT_NEAR(box.top, through.height / 2, 1) << name.str();
            continue;
        }
        const double across = double(box.right - box.left + 1) / through.width;
        const double down = double(box.bottom - box.top + 1) / through.height;
        EXPECT_GT(std::max(across, down), 0.86) << name.str() << ": fills the frame along one side";
        EXPECT_LT(std::max(across, down), 0.94) << name.str();
        EXPECT_NEAR(box.left, through.width - 1 - box.right, 0.04 * through.width) << name.str();
        EXPECT_NEAR(box.top, through.height - 1 - box.bottom, 0.04 * through.height) << name.str();
    }
}

// A camera far from the origin sees the content near it as the same camera at the origin sees the
// same content there: points are taken relative to the camera before they are turned (here every
// offset from the camera is exact, so the pictures match to the byte).
TEST(HostPictureLook, FarCameraSeesAsANearOne)
{
    const auto picture = [](const Vector& offset, Float edge)
    {
        const host::PlainMesh cube = CubeAround(offset + Vector(0.125, -0.5, 0.0) * edge, edge);
        host::PictureOptions options = FrontCamera(160, 120);
        options.camera.matrix = Matrix(offset - Vector(0.0, 0.0, 3.0 * edge), Vector(1.0, 0.0, 0.0),
                                       Vector(0.0, 0.96, 0.28), Vector(0.0, -0.28, 0.96));
        host::PictureImages images;
        std::string error;
        EXPECT_TRUE(host::RenderPicture(host::ResultTree(), {{&cube, Matrix()}}, options, true, true,
                                        "picture", images, error))
            << error;
        return images;
    };
    // Offsets of 2^k, with cubes whose corners and camera stay exact there.
    const struct
    {
        Float offset;
        Float edge;
    } cases[] = {{0x1p40, 8.0}, {0x1p52, 8.0}, {0x1p62, 8192.0}, {0x1p200, 0x1p160}};
    for (const auto& c : cases)
    {
        const host::PictureImages near = picture(Vector(), c.edge);
        const host::PictureImages far = picture(Vector(c.offset, -c.offset, c.offset), c.edge);
        EXPECT_TRUE(near.png == far.png) << c.offset;
        EXPECT_GT(InkBox(Decode(far.png)).right, 0) << c.offset;
    }
}

namespace
{

// Long lines of a picture w x h, as a layer is given them.
struct Line
{
    Float x0, y0, x1, y1;
};

// n lines from the middle of a w x h picture to points around a circle of the given radius.
std::vector<Line> Fan(int n, Float w, Float h, Float radius)
{
    std::vector<Line> lines;
    for (int k = 0; k < n; ++k)
    {
        const Float angle = 2.0 * M_PI * k / n;
        lines.push_back(
            {0.5 * w, 0.5 * h, 0.5 * w + radius * std::cos(angle), 0.5 * h + radius * std::sin(angle)});
    }
    return lines;
}

// n copies of a long line, each moved by step pixels across from the one before.
std::vector<Line> Shifted(int n, Float step)
{
    std::vector<Line> lines;
    for (int k = 0; k < n; ++k)
        lines.push_back({3.0, 5.0 + k * step, 60.0, 40.0 + k * step});
    return lines;
}

} // namespace

// A side repeated (a triangle given a thousand times, in either direction) is traced once and
// leaves the layer, and the picture, as one drawing does; the coloured layer traces it again after another
// colour, so that the later line still wins a tie, as drawing every line does (worked out line by line).
TEST(HostPictureCost, RepeatedSidesAreTracedOnce)
{
    // A triangle given a thousand times over its own points, or over copies of them, draws as once.
    host::PlainMesh once, again, copied;
    once.points = again.points = {{-60, -40, 0}, {70, -20, 0}, {-10, 50, 0}};
    once.AddPolygon({0, 1, 2});
    for (int copy = 0; copy < 1000; ++copy)
    {
        again.AddPolygon({0, 1, 2});
        for (int k = 0; k < 3; ++k)
            copied.points.push_back(once.points[std::size_t(k)]);
        copied.AddPolygon({3 * copy, 3 * copy + 1, 3 * copy + 2});
    }
    const host::PictureOptions front = FrontCamera(160, 120);
    const Pixels drawnOnce = Render(host::ResultTree(), {{&once, Matrix()}}, front);
    EXPECT_EQ(Render(host::ResultTree(), {{&again, Matrix()}}, front).rgb, drawnOnce.rgb);
    EXPECT_EQ(Render(host::ResultTree(), {{&copied, Matrix()}}, front).rgb, drawnOnce.rgb);

    const Line triangle[3] = {{4.5, 6.25, 58.0, 9.0}, {58.0, 9.0, 20.0, 44.5}, {20.0, 44.5, 4.5, 6.25}};
    host::CoverageRaster single(64, 48), repeated(64, 48);
    for (const Line& l : triangle)
        single.AddLine(l.x0, l.y0, l.x1, l.y1, 0.8);
    for (int copy = 0; copy < 1000; ++copy)
        for (const Line& l : triangle)
        {
            if (copy % 2)
                repeated.AddLine(l.x1, l.y1, l.x0, l.y0, 0.8);
            else
                repeated.AddLine(l.x0, l.y0, l.x1, l.y1, 0.8);
        }
    EXPECT_EQ(repeated.TracedPixels(), single.TracedPixels());
    for (Int32 y = 0; y < 48; ++y)
        for (Int32 x = 0; x < 64; ++x)
            ASSERT_EQ(repeated.At(x, y), single.At(x, y)) << x << ", " << y;

    // Red, blue, red on the same sides: every pixel ends as the brute force leaves it.
    const std::uint32_t colours[3] = {0xff0000u, 0x0000ffu, 0xff0000u};
    host::ColourRaster layer(64, 48);
    std::vector<float> coverage(64 * 48, 0.0f);
    std::vector<std::uint32_t> colour(64 * 48, 0u);
    for (std::uint32_t c : colours)
        for (int copy = 0; copy < 300; ++copy)
            for (const Line& l : triangle)
            {
                layer.AddLine(l.x0, l.y0, l.x1, l.y1, 2.0, c);
                host::RasterLine(l.x0, l.y0, l.x1, l.y1, 2.0, 64, 48,
                                 [&](Int32 x, Int32 y, Float cover)
                                 {
                                     const std::size_t at = std::size_t(y) * 64 + std::size_t(x);
                                     const float value = float(std::min(1.0, cover));
                                     if (value >= coverage[at])
                                         coverage[at] = value, colour[at] = c;
                                 });
            }
    for (Int32 y = 0; y < 48; ++y)
        for (Int32 x = 0; x < 64; ++x)
        {
            const std::size_t at = std::size_t(y) * 64 + std::size_t(x);
            ASSERT_EQ(layer.CoverageAt(x, y), coverage[at]) << x << ", " << y;
            if (coverage[at] > 0.0f)
            {
                ASSERT_EQ(layer.ColourAt(x, y), colour[at]) << x << ", " << y;
            }
        }
    host::ColourRaster oneColour(64, 48);
    for (const Line& l : triangle)
        oneColour.AddLine(l.x0, l.y0, l.x1, l.y1, 2.0, colours[0]);
    EXPECT_EQ(layer.TracedPixels(), 3 * oneColour.TracedPixels()) << "each colour's sides traced once";
}

// Many distinct long lines over the same pixels (a fan of thin triangles' sides, a line moved a
// little at a time) cost at most a fixed number of traced pixels per picture pixel, and still
// draw what they cover.
TEST(HostPictureCost, OverlappingLinesStayWithinTheirPixels)
{
    const Int32 w = 64, h = 48;
    const Int64 bound = (host::LongLineGate::kCellLevels + 1) * host::LongLineGate::kTracedPerPixel * w * h +
                        8 * (w + h); // and the line that crosses the last budget
    const struct
    {
        const char* name;
        std::vector<Line> lines;
    } cases[] = {{"fan", Fan(20000, w, h, 22.0)}, {"shifted", Shifted(20000, 1e-3)}};
    for (const auto& c : cases)
        for (const Float lineWidth : {0.8, 2.0})
        {
            host::CoverageRaster grey(w, h);
            host::ColourRaster colour(w, h);
            std::vector<float> brute(std::size_t(w * h), 0.0f);
            for (const Line& l : c.lines)
            {
                grey.AddLine(l.x0, l.y0, l.x1, l.y1, lineWidth);
                colour.AddLine(l.x0, l.y0, l.x1, l.y1, lineWidth, 0x336699u);
                host::RasterLine(l.x0, l.y0, l.x1, l.y1, lineWidth, w, h,
                                 [&](Int32 x, Int32 y, Float cover)
                                 {
                                     float& cell = brute[std::size_t(y * w + x)];
                                     cell = std::max(cell, float(std::min(1.0, cover)));
                                 });
            }
            EXPECT_LE(grey.TracedPixels(), bound) << c.name;
            EXPECT_LE(colour.TracedPixels(), bound) << c.name;
            // Every pixel the lines cover well is drawn, none more than they cover.
            for (Int32 y = 0; y < h; ++y)
                for (Int32 x = 0; x < w; ++x)
                {
                    const float all = brute[std::size_t(y * w + x)];
                    if (all >= 0.5f)
                    {
                        EXPECT_GT(grey.At(x, y), 0.0f) << c.name << " " << x << ", " << y;
                    }
                    EXPECT_LE(grey.At(x, y), all) << c.name << " " << x << ", " << y;
                }
        }
}

namespace
{

// Writes text to a pipe whole (a child's report to its parent).
void WriteAll(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();)
    {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote <= 0)
            return;
        done += std::size_t(wrote);
    }
}

// The whole of what a child wrote to a pipe until it ended, and how it ended.
struct ChildReport
{
    std::string text;
    bool signalled = false;
    int code = -1;
};
template <typename Body> ChildReport RunInChild(Body&& body)
{
    ChildReport report;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return report;
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(pipe[0]);
        body(pipe[1]);
        ::_exit(0);
    }
    ::close(pipe[1]);
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        report.text.append(buffer, std::size_t(got));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    report.signalled = WIFSIGNALED(status);
    report.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return report;
}

// svg with the numbers after each `id="NAME` and `#NAME` left out: cairo numbers the SVG's images,
// surfaces and glyphs on from the last picture's.
std::string WithoutNumbers(const std::string& svg)
{
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto numeral = [](char c) { return (c >= '0' && c <= '9') || c == '-'; };
    std::string out;
    out.reserve(svg.size());
    for (std::size_t i = 0; i < svg.size();)
    {
        const std::size_t mark = svg.compare(i, 4, "id=\"") == 0 ? 4 : svg[i] == '#' ? 1 : 0;
        std::size_t end = i + mark;
        while (mark > 0 && end < svg.size() && lower(svg[end]))
            ++end;
        if (mark == 0 || end == i + mark || end == svg.size() || !numeral(svg[end]))
        {
            out += svg[i++];
            continue;
        }
        out.append(svg, i, end - i);
        while (end < svg.size() && numeral(svg[end]))
            ++end;
        i = end;
    }
    return out;
}

// Whether two pictures drawn in one process are the same.
bool SamePicture(const host::PictureImages& a, const host::PictureImages& b)
{
    return a.png == b.png && WithoutNumbers(a.svg) == WithoutNumbers(b.svg);
}

} // namespace

// Every allocation made while a picture is drawn fails in turn: each drawing ends in
// std::bad_alloc (or whole, with the same bytes) and leaves cairo sound, so that the picture lets
// its font caches go (cairo asserts that no font is in use then, ending the process) and the next
// picture comes out byte for byte as before. With vector and pixel handles and splines, and a
// caption cut to the width. In a child process, which reports each failure before trying it.
TEST(HostPictureMemory, EveryFailedAllocationLeavesCairoSoundForTheNextPicture)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build: operator new is the sanitizer's, the seam does not see it";
    const host::PlainMesh grid = testsupport::PlainMeshOfMade(testsupport::MakeGrid(6, 6, 20.0));
    const std::vector<host::PictureMesh> meshes = {
        {&grid, Matrix({0, 0, 20}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0})}};
    const testsupport::HandResults splines =
        Splines({{{1.0, 1.0, 1.0}, {{-40, 0, 0}, {40, 0, 0}, {40, 30, 0}}, true},
                 {{0.0, 0.4, 1.0}, {{-30, -30, 0}, {30, 20, 0}}}});
    host::ViewportDrawing drawing;
    for (int k = 0; k < 12; ++k)
        drawing.handles.push_back({Vector(-44.0 + 8.0 * k, 3.0 * (k % 4), 0.0), Vector(1.0, 1.0, 0.0),
                                   k % 2 ? DRAWHANDLE::SMALL : DRAWHANDLE::BIG, 0, DRAWPASS::HANDLES});
    drawing.lines.push_back({Vector(-40, -20, 0), Vector(40, -20, 0), Vector(0, 0, 1), 0, DRAWPASS::HANDLES});
    const struct
    {
        const char* name;
        Int64 vectorSideLimit;
        Int64 vectorHandleLimit;
    } cases[] = {{"vectors", 20000, 2000}, {"pixels", 0, 0}};
    for (const auto& c : cases)
    {
        host::PictureOptions options = FrontCamera(96, 72);
        options.viewport = &drawing;
        options.caption = "a caption far longer than the picture is wide, so that it is cut to fit";
        options.vectorSideLimit = c.vectorSideLimit;
        options.vectorHandleLimit = c.vectorHandleLimit;
        const ChildReport child = RunInChild(
            [&](int out)
            {
                const auto draw = [&](host::PictureImages& images)
                {
                    std::string error;
                    return host::RenderPicture(splines.tree, meshes, options, true, true, "p", images, error);
                };
                host::PictureImages whole;
                sdktest::FailAllocationAt(INT64_MAX);
                if (!draw(whole))
                    return;
                const Int64 count = sdktest::CountedAllocations();
                WriteAll(out, "count " + std::to_string(count) + "\n");
                for (Int64 n = 1; n <= count; ++n)
                {
                    WriteAll(out, "failing " + std::to_string(n) + ": ");
                    std::string outcome = "bad_alloc";
                    try
                    {
                        sdktest::FailAllocationAt(n);
                        host::PictureImages images;
                        outcome = !draw(images)                                        ? "failed"
                                  : images.svg == whole.svg && images.png == whole.png ? "whole"
                                                                                       : "different";
                    }
                    catch (const std::bad_alloc&)
                    {
                    }
                    sdktest::FailAllocationAt(0);
                    host::PictureImages next;
                    const bool same = draw(next) && SamePicture(next, whole);
                    WriteAll(out, outcome + (same ? "" : ", the next picture differs") + "\n");
                }
            });
        SCOPED_TRACE(c.name);
        const std::string tail =
            child.text.substr(child.text.size() - std::min<std::size_t>(child.text.size(), 200));
        ASSERT_FALSE(child.signalled) << "the child ended by a signal; it wrote last: " << tail;
        ASSERT_EQ(child.code, 0);
        std::istringstream lines(child.text);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        const Int64 count = std::stoll(line.substr(line.find(' ') + 1));
        EXPECT_GT(count, 20) << "the seam sees the picture's allocations";
        Int64 ranOut = 0, tried = 0;
        while (std::getline(lines, line))
        {
            ++tried;
            const std::string outcome = line.substr(line.find(": ") + 2);
            EXPECT_TRUE(outcome == "bad_alloc" || outcome == "whole") << line;
            ranOut += outcome == "bad_alloc";
        }
        EXPECT_EQ(tried, count);
        EXPECT_GT(ranOut, count / 2);
    }
}

// The room held back for cairo's copy of an image is address space only: it takes no resident
// memory and none of malloc's, though an address-space limit counts it, and it goes back whole.
TEST(HostPictureMemory, HeldBackRoomTakesNoMemory)
{
    const auto status = [](const char* key)
    {
        std::ifstream file("/proc/self/status");
        std::string line;
        while (std::getline(file, line))
            if (line.rfind(key, 0) == 0)
                return std::stoll(line.substr(std::strlen(key))) * 1024;
        return -1LL;
    };
    constexpr std::size_t kBytes = std::size_t(48) << 20;
    const struct mallinfo2 mallocBefore = ::mallinfo2();
    const long long sizeBefore = status("VmSize:"), residentBefore = status("VmRSS:");
    {
        const host::AddressReserve reserve(kBytes);
        const struct mallinfo2 mallocHeld = ::mallinfo2();
        EXPECT_GE(status("VmSize:") - sizeBefore, (long long)kBytes);
        EXPECT_LT(status("VmRSS:") - residentBefore, 1LL << 20);
        EXPECT_LT(mallocHeld.uordblks + mallocHeld.hblkhd,
                  mallocBefore.uordblks + mallocBefore.hblkhd + (1 << 20))
            << "none of it from malloc";
        EXPECT_EQ(mallocHeld.arena, mallocBefore.arena);
    }
    EXPECT_LT(status("VmSize:") - sizeBefore, 1LL << 20);
}
