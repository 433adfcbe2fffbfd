// Growable array of flat elements (pointer, count, capacity); capacity grows geometrically.
//
// Failures are reported, never thrown: a growth that cannot be allocated leaves the array as it
// was and returns null/false, as the host core does.
#pragma once

#include "sdk/types.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// The memory of array storage: blocks of 2 MB and more are kept for reuse after they are freed
// (as a host core's allocator does), so that rebuilding large arrays does not fault in fresh pages
// every time. Null when memory runs out; FreeArrayMemory takes the size AllocateArrayMemory got.
SDK_API void* AllocateArrayMemory(std::size_t bytes);
SDK_API void FreeArrayMemory(void* memory, std::size_t bytes);

// The allocator of BaseArray storage.
template <typename T> struct ArrayAllocator
{
    using value_type = T;
    ArrayAllocator() = default;
    template <typename U> ArrayAllocator(const ArrayAllocator<U>&) {}
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        void* memory = AllocateArrayMemory(n * sizeof(T));
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t n) { FreeArrayMemory(memory, n * sizeof(T)); }
    template <typename U> bool operator==(const ArrayAllocator<U>&) const { return true; }
    template <typename U> bool operator!=(const ArrayAllocator<U>&) const { return false; }
};

template <typename T> class BaseArray
{
    // std::vector<bool> packs bits and has no element addresses; use UChar or Int32 flags.
    static_assert(!std::is_same_v<T, bool>, "BaseArray<Bool> is not supported; use UChar flags");

public:
    BaseArray() = default;
    BaseArray(std::initializer_list<T> init) : _items(init) {}

    Int GetCount() const { return Int(_items.size()); }
    Bool IsEmpty() const { return _items.empty(); }
    Int GetCapacityCount() const { return Int(_items.capacity()); }

    T& operator[](Int i) { return _items[std::size_t(i)]; }
    const T& operator[](Int i) const { return _items[std::size_t(i)]; }

    T* GetFirst() { return _items.empty() ? nullptr : _items.data(); }
    const T* GetFirst() const { return _items.empty() ? nullptr : _items.data(); }
    T* GetLast() { return _items.empty() ? nullptr : &_items.back(); }

    // Appends a copy of value; returns the new element or null when memory runs out.
    T* Append(const T& value)
    {
        try
        {
            _items.push_back(value);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
        return &_items.back();
    }
    T* Append(T&& value)
    {
        try
        {
            _items.push_back(std::move(value));
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
        return &_items.back();
    }
    // Appends a value-initialised element.
    T* Append() { return Append(T()); }
    // Appends copies of count values (none for count <= 0); false, appending nothing, when memory
    // runs out. The capacity grows geometrically, as with single appends.
    Bool AppendAll(const T* values, Int count)
    {
        if (count <= 0)
            return true;
        try
        {
            _items.insert(_items.end(), values, values + count);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        return true;
    }

    // Inserts value before index i (0..count); returns the new element or null on a bad index or no memory.
    T* Insert(Int i, const T& value)
    {
        if (i < 0 || i > GetCount())
            return nullptr;
        try
        {
            return &*_items.insert(_items.begin() + i, value);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }

    // Removes count elements from index i; false when the range is outside the array.
    Bool Erase(Int i, Int count = 1)
    {
        if (i < 0 || count < 0 || i + count > GetCount())
            return false;
        _items.erase(_items.begin() + i, _items.begin() + i + count);
        return true;
    }

    // Sets the count; new elements are value-initialised. False when memory runs out.
    Bool Resize(Int count)
    {
        if (count < 0)
            return false;
        try
        {
            _items.resize(std::size_t(count));
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        return true;
    }

    Bool EnsureCapacity(Int count)
    {
        try
        {
            _items.reserve(std::size_t(std::max<Int>(count, 0)));
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        return true;
    }

    // Removes every element and keeps the memory for reuse.
    void Flush() { _items.clear(); }
    // Removes every element and releases the memory.
    void Reset() { std::vector<T, ArrayAllocator<T>>().swap(_items); }

    Bool CopyFrom(const BaseArray& other)
    {
        try
        {
            _items = other._items;
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        return true;
    }

    auto begin() { return _items.begin(); }
    auto end() { return _items.end(); }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

    T* GetData() { return _items.data(); }
    const T* GetData() const { return _items.data(); }

private:
    std::vector<T, ArrayAllocator<T>> _items;
};
