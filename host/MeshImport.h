// Reading polygon meshes from OBJ, OFF, PLY and STL files into plain meshes. OFF, PLY and ASCII
// STL are read by our own strict readers (MeshReaders.h); OBJ and binary STL by assimp, after a
// check of the OBJ's indices.
#pragma once

#include "PlainMesh.h"

#include <cstddef>
#include <string>

namespace host
{

enum class MeshFormat
{
    OBJ,
    OFF,
    PLY,
    STL
};

// Whether path ends in a mesh file extension: .obj, .off, .ply or .stl (any letter case).
bool IsMeshFile(const std::string& path);

// The format of path by its extension; false when it is not a mesh file.
bool MeshFormatOf(const std::string& path, MeshFormat& format);

// Reads every polygon of every mesh in the file into one mesh, moved by the file's own node
// matrices. Quads stay quads and n-gons stay single polygons (nothing is triangulated); points and
// lines are skipped; points at exactly the same position become one point. False, with error
// naming the file and the place of the fault (line or byte), when the file is missing, cannot be
// read, holds no polygon or has a fault: a count beyond what the file can hold, an index out of
// range, a non-finite coordinate, a break of the format's grammar.
bool ImportMesh(const std::string& path, PlainMesh& mesh, std::string& error);

// ImportMesh on the contents of a file of format held in memory; name stands for the file in
// error messages. No other file is opened.
bool ReadMesh(const char* data, std::size_t size, MeshFormat format, const std::string& name, PlainMesh& mesh,
              std::string& error);

} // namespace host
