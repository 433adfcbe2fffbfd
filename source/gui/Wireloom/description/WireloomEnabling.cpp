// The enabling rules and the parameter hooks: greyed-out parameters, the values of the picture
// buttons, and the Randomize button's new Seed.
#include "Wireloom/Wireloom.h"
#include "Wireloom/messages/WireloomIcons.h"

#include <cmath>

namespace wireloom
{

namespace
{

// One rule: parameter is greyed out when the Int32 value of control is one of values (a bit set
// of small values), or, for an `unless` rule, when it is none of them.
struct EnablingRule
{
    Int32 parameter;
    Int32 control;
    UInt32 values;
    Bool unless;
};

constexpr UInt32 Of(Int32 value)
{
    return 1u << value;
}

// Tested in this order; the first rule that holds greys the parameter out. The spline settings
// test the intermediate points before the Enable switch.
constexpr EnablingRule kEnablingRules[] = {
    {WIRELOOM_SPLINE_CLOSURE, WIRELOOM_CONNECT, Of(CONNECT_EDGE_TO_SPLINE), true},
    {WIRELOOM_OFFSET_FIELDS, WIRELOOM_RESTRICT, Of(RESTRICT_FIELDS), false},
    {WIRELOOM_VISIBILITY_INVERT, WIRELOOM_VISIBLE_ONLY, Of(0), false},
    {WIRELOOM_VISIBILITY_SAMPLE, WIRELOOM_VISIBLE_ONLY, Of(0), false},
    {WIRELOOM_GROW_ABSOLUTE, WIRELOOM_TRACE_OUTLINE, Of(1), false},
    {WIRELOOM_GROW_PERCENT, WIRELOOM_TRACE_OUTLINE, Of(1), false},
    {WIRELOOM_GROW_DISTANCE, WIRELOOM_TRACE_OUTLINE, Of(1), false},
    {WIRELOOM_LENGTH_PERCENT, WIRELOOM_LENGTH_MODE, Of(LENGTH_PERCENTAGE), true},
    {WIRELOOM_LENGTH_ABSOLUTE, WIRELOOM_LENGTH_MODE, Of(LENGTH_ABSOLUTE), true},
    {WIRELOOM_TAG_TO_SEGMENTS, WIRELOOM_SEGMENTS, Of(SEGMENTS_SINGLE), false},
    {WIRELOOM_SEED, WIRELOOM_SEGMENTS, Of(SEGMENTS_SINGLE), false},
    {WIRELOOM_RANDOMIZE_SEED, WIRELOOM_SEGMENTS, Of(SEGMENTS_SINGLE), false},
    {WIRELOOM_COLORIZE, WIRELOOM_SEGMENTS, Of(SEGMENTS_SINGLE), false},
    {WIRELOOM_SPLINE_NUMBER, WIRELOOM_INTERMEDIATE_POINTS,
     Of(INTERMEDIATE_NONE) | Of(INTERMEDIATE_ADAPTIVE) | Of(INTERMEDIATE_SUBDIVIDED), false},
    {WIRELOOM_SPLINE_NUMBER, WIRELOOM_SPLINE_SETTINGS_ENABLE, Of(0), false},
    {WIRELOOM_SPLINE_ANGLE, WIRELOOM_INTERMEDIATE_POINTS,
     Of(INTERMEDIATE_NONE) | Of(INTERMEDIATE_NATURAL) | Of(INTERMEDIATE_UNIFORM), false},
    {WIRELOOM_SPLINE_ANGLE, WIRELOOM_SPLINE_SETTINGS_ENABLE, Of(0), false},
    {WIRELOOM_SPLINE_MAX_LENGTH, WIRELOOM_INTERMEDIATE_POINTS,
     Of(INTERMEDIATE_NONE) | Of(INTERMEDIATE_NATURAL) | Of(INTERMEDIATE_UNIFORM) | Of(INTERMEDIATE_ADAPTIVE),
     false},
    {WIRELOOM_SPLINE_MAX_LENGTH, WIRELOOM_SPLINE_SETTINGS_ENABLE, Of(0), false},
    {WIRELOOM_SPLINE_TYPE, WIRELOOM_SPLINE_SETTINGS_ENABLE, Of(0), false},
    {WIRELOOM_INTERMEDIATE_POINTS, WIRELOOM_SPLINE_SETTINGS_ENABLE, Of(0), false},
};

Bool IsOneOf(Int32 value, UInt32 values)
{
    return value >= 0 && value < 32 && ((values >> value) & 1u) != 0;
}

// The low 32 bits of the integer part of v as a signed seed; 0 for a value that is not finite.
// Worked in floating point so that no sum, however large, overflows an integer.
Int32 LowSeedBits(Float v)
{
    constexpr Float TWO_POW_32 = 4294967296.0;
    const Float whole = std::trunc(v);
    if (!std::isfinite(whole))
        return 0;
    Float low = std::fmod(whole, TWO_POW_32);
    if (low < 0.0)
        low += TWO_POW_32;
    const auto bits = UInt32(low);
    return bits <= 0x7fffffffu ? Int32(bits) : Int32(Int64(bits) - Int64(4294967296LL));
}

// A new colour Seed in 0..99999 drawn from the current one and the host's running timer.
Int32 DrawSeed(Int32 seed, Float timer)
{
    Random random;
    random.Init(LowSeedBits(Float(seed) + timer));
    return Int32(random.Get01() * 100000.0);
}

} // namespace

Bool PolygonOutlinePolyQyClass::GetDEnabling(GeListNode* node, const DescID& id, const GeData& t_data,
                                             DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc)
{
    auto* list = dynamic_cast<BaseList2D*>(node);
    const BaseContainer* data = list ? list->GetDataInstance() : nullptr;
    if (!data)
        return ObjectData::GetDEnabling(node, id, t_data, flags, itemdesc);
    const Int32 parameter = id[0].id;
    for (const EnablingRule& rule : kEnablingRules)
        if (rule.parameter == parameter && IsOneOf(data->GetInt32(rule.control), rule.values) != rule.unless)
            return false;
    return true;
}

Bool PolygonOutlinePolyQyClass::GetDParameter(GeListNode* node, const DescID& id, GeData& t_data,
                                              DESCFLAGS_GET& flags)
{
    if (!FindPictureButton(id[0].id))
        return true;
    // The button's value names it; its picture comes through the bitmap message.
    GeData value;
    value.SetCustomDataType(CUSTOMDATATYPE_BITMAPBUTTON,
                            BitmapButtonStruct(dynamic_cast<BaseList2D*>(node), id, 0));
    t_data = value;
    flags = flags | DESCFLAGS_GET::PARAM_GET;
    return true;
}

Bool PolygonOutlinePolyQyClass::SetDParameter(GeListNode* node, const DescID& id, const GeData&,
                                              DESCFLAGS_SET&)
{
    // The host stores every value itself; only the Randomize button acts here, as one undo step.
    auto* list = dynamic_cast<BaseList2D*>(node);
    BaseContainer* data = list ? list->GetDataInstance() : nullptr;
    BaseDocument* doc = list ? list->GetDocument() : nullptr;
    if (!data || !doc || id[0].id != WIRELOOM_RANDOMIZE_SEED)
        return true;
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, list);
    data->SetInt32(WIRELOOM_SEED, DrawSeed(data->GetInt32(WIRELOOM_SEED), GeGetMilliSeconds()));
    doc->EndUndo();
    return true;
}

} // namespace wireloom
