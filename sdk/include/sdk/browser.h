// The host's "open a web address" service.
#pragma once

#include "sdk/string.h"

#include <vector>

// Asks the host to open address in the system's web browser. The stand-in opens nothing: it prints
// the address on standard output ("Opening web page: " and the address) and records it. False,
// with nothing printed or recorded, for an empty address.
SDK_API Bool GeOpenHTML(const String& address);

// Every address opened since start (or since the last clear), oldest first.
SDK_API const std::vector<String>& GetOpenedWebAddresses();
SDK_API void ClearOpenedWebAddresses();
