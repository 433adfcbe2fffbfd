// The evaluated generators' results as plain data: what result.json, result.obj and the picture
// show. A later step fills it from the SDK objects a generator returns.
#pragma once

#include "sdk/vector.h"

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

// One returned object: a null or a spline. A spline's points are in global space, segment after
// segment; segmentCounts gives each segment's point count.
struct ResultObject
{
    std::string type; // "null" or "spline"
    std::string name;
    Colour colour;
    bool closed = false;
    std::vector<Int32> segmentCounts;
    std::vector<Vector> points;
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

struct ResultTree
{
    std::vector<GeneratorResult> generators;
};

} // namespace host
