#pragma once

// Waiting in a test's own thread while its windows (a target to paste into, a menu's owner, a
// data source on the clipboard) go on answering: the thread's messages are dispatched
// meanwhile.
#include <windows.h>

#include <functional>

namespace brevicor::testing {

// Long enough for a slow machine; what never comes by then fails the test.
inline constexpr DWORD kTimeLimitMs = 20000;

// Dispatches this thread's messages until the condition holds or the limit passes; returns
// the condition's last answer.
bool PumpUntil(const std::function<bool()>& condition, DWORD limitMs = kTimeLimitMs);

// Dispatches this thread's messages for the given time.
void PumpFor(DWORD ms);

} // namespace brevicor::testing
