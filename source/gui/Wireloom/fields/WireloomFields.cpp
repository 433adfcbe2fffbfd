// Field sampling, the self-reference guard and the tag helpers.
#include "Wireloom/Wireloom.h"
#include "Wireloom/WireloomArithmetic.h"

#include <cmath>
#include <utility>

namespace wireloom
{

namespace
{

// Dirty classes summed per field object: matrix, data and cache.
constexpr DIRTYFLAGS FIELD_DIRTY_MASK = DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE;

// The field list held in node's parameter id, copied into value; null when the read fails or the
// parameter holds no field list.
const FieldList* ReadFieldList(GeListNode* node, Int32 id, GeData& value)
{
    if (!node || !node->GetParameter(DescID(id), value, DESCFLAGS_GET::NONE))
        return nullptr;
    return static_cast<const FieldList*>(value.GetCustomDataType(CUSTOMDATATYPE_FIELDLIST));
}

// Appends, per object, a list of 1.0 weights of its point count. The entries are made in one
// growth, so entry k belongs to object k even when memory runs short; a list that cannot grow
// stays empty, which the extraction reads as missing weights.
void AppendUniformWeights(const ObjectPointLists& points, WeightLists& weights)
{
    const Int base = weights.GetCount();
    if (!weights.Resize(base + points.GetCount()))
        return;
    for (Int k = 0; k < points.GetCount(); ++k)
    {
        WeightList& list = weights[base + k];
        if (!list.Resize(points[k].GetCount()))
            continue;
        for (Float& weight : list)
            weight = 1.0;
    }
}

} // namespace

BaseArray<BaseTag*> PolygonOutlinePolyQyClass::TagsOfObject(const BaseArray<BaseTag*>& tags,
                                                            BaseObject* object)
{
    BaseArray<BaseTag*> result;
    const Int32 count = Int32(tags.GetCount());
    for (Int32 i = 0; i < count; ++i)
        if (GetTagOwner(tags[i]) == object)
            result.Append(tags[i]);
    return result;
}

BaseArray<BaseObject*> PolygonOutlinePolyQyClass::ObjectsOwningTag(const BaseArray<BaseObject*>& objects,
                                                                   BaseTag* tag)
{
    BaseArray<BaseObject*> result;
    BaseObject* owner = GetTagOwner(tag);
    const Int32 count = Int32(objects.GetCount());
    for (Int32 i = 0; i < count; ++i)
        if (objects[i] == owner)
            result.Append(objects[i]);
    return result;
}

void PolygonOutlinePolyQyClass::SumFieldListDirty(Int32 id, Int32& dirtySum, Int32& layerKind,
                                                  GeListNode* node, BaseDocument* doc)
{
    GeData value;
    const FieldList* list = ReadFieldList(node, id, value);
    if (!list)
        return;
    const Int32 count = list->GetCount();
    for (Int32 i = 0; i < count; ++i)
    {
        const FieldLayer* layer = list->GetLayer(i);
        if (!layer)
            break;
        BaseList2D* linked = layer->field.GetLink(doc);
        if (linked && layer->type == FLfield)
        {
            // A linked node may group layers of its own; one level of them counts as well.
            GeData nestedValue;
            if (const FieldList* nested = ReadFieldList(linked, FIELDLAYER_NESTED_LIST, nestedValue))
            {
                const Int32 nestedCount = nested->GetCount();
                for (Int32 j = 0; j < nestedCount; ++j)
                {
                    const FieldLayer* inner = nested->GetLayer(j);
                    if (!inner)
                        break;
                    if (BaseList2D* object = inner->field.GetLink(doc))
                        dirtySum = WrapAdd(dirtySum, GetDirtyCount(object, FIELD_DIRTY_MASK));
                }
            }
        }
        if (linked)
            dirtySum = WrapAdd(dirtySum, GetDirtyCount(linked, FIELD_DIRTY_MASK));
        if (layer->type == FLfolder || layer->type == FLpointLayer)
            layerKind = 1;
    }
}

void PolygonOutlinePolyQyClass::CompareSwapOnAxis(Int32 type, Int32 secondary, Vector& a, Vector& b)
{
    Float first;
    Float second;
    switch (type)
    {
    case 0:
    case 1:
        first = a.x;
        second = b.x;
        break;
    case 2:
    case 3:
        first = a.y;
        second = b.y;
        break;
    case 4:
    case 5:
        first = a.z;
        second = b.z;
        break;
    default:
        return;
    }
    // Even types order descending, odd types ascending; NaN fails every comparison.
    const Bool swap = (type % 2 == 0) ? second > first : first > second;
    if (swap)
        std::swap(a, b);
    else if (first == second && secondary != -1)
        CompareSwapOnAxis(secondary, -1, a, b);
}

Float PolygonOutlinePolyQyClass::MapRange(Float value, Float inMin, Float inMax, Float outMin, Float outMax,
                                          const SplineData* curve, Bool repeat, Bool lowClamp, Bool highClamp)
{
    const Float inRange = inMax - inMin;
    if (inRange == 0.0)
        return outMin;
    const Float outRange = outMax - outMin;
    if (outRange == 0.0)
        return outMax;

    Float t = (value - inMin) / inRange;
    Float carry = 0.0;
    if (t < 0.0 && lowClamp)
        t = 0.0;
    if (t > 1.0)
    {
        if (curve)
            t = curve->GetPoint(1.0).y;
        if (highClamp)
            t = 1.0;
        else
        {
            const Float fraction = std::fmod(t, 1.0);
            carry = t - fraction;
            t = fraction;
        }
    }
    if (curve && (carry == 0.0 || repeat))
    {
        t = curve->GetPoint(t).y;
        if (repeat)
            carry = 0.0;
    }
    else
        carry = repeat ? 0.0 : carry * outRange;

    Float result = outRange * t + outMin + carry;
    if (!curve)
    {
        if (lowClamp && result < outMin)
            result = outMin;
        if (highClamp && result > outMax)
            result = outMax;
    }
    return result;
}

void PolygonOutlinePolyQyClass::SampleFieldWeights(BaseContainer* data, BaseObject* op,
                                                   const ObjectPointLists& points, WeightLists& weights)
{
    BaseDocument* doc = op ? op->GetDocument() : nullptr;
    if (!doc || !data)
        return;

    GeData value;
    const FieldList* list = ReadFieldList(op, WIRELOOM_FIELDS, value);
    if (!list || list->GetCount() == 0)
    {
        data->SetInt32(WIRELOOM_SELF_REFERENCE_COUNT, 0);
        AppendUniformWeights(points, weights);
        return;
    }

    // The guard: a call nested in the preparation below finds the counter at 1, takes uniform
    // weights and leaves it at 3, which the outer call then raises to 4.
    const Int32 entry = data->GetInt32(WIRELOOM_SELF_REFERENCE_COUNT);
    data->SetInt32(WIRELOOM_SELF_REFERENCE_COUNT, entry == 1 ? 2 : 1);
    if (data->GetInt32(WIRELOOM_SELF_REFERENCE_COUNT) != 1)
    {
        data->SetInt32(WIRELOOM_SELF_REFERENCE_COUNT,
                       WrapAdd(data->GetInt32(WIRELOOM_SELF_REFERENCE_COUNT), 1));
        AppendUniformWeights(points, weights);
        return;
    }

    // Every point of every object in one flat input, so the field service is prepared once.
    Int total = 0;
    for (const BaseArray<Vector>& object : points)
        total += object.GetCount();
    BaseArray<Vector> positions;
    BaseArray<Vector> zeros;
    if (!positions.EnsureCapacity(total) || !zeros.Resize(total))
    {
        data->SetInt32(WIRELOOM_SELF_REFERENCE_COUNT,
                       WrapAdd(data->GetInt32(WIRELOOM_SELF_REFERENCE_COUNT), 1));
        AppendUniformWeights(points, weights);
        return;
    }
    for (const BaseArray<Vector>& object : points)
        for (const Vector& p : object)
            positions.Append(p);

    const FieldInput input(positions.GetFirst(), zeros.GetFirst(), zeros.GetFirst(), total, Matrix());
    PrepareFieldSampling(fieldSampler, doc, op, input, 0);
    data->SetInt32(WIRELOOM_SELF_REFERENCE_COUNT, WrapAdd(data->GetInt32(WIRELOOM_SELF_REFERENCE_COUNT), 1));

    // One entry per object, made in one growth so that entry k always belongs to object k.
    const Int base = weights.GetCount();
    if (!weights.Resize(base + points.GetCount()))
        return;
    Float weight = 0.0;
    Int index = 0;
    for (Int k = 0; k < points.GetCount(); ++k)
    {
        const Int count = points[k].GetCount();
        WeightList& target = weights[base + k];
        const Bool kept = target.Resize(count);
        for (Int j = 0; j < count; ++j, ++index)
        {
            SampleFieldAt(fieldSampler, positions[index], &weight, true, 0.0, nullptr, Int32(index));
            if (kept)
                target[j] = weight;
        }
    }
}

} // namespace wireloom
