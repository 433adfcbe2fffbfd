// Multi-level description id naming a parameter in description and parameter calls.
#pragma once

#include "sdk/types.h"

#include <array>

struct DescLevel
{
    Int32 id = 0;
    Int32 dtype = 0;
    Int32 creator = 0;

    constexpr DescLevel() = default;
    constexpr DescLevel(Int32 i, Int32 type = 0, Int32 by = 0) : id(i), dtype(type), creator(by) {}
    // Levels compare by id alone, so DescLevel(5, DTYPE_LONG) equals DescLevel(5); data type and
    // creator never affect equality.
    constexpr Bool operator==(const DescLevel& o) const { return id == o.id; }
};

class DescID
{
public:
    constexpr DescID() = default;
    constexpr DescID(Int32 id) : _depth(1) { _levels[0] = DescLevel(id); }
    constexpr DescID(const DescLevel& a) : _depth(1) { _levels[0] = a; }
    constexpr DescID(const DescLevel& a, const DescLevel& b) : _depth(2)
    {
        _levels[0] = a;
        _levels[1] = b;
    }

    constexpr Int32 GetDepth() const { return _depth; }
    // Level i; levels past the depth read as id 0.
    constexpr const DescLevel& operator[](Int32 i) const
    {
        // Any index outside 0..2 reads slot 2, which no constructor sets, so it stays a default
        // level with id 0, like any unset level past the depth.
        return _levels[std::size_t(i < 0 || i > 2 ? 2 : i)];
    }
    constexpr Bool operator==(const DescID& o) const
    {
        // Depth decides first: a one-level id never equals a two-level id, even when their first
        // levels match.
        if (_depth != o._depth)
            return false;
        for (Int32 i = 0; i < _depth; ++i)
            if (!(_levels[std::size_t(i)] == o._levels[std::size_t(i)]))
                return false;
        return true;
    }
    constexpr Bool operator!=(const DescID& o) const { return !(*this == o); }

private:
    std::array<DescLevel, 3> _levels{};
    // 0 for a default-constructed id: an empty id with no levels.
    Int32 _depth = 0;
};
