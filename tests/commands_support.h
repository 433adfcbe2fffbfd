// Shared helpers of the button command tests: pressing a button, and checking that a press is one
// undo step that undo takes back to the scene as it was.
#pragma once

#include "test_support.h"

#include "Wireloom/commands/WireloomCommands.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace testsupport
{

// Everything undo must put back: every object and tag of a document in scene order (kind, name,
// matrix, colour, selection) with its container, and the number of undo steps.
struct SceneState
{
    std::vector<std::string> nodes;
    std::vector<BaseContainer> containers;
    Int32 undoSteps = 0;
};

// The indices a selection holds, ascending.
inline std::vector<Int32> SelectedIndices(const BaseSelect& select)
{
    std::vector<Int32> indices;
    for (Int32 i = 0; i < select.GetLastElement(); ++i)
        if (select.IsSelected(i))
            indices.push_back(i);
    return indices;
}

inline std::string DescribeVector(const Vector& v)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.17g %.17g %.17g)", v.x, v.y, v.z);
    return text;
}

inline std::string DescribeNode(const BaseList2D& node, Int32 depth)
{
    std::string line(std::size_t(depth) * 2, ' ');
    line += std::to_string(node.GetType()) + " \"" + node.GetName().GetStdString() + "\"";
    if (auto* object = dynamic_cast<const BaseObject*>(&node))
    {
        const Matrix m = object->GetMl();
        ObjectColorProperties colour;
        object->GetColorProperties(&colour);
        line += " at " + DescribeVector(m.off) + DescribeVector(m.v1) + DescribeVector(m.v2) +
                DescribeVector(m.v3) + " colour " + std::to_string(colour.usecolor) +
                DescribeVector(colour.color) + (colour.xray ? " x-ray" : "");
    }
    if (auto* tag = dynamic_cast<const SelectionTag*>(&node))
    {
        const BaseSelect* select = tag->GetBaseSelect();
        line += " selects";
        for (const Int32 i : SelectedIndices(*select))
            line += " " + std::to_string(i);
    }
    return line;
}

inline SceneState CaptureScene(BaseDocument* doc)
{
    SceneState state;
    state.undoSteps = doc->GetUndoGroupCount();
    // Depth-first in scene order with an explicit stack of (object, depth).
    std::vector<std::pair<BaseObject*, Int32>> stack;
    for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext())
        stack.insert(stack.begin(), {op, 0});
    while (!stack.empty())
    {
        const auto [op, depth] = stack.back();
        stack.pop_back();
        state.nodes.push_back(DescribeNode(*op, depth));
        state.containers.push_back(*op->GetDataInstance());
        for (BaseTag* tag = op->GetFirstTag(); tag; tag = tag->GetNext())
        {
            state.nodes.push_back(DescribeNode(*tag, depth + 1) + " (tag)");
            state.containers.push_back(*tag->GetDataInstance());
        }
        std::vector<std::pair<BaseObject*, Int32>> children;
        for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
            children.push_back({child, depth + 1});
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return state;
}

// The sides of mesh (4 x polygon + side) that join the same two points as any of the given sides,
// found by comparing every pair: the plain reference for the edge selection conversion.
inline std::vector<Int32> SidesSharingEdges(const PolygonObject& mesh, const std::vector<Int32>& sides)
{
    auto ends = [&](Int32 side)
    {
        const CPolygon& p = mesh.GetPolygonR()[side / 4];
        const Int32 corners[4] = {p.a, p.b, p.c, p.d};
        const Int32 a = corners[side % 4], b = corners[(side + 1) % 4];
        return std::pair<Int32, Int32>(std::min(a, b), std::max(a, b));
    };
    std::vector<Int32> result;
    for (Int32 other = 0; other < mesh.GetPolygonCount() * 4; ++other)
    {
        if (ends(other).first == ends(other).second)
            continue;
        for (const Int32 side : sides)
        {
            if (side < mesh.GetPolygonCount() * 4 && ends(side) == ends(other))
            {
                result.push_back(other);
                break;
            }
        }
    }
    return result;
}

// A generator in a document, with a button to press and the undo checks of the command tests.
class CommandTest : public GeneratorTest
{
protected:
    // Sends the button's command message as the host does when it is pressed.
    Bool Press(Int32 command)
    {
        DescriptionCommand message{DescID(DescLevel(command))};
        return Generator().Message(op, MSG_DESCRIPTION_COMMAND, &message);
    }

    // The record types of the newest undo step.
    std::vector<UNDOTYPE> LastStep() const
    {
        const UndoBuffer& undo = doc->GetUndoBuffer();
        const Int32 group = undo.GetGroupCount() - 1;
        std::vector<UNDOTYPE> types;
        for (Int32 i = 0; i < undo.GetEntryCount(group); ++i)
            types.push_back(undo.GetEntryType(group, i));
        return types;
    }

    static void ExpectSameScene(const SceneState& expected, const SceneState& actual)
    {
        EXPECT_EQ(actual.nodes, expected.nodes);
        ASSERT_EQ(actual.containers.size(), expected.containers.size());
        for (std::size_t i = 0; i < expected.containers.size(); ++i)
            EXPECT_TRUE(actual.containers[i] == expected.containers[i])
                << "container of " << expected.nodes[i];
        EXPECT_EQ(actual.undoSteps, expected.undoSteps);
    }

    // The press since before made exactly one undo step holding records, and undo takes the scene
    // back to before.
    void ExpectOneUndoStep(const SceneState& before, const std::vector<UNDOTYPE>& records)
    {
        ASSERT_EQ(doc->GetUndoGroupCount(), before.undoSteps + 1) << "one press, one undo step";
        EXPECT_EQ(LastStep(), records);
        ASSERT_TRUE(doc->DoUndo());
        ExpectSameScene(before, CaptureScene(doc));
    }

    // Adds a polygon object (a grid of 2 x 1 quads unless given) as the last child of parent, or
    // last at the top level.
    PolygonObject* AddMesh(const String& name, BaseObject* parent = nullptr, PolygonObject* mesh = nullptr)
    {
        return InsertLast(doc, mesh ? mesh : MakeGrid(2, 1), parent, name);
    }

    // A view whose camera sits at matrix, made the document's active view.
    BaseDraw* AddView(const Matrix& matrix)
    {
        BaseDraw* view = BaseDraw::Alloc();
        view->SetMg(matrix);
        doc->InsertBaseDraw(view);
        return view;
    }
};

} // namespace testsupport
