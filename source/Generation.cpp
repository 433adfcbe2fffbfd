/*
 * Maps each host generation to the oldest host API version its build accepts and to whether it
 * registers the generator on a host, and picks the clip-flag numbering; R20 and R21 share the
 * older one.
 */
#include "Generation.h"

#include "sdk/view.h"

namespace wireloom
{

Int32 MinimumHostVersion(Generation generation, Bool macOS)
{
    switch (generation)
    {
    case Generation::R20:
        return 20017;
    case Generation::R21:
        return 21000;
    case Generation::R23:
        return macOS ? 23100 : 23000;
    case Generation::R25:
        return 25004;
    }
    // A value outside the four enumerators gets the largest Int32 as its minimum.
    return 0x7fffffff;
}

Bool RegistrationGatePasses(Generation generation, Int32 hostVersion)
{
    switch (generation)
    {
    case Generation::R20:
        return true;
    // For example, 21000 wraps to 4294967295 and fails, while 22999 gives 1998 and passes.
    case Generation::R21:
        // One unsigned comparison covers 21001..22999.
        return UInt32(hostVersion) - 21001u <= 1998u;
    case Generation::R23:
    case Generation::R25:
        return hostVersion > 23000;
    }
    return false;
}

namespace
{

Bool NumbersFlagsAsR20(Generation generation)
{
    return generation == Generation::R20 || generation == Generation::R21;
}

} // namespace

Int32 NoClipDFlag(Generation generation)
{
    return NumbersFlagsAsR20(generation) ? NOCLIP_D_R20 : NOCLIP_D;
}

Int32 NoClipZFlag(Generation generation)
{
    return NumbersFlagsAsR20(generation) ? NOCLIP_Z_R20 : NOCLIP_Z;
}

} // namespace wireloom
