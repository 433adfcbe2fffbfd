#include "sdk/fields.h"
#include "sdk/testing.h"

#include <new>

namespace
{
Bool g_fieldLibraryAvailable = true;
}

C4D_Falloff* C4D_Falloff::Alloc()
{
    if (!g_fieldLibraryAvailable)
        return nullptr;
    return new (std::nothrow) C4D_Falloff();
}

void C4D_Falloff::Free(C4D_Falloff*& sampler)
{
    delete sampler;
    sampler = nullptr;
}

Bool InitFieldSampler(C4D_Falloff* sampler, const BaseContainer* data, BaseDocument*, BaseList2D*)
{
    if (!g_fieldLibraryAvailable || !sampler || !data)
        return false;
    sampler->_initialised = true;
    return true;
}

namespace sdktest
{

void SetFieldLibraryAvailable(Bool available)
{
    g_fieldLibraryAvailable = available;
}

} // namespace sdktest
