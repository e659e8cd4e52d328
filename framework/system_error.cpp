/*
 * Wraps FormatMessageA for a system error code, trimming trailing CR, LF and full stops, and gives
 * "error N" when no message exists.
 */
#include "framework/system_error.h"

namespace brevicor {

std::string SystemErrorText(DWORD error) {
    char buffer[512] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, buffer, sizeof buffer, nullptr);
    while (n > 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n' || buffer[n - 1] == '.')) {
        buffer[--n] = '\0';
    }
    return n > 0 ? std::string(buffer, n) : "error " + std::to_string(error);
}

} // namespace brevicor
