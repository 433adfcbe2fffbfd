// Shared helpers of the tests: plug-in paths, a started plug-in, and a generator in a document.
#pragma once

#include "PluginLoader.h"

#include "core_memory.h"

#include "Wireloom/Wireloom.h"
#include "sdk/entry.h"
#include "sdk/sdk.h"
#include "sdk/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace testsupport
{

// Path of the built plug-in library of a generation (20, 21, 23, 25).
inline std::string PluginLibrary(int generation)
{
    const std::string name = "wireloom_r" + std::to_string(generation);
    return std::string(WIRELOOM_PLUGIN_DIR) + "/" + name + "/" + name + ".so";
}

inline std::string PluginDirectory(int generation)
{
    return std::string(WIRELOOM_PLUGIN_DIR) + "/wireloom_r" + std::to_string(generation);
}

// Restores the process-wide state of the stand-in SDK after each test.
class SdkTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        sdktest::FailAllocations(0);
        sdktest::FailNeighborInits(0);
        sdktest::FailNodeAllocations(0, 0);
        sdktest::SetTimerOverride(-1);
        sdktest::SetFieldLibraryAvailable(true);
        sdktest::SetSplineLibraryAvailable(true);
        sdktest::SetRayColliderLibraryAvailable(true);
        sdktest::SetDescriptionLibraryAvailable(true);
        sdktest::SetDescriptionEntryLimit(-1);
        FreePluginRegistry();
        GetWorldContainerInstance()->FlushAll();
        ClearConsoleLines();
        ClearOpenedWebAddresses();
    }
};

// Registers the generator from this process's plug-in code (not a loaded library) like the real
// plug-in does; false when the id is taken.
inline Bool RegisterGeneratorInProcess()
{
    return RegisterObjectPlugin(wireloom::WIRELOOM_PLUGIN_ID, "QAV Wireloom", wireloom::GENERATOR_INFO_FLAGS,
                                wireloom::AllocateGenerator, "OQAVWireloom", nullptr, 0);
}

// A document owning one generator object made by this process's plug-in code (not a loaded
// library), registered like the real plug-in.
class GeneratorTest : public SdkTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterGeneratorInProcess());
        doc = BaseDocument::Alloc();
        op = BaseObject::Alloc(wireloom::WIRELOOM_PLUGIN_ID);
        ASSERT_NE(op, nullptr);
        doc->InsertObject(op, nullptr);
    }
    void TearDown() override
    {
        BaseDocument::Free(doc);
        SdkTest::TearDown();
    }

    wireloom::PolygonOutlinePolyQyClass& Generator()
    {
        return *static_cast<wireloom::PolygonOutlinePolyQyClass*>(op->GetNodeData());
    }
    BaseContainer& Data() { return *op->GetDataInstance(); }

    BaseDocument* doc = nullptr;
    BaseObject* op = nullptr;
};

// A generator whose plug-in directory is bound through the entry point, as after the host's first
// call, so that it finds its pictures. The icon registry is emptied after each test.
class BoundGeneratorTest : public GeneratorTest
{
protected:
    void SetUp() override
    {
        GeneratorTest::SetUp();
        Bind(PluginDirectory(25));
    }
    void TearDown() override
    {
        Unbind();
        FreeIconRegistry();
        GeneratorTest::TearDown();
    }
    // Binds another plug-in directory (a folder holding res/Icons).
    void Bind(const std::string& directory)
    {
        Unbind();
        pluginDirectory = Filename(String(directory));
        hostTable.version = 25004;
        ASSERT_EQ(c4d_main(C4DPL_INIT, &hostTable, nullptr, &pluginDirectory), 1);
        bound = true;
    }
    void Unbind()
    {
        if (bound)
            c4d_main(C4DPL_END, nullptr, nullptr, nullptr);
        bound = false;
    }

    HostTable hostTable;
    Filename pluginDirectory;
    bool bound = false;
};

// An Objects-list value holding nodes with their entry flags.
inline GeData ObjectsList(std::initializer_list<std::pair<BaseList2D*, Int32>> entries)
{
    InExcludeData list;
    for (const auto& entry : entries)
        list.InsertObject(entry.first, entry.second);
    return GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list);
}

// Names op and inserts it as the last child of parent, or last at the top level of doc when parent
// is null.
template <typename T> T* InsertLast(BaseDocument* doc, T* op, BaseObject* parent, const String& name)
{
    op->SetName(name);
    if (parent)
        op->InsertUnderLast(parent);
    else
    {
        BaseObject* last = doc->GetFirstObject();
        while (last && last->GetNext())
            last = last->GetNext();
        doc->InsertObject(op, nullptr, last);
    }
    return op;
}

// Makes an object of type (built-in or registered) and inserts it with InsertLast. Fails the test
// when it cannot.
inline BaseObject* AddObject(BaseDocument* doc, Int32 type, BaseObject* parent = nullptr,
                             const String& name = "")
{
    BaseObject* op = BaseObject::Alloc(type);
    EXPECT_NE(op, nullptr) << "type " << type;
    return op ? InsertLast(doc, op, parent, name) : nullptr;
}

// The polygon mesh a primitive generator makes with the given parameters, as a standalone
// polygon object owned by the caller (evaluated in a document of its own).
inline PolygonObject* PrimitiveMesh(Int32 type, const BaseContainer& parameters = BaseContainer())
{
    BaseDocument* doc = BaseDocument::Alloc();
    BaseObject* generator = AddObject(doc, type);
    PolygonObject* mesh = nullptr;
    if (generator)
    {
        for (Int32 i = 0; i < parameters.GetCount(); ++i)
            generator->GetDataInstance()->SetData(parameters.GetIndexId(i), *parameters.GetIndexData(i));
        doc->ExecutePasses();
        if (BaseObject* cache = generator->GetCache())
            mesh = static_cast<PolygonObject*>(cache->GetClone(COPYFLAGS::NO_HIERARCHY));
    }
    BaseDocument::Free(doc);
    EXPECT_NE(mesh, nullptr);
    return mesh;
}

// A cube of edge length size with segs segments per axis: 6 * segs^2 quads.
inline PolygonObject* MakeCube(Float size = 200.0, Int32 segs = 1)
{
    BaseContainer bc;
    bc.SetVector(PRIM_CUBE_LEN, Vector(size));
    bc.SetInt32(PRIM_CUBE_SUBX, segs);
    bc.SetInt32(PRIM_CUBE_SUBY, segs);
    bc.SetInt32(PRIM_CUBE_SUBZ, segs);
    return PrimitiveMesh(Ocube, bc);
}

// A flat grid of nx by nz quads in the XZ plane facing +Y, spacing apart, centred on the origin.
inline PolygonObject* MakeGrid(Int32 nx, Int32 nz, Float spacing = 10.0)
{
    BaseContainer bc;
    bc.SetFloat(PRIM_PLANE_WIDTH, nx * spacing);
    bc.SetFloat(PRIM_PLANE_HEIGHT, nz * spacing);
    bc.SetInt32(PRIM_PLANE_SUBW, nx);
    bc.SetInt32(PRIM_PLANE_SUBH, nz);
    return PrimitiveMesh(Oplane, bc);
}

// A cylinder along Y; with caps each cap is a triangle fan recorded as one n-gon.
inline PolygonObject* MakeCylinder(Int32 segments = 8, Int32 heightSegments = 1, Bool caps = true,
                                   Float radius = 50.0, Float height = 100.0)
{
    BaseContainer bc;
    bc.SetFloat(PRIM_CYLINDER_RADIUS, radius);
    bc.SetFloat(PRIM_CYLINDER_HEIGHT, height);
    bc.SetInt32(PRIM_CYLINDER_HSUB, heightSegments);
    bc.SetInt32(PRIM_CYLINDER_SEG, segments);
    bc.SetBool(PRIM_CYLINDER_CAPS, caps);
    return PrimitiveMesh(Ocylinder, bc);
}

// A spline (owned by the caller) of one segment per list, in order; a single list makes a spline
// without segment entries. Every point gets a tangent unless tangents limits their number.
inline SplineObject* MakeSpline(std::initializer_list<std::initializer_list<Vector>> segments,
                                Bool closed = false, Int32 tangents = -1)
{
    Int32 count = 0;
    for (const auto& segment : segments)
        count += Int32(segment.size());
    SplineObject* spline = SplineObject::Alloc(count, SPLINETYPE::LINEAR);
    if (!spline)
        return nullptr;
    spline->ResizeObject(count, segments.size() > 1 ? Int32(segments.size()) : 0);
    Int32 i = 0, s = 0;
    for (const auto& segment : segments)
    {
        if (segments.size() > 1)
            spline->GetSegmentW()[s++] = Segment{Int32(segment.size()), closed};
        for (const Vector& p : segment)
        {
            spline->GetTangentW()[i] = Tangent{Vector(-1.0, 0.0, Float(i)), Vector(1.0, 0.0, Float(i))};
            spline->GetPointW()[i++] = p;
        }
    }
    if (tangents >= 0)
        spline->ResizeTagData(Ttangent, tangents);
    spline->GetDataInstance()->SetBool(SPLINEOBJECT_CLOSED, closed);
    return spline;
}

// A generator (info OBJECT_GENERATOR | OBJECT_INPUT) whose cache is a null holding PIECES_COUNT
// pieces named "piece <i>": one-quad polygon objects, or with PIECES_SPLINES two-point splines, each
// moved by i along X. The cache is kept until the generator's data changes.
class PiecesGenerator final : public ObjectData
{
public:
    static constexpr Int32 ID = 1000201;
    static constexpr Int32 PIECES_COUNT = 1000;
    static constexpr Int32 PIECES_SPLINES = 1001;

    static NodeData* Alloc() { return new PiecesGenerator(); }
    static Bool Register()
    {
        return RegisterObjectPlugin(ID, "Pieces", OBJECT_GENERATOR | OBJECT_INPUT, Alloc, "Opieces", nullptr,
                                    0);
    }

    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override
    {
        const Int32 own = op->GetDirty(DIRTYFLAGS::DATA);
        if (op->GetCache(hh) && own == _built)
            return op->GetCache(hh);
        _built = own;
        const BaseContainer* bc = op->GetDataInstance();
        BaseObject* root = BaseObject::Alloc(Onull);
        for (Int32 i = bc->GetInt32(PIECES_COUNT) - 1; root && i >= 0; --i)
        {
            BaseObject* piece = nullptr;
            if (bc->GetBool(PIECES_SPLINES))
                piece = MakeSpline({{Vector(0.0), Vector(1.0, 0.0, 0.0)}});
            else if (PolygonObject* quad = PolygonObject::Alloc(4, 1))
            {
                quad->GetPointW()[1] = Vector(1.0, 0.0, 0.0);
                quad->GetPointW()[2] = Vector(1.0, 0.0, 1.0);
                quad->GetPointW()[3] = Vector(0.0, 0.0, 1.0);
                quad->GetPolygonW()[0] = CPolygon{0, 1, 2, 3};
                piece = quad;
            }
            piece->SetName("piece " + String::IntToString(i));
            piece->SetMl(MatrixMove(Vector(Float(i), 0.0, 0.0)));
            piece->InsertUnder(root);
        }
        return root;
    }

private:
    Int32 _built = -1;
};

// The names of objects, in order.
inline std::vector<std::string> ObjectNames(const BaseArray<BaseObject*>& objects)
{
    std::vector<std::string> names;
    for (const BaseObject* object : objects)
        names.push_back(object->GetName().GetStdString());
    return names;
}

// A document of its own for scene tests; freed after each test.
class SceneTest : public SdkTest
{
protected:
    void SetUp() override { doc = BaseDocument::Alloc(); }
    void TearDown() override
    {
        BaseDocument::Free(doc);
        SdkTest::TearDown();
    }

    BaseObject* Add(Int32 type, BaseObject* parent = nullptr, const String& name = "")
    {
        return AddObject(doc, type, parent, name);
    }
    // Inserts a standalone object (a mesh from MakeCube and the like) as the last child of parent
    // or last at the top level.
    template <typename T> T* Insert(T* op, BaseObject* parent = nullptr, const String& name = "")
    {
        return InsertLast(doc, op, parent, name);
    }

    BaseDocument* doc = nullptr;
};

} // namespace testsupport
