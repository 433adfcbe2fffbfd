/*
 * Records web addresses instead of opening them: GeOpenHTML prints each non-empty address and
 * appends it to a process-wide list, which GetOpenedWebAddresses reads and ClearOpenedWebAddresses
 * empties.
 */
#include "sdk/browser.h"

#include <cstdio>

namespace
{

std::vector<String> g_opened;

} // namespace

Bool GeOpenHTML(const String& address)
{
    if (address.IsEmpty())
        return false;
    std::printf("Opening web page: %s\n", address.GetCString());
    std::fflush(stdout);
    // Repeated addresses are kept, in call order.
    g_opened.push_back(address);
    return true;
}

const std::vector<String>& GetOpenedWebAddresses()
{
    return g_opened;
}

void ClearOpenedWebAddresses()
{
    g_opened.clear();
}
