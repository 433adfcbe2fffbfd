// The field library: sampling of field lists. When the library is missing, Alloc gives null and
// every call does nothing and returns false/0.
//
// A sampler reads the field list stored under FIELDSAMPLER_LIST_ID of a node's container. Each
// enabled layer whose linked object is an enabled field object (Fconstant, Flinear, Fspherical,
// see primitives.h) contributes in list order: value = value + (field - value) * strength,
// starting from 0, the result clamped to 0..1. Fields are evaluated in global space through the
// field object's global matrix at the time of preparation.
#pragma once

#include "sdk/container.h"

#include <memory>

class BaseDocument;
class BaseList2D;

// Where a sampler finds the field list in a node's container.
constexpr Int32 FIELDSAMPLER_LIST_ID = 440000245;

// The positions to sample: count positions (with directions and UVWs, which the stand-in's fields
// do not use) and a transform applied to each position before sampling. The arrays are not owned.
struct FieldInput
{
    const Vector* position = nullptr;
    const Vector* direction = nullptr;
    const Vector* uvw = nullptr;
    Int count = 0;
    Matrix transform;

    FieldInput() = default;
    FieldInput(const Vector* pos, const Vector* dir, const Vector* uv, Int n, const Matrix& m)
        : position(pos), direction(dir), uvw(uv), count(n), transform(m)
    {
    }
};

struct FalloffState;

class SDK_API C4D_Falloff
{
public:
    // A new sampler; null when the field library is missing or memory runs out.
    static C4D_Falloff* Alloc();
    // Frees the sampler and sets the pointer to null; null is ignored.
    static void Free(C4D_Falloff*& sampler);
    ~C4D_Falloff();

    Bool IsInitialised() const { return _initialised; }

private:
    friend Bool InitFieldSampler(C4D_Falloff*, const BaseContainer*, BaseDocument*, BaseList2D*);
    friend Int32 GetFieldSamplerDirty(C4D_Falloff*, BaseDocument*, const BaseContainer*);
    friend Bool PrepareFieldSampling(C4D_Falloff*, BaseDocument*, BaseList2D*, const FieldInput&, Int32);
    friend Bool SampleFieldAt(C4D_Falloff*, const Vector&, Float*, Bool, Float, void*, Int32);
    C4D_Falloff();
    Bool _initialised = false;
    std::unique_ptr<FalloffState> _state;
};

// Prepares sampler for the node whose container holds the field list; false for a null sampler,
// a null container or a missing library.
SDK_API Bool InitFieldSampler(C4D_Falloff* sampler, const BaseContainer* data, BaseDocument* doc,
                              BaseList2D* node);

// A revision number of the field list in data (looked up with doc): it starts at 0 and the sampler
// raises it by one whenever the list itself, one of its layers, or a linked object's data, enabled
// state or global matrix differs from what the previous call on this sampler saw. 0 for a null
// sampler or a missing library.
SDK_API Int32 GetFieldSamplerDirty(C4D_Falloff* sampler, BaseDocument* doc, const BaseContainer* data);

// Prepares sampler for the positions of input with node's field list (looked up with doc). When a
// layer's field object reads node's own output (FIELD_OUTPUT_SOURCE links node), the host first
// evaluates node once more, as it would to give the field that output: CheckDirty,
// GetVirtualObjects and, for spline generators, GetContour, whose results are discarded. It does
// so at most once per preparation and never while that re-entry is running. flags is not used.
// False for a null sampler, a null node, a node without a field list, or a missing library.
SDK_API Bool PrepareFieldSampling(C4D_Falloff* sampler, BaseDocument* doc, BaseList2D* node,
                                  const FieldInput& input, Int32 flags);

// Writes the field value at input.transform * position into *weight. useSpline, the weight
// argument, the output block and index are accepted for the host's signature. False (weight
// untouched) for a null sampler or weight, a sampler not prepared, or a missing library.
SDK_API Bool SampleFieldAt(C4D_Falloff* sampler, const Vector& position, Float* weight, Bool useSpline,
                           Float weightIn, void* output, Int32 index);
