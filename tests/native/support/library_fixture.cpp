/*
 * Puts each store test on a new library and gives tests their own way to reach it outside the
 * store. SetUp points the driver manager at the team folder when one is set, runs the engine
 * fixture, remakes the team tables, resets the store and sends its trace lines into one shared
 * buffer; TearDown undoes this in reverse. Exec, Query and InsertRow open a test connection only
 * around their own statements. HoldLock keeps one open under an exclusive transaction until
 * ReleaseLock.
 */
#include "tests/native/support/library_fixture.h"

#include "store/odbc_session.h"
#include "store/trace.h"

#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

namespace brevicor::testing {

namespace {

// Filled by CollectTrace while it is the observer. Cleared by SetUp and by TakeTrace.
std::string g_trace;

void CollectTrace(const char* text) {
    g_trace += text;
}

const char* TeamFolder() {
    const char* folder = std::getenv("BREVICOR_TEST_TEAM_ODBCSYSINI");
    // An empty variable counts as unset, so the file library is used.
    return folder != nullptr && *folder != '\0' ? folder : nullptr;
}

// Drops the team library's tables and makes them again from the team schema, with psql and
// the server's URL (BREVICOR_TEST_TEAM_URL): each test starts from new, empty tables, whatever
// the one before did to them.
bool RemakeTeamTables() {
    const char* url = std::getenv("BREVICOR_TEST_TEAM_URL");
    if (url == nullptr) {
        return false;
    }
    pid_t child = fork();
    if (child == 0) {
        // In the child only. The -X flag skips the user's psql startup file. ON_ERROR_STOP makes
        // any failing statement end psql with a nonzero status, and the drop runs before the
        // schema file.
        setenv("PGOPTIONS", "-c client_min_messages=warning", 1);
        execlp("psql", "psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", url, "-c",
               "DROP TABLE IF EXISTS phrase, phrase_history CASCADE", "-f",
               BREVICOR_TEAM_SCHEMA_SQL, static_cast<char*>(nullptr));
        // Reached only if execlp failed, for example when psql is not on the path; status 127
        // makes the parent report failure.
        _exit(127);
    }
    int status = 0;
    // True only when the fork worked, the child was waited for, and psql exited normally with
    // status 0. A failed fork returns -1, which gives false.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

bool TeamLibrary() {
    return TeamFolder() != nullptr;
}

bool TeamServer(const char* command) {
    const char* server = std::getenv("BREVICOR_TEST_TEAM_SERVER");
    if (server == nullptr) {
        return false;
    }
    // The command path is single-quoted for the shell, and its output is discarded. Success is an
    // exit status of 0.
    return std::system(("'" + std::string(server) + "' " + command + " >/dev/null").c_str()) == 0;
}

std::string EveryByte() {
    std::string bytes;
    for (int b = 1; b <= 255; ++b) {
        // Gives 255 bytes on a file library and 250 on the team library.
        bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        if (!(undefined && TeamLibrary())) {
            bytes += static_cast<char>(b);
        }
    }
    return bytes;
}

void StoreTest::SetUp() {
    const char* team = TeamFolder();
    if (team != nullptr) {
        // Before anything reaches the driver manager: it reads the variable once per process.
        setenv("ODBCSYSINI", team, 1);
    }
    brevicor::test::LibraryTest::SetUp();
    if (team != nullptr) {
        ASSERT_TRUE(RemakeTeamTables()) << "the team tables could not be made afresh";
    }
    // Reset after the fixture's setup, so the store keeps nothing from a previous test or a
    // previous library.
    ResetStore();
    g_trace.clear();
    SetTraceObserver(&CollectTrace);
}

void StoreTest::TearDown() {
    // The reverse of SetUp: the observer is removed first, then the store is reset, then the
    // fixture is torn down.
    SetTraceObserver(nullptr);
    ResetStore();
    brevicor::test::LibraryTest::TearDown();
}

// Each helper connects for its own statements only, so that the test's connection is never
// open while the library file is removed or replaced.
void StoreTest::Exec(const std::string& sql) {
    ASSERT_TRUE(SQL_SUCCEEDED(connect()));
    SQLRETURN rc = run_direct(sql);
    // SQL_NO_DATA also passes, because an update or delete that matches no rows returns it. Only
    // the first 200 characters of the statement are reported.
    EXPECT_TRUE(SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        << sql.substr(0, 200) << ": " << (last_diag.empty() ? "" : last_diag[0].message);
    disconnect();
}

std::vector<std::vector<std::string>> StoreTest::Query(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    if (!SQL_SUCCEEDED(connect())) {
        ADD_FAILURE() << "test connection failed";
        return rows;
    }
    for (const auto& cells : query(sql)) {
        std::vector<std::string> row;
        for (const brevicor::test::Cell& cell : cells) {
            // A NULL cell comes back as "<null>", so it stays distinct from an empty string.
            row.push_back(cell.value_or("<null>"));
        }
        rows.push_back(std::move(row));
    }
    disconnect();
    return rows;
}

int StoreTest::InsertRow(const std::string& category, const std::string& code,
                         const std::string& content) {
    using brevicor::test::literal;
    Exec("INSERT INTO phrase (category, code, content) VALUES (" + literal(category) + ", " +
         literal(code) + ", " + literal(content) + ")");
    // The largest PhraseID right after the insert is taken as the new row's id. When the query
    // returns nothing, the result is -1.
    auto rows = Query("SELECT MAX(PhraseID) FROM phrase");
    return rows.empty() ? -1 : std::atoi(rows[0][0].c_str());
}

void StoreTest::RemoveLibrary() {
    std::filesystem::remove(library_path());
}

void StoreTest::HoldLock() {
    ASSERT_TRUE(SQL_SUCCEEDED(connect()));
    // The transaction stays open, so the store's writes meet the lock until ReleaseLock rolls it
    // back and closes the connection.
    ASSERT_TRUE(SQL_SUCCEEDED(run_direct("BEGIN EXCLUSIVE")));
}

void StoreTest::ReleaseLock() {
    run_direct("ROLLBACK");
    disconnect();
}

std::string StoreTest::TakeTrace() {
    // Copies the collected lines, then clears the buffer, so each call returns only what came
    // since the last one.
    std::string taken = g_trace;
    g_trace.clear();
    return taken;
}

} // namespace brevicor::testing
