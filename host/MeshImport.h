// Reading polygon meshes from OBJ, OFF, PLY and STL files (through assimp) into plain meshes.
#pragma once

#include "PlainMesh.h"

#include <string>

namespace host
{

// Whether path ends in a mesh file extension: .obj, .off, .ply or .stl (any letter case).
bool IsMeshFile(const std::string& path);

// Reads every polygon of every mesh in the file into one mesh, moved by the file's own node
// matrices. Quads stay quads and n-gons stay single polygons (nothing is triangulated); points and
// lines are skipped; points at exactly the same position become one point. False, with error
// naming the file (and the point for a non-finite coordinate), when the file is missing, cannot
// be read, holds no polygon or has a fault.
bool ImportMesh(const std::string& path, PlainMesh& mesh, std::string& error);

} // namespace host
