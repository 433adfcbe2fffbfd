// Strict readers of mesh files (OBJ, OFF, PLY, ASCII and binary STL), all in double precision,
// and the welding of read points into one plain mesh. Every count a file declares is checked
// against the bytes that can hold it, and memory grows with the items read (never sized by a count
// or by the file's size first), so it stays within a small multiple of what the lines read hold
// and a file that fails early takes little. Lines end in "\n", "\r", "\r\n" or "\n\r"; a UTF-8
// byte-order mark at the start of a text is skipped; text holds no NUL byte and no line longer
// than MeshSource::kMaxLine (the source refuses them: ImportMesh reports its refusal).
#pragma once

#include "MeshSource.h"
#include "PlainMesh.h"

#include "sdk/basearray.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host
{

// A mesh as an indexed file lists it: every point in file order, and polygons as indices into
// points (in range, finite coordinates). Polygon i uses corners[starts[i]] ..
// corners[starts[i + 1] - 1]; polygons of fewer than 3 corners may be present. The points live in
// the SDK's array memory, so that once gathered their block serves the polygon object made next.
struct RawMesh
{
    std::vector<Vector, ArrayAllocator<Vector>> points;
    std::vector<Int32> starts{0};
    std::vector<Int32> corners;
};

// Each reader parses source from its start. False on the first fault, with fault set to
// "line N: ..." (text) or "byte N: ..." (binary data) and the result unspecified.

// OBJ: "v x y z [w]" (also "v x y z r g b"), "vt" and "vn" lines (counted, so that their indices
// are checked), "f" corners as v, v/vt, v//vn or v/vt/vn (1..count, or -1..-k for the k listed
// before the line), "l" and "p" checked and dropped, grouping, smoothing and material statements
// ignored, '#' comments, a '\\' at the end of a line joining the next.
bool ReadObj(MeshSource& source, RawMesh& raw, std::string& fault);

// OFF: optional [ST][C][N]OFF keyword, the vertex, face and edge counts, one vertex per line
// (3 coordinates and exactly the extra values the keyword announces), one face per line (corner
// count, that many indices, up to 4 colour values); '#' starts a comment.
bool ReadOff(MeshSource& source, RawMesh& raw, std::string& fault);

// PLY, ASCII or binary of either byte order: a validated header up to an exact end_header, an
// element "vertex" with scalar x, y, z, an optional element "face" with an integer list
// "vertex_indices" (or "vertex_index"); other elements and properties are read and dropped. In
// ASCII each element item is one line holding exactly its values. Nothing may follow the last
// element but white space (ASCII) or nothing at all (binary).
bool ReadPly(MeshSource& source, RawMesh& raw, std::string& fault);

// The STL readers weld as they read, straight into mesh (started anew): a triangle soup lists
// each point once per corner.

// ASCII STL: one or more "solid NAME ... endsolid [NAME]" blocks of facets, each exactly
// "facet normal N N N outer loop vertex X Y Z (three times) endloop endfacet" (keywords in any
// letter case), white space only after the last block. The grammar is words, whatever the lines:
// a name is the rest of its line, up to a "facet normal" or "endsolid" (after "endsolid", up to a
// next "solid") on that line.
bool ReadAsciiStl(MeshSource& source, PlainMesh& mesh, std::string& fault);

// Binary STL: an 80-byte header, a little-endian triangle count that the file's size must match
// (BinaryStlSize), then 50 bytes a triangle: normal, three corners (12 floats), 2 attribute bytes.
// Coordinates must be finite; the normal and attribute bytes are not used.
bool ReadBinaryStl(MeshSource& source, PlainMesh& mesh, std::string& fault);

// The size a binary STL of source's triangle count has: 84 + 50 per triangle. 0 when source is
// too short to hold a count. Leaves source at its start.
std::uint64_t BinaryStlSize(MeshSource& source);

// Whether source begins (after white space) with the word "solid", as an ASCII STL does. Leaves
// source at its start.
bool StartsWithSolid(MeshSource& source);

// Makes mesh (started anew) of raw, which it takes apart: polygons under 3 corners are skipped,
// points enter in the order polygons first use them (unused points are dropped, the position kept
// as its first use gives it), and points at the same position (0 and -0 alike) become one.
// Expected time linear in the number of corners.
void GatherMesh(RawMesh& raw, PlainMesh& mesh);

// How many points ahead of its lookup the welding fetches a point's slot of the hash table.
constexpr std::size_t kWeldAhead = 16;

// Welds points into a growing point list as a reader meets them: each corner added is the index
// of the first point at its position, the point appended when it is new. Lookups are queued a few
// corners deep so that the table's memory is fetched ahead; Finish resolves the rest.
class PointWelder
{
public:
    // Appends to points and corners, which the caller fills through AddCorner only.
    PointWelder(std::vector<Vector>& points, std::vector<Int32>& corners);
    // Makes room for about distinct different points at once.
    void Expect(std::size_t distinct);
    // Appends a corner at position p (finite), resolved by Finish at the latest.
    void AddCorner(const Vector& p);
    // Resolves every queued corner.
    void Finish();

private:
    struct Pending
    {
        Vector point;
        std::uint64_t hash;
    };

    void Resolve(const Pending& pending);

    std::vector<Vector>& _points;
    std::vector<Int32>& _corners;
    std::vector<std::uint64_t, ArrayAllocator<std::uint64_t>> _slots; // index + 1 and hash check
    std::size_t _mask = 0;
    Pending _queue[kWeldAhead];
    std::size_t _queued = 0;   // entries in the queue
    std::size_t _resolved = 0; // corners resolved so far
};

} // namespace host
