// The real brevicor.exe as a separate process, driven through its windows: refused starts,
// the single-instance guard and the end of the program through the tray menu's Exit.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include "tests/wine/support/program_process.h"

#include <string>
#include <vector>

namespace {

using namespace brevicor::testing;

// The first copy starts from a folder whose name contains the executable's name. A second copy is
// then started from another folder while the first runs. The second copy must show only the
// refusal message and end with a non-zero status. The first copy must keep its TrayDialog and
// icon, and must still end with status 0 through the tray menu's Exit.
TEST(ProgramProcessTest, SecondCopyIsRefusedAndExitEndsTheFirst) {
    // A folder named after the program: its folder is still found.
    std::string firstFolder = MakeProgramFolder("brevicor.exe files", Database::Library);
    std::string secondFolder = MakeProgramFolder("second", Database::Library);

    Program first(firstFolder);
    ASSERT_TRUE(first.Started());
    HWND trayDialog = first.WaitForTrayDialog();
    ASSERT_NE(trayDialog, nullptr) << "the first copy starts";
    // The icon follows right after its window.
    ASSERT_TRUE(first.WaitUntil([&] { return ShellHasIcon(trayDialog); }));

    {
        // The inner scope ends the second Program object before the first copy is checked again,
        // so nothing of the refused copy is left when Exit is chosen.
        Program second(secondFolder);
        ASSERT_TRUE(second.Started());
        HWND box = second.WaitForMessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(MessageText(box), "Brevicor is already running");
        EXPECT_EQ(OwnWindowsBesides(second, box), std::vector<std::string>{})
            << "nothing but the message";
        // Posting IDOK dismisses the message box as its OK button would; the refused copy can only
        // go on to exit once the box is gone.
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        // A status of -1 is taken as the copy not having ended, which is why it is checked apart
        // from the non-zero failure status.
        long status = second.WaitForExit();
        EXPECT_NE(status, -1) << "the second copy ends";
        EXPECT_NE(status, 0) << "with a failure status";
    }

    EXPECT_TRUE(first.Running()) << "the first copy is undisturbed";
    EXPECT_TRUE(IsWindow(trayDialog));
    EXPECT_TRUE(ShellHasIcon(trayDialog));

    ChooseExit(first, trayDialog);
    EXPECT_EQ(first.WaitForExit(), 0);
    EXPECT_FALSE(ShellHasIcon(trayDialog)) << "no icon is left behind";
}

// Each broken install must produce the reinstall message before any other window, and a failure
// exit status once the message is dismissed: no database folder, an empty one, and one lacking the
// library.
TEST(ProgramProcessTest, WithoutALibraryFolderTheProgramSaysSoBeforeAnyWindow) {
    const struct {
        const char* folder;
        Database database;
    } cases[] = {
        {"no database folder", Database::Missing},
        {"empty database folder", Database::Empty},
        {"database folder without a library", Database::NoLibrary},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh program folder named after the case, so the folder name also
        // labels every failure message below.
        Program program(MakeProgramFolder(c.folder, c.database));
        ASSERT_TRUE(program.Started()) << c.folder;
        HWND box = program.WaitForMessageBox();
        ASSERT_NE(box, nullptr) << c.folder;
        EXPECT_EQ(MessageText(box), "Some Folders are missing, Please re-install Application")
            << c.folder;
        EXPECT_EQ(OwnWindowsBesides(program, box), std::vector<std::string>{})
            << c.folder << ": no window but the message";
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        long status = program.WaitForExit();
        EXPECT_NE(status, -1) << c.folder;
        EXPECT_NE(status, 0) << c.folder;
    }
}

} // namespace
