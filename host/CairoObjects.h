// The picture's use of cairo: owners of the objects it makes, and the check of cairo's status.
// Every object is let go however the code that made it ends, also by an exception: one left alive
// would keep a font in cairo's caches, which the picture lets go at its end (cairo asserts that
// none is in use then).
#pragma once

#include <cairo.h>

#include <memory>
#include <new>

namespace host
{

struct CairoRelease
{
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// cairo's constructors give an object in an error state, never null, when they fail: the owner
// takes whatever they give; check its status before use.
template <typename T> using CairoOwner = std::unique_ptr<T, CairoRelease>;

// A cairo call that failed for a reason other than memory.
struct CairoFailure
{
    cairo_status_t status;
};

// Nothing when status is a success; std::bad_alloc when cairo ran out of memory, else CairoFailure.
inline void CheckCairo(cairo_status_t status)
{
    if (status == CAIRO_STATUS_NO_MEMORY)
        throw std::bad_alloc();
    if (status != CAIRO_STATUS_SUCCESS)
        throw CairoFailure{status};
}

} // namespace host
