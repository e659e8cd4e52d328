/*
 * Runs a test's step from inside a modal loop of this thread. A ModalProbe publishes itself in
 * g_probe and sets a 50 ms thread timer whose OnTick calls the step until it reports done; a
 * thread timer fires from whichever loop is dispatching, a dialog's or a menu's. Once the ticks
 * run out the probe marks itself timed out, posts WM_CLOSE to the thread's visible dialogs and
 * ends any menu.
 */
#include "tests/wine/support/modal_probe.h"

namespace brevicor::testing {

namespace {

ModalProbe* g_probe = nullptr;
constexpr UINT kTickMs = 50;
constexpr int kTickLimit = 200; // ten seconds of ticks

struct DialogSearch {
    HWND except;
    HWND found;
};

BOOL CALLBACK CloseVisibleDialog(HWND window, LPARAM) {
    // Sixteen characters hold "#32770"; a longer class name comes back cut and does not match.
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof(cls));
    if (IsWindowVisible(window) && lstrcmpA(cls, "#32770") == 0) {
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DialogSearch*>(param);
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof(cls));
    if (window != search->except && IsWindowVisible(window) && lstrcmpA(cls, "#32770") == 0) {
        search->found = window;
        // FALSE stops the enumeration at the first dialog found.
        return FALSE;
    }
    return TRUE;
}

} // namespace

ModalProbe::ModalProbe(std::function<bool()> step)
    : m_step(std::move(step)), m_ticksLeft(kTickLimit) {
    g_probe = this;
    m_timer = SetTimer(nullptr, 0, kTickMs, &OnTick);
}

ModalProbe::~ModalProbe() {
    KillTimer(nullptr, m_timer);
    g_probe = nullptr;
}

void CALLBACK ModalProbe::OnTick(HWND, UINT, UINT_PTR, DWORD) {
    ModalProbe* probe = g_probe;
    if (probe == nullptr || probe->m_finished || probe->m_timedOut) {
        return;
    }
    // With 200 ticks, the 201st tick takes the count below zero, after about ten seconds.
    if (--probe->m_ticksLeft < 0) {
        probe->m_timedOut = true;
        EnumThreadWindows(GetCurrentThreadId(), &CloseVisibleDialog, 0);
        EndMenu();
        return;
    }
    // The step may run a nested loop; it must not be entered again meanwhile.
    probe->m_finished = true;
    // A step that returns false clears m_finished again, so the next tick calls it once more.
    probe->m_finished = probe->m_step();
}

HWND FindVisibleDialog(HWND except) {
    DialogSearch search{except, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace brevicor::testing
