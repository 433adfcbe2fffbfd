/*
 * Test hook that fails allocations of one node type: FailNodeAllocations arms it, and
 * NodeAllocationRefused, asked by allocators, lets `skip` calls pass and then refuses the next
 * `count`.
 */
#include "object_internal.h"
#include "sdk/testing.h"

namespace
{

struct NodeFailure
{
    Int32 type = 0;
    Int32 skip = 0;
    Int32 count = 0;
};

NodeFailure g_nodeFailure;

} // namespace

Bool NodeAllocationRefused(Int32 type)
{
    NodeFailure& f = g_nodeFailure;
    // Other types pass without using up skip.
    if (f.count <= 0 || type != f.type)
        return false;
    if (f.skip > 0)
    {
        --f.skip;
        return false;
    }
    --f.count;
    return true;
}

namespace sdktest
{

void FailNodeAllocations(Int32 type, Int32 count, Int32 skip)
{
    g_nodeFailure.type = type;
    g_nodeFailure.count = count < 0 ? 0 : count;
    g_nodeFailure.skip = skip < 0 ? 0 : skip;
}

} // namespace sdktest
