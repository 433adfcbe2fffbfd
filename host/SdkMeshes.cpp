/*
 * Converts meshes between the host's plain form and the SDK's polygon objects, and gets the
 * polygons of a primitive kind from its SDK generator. MakePolygonObject splits each polygon of
 * more than four corners into a fan of quads and at most one triangle and records the fan as one
 * n-gon. PlainMeshOf reads an object's points and polygons back. ObjectMesh returns a mesh
 * object's own mesh; for a primitive it picks the SDK type with PrimitiveType, fills the
 * generator's container with SetPrimitiveParameters and evaluates it in a temporary document
 * before reading the cache through PlainMeshOf.
 */
#include "SdkMeshes.h"

#include "sdk/document.h"
#include "sdk/primitives.h"

namespace host
{

PolygonObject* MakePolygonObject(const PlainMesh& mesh, std::vector<Int32>& pieceStarts)
{
    // Count the pieces first so that the object is allocated once; the map to them is kept only
    // where an n-gon is split (it would be the identity, as long as the mesh, otherwise).
    const Int32 polygonCount = mesh.PolygonCount();
    const auto piecesOf = [&](Int32 p)
    {
        const Int32 n = mesh.CornerCount(p);
        // Five corners give (5 - 1) / 2 = 2 pieces, a quad and a triangle; six give 2 quads; seven
        // give 3 pieces.
        return n <= 4 ? 1 : (n - 2 + 1) / 2; // n - 2 triangles, paired into quads
    };
    Int32 pieces = 0;
    for (Int32 p = 0; p < polygonCount; ++p)
        pieces += piecesOf(p);
    pieceStarts.clear();
    // Any polygon of five or more corners yields at least two pieces, so the totals are equal only
    // when no polygon is split.
    if (pieces != polygonCount)
    {
        // These are running sums: corner counts 4, 5, 3 give pieceStarts 0, 1, 3, 4.
        pieceStarts.assign(std::size_t(polygonCount) + 1, 0);
        for (Int32 p = 0; p < polygonCount; ++p)
            pieceStarts[std::size_t(p) + 1] = pieceStarts[std::size_t(p)] + piecesOf(p);
    }

    PolygonObject* op = PolygonObject::Alloc(mesh.PointCount(), pieces);
    if (!op)
        return nullptr;
    Vector* points = op->GetPointW();
    for (Int32 i = 0; i < mesh.PointCount(); ++i)
        points[i] = mesh.points[std::size_t(i)];
    CPolygon* polygons = op->GetPolygonW();
    std::vector<Int32> ngon;
    for (Int32 p = 0; p < polygonCount; ++p)
    {
        const Int32* c = mesh.Corners(p);
        const Int32 n = mesh.CornerCount(p);
        CPolygon* out = polygons + (pieceStarts.empty() ? p : pieceStarts[std::size_t(p)]);
        // A triangle is stored with its third corner repeated as the fourth.
        if (n <= 4)
        {
            *out = CPolygon{c[0], c[1], c[2], n == 4 ? c[3] : c[2]};
            continue;
        }
        ngon.clear();
        // For five corners, k = 1 writes quad c0 c1 c2 c3 and k = 3 writes c0 c3 c4 c4, a
        // triangle, because k + 2 = 5 is past the last corner.
        for (Int32 k = 1; k + 1 < n; k += 2, ++out)
        {
            *out = CPolygon{c[0], c[k], c[k + 1], k + 2 < n ? c[k + 2] : c[k + 1]};
            // The n-gon record lists each piece by its index among the object's polygons.
            ngon.push_back(Int32(out - polygons));
        }
        // When the record cannot be added, the partly built object is freed, and the caller gets
        // null as it would when allocation fails.
        if (!op->AddNgon(ngon.data(), Int32(ngon.size())))
        {
            BaseObject::Free(op);
            return nullptr;
        }
    }
    return op;
}

PlainMesh PlainMeshOf(const PolygonObject& op)
{
    PlainMesh mesh;
    const Vector* points = op.GetPointR();
    mesh.points.assign(points, points + op.GetPointCount());
    const CPolygon* polygons = op.GetPolygonR();
    mesh.polygonStarts.reserve(std::size_t(op.GetPolygonCount()) + 1);
    // Four corners per polygon is an upper bound, because a triangle takes only three.
    mesh.corners.reserve(std::size_t(op.GetPolygonCount()) * 4);
    for (Int32 i = 0; i < op.GetPolygonCount(); ++i)
    {
        const CPolygon& q = polygons[i];
        if (q.IsTriangle())
            mesh.AddPolygon({q.a, q.b, q.c});
        else
            mesh.AddPolygon({q.a, q.b, q.c, q.d});
    }
    return mesh;
}

Int32 PrimitiveType(ObjectKind kind)
{
    switch (kind)
    {
    case ObjectKind::CUBE:
        return Ocube;
    case ObjectKind::PLANE:
        return Oplane;
    case ObjectKind::SPHERE:
        return Osphere;
    case ObjectKind::CYLINDER:
        return Ocylinder;
    default:
        // ObjectMesh checks for 0 to return an empty mesh.
        return 0;
    }
}

void SetPrimitiveParameters(const ObjectSpec& object, BaseContainer& bc)
{
    switch (object.kind)
    {
    case ObjectKind::CUBE:
        bc.SetVector(PRIM_CUBE_LEN, object.cube.size);
        bc.SetInt32(PRIM_CUBE_SUBX, object.cube.segments[0]);
        bc.SetInt32(PRIM_CUBE_SUBY, object.cube.segments[1]);
        bc.SetInt32(PRIM_CUBE_SUBZ, object.cube.segments[2]);
        break;
    case ObjectKind::PLANE:
        bc.SetFloat(PRIM_PLANE_WIDTH, object.plane.width);
        bc.SetFloat(PRIM_PLANE_HEIGHT, object.plane.height);
        bc.SetInt32(PRIM_PLANE_SUBW, object.plane.widthSegments);
        bc.SetInt32(PRIM_PLANE_SUBH, object.plane.heightSegments);
        break;
    case ObjectKind::SPHERE:
        bc.SetFloat(PRIM_SPHERE_RAD, object.sphere.radius);
        bc.SetInt32(PRIM_SPHERE_SUB, object.sphere.segments);
        break;
    case ObjectKind::CYLINDER:
        bc.SetFloat(PRIM_CYLINDER_RADIUS, object.cylinder.radius);
        bc.SetFloat(PRIM_CYLINDER_HEIGHT, object.cylinder.height);
        bc.SetInt32(PRIM_CYLINDER_HSUB, object.cylinder.heightSegments);
        bc.SetInt32(PRIM_CYLINDER_SEG, object.cylinder.rotationSegments);
        bc.SetBool(PRIM_CYLINDER_CAPS, object.cylinder.caps);
        break;
    default:
        break;
    }
}

PlainMesh ObjectMesh(const ObjectSpec& object)
{
    // A mesh object's n-gons stay whole here; they are not split as MakePolygonObject splits them.
    if (object.kind == ObjectKind::MESH)
        return object.mesh.mesh;
    const Int32 type = PrimitiveType(object.kind);
    if (type == 0)
        return PlainMesh();
    PlainMesh mesh;
    // The generator is evaluated in a document of its own, so no scene is touched.
    BaseDocument* doc = BaseDocument::Alloc();
    BaseObject* generator = doc ? BaseObject::Alloc(type) : nullptr;
    if (generator)
    {
        SetPrimitiveParameters(object, *generator->GetDataInstance());
        doc->InsertObject(generator, nullptr);
        // Evaluating the document builds the generator's cache before it is read.
        doc->ExecutePasses();
        // When the cache is not a polygon object, the mesh stays empty.
        if (const auto* cache = dynamic_cast<const PolygonObject*>(generator->GetCache()))
            mesh = PlainMeshOf(*cache);
    }
    // The document is freed on every path, including when the generator could not be allocated.
    if (doc)
        BaseDocument::Free(doc);
    return mesh;
}

} // namespace host
