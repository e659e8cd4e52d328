#include "newlib/library_setup.h"

#include "framework/system_error.h"
#include "newlib/phrase_table_sql.h"
#include "store/odbc/checked.h"
#include "store/text/library_facts.h"

#include <windows.h>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>

namespace brevicor {

namespace {

// Every record the driver gave for the failed call, each with its SQLSTATE.
std::string Reason(const odbc::Error& error) {
    std::string text = error.Diag().Text();
    return text.empty() ? "the driver gave no reason" : text;
}

LibrarySetupResult Failure(std::string message) {
    return {LibrarySetupOutcome::Failed, std::move(message)};
}

// Asks the Access driver to make an empty database file, as its setup library documents.
bool CreateWithDriver(const std::string& path, std::string& reason) {
    std::string attributes = "CREATE_DB=\"" + path + "\" General";
    attributes.push_back('\0'); // the list ends with an empty attribute
    if (SQLConfigDataSource(nullptr, ODBC_ADD_DSN, text::kDriverName, attributes.c_str())) {
        return true;
    }
    DWORD code = 0;
    char message[SQL_MAX_MESSAGE_LENGTH] = {};
    WORD length = 0;
    if (SQLInstallerError(1, &code, message, sizeof message, &length) == SQL_SUCCESS &&
        message[0] != '\0') {
        reason = message;
    } else {
        reason = "the driver gave no reason";
    }
    if (code == ODBC_ERROR_LOAD_LIB_FAILED || code == ODBC_ERROR_INVALID_NAME ||
        code == ODBC_ERROR_COMPONENT_NOT_FOUND || code == ODBC_ERROR_REQUEST_FAILED) {
        reason += " (this Access driver has no setup library that can create database files)";
    }
    return false;
}

// Whether the library already holds the phrase table, asked of the driver's catalog.
bool PhraseTableExists(const odbc::Connection& connection) {
    odbc::Handle stmt(SQL_HANDLE_STMT, connection.Handle());
    if (!stmt) {
        throw odbc::Error("no statement", stmt.AllocFailure());
    }
    SQLCHAR table[] = "phrase";
    SQLCHAR type[] = "TABLE";
    odbc::Check(SQLTables(stmt.Get(), nullptr, 0, nullptr, 0, table, SQL_NTS, type, SQL_NTS), stmt,
                "the catalog");
    const SQLRETURN rc = SQLFetch(stmt.Get());
    if (rc != SQL_NO_DATA) {
        odbc::Check(rc, stmt, "the catalog");
    }
    return SQL_SUCCEEDED(rc);
}

// One prepared INSERT; the values go as parameters, so no SQL dialect's literals are involved.
void AddSamples(const odbc::Connection& connection) {
    odbc::Statement insert(connection,
                           "INSERT INTO phrase (category, code, content) VALUES (?, ?, ?)");
    for (const text::SamplePhrase& phrase : text::SamplePhrases()) {
        const std::string category = phrase.category;
        const std::string code = phrase.code;
        const std::string content = phrase.content;
        insert.BindText(1, category);
        insert.BindText(2, code);
        insert.BindText(3, content, true);
        insert.Execute();
    }
}

// Connects as the program does and adds what the library lacks. Every handle is gone on
// return, so the caller can remove a file this run made.
LibrarySetupResult FillLibrary(const std::string& path, bool withSamples, bool created) {
    std::optional<odbc::Connection> connection;
    try {
        // The program's own connection string, in the program's own 255-byte buffer: if this
        // connects, the program will too.
        connection.emplace(text::kConnectionString, text::kConnectionStringLength);
    } catch (const odbc::Error& error) {
        return Failure("cannot open " + path + " as a phrase library: " + Reason(error));
    }
    try {
        if (PhraseTableExists(*connection)) {
            return {LibrarySetupOutcome::Unchanged,
                    path + " already holds a phrase library; nothing was changed"};
        }
    } catch (const odbc::Error& error) {
        return Failure("cannot read the tables of " + path + ": " + Reason(error));
    }
    try {
        odbc::Statement(*connection, kPhraseTableSql).Execute();
    } catch (const odbc::Error& error) {
        return Failure("cannot add the phrase table to " + path + ": " + Reason(error));
    }
    if (withSamples) {
        try {
            AddSamples(*connection);
        } catch (const odbc::Error& error) {
            try {
                odbc::Statement(*connection, "DROP TABLE phrase").Execute(); // back as it was
            } catch (const odbc::Error&) {
                // The reason to report is the samples'.
            }
            return Failure("cannot add the sample phrases to " + path + ": " + Reason(error));
        }
    }
    const char* what = withSamples ? " with sample phrases" : ", empty";
    if (created) {
        return {LibrarySetupOutcome::Created, "created the phrase library " + path + what};
    }
    return {LibrarySetupOutcome::TableAdded, "added the phrase table to " + path + what};
}

} // namespace

LibrarySetupResult MakeLibraryReady(const std::string& folder, bool withSamples) {
    const std::string databaseFolder = folder + text::kLibraryFolder;
    const std::string path = folder + text::kLibraryWindowsPath;

    if (!CreateDirectoryA(databaseFolder.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesA(databaseFolder.c_str());
        if (error != ERROR_ALREADY_EXISTS || attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return Failure("cannot make the folder " + databaseFolder + ": " +
                           SystemErrorText(error));
        }
    }
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Failure(path + " is a folder, not a phrase library; nothing was changed");
    }
    const bool created = attributes == INVALID_FILE_ATTRIBUTES;
    if (created) {
        std::string reason;
        if (!CreateWithDriver(path, reason)) {
            return Failure("the Access driver could not create " + path + ": " + reason);
        }
    }
    LibrarySetupResult result = FillLibrary(path, withSamples, created);
    if (result.outcome == LibrarySetupOutcome::Failed) {
        // A file this run made and could not finish goes again; a file that was there stays.
        if (created) {
            DeleteFileA(path.c_str());
        } else {
            result.message += "; nothing was changed";
        }
    }
    return result;
}

} // namespace brevicor
