/*
 * Routes two keyboard requests to the tray menu through one hidden window per process: the
 * registered hotkey opens it at the caret, and a message that another copy posts opens it at the
 * pointer. Apply creates the window on first use and swaps the registration, Stop undoes both, and
 * WindowProc tells the two requests apart.
 */
#include "app/keyboard_entry.h"

#include "app/app_state.h"
#include "app/tray_menu.h"
#include "framework/message_box.h"
#include "framework/system_error.h"

namespace brevicor {

namespace {

// The one id given to RegisterHotKey and UnregisterHotKey; WM_HOTKEY carries it back in wParam.
constexpr int kHotkeyId = 1;

// RegisterWindowMessageA gives every process the same number for the same name, so the posting
// copy and this one agree; the static asks once, and a failed registration leaves 0.
UINT OpenMenuMessage() {
    static const UINT message = RegisterWindowMessageA(kOpenMenuMessageName);
    return message;
}

} // namespace

std::string HotkeyUnavailableMessage(const Hotkey& hotkey, DWORD error) {
    // Only a key that another program holds is "in use"; any other refusal says its own reason.
    std::string why = error == ERROR_HOTKEY_ALREADY_REGISTERED
                          ? " is in use by another program"
                          : " could not be registered (" + SystemErrorText(error) + ")";
    return "The hotkey " + HotkeyName(hotkey) + why +
           ", so Brevicor cannot use it.\n"
           "The phrase menu still opens from the tray icon. To choose another key, click the "
           "tray icon and open Toolbox, Settings...";
}

KeyboardEntry& KeyboardEntry::Instance() {
    static KeyboardEntry entry;
    return entry;
}

KeyboardEntry::~KeyboardEntry() {
    Stop();
}

bool KeyboardEntry::EnsureWindow() {
    if (m_window != nullptr) {
        return true;
    }
    HINSTANCE module = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kKeyboardEntryClass;
    RegisterClassA(&windowClass); // fails harmlessly when already registered
    // A hidden top-level window rather than a message-only one, so that FindWindow finds it.
    m_window = CreateWindowExA(WS_EX_TOOLWINDOW, kKeyboardEntryClass, "Brevicor", WS_POPUP, 0, 0, 0,
                               0, nullptr, nullptr, module, nullptr);
    return m_window != nullptr;
}

bool KeyboardEntry::Apply(const Hotkey& hotkey) {
    if (!EnsureWindow()) {
        m_hotkey = hotkey;
        m_active = false;
        return hotkey.IsNone();
    }
    // An unchanged key that is already registered is left alone, so saving the same settings again
    // neither drops it nor repeats the in-use message.
    if (m_active && hotkey == m_hotkey) {
        return true;
    }
    if (m_active) {
        UnregisterHotKey(m_window, kHotkeyId);
        m_active = false;
    }
    m_hotkey = hotkey;
    if (hotkey.IsNone()) {
        return true;
    }
    // The old key was unregistered above, so a refusal leaves no hotkey at all; GetLastError is
    // read as an argument, before the message box runs.
    m_active = RegisterHotKey(m_window, kHotkeyId, hotkey.modifiers, hotkey.key) != FALSE;
    if (!m_active) {
        AppMessageBox(HotkeyUnavailableMessage(hotkey, GetLastError()));
    }
    return m_active;
}

void KeyboardEntry::Stop() {
    if (m_window == nullptr) {
        return;
    }
    if (m_active) {
        UnregisterHotKey(m_window, kHotkeyId);
        m_active = false;
    }
    DestroyWindow(m_window);
    m_window = nullptr;
}

LRESULT CALLBACK KeyboardEntry::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_HOTKEY && wParam == kHotkeyId) {
        OpenTrayMenuForTyping(TrayMenuPlace::AtCaret);
        return 0;
    }
    // The test against 0 keeps a failed registration from taking WM_NULL for a menu request.
    if (message == OpenMenuMessage() && message != 0) {
        OpenTrayMenuForTyping(TrayMenuPlace::AtPointer);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace brevicor
