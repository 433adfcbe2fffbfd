// result.json and result.obj: the results of a run as a tree and as polylines.
#pragma once

#include "ResultTree.h"

#include <string>

namespace host
{

// {"generators": [{"name", "counters": {SYMBOL: value}, "result": OBJECT or null}]}, where an
// object is {"type", "name", "colour": [r, g, b], "closed", "segments": [{"points": [[x, y, z]]}],
// "children": [...]} (the spline keys only for splines).
std::string ResultJsonText(const ResultTree& tree);

// Wavefront OBJ: per spline an "o" line with the generator's and the spline's names, its points
// as "v" lines and one "l" line per segment (a closed segment repeats its first point at the end).
// Segments of fewer than 2 points give no line.
std::string ResultObjText(const ResultTree& tree);

// Write the texts above into the open file fd a buffer at a time, never holding a whole text.
// Empty on success, else what went wrong.
std::string WriteResultJsonTo(const ResultTree& tree, int fd);
std::string WriteResultObjTo(const ResultTree& tree, int fd);

// Write the texts above atomically at path. False with error naming the file on failure.
bool WriteResultJson(const ResultTree& tree, const std::string& path, std::string& error);
bool WriteResultObj(const ResultTree& tree, const std::string& path, std::string& error);

} // namespace host
