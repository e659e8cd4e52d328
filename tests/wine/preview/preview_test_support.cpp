/*
 * Provides what the hover-preview tests share: windows of one class whose procedure appends every
 * message to a single static list, and text measurement in the system menu font. The first
 * TestWindow registers the class, and each window records into Received(). CountReceived filters
 * that list by window and message, and nothing here clears it. Each measuring function creates the
 * menu font, selects it into the screen DC, measures, then restores and frees it.
 */
#include "tests/wine/preview/preview_test_support.h"

namespace brevicor::testing {

namespace {

constexpr char kTestClass[] = "BrevicorPreviewTestWindow";

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recording comes before any answer, so WM_NCDESTROY and WM_APP are listed too.
    TestWindow::Received().push_back({window, message, wParam, lParam});
    if (message == WM_APP) {
        // For example, wParam 5 yields 1005, so a test can tell that its message reached this
        // procedure.
        return static_cast<LRESULT>(wParam + 1000);
    }
    if (message == WM_NCDESTROY) {
        return 77;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterTestClass() {
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &RecordingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour index plus one, as WNDCLASS takes colour brushes.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kTestClass;
    RegisterClassA(&windowClass);
    registered = true;
}

// The menu font as the system describes it, made for one measurement.
HFONT CreateMenuFont() {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectA(&metrics.lfMenuFont);
}

} // namespace

TestWindow::TestWindow(bool visible) {
    RegisterTestClass();
    m_window = CreateWindowExA(0, kTestClass, "preview test", WS_OVERLAPPEDWINDOW, 40, 40, 200, 120,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // A null window skips showing, and the destructor's IsWindow check then skips DestroyWindow.
    if (visible && m_window != nullptr) {
        ShowWindow(m_window, SW_SHOW);
        SetForegroundWindow(m_window);
        UpdateWindow(m_window);
    }
}

TestWindow::~TestWindow() {
    if (IsWindow(m_window)) {
        DestroyWindow(m_window);
    }
}

WNDPROC TestWindow::Procedure() {
    return &RecordingProc;
}

std::vector<ReceivedMessage>& TestWindow::Received() {
    // One list for all test windows, kept for the whole process.
    static std::vector<ReceivedMessage> received;
    return received;
}

int TestWindow::CountReceived(UINT message) const {
    int count = 0;
    for (const ReceivedMessage& m : Received()) {
        count += m.window == m_window && m.message == message ? 1 : 0;
    }
    return count;
}

SIZE MenuFontTextSize(const std::string& drawnText) {
    HDC dc = GetDC(nullptr);
    HFONT font = CreateMenuFont();
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    // Counts every byte as drawn, so an ampersand is measured as a character.
    GetTextExtentPoint32A(dc, drawnText.c_str(), static_cast<int>(drawnText.size()), &size);
    // The old font goes back before DeleteObject so that the font is not deleted while it is still
    // selected.
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return size;
}

int MenuFontLineHeight() {
    HDC dc = GetDC(nullptr);
    HFONT font = CreateMenuFont();
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return metrics.tmHeight;
}

} // namespace brevicor::testing
