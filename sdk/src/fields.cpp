/*
 * Samples a weight at a position from the field layers of a node's field list. Each C4D_Falloff
 * owns one FalloffState. GetFieldSamplerDirty builds a signature of the list and its linked
 * objects and raises a revision number whenever that signature changes. PrepareFieldSampling turns
 * each taking-part layer into a PreparedField with its parameters and inverse matrix, and must
 * succeed before SampleFieldAt, which blends the layers in list order. When
 * g_fieldLibraryAvailable is false, every entry point returns null, false or 0.
 */
#include "sdk/fields.h"
#include "object_internal.h"
#include "sdk/customdata.h"
#include "sdk/document.h"
#include "sdk/primitives.h"
#include "sdk/testing.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Switched only through sdktest::SetFieldLibraryAvailable.
Bool g_fieldLibraryAvailable = true;

// One field layer as prepared: the field's type, its parameters and the inverse of its global
// matrix.
struct PreparedField
{
    Int32 type = 0;
    Matrix toLocal;
    Float value = 0.0;
    Float size = 0.0;
    // Evaluate reads x for 0, y for 1 and z for any other value.
    Int32 axis = 2;
    Float strength = 1.0;
};

// Signatures compare floats by their bits: 0.0 and -0.0 then differ, and a NaN matches itself.
UInt64 Bits(Float v)
{
    UInt64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

Bool IsFieldType(Int32 type)
{
    return type == Fconstant || type == Flinear || type == Fspherical;
}

// Null for null data.
const FieldList* ListOf(const BaseContainer* data)
{
    return data ? static_cast<const FieldList*>(
                      data->GetCustomDataType(FIELDSAMPLER_LIST_ID, CUSTOMDATATYPE_FIELDLIST))
                : nullptr;
}

// The field object of a layer that takes part: an enabled layer linking an enabled field object.
BaseObject* LayerField(const FieldLayer& layer, const BaseDocument* doc)
{
    if (!layer.enabled)
        return nullptr;
    // Only enabled constant, linear and spherical field objects count.
    auto* op = dynamic_cast<BaseObject*>(layer.field.GetLink(doc));
    return (op && IsFieldType(op->GetType()) && IsObjectEnabled(op)) ? op : nullptr;
}

// Linear: the coordinate along the axis over size, plus 0.5, clamped; size 200 and z 50 gives
// 0.75, z 150 gives 1. Spherical and any other type: 1 minus distance over size; radius 100 at
// distance 25 gives 0.75. A size of zero or less gives 0.
Float Evaluate(const PreparedField& field, const Vector& global)
{
    const Vector local = field.toLocal * global;
    switch (field.type)
    {
    case Fconstant:
        return field.value;
    case Flinear:
    {
        if (field.size <= 0.0)
            return 0.0;
        const Float along = field.axis == 0 ? local.x : (field.axis == 1 ? local.y : local.z);
        return std::clamp(along / field.size + 0.5, 0.0, 1.0);
    }
    default:
        return field.size > 0.0 ? std::clamp(1.0 - local.GetLength() / field.size, 0.0, 1.0) : 0.0;
    }
}

} // namespace

struct FalloffState
{
    std::vector<PreparedField> fields;
    Matrix transform;
    Bool prepared = false;
    // What GetFieldSamplerDirty saw last, and its revision number.
    std::vector<UInt64> signature;
    // Starts at 0; the first call with a list makes it 1, and a sampler that never sees a list
    // stays at 0.
    Int32 revision = 0;
};

C4D_Falloff::C4D_Falloff() = default;
C4D_Falloff::~C4D_Falloff() = default;

C4D_Falloff* C4D_Falloff::Alloc()
{
    if (!g_fieldLibraryAvailable)
        return nullptr;
    // If either allocation fails, nothing is leaked and null is returned.
    auto* sampler = new (std::nothrow) C4D_Falloff();
    if (!sampler)
        return nullptr;
    sampler->_state.reset(new (std::nothrow) FalloffState());
    if (!sampler->_state)
    {
        delete sampler;
        return nullptr;
    }
    return sampler;
}

void C4D_Falloff::Free(C4D_Falloff*& sampler)
{
    delete sampler;
    // The caller's pointer is cleared; a null sampler is accepted.
    sampler = nullptr;
}

Bool InitFieldSampler(C4D_Falloff* sampler, const BaseContainer* data, BaseDocument*, BaseList2D*)
{
    if (!g_fieldLibraryAvailable || !sampler || !data)
        return false;
    // Only marks the sampler; data is checked for null but not read.
    sampler->_initialised = true;
    return true;
}

// The signature is the layer count, then per layer the link, enabled flag, strength bits and type,
// and for a linked object its data dirty count, enabled state and the twelve matrix values. Any
// change raises the revision, so callers compare the numbers returned.
Int32 GetFieldSamplerDirty(C4D_Falloff* sampler, BaseDocument* doc, const BaseContainer* data)
{
    if (!g_fieldLibraryAvailable || !sampler)
        return 0;
    std::vector<UInt64> signature;
    if (const FieldList* list = ListOf(data))
    {
        signature.push_back(UInt64(list->GetCount()));
        for (Int32 i = 0; i < list->GetCount(); ++i)
        {
            const FieldLayer* layer = list->GetLayer(i);
            BaseList2D* linked = layer->field.GetLink(doc);
            signature.insert(signature.end(),
                             {UInt64(reinterpret_cast<std::uintptr_t>(linked)), UInt64(layer->enabled),
                              Bits(layer->strength), UInt64(UInt32(layer->type))});
            auto* op = dynamic_cast<BaseObject*>(linked);
            if (!op)
                continue;
            const Matrix mg = op->GetMg();
            signature.insert(signature.end(),
                             {UInt64(UInt32(op->GetDirty(DIRTYFLAGS::DATA))), UInt64(IsObjectEnabled(op)),
                              Bits(mg.off.x), Bits(mg.off.y), Bits(mg.off.z), Bits(mg.v1.x), Bits(mg.v1.y),
                              Bits(mg.v1.z), Bits(mg.v2.x), Bits(mg.v2.y), Bits(mg.v2.z), Bits(mg.v3.x),
                              Bits(mg.v3.y), Bits(mg.v3.z)});
        }
    }
    FalloffState& state = *sampler->_state;
    if (signature != state.signature)
    {
        state.signature = std::move(signature);
        ++state.revision;
    }
    return state.revision;
}

// The previous preparation is cleared first, so after a failure SampleFieldAt returns false.
Bool PrepareFieldSampling(C4D_Falloff* sampler, BaseDocument* doc, BaseList2D* node, const FieldInput& input,
                          Int32)
{
    if (!g_fieldLibraryAvailable || !sampler || !node)
        return false;
    FalloffState& state = *sampler->_state;
    state.fields.clear();
    state.prepared = false;
    const FieldList* list = ListOf(node->GetDataInstance());
    if (!list)
        return false;

    // A field that reads the node's own output makes the host evaluate the node first.
    for (Int32 i = 0; i < list->GetCount(); ++i)
    {
        BaseObject* field = LayerField(*list->GetLayer(i), doc);
        if (field && field->GetDataInstance()->GetLink(FIELD_OUTPUT_SOURCE, doc) == node)
        {
            // Only the first such field triggers it; ReenterGenerator ignores non-generators and a
            // re-entry already under way.
            ReenterGenerator(dynamic_cast<BaseObject*>(node), doc);
            // The re-entry may have changed the list's container; read it again.
            list = ListOf(node->GetDataInstance());
            break;
        }
    }
    if (!list)
        return false;

    for (Int32 i = 0; i < list->GetCount(); ++i)
    {
        const FieldLayer* layer = list->GetLayer(i);
        BaseObject* field = LayerField(*layer, doc);
        if (!field)
            continue;
        const BaseContainer* bc = field->GetDataInstance();
        PreparedField prepared;
        prepared.type = field->GetType();
        // The inverse lets Evaluate work in the field's local space.
        prepared.toLocal = ~field->GetMg();
        prepared.strength = layer->strength;
        // All parameters are read whatever the type; size comes from the length for linear fields
        // and from the radius otherwise.
        prepared.value = bc->GetFloat(CONSTANTFIELD_VALUE);
        prepared.axis = bc->GetInt32(LINEARFIELD_AXIS);
        prepared.size = bc->GetFloat(prepared.type == Flinear ? LINEARFIELD_LENGTH : SPHERICALFIELD_RADIUS);
        state.fields.push_back(prepared);
    }
    state.transform = input.transform;
    state.prepared = true;
    return true;
}

// Each layer moves the value toward its own result by its strength: 0.8 at strength 1 gives 0.8,
// then 0.2 at strength 0.5 gives 0.5. With no layers the weight is 0. Only the final value is
// clamped.
Bool SampleFieldAt(C4D_Falloff* sampler, const Vector& position, Float* weight, Bool, Float, void*, Int32)
{
    if (!g_fieldLibraryAvailable || !sampler || !weight || !sampler->_state->prepared)
        return false;
    const FalloffState& state = *sampler->_state;
    const Vector global = state.transform * position;
    Float value = 0.0;
    for (const PreparedField& field : state.fields)
        value += (Evaluate(field, global) - value) * field.strength;
    *weight = std::clamp(value, 0.0, 1.0);
    return true;
}

namespace sdktest
{

void SetFieldLibraryAvailable(Bool available)
{
    g_fieldLibraryAvailable = available;
}

} // namespace sdktest
