#pragma once

#include <windows.h>

#include <string>

namespace brevicor {

// Windows' own text for an error code (GetLastError, a registry result), without its final
// full stop and line break; "error N" when the system has none.
std::string SystemErrorText(DWORD error);

} // namespace brevicor
