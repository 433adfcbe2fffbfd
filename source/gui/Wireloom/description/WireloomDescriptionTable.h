// The generator's description as data: one row per entry, walked in order by GetDDescription.
//
// A row holds the entry's id, kind, parent group, condition, label and the settings it writes.
// The kind fixes the entry's data type and the settings that every entry of that kind shares
// (the cycle flavours, a separator's interface element); the row lists all the others, in order.
#pragma once

#include "Wireloom/WireloomParameters.h"

#include "sdk/description.h"
#include "sdk/nodes.h"

#include <array>
#include <cstddef>

namespace wireloom
{

// The recipe of an entry: its data type and the container its settings start from.
enum class EntryKind : UChar
{
    GROUP,          // also the tabs
    SEPARATOR,      // also a labelled caption; starts from an empty container
    CYCLE_DROPDOWN, // Int32 cycle shown as a drop-down
    CYCLE_PLAIN,    // Int32 cycle with the host's own element
    CHECK_BOX,
    PUSH_BUTTON,
    BITMAP_BUTTON,
    REAL_SLIDER,
    REAL_FIELD,
    INT32_FIELD,
    LINK,
    INEXCLUDE_LIST,
    FIELD_LIST,
    STATIC_TEXT,
    GRID_FILLER, // empty static text; starts from an empty container
};

// When an entry (or a block of entries) is shown, decided from the generator's stored values.
enum class ShownWhen : UChar
{
    ALWAYS,
    SOURCE_PLAIN_LABEL,   // Source Geo is Children and Mode is not Outline
    SOURCE_OUTLINE_LABEL, // Source Geo is Children and Mode is Outline
    SOURCE_OBJECTS,       // Source Geo is Objects
    POINT_CAP_EXCEEDED,   // the last build exceeded the point cap (flag exactly 1)
    CONNECT_EXPLODED,     // Connect is Exploded
    LENGTH_PERCENTAGE,    // Connect is Exploded and Length is Percentage
    LENGTH_ABSOLUTE,      // Connect is Exploded and Length is Absolute
    LENGTH_NOT_FULL,      // Connect is Exploded and Length is not Full
    FACING_ON,            // Facing Angle is not None
    FACING_CAMERA,        // Facing Angle is Camera
    FACING_NOT_CAMERA,    // Facing Angle is neither None nor Camera
    ANGLE_MIN_MAX,        // Facing Angle is not None and Angle Mode is Min/Max
    ANGLE_RANGE,          // Facing Angle is not None and Angle Mode is Range
    MODE_EDGE,
    MODE_NOT_EDGE,
    MODE_POLYGON,
    MODE_OUTLINE,
    MODE_POLYGON_OR_OUTLINE,
    GROW_DISTANCE, // Mode is Polygon and Absolute is on (exactly 1)
    GROW_PERCENT,  // Mode is Polygon and Absolute is not 1
    RESTRICT_FIELDS,
    RESTRICT_NOT_FIELDS,
    RESTRICT_SELECTION,
    SELECTION_EDGE_ROWS,    // Restrict is Selection and Mode is Edge
    SELECTION_POLYGON_ROWS, // Restrict is Selection and Mode is not Edge
    FIELD_TAB,              // Offset Fields is on (exactly 1) or Restrict is Fields
    SELF_REFERENCE,         // the field self-reference counter is 3 or more
    EDGE_SEGMENTS_RETURN,   // Mode Edge, Connect Edge To Spline and Spline Open & Closed
    NOT_EDGE_SEGMENTS_RETURN,
};

// True when the condition holds for the generator's container (absent values read 0).
Bool IsShown(ShownWhen when, const BaseContainer& data);

enum class SettingType : UChar
{
    INT32,
    FLOAT,
    BOOL,
    ACCEPT,      // an accept container whose only key is the node type in value
    COLLAPSE_ID, // a DescID value (id value, data type dtype) naming a collapse parent
};

// One setting of a row; key 0 ends a row's list.
struct Setting
{
    Int32 key = 0;
    SettingType type = SettingType::INT32;
    Float value = 0.0;
    Int32 dtype = 0;
};

constexpr Setting I32(Int32 key, Int32 value)
{
    return {key, SettingType::INT32, Float(value), 0};
}
constexpr Setting F64(Int32 key, Float value)
{
    return {key, SettingType::FLOAT, value, 0};
}
constexpr Setting B(Int32 key, Bool value)
{
    return {key, SettingType::BOOL, value ? 1.0 : 0.0, 0};
}
constexpr Setting Accept(Int32 nodeType)
{
    return {DESC_ACCEPT, SettingType::ACCEPT, Float(nodeType), 0};
}
constexpr Setting CollapseUnder(Int32 id, Int32 dtype)
{
    return {DESC_PARENT_COLLAPSE, SettingType::COLLAPSE_ID, Float(id), dtype};
}
constexpr Setting Columns(Int32 n)
{
    return I32(DESC_COLUMNS, n);
}
inline constexpr Setting kOpen = I32(DESC_DEFAULT, 1);
inline constexpr Setting kClosed = I32(DESC_DEFAULT, 0);
inline constexpr Setting kScale = B(DESC_SCALEH, true);
inline constexpr Setting kNoScale = B(DESC_SCALEH, false);
inline constexpr Setting kLine = B(DESC_SEPARATORLINE, true);
inline constexpr Setting kGap = B(DESC_SEPARATORLINE, false);
inline constexpr Setting kCollapseParent = I32(DESC_PARENT_COLLAPSE, DESC_PARENT_COLLAPSE_PARENT);
inline constexpr Setting kPushButton = I32(DESC_CUSTOMGUI, CUSTOMGUI_BUTTON);
inline constexpr Setting kCheckBox = I32(DESC_CUSTOMGUI, CUSTOMGUI_BOOL);
inline constexpr Setting kCheckOff = B(DESC_DEFAULT, false);
inline constexpr Setting kSlider = I32(DESC_CUSTOMGUI, CUSTOMGUI_REALSLIDER);
inline constexpr Setting kBitmapButton = I32(DESC_CUSTOMGUI, CUSTOMGUI_BITMAPBUTTON);

// Stored radian values of the angles the description offers.
inline constexpr Float kOneDegree = 0.017453292519943295;
inline constexpr Float kFiveDegrees = 0.08726646259971647;
inline constexpr Float kNinetyDegrees = 1.5707963267948966;
inline constexpr Float kHalfTurn = 3.141592653589793;

constexpr std::size_t kMaxSettings = 10;
using Settings = std::array<Setting, kMaxSettings>;

struct CycleMember
{
    Int32 value;
    const char* label;
};

// A fixed table (a static array) seen as pointer and count.
template <typename T> struct TableView
{
    const T* items = nullptr;
    Int32 count = 0;

    constexpr TableView() = default;
    template <std::size_t N> constexpr TableView(const T (&list)[N]) : items(list), count(Int32(N)) {}
};

// The members of a cycle in display order.
using CycleMembers = TableView<CycleMember>;

struct DescriptionEntry
{
    Int32 id;
    EntryKind kind;
    Int32 parent;
    ShownWhen shownWhen;
    const char* label; // null: no label
    Settings settings;
    CycleMembers members = {};
    Int32 testId = 0; // the id the single-id filter tests; 0: the entry's own id
};

using EntryTable = TableView<DescriptionEntry>;

// Which selection rows a block adds in place of table entries.
enum class SelectionRows : UChar
{
    NONE,
    EDGE,
    POLYGON,
};

// A run of entries built only while its condition holds (and each entry's own condition).
struct DescriptionBlock
{
    EntryTable table;
    SelectionRows rows;
    ShownWhen shownWhen;
};

// The head, the Edge body and the facing block shared with Polygon mode.
EntryTable HeadEntries();
EntryTable EdgeBodyEntries();
EntryTable FacingEntries();
EntryTable EdgeBodyTailEntries();
// The Polygon and Outline body, before and after the facing block.
EntryTable PolygonOutlineEntries();
EntryTable PolygonOutlineTailEntries();
// The footer of the main group and the three tabs.
EntryTable FooterEntries();
EntryTable SelectionTabHeadEntries();
EntryTable SelectionTabPolygonEntries();
EntryTable FieldTabEntries();
EntryTable SplineTabEntries();

// Every block in build order; the last entry of the last block ends the description.
const DescriptionBlock* DescriptionBlocks(Int32* count);

// How a build ended: the node has no container, the host refused an entry (the description
// keeps the entries before it), or every shown entry was handled.
enum class DescriptionBuild : UChar
{
    NO_CONTAINER,
    STOPPED,
    COMPLETE,
};

// Loads the registered description for the node's type, then adds every entry whose block and own
// condition hold, skipping those the description's single requested id does not cover.
DescriptionBuild BuildDescription(GeListNode* node, Description* description);

// The three entries of selection row k (1..10): link, Create and clear.
std::array<DescriptionEntry, 3> SelectionRowEntries(SelectionRows rows, Int32 k, const char* label);

} // namespace wireloom
