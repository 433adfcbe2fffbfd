// A generator whose extraction stages are replaced by scripted runs, for the builder tests and
// the build benchmark (no test framework here). It does what the extraction stages do to the
// build besides the runs: it raises usedCount, adds the object's point count to the input point
// count and appends the object's points (in generator space) to originalPoints when they are drawn.
#pragma once

#include "Wireloom/Wireloom.h"
#include "core_memory.h"

#include "sdk/sdk.h"

#include <string>
#include <vector>

namespace testsupport
{

using wireloom::PointRun;
using wireloom::RunClosedFlags;
using wireloom::RunList;
using wireloom::SegmentState;
using wireloom::WeightList;

// One extraction call as the stub saw it.
struct ExtractionCall
{
    Int32 mode = 0;
    std::vector<std::string> objects; // names of the objects handed over
    std::vector<BaseObject*> objectPointers;
    std::vector<std::string> tags; // names of the tags handed over
    std::vector<Float> weights;    // the weight list handed over
    Bool hadClosedFlags = false;
    Int32 capThreshold = 0;
    Int32 usedBefore = 0;
};

// Runs that one call returns, with one closed flag per run (Edge mode only).
struct ScriptedRuns
{
    std::vector<std::vector<Vector>> runs;
    std::vector<UChar> closed;
};

class StubGenerator : public wireloom::PolygonOutlinePolyQyClass
{
public:
    // A test plug-in id of its own; the real generator keeps its id.
    static constexpr Int32 ID = 1999001;

    static NodeData* Alloc() { return AllocInCoreMemory<StubGenerator>(); }
    static Bool Register()
    {
        return RegisterObjectPlugin(ID, "Stubbed Wireloom", wireloom::GENERATOR_INFO_FLAGS, Alloc,
                                    "OQAVWireloom", nullptr, 0);
    }

    RunList ExtractEdgeRuns(BaseObject* op, BaseDocument*, BaseArray<BaseObject*>& objects,
                            const BaseArray<BaseTag*>& tags, Int32* capThreshold, Int32* usedCount,
                            RunClosedFlags* closedFlags, WeightList* weights) override
    {
        return Extract(op, objects, tags, capThreshold, usedCount, closedFlags, weights);
    }
    RunList ExtractPolygonAndOutlineRuns(BaseObject* op, BaseDocument*, BaseArray<BaseObject*>& objects,
                                         const BaseArray<BaseTag*>& tags, Int32* capThreshold,
                                         Int32* usedCount, WeightList* weights) override
    {
        return Extract(op, objects, tags, capThreshold, usedCount, nullptr, weights);
    }

    // Runs of the calls in call order; calls past the script get one run of two points per
    // object: (call, 0, 0) and (call, 1, 0), call counted from 0.
    std::vector<ScriptedRuns> script;
    // Raised per call; a negative value raises by the object's polygon count.
    Int32 usedPerCall = -1;
    // Off: calls are not recorded (benchmarks).
    Bool record = true;
    std::vector<ExtractionCall> calls;
    Int32 callCount = 0;

    // What the builders hand the spline assembly; the spline itself is made by the real assembly,
    // or not at all with failSplines (as when memory runs out).
    struct SplineCall
    {
        std::vector<std::vector<Vector>> runs;
        SegmentState segmentState = wireloom::SEGMENT_STATE_NONE;
        ObjectColorProperties colour;
        Int64 randomState = 0;
    };
    std::vector<SplineCall> splineCalls;
    Bool failSplines = false;

    SplineObject* BuildSplineFromRuns(BaseContainer* data, const RunList* runs, BaseObject* op,
                                      Int64* randomState, SegmentState segmentState,
                                      ObjectColorProperties* colour) override
    {
        if (record)
        {
            SplineCall call;
            for (const PointRun& run : *runs)
                call.runs.emplace_back(run.begin(), run.end());
            call.segmentState = segmentState;
            call.colour = *colour;
            call.randomState = *randomState;
            splineCalls.push_back(call);
        }
        if (failSplines)
            return nullptr;
        return PolygonOutlinePolyQyClass::BuildSplineFromRuns(data, runs, op, randomState, segmentState,
                                                              colour);
    }
    // Forgets what the calls recorded and starts counting them anew.
    void ClearRecords()
    {
        calls.clear();
        splineCalls.clear();
        callCount = 0;
    }

private:
    static ExtractionCall Record(BaseContainer* data, BaseArray<BaseObject*>& objects,
                                 const BaseArray<BaseTag*>& tags, Int32* capThreshold, Int32* usedCount,
                                 RunClosedFlags* closedFlags, WeightList* weights)
    {
        ExtractionCall call;
        call.mode = data->GetInt32(wireloom::WIRELOOM_MODE);
        for (BaseObject* object : objects)
        {
            call.objects.push_back(object ? object->GetName().GetStdString() : "");
            call.objectPointers.push_back(object);
        }
        for (BaseTag* tag : tags)
            call.tags.push_back(tag ? tag->GetName().GetStdString() : "");
        if (weights)
            call.weights.assign(weights->begin(), weights->end());
        call.hadClosedFlags = closedFlags != nullptr;
        call.capThreshold = capThreshold ? *capThreshold : 0;
        call.usedBefore = usedCount ? *usedCount : 0;
        return call;
    }

    RunList Extract(BaseObject* op, BaseArray<BaseObject*>& objects, const BaseArray<BaseTag*>& tags,
                    Int32* capThreshold, Int32* usedCount, RunClosedFlags* closedFlags, WeightList* weights)
    {
        BaseContainer* data = op->GetDataInstance();
        const Int32 index = callCount++;
        if (record)
            calls.push_back(Record(data, objects, tags, capThreshold, usedCount, closedFlags, weights));

        BaseObject* object = objects.IsEmpty() ? nullptr : objects[0];
        const Int32 pointCount = object ? object->GetTagDataCount(Tpoint) : 0;
        data->SetInt32(wireloom::WIRELOOM_INPUT_POINT_COUNT,
                       data->GetInt32(wireloom::WIRELOOM_INPUT_POINT_COUNT) + pointCount);
        if (usedCount)
            *usedCount += usedPerCall >= 0 ? usedPerCall : (object ? object->GetTagDataCount(Tpolygon) : 0);
        if (object && data->GetInt32(wireloom::WIRELOOM_DRAW_ORIGINAL_POINTS) == 1)
        {
            const Matrix toGenerator = ~op->GetMg() * object->GetMg();
            const auto* points = static_cast<const Vector*>(ReadTagData(object, Tpoint));
            for (Int32 i = 0; i < pointCount; ++i)
                originalPoints.Append(toGenerator * points[i]);
        }

        RunList result;
        if (index < Int32(script.size()))
        {
            for (const std::vector<Vector>& run : script[std::size_t(index)].runs)
            {
                result.AppendRun(run.data(), Int(run.size()));
            }
            if (closedFlags)
                for (UChar flag : script[std::size_t(index)].closed)
                    closedFlags->Append(flag);
        }
        else if (object)
        {
            const Vector run[2] = {Vector(Float(index), 0.0, 0.0), Vector(Float(index), 1.0, 0.0)};
            result.AppendRun(run, 2);
            if (closedFlags)
                closedFlags->Append(0);
        }
        return result;
    }
};

} // namespace testsupport
