#include "ResultChecks.h"

#include "FileNames.h"
#include "PlainMesh.h"

#include <algorithm>
#include <cmath>

namespace host
{

namespace
{

// Whether every point is finite in global space. One pass over the points where they are, in
// their own space, finds their largest magnitudes; unless those could overflow through the
// global matrix (or a point is not finite), that settles it. Only then is every point taken
// through the matrix.
bool AllFinite(const ResultPoints& points)
{
    if (points.local)
    {
        Float x = 0.0, y = 0.0, z = 0.0;
        bool undefined = false;
        for (std::size_t i = 0; i < points.count; ++i)
        {
            if (i + 64 < points.count) // far quicker than the processor's own fetching
                __builtin_prefetch(points.data + i + 64);
            const Vector& p = points.data[i];
            x = std::max(x, std::fabs(p.x));
            y = std::max(y, std::fabs(p.y));
            z = std::max(z, std::fabs(p.z));
            undefined = undefined || p.x != p.x || p.y != p.y || p.z != p.z;
        }
        if (!undefined && KeepsPointsFinite(points.global, Vector(x, y, z)))
            return true;
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!IsFinite(points[i]))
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
                return ObjectPlace(scene, generators[g]) + ": the result of " +
                       QuotedName(tree.generators[g].name) + " holds a non-finite point: the " +
                       (scene.fromMeshFile ? "mesh" : "scene") + "'s values overflow";
            }
    return {};
}

} // namespace host
