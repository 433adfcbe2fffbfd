// Viewport drawing: the generator's original points per draw pass and host generation, the host's
// reading of the recorded calls, and the handles in the picture.
#include "Picture.h"
#include "ViewportDraw.h"
#include "host_test_support.h"

#include "Generation.h"

#include <cairo.h>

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
        op->SetMg(MatrixMove(Vector(0.0, 0.0, 40.0)));
    }
    void TearDown() override
    {
        BaseDraw::Free(bd);
        GeneratorTest::TearDown();
    }

    DRAWRESULT DrawPass(DRAWPASS pass)
    {
        bd->ClearDrawRecords();
        BaseDrawHelp bh(bd, op);
        bd->SetDrawPass(pass);
        return Generator().Draw(op, pass, bd, &bh);
    }

    BaseDraw* bd = nullptr;
};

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
        op->SetDeformMode(c.enabled);
        EXPECT_EQ(DrawPass(c.pass), c.result) << c.name;
        EXPECT_EQ(Kinds(bd), c.records) << c.name;
    }

    // What is drawn: the generator's matrix, a yellow pen without flags, small handles at the
    // points in order with the flag of this (R25) build.
    const std::vector<DrawRecord>& records = bd->GetDrawRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].object, op);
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
    EXPECT_EQ(DrawPass(DRAWPASS::HANDLES), DRAWRESULT::OK);
    EXPECT_EQ(Kinds(bd), (std::vector<DrawRecord::Kind>{K::MATRIX, K::PEN}));
}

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
    EXPECT_EQ(BuildGeneration(), Generation::R25) << "the tests link the R25 hooks";
}

TEST_F(ViewportDrawTest, EveryLibraryDrawsWithItsGenerationsFlag)
{
    FreePluginRegistry();
    for (const auto& [generation, hostVersion, flag] :
         {std::tuple{20, 20017, 1}, std::tuple{21, 21001, 1}, std::tuple{23, 23001, 0x800},
          std::tuple{25, 25004, 0x800}})
    {
        SCOPED_TRACE("R" + std::to_string(generation));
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
        EXPECT_EQ(DrawObject(generator, DRAWPASS::HANDLES, bd), DRAWRESULT::OK);
        ASSERT_EQ(Kinds(bd), (std::vector<DrawRecord::Kind>{K::MATRIX, K::PEN, K::HANDLE}));
        EXPECT_EQ(bd->GetDrawRecords()[2].flags, flag);
        EXPECT_EQ(DrawObject(generator, DRAWPASS::OBJECT, bd), DRAWRESULT::SKIP);
        BaseObject::Free(generator);
        ClearConsoleLines();
        FreePluginRegistry();
    }
}

TEST(ViewportRecords, PositionsGoThroughTheMatrixAndTakeThePenInForce)
{
    BaseDraw* bd = BaseDraw::Alloc();
    ASSERT_NE(bd, nullptr);
    bd->SetDrawPass(DRAWPASS::HANDLES);
    bd->DrawHandle(Vector(1.0), DRAWHANDLE::MINI, 0);
    const Matrix m = MatrixMove(Vector(10.0, 0.0, 0.0)) * MatrixScale(Vector(2.0));
    bd->SetMatrix_Matrix(nullptr, m);
    bd->SetPen(Vector(1.0, 1.0, 0.0), 0);
    bd->DrawHandle(Vector(1.0, 2.0, 3.0), DRAWHANDLE::BIG, NOCLIP_Z);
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

    bd->ClearDrawRecords();
    EXPECT_TRUE(bd->GetDrawRecords().empty());
    EXPECT_EQ(bd->GetDrawMatrix(), Matrix());
    BaseDrawHelp none(bd, nullptr);
    EXPECT_EQ(none.GetMg(), Matrix());
    EXPECT_EQ(DrawObject(nullptr, DRAWPASS::HANDLES, bd), DRAWRESULT::SKIP);
    BaseDraw::Free(bd);
}

TEST_F(ViewportDrawTest, TheHostDrawsEveryObjectsHandlesPass)
{
    Data().SetInt32(WIRELOOM_DRAW_ORIGINAL_POINTS, 1);
    Generator().originalPoints.Append(Vector(1.0, 0.0, 0.0));
    // A second generator below a null, option off, and one with the option on and two points.
    BaseObject* null = testsupport::AddObject(doc, Onull);
    BaseObject* quiet = testsupport::AddObject(doc, WIRELOOM_PLUGIN_ID, null);
    BaseObject* loud = testsupport::AddObject(doc, WIRELOOM_PLUGIN_ID, null);
    loud->SetMg(MatrixMove(Vector(0.0, 7.0, 0.0)));
    loud->GetDataInstance()->SetInt32(WIRELOOM_DRAW_ORIGINAL_POINTS, 1);
    auto& loudData = *static_cast<PolygonOutlinePolyQyClass*>(loud->GetNodeData());
    loudData.originalPoints.Append(Vector(0.0));
    loudData.originalPoints.Append(Vector(2.0, 0.0, 0.0));
    ASSERT_NE(quiet, nullptr);

    for (Bool withView : {false, true})
    {
        if (withView)
            doc->InsertBaseDraw(BaseDraw::Alloc());
        const host::ViewportDrawing drawing = host::DrawViewport(doc);
        ASSERT_EQ(drawing.handles.size(), 3u) << withView;
        EXPECT_TRUE(drawing.lines.empty());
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
    EXPECT_TRUE(host::DrawViewport(nullptr).IsEmpty());
}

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
    EXPECT_NE(testsupport::ReadFile(folder / "p.svg").find("rgb(100%,100%,0%)"), std::string::npos);
}
