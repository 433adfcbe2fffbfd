// Spline objects (points, tangents, segments, settings in the container) and line objects.
#pragma once

#include "sdk/object.h"

class BaseThread;

// Interpolation types of a spline, stored under SPLINEOBJECT_TYPE.
enum class SPLINETYPE : Int32
{
    LINEAR = 0,
    CUBIC = 1,
    AKIMA = 2,
    BSPLINE = 3,
    BEZIER = 4,
};

// Settings of a spline in its own container.
constexpr Int32 SPLINEOBJECT_TYPE = 1000;          // Int32 SPLINETYPE
constexpr Int32 SPLINEOBJECT_INTERPOLATION = 1001; // Int32, one of SPLINEOBJECT_INTERPOLATION_*
constexpr Int32 SPLINEOBJECT_CLOSED = 1002;        // Bool
constexpr Int32 SPLINEOBJECT_SUB = 1003;           // Int32 number of intermediate points
constexpr Int32 SPLINEOBJECT_ANGLE = 1004;         // Float, radians
constexpr Int32 SPLINEOBJECT_MAXIMUMLENGTH = 1005; // Float

constexpr Int32 SPLINEOBJECT_INTERPOLATION_NONE = 0;
constexpr Int32 SPLINEOBJECT_INTERPOLATION_NATURAL = 1;
constexpr Int32 SPLINEOBJECT_INTERPOLATION_UNIFORM = 2;
constexpr Int32 SPLINEOBJECT_INTERPOLATION_ADAPTIVE = 3;
constexpr Int32 SPLINEOBJECT_INTERPOLATION_SUBDIV = 4;

class LineObject;

// A spline: points with one tangent each, and segments. Without segment entries the spline is one
// segment of all its points. Its closed state is the container's SPLINEOBJECT_CLOSED.
//
// Tangents are kept only once written: until then they read as zero from memory shared by every
// spline (GetTangentR, ReadTagData), and a linear spline of a million points, whose tangents
// nothing writes, holds no 48 MB of them. GetTangentW, WriteTagData and copies of written tangents
// make them the spline's own.
class SDK_API SplineObject final : public PointObject
{
public:
    // A new spline of pointCount zeroed points and tangents, no segments, open, with the host's
    // default settings (type as given, adaptive interpolation, 8 intermediate points, 5 degrees,
    // maximum length 5). Null for pointCount < 0 or no memory.
    static SplineObject* Alloc(Int32 pointCount, SPLINETYPE type);

    // Sets the numbers of points (and tangents) and segments, keeping what fits and zeroing new
    // elements; false for negative counts or no memory.
    Bool ResizeObject(Int32 pointCount, Int32 segmentCount);

    Bool IsClosed() const { return GetDataInstance()->GetBool(SPLINEOBJECT_CLOSED); }
    SPLINETYPE GetInterpolationType() const
    {
        return SPLINETYPE(GetDataInstance()->GetInt32(SPLINEOBJECT_TYPE));
    }

    Int32 GetSegmentCount() const { return Int32(_segments.GetCount()); }
    const Segment* GetSegmentR() const { return _segments.GetFirst(); }
    Segment* GetSegmentW() { return _segments.GetFirst(); }
    Int32 GetTangentCount() const { return _tangentCount; }
    // Null without tangents, or when memory runs out.
    const Tangent* GetTangentR() const;
    Tangent* GetTangentW();

    // A new line object of the spline (owned by the caller): its points as they are and its
    // segments; a spline without segment entries gives one segment closed as the spline is. doc,
    // lod and thread are accepted for the host's signature. Null when memory runs out.
    LineObject* GetLineObject(BaseDocument* doc, Float lod, BaseThread* thread = nullptr) const;

protected:
    SplineObject();
    C4DAtom* AllocEmpty() const override;
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;
    ElementArray GetElementArray(Int32 type) const override;
    ElementArray GetWritableElementArray(Int32 type) override;
    Bool ResizeElementArray(Int32 type, Int32 count) override;

private:
    BaseArray<Segment> _segments;
    // Empty until the tangents are first written; then _tangentCount of them.
    BaseArray<Tangent> _tangents;
    Int32 _tangentCount = 0;
};

// The linear line form of a spline: points and segments (Oline).
class SDK_API LineObject final : public PointObject
{
public:
    // A new line object of zeroed points and segments; null for negative counts or no memory.
    static LineObject* Alloc(Int32 pointCount, Int32 segmentCount);
    Bool ResizeObject(Int32 pointCount, Int32 segmentCount);

    Int32 GetSegmentCount() const { return Int32(_segments.GetCount()); }
    const Segment* GetSegmentR() const { return _segments.GetFirst(); }
    Segment* GetSegmentW() { return _segments.GetFirst(); }

protected:
    LineObject() : PointObject(Oline, 0) {}
    C4DAtom* AllocEmpty() const override;
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;
    ElementArray GetElementArray(Int32 type) const override;
    Bool ResizeElementArray(Int32 type, Int32 count) override;

private:
    friend class SplineObject;
    BaseArray<Segment> _segments;
};
