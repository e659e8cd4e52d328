// Each way a library refuses a write shows, in the message the user reads, that write's own
// SQLSTATE and reason: never one that an earlier failure left behind.
#include "store/odbc_session.h"
#include "store/phrase_queries.h"
#include "tests/native/support/fake_controls.h"
#include "tests/native/support/library_fixture.h"
#include "tests/native/support/small_disk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace brevicor::testing {
namespace {

namespace fs = std::filesystem;

enum class Kind { File, Team };

struct Failure;

class StoreFailuresTest : public StoreTest, public ::testing::WithParamInterface<Failure> {
public:
    fs::path Library() const { return library_path(); }

    using StoreTest::HoldLock;
    using StoreTest::ReleaseLock;

    // Phrases go into a copy of the library on a small disk until one is refused; then the
    // store goes back to the library it had.
    WriteResult OnAFullDisk() {
        WriteResult refused{true, {}, {}};
        {
            const fs::path disk = work_ / "disk";
            SmallDisk small(disk, "2m");
            if (!small.Mounted()) {
                ADD_FAILURE() << "no tmpfs: " << small.Error();
                return refused;
            }
            fs::create_directories(disk / "database");
            fs::copy_file(library_path(), disk / "database" / "phrases.mdb");
            ResetStore();
            fs::current_path(disk); // the store finds database/phrases.mdb on the small disk
            FakeComboBox category;
            category.AppendItem("Full");
            category.SetCurSel(0);
            const std::string content(8000, 'c');
            for (int i = 0; i < 1000 && refused.stored; ++i) {
                refused = AddPhrase(category, "p" + std::to_string(i), content);
            }
            ResetStore(); // nothing may hold the small disk's file when it goes
            fs::current_path(work_);
        }
        return refused;
    }
};

struct Failure {
    const char* id; // the test's name
    const char* name;
    Kind library;
    // Brings the fault about, then makes the write that meets it; undoes the fault after.
    std::function<WriteResult(StoreFailuresTest&)> write;
    bool needsRoot; // to mount a disk of its own
    std::function<bool(const std::string&)> expectedState;
    const char* reason; // in the message
};

void PrintTo(const Failure& failure, std::ostream* out) {
    *out << failure.name;
}

bool Is(const std::string& state, const char* expected) {
    return state == expected;
}

const Failure kFailures[] = {
    {"Locked", "a library another program holds locked", Kind::File,
     [](StoreFailuresTest& t) {
         t.HoldLock();
         WriteResult result = AddCategory("Locked out");
         t.ReleaseLock();
         return result;
     },
     false, [](const std::string& s) { return Is(s, "HYT00"); }, "in use by another program"},
    {"ReadOnly", "a read-only library", Kind::File,
     [](StoreFailuresTest& t) {
         ResetStore();
         chmod(t.Library().c_str(), 0444);
         WriteResult result = AddCategory("Read only");
         ResetStore();
         chmod(t.Library().c_str(), 0644);
         return result;
     },
     false, [](const std::string& s) { return Is(s, "HY000"); }, "read-only"},
    {"FullDisk", "a library on a full disk", Kind::File,
     [](StoreFailuresTest& t) { return t.OnAFullDisk(); }, true,
     [](const std::string& s) { return Is(s, "HY000"); }, "full"},
    {"TeamServerGone", "a team library whose server went away", Kind::Team,
     [](StoreFailuresTest&) {
         WriteResult result;
         if (TeamServer("stop")) {
             result = AddCategory("Server gone");
             EXPECT_TRUE(TeamServer("start"));
             // Past the store's one-second pause before it connects again.
             std::this_thread::sleep_for(std::chrono::milliseconds(1100));
         } else {
             ADD_FAILURE() << "the team server could not be stopped";
         }
         return result;
     },
     false,
     // psqlODBC reports the server's "terminating connection" as HY000; a lost connection
     // may also come as class 08 or as the server's own 57P01.
     [](const std::string& s) { return s == "HY000" || s.rfind("08", 0) == 0 || s == "57P01"; },
     "connection"},
};

TEST_P(StoreFailuresTest, TheUserReadsTheFailedWritesOwnStateAndReason) {
    const Failure& failure = GetParam();
    if (failure.library == Kind::File) {
        SKIP_FOR_TEAM_LIBRARY(failure.name);
    } else if (!TeamLibrary() || std::getenv("BREVICOR_TEST_TEAM_SERVER") == nullptr) {
        GTEST_SKIP() << "a team library whose server the test may stop: "
                     << "set BREVICOR_TEST_TEAM_ODBCSYSINI, _URL and _SERVER";
    }
    if (failure.needsRoot && geteuid() != 0) {
        GTEST_SKIP() << "mounting a disk of its own needs root, as in CI";
    }
    InsertRow("Kept", "k", "kept text");
    // An earlier failure of another kind, whose reason must not be shown again.
    WriteResult earlier = AddCategory(std::string(256, 'n'));
    ASSERT_FALSE(earlier.stored);
    ASSERT_EQ(earlier.sqlstate, "22001") << earlier.message;

    WriteResult refused = failure.write(*this);
    ASSERT_FALSE(refused.stored) << failure.name;
    const std::string shown = WriteFailureText("The category was not added.", refused);
    EXPECT_TRUE(failure.expectedState(refused.sqlstate)) << shown;
    EXPECT_NE(shown.find("(SQLSTATE " + refused.sqlstate + ")"), std::string::npos) << shown;
    EXPECT_NE(shown.find(failure.reason), std::string::npos) << shown;
    EXPECT_EQ(shown.find("22001"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(earlier.message), std::string::npos) << shown;
    EXPECT_EQ(shown.rfind("The category was not added.\n\n", 0), 0u) << shown;

    // Once the fault is gone, the library takes writes again and has lost nothing.
    EXPECT_TRUE(AddCategory("Afterwards").stored) << LastFailure().Text();
    EXPECT_EQ(CountPhrasesInCategory("Kept"), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreFailuresTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& param) {
                             return std::string(param.param.id);
                         });

} // namespace
} // namespace brevicor::testing
