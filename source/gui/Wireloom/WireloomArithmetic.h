// Int32 arithmetic that wraps like the host's 32-bit counters instead of overflowing.
#pragma once

#include "sdk/types.h"

namespace wireloom
{

// a + b modulo 2^32, as a signed value.
constexpr Int32 WrapAdd(Int32 a, Int32 b)
{
    return Int32(UInt32(a) + UInt32(b));
}

// a * b modulo 2^32, as a signed value.
constexpr Int32 WrapMul(Int32 a, Int32 b)
{
    return Int32(UInt32(a) * UInt32(b));
}

} // namespace wireloom
