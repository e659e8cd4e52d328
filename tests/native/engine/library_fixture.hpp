// Test fixture: a fresh library file in database/phrases.mdb under a temporary working folder,
// reached exactly as the program reaches it (driver manager, program connection string).
#pragma once

#include "store/odbc/handle.h"
#include "store/text/library_facts.h"
#include "store/text/sql_literal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brevicor::test {

// The program's connection string; it passes it with length 255, NUL bytes after the text.
inline const std::string kProgramConnection = text::kConnectionString;

using DiagRecord = odbc::DiagnosticRecord;

// Every diagnostic record on a handle.
inline std::vector<DiagRecord> diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    return odbc::ReadDiagnostic(type, handle).Records();
}

// SQL string literal the way the program writes one, in the engine tests' spelling.
inline std::string literal(const std::string& bytes) {
    return text::SqlLiteral(bytes);
}

using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;

// The ODBC layer's owning handle, in the engine tests' spelling.
class Handle : public odbc::Handle {
public:
    using odbc::Handle::Handle;
    SQLHANDLE get() const { return Get(); }
    SQLSMALLINT type() const { return Type(); }
};

// Runs `brevicor-newlib OUT schema [extra...]`; returns its exit status.
int make_library(const std::filesystem::path& out, const std::vector<std::string>& extra = {});

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connects with the program's string (length 255, NUL padded) unless told otherwise.
    SQLRETURN connect(const std::string& text = kProgramConnection, SQLSMALLINT length = 255);
    void disconnect();

    // SQLPrepare + SQLExecute, as the program does; diagnostics land in last_diag.
    SQLRETURN run(const std::string& sql);
    SQLRETURN run_direct(const std::string& sql);
    // Runs a query and reads every cell completely with SQLGetData (SQL_C_CHAR).
    Rows query(const std::string& sql);
    // First cell of the first row, or fails the test.
    std::string scalar(const std::string& sql);

    std::filesystem::path library_path() const { return work_ / "database" / "phrases.mdb"; }

    std::filesystem::path work_;
    std::filesystem::path old_cwd_;
    std::optional<Handle> env_;
    std::optional<Handle> dbc_;
    bool connected_ = false;
    std::vector<DiagRecord> last_diag;
};

} // namespace brevicor::test
