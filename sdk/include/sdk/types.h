// Basic value types and flag enumerations shared by the stand-in SDK and the plug-ins built on it.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define SDK_API __declspec(dllexport)
#else
#define SDK_API __attribute__((visibility("default")))
#endif

using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using Int = std::int64_t;
using Float = double;
using Float32 = float;
using Float64 = double;
using Bool = bool;
using Char = char;
using UChar = unsigned char;

// Plug-in types known to the registry.
enum class PLUGINTYPE : Int32
{
    ANY = 0,
    OBJECT = 5,
    TAG = 6,
    PREFS = 13,
};

// Operating systems the host can report.
enum class OPERATINGSYSTEM : Int32
{
    WIN = 1,
    OSX = 2,
    LINUX = 3,
};

// Audience and meta flags of console output; the stand-in records them with each line.
enum class TARGETAUDIENCE : Int32
{
    DEBUGGER = 1,
    DEVELOPERS = 2,
    USERS = 4,
    ALL = 7,
};

enum class WRITEMETA : Int32
{
    DEFAULT = 0,
    WARNING = 1,
    CRITICAL = 2,
    NONEWLINE = 4,
};

// Dirty classes of a node; counters are kept per class.
enum class DIRTYFLAGS : Int32
{
    NONE = 0,
    MATRIX = 2,
    DATA = 4,
    SELECT = 8,
    CACHE = 16,
    CHILDREN = 32,
    DESCRIPTION = 64,
    ALL = -1,
};

constexpr DIRTYFLAGS operator|(DIRTYFLAGS a, DIRTYFLAGS b)
{
    return DIRTYFLAGS(Int32(a) | Int32(b));
}
constexpr Bool operator&(DIRTYFLAGS a, DIRTYFLAGS b)
{
    return (Int32(a) & Int32(b)) != 0;
}

// Bits of a copy request; they combine with |.
enum class COPYFLAGS : Int32
{
    NONE = 0,
    NO_HIERARCHY = 4,  // without children
    NO_BRANCHES = 128, // without tags
};

constexpr COPYFLAGS operator|(COPYFLAGS a, COPYFLAGS b)
{
    return COPYFLAGS(Int32(a) | Int32(b));
}
constexpr Bool operator&(COPYFLAGS a, COPYFLAGS b)
{
    return (Int32(a) & Int32(b)) != 0;
}

// Object info bits handed to the registry.
constexpr Int32 OBJECT_MODIFIER = 0x1;
constexpr Int32 OBJECT_GENERATOR = 0x4;
constexpr Int32 OBJECT_INPUT = 0x8;
constexpr Int32 OBJECT_ISSPLINE = 0x80;

// Plug-in messages delivered through the entry point.
constexpr Int32 C4DPL_INIT_SYS = 1;

// Return codes of the plug-in entry point.
constexpr Int32 C4DPL_ERROR_VERSION = -3;
constexpr Int32 C4DPL_ERROR = -1;
