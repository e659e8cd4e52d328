/*
 * Builds a fresh library for each test and gives tests a live ODBC connection to it. make_library
 * forks and runs the library tool with the schema script plus any extra arguments. SetUp makes a
 * temporary folder, creates the library under database/, moves the working directory there and
 * allocates the environment and connection handles. TearDown undoes these steps in reverse order.
 * The helpers connect, run, run_direct, query and scalar share the connection handle, and each one
 * leaves the latest diagnostics in last_diag.
 */
#include "library_fixture.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace brevicor::test {

// The child exits with 127 if execv fails. A child that does not exit normally, for example one
// killed by a signal, makes the result -1.
int make_library(const fs::path& out, const std::vector<std::string>& extra) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<std::string> args = {BREVICOR_NEWLIB, out.string(), BREVICOR_SCHEMA_SQL};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void LibraryTest::SetUp() {
    // Running the binary by hand works too; ctest sets the same variable.
    setenv("ODBCSYSINI", BREVICOR_ODBC_DIR, 0);
    // mkdtemp replaces the trailing XXXXXX in place, so templ ends up holding the created folder's
    // name.
    std::string templ = (fs::temp_directory_path() / "brevicor-engine-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    work_ = templ;
    fs::create_directories(work_ / "database");
    // The library is created before the working directory changes, so library_path() here is still
    // an absolute path under work_.
    ASSERT_EQ(make_library(library_path()), 0);
    old_cwd_ = fs::current_path();
    // From here on, relative paths used by a connection resolve against the temporary folder.
    fs::current_path(work_);
    env_.emplace(SQL_HANDLE_ENV, nullptr);
    ASSERT_NE(env_->get(), nullptr);
    // ODBC requires the version to be set on the environment before a connection handle can be
    // allocated from it.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetEnvAttr(env_->get(), SQL_ATTR_ODBC_VERSION,
                                            reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)));
    dbc_.emplace(SQL_HANDLE_DBC, env_->get());
    ASSERT_NE(dbc_->get(), nullptr);
}

// Teardown runs in reverse order: disconnect before freeing the connection handle, and free that
// before the environment.
void LibraryTest::TearDown() {
    disconnect();
    dbc_.reset();
    env_.reset();
    if (!old_cwd_.empty()) {
        fs::current_path(old_cwd_);
    }
    if (!work_.empty()) {
        std::error_code ec;
        // Owner permissions are restored so that remove_all can delete a library a test made
        // read-only; the error_code overloads keep cleanup from throwing.
        fs::permissions(library_path(), fs::perms::owner_all, ec);
        fs::remove_all(work_, ec);
    }
}

SQLRETURN LibraryTest::connect(const std::string& text, SQLSMALLINT length) {
    // The buffer holds at least 256 zero bytes, so the default length of 255 reads NUL padding
    // after the text. For example, a 40-byte string is passed as 40 bytes of text followed by 215
    // NULs.
    std::vector<SQLCHAR> buffer(std::max<std::size_t>(text.size() + 1, 256), 0);
    std::copy(text.begin(), text.end(), buffer.begin());
    SQLCHAR out[512] = {};
    SQLSMALLINT out_length = 0;
    const SQLRETURN rc = SQLDriverConnect(dbc_->get(), nullptr, buffer.data(), length, out,
                                          sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
    last_diag = diagnostics(SQL_HANDLE_DBC, dbc_->get());
    // connected_ records only successful connects, so disconnect() never calls SQLDisconnect on a
    // handle that never connected.
    connected_ = SQL_SUCCEEDED(rc);
    return rc;
}

void LibraryTest::disconnect() {
    if (connected_) {
        SQLDisconnect(dbc_->get());
        connected_ = false;
    }
}

SQLRETURN LibraryTest::run(const std::string& sql) {
    Handle stmt(SQL_HANDLE_STMT, dbc_->get());
    EXPECT_NE(stmt.get(), nullptr);
    auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data()));
    SQLRETURN rc = SQLPrepare(stmt.get(), text, static_cast<SQLINTEGER>(sql.size()));
    if (SQL_SUCCEEDED(rc)) {
        rc = SQLExecute(stmt.get());
    }
    // Diagnostics are read here because stmt is freed when the function returns.
    last_diag = diagnostics(SQL_HANDLE_STMT, stmt.get());
    return rc;
}

SQLRETURN LibraryTest::run_direct(const std::string& sql) {
    Handle stmt(SQL_HANDLE_STMT, dbc_->get());
    auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data()));
    // SQL_NTS depends on std::string data being NUL-terminated.
    const SQLRETURN rc = SQLExecDirect(stmt.get(), text, SQL_NTS);
    last_diag = diagnostics(SQL_HANDLE_STMT, stmt.get());
    return rc;
}

Rows LibraryTest::query(const std::string& sql) {
    Rows rows;
    Handle stmt(SQL_HANDLE_STMT, dbc_->get());
    auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data()));
    const SQLRETURN rc = SQLExecDirect(stmt.get(), text, static_cast<SQLINTEGER>(sql.size()));
    last_diag = diagnostics(SQL_HANDLE_STMT, stmt.get());
    EXPECT_EQ(rc, SQL_SUCCESS) << sql << ": " << (last_diag.empty() ? "" : last_diag[0].message);
    if (!SQL_SUCCEEDED(rc)) {
        return rows;
    }
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQLNumResultCols(stmt.get(), &columns), SQL_SUCCESS);
    // The loop ends at SQL_NO_DATA, and it also ends on any error or SQL_SUCCESS_WITH_INFO from
    // SQLFetch.
    while (SQLFetch(stmt.get()) == SQL_SUCCESS) {
        std::vector<Cell> row;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            // Small pieces on purpose: exercises continued SQLGetData calls.
            std::string value;
            bool is_null = false;
            for (;;) {
                char piece[100];
                SQLLEN indicator = 0;
                const SQLRETURN g =
                    SQLGetData(stmt.get(), c, SQL_C_CHAR, piece, sizeof piece, &indicator);
                if (g == SQL_NO_DATA) {
                    break;
                }
                EXPECT_TRUE(SQL_SUCCEEDED(g));
                if (!SQL_SUCCEEDED(g)) {
                    break;
                }
                if (indicator == SQL_NULL_DATA) {
                    is_null = true;
                    break;
                }
                // While more data remains, indicator holds the remaining total rather than the
                // piece size, so each piece is capped at 99 bytes (the last of the 100 is the
                // NUL). A 250-byte value arrives as 99, 99, then 52 bytes, the last with
                // SQL_SUCCESS.
                const auto got = std::min<SQLLEN>(indicator, sizeof piece - 1);
                value.append(piece, static_cast<std::size_t>(got));
                if (g == SQL_SUCCESS) {
                    break;
                }
            }
            row.push_back(is_null ? Cell{} : Cell{value});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string LibraryTest::scalar(const std::string& sql) {
    const Rows rows = query(sql);
    // A NULL first cell counts as no value, the same as no rows or no columns.
    if (rows.empty() || rows[0].empty() || !rows[0][0]) {
        ADD_FAILURE() << "no value from " << sql;
        return {};
    }
    return *rows[0][0];
}

} // namespace brevicor::test
