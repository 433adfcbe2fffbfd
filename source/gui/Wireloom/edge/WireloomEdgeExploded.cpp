// Exploded edge runs (one two-point run per kept edge) and their length trimming.
#include "Wireloom/edge/WireloomEdge.h"

#include <utility>

namespace wireloom
{

void edge::AppendExplodedRuns(const Neighbor& neighbor, Int32 tableCount, const EdgeMarks& marks,
                              const ExplodedPlacement& placement, RunList& runs)
{
    const Vector* points = placement.points;
    if (marks.GetCount() == tableCount && points)
    {
        const Matrix& m = placement.objectToGenerator;
        const VertexNormals* normals = placement.normals;
        const WeightList* weights = placement.weights;
        const Float offset = normals ? placement.offset : 0.0;
        // Moved in the object's space first, as the chained runs are, so both land on the same point.
        auto place = [&](Int32 p)
        {
            if (offset == 0.0)
                return m * points[p];
            return m * (points[p] + (*normals)[p] * (weights ? offset * (*weights)[p] : offset));
        };
        for (Int e = 0; e < marks.GetCount(); ++e)
        {
            Int32 x = 0, y = 0;
            if (marks[e] != 1 || !neighbor.EdgePoints(Int32(e), &x, &y))
                continue;
            PointRun* run = runs.Append();
            if (!run || !run->EnsureCapacity(2))
                continue;
            run->Append(place(x < y ? x : y));
            run->Append(place(x < y ? y : x));
        }
    }
    Int kept = 0;
    for (Int i = 0; i < runs.GetCount(); ++i)
    {
        if (runs[i].IsEmpty())
            continue;
        if (kept != i)
            runs[kept] = std::move(runs[i]);
        ++kept;
    }
    runs.Resize(kept);
}

void edge::TrimRunLengths(PolygonOutlinePolyQyClass& generator, const BaseContainer& data, RunList& runs)
{
    const Int32 mode = data.GetInt32(WIRELOOM_LENGTH_MODE);
    const Float fraction = data.GetFloat(WIRELOOM_LENGTH_PERCENT);
    if ((mode != LENGTH_PERCENTAGE && mode != LENGTH_ABSOLUTE) ||
        (mode == LENGTH_PERCENTAGE && fraction == 1.0))
        return;
    const Float pivot = data.GetFloat(WIRELOOM_LENGTH_PIVOT);
    const Float half = data.GetFloat(WIRELOOM_LENGTH_ABSOLUTE) * 0.5;
    for (PointRun& run : runs)
    {
        if (run.GetCount() < 2)
            continue;
        const Vector a = run[0], b = run[1];
        const Vector direction = a == b ? Vector() : (a - b) / (a - b).GetLength();
        const Float length = generator.PointDistance(a, b);
        const Vector mid = (a + b) * 0.5;
        const Vector pivotPoint = a - direction * (length * pivot);
        Vector first, second;
        if (mode == LENGTH_PERCENTAGE)
        {
            if (pivot == 0.5)
            {
                first = mid + direction * (length * fraction * 0.5);
                second = mid - direction * (length * fraction * 0.5);
            }
            else
            {
                first = pivotPoint + direction * (generator.PointDistance(a, pivotPoint) * fraction);
                second = pivotPoint - direction * (generator.PointDistance(b, pivotPoint) * fraction);
            }
        }
        else
        {
            const Vector centre = pivot == 0.5 ? mid : pivotPoint;
            first = centre + direction * half;
            second = centre - direction * half;
        }
        run.Flush();
        run.Append(first);
        run.Append(second);
    }
}

} // namespace wireloom
