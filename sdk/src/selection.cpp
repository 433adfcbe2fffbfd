#include "sdk/selection.h"
#include "object_internal.h"
#include "sdk/object.h"
#include "sdk/system.h"

#include <cstring>
#include <new>

BaseSelect* BaseSelect::Alloc()
{
    return new (std::nothrow) BaseSelect();
}

void BaseSelect::Free(BaseSelect*& sel)
{
    delete sel;
    sel = nullptr;
}

Bool BaseSelect::Select(Int32 i)
{
    if (i < 0)
        return false;
    if (i >= Int32(_flags.GetCount()))
    {
        // Grow geometrically so that selecting ascending indices stays linear.
        if (!_flags.EnsureCapacity(std::max<Int>(Int(i) + 1, _flags.GetCount() * 2)) ||
            !_flags.Resize(Int(i) + 1))
            return false;
    }
    if (!_flags[i])
    {
        _flags[i] = 1;
        ++_count;
    }
    return true;
}

Bool BaseSelect::Deselect(Int32 i)
{
    if (i < 0)
        return false;
    if (IsSelected(i))
    {
        _flags[i] = 0;
        --_count;
    }
    return true;
}

Bool BaseSelect::Toggle(Int32 i)
{
    return IsSelected(i) ? Deselect(i) : Select(i);
}

Bool BaseSelect::SelectAll(Int32 max)
{
    if (max <= 0)
        return true;
    if (Int32(_flags.GetCount()) < max && !_flags.Resize(max))
        return false;
    for (Int32 i = 0; i < max; ++i)
    {
        if (!_flags[i])
        {
            _flags[i] = 1;
            ++_count;
        }
    }
    return true;
}

void BaseSelect::DeselectAll()
{
    _flags.Reset();
    _count = 0;
}

Int32 BaseSelect::GetLastElement() const
{
    for (Int32 i = Int32(_flags.GetCount()); i > 0; --i)
        if (_flags[i - 1])
            return i;
    return 0;
}

UChar* BaseSelect::ToArray(Int32 count) const
{
    if (count <= 0)
        return nullptr;
    auto* bytes = static_cast<UChar*>(CoreAlloc(std::size_t(count), SDK_SOURCE_LOCATION));
    if (!bytes)
        return nullptr;
    const Int32 known = std::min(count, Int32(_flags.GetCount()));
    if (known > 0)
        std::memcpy(bytes, _flags.GetData(), std::size_t(known));
    if (count > known)
        std::memset(bytes + known, 0, std::size_t(count - known));
    return bytes;
}

Bool BaseSelect::FromArray(const UChar* selection, Int32 count)
{
    if (count < 0 || (!selection && count > 0))
        return false;
    BaseArray<UChar> flags;
    if (!flags.Resize(count))
        return false;
    Int32 selected = 0;
    for (Int32 i = 0; i < count; ++i)
    {
        flags[i] = selection[i] ? 1 : 0;
        selected += flags[i];
    }
    _flags = std::move(flags);
    _count = selected;
    return true;
}

Bool BaseSelect::CopyTo(BaseSelect* dest) const
{
    if (!dest || !dest->_flags.CopyFrom(_flags))
        return false;
    dest->_count = _count;
    return true;
}

Bool BaseSelect::operator==(const BaseSelect& o) const
{
    if (_count != o._count)
        return false;
    const Int32 n = std::max(Int32(_flags.GetCount()), Int32(o._flags.GetCount()));
    for (Int32 i = 0; i < n; ++i)
        if (IsSelected(i) != o.IsSelected(i))
            return false;
    return true;
}

SelectionTag* SelectionTag::Alloc(Int32 type)
{
    if (type != Tpolygonselection && type != Tedgeselection && type != Tpointselection)
        return nullptr;
    if (NodeAllocationRefused(type))
        return nullptr;
    return new (std::nothrow) SelectionTag(type);
}

C4DAtom* SelectionTag::AllocEmpty() const
{
    return SelectionTag::Alloc(GetType());
}

Bool SelectionTag::CopyInto(C4DAtom& dest, COPYFLAGS flags) const
{
    return BaseTag::CopyInto(dest, flags) && _select.CopyTo(&static_cast<SelectionTag&>(dest)._select);
}
