// Strict readers of mesh file contents held in memory: OFF, PLY (ASCII and binary) and ASCII STL,
// a check of OBJ face indices, and the gathering of read polygons into one welded plain mesh.
// Every count a file declares is checked against the bytes that can hold it before anything is
// allocated, so memory stays within a small multiple of the file's size.
#pragma once

#include "PlainMesh.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host
{

// A mesh as a file lists it: every point, and polygons as indices into points (in range, finite
// coordinates). Polygon i uses corners[starts[i]] .. corners[starts[i + 1] - 1]; polygons of
// fewer than 3 corners may be present.
struct RawMesh
{
    std::vector<Vector> points;
    std::vector<Int32> starts{0};
    std::vector<Int32> corners;
};

// Each reader parses [data, data + size) into raw. False on the first fault, with fault set to
// "line N: ..." (text) or "byte N: ..." (binary data) and raw unspecified.

// OFF: optional [ST][C][N]OFF keyword, the vertex, face and edge counts, one vertex per line
// (3 coordinates and exactly the extra values the keyword announces), one face per line (corner
// count, that many indices, up to 4 colour values); '#' starts a comment.
bool ReadOff(const char* data, std::size_t size, RawMesh& raw, std::string& fault);

// PLY, ASCII or binary of either byte order: a validated header up to an exact end_header, an
// element "vertex" with scalar x, y, z, an optional element "face" with an integer list
// "vertex_indices" (or "vertex_index"); other elements and properties are read and dropped. In
// ASCII each element item is one line holding exactly its values. Nothing may follow the last
// element but white space (ASCII) or nothing at all (binary).
bool ReadPly(const char* data, std::size_t size, RawMesh& raw, std::string& fault);

// ASCII STL: one or more "solid NAME ... endsolid [NAME]" blocks of facets, each exactly
// "facet normal N N N outer loop vertex X Y Z (three times) endloop endfacet" (keywords in any
// letter case), white space only after the last block.
bool ReadAsciiStl(const char* data, std::size_t size, RawMesh& raw, std::string& fault);

// Whether data begins (after white space) with the word "solid", as an ASCII STL does.
bool StartsWithSolid(const char* data, std::size_t size);

// Checks every index of the OBJ's f, l and p lines: a vertex index must name a vertex of the file
// (1..count, or -1..-k for the k vertices listed before the line), texture and normal indices
// must fit a 32-bit integer; zero and non-numbers are faults. The OBJ is otherwise not read.
bool CheckObjIndices(const char* data, std::size_t size, std::string& fault);

// Gathers polygons of raw meshes, or of sources read elsewhere, into mesh: polygons under 3
// corners are skipped, points enter in the order polygons first use them (unused points are
// dropped) and a position met before reuses its point. Expected time linear in the number of
// corners.
class MeshGatherer
{
public:
    // Starts mesh anew.
    explicit MeshGatherer(PlainMesh& mesh);
    // Adds the polygons of raw, whose indices must be in range. False, with fault set, when the
    // mesh would exceed 2^31 - 1 corners.
    bool Add(const RawMesh& raw, std::string& fault);

    // A source read elsewhere: BeginSource with its point count and whether its polygons share
    // points (room for them all is then made at once), then each polygon of at least 3 corners
    // as CanAdd, Corner for each corner, EndPolygon.
    void BeginSource(std::size_t points, bool shared);
    // Whether a polygon of corners corners still fits (at most 2^31 - 1 corners in all); false
    // with fault set.
    bool CanAdd(std::size_t corners, std::string& fault) const;
    // Adds source point index (below BeginSource's count) as the polygon's next corner;
    // position() gives its place the first time the source point is used.
    template <typename Position> void Corner(std::size_t index, Position&& position)
    {
        if (_remap[index] < 0)
            _remap[index] = Weld(position());
        _mesh.corners.push_back(_remap[index]);
    }
    void EndPolygon() { _mesh.polygonStarts.push_back(Int32(_mesh.corners.size())); }

private:
    Int32 Weld(const Vector& point);
    // Makes the table hold at least points points, keeping those it has.
    void Reserve(std::size_t points);

    // A point of the table: its index in _mesh.points (-1: empty) and its hash's high half.
    struct Slot
    {
        Int32 index;
        std::uint32_t check;
    };

    PlainMesh& _mesh;
    std::vector<Slot> _slots; // open addressing with linear probing, at most half full
    std::vector<Int32> _remap;
};

} // namespace host
