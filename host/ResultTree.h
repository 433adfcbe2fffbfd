// The evaluated generators' results as the result files and the picture read them: each
// returned object's name, colour and place in the tree, and a spline's points and segments read
// where the generator left them (the SDK objects of the evaluated document), not copied.
#pragma once

#include "sdk/object.h"

#include <cstddef>
#include <string>
#include <vector>

namespace host
{

// Colour components in 0..1.
struct Colour
{
    Float r = 0.0;
    Float g = 0.0;
    Float b = 0.0;
};

// A spline's points where they are, read in global space: through the spline's global matrix
// when they are in its own space (a result), as they are otherwise (results made by hand). The
// view is valid while the points are unchanged.
struct ResultPoints
{
    const Vector* data = nullptr;
    std::size_t count = 0;
    bool local = false; // data in the spline's own space, read through global
    Matrix global;

    // count points at data in the space of global.
    static ResultPoints InSpace(const Vector* data, std::size_t count, const Matrix& global)
    {
        return {data, count, true, global};
    }
    // Points given in global space.
    static ResultPoints Global(const std::vector<Vector>& points)
    {
        return {points.data(), points.size(), false, Matrix()};
    }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // Point i in global space.
    Vector operator[](std::size_t i) const { return local ? global * data[i] : data[i]; }
};

// A spline's segments where they are: the point count of each. A spline without segment entries
// is one segment of all its points (whole).
struct ResultSegments
{
    const Segment* data = nullptr;
    std::size_t count = 0;
    Int32 whole = 0; // without entries: the point count of the one segment (0: none)

    static ResultSegments Of(const Segment* data, std::size_t count, std::size_t points)
    {
        return count > 0 ? ResultSegments{data, count, 0} : Whole(points);
    }
    static ResultSegments Of(const std::vector<Segment>& segments, std::size_t points)
    {
        return Of(segments.data(), segments.size(), points);
    }
    static ResultSegments Whole(std::size_t points) { return {nullptr, 0, Int32(points)}; }

    std::size_t size() const { return data ? count : whole > 0 ? 1 : 0; }
    bool empty() const { return size() == 0; }
    // The point count of segment s.
    Int32 operator[](std::size_t s) const { return data ? data[s].cnt : whole; }
};

// One returned object: a null or a spline. A spline's points are read in global space, segment
// after segment.
struct ResultObject
{
    std::string type; // "null" or "spline"
    std::string name;
    Colour colour;
    bool closed = false;
    ResultSegments segments;
    ResultPoints points;
    Int32 parent = -1;
    std::vector<Int32> children;
};

// A counter or flag the build left in the generator's parameters, by its symbol.
struct ResultCounter
{
    enum class Kind : Int32
    {
        INTEGER,
        REAL,
        TEXT,
    };
    std::string symbol;
    Kind kind = Kind::INTEGER;
    Int64 integer = 0;
    Float real = 0.0;
    std::string text;
};

struct GeneratorResult
{
    std::string name;
    std::vector<ResultCounter> counters;
    // The returned objects, each parent before its children; objects[0] is the returned root.
    // Empty when the generator returned nothing.
    std::vector<ResultObject> objects;

    // Appends object under parent (-1 for the root) and returns its index.
    Int32 AddObject(ResultObject object, Int32 parent);
};

// Valid while the document it was collected from is unchanged.
struct ResultTree
{
    std::vector<GeneratorResult> generators;
};

} // namespace host
