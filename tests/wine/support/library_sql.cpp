/*
 * Gives a test its own ODBC connections to a library, apart from the program's store.
 * ExecLibrarySql runs one statement over the program's connection string; QueryLibrary connects by
 * DBQ and driver name to any library and reads back the text of each column. LibraryLock keeps a
 * connection with an exclusive transaction open until it is destroyed, when it rolls back. Each
 * turns an odbc::Error into a failure of the current test instead of letting it escape.
 */
#include "tests/wine/support/library_sql.h"

#include <gtest/gtest.h>

namespace brevicor::testing {

namespace {

std::string ConnectionTo(const std::string& library) {
    return "DBQ=" + library + ";DRIVER={" + text::kDriverName + "}";
}

} // namespace

void ExecLibrarySql(const std::string& sql) {
    try {
        odbc::Connection connection(text::kConnectionString);
        odbc::Statement(connection, sql).Execute();
    } catch (const odbc::Error& error) {
        // The statement is cut to 200 characters, so a long insert does not swamp the failure
        // message.
        ADD_FAILURE() << sql.substr(0, 200) << ": " << error.what();
    }
}

std::vector<LibraryRow> QueryLibrary(const std::string& sql, SQLUSMALLINT columns,
                                     const std::string& library) {
    std::vector<LibraryRow> rows;
    try {
        odbc::Connection connection(ConnectionTo(library));
        odbc::Statement query(connection, sql);
        query.Execute();
        while (query.Fetch()) {
            LibraryRow row;
            // Columns are numbered from 1, as ODBC numbers them.
            for (SQLUSMALLINT column = 1; column <= columns; ++column) {
                row.push_back(query.Text(column));
            }
            rows.push_back(std::move(row));
        }
    } catch (const odbc::Error& error) {
        ADD_FAILURE() << library << ": " << sql << ": " << error.what();
    }
    return rows;
}

LibraryLock::LibraryLock(const std::string& library) {
    try {
        m_connection.emplace(ConnectionTo(library));
        odbc::Statement(*m_connection, "BEGIN EXCLUSIVE").Execute();
        // m_held is set only after the transaction began, so the destructor rolls back only a
        // transaction that exists.
        m_held = true;
    } catch (const odbc::Error& error) {
        ADD_FAILURE() << "the library could not be held: " << error.what();
    }
}

LibraryLock::~LibraryLock() {
    if (m_held) {
        try {
            // Rolling back leaves the library as it was; the connection closes when the optional
            // member is destroyed.
            odbc::Statement(*m_connection, "ROLLBACK").Execute();
        } catch (const odbc::Error& error) {
            ADD_FAILURE() << "the library could not be let go: " << error.what();
        }
    }
}

} // namespace brevicor::testing
