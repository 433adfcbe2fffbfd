// Viewport drawing: the generator's original points per draw pass and host generation, the host's
// reading of the recorded calls, and the handles in the picture.
#include "Picture.h"
#include "ViewportDraw.h"
#include "host_test_support.h"
#include "picture_support.h"

#include "Generation.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

using namespace wireloom;

namespace
{

class ViewportDrawTest : public testsupport::GeneratorTest
{
protected:
    void SetUp() override
    {
        GeneratorTest::SetUp();
        bd = BaseDraw::Alloc();
        ASSERT_NE(bd, nullptr);
        // Moving the generator to z = 40 gives it a global matrix other than the identity, so the
        // MATRIX record check below and the host's transformed handle positions show that the
        // matrix is actually applied.
        op->SetMg(MatrixMove(Vector(0.0, 0.0, 40.0)));
    }
    void TearDown() override
    {
        // The draw is freed before GeneratorTest::TearDown frees the document and resets the SDK
        // state, undoing SetUp in reverse order.
        BaseDraw::Free(bd);
        GeneratorTest::TearDown();
    }

    // Runs one pass of the generator's own Draw. The records are cleared first, so Kinds
    // afterwards reflects only this pass. The pass is also set on bd because the records take
    // their pass from it, as the records[i].pass checks in the handles test rely on.
    DRAWRESULT DrawPass(DRAWPASS pass)
    {
        bd->ClearDrawRecords();
        // The help is built for op. With a null object its GetMg is the identity, as the records
        // test shows.
        BaseDrawHelp bh(bd, op);
        bd->SetDrawPass(pass);
        return Generator().Draw(op, pass, bd, &bh);
    }

    BaseDraw* bd = nullptr;
};

// Reduces the records to their kinds in record order, so a whole drawing sequence can be compared
// with one EXPECT_EQ. An empty vector means nothing was drawn.
std::vector<DrawRecord::Kind> Kinds(const BaseDraw* bd)
{
    std::vector<DrawRecord::Kind> kinds;
    for (const DrawRecord& record : bd->GetDrawRecords())
        kinds.push_back(record.kind);
    return kinds;
}

using K = DrawRecord::Kind;

} // namespace

TEST_F(ViewportDrawTest, OriginalPointsAreDrawnInTheHandlesPassOnly)
{
    // Points are appended straight to the generator's originalPoints, so Draw has something to
    // draw without the generator being evaluated.
    Generator().originalPoints.Append(Vector(1.0, 2.0, 3.0));
    Generator().originalPoints.Append(Vector(-1.0, 0.0, 0.0));
    struct Case
    {
        const char* name;
        DRAWPASS pass;
        Int32 option;
        Bool enabled;
        DRAWRESULT result;
        std::vector<DrawRecord::Kind> records;
    };
    // Only the HANDLES pass, with the option exactly 1 and the generator enabled, draws anything.
    // Option 2 shows that the value must equal 1, not merely be non-zero. The other passes answer
    // SKIP, while the handles pass answers OK even when it draws nothing.
    const Case cases[] = {
        {"object pass", DRAWPASS::OBJECT, 1, true, DRAWRESULT::SKIP, {}},
        {"box pass", DRAWPASS::BOX, 1, true, DRAWRESULT::SKIP, {}},
        {"x-ray pass", DRAWPASS::XRAY, 1, true, DRAWRESULT::SKIP, {}},
        {"highlights: the framework's answer", DRAWPASS::HIGHLIGHTS, 1, true, DRAWRESULT::SKIP, {}},
        {"handles, option off", DRAWPASS::HANDLES, 0, true, DRAWRESULT::OK, {}},
        {"handles, option 2 is not on", DRAWPASS::HANDLES, 2, true, DRAWRESULT::OK, {}},
        {"handles, generator disabled", DRAWPASS::HANDLES, 1, false, DRAWRESULT::OK, {}},
        {"handles", DRAWPASS::HANDLES, 1, true, DRAWRESULT::OK, {K::MATRIX, K::PEN, K::HANDLE, K::HANDLE}},
    };
    for (const Case& c : cases)
    {
        Data().SetInt32(WIRELOOM_DRAW_ORIGINAL_POINTS, c.option);
        // The deform mode serves as the enabled state here: with false the handles pass must leave
        // no records.
        op->SetDeformMode(c.enabled);
        // Every case reuses the same bd. DrawPass clears it first, so after the loop it still
        // holds the records of the last case, the enabled handles pass.
        EXPECT_EQ(DrawPass(c.pass), c.result) << c.name;
        EXPECT_EQ(Kinds(bd), c.records) << c.name;
    }

    // What is drawn: the generator's matrix, a yellow pen without flags, small handles at the
    // points in order with the flag of this (R25) build.
    const std::vector<DrawRecord>& records = bd->GetDrawRecords();
    // These checks read the records left by the last case. Reordering the table so that case is no
    // longer last would break them.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].object, op);
    // The matrix record carries op's global matrix, the move to z = 40 from SetUp.
    EXPECT_EQ(records[0].matrix, op->GetMg());
    EXPECT_EQ(records[1].colour, Vector(1.0, 1.0, 0.0));
    EXPECT_EQ(records[1].flags, 0);
    EXPECT_EQ(records[2].a, Vector(1.0, 2.0, 3.0));
    EXPECT_EQ(records[3].a, Vector(-1.0, 0.0, 0.0));
    for (size_t i = 2; i < 4; ++i)
    {
        EXPECT_EQ(records[i].handle, DRAWHANDLE::SMALL);
        EXPECT_EQ(records[i].flags, 0x800);
        EXPECT_EQ(records[i].pass, DRAWPASS::HANDLES);
    }

    // With no points the matrix and pen are still set.
    Generator().originalPoints.Reset();
    // Reset empties the point list but leaves the option on and the generator enabled, so only the
    // point handles disappear.
    EXPECT_EQ(DrawPass(DRAWPASS::HANDLES), DRAWRESULT::OK);
    EXPECT_EQ(Kinds(bd), (std::vector<DrawRecord::Kind>{K::MATRIX, K::PEN}));
}

// NoClipDFlag and NoClipZFlag give a value pair per generation: R20 and R21 share one pair, R23
// and R25 another. The d column is the value the draw tests expect on handle records.
TEST(HandleFlags, EachGenerationNumbersTheClippingFlagsItsOwnWay)
{
    struct Case
    {
        Generation generation;
        Int32 d;
        Int32 z;
    };
    for (const Case c : {Case{Generation::R20, 1, 2}, Case{Generation::R21, 1, 2},
                         Case{Generation::R23, 0x800, 0x1000}, Case{Generation::R25, 0x800, 0x1000}})
    {
        EXPECT_EQ(NoClipDFlag(c.generation), c.d) << Int32(c.generation);
        EXPECT_EQ(NoClipZFlag(c.generation), c.z) << Int32(c.generation);
    }
    // Because the test binary links the R25 hooks, the in-process generator's handles carry
    // NoClipDFlag(R25), which is the 0x800 expected in the handles test.
    EXPECT_EQ(BuildGeneration(), Generation::R25) << "the tests link the R25 hooks";
}

// Loads each generation's built library, starts it with that generation's host version and draws
// through the generator it registers. The handle record's flag must equal that generation's
// NoClipDFlag value from the table above: 1 for R20 and R21, 0x800 for R23 and R25.
TEST_F(ViewportDrawTest, EveryLibraryDrawsWithItsGenerationsFlag)
{
    // GeneratorTest::SetUp registered the in-process generator under WIRELOOM_PLUGIN_ID, and
    // registration fails when the id is taken. Emptying the registry lets the library register
    // that id, so the Alloc below makes the library's generator.
    FreePluginRegistry();
    for (const auto& [generation, hostVersion, flag] :
         {std::tuple{20, 20017, 1}, std::tuple{21, 21001, 1}, std::tuple{23, 23001, 0x800},
          std::tuple{25, 25004, 0x800}})
    {
        SCOPED_TRACE("R" + std::to_string(generation));
        // The generator is freed and the registry emptied inside each iteration, before library is
        // destroyed at the end of the loop body, so no object made by the library's code outlives
        // the library.
        host::LoadedPlugin library;
        std::string error;
        ASSERT_TRUE(library.Open(testsupport::PluginLibrary(generation), error)) << error;
        ASSERT_TRUE(library.Start(hostVersion, error)) << error;
        BaseObject* generator = BaseObject::Alloc(WIRELOOM_PLUGIN_ID);
        ASSERT_NE(generator, nullptr);
        doc->InsertObject(generator, nullptr);
        generator->GetDataInstance()->SetInt32(WIRELOOM_DRAW_ORIGINAL_POINTS, 1);
        // The library's generator is built from the same sources as this process's.
        static_cast<PolygonOutlinePolyQyClass*>(generator->GetNodeData())->originalPoints.Append(Vector(5.0));
        bd->ClearDrawRecords();
        // DrawObject is the host-side call. For the single point in the handles pass it records
        // the matrix, the pen and one handle, just as the in-process Draw does.
        EXPECT_EQ(DrawObject(generator, DRAWPASS::HANDLES, bd), DRAWRESULT::OK);
        ASSERT_EQ(Kinds(bd), (std::vector<DrawRecord::Kind>{K::MATRIX, K::PEN, K::HANDLE}));
        EXPECT_EQ(bd->GetDrawRecords()[2].flags, flag);
        EXPECT_EQ(DrawObject(generator, DRAWPASS::OBJECT, bd), DRAWRESULT::SKIP);
        BaseObject::Free(generator);
        // The console lines and registry are cleared each round, so the next library starts from
        // an empty state.
        ClearConsoleLines();
        FreePluginRegistry();
    }
}

// Builds records by hand and checks host::InterpretDrawRecords. Replaying the records in order, it
// transforms each handle and line point by the matrix last set and colours it with the pen last
// set.
TEST(ViewportRecords, PositionsGoThroughTheMatrixAndTakeThePenInForce)
{
    BaseDraw* bd = BaseDraw::Alloc();
    ASSERT_NE(bd, nullptr);
    bd->SetDrawPass(DRAWPASS::HANDLES);
    // Drawn before any SetMatrix_Matrix or SetPen, so it shows the defaults: the identity position
    // and a white colour.
    bd->DrawHandle(Vector(1.0), DRAWHANDLE::MINI, 0);
    // The scale is applied first, then the move. For example, m * (1, 2, 3) = (2, 4, 6) + (10, 0,
    // 0) = (12, 4, 6), and the line's end (1, 0, 0) becomes (12, 0, 0).
    const Matrix m = MatrixMove(Vector(10.0, 0.0, 0.0)) * MatrixScale(Vector(2.0));
    bd->SetMatrix_Matrix(nullptr, m);
    bd->SetPen(Vector(1.0, 1.0, 0.0), 0);
    bd->DrawHandle(Vector(1.0, 2.0, 3.0), DRAWHANDLE::BIG, NOCLIP_Z);
    // Switching to OBJECT before DrawLine shows that each record keeps the pass in force when it
    // was drawn. The line reports OBJECT while both handles stay in HANDLES.
    bd->SetDrawPass(DRAWPASS::OBJECT);
    bd->DrawLine(Vector(0.0), Vector(1.0, 0.0, 0.0), 0);
    EXPECT_EQ(bd->GetDrawMatrix(), m);
    EXPECT_EQ(bd->GetPen(), Vector(1.0, 1.0, 0.0));

    const host::ViewportDrawing drawing = host::InterpretDrawRecords(bd->GetDrawRecords());
    ASSERT_EQ(drawing.handles.size(), 2u);
    EXPECT_EQ(drawing.handles[0].position, Vector(1.0)) << "the identity before any matrix";
    EXPECT_EQ(drawing.handles[0].colour, Vector(1.0)) << "white before any pen";
    EXPECT_EQ(drawing.handles[1].position, m * Vector(1.0, 2.0, 3.0));
    EXPECT_EQ(drawing.handles[1].colour, Vector(1.0, 1.0, 0.0));
    EXPECT_EQ(drawing.handles[1].type, DRAWHANDLE::BIG);
    EXPECT_EQ(drawing.handles[1].flags, NOCLIP_Z);
    ASSERT_EQ(drawing.lines.size(), 1u);
    EXPECT_EQ(drawing.lines[0].b, m * Vector(1.0, 0.0, 0.0));
    EXPECT_EQ(drawing.lines[0].pass, DRAWPASS::OBJECT);

    // Clearing the records also puts the draw matrix back to the identity, as the next check
    // confirms.
    bd->ClearDrawRecords();
    EXPECT_TRUE(bd->GetDrawRecords().empty());
    EXPECT_EQ(bd->GetDrawMatrix(), Matrix());
    BaseDrawHelp none(bd, nullptr);
    EXPECT_EQ(none.GetMg(), Matrix());
    // DrawObject with a null object answers SKIP and draws nothing.
    EXPECT_EQ(DrawObject(nullptr, DRAWPASS::HANDLES, bd), DRAWRESULT::SKIP);
    BaseDraw::Free(bd);
}

// host::DrawViewport walks every object of the document, children included, and collects their
// handles passes. The quiet generator with the option off adds nothing, so 3 handles are expected:
// one from op and two from loud.
TEST_F(ViewportDrawTest, TheHostDrawsEveryObjectsHandlesPass)
{
    Data().SetInt32(WIRELOOM_DRAW_ORIGINAL_POINTS, 1);
    Generator().originalPoints.Append(Vector(1.0, 0.0, 0.0));
    // A second generator below a null, option off, and one with the option on and two points.
    BaseObject* null = testsupport::AddObject(doc, Onull);
    BaseObject* quiet = testsupport::AddObject(doc, WIRELOOM_PLUGIN_ID, null);
    BaseObject* loud = testsupport::AddObject(doc, WIRELOOM_PLUGIN_ID, null);
    // The null parent stays at the identity, so loud's points (0, 0, 0) and (2, 0, 0) land at (0,
    // 7, 0) and (2, 7, 0).
    loud->SetMg(MatrixMove(Vector(0.0, 7.0, 0.0)));
    loud->GetDataInstance()->SetInt32(WIRELOOM_DRAW_ORIGINAL_POINTS, 1);
    auto& loudData = *static_cast<PolygonOutlinePolyQyClass*>(loud->GetNodeData());
    loudData.originalPoints.Append(Vector(0.0));
    loudData.originalPoints.Append(Vector(2.0, 0.0, 0.0));
    ASSERT_NE(quiet, nullptr);

    // The result must be the same without a view and with one. Once a view exists, DrawViewport
    // leaves that view's own records empty, as the check after the loop confirms.
    for (Bool withView : {false, true})
    {
        if (withView)
            doc->InsertBaseDraw(BaseDraw::Alloc());
        const host::ViewportDrawing drawing = host::DrawViewport(doc);
        ASSERT_EQ(drawing.handles.size(), 3u) << withView;
        EXPECT_TRUE(drawing.lines.empty());
        // op's point (1, 0, 0) goes through op's move to z = 40, giving (1, 0, 40).
        EXPECT_EQ(drawing.handles[0].position, op->GetMg() * Vector(1.0, 0.0, 0.0));
        EXPECT_EQ(drawing.handles[1].position, Vector(0.0, 7.0, 0.0));
        EXPECT_EQ(drawing.handles[2].position, Vector(2.0, 7.0, 0.0));
        for (const host::ViewportHandle& handle : drawing.handles)
        {
            EXPECT_EQ(handle.colour, Vector(1.0, 1.0, 0.0));
            EXPECT_EQ(handle.type, DRAWHANDLE::SMALL);
            EXPECT_EQ(handle.pass, DRAWPASS::HANDLES);
        }
    }
    EXPECT_TRUE(doc->GetActiveBaseDraw()->GetDrawRecords().empty()) << "the view is left empty";
    // A null document gives an empty drawing.
    EXPECT_TRUE(host::DrawViewport(nullptr).IsEmpty());
}

// With a 160 by 120 picture and the camera at z = -300 looking along +Z, the handle at the origin
// projects onto the centre pixel (80, 60). The handle at z = -1000 lies behind the camera, and the
// blue line runs at y = 30.
TEST(ViewportPicture, HandlesShowOverTheSplines)
{
    testsupport::TempFolder folder;
    host::ViewportDrawing drawing;
    drawing.handles.push_back({Vector(0.0), Vector(1.0, 1.0, 0.0), DRAWHANDLE::BIG, 0, DRAWPASS::HANDLES});
    drawing.handles.push_back(
        {Vector(0.0, 0.0, -1000.0), Vector(1.0, 1.0, 0.0), DRAWHANDLE::BIG, 0, DRAWPASS::HANDLES});
    drawing.lines.push_back(
        {Vector(-50.0, 30.0, 0.0), Vector(50.0, 30.0, 0.0), Vector(0.0, 0.0, 1.0), 0, DRAWPASS::HANDLES});
    host::PictureOptions options;
    options.width = 160;
    options.height = 120;
    options.hasCamera = true;
    options.camera.matrix = MatrixMove({0, 0, -300}); // looks along +Z at the origin
    options.viewport = &drawing;
    std::string error;
    ASSERT_TRUE(
        host::WritePicture(host::ResultTree(), {}, options, folder / "p.svg", folder / "p.png", error))
        << error;

    cairo_surface_t* surface = cairo_image_surface_create_from_png((folder / "p.png").c_str());
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    auto pixel = [&](int x, int y) { return data + y * stride + x * 4; }; // B, G, R, A
    // Pixels are classed by channel thresholds rather than exact values, so antialiased edges
    // still count: yellow means red and green above 200 with blue below 80, and blue the reverse.
    int yellow = 0, blue = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const unsigned char* p = pixel(x, y);
            yellow += p[2] > 200 && p[1] > 200 && p[0] < 80;
            blue += p[0] > 200 && p[1] < 80 && p[2] < 80;
        }
    const unsigned char* centre = pixel(80, 60);
    EXPECT_TRUE(centre[2] > 200 && centre[1] > 200 && centre[0] < 80) << "the handle at the origin is yellow";
    EXPECT_GT(yellow, 20);
    EXPECT_LT(yellow, 100) << "one handle of 9 pixels square; the one behind the camera is not drawn";
    EXPECT_GT(blue, 20) << "the line";
    cairo_surface_destroy(surface);
    // The SVG carries the pen's yellow as rgb(100%,100%,0%), so the handle is also written into
    // the vector picture.
    EXPECT_NE(testsupport::ReadFile(folder / "p.svg").find("rgb(100%,100%,0%)"), std::string::npos);
}

namespace
{

// Returns a handle in the XY plane with flags 0 in the handles pass. The raster tests use its x
// and y directly as pixel coordinates.
host::ViewportHandle HandleAt(Float x, Float y, const Vector& colour, DRAWHANDLE type = DRAWHANDLE::SMALL)
{
    return {Vector(x, y, 0.0), colour, type, 0, DRAWPASS::HANDLES};
}

// The handles' border as cairo writes it into the SVG: one per handle drawn as a vector.
std::size_t VectorHandles(const std::string& svg)
{
    // The search resumes at at + 1, so each occurrence of the border stroke is counted once.
    std::size_t count = 0;
    for (std::size_t at = svg.find("stroke:rgb(25%,25%,25%)"); at != std::string::npos;
         at = svg.find("stroke:rgb(25%,25%,25%)", at + 1))
        ++count;
    return count;
}

// The largest difference of a channel between two ARGB32 (or RGB24) pixel words.
int ChannelDifference(std::uint32_t a, std::uint32_t b)
{
    // Compares the four bytes of each word separately. For example, 0xff102030 against 0xff102233
    // gives differences 3, 2, 0 and 0 from the low byte up, so the result is 3.
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xffu) - int((b >> shift) & 0xffu)));
    return most;
}

// The handles given count times in turn.
std::vector<host::ViewportHandle> Repeated(const std::vector<host::ViewportHandle>& handles, int count)
{
    // For example, {A, B} with count 500 gives A, B, A, B and so on: 1000 handles.
    std::vector<host::ViewportHandle> all;
    for (int k = 0; k < count; ++k)
        all.insert(all.end(), handles.begin(), handles.end());
    return all;
}

} // namespace

// Handles drawn into pixels look as cairo draws them as vectors: each size, light and dark pens,
// overlapping and cut by the frame's edges, at positions on eighths of a pixel; every channel of
// every pixel within 2 of cairo's.
TEST(ViewportPicture, HandlesInPixelsLookAsCairoDrawsThem)
{
    constexpr Int32 w = 40, h = 30;
    const std::vector<host::ViewportHandle> handles = {
        HandleAt(10.5, 10.5, {1.0, 1.0, 0.0}),
        HandleAt(12.125, 11.875, {1.0, 1.0, 1.0}, DRAWHANDLE::BIG),
        HandleAt(3.25, 20.625, {0.1, 0.2, 0.7}, DRAWHANDLE::MINI),
        HandleAt(0.375, 0.0, {0.9, 0.3, 0.2}, DRAWHANDLE::MIDDLE),
        HandleAt(39.875, 29.5, {0.0, 0.6, 0.1}, DRAWHANDLE::BIG),
        HandleAt(-3.0, 15.25, {0.3, 0.3, 0.3}, DRAWHANDLE::BIG),
        HandleAt(20.0, 15.0, {1.0, 1.0, 0.0}),
        HandleAt(21.0, 15.0, {1.0, 1.0, 0.0}),
        HandleAt(21.75, 16.125, {0.5, 0.0, 1.0}),
        HandleAt(30.0, 8.0, {0.2, 0.9, 0.9}, DRAWHANDLE::MIDDLE),
    };
    // Each handle goes to the raster and to cairo in the same order, so overlapping handles stack
    // the same way in both pictures.
    host::HandleRaster raster(w, h);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    for (const host::ViewportHandle& handle : handles)
    {
        raster.Add(handle.position.x, handle.position.y, handle.type, handle.colour);
        // Both paths take their square size from HandleSizePixels, so any difference left comes
        // from the drawing itself.
        host::DrawHandleSquare(cr, handle.position.x, handle.position.y, host::HandleSizePixels(handle.type),
                               handle.colour);
    }
    cairo_destroy(cr);
    // The surface is flushed so cairo's drawing is in memory before its data is read.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int covered = 0;
    for (Int32 y = 0; y < h; ++y)
        for (Int32 x = 0; x < w; ++x)
        {
            std::uint32_t drawn;
            // The pixel is read as a whole ARGB32 word, and the raster's matching word sits at y *
            // w + x with no stride.
            std::memcpy(&drawn, data + y * stride + 4 * x, 4);
            const std::uint32_t rastered = raster.Pixels()[std::size_t(y * w + x)];
            covered += drawn != 0u;
            EXPECT_LE(ChannelDifference(drawn, rastered), 2) << x << ", " << y;
        }
    cairo_surface_destroy(surface);
    // Counting the pixels cairo touched ensures the comparison did not pass over an almost blank
    // frame.
    EXPECT_GT(covered, 250);
    // None of these handles repeats the look of its pixel's previous handle, so all ten count as
    // drawn. The two yellow handles at x = 20 and x = 21 lie in different pixels.
    EXPECT_EQ(raster.Drawn(), Int64(handles.size()));
}

// A handle whose pixel's last handle had the same look (size, colour, place within the pixel) is
// not drawn again: a pile of handles costs as many as lie at distinct places, however often each
// is given, and a handle of another look between them makes the next one count again. (cairo
// would darken the border a little with each copy.)
TEST(ViewportPicture, HandlesPiledAtOnePlaceAreDrawnOnce)
{
    const Vector yellow(1.0, 1.0, 0.0), blue(0.0, 0.0, 1.0);
    const struct
    {
        const char* name;
        std::vector<host::ViewportHandle> handles;
        Int64 drawn;
    } cases[] = {
        {"one place", std::vector<host::ViewportHandle>(1000, HandleAt(5.5, 5.5, yellow)), 1},
        {"two places in turn", Repeated({HandleAt(5.5, 5.5, yellow), HandleAt(9.5, 2.5, blue)}, 500), 2},
        {"another look between",
         {HandleAt(5.5, 5.5, yellow), HandleAt(5.5, 5.5, blue), HandleAt(5.5, 5.5, yellow)},
         3},
        {"another size", {HandleAt(5.5, 5.5, yellow), HandleAt(5.5, 5.5, yellow, DRAWHANDLE::BIG)}, 2},
        {"another place in the pixel", {HandleAt(5.5, 5.5, yellow), HandleAt(5.75, 5.5, yellow)}, 2},
        {"the same eighth", {HandleAt(5.5, 5.5, yellow), HandleAt(5.51, 5.49, yellow)}, 1},
        {"outside the frame", {HandleAt(-40.0, 5.5, yellow), HandleAt(5.5, 1e9, yellow)}, 0},
    };
    for (const auto& c : cases)
    {
        // A fresh raster per case keeps Drawn counting only that case's handles.
        host::HandleRaster raster(16, 12);
        for (const host::ViewportHandle& handle : c.handles)
            raster.Add(handle.position.x, handle.position.y, handle.type, handle.colour);
        EXPECT_EQ(raster.Drawn(), c.drawn) << c.name;
    }
}

// Past the limit the picture draws its handles into an image of their own: the SVG holds no
// handle square, and its size follows its pixels, whether 40,000 or 160,000 handles cover the
// frame. The pixels look as the vector handles do.
TEST(ViewportPicture, DenseHandlesStayWithinThePicturesPixels)
{
    constexpr Int32 w = 64, h = 48;
    // side x side handles over the frame, step apart (on eighths of a pixel, as the pixels take
    // them), in two colours.
    const auto grid = [](int side, Float step)
    {
        host::ViewportDrawing drawing;
        // For example, side 200 with step 0.375 puts x from -34 to 40.625 and y from -26 to
        // 48.625, past every edge of the 64 by 48 frame centred on the origin. The colour
        // alternates in blocks of 16 by 16 handles.
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
                drawing.handles.push_back(
                    HandleAt(-w / 2 - 2.0 + step * i, -h / 2 - 2.0 + step * j,
                             (i / 16 + j / 16) % 2 ? Vector(1.0, 1.0, 0.0) : Vector(0.2, 0.4, 1.0)));
        return drawing;
    };
    const struct
    {
        const char* name;
        host::ViewportDrawing drawing;
    } cases[] = {{"200 x 200", grid(200, 0.375)}, {"400 x 400", grid(400, 0.25)}};
    std::vector<std::size_t> sizes;
    for (const auto& c : cases)
    {
        host::PictureOptions options = testsupport::PixelCamera(w, h);
        options.viewport = &c.drawing;
        host::PictureImages pixels, vectors;
        std::string error;
        ASSERT_TRUE(host::RenderPicture(host::ResultTree(), {}, options, true, true, "p", pixels, error))
            << error;
        EXPECT_EQ(VectorHandles(pixels.svg), 0u) << c.name;
        // The bound is 16 bytes per pixel plus 64 KiB, whatever the number of handles.
        EXPECT_LT(pixels.svg.size(), std::size_t(16 * w * h + 65536)) << c.name;
        sizes.push_back(pixels.svg.size());

        // With no limit, every handle is drawn as a vector, and that second render is the
        // reference the pixel version must match.
        options.vectorHandleLimit = INT64_MAX;
        ASSERT_TRUE(host::RenderPicture(host::ResultTree(), {}, options, false, true, "p", vectors, error))
            << error;
        const testsupport::Pixels a = testsupport::Decode(pixels.png), b = testsupport::Decode(vectors.png);
        ASSERT_EQ(a.rgb.size(), std::size_t(w * h));
        ASSERT_EQ(b.rgb.size(), a.rgb.size());
        int worst = 0;
        double total = 0.0;
        for (std::size_t k = 0; k < a.rgb.size(); ++k)
        {
            worst = std::max(worst, ChannelDifference(a.rgb[k], b.rgb[k]));
            total += ChannelDifference(a.rgb[k], b.rgb[k]);
        }
        // Each pixel may differ by at most 4 in any channel, and the mean difference must stay
        // below 1.
        EXPECT_LE(worst, 4) << c.name;
        EXPECT_LT(total / (w * h), 1.0) << c.name;
    }
    // Four times as many handles must give an SVG less than twice as large.
    EXPECT_LT(sizes[1], 2 * sizes[0]) << "the SVG does not grow with the handles";
}
