// Reading polygon meshes from OBJ, OFF, PLY and STL files into plain meshes, by our own strict
// readers (MeshReaders.h) in double precision.
#pragma once

#include "MeshSource.h"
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

// Reads every polygon of the file into one mesh, coordinates as the file gives them. Quads stay
// quads and n-gons stay single polygons (nothing is triangulated); points and lines are skipped,
// faces of fewer than 3 corners too; points at exactly the same position become one point. False,
// with error one line naming the file (ShownFileName) and the place of the fault (line or byte),
// when the file is missing, no regular file (said what it is instead; a FIFO is not opened),
// cannot be read (the system's reason), changed while it was read (shrank or grew), empty, holds
// no polygon or has a fault: a count beyond what the file can hold, an index out of range, a
// non-finite coordinate, a NUL byte in text or a line past MeshSource::kMaxLine, a break of the
// format's grammar. Memory grows with what the file's lines have given, never by the file's size
// first, and never by a line's length past the limit.
bool ImportMesh(const std::string& path, PlainMesh& mesh, std::string& error);

// ImportMesh on the contents of a file of format held in memory; name stands for the file in
// error messages. No other file is opened.
bool ReadMesh(const char* data, std::size_t size, MeshFormat format, const std::string& name, PlainMesh& mesh,
              std::string& error);

// ImportMesh on the open file fd (not closed here), read from its start block bytes at a time
// (any block size reads alike: tests use tiny ones); name stands for the file in error messages.
// Fails without reading when fd is no regular file.
bool ReadMeshFile(int fd, MeshFormat format, const std::string& name, PlainMesh& mesh, std::string& error,
                  std::size_t block = MeshSource::kBlock);

} // namespace host
