#include "sdk/nodes.h"

namespace
{

// The mask of a display bit; 0 for a bit the node cannot hold.
UInt64 NBitMask(NBIT bit)
{
    const Int32 n = Int32(bit);
    return (n >= 1 && n <= 63) ? (UInt64(1) << n) : 0;
}

} // namespace

Bool GeListNode::ChangeNBit(NBIT bit, NBITCONTROL control)
{
    const UInt64 mask = NBitMask(bit);
    if (!mask)
        return false;
    switch (control)
    {
    case NBITCONTROL::SET:
        _nbits |= mask;
        return true;
    case NBITCONTROL::CLEAR:
        _nbits &= ~mask;
        return true;
    case NBITCONTROL::TOGGLE:
        _nbits ^= mask;
        return true;
    }
    return false;
}

Bool GeListNode::GetNBit(NBIT bit) const
{
    return (_nbits & NBitMask(bit)) != 0;
}
