// Exploded edge runs (one two-point run per kept edge) and their length trimming.
#include "Wireloom/edge/WireloomEdge.h"

namespace wireloom
{

void edge::AppendExplodedRuns(const Neighbor& neighbor, Int32 tableCount, const EdgeMarks& marks,
                              const ExplodedPlacement& placement, RunList& runs)
{
    const Vector* points = placement.points;
    // The marks must cover exactly the edge table and the points must exist; otherwise no run is
    // added, though empty runs are still removed below.
    if (marks.GetCount() == tableCount && points)
    {
        const Matrix& m = placement.objectToGenerator;
        const VertexNormals* normals = placement.normals;
        const WeightList* weights = placement.weights;
        // Without vertex normals the offset is forced to zero, so the points are only moved by the
        // matrix.
        const Float offset = normals ? placement.offset : 0.0;
        // Moved in the object's space first, as the chained runs are, so both land on the same point.
        auto place = [&](Int32 p)
        {
            if (offset == 0.0)
                return m * points[p];
            // With weights the offset scales per point. For example, an offset of 2 and a weight
            // of 0.5 move the point 1 along its normal.
            return m * (points[p] + (*normals)[p] * (weights ? offset * (*weights)[p] : offset));
        };
        for (Int e = 0; e < marks.GetCount(); ++e)
        {
            Int32 x = 0, y = 0;
            // Only entries equal to exactly 1 become runs. Edges whose table entry gives no point
            // pair are skipped.
            if (marks[e] != 1 || !neighbor.EdgePoints(Int32(e), &x, &y))
                continue;
            // The lower point index always comes first. An edge between points 7 and 3 becomes the
            // run 3 to 7, whichever side recorded it.
            const Vector run[2] = {place(x < y ? x : y), place(x < y ? y : x)};
            runs.AppendRun(run, 2);
        }
    }
    runs.RemoveEmptyRuns();
}

void edge::TrimRunLengths(PolygonOutlinePolyQyClass& generator, const BaseContainer& data, RunList& runs)
{
    const Int32 mode = data.GetInt32(WIRELOOM_LENGTH_MODE);
    const Float fraction = data.GetFloat(WIRELOOM_LENGTH_PERCENT);
    // Modes other than percentage and absolute, and a percentage of exactly 1.0 (full length),
    // leave the runs untouched.
    if ((mode != LENGTH_PERCENTAGE && mode != LENGTH_ABSOLUTE) ||
        (mode == LENGTH_PERCENTAGE && fraction == 1.0))
        return;
    const Float pivot = data.GetFloat(WIRELOOM_LENGTH_PIVOT);
    const Float half = data.GetFloat(WIRELOOM_LENGTH_ABSOLUTE) * 0.5;
    for (Int i = 0; i < runs.GetCount(); ++i)
    {
        const RunPoints<Vector> run = runs[i];
        if (run.GetCount() < 2)
            continue;
        const Vector a = run[0], b = run[1];
        // The unit vector points from b to a. Coincident points give a zero direction, so both new
        // points fall on the centre.
        const Vector direction = a == b ? Vector() : (a - b) / (a - b).GetLength();
        const Float length = generator.PointDistance(a, b);
        const Vector mid = (a + b) * 0.5;
        // The pivot is measured from a towards b. With length 10 and pivot 0.25, the pivot point
        // lies 2.5 from a.
        const Vector pivotPoint = a - direction * (length * pivot);
        Vector first, second;
        if (mode == LENGTH_PERCENTAGE)
        {
            if (pivot == 0.5)
            {
                // For a=(0,0,0), b=(10,0,0) and fraction 0.5, the direction is (-1,0,0), giving
                // first=(2.5,0,0) and second=(7.5,0,0).
                first = mid + direction * (length * fraction * 0.5);
                second = mid - direction * (length * fraction * 0.5);
            }
            else
            {
                // Each side is scaled by its own distance to the pivot, so the pivot stays fixed
                // while both ends shrink towards it.
                first = pivotPoint + direction * (generator.PointDistance(a, pivotPoint) * fraction);
                second = pivotPoint - direction * (generator.PointDistance(b, pivotPoint) * fraction);
            }
        }
        else
        {
            // In absolute mode each end lies half the absolute length from the centre, whatever
            // the run's original length.
            const Vector centre = pivot == 0.5 ? mid : pivotPoint;
            first = centre + direction * half;
            second = centre - direction * half;
        }
        // Exploded runs hold their edge's two points.
        run[0] = first;
        // Only the first two points are rewritten.
        run[1] = second;
    }
}

} // namespace wireloom
