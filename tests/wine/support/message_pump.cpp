/*
 * Keeps a test thread's messages moving while it waits: PumpUntil checks the condition, drains and
 * dispatches the queue, then sleeps up to 10 ms or until input arrives. PumpFor pumps with a
 * condition that never holds.
 */
#include "tests/wine/support/message_pump.h"

namespace brevicor::testing {

bool PumpUntil(const std::function<bool()>& condition, DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        // Unsigned subtraction keeps this right across GetTickCount wrapping to zero.
        if (GetTickCount() - start >= limitMs) {
            return condition();
        }
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

} // namespace brevicor::testing
