// Address space held back for a later allocation that must not fail, at no cost in memory.
#pragma once

#include <cstddef>
#include <new>
#include <sys/mman.h>

namespace host
{

// bytes of address space mapped without access and never touched: it takes no resident memory and
// none of malloc's, only room within an address-space limit, which it gives back when it goes.
// std::bad_alloc when there is no such room.
class AddressReserve
{
public:
    explicit AddressReserve(std::size_t bytes) : _bytes(bytes)
    {
        _at = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (_at == MAP_FAILED)
            throw std::bad_alloc();
    }
    ~AddressReserve() { ::munmap(_at, _bytes); }
    AddressReserve(const AddressReserve&) = delete;
    AddressReserve& operator=(const AddressReserve&) = delete;

private:
    std::size_t _bytes;
    void* _at = nullptr;
};

} // namespace host
