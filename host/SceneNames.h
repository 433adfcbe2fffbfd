// Scene-file names of the enumerated settings, in enum order (shared by reader and writer).
#pragma once

namespace host
{

inline const char* const kInterpolationNames[] = {"linear", "cubic", "akima", "b-spline", "bezier"};
inline const char* const kAxisNames[] = {"X", "Y", "Z"};
inline const char* const kProjectionNames[] = {"perspective", "parallel"};
inline const char* const kTagNames[] = {"polygon_selection", "edge_selection", "plain"};

} // namespace host
