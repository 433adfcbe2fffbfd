/*
 * Checks the host's scene file layer from end to end. It parses JSON scene text against a
 * parameter vocabulary into a SceneSpec, whose objects sit in one flat vector linked by parent,
 * children and roots indices. It checks the error line each refused input yields, always led by
 * the file name and then a JSON path or text position, and reads files with guards against NUL
 * bytes, files that change while read and oversized allocations. It also writes scenes back to
 * text or disk and reads them back equal, loads mesh files as input and applies --set overrides.
 * Expected library faults are rebuilt from nlohmann's own exception text by LibraryFaultLine
 * rather than written out, and the tests that measure or fail allocations go through sdktest
 * hooks.
 */
#include "MeshImport.h"
#include "SceneFile.h"
#include "host_test_support.h"
#include "sdk/testing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <unistd.h>

using testsupport::TempFolder;
using testsupport::Vocabulary;

namespace
{

// A scene with every object type, tag type and parameter form.
const char* const kFullScene = R"({
  "version": 1,
  "objects": [
    {
      "type": "wireloom",
      "name": "Gen",
      "parameters": {
        "WIRELOOM_MODE": "MODE_POLYGON",
        "WIRELOOM_POINT_CAP": 1000,
        "WIRELOOM_OFFSET": 2.5,
        "WIRELOOM_REVERSE": true,
        "WIRELOOM_ANGLE_MAX": {"degrees": 45},
        "WIRELOOM_CAMERA_LINK": {"link": "Cam"},
        "WIRELOOM_POLYGON_SELECTION_1": {"link": "Box", "tag": "Top"},
        "WIRELOOM_TAG_TO_SEGMENTS": {"link": null},
        "WIRELOOM_USED_POINTS_TEXT": {"text": "12 "}
      },
      "objects": [{"object": "Box"}, {"object": "Ball", "source": false, "eyeball": true}],
      "fields": [{"field": "Lin", "strength": 0.5, "enabled": false}],
      "children": [
        {
          "type": "cube", "name": "Box", "size": [2, 4, 6], "segments": [1, 2, 3],
          "matrix": {"offset": [10, 0, 0]},
          "tags": [
            {"type": "polygon_selection", "name": "Top", "polygons": [0, 3]},
            {"type": "edge_selection", "name": "Rim", "edges": [[0, 1]]},
            {"type": "plain", "name": "Phong", "host_type": 5612}
          ],
          "children": [{"type": "bend", "size": [1, 2, 1], "strength": {"degrees": 90}}]
        },
        {"type": "sphere", "name": "Ball", "radius": 5, "segments": 8, "enabled": false},
        {"type": "plane", "width": 3, "height": 2, "width_segments": 3, "height_segments": 2},
        {"type": "cylinder", "radius": 1, "height": 3, "rotation_segments": 5, "height_segments": 1,
         "caps": false},
        {"type": "mesh", "name": "Tri", "mesh": {"points": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]],
                                                 "polygons": [[0, 1, 2], [1, 3, 2, 0]]}},
        {"type": "spline", "name": "Path", "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [5, 5, 5]],
         "segments": [3, 1], "closed": true, "interpolation": "bezier"}
      ]
    },
    {"type": "linear_field", "name": "Lin", "axis": "Y", "length": 50},
    {"type": "constant_field", "value": 0.25},
    {"type": "spherical_field", "radius": 20},
    {"type": "null", "name": "Group", "matrix": {"offset": [0, 1, 0], "v1": [2, 0, 0]},
     "children": [{"type": "camera", "name": "Cam", "matrix": {"offset": [0, 0, -10]}, "focal_length": 50,
                   "projection": "parallel", "parallel_width": 300}]}
  ],
  "document": {"fps": 24, "time": {"numerator": 5, "denominator": 24}},
  "view": {"camera": "Cam"}
})";

// Parses text with the shared test vocabulary. The file argument is the name each error line
// starts with, so the default "scene.json" matches the prefix of every expected message in the
// table-driven cases below.
bool Parse(const std::string& text, host::SceneSpec& scene, std::string& error,
           const std::string& file = "scene.json")
{
    return host::ParseScene(text, file, Vocabulary(), scene, error);
}

// Returns the first setting in the generator's parameter list with this symbol, or nullptr when
// none has it. Most callers dereference the result at once.
const host::ParameterSetting* FindSetting(const host::ObjectSpec& generator, const std::string& symbol)
{
    for (const host::ParameterSetting& setting : generator.generator.parameters)
        if (setting.symbol == symbol)
            return &setting;
    return nullptr;
}

// Every stored type, including values JSON has no number for.
std::vector<host::ContainerEntry> ContainerOfEveryType()
{
    // Builds one entry per stored type in a fixed order; SavedSceneReadsBackEqual relies on that
    // order when it looks for the NaN at index 3.
    std::vector<host::ContainerEntry> entries;
    // add appends an entry whose value has the given type and returns a reference into the vector.
    // Each caller fills that reference within the same statement, before the next push_back can
    // reallocate the vector.
    auto add = [&](Int32 id, const char* symbol, host::StoredType type) -> host::StoredValue&
    {
        entries.push_back({id, symbol, {}});
        entries.back().value.type = type;
        return entries.back().value;
    };
    // The names linked below (Cam, Box, Ball, Lin) are all objects of kFullScene, which is the
    // scene this container is attached to.
    add(100108, "WIRELOOM_MODE", host::StoredType::INT32).integer = 0;
    // 0.1 + 0.2 has no short decimal form, so the saved text must carry every digit for the entry
    // to read back equal.
    add(100014, "WIRELOOM_OFFSET", host::StoredType::FLOAT).real = 0.1 + 0.2;
    // Infinity and a quiet NaN must both survive a save and a read. The NaN is checked later with
    // std::isnan, since it compares unequal to itself.
    add(100179, "WIRELOOM_ANGLE_RATE", host::StoredType::FLOAT).real = std::numeric_limits<Float>::infinity();
    add(100182, "WIRELOOM_RATE_FRAME", host::StoredType::FLOAT).real =
        std::numeric_limits<Float>::quiet_NaN();
    // The text holds spaces and double quotes, which the writer has to escape and the reader has
    // to give back unchanged.
    add(100224, "WIRELOOM_USED_POINTS_TEXT", host::StoredType::STRING).text = "1 234 \"quoted\"";
    add(100146, "WIRELOOM_CAMERA_LINK", host::StoredType::LINK).link = {"Cam", ""};
    add(110000, "WIRELOOM_POLYGON_SELECTION_1", host::StoredType::LINK).link = {"Box", "Top"};
    // This entry is left at its default link value, so an empty link has to round-trip as well.
    add(100139, "WIRELOOM_RESERVED_100139", host::StoredType::LINK);
    add(100084, "WIRELOOM_SOURCE_OBJECTS", host::StoredType::IN_EXCLUDE).entries = {{"Box", 3}, {"Ball", 2}};
    add(440000245, "WIRELOOM_FIELDS", host::StoredType::FIELD_LIST).layers = {{"Lin", 0.75, false}};
    // 1 << 40 is 1099511627776, which is past the Int32 range, so the INT64 entry must keep it
    // whole through the text.
    add(7, "", host::StoredType::INT64).integer = 1LL << 40;
    // 1/3 needs full precision, -0.0 carries a sign that a plain 0 would lose, and 1e300 lies near
    // the top of the double range.
    add(8, "", host::StoredType::VECTOR).vector = {1.0 / 3.0, -0.0, 1e300};
    // The entries with ids 7 to 10 carry an empty symbol, so only their ids identify them.
    add(9, "", host::StoredType::MATRIX).matrix = Matrix({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 2});
    // A NIL entry carries no value at all.
    add(10, "", host::StoredType::NIL);
    return entries;
}

// The largest single allocation of the host core's allocators while run runs (operator new is
// theirs unless BigBlocksAreKept says otherwise).
std::size_t LargestAllocation(const std::function<void()>& run)
{
    // The hook is a captureless lambda, so largest reaches it through the context pointer. Each
    // call keeps the greater of the stored count and the new byte count.
    std::size_t largest = 0;
    sdktest::SetAllocationHook(
        [](Int64, std::size_t bytes, void* context) -> Bool
        {
            std::size_t& seen = *static_cast<std::size_t*>(context);
            seen = std::max(seen, bytes);
            return false;
        },
        &largest);
    run();
    // The hook is cleared before largest goes out of scope, so later allocations no longer write
    // through a stale context pointer.
    sdktest::SetAllocationHook(nullptr, nullptr);
    return largest;
}

// line cut as the host cuts an error line of more than 1000 bytes: its first 600 and last 300
// bytes, each cut moved to the start of a UTF-8 character (the head's back, the tail's on), and
// the count of the bytes between.
std::string CutAsLongLinesAre(const std::string& line)
{
    // Lines of up to 1000 bytes come back untouched; only longer ones are cut.
    if (line.size() <= 1000)
        return line;
    // A byte of the form 10xxxxxx continues a UTF-8 character rather than starting one.
    const auto continues = [&](std::size_t i)
    { return (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80; };
    // The head steps back from byte 600 until it stands on a character's first byte, so it never
    // ends inside a character. For example, with a two-byte character at bytes 599 and 600, head
    // becomes 599 and the head keeps bytes 0 to 598.
    std::size_t head = 600;
    while (head > 0 && continues(head))
        --head;
    // The tail steps forward from 300 bytes before the end, past any continuation bytes, so it
    // starts on a character's first byte. It may therefore keep fewer than 300 bytes.
    std::size_t tail = line.size() - 300;
    while (tail < line.size() && continues(tail))
        ++tail;
    // The count is the number of bytes dropped between the cuts. For a 1500-byte ASCII line these
    // are bytes 600 to 1199, giving "...(600 bytes left out)...".
    return line.substr(0, head) + " ...(" + std::to_string(tail - head) + " bytes left out)... " +
           line.substr(tail);
}

// The line for the scene file file of text, which the JSON library refuses: its whole message
// after the "[json.exception...] " tag, for a number out of range led by the place where the
// number first stands in text, and cut as long lines are.
std::string LibraryFaultLine(const std::string& file, const std::string& text)
{
    std::string what;
    try
    {
        // Only the exception matters here: callers pass texts the library refuses, and the parsed
        // value is dropped.
        const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text);
    }
    catch (const nlohmann::ordered_json::exception& fault)
    {
        what = fault.what();
    }
    // nlohmann messages begin with a tag such as "[json.exception.parse_error.101] ". Everything
    // up to and including the first "] " is dropped.
    what = what.substr(what.find("] ") + 2);
    std::string place;
    const std::string overflow = "number overflow parsing '";
    if (what.rfind(overflow, 0) == 0)
    {
        // The quoted number is whatever lies between the prefix and the closing quote. Its first
        // occurrence in text is taken, so when the same digits stand earlier inside a string, the
        // place named is in that string.
        const std::size_t at = text.find(what.substr(overflow.size(), what.size() - overflow.size() - 1));
        const std::size_t lineEnd = text.rfind('\n', at);
        // Columns count from 1: with no newline before at, the column is at + 1, otherwise the
        // distance from the last newline. In the "1e999" case of BadInputNamesFileAndPath, the
        // number starts at byte 59 of a one-line text, which gives column 60.
        const std::size_t column = lineEnd == std::string::npos ? at + 1 : at - lineEnd;
        // The line number is the count of newlines before at, plus one.
        place = "line " +
                std::to_string(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n') + 1) +
                ", column " + std::to_string(column) + ": ";
    }
    // The file name, place and message form one line, which is then cut the way the host cuts its
    // long error lines.
    return CutAsLongLinesAre(file + ": " + place + what);
}

} // namespace

TEST(HostSceneFile, ReadsEveryObjectTagAndParameterForm)
{
    host::SceneSpec scene;
    std::string error;
    ASSERT_TRUE(Parse(kFullScene, scene, error)) << error;
    // Objects are stored depth-first, each parent before its children: Gen 0, Box 1, Box's bend 2,
    // Ball 3, the plane 4, the cylinder 5, Tri 6, Path 7, then the top-level Lin 8, the constant
    // field 9, the spherical field 10, Group 11 and Cam 12, which makes 13 in all.
    ASSERT_EQ(scene.objects.size(), 13u);
    // roots lists only the top-level objects, by index.
    ASSERT_EQ(scene.roots, (std::vector<Int32>{0, 8, 9, 10, 11}));

    const host::ObjectSpec& gen = scene.objects[0];
    EXPECT_EQ(gen.kind, host::ObjectKind::GENERATOR);
    // children holds only direct children, so the bend at index 2, which is Box's child, is not in
    // Gen's list.
    EXPECT_EQ(gen.children, (std::vector<Int32>{1, 3, 4, 5, 6, 7}));
    const host::ParameterSetting* mode = FindSetting(gen, "WIRELOOM_MODE");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->id, 100108);
    // A member name is stored as kind MEMBER with its integer value, 0 for MODE_POLYGON. The
    // parameter's id comes from the vocabulary, not from the text.
    EXPECT_EQ(mode->value.kind, host::ParameterValue::Kind::MEMBER);
    EXPECT_EQ(mode->value.integer, 0);
    EXPECT_EQ(FindSetting(gen, "WIRELOOM_POINT_CAP")->value.integer, 1000);
    EXPECT_EQ(FindSetting(gen, "WIRELOOM_OFFSET")->value.real, 2.5);
    EXPECT_EQ(FindSetting(gen, "WIRELOOM_REVERSE")->value.kind, host::ParameterValue::Kind::BOOL);
    // {"degrees": 45} is stored in radians: 45 × π / 180 ≈ 0.7853981633974483.
    EXPECT_DOUBLE_EQ(FindSetting(gen, "WIRELOOM_ANGLE_MAX")->value.real, 0.7853981633974483);
    EXPECT_TRUE(FindSetting(gen, "WIRELOOM_POLYGON_SELECTION_1")->value.link ==
                (host::LinkRef{"Box", "Top"}));
    // {"link": null} reads as an empty link rather than as a fault.
    EXPECT_TRUE(FindSetting(gen, "WIRELOOM_TAG_TO_SEGMENTS")->value.link.IsEmpty());
    EXPECT_EQ(FindSetting(gen, "WIRELOOM_USED_POINTS_TEXT")->value.text, "12 ");
    ASSERT_EQ(gen.generator.objects.size(), 2u);
    // The entry that gives only "object" reads with flags 3; the one with "source" false and
    // "eyeball" true reads with 2.
    EXPECT_EQ(gen.generator.objects[0].flags, 3);
    EXPECT_EQ(gen.generator.objects[1].flags, 2);
    ASSERT_EQ(gen.generator.fields.size(), 1u);
    EXPECT_EQ(gen.generator.fields[0].strength, 0.5);
    EXPECT_FALSE(gen.generator.fields[0].enabled);
    // The scene has no "container" key, so hasContainer stays false.
    EXPECT_FALSE(gen.generator.hasContainer);

    const host::ObjectSpec& box = scene.objects[1];
    EXPECT_EQ(box.cube.segments[2], 3);
    ASSERT_EQ(box.tags.size(), 3u);
    EXPECT_EQ(box.tags[1].edges[0], (std::array<Int32, 2>{0, 1}));
    // A plain tag keeps its host_type number exactly as given.
    EXPECT_EQ(box.tags[2].hostType, 5612);
    EXPECT_EQ(scene.objects[2].kind, host::ObjectKind::BEND);
    // parent indexes into objects: the bend's parent is Box, at index 1.
    EXPECT_EQ(scene.objects[2].parent, 1);
    EXPECT_EQ(scene.objects[2].bend.size, Vector(1, 2, 1));
    // 90 degrees becomes π / 2.
    EXPECT_DOUBLE_EQ(scene.objects[2].bend.strength, 1.5707963267948966);
    EXPECT_FALSE(scene.objects[3].enabled);
    // An object without a "name" takes a default name from its type.
    EXPECT_EQ(scene.objects[4].name, "Plane") << "default name";
    EXPECT_EQ(scene.objects[4].plane.heightSegments, 2);
    EXPECT_FALSE(scene.objects[5].cylinder.caps);
    const host::PlainMesh& tri = scene.objects[6].mesh.mesh;
    EXPECT_EQ(tri.PolygonCount(), 2);
    // The second polygon, [1, 3, 2, 0], keeps all four of its corners, so polygons of mixed sizes
    // are read as written.
    EXPECT_EQ(tri.CornerCount(1), 4);
    EXPECT_EQ(scene.objects[7].spline.segments, (std::vector<Int32>{3, 1}));
    EXPECT_EQ(scene.objects[7].spline.interpolation, host::SplineInterpolation::BEZIER);
    EXPECT_EQ(scene.objects[9].field.value, 0.25);
    // Axis letters map to 0, 1 and 2, so "Y" is stored as 1.
    EXPECT_EQ(scene.objects[8].field.axis, 1);
    EXPECT_EQ(scene.objects[8].field.length, 50.0);
    EXPECT_EQ(scene.objects[10].field.radius, 20.0);
    const host::ObjectSpec& cam = scene.objects[12];
    EXPECT_EQ(cam.camera.projection, host::Projection::PARALLEL);
    EXPECT_EQ(cam.camera.focalLength, 50.0);
    // The global matrix composes Group's matrix with Cam's. Cam's offset (0, 0, -10) lies along
    // Group's untouched z axis and gains Group's offset (0, 1, 0), giving (0, 1, -10); v1 takes
    // Group's (2, 0, 0).
    EXPECT_EQ(host::GlobalMatrix(scene, 12).off, Vector(0, 1, -10));
    EXPECT_EQ(host::GlobalMatrix(scene, 12).v1, Vector(2, 0, 0));

    EXPECT_EQ(scene.document.fps, 24);
    // The document time stays a fraction, 5/24, rather than being turned into a rounded number of
    // seconds.
    EXPECT_EQ(scene.document.timeNumerator, 5);
    // A view that names "Cam" becomes kind CAMERA_OBJECT, which keeps the camera's name.
    EXPECT_EQ(scene.view.kind, host::ViewSpec::Kind::CAMERA_OBJECT);
    EXPECT_EQ(scene.view.camera, "Cam");
}

TEST(HostSceneFile, BadInputNamesFileAndPath)
{
    // Each case pairs an input text with the start of the error line it must produce.
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Every input here is refused by ParseScene. The paths locate the fault with list indices and
    // nested keys, as in objects[0].children[0].mesh.polygons[2]. Several expected lines are only
    // prefixes, such as "a mesh object needs either".
    const Case cases[] = {
        {R"({"objects": [)", "scene.json: parse error at line 1, column 14"},
        {R"([])", "scene.json: expected an object"},
        {R"({})", "scene.json: missing \"objects\""},
        {R"({"objects": [], "colour": 1})", "scene.json: unknown key \"colour\""},
        {R"({"version": 2, "objects": []})", "scene.json: version: 2 is out of range (1..1)"},
        {R"({"objects": [{"name": "x"}]})", "scene.json: objects[0]: missing \"type\""},
        {R"({"objects": [{"type": "torus"}]})", "scene.json: objects[0].type: unknown object type \"torus\""},
        {R"({"objects": [{"type": "null", "children": [{"type": "cube", "name": ""}]}]})",
         "scene.json: objects[0].children[0].name: empty name"},
        {R"({"objects": [{"type": "cube", "radius": 3}]})", "scene.json: objects[0]: unknown key \"radius\""},
        {R"({"objects": [{"type": "null", "children": [{"type": "null", "children": [{"type": "mesh",
            "mesh": {"points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[0,1,2],[0,1,2],[0,1,9]]}}]}]}]})",
         "scene.json: objects[0].children[0].children[0].mesh.polygons[2]: point index 9 out of range (3 "
         "points)"},
        {R"({"objects": [{"type": "mesh", "mesh": {"points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[0,1]]}}]})",
         "scene.json: objects[0].mesh.polygons[0]: expected a list of at least 3 point indices"},
        {R"({"objects": [{"type": "mesh", "mesh": {"points": [[0,0,0],[1,"a",0]], "polygons": []}}]})",
         "scene.json: objects[0].mesh.points[1][1]: expected a number"},
        {R"({"objects": [{"type": "mesh", "mesh": {"points": [[0,0,0],[1e999,0,0]], "polygons": []}}]})",
         "scene.json: line 1, column 60: number overflow parsing '1e999'"},
        {R"({"objects": [{"type": "mesh"}]})", "scene.json: objects[0]: a mesh object needs either"},
        {R"({"objects": [{"type": "mesh", "file": "missing.obj"}]})",
         "scene.json: objects[0].file: missing.obj: no such file"},
        {R"({"objects": [{"type": "cube", "matrix": {"offset": [0, 0]}}]})",
         "scene.json: objects[0].matrix.offset: expected [x, y, z]"},
        {R"({"objects": [{"type": "cube", "size": [1, 0, 1]}]})",
         "scene.json: objects[0].size: sizes must be positive"},
        {R"({"objects": [{"type": "sphere", "segments": 2}]})",
         "scene.json: objects[0].segments: 2 is out of range (3..1000)"},
        {R"({"objects": [{"type": "plane", "width_segments": 100000}]})",
         "scene.json: objects[0].width_segments: 100000 is out of range (1..1000)"},
        {R"({"objects": [{"type": "plane", "orientation": "+Y"}]})",
         "scene.json: objects[0]: unknown key \"orientation\""},
        {R"({"objects": [{"type": "circle", "points": 2}]})",
         "scene.json: objects[0].points: 2 is out of range (3..1000)"},
        {R"({"objects": [{"type": "linear_field", "axis": "W"}]})",
         "scene.json: objects[0].axis: \"W\" is not one of \"X\", \"Y\", \"Z\""},
        {R"({"objects": [{"type": "bend", "size": [1, -1, 1]}]})",
         "scene.json: objects[0].size: sizes must be positive"},
        {R"({"objects": [{"type": "cube", "tags": [{"type": "polygon_selection", "name": "S", "polygons": [6]}]}]})",
         "scene.json: objects[0].tags[0].polygons[0]: polygon index 6 out of range (6 polygons)"},
        {R"({"objects": [{"type": "cube", "tags": [{"type": "edge_selection", "name": "E", "edges": [[0, 7]]}]}]})",
         "scene.json: objects[0].tags[0].edges[0]: points 0 and 7 share no polygon side"},
        {R"({"objects": [{"type": "camera", "tags": [{"type": "polygon_selection", "name": "S", "polygons": []}]}]})",
         "scene.json: objects[0].tags[0].type: a selection tag needs a polygon object, not a camera object"},
        {R"({"objects": [{"type": "spline", "points": [[0,0,0],[1,0,0]], "segments": [3]}]})",
         "scene.json: objects[0].segments: segments hold 3 points, the spline has 2"},
        {R"({"objects": [{"type": "wireloom", "parameters": {"WIRELOOM_MODEE": 1}}]})",
         "scene.json: objects[0].parameters.WIRELOOM_MODEE: unknown parameter symbol \"WIRELOOM_MODEE\""},
        {R"({"objects": [{"type": "wireloom", "parameters": {"MODE_EDGE": 1}}]})",
         "scene.json: objects[0].parameters.MODE_EDGE: unknown parameter symbol \"MODE_EDGE\""},
        {R"({"objects": [{"type": "wireloom", "parameters": {"WIRELOOM_MODE": "MODE_EGDE"}}]})",
         "scene.json: objects[0].parameters.WIRELOOM_MODE: unknown enumeration member \"MODE_EGDE\""},
        {R"({"objects": [{"type": "wireloom", "parameters": {"WIRELOOM_MODE": "RESTRICT_FIELDS"}}]})",
         "scene.json: objects[0].parameters.WIRELOOM_MODE: \"RESTRICT_FIELDS\" is no member of WIRELOOM_MODE "
         "(MODE_POLYGON, MODE_EDGE, MODE_OUTLINE)"},
        {R"({"objects": [{"type": "wireloom", "parameters": {"WIRELOOM_RESTRICT": 1}}]})",
         "scene.json: objects[0].parameters.WIRELOOM_RESTRICT: 1 is no value of WIRELOOM_RESTRICT"},
        {R"({"objects": [{"type": "wireloom", "parameters": {"WIRELOOM_OFFSET": "MODE_EDGE"}}]})",
         "scene.json: objects[0].parameters.WIRELOOM_OFFSET: WIRELOOM_OFFSET is no cycle and takes no member "
         "name"},
        {R"({"objects": [{"type": "wireloom", "parameters": {"WIRELOOM_OFFSET": [1]}}]})",
         "scene.json: objects[0].parameters.WIRELOOM_OFFSET: expected a number, a boolean, a member name"},
        {R"({"objects": [{"type": "wireloom", "parameters": {"WIRELOOM_CAMERA_LINK": {"link": "Nobody"}}}]})",
         "scene.json: objects[0].parameters.WIRELOOM_CAMERA_LINK: no object is named \"Nobody\""},
        {R"({"objects": [{"type": "cube", "name": "A"}, {"type": "cube", "name": "A"},
            {"type": "wireloom", "objects": [{"object": "A"}]}]})",
         "scene.json: objects[2].objects[0].object: link \"A\" is ambiguous: several objects have this name"},
        {R"({"objects": [{"type": "cube"}, {"type": "wireloom",
            "parameters": {"WIRELOOM_POLYGON_SELECTION_1": {"link": "Cube", "tag": "Top"}}}]})",
         "scene.json: objects[1].parameters.WIRELOOM_POLYGON_SELECTION_1: object \"Cube\" has no tag named "
         "\"Top\""},
        {R"({"objects": [{"type": "cube"}, {"type": "wireloom", "fields": [{"field": "Cube"}]}]})",
         "scene.json: objects[1].fields[0].field: \"Cube\" is a cube object, not a field"},
        {R"({"objects": [{"type": "cube"}], "view": {"camera": "Cube"}})",
         "scene.json: view.camera: \"Cube\" is a cube object, not a camera"},
        {R"({"objects": [], "view": {"focal_length": 5}})", "scene.json: view: missing \"matrix\""},
        {R"({"objects": [], "view": {"matrix": {"v2": [0, 0, 0]}}})",
         "scene.json: view.matrix: the view's matrix is singular"},
        {R"({"objects": [], "view": {"matrix": {"v3": [1e-9, 1, 0]}}})",
         "scene.json: view.matrix: the view's matrix is singular"},
        {R"({"objects": [{"type": "camera", "matrix": {"v1": [0, 1, 0]}}], "view": {"camera": "Camera"}})",
         "scene.json: objects[0].matrix: the view's camera has a singular matrix"},
        {R"({"objects": [{"type": "null"}, {"type": "null", "matrix": {"v3": [0, 0, 0]},
            "children": [{"type": "camera"}]}], "view": {"camera": "Camera"}})",
         "scene.json: objects[1].matrix: the view's camera is inside an object with a singular matrix"},
        {R"({"objects": [{"type": "wireloom", "children": [{"type": "cube", "matrix": {"v2": [0, 1e308, 0]}}]}]})",
         "scene.json: objects[0].children[0]: the points of \"Cube\" leave the number range under its global "
         "matrix"},
        {R"({"objects": [{"type": "cube", "matrix": {"offset": [0, 1.7e308, 0], "v2": [0, 1e306, 0]}}]})",
         "scene.json: objects[0]: the points of \"Cube\" leave the number range under its global matrix"},
        {R"({"objects": [{"type": "null", "matrix": {"v1": [1e200, 0, 0]}, "children": [
            {"type": "camera", "matrix": {"v1": [1e200, 0, 0]}}]}]})",
         "scene.json: objects[0].children[0]: the global matrix of \"Camera\" leaves the number range"},
        {R"({"objects": [], "document": {"time": {"numerator": 1, "denominator": 0}}})",
         "scene.json: document.time.denominator: must be positive"},
        {R"({"objects": [{"type": "wireloom", "container": [{"id": 5, "type": "Int32", "value": 1},
            {"id": 5, "type": "Float", "value": 1.0}]}]})",
         "scene.json: objects[0].container[1].id: id 5 appears twice in the container"},
        {R"({"objects": [{"type": "wireloom", "container": [{"id": 5, "symbol": "WIRELOOM_MODE", "type": "Int32",
            "value": 1}]}]})",
         "scene.json: objects[0].container[0].symbol: WIRELOOM_MODE is id 100108, not 5"},
        {R"({"objects": [{"type": "wireloom", "container": [{"id": 5, "type": "Long", "value": 1}]}]})",
         "scene.json: objects[0].container[0].type: unknown stored type \"Long\""},
        {R"({"objects": [{"type": "wireloom", "container": [{"id": 5, "type": "Int32", "value": 3000000000}]}]})",
         "scene.json: objects[0].container[0].value: 3000000000 is out of range"},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh scene and a fresh error, so no case sees another's leftovers.
        host::SceneSpec scene;
        std::string error;
        EXPECT_FALSE(Parse(c.text, scene, error)) << c.text;
        // rfind(expected, 0) == 0 holds only when the error line begins with the expected text;
        // anything after that prefix is allowed.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got:      " << error << "\nexpected: " << c.expected;
    }
}

// Every kind's points reach as far as its own values say (a cube half its size, a plane nothing
// along its Y axis, a mesh or spline its largest coordinate) and pass through the matrices of the
// object and its parents: a scale that carries them past the number range is refused, naming the
// object, and one just inside is read.
TEST(HostSceneFile, PointsCarriedPastTheNumberRangeAreRefused)
{
    // Each case holds an object template for one kind, the scale on one axis that still fits, the
    // scale that overflows, and the path the error line must name.
    struct Case
    {
        const char* object; // "@" stands for the matrix
        int axis;           // the matrix axis scaled: 0 v1 (x), 1 v2 (y), 2 v3 (z)
        const char* fits;
        const char* overflows; // null: no scale carries these points out
        // The path names the refused object itself, even when the matrix that was scaled belongs
        // to its parent.
        const char* path;
    };
    // The double range ends near 1.8e308. The spline's farthest point lies 50 from the origin
    // along y, so 3e306 × 50 = 1.5e308 fits and 4e306 × 50 = 2e308 does not. The mesh reaches 1e3
    // along y, the radius-10 sphere reaches 10 along z, and the clone sits at z -10, which their
    // scale pairs bracket in the same way. The cube sized [10, 2, 10] reaches only 1 along y, so
    // even 1.7e308 fits.
    const Case cases[] = {
        {R"({"type": "cube", "name": "T", "matrix": @})", 1, "1e306", "2e306", "objects[0]"},
        {R"({"type": "cube", "name": "T", "size": [10, 2, 10], "matrix": @})", 1, "1.7e308", nullptr,
         "objects[0]"},
        {R"({"type": "plane", "name": "T", "matrix": @})", 0, "8e305", "1e306", "objects[0]"},
        {R"({"type": "plane", "name": "T", "matrix": @})", 1, "1e308", nullptr, "objects[0]"},
        {R"({"type": "sphere", "name": "T", "radius": 10, "matrix": @})", 2, "1e307", "2e307", "objects[0]"},
        {R"({"type": "cylinder", "name": "T", "matrix": @})", 0, "3e306", "4e306", "objects[0]"},
        {R"({"type": "cylinder", "name": "T", "matrix": @})", 1, "1e306", "2e306", "objects[0]"},
        {R"({"type": "circle", "name": "T", "matrix": @})", 1, "1e306", "2e306", "objects[0]"},
        {R"({"type": "circle", "name": "T", "matrix": @})", 2, "1e308", nullptr, "objects[0]"},
        {R"({"type": "spline", "name": "T", "points": [[0, 5, 0], [0, -50, 0]], "matrix": @})", 1, "3e306",
         "4e306", "objects[0]"},
        {R"({"type": "mesh", "name": "T", "mesh": {"points": [[1, 0, 0], [0, -1e3, 0], [0, 0, 1]],
            "polygons": [[0, 1, 2]]}, "matrix": @})",
         1, "1e305", "2e305", "objects[0]"},
        {R"({"type": "matrix", "name": "T", "clones": [{"offset": [0, 0, -10]}], "matrix": @})", 2, "1e307",
         "2e307", "objects[0]"},
        {R"({"type": "null", "matrix": @, "children": [{"type": "null"}, {"type": "cube", "name": "T"}]})", 1,
         "1e306", "2e306", "objects[0].children[1]"},
    };
    // There is one matrix template per axis, with S standing for the scale.
    const char* const axes[] = {R"({"v1": [S, 0, 0]})", R"({"v2": [0, S, 0]})", R"({"v3": [0, 0, S]})"};
    // scene builds the text for one case. For axis 1 and "2e306", the template becomes {"v2": [0,
    // 2e306, 0]}, which replaces the "@" in the object, and the object is wrapped in a one-element
    // "objects" list.
    auto scene = [&](const Case& c, const std::string& scale)
    {
        std::string matrix = axes[c.axis];
        matrix.replace(matrix.find('S'), 1, scale);
        std::string object = c.object;
        object.replace(object.find('@'), 1, matrix);
        return R"({"objects": [)" + object + "]}";
    };
    for (const Case& c : cases)
    {
        host::SceneSpec read;
        std::string error;
        EXPECT_TRUE(Parse(scene(c, c.fits), read, error)) << c.object << " at " << c.fits << ": " << error;
        // Kinds that reach nothing along the scaled axis, such as the plane along y, have no
        // overflowing scale, so only the fitting one is read.
        if (!c.overflows)
            continue;
        EXPECT_FALSE(Parse(scene(c, c.overflows), read, error)) << c.object << " at " << c.overflows;
        // Unlike the table-driven cases, the whole error line is compared here.
        EXPECT_EQ(error, std::string("scene.json: ") + c.path +
                             ": the points of \"T\" leave the number range under its global matrix");
    }
}

TEST(HostSceneFile, DeepNestingIsRefusedNotOverflowed)
{
    // nested(depth) wraps depth - 1 nulls with "children" around one plain null. For example,
    // nested(3) yields {"objects": [{"type": "null", "children": [{"type": "null", "children":
    // [{"type": "null"}]}]}]}, which is three objects deep.
    auto nested = [](int depth)
    {
        std::string text = R"({"objects": [)";
        for (int i = 1; i < depth; ++i)
            text += R"({"type": "null", "children": [)";
        text += R"({"type": "null"})";
        for (int i = 1; i < depth; ++i)
            text += "]}";
        return text + "]}";
    };
    host::SceneSpec scene;
    std::string error;
    ASSERT_TRUE(Parse(nested(host::kMaxSceneDepth), scene, error)) << error;
    EXPECT_EQ(scene.objects.size(), std::size_t(host::kMaxSceneDepth));
    // With depth-first storage the innermost null comes last, at index depth - 1, and its parent
    // is the object just before it, at depth - 2.
    EXPECT_EQ(scene.objects.back().parent, host::kMaxSceneDepth - 2);
    EXPECT_FALSE(Parse(nested(host::kMaxSceneDepth + 1), scene, error));
    // The message states the limit as 1000, so this check also ties host::kMaxSceneDepth to 1000.
    EXPECT_NE(error.find("objects nested deeper than 1000 levels"), std::string::npos) << error;
}

TEST(HostSceneFile, ANulByteIsRefusedWhereItStands)
{
    // The JSON library would take a NUL byte for the end of the text: a scene with junk after one
    // ran. A fault before the NUL is told as without it.
    using namespace std::string_literals;
    // Each case pairs an input text with the error line that must follow "scene.json: ".
    struct Case
    {
        std::string text;
        std::string expected;
    };
    // The s suffix makes each text a std::string that keeps the bytes after the NUL; a plain C
    // string would end at the NUL. Columns count from 1: {"objects": []} is 15 bytes, so the NUL
    // is column 16. In the last case the "x" before the NUL makes the library's own syntax fault
    // the one reported.
    const Case cases[] = {
        {"{\"objects\": []}\0, \"junk\":["s, "line 1, column 16: a NUL byte, which text does not hold"},
        {"{\"objects\": [\0]}"s, "line 1, column 14: a NUL byte, which text does not hold"},
        {"{\n  \"objects\": [{\"type\": \"nu\0ll\"}]}"s,
         "line 2, column 27: a NUL byte, which text does not hold"},
        {"{\"objects\": [x\0]}"s,
         "parse error at line 1, column 14: syntax error while parsing value - invalid literal; last read: "
         "'\"objects\": [x'"},
    };
    for (const Case& c : cases)
    {
        host::SceneSpec scene;
        std::string error;
        EXPECT_FALSE(Parse(c.text, scene, error)) << c.text;
        // The whole line is compared, led by the file name.
        EXPECT_EQ(error, "scene.json: " + c.expected);
    }

    // From a file, which is read no further than its first NUL: a file of a hole of zeros after its
    // first line fails there, not after reading it.
    TempFolder folder;
    // The first line, {"objects": [ plus its newline, takes 14 bytes.
    const std::string path = folder.Write("hole.json", "{\"objects\": [\n");
    ASSERT_EQ(::truncate(path.c_str(), off_t(64) << 20), 0);
    const host::ParameterVocabulary& vocabulary = Vocabulary();
    host::SceneSpec scene;
    std::string error;
    // LargestAllocation records the largest single block that LoadScene takes.
    const std::size_t largest =
        LargestAllocation([&] { EXPECT_FALSE(host::LoadScene(path, vocabulary, scene, error)); });
    EXPECT_EQ(error, path + ": line 2, column 1: a NUL byte, which text does not hold");
    if (sdktest::BigBlocksAreKept())
    {
        // A largest block under 1 MiB shows that the 64 MiB of zeros are never read into memory.
        // The measure only counts where the hook sees operator new.
        EXPECT_LT(largest, std::size_t(1) << 20);
    }
}

TEST(HostSceneFile, AMeshFilePathHoldingANulByteIsRefused)
{
    // The system reads a path only up to a NUL byte: "house.obj\u0000.obj" read house.obj.
    TempFolder folder;
    folder.Write("house.obj", testsupport::MeshFileText(testsupport::MixedPolygonMesh(), "obj"));
    for (const std::string file :
         {"house.obj", "house.obj\\u0000.obj", "house.obj\\u0000", "\\u0000house.obj"})
    {
        // Each round rewrites the same scene.json with the mesh nested one level down, so the
        // error path is objects[0].children[0].file.
        const std::string path = folder.Write(
            "scene.json",
            R"({"objects": [{"type": "null", "children": [{"type": "mesh", "file": ")" + file + R"("}]}]})");
        host::SceneSpec scene;
        std::string error;
        const bool loaded = host::LoadScene(path, Vocabulary(), scene, error);
        // The plain name loads, which shows that the folder and the mesh file themselves are
        // readable.
        if (file == "house.obj")
        {
            EXPECT_TRUE(loaded) << error;
            continue;
        }
        EXPECT_FALSE(loaded) << file;
        EXPECT_EQ(error, path + ": objects[0].children[0].file: a NUL byte, which a file path does not hold");
    }
}

TEST(HostSceneFile, ALongFaultLineIsTheLibrarysMessageCutAsLongLinesAre)
{
    // The line of a fault whose message quotes much of the file is the line of the library's
    // whole message, cut; the cuts fall inside the quote, in characters of every UTF-8 length and
    // at every offset in them.
    std::vector<std::string> texts = {
        "{\"objects\": [" + std::string(100000, '\n') + "x]}",
        "{\"objects\": [" + testsupport::Repeated(" \t\r\n", 25000) + "x]}",
        "{\"objects\": [" + std::string(100000, '\n'),
        "{\"objects\": [{\"type\": \"" + std::string(50000, 'a'),
        "{\"objects\": [{\"type\": \"mesh\", \"mesh\": {\"points\": [[0, 0, 1" + std::string(5000, '0') +
            "]], \"polygons\": []}}]}",
        // The number stands first in a string: the line names that place.
        "{\"description\": \"-1" + std::string(5000, '0') + "e1\",\n \"objects\": [[-1" +
            std::string(5000, '0') + "e1]]}",
        "{\"objects\": [" + std::string(5000, '7') + ".]}",
    };
    // Each character of two, three or four bytes is repeated 30000 times and followed by the
    // escape \x, which the library refuses. Shifting the start by 0 up to length - 1 extra bytes
    // moves each cut to every byte position within a character.
    for (const char* character : {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"})
        for (std::size_t offset = 0; offset < std::strlen(character); ++offset)
            texts.push_back("{\"objects\": [{\"type\": \"" + std::string(offset, 'a') +
                            testsupport::Repeated(character, 30000) + "\\x\"}]}");
    for (const std::string& text : texts)
    {
        host::SceneSpec scene;
        std::string error;
        EXPECT_FALSE(Parse(text, scene, error));
        // The expected line comes from the library itself, through LibraryFaultLine, so the check
        // follows the library's own wording.
        EXPECT_EQ(error, LibraryFaultLine("scene.json", text)) << text.substr(0, 100);
    }
    // A long file name takes the head's cut.
    const std::string name = std::string(700, 'n') + ".json";
    host::SceneSpec scene;
    std::string error;
    EXPECT_FALSE(Parse(texts[0], scene, error, name));
    EXPECT_EQ(error, LibraryFaultLine(name, texts[0]));
}

TEST(HostSceneFile, AFaultAfterMuchWhiteSpaceTakesNoMoreMemoryThanTheText)
{
    // The lexer quotes every byte since the last string began: written out whole, each line end
    // as "<U+000A>", and copied into the message several times, it took many times the file.
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build: operator new is not the host core's";
    TempFolder folder;
    // 4 << 20 is 4194304 newlines, which makes a text of a little over 4 MiB.
    const std::size_t lines = std::size_t(4) << 20;
    // The "x" after the newlines is the bad literal, so the fault stands at line lines + 1, column
    // 1.
    const std::string text = "{\"objects\": [" + std::string(lines, '\n') + "x]}";
    const std::string path = folder.Write("spaced.json", text);
    const host::ParameterVocabulary& vocabulary = Vocabulary();
    host::SceneSpec scene;
    std::string error;
    const std::size_t largest =
        LargestAllocation([&] { EXPECT_FALSE(host::LoadScene(path, vocabulary, scene, error)); });
    // The line starts with the library's quote of the text, each newline shown as <U+000A>.
    EXPECT_EQ(error.rfind(path + ": parse error at line " + std::to_string(lines + 1) +
                              ", column 1: syntax error while parsing value - invalid literal; last read: "
                              "'\"objects\": [<U+000A><U+000A>",
                          0),
              0u)
        << error.substr(0, 300);
    // The cut keeps the line under 1000 bytes beyond the path, although the full quote would run
    // to tens of megabytes.
    EXPECT_LT(error.size(), 1000u + path.size());
    // The text read and the lexer's record of it, each grown by doubling.
    EXPECT_LE(largest, 2 * text.size());
}

TEST(HostSceneFile, AFileThatChangedWhileItWasReadIsRefused)
{
    // As when the file is cut, or appended to, while it is read: it is read up to the size it had
    // when opened, and one that ends before that size or holds more changed; one of that very
    // size did not. Files of one read block and of several.
    TempFolder folder;
    // small is 15 bytes. large is 13 + 200000 + 2 = 200015 bytes, which is more than three
    // 65536-byte blocks (196608).
    const std::string small = R"({"objects": []})";
    const std::string large = "{\"objects\": [" + std::string(200000, ' ') + "]}";
    struct Case
    {
        // This is a reference to small or large, both of which outlive cases.
        const std::string& text;
        std::size_t size; // when opened
        bool read;
    };
    // A size above the file's length stands for a file cut while read, a size below it for a file
    // that grew; 0 is below for any non-empty file. For large, 65536 and 3 × 65536 end exactly on
    // a block boundary with more text behind them, and size + 65536 asks for a whole block more
    // than exists.
    const Case cases[] = {
        {small, small.size(), true},      {small, small.size() + 25, false},
        {small, small.size() - 1, false}, {small, 0, false},
        {large, large.size(), true},      {large, large.size() + 1, false},
        {large, large.size() - 1, false}, {large, 65536, false},
        {large, 3 * 65536, false},        {large, large.size() + 65536, false},
    };
    for (const Case& c : cases)
    {
        // Each case writes the file fresh and opens its own descriptor, which is closed after the
        // call.
        const std::string path = folder.Write("changed.json", c.text);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::string text, error;
        EXPECT_EQ(host::ReadSceneText(fd, c.size, "changed.json", text, error), c.read) << c.size;
        ::close(fd);
        if (c.read)
            EXPECT_EQ(text, c.text);
        else
            EXPECT_EQ(error,
                      "changed.json: cannot be read: the file changed or a read failed while it was read");
    }

    // Read no further than a NUL byte, which the parse refuses whatever follows.
    using namespace std::string_literals;
    // The file holds "{}", a NUL and 100000 x bytes, 100003 bytes in all.
    const std::string path = folder.Write("nul.json", "{}\0"s + std::string(100000, 'x'));
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string text, error;
    // The read succeeds although it stops far short of the 100003 bytes, so reaching a NUL is not
    // taken as a change to the file.
    EXPECT_TRUE(host::ReadSceneText(fd, 100003, "nul.json", text, error)) << error;
    // The NUL itself is kept, so the parse that follows refuses the text at that byte.
    EXPECT_EQ(text, "{}\0"s);
    ::close(fd);

    // A read that fails gives the system's reason.
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(host::ReadSceneText(fd, 100003, "w.json", text, error));
    EXPECT_EQ(error, std::string("w.json: cannot be read: ") + std::strerror(EBADF));
    ::close(fd);
}

TEST(HostSceneFile, SavedSceneReadsBackEqual)
{
    host::SceneSpec scene;
    std::string error;
    ASSERT_TRUE(Parse(kFullScene, scene, error)) << error;
    host::GeneratorSpec& generator = scene.objects[0].generator;
    // kFullScene has no container, so one holding every stored type is switched on and filled
    // after parsing.
    generator.hasContainer = true;
    generator.container = ContainerOfEveryType();

    // The saved text must read back to an equal scene and then write out to the very same text
    // again.
    const std::string text = host::SceneToText(scene, "saved.json");
    host::SceneSpec again;
    ASSERT_TRUE(Parse(text, again, error, "saved.json")) << error << "\n" << text;
    EXPECT_TRUE(again == scene) << text;
    EXPECT_EQ(host::SceneToText(again, "saved.json"), text);
    // The entries are also compared one by one, so a failure names the entry at fault.
    ASSERT_EQ(again.objects[0].generator.container.size(), generator.container.size());
    for (std::size_t i = 0; i < generator.container.size(); ++i)
        EXPECT_TRUE(again.objects[0].generator.container[i] == generator.container[i]) << "entry " << i;
    // Entry 3 holds the quiet NaN, which is checked with std::isnan because NaN compares unequal
    // to itself.
    EXPECT_TRUE(std::isnan(again.objects[0].generator.container[3].value.real));

    // The view as its own matrix and projection survives too.
    scene.view.kind = host::ViewSpec::Kind::OWN;
    // again is then compared with the changed scene, so the view's own matrix and focal length
    // must come back intact.
    scene.view.matrix = Matrix({1, 2, 3}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    scene.view.projection.focalLength = 80.0;
    ASSERT_TRUE(Parse(host::SceneToText(scene, "saved.json"), again, error)) << error;
    EXPECT_TRUE(again == scene);
}

// With each allocation in turn failing, reading a scene ends in the scene or in "out of memory",
// and writing one in its whole text or std::bad_alloc: a JSON tree whose destruction needs memory
// would end the process instead.
TEST(HostSceneFile, ReadingAndWritingEndWholeOrOutOfMemoryAtEveryFailingAllocation)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build: operator new is not the host core's";
    const host::ParameterVocabulary& vocabulary = Vocabulary();
    host::SceneSpec scene;
    std::string error;
    ASSERT_TRUE(Parse(kFullScene, scene, error)) << error;
    scene.objects[0].generator.hasContainer = true;
    scene.objects[0].generator.container = ContainerOfEveryType();
    // text is the reference output that every write below must either match whole or give up on.
    const std::string text = host::SceneToText(scene, "saved.json");

    // Counts the allocations of run when none fails, then runs it with each of them failing in
    // turn; check looks at each outcome (n: the allocation that failed, 0 for none) with memory
    // back. Returns the count.
    auto everyAllocation = [](const std::function<void()>& run, const std::function<void(Int64)>& check)
    {
        // When n is 0, INT64_MAX is passed, so no allocation fails and the count from that run
        // sets the loop's bound. Each later round fails allocation n, for every n from 1 to that
        // count.
        Int64 allocations = 0;
        for (Int64 n = 0; n <= allocations; ++n)
        {
            sdktest::FailAllocationAt(n ? n : INT64_MAX);
            run();
            if (n == 0)
                allocations = sdktest::CountedAllocations();
            // Failing is switched off before check runs, so the checks and their messages can
            // allocate.
            sdktest::FailAllocationAt(0);
            check(n);
        }
        return allocations;
    };
    // read and error are reused across rounds; when a round fails, ok is false and the check looks
    // only at error.
    host::SceneSpec read;
    bool ok = false;
    Int64 ranOut = 0;
    const Int64 reads =
        everyAllocation([&] { ok = host::ParseScene(text, "saved.json", vocabulary, read, error); },
                        [&](Int64 n)
                        {
                            // Mostly "out of memory"; a fault memory explains is
                            // told as such by the commands.
                            if (ok)
                                EXPECT_TRUE(read == scene) << n;
                            else
                                EXPECT_TRUE(n > 0 && error.rfind("saved.json: ", 0) == 0)
                                    << n << ": " << error;
                            // This counts the rounds that end in the plain out-of-memory line
                            // rather than some other fault.
                            ranOut += error == "saved.json: out of memory" ? 1 : 0;
                        });
    // More than 100 allocations means the loop tries many failure points, and more than half of
    // them must end as out of memory.
    EXPECT_GT(reads, 100);
    EXPECT_GT(ranOut, reads / 2);
    std::string written;
    const Int64 writes = everyAllocation(
        [&]
        {
            // Only std::bad_alloc is caught; the sentinel string marks a run that threw.
            try
            {
                written = host::SceneToText(scene, "saved.json");
            }
            catch (const std::bad_alloc&)
            {
                written = "out of memory";
            }
        },
        [&](Int64 n)
        {
            // A write that did not throw must give the whole text, never part of it.
            if (written != "out of memory")
            {
                EXPECT_EQ(written, text) << n;
            }
        });
    EXPECT_GT(writes, 100);
}

TEST(HostSceneFile, SaveNamesMeshFilesFromItsOwnFolder)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "meshes");
    std::filesystem::create_directories(folder.Path() / "out");
    folder.Write("meshes/mixed.obj", testsupport::MeshFileText(testsupport::MixedPolygonMesh(), "obj"));
    const std::string scenePath =
        folder.Write("meshes/scene.json", R"({"objects": [{"type": "wireloom", "children": [
            {"type": "mesh", "file": "mixed.obj"}]}]})");
    host::SceneSpec scene;
    std::string error;
    ASSERT_TRUE(host::LoadScene(scenePath, Vocabulary(), scene, error)) << error;
    ASSERT_EQ(scene.objects.size(), 2u);
    // Without a "name", the mesh object takes the file's stem.
    EXPECT_EQ(scene.objects[1].name, "mixed") << "named after the file";
    EXPECT_EQ(scene.objects[1].mesh.mesh.PolygonCount(), 3);

    const std::string savedPath = folder / "out/saved.json";
    ASSERT_TRUE(host::SaveScene(scene, savedPath, error)) << error;
    // The saved file names the mesh relative to its own folder, out/, hence ../meshes/mixed.obj.
    EXPECT_NE(testsupport::ReadFile(savedPath).find("\"file\": \"../meshes/mixed.obj\""), std::string::npos);
    host::SceneSpec again;
    ASSERT_TRUE(host::LoadScene(savedPath, Vocabulary(), again, error)) << error;
    EXPECT_TRUE(again == scene);
    // Only saved.json may remain in out/, so nothing else the save wrote, such as a temporary
    // file, is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "out"))
        EXPECT_EQ(entry.path().filename(), "saved.json") << "no temporary file left";
}

TEST(HostSceneFile, MeshFileInputBecomesOneDefaultGenerator)
{
    TempFolder folder;
    const std::string path =
        folder.Write("part.off", testsupport::MeshFileText(testsupport::MixedPolygonMesh(), "off"));
    host::SceneSpec scene;
    std::string error;
    // A mesh file path becomes one generator with the default name and no parameter settings,
    // holding a single mesh object named after the file's stem.
    ASSERT_TRUE(host::LoadInput(path, Vocabulary(), scene, error)) << error;
    ASSERT_EQ(scene.objects.size(), 2u);
    EXPECT_EQ(scene.objects[0].kind, host::ObjectKind::GENERATOR);
    EXPECT_EQ(scene.objects[0].name, "QAV Wireloom");
    EXPECT_TRUE(scene.objects[0].generator.parameters.empty());
    EXPECT_EQ(scene.objects[0].children, (std::vector<Int32>{1}));
    EXPECT_EQ(scene.objects[1].name, "part");
    EXPECT_EQ(scene.objects[1].mesh.mesh.PolygonCount(), 3);

    // A missing file gives "no such file", whether it has a mesh extension or .json.
    EXPECT_FALSE(host::LoadInput(folder / "none.obj", Vocabulary(), scene, error));
    EXPECT_EQ(error, folder / "none.obj" + ": no such file");
    EXPECT_FALSE(host::LoadInput(folder / "none.json", Vocabulary(), scene, error));
    EXPECT_EQ(error, folder / "none.json" + ": no such file");
}

// An input that opens no JSON object or list, and has no mesh extension, is neither a scene nor a
// mesh file, whatever its name: a picture, a text, an empty file are said to be so, not parsed
// into a JSON syntax fault about their first byte. A JSON text with a fault keeps the library's
// line, after a byte order mark too; a mesh extension is read as a mesh whatever the bytes.
TEST(HostSceneFile, InputThatIsNeitherSceneNorMeshFileIsSaidToBe)
{
    using namespace std::string_literals;
    const std::string png = testsupport::ReadFile(std::string(WIRELOOM_SOURCE_DIR) +
                                                  "/tests/data/pictures/res/Icons/ExceededPointCount.png");
    // This makes sure the picture read really is the PNG file, starting with its signature bytes,
    // before it is fed in under other names.
    ASSERT_EQ(png.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
    const std::string bom = "\xEF\xBB\xBF";
    // neither is the line for input that is neither kind; its text names the accepted formats
    // itself.
    const std::string neither = "neither a scene file (JSON) nor a mesh file (.obj, .off, .ply or .stl)";
    struct Case
    {
        std::string name;
        std::string text;
        std::string fault; // after "PATH: "; empty: as the JSON library, or the mesh reader, says
    };
    // picture.json shows that a .json name alone does not make a file JSON, and half-bom.json
    // starts with only two of the three byte-order-mark bytes. notes.txt is written twice, the
    // second write replacing the first. list.txt opens a list, so it is treated as JSON despite
    // its name; notes.STL shows that an upper-case extension still counts as a mesh; and empty.ply
    // gets the mesh reader's fault, not "the file is empty".
    const Case cases[] = {
        {"picture.png", png, neither},
        {"picture.json", png, neither},
        {"notes.txt", "Notes on the cube: {\"objects\": []}\n", neither},
        {"number.json", " 42\n", neither},
        {"string.json", "\"objects\"", neither},
        {"nul.json", "\0{\"objects\": []}"s, neither},
        {"half-bom.json", "\xEF\xBB{\"objects\": []}", neither},
        {"empty.json", "", "the file is empty"},
        {"empty", "", "the file is empty"},
        {"blank.txt", " \n\t\r\n", "the file holds only white space"},
        {"bom.json", bom + "\n", "the file holds only white space"},
        // JSON texts with a fault: the library's line, as for a scene file.
        {"cut.json", "{\"objects\": [", ""},
        {"comma.json", "{\"objects\": [{\"type\": \"cube\"},]}", ""},
        {"cut-bom.json", bom + " \r\n{\"objects\": [", ""},
        {"list.txt", "\n  [1, 2", ""},
        {"notes.txt", "{ no JSON }", ""},
        // Mesh extensions are read as meshes.
        {"picture.obj", png, ""},
        {"notes.STL", "Notes\n", ""},
        {"empty.ply", "", ""},
    };
    TempFolder folder;
    for (const Case& c : cases)
    {
        const std::string path = folder.Write(c.name, c.text);
        host::SceneSpec scene;
        std::string error;
        EXPECT_FALSE(host::LoadInput(path, Vocabulary(), scene, error)) << c.name;
        std::string expected = path + ": " + c.fault;
        // For a mesh extension, the expected line is the mesh reader's own error for the same
        // file, as ImportMesh reports it.
        if (c.fault.empty() && host::IsMeshFile(path))
        {
            host::PlainMesh mesh;
            EXPECT_FALSE(host::ImportMesh(path, mesh, expected));
        }
        else if (c.fault.empty())
            expected = LibraryFaultLine(path, c.text);
        EXPECT_EQ(error, expected) << c.name;
    }
    // A list is JSON, but no scene.
    std::string error;
    host::SceneSpec scene;
    EXPECT_FALSE(host::LoadInput(folder.Write("list.json", "[]"), Vocabulary(), scene, error));
    // "[]" passes as JSON, but ParseScene wants an object.
    EXPECT_EQ(error, folder / "list.json" + ": expected an object");
    // A scene after a byte order mark and white space loads.
    const std::string text = R"({"objects": [{"type": "wireloom", "name": "Loom"}]})";
    // bom.json is rewritten, this time with a scene after the byte order mark, a newline and a
    // space.
    ASSERT_TRUE(host::LoadInput(folder.Write("bom.json", bom + "\n " + text), Vocabulary(), scene, error))
        << error;
    EXPECT_EQ(scene.objects.at(0).name, "Loom");
}

TEST(HostSceneFile, OverridesApplyToEveryGenerator)
{
    const std::string text = R"({"objects": [
        {"type": "wireloom", "name": "A", "parameters": {"WIRELOOM_MODE": "MODE_OUTLINE"}},
        {"type": "wireloom", "name": "B"}, {"type": "camera", "name": "Cam"}]})";
    host::SceneSpec scene;
    std::string error;
    ASSERT_TRUE(Parse(text, scene, error)) << error;

    // Each override is parsed on its own. The link's value is written as JSON after the "=".
    std::vector<host::ParameterSetting> settings(3);
    ASSERT_TRUE(host::ParseOverride("WIRELOOM_MODE=MODE_EDGE", Vocabulary(), settings[0], error)) << error;
    ASSERT_TRUE(host::ParseOverride("WIRELOOM_OFFSET=2.5", Vocabulary(), settings[1], error)) << error;
    ASSERT_TRUE(
        host::ParseOverride(R"(WIRELOOM_CAMERA_LINK={"link": "Cam"})", Vocabulary(), settings[2], error))
        << error;
    // MODE_EDGE reads as integer 1.
    EXPECT_EQ(settings[0].value.integer, 1);
    EXPECT_EQ(settings[1].value.kind, host::ParameterValue::Kind::REAL);
    ASSERT_TRUE(host::ApplyOverrides(scene, settings, error)) << error;
    for (Int32 g : {0, 1})
    {
        const host::ObjectSpec& generator = scene.objects[std::size_t(g)];
        // A already set WIRELOOM_MODE, yet both generators end with three settings, so an override
        // replaces an existing setting rather than adding a second one. The camera is not a
        // generator and is not looped over.
        ASSERT_EQ(generator.generator.parameters.size(), 3u) << generator.name;
        // The setting keeps the member name's text alongside its integer.
        EXPECT_EQ(FindSetting(generator, "WIRELOOM_MODE")->value.text, "MODE_EDGE") << generator.name;
    }

    struct Case
    {
        const char* argument;
        const char* expected;
    };
    // A missing "=" or an empty symbol is refused as a whole, with the argument quoted and
    // escaped, as in \n. The other faults name the symbol, and only prefixes are compared.
    const Case bad[] = {
        {"WIRELOOM_MODE", "--set: \"WIRELOOM_MODE\": expected SYMBOL=VALUE"},
        {"=1", "--set: \"=1\": expected SYMBOL=VALUE"},
        {"TWO\nLINES", "--set: \"TWO\\nLINES\": expected SYMBOL=VALUE"},
        {"WIRELOOM_NOPE=1", "--set: WIRELOOM_NOPE: unknown parameter symbol \"WIRELOOM_NOPE\""},
        {"WIRELOOM_MODE=FOO", "--set: WIRELOOM_MODE: unknown enumeration member \"FOO\""},
        {"WIRELOOM_MODE=2.5", "--set: WIRELOOM_MODE: WIRELOOM_MODE takes a member name"},
        {"WIRELOOM_OFFSET=[1,2]", "--set: WIRELOOM_OFFSET: expected a number"},
    };
    for (const Case& c : bad)
    {
        host::ParameterSetting setting;
        EXPECT_FALSE(host::ParseOverride(c.argument, Vocabulary(), setting, error)) << c.argument;
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got:      " << error << "\nexpected: " << c.expected;
    }

    host::ParameterSetting dangling;
    // A link to a missing object parses, since ParseOverride sees no scene; only ApplyOverrides
    // can refuse it.
    ASSERT_TRUE(
        host::ParseOverride(R"(WIRELOOM_CAMERA_LINK={"link": "Gone"})", Vocabulary(), dangling, error));
    // This snapshot shows that the refused override changed nothing, not even on the first
    // generator.
    const host::SceneSpec before = scene;
    EXPECT_FALSE(host::ApplyOverrides(scene, {dangling}, error));
    EXPECT_EQ(error, "--set: WIRELOOM_CAMERA_LINK: no object is named \"Gone\"");
    EXPECT_TRUE(scene == before) << "a refused override changes nothing";
}

TEST(HostSceneFile, ExamplesParse)
{
    const std::filesystem::path folder = std::filesystem::path(WIRELOOM_SOURCE_DIR) / "examples";
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        // Only .json files and mesh files count; any other file in examples is skipped.
        if (entry.path().extension() != ".json" && !host::IsMeshFile(entry.path().string()))
            continue;
        host::SceneSpec scene;
        std::string error;
        // Each example must load as input and hold at least one generator.
        EXPECT_TRUE(host::LoadInput(entry.path().string(), Vocabulary(), scene, error)) << error;
        Int32 generators = 0;
        for (const host::ObjectSpec& object : scene.objects)
            generators += object.kind == host::ObjectKind::GENERATOR ? 1 : 0;
        EXPECT_GE(generators, 1) << entry.path();
        ++scenes;
    }
    // At least five examples must be found, so an empty or moved folder fails the check rather
    // than passing trivially.
    EXPECT_GE(scenes, 5);
}
