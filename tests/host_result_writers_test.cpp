/*
 * Tests the host's result writers and picture renderer by building small result trees by hand,
 * writing them as JSON, OBJ and pictures, and checking the text, files and pixels that come back.
 * SampleResults builds one fixed tree through testsupport::HandResults, and SampleTree hands out
 * copies of it. Tests that change points or segments call SampleResults for their own copy
 * instead. File tests write into a TempFolder and compare what they read back with the texts made
 * in memory. Picture tests decode the PNG with cairo and count red, blue and grey pixels rather
 * than comparing whole images.
 */
#include "AtomicFile.h"
#include "Picture.h"
#include "ResultWriters.h"
#include "host_test_support.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <random>
#include <sstream>
#include <unistd.h>

using testsupport::TempFolder;
using Json = nlohmann::ordered_json;

namespace
{

// One generator returning a null with a red closed square (one segment) and a blue open spline of
// two segments, and a second generator that returned nothing.
testsupport::HandResults SampleResults()
{
    testsupport::HandResults results;
    host::GeneratorResult generator;
    generator.name = "Gen";
    // One counter of each kind, plus a zero integer; the JSON test expects the integer, real and
    // text values to come out as JSON number, number and string.
    generator.counters = {{"WIRELOOM_POINTS_REQUIRED", host::ResultCounter::Kind::INTEGER, 8, 0.0, ""},
                          {"WIRELOOM_POINT_CAP_EXCEEDED", host::ResultCounter::Kind::INTEGER, 0, 0.0, ""},
                          {"WIRELOOM_RATE_FRAME", host::ResultCounter::Kind::REAL, 0, 1.5, ""},
                          {"WIRELOOM_USED_POINTS_TEXT", host::ResultCounter::Kind::TEXT, 0, 0.0, "8"}};
    host::ResultObject root;
    root.type = "null";
    root.name = "Gen";
    // AddObject returns the new object's index; -1 makes it a root, and the two splines below hang
    // under it. That gives indices 0 (Gen), 1 (Square) and 2 (Open), which the OBJ test relies on.
    const Int32 rootIndex = generator.AddObject(root, -1);
    host::ResultObject square;
    square.name = "Square";
    square.colour = {1.0, 0.0, 0.0};
    square.closed = true;
    // One segment of four points; because the square is closed, its OBJ polyline returns to its
    // first vertex.
    results.SetSpline(square, {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}}, {4});
    generator.AddObject(square, rootIndex);
    host::ResultObject open;
    open.name = "Open";
    open.colour = {0.0, 0.0, 1.0};
    // Two segments of two points each, so Open writes two separate polylines.
    results.SetSpline(open, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 20, 0}}, {2, 2});
    generator.AddObject(open, rootIndex);
    results.tree.generators.push_back(generator);
    // A generator with no objects; its JSON result is expected to be null.
    host::GeneratorResult empty;
    empty.name = "Idle";
    results.tree.generators.push_back(empty);
    return results;
}

host::ResultTree SampleTree()
{
    // Built once and kept for the whole run; each call returns a copy of its tree.
    static const testsupport::HandResults sample = SampleResults();
    return sample.tree;
}

// Counts the pixels of a PNG whose colour is mostly red, mostly blue and grey (wire).
struct PixelCounts
{
    int red = 0;
    int blue = 0;
    int grey = 0;
    // Stays 0 when the PNG cannot be read, so a missing file shows as width 0 with no pixels
    // counted.
    int width = 0;
};

PixelCounts CountPixels(const std::string& png)
{
    PixelCounts counts;
    // On failure cairo returns an error surface rather than null, which is why the status is
    // checked and the surface is still destroyed below.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
    {
        counts.width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < counts.width; ++x)
            {
                // Rows start stride bytes apart, and stride may be larger than width * 4, so the
                // offset uses stride and not width.
                const unsigned char* p = data + y * stride + x * 4; // B, G, R, A in memory
                // Red needs the R byte above 200 and both G and B below 80; blue is the mirror
                // case.
                counts.red += p[2] > 200 && p[1] < 80 && p[0] < 80;
                counts.blue += p[0] > 200 && p[1] < 80 && p[2] < 80;
                // Equal channels below 245 leave the white background (255) out, while grey and
                // black wire lines are counted.
                counts.grey += p[0] < 245 && p[0] == p[1] && p[1] == p[2];
            }
    }
    cairo_surface_destroy(surface);
    return counts;
}

} // namespace

TEST(HostResultWriters, JsonHoldsTheTreeCountersAndGlobalPoints)
{
    const Json json = Json::parse(host::ResultJsonText(SampleTree()));
    ASSERT_EQ(json["generators"].size(), 2u);
    const Json& gen = json["generators"][0];
    EXPECT_EQ(gen["name"], "Gen");
    EXPECT_EQ(gen["counters"]["WIRELOOM_POINTS_REQUIRED"], 8);
    EXPECT_EQ(gen["counters"]["WIRELOOM_RATE_FRAME"], 1.5);
    EXPECT_EQ(gen["counters"]["WIRELOOM_USED_POINTS_TEXT"], "8");
    const Json& root = gen["result"];
    EXPECT_EQ(root["type"], "null");
    // A null carries no segments key at all, not an empty list.
    EXPECT_FALSE(root.contains("segments"));
    ASSERT_EQ(root["children"].size(), 2u);
    const Json& square = root["children"][0];
    EXPECT_EQ(square["name"], "Square");
    EXPECT_EQ(square["colour"], Json::array({1.0, 0.0, 0.0}));
    EXPECT_EQ(square["closed"], true);
    ASSERT_EQ(square["segments"].size(), 1u);
    // The third point of the square's only segment, (50, 50, 0), written with every coordinate as
    // a real.
    EXPECT_EQ(square["segments"][0]["points"][2], Json::array({50.0, 50.0, 0.0}));
    const Json& open = root["children"][1];
    ASSERT_EQ(open["segments"].size(), 2u);
    // Open's second segment holds points 2 and 3, so its second point is the fourth point, (0, 20,
    // 0).
    EXPECT_EQ(open["segments"][1]["points"][1], Json::array({0.0, 20.0, 0.0}));
    // Idle returned nothing, so its result is null while it still has an entry.
    EXPECT_TRUE(json["generators"][1]["result"].is_null());
}

TEST(HostResultWriters, ObjHasPolylinesPerSegment)
{
    testsupport::HandResults sample = SampleResults();
    // A reference, so the segment change below shows in the text written afterwards.
    const host::ResultTree& tree = sample.tree;
    // A count past the points is cut rather than pointing at vertices that do not exist.
    sample.SetSegments(sample.tree.generators[0].objects[2], {2, 5});
    const std::string text = host::ResultObjText(tree);
    // OBJ vertex indices start at 1 and run across the whole file: the square takes 1..4 and,
    // being closed, ends on 1 again; Open continues at 5.
    EXPECT_NE(text.find("o Gen/Square\nv -50 -50 0\nv 50 -50 0\nv 50 50 0\nv -50 50 0\nl 1 2 3 4 1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("o Gen/Open\nv 0 0 0\nv 10 0 0\nv 0 10 0\nv 0 20 0\nl 5 6\nl 7 8\n"),
              std::string::npos)
        << text;
    // The null named Gen writes no "o" line.
    EXPECT_EQ(text.find("o Gen/Gen"), std::string::npos) << "nulls hold no polyline";
}

TEST(HostResultWriters, FilesAreWrittenWholeOrNotAtAll)
{
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(host::WriteResultJson(SampleTree(), folder / "result.json", error)) << error;
    ASSERT_TRUE(host::WriteResultObj(SampleTree(), folder / "result.obj", error)) << error;
    // What lands on disk must equal the in-memory text byte for byte.
    EXPECT_EQ(testsupport::ReadFile(folder / "result.json"), host::ResultJsonText(SampleTree()));
    EXPECT_EQ(testsupport::ReadFile(folder / "result.obj"), host::ResultObjText(SampleTree()));

    const std::string missing = folder / "no/such/folder/result.json";
    EXPECT_FALSE(host::WriteResultJson(SampleTree(), missing, error));
    // rfind at position 0 checks only that the message starts with the path and this phrase.
    EXPECT_EQ(error.rfind(missing + ": cannot be written", 0), 0u) << error;

    // A writer that fails leaves the old file as it was and no temporary file behind.
    EXPECT_FALSE(host::WriteFileAtomically(
        folder / "result.json",
        [](int fd)
        {
            // Writes four bytes to the temporary file, then fails by returning a message; the
            // message is appended to the path prefix below.
            EXPECT_EQ(::write(fd, "half", 4), 4);
            return std::string("disk full");
        },
        error));
    EXPECT_EQ(error, folder / "result.json" + ": cannot be written: disk full");
    EXPECT_EQ(testsupport::ReadFile(folder / "result.json"), host::ResultJsonText(SampleTree()));
    // Only result.json and result.obj may remain, so a count of two shows the temporary file was
    // removed.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
}

TEST(HostResultWriters, NumbersAreTheShortestTextThatReadsBack)
{
    // Each coordinate is written as to_chars writes it (JSON adds ".0" to a whole number, and
    // null for what it cannot hold), whole numbers and the bounds of their quick path included.
    const Float values[] = {
        0.0,     -0.0,   1.0,     -1.0,   7.0,    99999.0, -99999.0, 100000.0,           -100000.0,
        12000.0, 1e4,    99999.5, 0.1,    -2.5,   1e300,   5e-324,   123456789.0,        1e15,
        1e16,    0.0001, 1e-5,    3.0e-7, -0.125, 65536.0, 4096.25,  9.999999999999999e4};
    testsupport::HandResults results;
    const host::ResultTree& tree = results.tree;
    host::GeneratorResult generator;
    generator.name = "G";
    host::ResultObject spline;
    spline.name = "S";
    std::vector<Vector> points;
    std::string objLines;
    std::string jsonPoints;
    // to_chars with no format gives the shortest text that reads back to the same double. For
    // JSON, text with no '.' or 'e' gets ".0", so an x of 7 is "7" in the OBJ and "7.0" in the
    // JSON.
    const auto text = [](Float v, bool json)
    {
        if (json && !std::isfinite(v))
            return std::string("null");
        char buffer[64];
        std::string t(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
        return json && t.find_first_of(".e") == std::string::npos ? t + ".0" : t;
    };
    for (Float v : values)
        for (Float w : {v, -v})
        {
            // Dividing by 3 gives long fractions, and multiplying by 1e5 moves values into other
            // ranges of the same text rules.
            points.push_back({w, w / 3.0, w * 1e5});
            const Vector& p = points.back();
            objLines += "v " + text(p.x, false) + " " + text(p.y, false) + " " + text(p.z, false) + "\n";
            jsonPoints += std::string(jsonPoints.empty() ? "" : ", ") + "[" + text(p.x, true) + ", " +
                          text(p.y, true) + ", " + text(p.z, true) + "]";
        }
    // All points go into one segment, so the JSON holds them in a single points list.
    results.SetSpline(spline, points, {Int32(points.size())});
    generator.AddObject(spline, -1);
    results.tree.generators.push_back(generator);
    // The vertex lines must appear in order as one unbroken run.
    EXPECT_NE(host::ResultObjText(tree).find(objLines), std::string::npos) << host::ResultObjText(tree);
    EXPECT_NE(host::ResultJsonText(tree).find("{\"points\": [" + jsonPoints + "]}"), std::string::npos)
        << host::ResultJsonText(tree);
}

TEST(HostResultWriters, BigResultsAreWrittenInPiecesThatReadBack)
{
    // Far more text than one piece, and a name longer than one: the files read back to the very
    // points, in order, and equal the texts made in memory.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<Float> coordinate(-1e4, 1e4);
    testsupport::HandResults results;
    const host::ResultTree& tree = results.tree;
    host::GeneratorResult generator;
    generator.name = "G";
    host::ResultObject root;
    root.type = "null";
    // A 100000-character name, so one string alone is longer than a piece.
    root.name = std::string(100000, 'n');
    const Int32 rootIndex = generator.AddObject(root, -1);
    std::vector<Vector> points;
    for (int s = 0; s < 3; ++s)
    {
        host::ResultObject spline;
        spline.name = "S" + std::to_string(s);
        spline.closed = s == 1;
        std::vector<Vector> splinePoints;
        // Three splines of 20000 points each. Y alternates whole indices and random reals, and Z
        // is always a whole number.
        for (int i = 0; i < 20000; ++i)
            splinePoints.push_back(
                {coordinate(random), i % 2 ? Float(i) : coordinate(random), Float(int(coordinate(random)))});
        points.insert(points.end(), splinePoints.begin(), splinePoints.end());
        // 7000 + 13000 = 20000, so each spline writes two polylines: six in all.
        results.SetSpline(spline, splinePoints, {7000, 13000});
        generator.AddObject(spline, rootIndex);
    }
    results.tree.generators.push_back(generator);

    TempFolder folder;
    std::string error;
    ASSERT_TRUE(host::WriteResultJson(tree, folder / "result.json", error)) << error;
    ASSERT_TRUE(host::WriteResultObj(tree, folder / "result.obj", error)) << error;
    const std::string json = testsupport::ReadFile(folder / "result.json");
    const std::string obj = testsupport::ReadFile(folder / "result.obj");
    EXPECT_EQ(json, host::ResultJsonText(tree));
    EXPECT_EQ(obj, host::ResultObjText(tree));

    std::vector<Vector> fromJson;
    const Json parsed = Json::parse(json);
    EXPECT_EQ(parsed["generators"][0]["result"]["name"], root.name);
    for (const Json& spline : parsed["generators"][0]["result"]["children"])
        for (const Json& segment : spline["segments"])
            for (const Json& p : segment["points"])
                fromJson.push_back({p[0].get<Float>(), p[1].get<Float>(), p[2].get<Float>()});
    // Exact equality holds only if every written number reads back to the same double.
    EXPECT_EQ(fromJson, points);
    std::vector<Vector> fromObj;
    std::istringstream lines(obj);
    std::size_t polylines = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("v ", 0) == 0)
        {
            Vector p;
            // istream parsing of the OBJ text must also give back the exact doubles.
            std::istringstream(line.substr(2)) >> p.x >> p.y >> p.z;
            fromObj.push_back(p);
        }
        else
            polylines += line.rfind("l ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(fromObj, points);
    EXPECT_EQ(polylines, 6u);
    // A missing folder makes the OBJ writer fail as well.
    EXPECT_FALSE(host::WriteResultObj(tree, folder / "no/such/folder/result.obj", error));
}

TEST(HostPicture, DrawsSplinesOverTheMeshThroughTheCamera)
{
    TempFolder folder;
    const host::PlainMesh grid = testsupport::PlainMeshOfMade(testsupport::MakeGrid(20, 20, 20.0));
    // The grid stands upright behind the splines, facing the camera.
    const std::vector<host::PictureMesh> meshes = {
        {&grid, Matrix({0, 0, 100}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0})}};
    host::PictureOptions options;
    options.width = 320;
    options.height = 240;
    options.hasCamera = true;
    options.camera.matrix = MatrixMove({0, 0, -300}); // looks along +Z at the origin

    std::string error;
    ASSERT_TRUE(host::WritePicture(SampleTree(), meshes, options, folder / "picture.svg",
                                   folder / "picture.png", error))
        << error;
    // Lower bounds only: the test checks that each layer was drawn, not exact pixel counts.
    const PixelCounts seen = CountPixels(folder / "picture.png");
    EXPECT_EQ(seen.width, 320);
    EXPECT_GT(seen.red, 100) << "the red square";
    EXPECT_GT(seen.blue, 20) << "the blue spline";
    EXPECT_GT(seen.grey, 500) << "the faint wireframe";
    const std::string svg = testsupport::ReadFile(folder / "picture.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    // The square's red stroke is expected in the SVG in percentage form.
    EXPECT_NE(svg.find("rgb(100%,0%,0%)"), std::string::npos) << "the red stroke";

    // Turned away, the camera sees nothing but the white background.
    options.camera.matrix = Matrix({0, 0, -300}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    // An empty SVG path is accepted; only the PNG is written and checked.
    ASSERT_TRUE(host::WritePicture(SampleTree(), meshes, options, "", folder / "away.png", error)) << error;
    const PixelCounts away = CountPixels(folder / "away.png");
    // Zero in all three counts, grey included, so no wire or spline pixel is left.
    EXPECT_EQ(away.red + away.blue + away.grey, 0);
}

TEST(HostPicture, FitsTheViewWithoutACamera)
{
    TempFolder folder;
    testsupport::HandResults sample = SampleResults();
    const host::ResultTree& tree = sample.tree;
    // Far from the origin and large: only a fitted view shows it.
    for (std::vector<Vector>& points : sample.points)
        for (Vector& p : points)
            p = p * 1000.0 + Vector(5e5, -2e5, 3e5);
    host::PictureOptions options;
    options.width = 200;
    options.height = 300;
    std::string error;
    // No camera and no meshes, so the view has to be fitted to the splines alone.
    ASSERT_TRUE(host::WritePicture(tree, {}, options, "", folder / "fit.png", error)) << error;
    const PixelCounts seen = CountPixels(folder / "fit.png");
    EXPECT_GT(seen.red, 50);
    EXPECT_GT(seen.blue, 10);

    // An empty tree must still succeed and give a non-empty PNG.
    ASSERT_TRUE(host::WritePicture(host::ResultTree(), {}, options, folder / "empty.svg",
                                   folder / "empty.png", error))
        << "an empty result still gives a picture: " << error;
    EXPECT_GT(std::filesystem::file_size(folder / "empty.png"), 0u);
}

TEST(HostPicture, RefusesBadOptionsAndUnwritableFiles)
{
    TempFolder folder;
    std::string error;
    host::PictureOptions options;
    options.width = 4;
    EXPECT_FALSE(host::WritePicture(SampleTree(), {}, options, "", folder / "a.png", error));
    // The height was left at its default, and the message shows it as 768; the PNG path leads the
    // message.
    EXPECT_EQ(error, folder / "a.png" + ": picture size 4x768 out of range (16..8192)");

    options.width = 64;
    options.hasCamera = true;
    // The second axis is zero, which makes the matrix singular. The error names the SVG path, the
    // only one given.
    options.camera.matrix = Matrix({0, 0, -10}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    EXPECT_FALSE(host::WritePicture(SampleTree(), {}, options, folder / "a.svg", "", error));
    EXPECT_EQ(error, folder / "a.svg" + ": the camera's matrix is singular");

    options.hasCamera = false;
    const std::string missing = folder / "missing/a.png";
    EXPECT_FALSE(host::WritePicture(SampleTree(), {}, options, "", missing, error));
    EXPECT_EQ(error.rfind(missing + ": cannot be written", 0), 0u) << error;
}

// The meshes are one image in the SVG whatever their polygon count, so the file stays small; the
// splines stay vector strokes.
TEST(HostPicture, MeshesAreOneRasterLayerWhateverTheirSize)
{
    TempFolder folder;
    host::PictureOptions options;
    options.width = 400;
    options.height = 300;
    options.hasCamera = true;
    options.camera.matrix = MatrixMove({0, 0, -300});
    std::size_t sizes[2] = {};
    // 4 and 300 cells per side; cells times the third argument stays 200 for both grids.
    const Int32 cells[2] = {4, 300};
    for (int k = 0; k < 2; ++k)
    {
        const host::PlainMesh grid =
            testsupport::PlainMeshOfMade(testsupport::MakeGrid(cells[k], cells[k], 200.0 / cells[k]));
        const std::vector<host::PictureMesh> meshes = {
            {&grid, Matrix({0, 0, 100}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0})}};
        host::PictureImages images;
        std::string error;
        // Both flags are true here. In the side-limit test, a false first flag leaves images.svg
        // empty.
        ASSERT_TRUE(host::RenderPicture(SampleTree(), meshes, options, true, true, "picture", images, error))
            << error;
        sizes[k] = images.svg.size();
        std::size_t imagesInSvg = 0;
        // Counts every "<image" tag, starting each search one past the last hit.
        for (std::size_t at = images.svg.find("<image"); at != std::string::npos;
             at = images.svg.find("<image", at + 1))
            ++imagesInSvg;
        EXPECT_EQ(imagesInSvg, 1u) << cells[k];
        EXPECT_NE(images.svg.find("rgb(100%,0%,0%)"), std::string::npos) << "the red square is a stroke";
        const std::string png = folder.Write("grid.png", images.png);
        const PixelCounts seen = CountPixels(png);
        EXPECT_GT(seen.red, 100);
        // The 300-cell grid is so dense that its grey lines are expected to cover far more pixels.
        EXPECT_GT(seen.grey, cells[k] == 4 ? 300 : 20000) << "the faint wireframe, dense as a tone";
    }
    // 300 × 300 cells give 90000 quads, which must still fit under 2 MB of SVG.
    EXPECT_LT(sizes[1], 2'000'000u) << "90,000 quads";
    // The dense grid's SVG may be at most 20 times the sparse one's, despite 5625 times the cells.
    EXPECT_LT(sizes[1], sizes[0] * 20) << "the SVG does not grow with the polygons";
}

// A result with more sides than the limit is drawn into pixels as well: the same colours, no
// strokes in the SVG.
TEST(HostPicture, SplinesPastTheLimitAreDrawnAsPixels)
{
    TempFolder folder;
    host::PictureOptions options;
    options.width = 320;
    options.height = 240;
    options.hasCamera = true;
    options.camera.matrix = MatrixMove({0, 0, -300});
    // A limit of 3 is below the four sides of the closed square alone, so the splines are drawn
    // into the raster layer.
    options.vectorSideLimit = 3;
    host::PictureImages images;
    std::string error;
    ASSERT_TRUE(host::RenderPicture(SampleTree(), {}, options, true, true, "picture", images, error))
        << error;
    // No red stroke is expected, but an embedded image is.
    EXPECT_EQ(images.svg.find("rgb(100%,0%,0%)"), std::string::npos) << "no red stroke";
    EXPECT_NE(images.svg.find("<image"), std::string::npos);
    const PixelCounts raster = CountPixels(folder.Write("raster.png", images.png));
    // A limit far above the sample's sides brings the vector strokes back; the first flag is
    // false, so only the PNG is made.
    options.vectorSideLimit = 100000;
    ASSERT_TRUE(host::RenderPicture(SampleTree(), {}, options, false, true, "picture", images, error))
        << error;
    EXPECT_TRUE(images.svg.empty()) << "not asked for";
    const PixelCounts vector = CountPixels(folder.Write("vector.png", images.png));
    // Both draw the square 2 pixels wide: about the same number of red pixels.
    EXPECT_GT(raster.red, 100);
    // Both ways must give a red count within a quarter of each other; blue gets 5 pixels more
    // slack because it has few pixels.
    EXPECT_NEAR(raster.red, vector.red, vector.red / 4);
    EXPECT_NEAR(raster.blue, vector.blue, vector.blue / 4 + 5);
}
