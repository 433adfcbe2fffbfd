#include "ResultChecks.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace host
{

namespace
{

bool AllFinite(const std::vector<Vector>& points)
{
    for (const Vector& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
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
