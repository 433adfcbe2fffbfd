// Description: the list of entries (parameters, groups, separators, buttons) that a node shows in
// the host's attribute panel, built by the node's GetDDescription on every request.
//
// An entry is one SetParameter call: its DescID (one level: id, data type, creator), a settings
// container keyed by the DESC_ ids below, and the DescID of the group that holds it.
#pragma once

#include "sdk/container.h"
#include "sdk/descid.h"
#include "sdk/gedata.h"

#include <vector>

// Data types of description entries (the data type of the entry's DescID level).
constexpr Int32 DTYPE_GROUP = 1;
constexpr Int32 DTYPE_BUTTON = 8; // push button and bitmap button
constexpr Int32 DTYPE_SEPARATOR = 11;
constexpr Int32 DTYPE_STATICTEXT = 12;
constexpr Int32 DTYPE_LONG = 15;
constexpr Int32 DTYPE_REAL = 19;
constexpr Int32 DTYPE_VECTOR = 23;
constexpr Int32 DTYPE_MATRIX = 25;
constexpr Int32 DTYPE_STRING = 130;
constexpr Int32 DTYPE_BASELISTLINK = 133;
constexpr Int32 DTYPE_BOOL = 400006001;

// The name parameter every named node's description starts with.
constexpr Int32 ID_BASELIST_NAME = 900;

// Custom data type of a DescID held in a GeData (the collapse parent of DESC_PARENT_COLLAPSE).
constexpr Int32 CUSTOMDATATYPE_DESCID = 1000486;

// Keys of an entry's settings container.
enum : Int32
{
    DESC_NAME = 1,           // String: the label; an entry without it shows no label
    DESC_SHORT_NAME = 2,     // String: a shorter label for narrow panels
    DESC_MIN = 5,            // Int32 or Float: the smallest value that can be entered
    DESC_MAX = 6,            // Int32 or Float: the largest value that can be entered
    DESC_STEP = 9,           // Int32 or Float: step of the arrows and of dragging
    DESC_ANIMATE = 10,       // Int32 DESC_ANIMATE_OFF or DESC_ANIMATE_ON
    DESC_UNIT = 12,          // Int32 DESC_UNIT_ code: how a stored number is shown
    DESC_CYCLE = 14,         // container: one String per cycle member, keyed by its value, in display order
    DESC_HIDE = 15,          // Bool: the entry (and a group's content) is not shown
    DESC_DEFAULT = 16,       // Int32, Float or Bool: default value; on groups 1 = open, 0 = closed at first
    DESC_ACCEPT = 17,        // container: its keys are the node types a link or list accepts
    DESC_SEPARATORLINE = 18, // Bool: a separator drawn as a line (true) or as a gap (false)
    DESC_CUSTOMGUI = 21,     // Int32 CUSTOMGUI_ id: the interface element; absent: chosen by data type
    DESC_COLUMNS = 22,       // Int32: number of columns of a group
    DESC_GUIOPEN = 25,       // Bool: a collapse parent starts unfolded
    DESC_MINSLIDER = 27,     // Int32 or Float: slider minimum
    DESC_MAXSLIDER = 28,     // Int32 or Float: slider maximum
    DESC_SCALEH = 30,        // Bool: the entry fills the width of the panel
    // -1 (DESC_PARENT_COLLAPSE_PARENT) marks a collapse parent; an Int32 id or a DescID value
    // (CUSTOMDATATYPE_DESCID) names the collapse parent under which this entry folds.
    DESC_PARENT_COLLAPSE = 38,
    DESC_FORBID_INLINE_FOLDING = 39, // Bool; the stand-in panel does not interpret it
    DESC_FORBID_SCALING = 40,        // Bool; the stand-in panel does not interpret it
};

constexpr Int32 DESC_ANIMATE_OFF = 0;
constexpr Int32 DESC_ANIMATE_ON = 1;
constexpr Int32 DESC_PARENT_COLLAPSE_PARENT = -1;

// Unit codes of DESC_UNIT.
constexpr Int32 DESC_UNIT_DEGREE = 1717856114;  // 'fdgr': radians shown in degrees
constexpr Int32 DESC_UNIT_METER = 1718445428;   // 'fmet': a distance in scene units
constexpr Int32 DESC_UNIT_PERCENT = 1718641524; // 'fpct': a fraction shown times 100
constexpr Int32 DESC_UNIT_LONG = 1718382183;    // 'flng': a plain integer

// Interface elements of DESC_CUSTOMGUI.
constexpr Int32 CUSTOMGUI_BUTTON = 8;
constexpr Int32 CUSTOMGUI_SEPARATOR = 11;
constexpr Int32 CUSTOMGUI_STATICTEXT = 12;
constexpr Int32 CUSTOMGUI_LONG = 15;
constexpr Int32 CUSTOMGUI_REAL = 19;
constexpr Int32 CUSTOMGUI_BOOL = 400006001;
constexpr Int32 CUSTOMGUI_BITMAPBUTTON = 1000479;
constexpr Int32 CUSTOMGUI_REALSLIDER = 1000489;
constexpr Int32 CUSTOMGUI_LINKBOX = 1009415;
constexpr Int32 CUSTOMGUI_CYCLE = 200000281; // drop-down cycle

// Bitmap-button setting ('butt'): Bool, the picture behaves as a push button.
constexpr Int32 BITMAPBUTTON_BUTTON = 1651864692;

// In/exclude list settings.
enum : Int32
{
    IN_EXCLUDE_FLAG_NUM_FLAGS = 2000,          // Int32: flag columns per list entry
    IN_EXCLUDE_FLAG_IMAGE_01_ON = 2001,        // Int32: icon id of the first column when on
    IN_EXCLUDE_FLAG_IMAGE_01_OFF = 2002,       // Int32: icon id of the first column when off
    IN_EXCLUDE_FLAG_IMAGE_02_ON = 2003,        // Int32: icon id of the second column when on
    IN_EXCLUDE_FLAG_IMAGE_02_OFF = 2004,       // Int32: icon id of the second column when off
    IN_EXCLUDE_FLAG_INIT_STATE = 2065,         // Int32: flag bits of a new list entry
    IN_EXCLUDE_FLAG_SEND_SELCHANGE_MSG = 2066, // Bool: the node hears of flag changes
    IN_EXCLUDE_FLAG_BIG_MODE_SIZE = 2068,      // Int32: height of the list in pixels
};

// Field list settings (Bool); the stand-in panel does not interpret them.
constexpr Int32 DESC_FIELDLIST_NOCOLOR = 440000316;
constexpr Int32 DESC_FIELDLIST_NODIRECTION = 440000317;
constexpr Int32 DESC_FIELDLIST_NOROTATION = 440000336;

// A DescID held in a GeData as custom data (type CUSTOMDATATYPE_DESCID).
class SDK_API DescIDData final : public CustomDataType
{
public:
    DescIDData() = default;
    explicit DescIDData(const DescID& id) : value(id) {}
    Int32 GetDataTypeId() const override { return CUSTOMDATATYPE_DESCID; }
    std::unique_ptr<CustomDataType> Clone() const override;
    Bool IsEqual(const CustomDataType& other) const override;

    DescID value;
};

// True when every level of id equals the level at the same depth of whole (levels compare by id),
// that is when id is whole or leads it. An empty id is part of nothing.
SDK_API Bool DescIDIsPartOf(const DescID& id, const DescID& whole);

// The settings a description entry of this data type starts from: DESC_ANIMATE = DESC_ANIMATE_ON
// for the types that hold a value (Int32, Float, Bool, link, in/exclude list, field list); an
// empty container for groups, buttons, separators, static texts and unknown types. No type sets
// DESC_CUSTOMGUI: without it the panel shows an entry by its data type (an Int32 with a
// DESC_CYCLE as a cycle).
SDK_API BaseContainer GetCustomDataTypeDefault(Int32 type);

class SDK_API Description
{
public:
    // One SetParameter call, as recorded.
    struct Entry
    {
        DescID id;
        BaseContainer settings;
        DescID parent;
    };

    // Loads the description registered for the node type into this one: true when the type is a
    // registered plug-in (its description name is kept, see GetLoadedName); the stand-in holds no
    // description resources, so no entries are added. False for an unknown type or without the
    // description library.
    Bool LoadDescription(Int32 type);
    String GetLoadedName() const { return _loadedName; }

    // The one id the host asks about, or null when it wants the whole description (always null
    // without the description library).
    const DescID* GetSingleDescID() const;
    // Host side: ask for one id only, or (null) for the whole description.
    void SetSingleDescID(const DescID* id);

    // Records one entry after the ones before. False (nothing recorded) for an id without levels,
    // without the description library, or when the host's entry limit is reached (sdk/testing.h).
    Bool SetParameter(const DescID& id, const BaseContainer& settings, const DescID& parent);

    // Entries in the order they were set.
    Int32 GetCount() const { return Int32(_entries.size()); }
    const Entry* GetEntry(Int32 i) const
    {
        return (i >= 0 && i < GetCount()) ? &_entries[std::size_t(i)] : nullptr;
    }
    // The last entry whose first level has this id, or null.
    const Entry* FindEntry(Int32 id) const;

    // Forgets the entries, the loaded name and the single id.
    void Clear();

    // A new empty description owned by the caller; null when memory runs out.
    static Description* Alloc();
    // Frees the description and sets it to null; null is ignored.
    static void Free(Description*& description);

    // Browsing the entries in order: BrowseInit gives a cursor (null when memory runs out), each
    // GetNext the next entry's settings, id and parent group (false after the last, or for a null
    // cursor), BrowseFree releases the cursor and sets it to null. Entries set while browsing are
    // reached too.
    void* BrowseInit() const;
    Bool GetNext(void* handle, const BaseContainer** settings, DescID& id, DescID& groupid) const;
    static void BrowseFree(void*& handle);

private:
    std::vector<Entry> _entries;
    String _loadedName;
    DescID _singleId;
    Bool _hasSingleId = false;
};
