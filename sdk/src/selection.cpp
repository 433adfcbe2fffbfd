/*
 * Keeps a set of non-negative indices as a bit array of 64-bit words, with _count caching how many
 * bits are set. Every mutator keeps _count equal to the set bits: single-bit changes adjust it
 * only when the bit flips, SelectAll adds only newly set bits, and FromArray and CopyTo replace
 * words and count together. Storage grows through Reach and shrinks only in DeselectAll, so
 * trailing zero words can exist. SelectionTag holds one such set and copies it along with its tag
 * data.
 */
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

// Takes the pointer by reference and nulls it so the caller's variable cannot dangle; deleting
// null does nothing.
void BaseSelect::Free(BaseSelect*& sel)
{
    delete sel;
    sel = nullptr;
}

namespace
{

// Number of set bits (without a processor instruction the compiler may not assume).
inline Int32 BitCount(UInt64 w)
{
    // Parallel sum: 2-bit, then 4-bit, then 8-bit field counts; the multiply adds all eight byte
    // counts into the top byte, which the shift by 56 extracts.
    w = w - ((w >> 1) & 0x5555555555555555ull);
    w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
    w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return Int32((w * 0x0101010101010101ull) >> 56);
}

} // namespace

Bool BaseSelect::Reach(Int32 i)
{
    // Words needed to hold bit i, e.g. i = 130 needs (130 >> 6) + 1 = 3 words.
    const Int words = Int(i >> 6) + 1;
    if (words <= _words.GetCount())
        return true;
    // Grow geometrically so that selecting ascending indices stays linear.
    return _words.EnsureCapacity(std::max(words, _words.GetCount() * 2)) && _words.Resize(words);
}

Bool BaseSelect::Select(Int32 i)
{
    if (i < 0 || !Reach(i))
        return false;
    UInt64& word = _words[i >> 6];
    const UInt64 bit = UInt64(1) << (i & 63);
    // The count moves only when the bit was clear, so selecting twice counts once.
    if (!(word & bit))
    {
        word |= bit;
        ++_count;
    }
    return true;
}

Bool BaseSelect::Deselect(Int32 i)
{
    if (i < 0)
        return false;
    // Deselecting an index past the stored words succeeds with nothing to clear, and storage is
    // never grown here.
    if (IsSelected(i))
    {
        _words[i >> 6] &= ~(UInt64(1) << (i & 63));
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
    if (!Reach(max - 1))
        return false;
    // For max = 70, word 0 is filled completely and the remaining 6 bits use mask 0x3F in word 1.
    const Int32 full = max >> 6;
    for (Int32 w = 0; w < full; ++w)
    {
        // Adds only bits that were clear, so already selected indices are not counted twice.
        _count += 64 - BitCount(_words[w]);
        _words[w] = ~UInt64(0);
    }
    if (max & 63)
    {
        const UInt64 mask = (UInt64(1) << (max & 63)) - 1;
        _count += BitCount(mask & ~_words[full]);
        _words[full] |= mask;
    }
    return true;
}

void BaseSelect::DeselectAll()
{
    _words.Reset();
    _count = 0;
}

Int32 BaseSelect::GetLastElement() const
{
    // Scans from the top word down; the result is one past the highest set bit, e.g. only bit 0
    // set gives 0 * 64 + 64 - 63 = 1, and an empty set gives 0.
    for (Int w = _words.GetCount(); w > 0; --w)
        if (_words[w - 1])
            return Int32((w - 1) * 64 + 64 - __builtin_clzll(_words[w - 1]));
    return 0;
}

UChar* BaseSelect::ToArray(Int32 count) const
{
    if (count <= 0)
        return nullptr;
    auto* bytes = static_cast<UChar*>(CoreAlloc(std::size_t(count), SDK_SOURCE_LOCATION));
    if (!bytes)
        return nullptr;
    // Indices at or above count are dropped; bytes past the selected words are 0.
    const Int known = std::min(Int(count), _words.GetCount() * 64);
    for (Int i = 0; i < known; ++i)
        bytes[i] = UChar((_words[i >> 6] >> (i & 63)) & 1u);
    if (count > known)
        std::memset(bytes + known, 0, std::size_t(count - known));
    return bytes;
}

Bool BaseSelect::FromArray(const UChar* selection, Int32 count)
{
    // A null array is accepted only with count 0, which yields an empty selection.
    if (count < 0 || (!selection && count > 0))
        return false;
    // Builds into a local array and assigns only at the end, so any failure leaves this selection
    // unchanged.
    BaseArray<UInt64> words;
    if (!words.Resize((Int(count) + 63) >> 6))
        return false;
    Int32 selected = 0;
    for (Int32 i = 0; i < count; ++i)
    {
        if (selection[i])
        {
            words[i >> 6] |= UInt64(1) << (i & 63);
            ++selected;
        }
    }
    _words = std::move(words);
    _count = selected;
    return true;
}

Bool BaseSelect::CopyTo(BaseSelect* dest) const
{
    if (!dest || !dest->_words.CopyFrom(_words))
        return false;
    dest->_count = _count;
    return true;
}

Bool BaseSelect::operator==(const BaseSelect& o) const
{
    if (_count != o._count)
        return false;
    // Missing words count as zero, so trailing zero words left by Deselect do not make equal sets
    // unequal; the count check first rejects most differing sets cheaply.
    const Int n = std::max(_words.GetCount(), o._words.GetCount());
    for (Int w = 0; w < n; ++w)
        if ((w < _words.GetCount() ? _words[w] : 0) != (w < o._words.GetCount() ? o._words[w] : 0))
            return false;
    return true;
}

SelectionTag* SelectionTag::Alloc(Int32 type)
{
    // Only point, edge and polygon selection tags are built; any other type, or a refusal from
    // NodeAllocationRefused, returns null.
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
    // The selection is copied only if the base tag copy succeeded.
    return BaseTag::CopyInto(dest, flags) && _select.CopyTo(&static_cast<SelectionTag&>(dest)._select);
}
