// Value types the generator's stages hand to each other.
#pragma once

#include "sdk/sdk.h"

#include <type_traits>

namespace wireloom
{

// The points of one run of a RunList (one ordered list of points that becomes one spline segment):
// a view into the list's storage, valid until the list changes. A view into a const list reads
// only.
template <typename V> class RunPoints
{
public:
    RunPoints() = default;
    RunPoints(V* first, Int count) : _first(first), _count(count) {}
    // A view that may write reads as a view that may not.
    template <typename U, typename = std::enable_if_t<std::is_same_v<const U, V> && !std::is_same_v<U, V>>>
    RunPoints(const RunPoints<U>& run) : _first(run.begin()), _count(run.GetCount())
    {
    }

    Int GetCount() const { return _count; }
    Bool IsEmpty() const { return _count == 0; }
    V& operator[](Int j) const { return _first[j]; }
    V* begin() const { return _first; }
    V* end() const { return _first + _count; }

private:
    V* _first = nullptr;
    Int _count = 0;
};
using PointRun = RunPoints<const Vector>;

// The runs an extraction returns and spline assembly consumes, stored flat: the points of all runs
// one after the other in one array, and where each run ends in another, so that a million runs
// cost no million allocations. Run i is runs[i]; a run may be empty.
class RunList
{
public:
    Int GetCount() const { return _ends.GetCount(); }
    Bool IsEmpty() const { return _ends.IsEmpty(); }
    // The points of all runs together.
    Int GetPointCount() const { return _points.GetCount(); }
    PointRun operator[](Int i) const { return PointRun(_points.GetData() + Start(i), _ends[i] - Start(i)); }
    RunPoints<Vector> operator[](Int i)
    {
        return RunPoints<Vector>(_points.GetData() + Start(i), _ends[i] - Start(i));
    }
    // All points, run after run.
    const Vector* GetPoints() const { return _points.GetData(); }

    // Appends a run of count points (copied; count 0 gives an empty run); false when memory runs out
    // (the list is then unchanged).
    Bool AppendRun(const Vector* points, Int count)
    {
        const Int before = _points.GetCount();
        if (!_points.AppendAll(points, count))
            return false;
        if (!_ends.Append(before + count))
        {
            _points.Resize(before);
            return false;
        }
        return true;
    }
    Bool AppendRun(PointRun run) { return AppendRun(run.begin(), run.GetCount()); }
    Bool AppendRun(const BaseArray<Vector>& run) { return AppendRun(run.GetData(), run.GetCount()); }
    // Appends an empty run, to be filled by AppendPoint.
    Bool StartRun() { return _ends.Append(_points.GetCount()) != nullptr; }
    // Appends p to the last run (a list without runs gets one first).
    Bool AppendPoint(const Vector& p)
    {
        if (_ends.IsEmpty() && !StartRun())
            return false;
        if (!_points.Append(p))
            return false;
        ++_ends[_ends.GetCount() - 1];
        return true;
    }
    // Appends every run of other, in order.
    Bool Append(const RunList& other)
    {
        const Int offset = _points.GetCount(), runs = _ends.GetCount();
        if (!_ends.Resize(runs + other.GetCount()) ||
            !_points.AppendAll(other._points.GetData(), other._points.GetCount()))
        {
            _ends.Resize(runs);
            return false;
        }
        for (Int i = 0; i < other.GetCount(); ++i)
            _ends[runs + i] = offset + other._ends[i];
        return true;
    }
    // Room for runs more runs of points more points in all.
    Bool EnsureCapacity(Int runs, Int points)
    {
        return _ends.EnsureCapacity(_ends.GetCount() + runs) &&
               _points.EnsureCapacity(_points.GetCount() + points);
    }
    // Drops the runs from index runs on.
    void Truncate(Int runs)
    {
        if (runs < 0 || runs >= GetCount())
            return;
        _points.Resize(Start(runs));
        _ends.Resize(runs);
    }
    // Drops the empty runs, keeping the order of the others.
    void RemoveEmptyRuns()
    {
        Int kept = 0;
        for (Int i = 0; i < _ends.GetCount(); ++i)
            if (_ends[i] != Start(i))
                _ends[kept++] = _ends[i];
        _ends.Resize(kept);
    }
    // Removes every run, keeping the memory.
    void Flush()
    {
        _points.Flush();
        _ends.Flush();
    }

    class Iterator
    {
    public:
        Iterator(const RunList* list, Int i) : _list(list), _i(i) {}
        PointRun operator*() const { return (*_list)[_i]; }
        Iterator& operator++()
        {
            ++_i;
            return *this;
        }
        Bool operator!=(const Iterator& other) const { return _i != other._i; }

    private:
        const RunList* _list;
        Int _i;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, GetCount()); }

private:
    Int Start(Int i) const { return i == 0 ? 0 : _ends[i - 1]; }

    BaseArray<Vector> _points;
    BaseArray<Int> _ends; // per run, the index after its last point
};
// One flag per run of a run list: 1 when the run is closed.
using RunClosedFlags = BaseArray<UChar>;
// Field weights, one per point of one polygon object (or per index of a run).
using WeightList = BaseArray<Float>;
// One weight list per polygon object of a build.
using WeightLists = BaseArray<WeightList>;
// The global-space points of every polygon object of a build.
using ObjectPointLists = BaseArray<BaseArray<Vector>>;
// Corner indices of one polygon.
using IndexRun = BaseArray<Int32>;
// One mark per polygon of the object being extracted.
using ElementMarks = BaseArray<Int32>;
// One byte mark per edge index: 1 = the edge is kept.
using EdgeMarks = BaseArray<UChar>;
// The mean unit face normal per point; (0,0,0) until worked out.
using VertexNormals = BaseArray<Vector>;

// Per edge index of one polygon object's adjacency: the two point indices of the first polygon side
// that maps to the edge (first, second), or nothing when no side with two different points does.
// Flat, two Int32 per entry, -1 in an empty entry.
struct EdgePointTable
{
    BaseArray<Int32> points;

    Int GetCount() const { return points.GetCount() / 2; }
    // True when entry e exists and holds two points.
    Bool Holds(Int e) const { return e >= 0 && e < GetCount() && points[2 * e] >= 0; }
    Int32 First(Int e) const { return points[2 * e]; }
    Int32 Second(Int e) const { return points[2 * e + 1]; }
};

// The closure rule a build hands to the spline builder.
enum SegmentState : Int32
{
    SEGMENT_STATE_NONE = 0,
    SEGMENT_STATE_OPEN = 6,
    SEGMENT_STATE_CLOSED = 7,
    SEGMENT_STATE_OPEN_AND_CLOSED = 8,
};

} // namespace wireloom
