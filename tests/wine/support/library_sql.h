#pragma once

// A connection of the test's own to a library, for what the program itself never does: rows
// with a chosen PhraseID or raw bytes, every row read back as stored, and another program
// holding the library locked. A library is named as the connection string's DBQ names it:
// relative to the test's folder, or a full path.
#include "store/odbc/checked.h"
#include "store/text/library_facts.h"

#include <optional>
#include <string>
#include <vector>

namespace brevicor::testing {

// Runs one statement on database/phrases.mdb; fails the current test when it does not run.
void ExecLibrarySql(const std::string& sql);

// A row as read: each value whole, a NULL as none.
using LibraryRow = std::vector<std::optional<std::string>>;

// Every row of a query on the library, its first `columns` values; fails the current test when
// the library cannot be read.
std::vector<LibraryRow> QueryLibrary(const std::string& sql, SQLUSMALLINT columns,
                                     const std::string& library = text::kLibraryPath);

// Another program holding the library: a connection of its own with an exclusive transaction
// open for as long as the object lives.
class LibraryLock {
public:
    explicit LibraryLock(const std::string& library = text::kLibraryPath);
    ~LibraryLock();
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

    bool Held() const { return m_held; }

private:
    std::optional<odbc::Connection> m_connection;
    bool m_held = false;
};

} // namespace brevicor::testing
