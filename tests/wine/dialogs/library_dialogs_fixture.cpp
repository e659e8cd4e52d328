/*
 * Runs the real program inside the test process. SetUp clears the quit flag. Start builds the main
 * window, while a thread timer answers any library message box that start-up shows. RunFromToolbox
 * scripts the tray menu's keys and sends the tray icon a click. TearDown destroys the main window
 * only when Start got as far as creating it.
 */
#include "library_dialogs_fixture.h"

#include "app/app_state.h"
#include "app/library_check.h"
#include "app/lorvel_app.h"
#include "app/tray_dialog.h"
#include "app/tray_icon.h"
#include "res/resource.h"
#include "store/odbc_session.h"
#include "store/text/library_facts.h"
#include "tests/wine/support/menu_script.h"

namespace brevicor::testing {

namespace {

// Assumes that the MFC application object is a CLorvelApp.
CLorvelApp& App() {
    return static_cast<CLorvelApp&>(*AfxGetApp());
}

} // namespace

void LibraryDialogsTest::SetUp() {
    StoreTest::SetUp();
    // Cleared so that a quit request left by an earlier test does not end this one.
    QuitRequested = false;
}

void LibraryDialogsTest::TearDown() {
    if (m_started) {
        App().DestroyMainWindow();
    }
    StoreTest::TearDown();
}

namespace {

std::string g_startUpMessage;

// Runs in the start-up message's own loop: reads the box of this process and answers it.
void CALLBACK AnswerLibraryMessage(HWND, UINT, UINT_PTR, DWORD) {
    // Thread timers fire in whatever message loop the thread is running, including the start-up
    // message box's own loop.
    HWND box = FindWindowA("#32770", kLibraryMessageCaption);
    DWORD process = 0;
    GetWindowThreadProcessId(box, &process);
    // For a null window the process id stays 0, so a missing box fails this check as well.
    if (box == nullptr || process != GetCurrentProcessId() || !IsWindowVisible(box)) {
        return;
    }
    HWND child = nullptr;
    while ((child = FindWindowExA(box, child, "Static", nullptr)) != nullptr) {
        char text[2048] = {};
        GetWindowTextA(child, text, sizeof text);
        // The text of each Static child is appended with no separator.
        g_startUpMessage += text;
    }
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

} // namespace

const std::string& LibraryDialogsTest::StartUpMessage() const {
    return g_startUpMessage;
}

void LibraryDialogsTest::Start() {
    ResetStore(); // the program connects afresh, as at start-up
    g_startUpMessage.clear();
    UINT_PTR answering = SetTimer(nullptr, 0, 100, &AnswerLibraryMessage);
    const bool created = App().CreateMainWindow(IDD_LORVEL_DIALOG);
    // The timer is killed before the assertion so that it never outlives a failed start.
    KillTimer(nullptr, answering);
    ASSERT_TRUE(created);
    m_started = true;
    ASSERT_NE(TrayDialog, nullptr);
}

void LibraryDialogsTest::RunFromToolbox(Toolbox command, Scenario& scenario) {
    MenuScript menu(ToolboxKeys(static_cast<int>(command)));
    scenario.Run(
        [] { SendMessageA(TrayDialog, kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDOWN); });
    EXPECT_TRUE(menu.AllKeysPressed());
    EXPECT_TRUE(scenario.Completed()) << "stuck at step " << scenario.StepsDone();
}

void LibraryDialogsTest::MakeLibraryReadOnly() {
    // SetFileAttributesA replaces all of the file's attributes with read-only alone.
    ASSERT_TRUE(SetFileAttributesA(text::kLibraryWindowsPath, FILE_ATTRIBUTE_READONLY));
}

} // namespace brevicor::testing
