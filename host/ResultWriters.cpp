#include "ResultWriters.h"

#include "AtomicFile.h"
#include "JsonWrite.h"

#include <algorithm>
#include <cstdio>

namespace host
{

Int32 GeneratorResult::AddObject(ResultObject object, Int32 parent)
{
    const Int32 index = Int32(objects.size());
    object.parent = parent;
    object.children.clear();
    objects.push_back(std::move(object));
    if (parent >= 0)
        objects[std::size_t(parent)].children.push_back(index);
    return index;
}

namespace
{

Json ObjectJson(const ResultObject& object)
{
    Json j = Json::object();
    j["type"] = object.type;
    j["name"] = object.name;
    if (object.type != "spline")
        return j;
    j["colour"] = Json::array({object.colour.r, object.colour.g, object.colour.b});
    j["closed"] = object.closed;
    Json segments = Json::array();
    std::size_t at = 0;
    for (Int32 count : object.segmentCounts)
    {
        Json points = Json::array();
        for (Int32 k = 0; k < count && at < object.points.size(); ++k, ++at)
            points.push_back(VectorJson(object.points[at]));
        segments.push_back(Json{{"points", std::move(points)}});
    }
    j["segments"] = std::move(segments);
    return j;
}

Json CounterJson(const ResultCounter& counter)
{
    switch (counter.kind)
    {
    case ResultCounter::Kind::INTEGER:
        return counter.integer;
    case ResultCounter::Kind::REAL:
        return StoredFloatJson(counter.real);
    case ResultCounter::Kind::TEXT:
        return counter.text;
    }
    return nullptr;
}

} // namespace

std::string ResultJsonText(const ResultTree& tree)
{
    Json generators = Json::array();
    for (const GeneratorResult& generator : tree.generators)
    {
        Json counters = Json::object();
        for (const ResultCounter& counter : generator.counters)
            counters[counter.symbol] = CounterJson(counter);
        // Children follow their parents, so building from the back finds every child complete.
        std::vector<Json> built(generator.objects.size());
        for (std::size_t i = generator.objects.size(); i-- > 0;)
        {
            const ResultObject& object = generator.objects[i];
            built[i] = ObjectJson(object);
            Json children = Json::array();
            for (Int32 c : object.children)
                children.push_back(std::move(built[std::size_t(c)]));
            built[i]["children"] = std::move(children);
        }
        Json g = Json::object();
        g["name"] = generator.name;
        g["counters"] = std::move(counters);
        g["result"] = built.empty() ? Json(nullptr) : std::move(built[0]);
        generators.push_back(std::move(g));
    }
    return Json{{"generators", std::move(generators)}}.dump(2) + "\n";
}

std::string ResultObjText(const ResultTree& tree)
{
    std::string text = "# wireloom-host result: splines as polylines\n";
    char line[128];
    std::size_t written = 0; // OBJ vertex numbers run through the whole file from 1
    for (const GeneratorResult& generator : tree.generators)
        for (const ResultObject& object : generator.objects)
        {
            if (object.type != "spline")
                continue;
            text += "o " + generator.name + "/" + object.name + "\n";
            for (const Vector& p : object.points)
            {
                std::snprintf(line, sizeof(line), "v %.17g %.17g %.17g\n", p.x, p.y, p.z);
                text += line;
            }
            std::size_t first = written + 1;
            std::size_t left = object.points.size();
            for (Int32 segment : object.segmentCounts)
            {
                // A count beyond the points left is cut, so every "l" index names a written "v".
                const Int32 count =
                    Int32(std::min<std::size_t>(std::size_t(segment < 0 ? 0 : segment), left));
                left -= std::size_t(count);
                if (count >= 2)
                {
                    text += "l";
                    for (Int32 k = 0; k < count; ++k)
                        text += " " + std::to_string(first + std::size_t(k));
                    if (object.closed)
                        text += " " + std::to_string(first);
                    text += "\n";
                }
                first += std::size_t(count);
            }
            written += object.points.size();
        }
    return text;
}

bool WriteResultJson(const ResultTree& tree, const std::string& path, std::string& error)
{
    return WriteFileAtomically(path, ResultJsonText(tree), error);
}

bool WriteResultObj(const ResultTree& tree, const std::string& path, std::string& error)
{
    return WriteFileAtomically(path, ResultObjText(tree), error);
}

} // namespace host
