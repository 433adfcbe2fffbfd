// The flat run list: runs appended in every way read back run by run, empty runs included.
#include "Wireloom/WireloomTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using wireloom::PointRun;
using wireloom::RunList;
using Runs = std::vector<std::vector<Vector>>;

Runs Read(const RunList& list)
{
    Runs runs;
    for (const PointRun& run : list)
        runs.emplace_back(run.begin(), run.end());
    return runs;
}

Vector P(Float x)
{
    return Vector(x, 0.0, 0.0);
}

TEST(RunListTest, RunsReadBackInOrderWhicheverWayTheyWereAppended)
{
    RunList list;
    const Vector three[] = {P(1), P(2), P(3)};
    ASSERT_TRUE(list.AppendRun(three, 3));
    ASSERT_TRUE(list.AppendRun(nullptr, 0)); // an empty run is a run
    ASSERT_TRUE(list.StartRun());
    ASSERT_TRUE(list.AppendPoint(P(4)));
    ASSERT_TRUE(list.AppendPoint(P(5)));
    BaseArray<Vector> array;
    array.Append(P(6));
    ASSERT_TRUE(list.AppendRun(array));

    RunList other;
    ASSERT_TRUE(other.AppendPoint(P(7))); // the first point starts a run
    ASSERT_TRUE(other.AppendRun(list[0]));
    ASSERT_TRUE(list.Append(other));

    const Runs expected = {{P(1), P(2), P(3)}, {}, {P(4), P(5)}, {P(6)}, {P(7)}, {P(1), P(2), P(3)}};
    EXPECT_EQ(Read(list), expected);
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.GetPointCount(), 10);
    EXPECT_EQ(list[2].GetCount(), 2);
    EXPECT_EQ(list[2][1], P(5));
    EXPECT_TRUE(list[1].IsEmpty());
    EXPECT_EQ(list.GetPoints()[9], P(3));
}

TEST(RunListTest, TruncateDropsTheLaterRunsAndTheirPoints)
{
    RunList list;
    const Vector points[] = {P(1), P(2), P(3)};
    list.AppendRun(points, 2);
    list.AppendRun(points, 3);
    list.Truncate(1);
    EXPECT_EQ(Read(list), (Runs{{P(1), P(2)}}));
    EXPECT_EQ(list.GetPointCount(), 2);
    list.Truncate(5); // beyond the runs: nothing changes
    EXPECT_EQ(list.GetCount(), 1);
    list.Flush();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetPointCount(), 0);
}

TEST(RunListTest, RemoveEmptyRunsKeepsTheOrderOfTheOthers)
{
    RunList list;
    const Vector points[] = {P(1), P(2), P(3)};
    list.AppendRun(points, 0);
    list.AppendRun(points, 1);
    list.AppendRun(points, 0);
    list.AppendRun(points + 1, 2);
    list.AppendRun(points, 0);
    list.RemoveEmptyRuns();
    EXPECT_EQ(Read(list), (Runs{{P(1)}, {P(2), P(3)}}));
}

TEST(RunListTest, AWritableViewChangesThePointsInPlace)
{
    RunList list;
    const Vector points[] = {P(1), P(2), P(3)};
    list.AppendRun(points, 1);
    list.AppendRun(points, 3);
    const auto run = list[1];
    run[2] = P(9);
    const PointRun read = run; // a writable view reads as a plain one
    EXPECT_EQ(read[2], P(9));
    EXPECT_EQ(Read(list), (Runs{{P(1)}, {P(1), P(2), P(9)}}));
}

} // namespace
