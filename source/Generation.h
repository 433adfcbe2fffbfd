// The host generations the plug-in is built for, and what each build accepts.
#pragma once

#include "sdk/types.h"

namespace wireloom
{

enum class Generation : Int32
{
    R20 = 20,
    R21 = 21,
    R23 = 23,
    R25 = 25,
};

// Oldest host API version a build's entry point accepts (macOS R23 builds need a newer host).
Int32 MinimumHostVersion(Generation generation, Bool macOS);

// Whether a build of generation registers the generator on a host of this API version.
// R20 always does; R21 only on 21001..22999; R23 and R25 only above 23000.
Bool RegistrationGatePasses(Generation generation, Int32 hostVersion);

// The host generation this library is built for. Defined by each library's entry hooks
// (main.cpp), so the shared generator code draws with the numbering of its own build.
Generation BuildGeneration();

// The handle flags of the drawing calls as generation numbers them: the host's two clipping flags,
// numbered 0x800 and 0x1000 from R23 on and 1 and 2 before.
Int32 NoClipDFlag(Generation generation);
Int32 NoClipZFlag(Generation generation);

} // namespace wireloom
