// People inspect and repair their library with unixODBC's isql; it must work end to end.
#include "library_fixture.hpp"

#include <link.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace brevicor::test {
namespace {

// Result of one isql run; status stays -1 when the pipe could not be opened or isql did not exit
// normally.
struct Outcome {
    int status = -1;
    std::string output;
};

// In a sanitizer build the driver needs the sanitizer runtimes, which isql does not link:
// hand isql the ones this test process has loaded.
std::string sanitizer_preload() {
    std::string preload;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find("libasan.so") != std::string::npos ||
                name.find("libubsan.so") != std::string::npos) {
                auto& out = *static_cast<std::string*>(data);
                // Multiple runtimes are joined with ':', the LD_PRELOAD separator, so finding
                // libasan and then libubsan gives "libasan...:libubsan...".
                out += (out.empty() ? "" : ":") + name;
            }
            // Returning 0 keeps dl_iterate_phdr walking every loaded object.
            return 0;
        },
        &preload);
    // The trailing space lets the result prefix the shell command as environment assignments;
    // without a sanitizer runtime nothing is prepended, and leak detection is turned off for the
    // isql process.
    return preload.empty() ? "" : "LD_PRELOAD=" + preload + " ASAN_OPTIONS=detect_leaks=0 ";
}

// Feeds `script` to `isql -b -k <connection>` and collects everything it prints.
Outcome run_isql(const fs::path& folder, const std::string& connection, const std::string& script) {
    const fs::path input = folder / "isql-input.sql";
    // The script is written to a file each call and redirected into isql as standard input,
    // replacing any earlier script.
    std::ofstream(input, std::ios::binary) << script;
    // Stderr is merged into the pipe so diagnostics appear in the output the tests search.
    const std::string command = sanitizer_preload() + "isql -b -v -k \"" + connection + "\" < \"" +
                                input.string() + "\" 2>&1";
    Outcome out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buf[4096];
    std::size_t n = 0;
    // Reads until end of stream so the whole transcript is captured before pclose waits for isql.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) {
        out.output.append(buf, n);
    }
    const int status = pclose(pipe);
    // WEXITSTATUS is meaningful only after a normal exit; a signal-killed isql reports -1.
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

class IsqlTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // Skips rather than fails where isql is missing; the base SetUp runs first so the fixture
        // is ready either way.
        if (std::system("command -v isql > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "isql is not installed";
        }
        connection_ = "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + library_path().string();
    }
    std::string connection_;
};

TEST_F(IsqlTest, InspectAndRepairALibrary) {
    const Outcome out = run_isql(
        work_, connection_,
        "INSERT INTO phrase (category, code, content) VALUES ('Inspect', 'by-hand', 'typed')\n"
        "UPDATE phrase SET content = 'repaired in isql' WHERE code = 'BY-HAND'\n"
        "SELECT * FROM phrase\n"
        "help phrase\n");
    EXPECT_EQ(out.status, 0) << out.output;
    // "1 rows fetched" expects the SELECT to return only the inserted row.
    for (const char* expected : {"repaired in isql", "Inspect", "PhraseID", "category", "content",
                                 "COUNTER", "LONGCHAR", "1 rows fetched"}) {
        EXPECT_NE(out.output.find(expected), std::string::npos)
            << "missing '" << expected << "' in:\n"
            << out.output;
    }
    // A fresh connection confirms isql's changes reached the library file; category 'inspect'
    // again relies on case-insensitive matching.
    ASSERT_EQ(connect(), SQL_SUCCESS);
    EXPECT_EQ(scalar("SELECT content FROM phrase WHERE code = 'by-hand' AND category = 'inspect'"),
              "repaired in isql");
}

TEST_F(IsqlTest, DdlRunsWithoutAFalseError) {
    const Outcome out = run_isql(work_, connection_,
                                 "CREATE TABLE notes (body TEXT)\n"
                                 "CREATE VIEW note_view AS SELECT body FROM notes\n"
                                 "ALTER TABLE notes ADD COLUMN stamp INTEGER\n"
                                 "DROP VIEW note_view\n"
                                 "DROP TABLE notes\n");
    EXPECT_EQ(out.status, 0) << out.output;
    // Statements that return no result set must not be reported as errors.
    EXPECT_EQ(out.output.find("ERROR"), std::string::npos) << out.output;
    ASSERT_EQ(connect(), SQL_SUCCESS);
    // LIKE 'note%' covers both notes and note_view, so 0 means both drops took effect.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'note%'"), "0");
}

// Access SQL typed into isql: text joined with + and &, Access types as declared, dates.
TEST_F(IsqlTest, AccessSqlTypedByHand) {
    const Outcome out = run_isql(
        work_, connection_,
        "INSERT INTO phrase (category, code, content) VALUES ('Greetings', 'hi', 'Hi.')\n"
        "UPDATE phrase SET content = content + ' Bye.'\n"
        "SELECT content & ' / ' & category + ': ' + code FROM phrase\n"
        "UPDATE phrase SET content = content * 2\n"
        "CREATE TABLE kinds (id COUNTER, x LONGCHAR, flag BIT, price MONEY, "
        "amount DECIMAL(19,4), stamp DATETIME)\n"
        "INSERT INTO kinds (x, price, amount, stamp) VALUES ('memo', '123456789012345.6789', "
        "'-123456789012345.6789', #1/31/2027 10:30 PM#)\n"
        "SELECT id, flag, price, amount, stamp FROM kinds "
        "WHERE stamp > {ts '2027-01-31 00:00:00'}\n"
        "help kinds\n");
    // MONEY is expected to be reported as CURRENCY, and the Access date literal comes back in
    // 24-hour form.
    for (const char* expected :
         {"Hi. Bye. / Greetings: hi", "is not a number", "123456789012345.6789",
          "-123456789012345.6789", "2027-01-31 22:30:00", "COUNTER", "LONGCHAR", "BIT", "CURRENCY",
          "DECIMAL", "DATETIME"}) {
        EXPECT_NE(out.output.find(expected), std::string::npos)
            << "missing '" << expected << "' in:\n"
            << out.output;
    }
    ASSERT_EQ(connect(), SQL_SUCCESS);
    EXPECT_EQ(scalar("SELECT content FROM phrase"), "Hi. Bye.");
}

TEST_F(IsqlTest, ReportsTheEnginesMessageForABadStatement) {
    const Outcome out = run_isql(work_, connection_, "SELECT nosuch FROM phrase\n");
    // The engine's own message text must pass through isql to the user.
    EXPECT_NE(out.output.find("no such column: nosuch"), std::string::npos) << out.output;
}

} // namespace
} // namespace brevicor::test
