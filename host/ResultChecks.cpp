#include "ResultChecks.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace host
{

namespace
{

// Read in global space, where a finite point in the spline's own space may overflow.
bool AllFinite(const ResultPoints& points)
{
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const Vector p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    }
    return true;
}

} // namespace

std::string NonFiniteResult(const ResultTree& tree, const SceneSpec& scene,
                            const std::vector<Int32>& generators)
{
    for (std::size_t g = 0; g < tree.generators.size() && g < generators.size(); ++g)
        for (const ResultObject& object : tree.generators[g].objects)
            if (!AllFinite(object.points))
            {
                // Quoted as JSON, so that a name with a line break keeps the message one line.
                const std::string name = nlohmann::json(tree.generators[g].name)
                                             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                return scene.path + ": " + ObjectPath(scene, generators[g]) + ": the result of " + name +
                       " holds a non-finite point: the scene's values overflow";
            }
    return {};
}

} // namespace host
