// How a run's picture looks: splines that stand out from a fainter mesh, a fitted view that fills
// the frame, the caption, and dense meshes drawn into pixels as they are.
#include "Picture.h"
#include "host_test_support.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace
{

// A decoded PNG: 0xRRGGBB per pixel, row by row.
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;

    std::uint32_t At(int x, int y) const { return rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    static int R(std::uint32_t c) { return int((c >> 16) & 0xff); }
    static int G(std::uint32_t c) { return int((c >> 8) & 0xff); }
    static int B(std::uint32_t c) { return int(c & 0xff); }
};

Pixels Decode(const std::string& png)
{
    struct Reader
    {
        const std::string& data;
        std::size_t at = 0;
    } reader{png};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* out, unsigned int length)
        {
            auto* r = static_cast<Reader*>(closure);
            if (r->at + length > r->data.size())
                return CAIRO_STATUS_READ_ERROR;
            std::memcpy(out, r->data.data() + r->at, length);
            r->at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    Pixels pixels;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
    {
        pixels.width = cairo_image_surface_get_width(surface);
        pixels.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                std::uint32_t word;
                std::memcpy(&word, data + std::size_t(y) * std::size_t(stride) + 4 * std::size_t(x), 4);
                pixels.rgb.push_back(word & 0xffffffu);
            }
    }
    cairo_surface_destroy(surface);
    return pixels;
}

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

// A camera on the -Z side looking along +Z at the origin.
host::PictureOptions FrontCamera(Int32 width, Int32 height)
{
    host::PictureOptions options;
    options.width = width;
    options.height = height;
    options.hasCamera = true;
    options.camera.matrix = MatrixMove({0, 0, -300});
    return options;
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
