// The field library: sampling of field lists. When the library is missing, Alloc gives null and
// every call does nothing and returns false/0.
#pragma once

#include "sdk/container.h"

class BaseDocument;
class BaseList2D;

class SDK_API C4D_Falloff
{
public:
    // A new sampler; null when the field library is missing or memory runs out.
    static C4D_Falloff* Alloc();
    // Frees the sampler and sets the pointer to null; null is ignored.
    static void Free(C4D_Falloff*& sampler);

    Bool IsInitialised() const { return _initialised; }

private:
    friend Bool InitFieldSampler(C4D_Falloff*, const BaseContainer*, BaseDocument*, BaseList2D*);
    C4D_Falloff() = default;
    Bool _initialised = false;
};

// Prepares sampler for the node whose container holds the field list; false for a null sampler,
// a null container or a missing library.
SDK_API Bool InitFieldSampler(C4D_Falloff* sampler, const BaseContainer* data, BaseDocument* doc,
                              BaseList2D* node);
