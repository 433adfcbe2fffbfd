// A document with one stubbed generator for the builder and field tests: helpers to add sources,
// set parameters and read the result's splines.
#pragma once

#include "stub_generator.h"
#include "test_support.h"

#include <string>
#include <vector>

namespace testsupport
{

class StubBuildTest : public SdkTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StubGenerator::Register());
        ASSERT_TRUE(PiecesGenerator::Register());
        doc = BaseDocument::Alloc();
        op = BaseObject::Alloc(StubGenerator::ID);
        ASSERT_NE(op, nullptr);
        op->SetName("Wireloom");
        doc->InsertObject(op, nullptr);
    }
    void TearDown() override
    {
        BaseObject::Free(result);
        BaseDocument::Free(doc);
        SdkTest::TearDown();
    }

    StubGenerator& Stub() { return *static_cast<StubGenerator*>(op->GetNodeData()); }
    BaseContainer& Data() { return *op->GetDataInstance(); }
    void Set(Int32 id, Int32 value) { Data().SetInt32(id, value); }

    // A one-quad polygon object (4 points) named name, last under parent (the generator by default).
    PolygonObject* AddQuad(const String& name, BaseObject* parent = nullptr)
    {
        PolygonObject* quad = PolygonObject::Alloc(4, 1);
        quad->GetPointW()[1] = Vector(1.0, 0.0, 0.0);
        quad->GetPointW()[2] = Vector(1.0, 0.0, 1.0);
        quad->GetPointW()[3] = Vector(0.0, 0.0, 1.0);
        quad->GetPolygonW()[0] = CPolygon{0, 1, 2, 3};
        return InsertLast(doc, quad, parent ? parent : op, name);
    }
    // A generator whose cache holds count one-quad pieces: a source of count clones.
    BaseObject* AddPieces(const String& name, Int32 count, BaseObject* parent = nullptr)
    {
        BaseObject* pieces = AddObject(PiecesGenerator::ID, parent ? parent : op, name);
        pieces->GetDataInstance()->SetInt32(PiecesGenerator::PIECES_COUNT, count);
        return pieces;
    }
    BaseObject* AddObject(Int32 type, BaseObject* parent, const String& name)
    {
        return testsupport::AddObject(doc, type, parent, name);
    }
    // A field list of the given field objects, one layer each, as the generator's fields.
    void SetFields(std::initializer_list<BaseObject*> fields)
    {
        FieldList list;
        for (BaseObject* field : fields)
        {
            FieldLayer layer;
            layer.field.SetLink(field);
            list.AppendLayer(layer);
        }
        Data().SetData(wireloom::WIRELOOM_FIELDS, GeData(CUSTOMDATATYPE_FIELDLIST, list));
    }
    // A linear field along global X (weight x / 100 + 0.5) as the generator's only field.
    BaseObject* UseLinearFieldAlongX()
    {
        BaseObject* field = AddObject(Flinear, nullptr, "field");
        field->GetDataInstance()->SetInt32(LINEARFIELD_AXIS, 0);
        SetFields({field});
        return field;
    }
    // The weights of a one-quad piece (AddQuad, AddPieces) whose first corner lies at global x.
    static std::vector<Float> QuadWeights(Float x)
    {
        const Float w0 = x / 100.0 + 0.5;
        const Float w1 = (x + 1.0) / 100.0 + 0.5;
        return {w0, w1, w1, w0};
    }
    // A selection tag of type named name on object.
    BaseTag* AddTag(BaseObject* object, Int32 type, const String& name)
    {
        BaseTag* tag = object->MakeTag(type);
        tag->SetName(name);
        return tag;
    }

    // Evaluates the caches of the sources, without the generator itself, so that each test
    // builds exactly once.
    void EvaluateSources()
    {
        op->SetDeformMode(false);
        doc->ExecutePasses();
        op->SetDeformMode(true);
        Stub().ClearRecords();
    }
    // Builds the output object (freeing an earlier result).
    BaseObject* BuildOutput()
    {
        BaseObject::Free(result);
        EvaluateSources();
        result = Stub().BuildOutputObject(&Data(), op);
        return result;
    }
    // Builds the contour; owned by the caller.
    SplineObject* BuildContour()
    {
        EvaluateSources();
        return Stub().BuildContourSpline(&Data(), op, doc);
    }

    // Names of the children of parent, first to last.
    static std::vector<std::string> ChildNames(const BaseObject* parent)
    {
        std::vector<std::string> names;
        for (const BaseObject* child = parent ? parent->GetDown() : nullptr; child; child = child->GetNext())
            names.push_back(child->GetName().GetStdString());
        return names;
    }
    // The points of a spline per segment (one segment when it has no segment entries).
    static std::vector<std::vector<Vector>> Segments(const BaseObject* object)
    {
        const auto* spline = static_cast<const SplineObject*>(object);
        std::vector<std::vector<Vector>> segments;
        const Vector* points = spline->GetPointR();
        if (spline->GetSegmentCount() == 0)
        {
            segments.emplace_back(points, points + spline->GetPointCount());
            return segments;
        }
        Int32 start = 0;
        for (Int32 s = 0; s < spline->GetSegmentCount(); ++s)
        {
            const Int32 count = spline->GetSegmentR()[s].cnt;
            segments.emplace_back(points + start, points + start + count);
            start += count;
        }
        return segments;
    }

    BaseDocument* doc = nullptr;
    BaseObject* op = nullptr;
    BaseObject* result = nullptr;
};

} // namespace testsupport
