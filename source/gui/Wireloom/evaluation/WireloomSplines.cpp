// Spline assembly, random colours and the selection tags of the selection rows.
#include "Wireloom/Wireloom.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace wireloom
{

namespace
{

// Copies the generator's spline settings onto an output spline.
void CopySplineSettings(const BaseContainer& data, BaseContainer& spline)
{
    spline.SetInt32(SPLINEOBJECT_TYPE, data.GetInt32(WIRELOOM_SPLINE_TYPE));
    spline.SetInt32(SPLINEOBJECT_INTERPOLATION, data.GetInt32(WIRELOOM_INTERMEDIATE_POINTS));
    spline.SetInt32(SPLINEOBJECT_SUB, data.GetInt32(WIRELOOM_SPLINE_NUMBER));
    spline.SetFloat(SPLINEOBJECT_ANGLE, data.GetFloat(WIRELOOM_SPLINE_ANGLE));
    spline.SetFloat(SPLINEOBJECT_MAXIMUMLENGTH, data.GetFloat(WIRELOOM_SPLINE_MAX_LENGTH));
}

// Writes the runs' points in order (or the whole spline reversed) with one closed segment entry
// per run when there is more than one run.
void WriteRuns(const RunList& runs, Bool reverse, Vector* points, Segment* segments)
{
    // The runs lie one after the other, so the points are the list's as they are, or all of them
    // backwards.
    const Int pointCount = runs.GetPointCount();
    const Vector* all = runs.GetPoints();
    if (reverse)
        std::reverse_copy(all, all + pointCount, points);
    else
        std::copy(all, all + pointCount, points);
    const Int runCount = runs.GetCount();
    // Reversing flips the segment order together with the points, so the sizes still line up: runs
    // of 3 and 5 points give segments 5 then 3.
    if (runCount > 1)
        for (Int i = 0; i < runCount; ++i)
            segments[i] = Segment{Int32(runs[reverse ? runCount - 1 - i : i].GetCount()), true};
}

} // namespace

// Builds one linear spline from the runs: points and segments, optionally the generator's spline
// settings, a colour, optionally a copied tag, and the closed flag, then sends an update message.
// Null data gives null. The spline is returned without being inserted anywhere.
SplineObject* PolygonOutlinePolyQyClass::BuildSplineFromRuns(BaseContainer* data, const RunList* runs,
                                                             BaseObject* op, Int64* randomState,
                                                             SegmentState segmentState,
                                                             ObjectColorProperties* colour)
{
    if (!data)
        return nullptr;
    // A null runs pointer is read as an empty list, so the result is a spline with no points
    // rather than null.
    const RunList empty;
    const RunList& list = runs ? *runs : empty;

    // A spline that cannot hold every point is not handed out half made.
    const Int64 pointCount = list.GetPointCount();
    const Int runCount = list.GetCount();
    // ResizeObject takes Int32 counts, so larger lists return null before the spline is allocated.
    if (pointCount > std::numeric_limits<Int32>::max() || runCount > std::numeric_limits<Int32>::max())
        return nullptr;
    SplineObject* spline = SplineObject::Alloc(0, SPLINETYPE::LINEAR);
    if (!spline)
        return nullptr;
    // A single run needs no segment table, so zero segments are asked for with one run (and with
    // none). WriteRuns writes segments only for more than one run, which matches this.
    if (!spline->ResizeObject(Int32(pointCount), runCount != 1 ? Int32(runCount) : 0))
    {
        SplineObject::Free(spline);
        return nullptr;
    }
    WriteRuns(list, data->GetInt32(WIRELOOM_REVERSE) != 0, static_cast<Vector*>(spline->WriteTagData(Tpoint)),
              static_cast<Segment*>(spline->WriteTagData(Tsegment)));

    BaseContainer* splineData = spline->GetDataInstance();
    // Without this option the spline keeps the settings it was allocated with.
    if (data->GetInt32(WIRELOOM_SPLINE_SETTINGS_ENABLE) != 0)
        CopySplineSettings(*data, *splineData);

    const Int32 segments = data->GetInt32(WIRELOOM_SEGMENTS);
    const Int32 colorize = data->GetInt32(WIRELOOM_COLORIZE);
    // Single-segment output always takes the passed colour, even when random or greyscale is
    // chosen. Any other colorize value leaves the spline's colour as allocated.
    if (colorize == COLORIZE_NONE || colorize == COLORIZE_AS_INPUT || segments == SEGMENTS_SINGLE)
        spline->SetColorProperties(colour);
    else if (colorize == COLORIZE_RANDOM)
    {
        ObjectColorProperties random;
        random.usecolor = ID_BASEOBJECT_USECOLOR_ALWAYS;
        // Three draws advance the shared state three times, so the next spline built with the same
        // state gets the next colour. Each channel lies in [0, 1).
        random.color.x = NextRandom(randomState);
        random.color.y = NextRandom(randomState);
        random.color.z = NextRandom(randomState);
        random.xray = false;
        spline->SetColorProperties(&random);
    }
    else if (colorize == COLORIZE_GREYSCALE)
    {
        ObjectColorProperties grey;
        grey.usecolor = ID_BASEOBJECT_USECOLOR_ALWAYS;
        // One draw only, put into all three channels.
        grey.color = Vector(NextRandom(randomState));
        grey.xray = false;
        spline->SetColorProperties(&grey);
    }

    // The tag is copied only when the output is split. Without op there is no document to resolve
    // the link in.
    if (segments != SEGMENTS_SINGLE)
    {
        BaseDocument* doc = op ? op->GetDocument() : nullptr;
        // The link takes tags only, but a scene may link anything: only a tag is copied.
        if (const auto* tag = dynamic_cast<const BaseTag*>(data->GetLink(WIRELOOM_TAG_TO_SEGMENTS, doc)))
        {
            if (auto* copy = dynamic_cast<BaseTag*>(tag->GetClone(COPYFLAGS::NONE)))
                spline->InsertTag(copy);
        }
    }

    const Int32 mode = data->GetInt32(WIRELOOM_MODE);
    // Polygon and Outline modes default to closed, and other modes follow the edge-closed option.
    // A segment state of closed or open overrides either, and any other state keeps the default.
    Bool closed = (mode == MODE_POLYGON || mode == MODE_OUTLINE) || data->GetInt32(WIRELOOM_EDGE_CLOSED) != 0;
    if (segmentState == SEGMENT_STATE_CLOSED)
        closed = true;
    else if (segmentState == SEGMENT_STATE_OPEN)
        closed = false;
    splineData->SetBool(SPLINEOBJECT_CLOSED, closed);

    // Sent last, after the points, segments and container are all written.
    spline->Message(MSG_UPDATE);
    return spline;
}

// A linear congruential step: state = (multiplier × state + increment) mod modulus, returned as
// state / modulus. Example: multiplier 3, increment 1, modulus 10, state 4 gives 13, so state 3
// and 0.3.
Float PolygonOutlinePolyQyClass::NextRandom(Int64* state)
{
    // A null state or a modulus of zero or below returns 0 without touching the state, which also
    // keeps the division below from hitting zero.
    if (!state || randomModulus <= 0)
        return 0.0;
    // Signed 64-bit arithmetic that wraps instead of overflowing, then the non-negative remainder.
    const UInt64 wrapped = UInt64(randomMultiplier) * UInt64(*state) + UInt64(randomIncrement);
    Int64 t;
    std::memcpy(&t, &wrapped, sizeof t);
    // C++ % keeps the sign of the dividend, so a negative remainder is lifted into [0, modulus).
    // The result therefore lies in [0, 1).
    Int64 next = t % randomModulus;
    if (next < 0)
        next += randomModulus;
    *state = next;
    return Float(next) / Float(randomModulus);
}

BaseArray<BaseTag*> PolygonOutlinePolyQyClass::CollectSelectionTags(BaseContainer* data, BaseDocument* doc)
{
    BaseArray<BaseTag*> tags;
    if (!data)
        return tags;
    // Captureless lambdas convert to plain function pointers, so one loop serves both row
    // families.
    Int32 (*enabledId)(Int32) = nullptr;
    Int32 (*linkId)(Int32) = nullptr;
    Int32 tagType = 0;
    switch (data->GetInt32(WIRELOOM_MODE))
    {
    case MODE_POLYGON:
    case MODE_OUTLINE:
        enabledId = [](Int32 k) { return PolygonRowEnabledId(k); };
        linkId = [](Int32 k) { return PolygonRowLinkId(k); };
        tagType = Tpolygonselection;
        break;
    case MODE_EDGE:
        enabledId = [](Int32 k) { return EdgeRowEnabledId(k); };
        linkId = [](Int32 k) { return EdgeRowLinkId(k); };
        tagType = Tedgeselection;
        break;
    default:
        return tags;
    }
    // Rows run from 1 through SELECTION_ROW_COUNT inclusive, and tags come out in row order. A row
    // counts only when its enabled value is exactly 1 and its link has the mode's tag type. A tag
    // linked in two rows appears twice.
    for (Int32 k = 1; k <= SELECTION_ROW_COUNT; ++k)
    {
        if (data->GetInt32(enabledId(k)) != 1)
            continue;
        BaseList2D* link = data->GetLink(linkId(k), doc);
        if (link && link->GetType() == tagType)
            tags.Append(static_cast<BaseTag*>(link));
    }
    return tags;
}

} // namespace wireloom
