// Checks of a run's results before anything is written.
#pragma once

#include "ResultTree.h"
#include "SceneModel.h"

#include <string>
#include <vector>

namespace host
{

// The first generator whose result holds a point that is not finite, as "FILE: PATH: the result
// of \"NAME\" ..." (its JSON path in scene); empty when every point is finite.
// generators gives each result's scene object index, in the order of tree.generators. One pass
// over the points.
std::string NonFiniteResult(const ResultTree& tree, const SceneSpec& scene,
                            const std::vector<Int32>& generators);

} // namespace host
