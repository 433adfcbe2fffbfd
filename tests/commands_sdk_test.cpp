// The stand-in SDK services the button commands call: the edge selection conversion, the web
// address call, node display bits, rotation, and the node allocation test switch.
#include "commands_support.h"

#include <cmath>
#include <memory>

using testsupport::SelectedIndices;

namespace
{

class CommandSdkTest : public testsupport::SdkTest
{
protected:
    // The conversion of sides by a new changer; false when it refused.
    static Bool Convert(const BaseObject* mesh, const std::vector<Int32>& sides, std::vector<Int32>& result,
                        Int32 mode = SELECTIONCHANGER_EDGE_SIDES)
    {
        // The selection holds side indices in the 4 x polygon + side numbering that
        // SidesSharingEdges also uses.
        BaseSelect select;
        for (const Int32 side : sides)
            select.Select(side);
        SelectionChanger* changer = SelectionChanger::Alloc();
        const Bool done = changer->InitFromSelection(&select, mode, mesh);
        // This is read even when InitFromSelection refused, so a refusal must leave the changer's
        // edge selection empty; SelectionChangerRefusals checks this through result.
        result = SelectedIndices(*changer->GetEdgeS());
        SelectionChanger::Free(changer);
        // Free takes the caller's pointer and sets it to null; SelectionChangerRefusals frees the
        // same variable twice on the strength of this.
        EXPECT_EQ(changer, nullptr);
        return done;
    }
};

struct MeshDeleter
{
    void operator()(PolygonObject* mesh) const { PolygonObject::Free(mesh); }
};
using Mesh = std::unique_ptr<PolygonObject, MeshDeleter>;

} // namespace

TEST_F(CommandSdkTest, EdgeSidesMarkEverySideOfASelectedEdge)
{
    // Grids (quads, inner edges shared by two polygons) and a capped cylinder (triangle fans
    // whose third side c-d carries no edge); the reference compares every pair of sides.
    struct Case
    {
        const char* what;
        PolygonObject* mesh;
        std::vector<Int32> sides;
        Int32 count; // sides marked; -1: as the reference finds
    };
    // The every side case expects 36, which equals gridSides here: four sides for each of the
    // grid's polygons.
    Mesh grid(testsupport::MakeGrid(3, 3));
    Mesh cylinder(testsupport::MakeCylinder(6, 1, true));
    const Int32 gridSides = grid->GetPolygonCount() * 4;
    const Int32 capTriangle = 6; // the first cap triangle follows the 6 side quads
    // Guards the index assumption; if the cylinder's polygon order moved, the triangle cases would
    // test quads instead.
    ASSERT_TRUE(cylinder->GetPolygonR()[capTriangle].IsTriangle());
    // In the fourth case sides 1 and 7 are the two sides of one edge, so they add nothing beyond
    // each other, while 16 and 17 each bring a partner: 2 + 2 + 2 = 6. The every side case lists
    // no sides because the loop below fills them in.
    const Case cases[] = {
        {"nothing", grid.get(), {}, 0},
        {"one side of an inner edge", grid.get(), {1}, 2},
        {"a border side", grid.get(), {0}, 1},
        {"both sides of one edge, and more", grid.get(), {1, 4 * 1 + 3, 4 * 4 + 0, 4 * 4 + 1}, 6},
        {"every side", grid.get(), {}, 36},
        {"triangle sides", cylinder.get(), {4 * capTriangle + 0, 4 * capTriangle + 3}, -1},
        {"quad side next to a cap", cylinder.get(), {2, 3}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Int32> sides = c.sides;
        // A count equal to gridSides marks the case that selects every side; its list is built
        // here rather than spelled out.
        if (c.count == gridSides)
        {
            for (Int32 s = 0; s < gridSides; ++s)
                sides.push_back(s);
        }
        std::vector<Int32> result;
        EXPECT_TRUE(Convert(c.mesh, sides, result));
        // Every case is checked against the pairwise reference; the fixed counts also pin the
        // reference itself on the grid.
        EXPECT_EQ(result, testsupport::SidesSharingEdges(*c.mesh, sides));
        if (c.count >= 0)
        {
            EXPECT_EQ(Int32(result.size()), c.count);
        }
    }
}

TEST_F(CommandSdkTest, EdgeSidesDropWhatCarriesNoEdge)
{
    Mesh cylinder(testsupport::MakeCylinder(6, 1, true));
    // One past the last valid side index; sides and sides + 17 lie outside the mesh and must be
    // ignored.
    const Int32 sides = cylinder->GetPolygonCount() * 4;
    std::vector<Int32> result;
    // The degenerate side c-d of a triangle, and indices past the polygons.
    EXPECT_TRUE(Convert(cylinder.get(), {4 * 6 + 2, sides, sides + 17}, result));
    EXPECT_TRUE(result.empty());

    // A corner index outside the points makes its sides carry no edge.
    Mesh grid(testsupport::MakeGrid(2, 1));
    // Sides 0 and 3 are the two sides that touch corner a, so with a out of range neither carries
    // an edge.
    grid->GetPolygonW()[0].a = 1000;
    EXPECT_TRUE(Convert(grid.get(), {0, 3}, result));
    EXPECT_TRUE(result.empty());
    // A negative corner is treated like one past the end: of all four sides only 1 and 2, which do
    // not touch a, survive.
    grid->GetPolygonW()[0].a = -3;
    EXPECT_TRUE(Convert(grid.get(), {0, 1, 2, 3}, result));
    EXPECT_EQ(result, testsupport::SidesSharingEdges(*grid, {1, 2}));
}

TEST_F(CommandSdkTest, SelectionChangerRefusals)
{
    Mesh grid(testsupport::MakeGrid(2, 1));
    std::vector<Int32> result;
    // Modes 0 and 5 are refused; the second refusal must also leave result empty.
    EXPECT_FALSE(Convert(grid.get(), {0}, result, 0));
    EXPECT_FALSE(Convert(grid.get(), {0}, result, 5));
    EXPECT_TRUE(result.empty());
    EXPECT_FALSE(Convert(nullptr, {0}, result));

    // An object that is not a polygon object is refused like a null mesh.
    BaseObject* null = BaseObject::Alloc(Onull);
    EXPECT_FALSE(Convert(null, {0}, result));
    BaseObject::Free(null);

    // A failed conversion leaves no result of an earlier one behind.
    SelectionChanger* changer = SelectionChanger::Alloc();
    BaseSelect select;
    select.Select(1);
    // Asserted because the refusal check below only means something once the changer holds a
    // non-empty result.
    ASSERT_TRUE(changer->InitFromSelection(&select, SELECTIONCHANGER_EDGE_SIDES, grid.get()));
    EXPECT_EQ(SelectedIndices(*changer->GetEdgeS()), testsupport::SidesSharingEdges(*grid, {1}));
    // A null selection is refused and must clear the edge selection left by the previous call.
    EXPECT_FALSE(changer->InitFromSelection(nullptr, SELECTIONCHANGER_EDGE_SIDES, grid.get()));
    EXPECT_EQ(changer->GetEdgeS()->GetCount(), 0);
    SelectionChanger::Free(changer);
    // The second Free gets the null pointer left by the first and must do nothing.
    SelectionChanger::Free(changer);
}

TEST_F(CommandSdkTest, OpenWebAddress)
{
    // Captures what GeOpenHTML prints, so both the printed lines and the recorded list can be
    // compared.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(GeOpenHTML("https://a.example/one"));
    // An empty address is refused and neither printed nor recorded, while an address without a
    // scheme is still accepted.
    EXPECT_FALSE(GeOpenHTML(""));
    EXPECT_TRUE(GeOpenHTML("two"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Opening web page: https://a.example/one\n"
                                                      "Opening web page: two\n");
    EXPECT_EQ(GetOpenedWebAddresses(), (std::vector<String>{"https://a.example/one", "two"}));
    // Clearing empties the record, so later tests start with no addresses.
    ClearOpenedWebAddresses();
    EXPECT_TRUE(GetOpenedWebAddresses().empty());
}

TEST_F(CommandSdkTest, DisplayBits)
{
    BaseObject* op = BaseObject::Alloc(Onull);
    EXPECT_FALSE(op->GetNBit(NBIT::OM1_FOLD));
    EXPECT_TRUE(op->ChangeNBit(NBIT::OM1_FOLD, NBITCONTROL::SET));
    EXPECT_TRUE(op->GetNBit(NBIT::OM1_FOLD));
    // A bit that was never set reads as clear.
    EXPECT_FALSE(op->GetNBit(NBIT(13)));

    BaseObject* copy = static_cast<BaseObject*>(op->GetClone(COPYFLAGS::NONE));
    EXPECT_FALSE(copy->GetNBit(NBIT::OM1_FOLD)) << "the managers' state is not copied";
    BaseObject::Free(copy);

    // TOGGLE flips the bit each time and reports success in both directions.
    EXPECT_TRUE(op->ChangeNBit(NBIT::OM1_FOLD, NBITCONTROL::TOGGLE));
    EXPECT_FALSE(op->GetNBit(NBIT::OM1_FOLD));
    EXPECT_TRUE(op->ChangeNBit(NBIT::OM1_FOLD, NBITCONTROL::TOGGLE));
    EXPECT_TRUE(op->ChangeNBit(NBIT::OM1_FOLD, NBITCONTROL::CLEAR));
    EXPECT_FALSE(op->GetNBit(NBIT::OM1_FOLD));

    // These three values are refused by ChangeNBit and read as clear by GetNBit.
    for (const NBIT bit : {NBIT::NONE, NBIT(64), NBIT(-1)})
    {
        EXPECT_FALSE(op->ChangeNBit(bit, NBITCONTROL::SET));
        EXPECT_FALSE(op->GetNBit(bit));
    }
    // An unknown control value is refused and leaves the cleared bit clear.
    EXPECT_FALSE(op->ChangeNBit(NBIT::OM1_FOLD, NBITCONTROL(9)));
    EXPECT_FALSE(op->GetNBit(NBIT::OM1_FOLD));
    BaseObject::Free(op);
}

TEST_F(CommandSdkTest, RotationKeepsPositionAndScale)
{
    BaseObject* op = BaseObject::Alloc(Onull);
    // Offset (1, 2, 3) and axis scales 2, 3, 4, so the length of each axis after rotating shows
    // that the scale was kept.
    op->SetMl(MatrixMove(Vector(1.0, 2.0, 3.0)) * MatrixScale(Vector(2.0, 3.0, 4.0)));
    // By the expected matrix below, the y component is pitch: -90 degrees of pitch turns v3
    // (length 4) to +Y and v2 (length 3) to -Z, while v1 stays (2, 0, 0).
    SetRelRot(op, Vector(0.0, -1.5707963267948966, 0.0));
    const Matrix m = op->GetMl();
    EXPECT_EQ(m.off, Vector(1.0, 2.0, 3.0));
    EXPECT_LT((m.v3 - Vector(0.0, 4.0, 0.0)).GetLength(), 1e-12) << "+Z turns up";
    EXPECT_LT((m.v2 - Vector(0.0, 0.0, -3.0)).GetLength(), 1e-12);
    EXPECT_LT((m.v1 - Vector(2.0, 0.0, 0.0)).GetLength(), 1e-12);

    // Heading, then pitch, then bank.
    const Vector hpb(0.3, -0.4, 1.1);
    SetRelRot(op, hpb);
    // Heading about Y, pitch about X, then bank about Z; scaled by 2 and 4, its axes must match v1
    // and v3.
    const Matrix expected = MatrixRotY(hpb.x) * MatrixRotX(hpb.y) * MatrixRotZ(hpb.z);
    EXPECT_LT((op->GetMl().v1 - expected.v1 * 2.0).GetLength(), 1e-12);
    EXPECT_LT((op->GetMl().v3 - expected.v3 * 4.0).GetLength(), 1e-12);
    // A null object must be accepted without a crash; nothing is checked after it.
    SetRelRot(nullptr, hpb);
    BaseObject::Free(op);
}

TEST_F(CommandSdkTest, FailingNodeAllocations)
{
    // Two cameras fail after one; other types and later cameras are made.
    sdktest::FailNodeAllocations(Ocamera, 2, 1);
    // With one skipped and two failing: camera 0 succeeds, the null is not counted, cameras 2 and
    // 3 fail, and camera 4 succeeds.
    BaseObject* made[5] = {BaseObject::Alloc(Ocamera), BaseObject::Alloc(Onull), BaseObject::Alloc(Ocamera),
                           BaseObject::Alloc(Ocamera), BaseObject::Alloc(Ocamera)};
    EXPECT_NE(made[0], nullptr);
    EXPECT_NE(made[1], nullptr);
    EXPECT_EQ(made[2], nullptr);
    EXPECT_EQ(made[3], nullptr);
    EXPECT_NE(made[4], nullptr);
    // Entries 2 and 3 are null and are passed to Free as well.
    for (BaseObject*& op : made)
        BaseObject::Free(op);

    // Both selection tag types plus a further type id; each arms a single failure that hits the
    // very next allocation of that type.
    for (const Int32 type : {Tpolygonselection, Tedgeselection, 5613})
    {
        SCOPED_TRACE(type);
        sdktest::FailNodeAllocations(type, 1);
        EXPECT_EQ(BaseTag::Alloc(type), nullptr);
        BaseTag* tag = BaseTag::Alloc(type);
        EXPECT_NE(tag, nullptr) << "one failure only";
        BaseTag::Free(tag);
    }
    // SelectionTag::Alloc uses up an armed failure just as BaseTag::Alloc does.
    sdktest::FailNodeAllocations(Tedgeselection, 1);
    EXPECT_EQ(SelectionTag::Alloc(Tedgeselection), nullptr);
    // A count of 0 leaves the next allocation unaffected.
    sdktest::FailNodeAllocations(Tedgeselection, 0);
    SelectionTag* tag = SelectionTag::Alloc(Tedgeselection);
    EXPECT_NE(tag, nullptr);
    BaseTag::Free(tag);
}
