#include "store/odbc_session.h"

#include "store/odbc/handle.h"
#include "store/trace.h"

#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace brevicor {

namespace {

// What SQLError last wrote. The trace writes its message, as the program always has; the
// reason a caller reports comes from the failed call's own records instead (LastFailure).
struct ErrorRecord {
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER nativeError = 0;
    SQLCHAR message[256] = {};
    SQLSMALLINT messageLength = 0;
};

// Process-wide state of the store: one environment and one connection for the run, one
// statement at a time.
struct Session {
    // Frees the statement, then the connection, then the environment, and forgets all three.
    void Release();

    odbc::Handle env;
    odbc::Handle dbc;
    odbc::Handle stmt;
    bool firstUse = true;
    bool connected = false;
    // When the last connection attempt was made, so that a library out of reach (a server
    // down, a file not there yet) is asked again at most once a second, not in a busy loop.
    std::chrono::steady_clock::time_point lastAttempt;
    // Whether the driver entry for the connection string's driver names a database server (a
    // team library); found once per connection of the run.
    bool onServer = false;
    // Why the library could not be opened (or a team library's connection was lost).
    odbc::Diagnostic connectFailure;
    // The most recent failed call's own records.
    odbc::Diagnostic lastFailure;
    ErrorRecord errorRecord;
    SQLCHAR completed[1024] = {};
    SQLSMALLINT completedLength = 0;
};

// The connection lives for the run and is not closed by a destructor at exit: by then the
// driver may already have destroyed its own state (its destructors run before ours when it
// was loaded after start-up), and disconnecting would call into it. The operating system
// closes the file with the process; ResetStore closes it on purpose.
Session& g_session = *new Session;
unsigned g_generation = 0;

std::string ErrorRecordMessage() {
    return std::string(reinterpret_cast<const char*>(g_session.errorRecord.message));
}

// The diagnostic step: one SQLError over the three handles. Its result is not inspected.
void ErrorStep() {
    SQLError(g_session.env.Get(), g_session.dbc.Get(), g_session.stmt.Get(),
             g_session.errorRecord.state, &g_session.errorRecord.nativeError,
             g_session.errorRecord.message, sizeof g_session.errorRecord.message - 1,
             &g_session.errorRecord.messageLength);
}

// Keeps a failed call's own records, read from its handle before anything else can touch
// them, as the reason to report.
const odbc::Diagnostic& NoteFailure(odbc::Diagnostic diagnostic) {
    g_session.lastFailure = std::move(diagnostic);
    return g_session.lastFailure;
}

// A handle allocation that did not succeed: its parent's records, then the diagnostic step.
void NoteAllocation(const odbc::Handle& handle) {
    if (handle.AllocResult() != SQL_SUCCESS) {
        if (!handle) {
            NoteFailure(handle.AllocFailure());
        }
        ErrorStep();
    }
}

void Connect() {
    g_session.env = odbc::Handle(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    NoteAllocation(g_session.env);
    if (SQLRETURN rc = SQLSetEnvAttr(
            g_session.env.Get(), SQL_ATTR_ODBC_VERSION,
            reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(SQL_OV_ODBC3)), SQL_IS_INTEGER);
        rc != SQL_SUCCESS) {
        if (!SQL_SUCCEEDED(rc)) {
            NoteFailure(odbc::ReadDiagnostic(SQL_HANDLE_ENV, g_session.env.Get()));
        }
        ErrorStep();
    }
    if (g_session.dbc) {
        return;
    }
    g_session.dbc = odbc::Handle(SQL_HANDLE_DBC, g_session.env.Get());
    NoteAllocation(g_session.dbc);
    // The driver gets the whole 255-byte buffer, text then NULs, as the program always did.
    SQLCHAR connectionString[text::kConnectionStringLength + 1] = {};
    std::memcpy(connectionString, text::kConnectionString, sizeof text::kConnectionString);
    SQLRETURN rc = SQLDriverConnect(g_session.dbc.Get(), nullptr, connectionString,
                                    text::kConnectionStringLength, g_session.completed,
                                    sizeof g_session.completed, &g_session.completedLength,
                                    SQL_DRIVER_NOPROMPT);
    g_session.connected = SQL_SUCCEEDED(rc);
    if (rc != SQL_SUCCESS) {
        // Every record of the connection, the first read as it always was (SQLGetDiagRec,
        // record 1): the reason the library could not be opened.
        odbc::Diagnostic records = odbc::ReadDiagnostic(SQL_HANDLE_DBC, g_session.dbc.Get());
        if (!g_session.connected) {
            if (records.Empty()) {
                records =
                    g_session.dbc
                        ? odbc::Diagnostic::Of("08001", "The driver gave no reason for refusing "
                                                        "the connection.")
                        : g_session.lastFailure;
            }
            g_session.connectFailure = NoteFailure(std::move(records));
        }
        ErrorStep();
    }
}

constexpr auto kReconnectInterval = std::chrono::seconds(1);

bool StartsWithKey(const char* pair, const char* lowerKey) {
    for (; *lowerKey != '\0'; ++pair, ++lowerKey) {
        if (std::tolower(static_cast<unsigned char>(*pair)) != *lowerKey) {
            return false;
        }
    }
    return true;
}

// The value of `lowerKey` ("servername", say) in the installed driver entry of that name, as
// the driver manager lists it; empty when the entry or the key is not there. Asked of the
// driver manager, so it is known even while the server cannot be reached.
std::string DriverEntryValue(const char* lowerKey) {
    SQLCHAR description[256] = {};
    SQLCHAR attributes[4096] = {};
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    size_t keyLength = std::strlen(lowerKey);
    while (SQL_SUCCEEDED(SQLDrivers(g_session.env.Get(), direction, description, sizeof description,
                                    &descriptionLength, attributes, sizeof attributes,
                                    &attributesLength))) {
        direction = SQL_FETCH_NEXT;
        if (std::strcmp(reinterpret_cast<const char*>(description), text::kDriverName) != 0) {
            continue;
        }
        // Attributes come as "key=value" strings, each ended by a NUL, the list by another.
        for (const char* pair = reinterpret_cast<const char*>(attributes); *pair != '\0';
             pair += std::strlen(pair) + 1) {
            if (StartsWithKey(pair, lowerKey) && pair[keyLength] == '=') {
                return pair + keyLength + 1;
            }
        }
        return {};
    }
    return {};
}

// A team library's entry gives its server (Servername=...); a library file's never does.
bool DriverEntryNamesAServer() {
    return !DriverEntryValue("servername").empty();
}

void FirstConnection() {
    Connect();
    g_session.firstUse = false;
    g_session.lastAttempt = std::chrono::steady_clock::now();
    g_session.onServer = DriverEntryNamesAServer();
}

// The library file's connection is made once in the run, whatever its outcome. A team
// library's server may be down when the program starts, or restart while it runs: a connection
// that failed or was lost is made again by a later operation, at most once a second, so the
// store recovers once the server is back without hammering it meanwhile.
void ConnectOnFirstUse() {
    if (g_session.firstUse) {
        FirstConnection();
        return;
    }
    auto now = std::chrono::steady_clock::now();
    if (!g_session.onServer || g_session.connected || !g_session.dbc ||
        now - g_session.lastAttempt < kReconnectInterval) {
        return;
    }
    g_session.lastAttempt = now;
    g_session.stmt.Reset();
    SQLDisconnect(g_session.dbc.Get()); // refused harmlessly when the connection never came up
    g_session.dbc.Reset();
    g_session.connectFailure = {};
    Connect();
    ++g_generation; // what callers learnt about the library may no longer hold
}

// A team library's call that failed because the connection went away (SQLSTATE class 08, or
// the driver now calls the connection dead: a server shut down says 57P01) leaves the
// connection to be made again by a later operation.
void NoteLostConnection(const odbc::Diagnostic& failure) {
    if (!g_session.onServer || !g_session.connected) {
        return;
    }
    SQLUINTEGER dead = SQL_CD_FALSE;
    bool lost = failure.SqlState().rfind("08", 0) == 0 ||
                (SQL_SUCCEEDED(SQLGetConnectAttr(g_session.dbc.Get(), SQL_ATTR_CONNECTION_DEAD,
                                                 &dead, SQL_IS_UINTEGER, nullptr)) &&
                 dead == SQL_CD_TRUE);
    if (lost) {
        g_session.connected = false;
        g_session.connectFailure = failure;
    }
}

// The records of a failed statement call, kept; for the statement's own handle.
const odbc::Diagnostic& NoteStatementFailure() {
    return NoteFailure(odbc::ReadDiagnostic(SQL_HANDLE_STMT, g_session.stmt.Get()));
}

} // namespace

bool OpenStatement() {
    ConnectOnFirstUse();
    g_session.stmt = odbc::Handle(SQL_HANDLE_STMT, g_session.dbc.Get());
    if (g_session.stmt.AllocResult() != SQL_SUCCESS) {
        odbc::Diagnostic failure;
        if (!g_session.stmt) {
            // Without a connection, the reason is why there is none.
            failure = g_session.connected || g_session.connectFailure.Empty()
                          ? g_session.stmt.AllocFailure()
                          : g_session.connectFailure;
            NoteFailure(failure);
        }
        ErrorStep();
        NoteLostConnection(failure);
    }
    return static_cast<bool>(g_session.stmt);
}

SQLRETURN ExecuteStatement() {
    SQLRETURN rc = SQLExecute(g_session.stmt.Get());
    switch (rc) {
    case SQL_SUCCESS:
        WriteTrace("SQL_SUCCESS\n");
        break;
    case SQL_SUCCESS_WITH_INFO:
        WriteTrace("SQL_SUCCESS_WITH_INFO\n");
        break;
    case SQL_STILL_EXECUTING:
        WriteTrace("SQL_STILL_EXECUTING\n");
        break;
    case SQL_NEED_DATA:
        WriteTrace("SQL_NEED_DATA\n");
        break;
    case SQL_NO_DATA:
        ErrorStep();
        WriteTrace(ErrorRecordMessage().c_str());
        WriteTrace("SQL_NO_DATA\n");
        break;
    case SQL_ERROR: {
        const odbc::Diagnostic& failure = NoteStatementFailure();
        ErrorStep();
        WriteTrace(ErrorRecordMessage().c_str());
        NoteLostConnection(failure);
        break;
    }
    case SQL_INVALID_HANDLE:
        WriteTrace("SQL_INVALID_HANDLE\n");
        break;
    default:
        WriteTrace("default\n");
        break;
    }
    return rc;
}

int CloseStatement() {
    g_session.stmt.Reset();
    return 0;
}

const odbc::Diagnostic& LastFailure() {
    return g_session.lastFailure;
}

bool LibraryIsOnServer() {
    ConnectOnFirstUse();
    return g_session.onServer;
}

std::string LibraryServerName() {
    if (!LibraryIsOnServer()) {
        return {};
    }
    std::string name = DriverEntryValue("servername");
    if (std::string port = DriverEntryValue("port"); !port.empty()) {
        name += ":" + port;
    }
    if (std::string database = DriverEntryValue("database"); !database.empty()) {
        name += "/" + database;
    }
    return name;
}

void Session::Release() {
    stmt.Reset();
    if (dbc && connected) {
        SQLDisconnect(dbc.Get());
    }
    dbc.Reset();
    env.Reset();
    firstUse = true;
    connected = false;
    onServer = false;
    connectFailure = {};
    lastFailure = {};
    errorRecord = ErrorRecord{};
}

void ResetStore() {
    g_session.Release();
    ++g_generation;
}

unsigned StoreGeneration() {
    return g_generation;
}

StoreTransaction::StoreTransaction() {
    ConnectOnFirstUse();
    if (!g_session.connected) {
        m_failure = g_session.connectFailure;
        return;
    }
    SQLRETURN rc = SQLSetConnectAttr(g_session.dbc.Get(), SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    m_started = SQL_SUCCEEDED(rc);
    if (!m_started) {
        m_failure = NoteFailure(odbc::ReadDiagnostic(SQL_HANDLE_DBC, g_session.dbc.Get()));
        ErrorStep();
    }
}

StoreTransaction::~StoreTransaction() {
    End(SQL_ROLLBACK);
}

bool StoreTransaction::Commit() {
    if (!m_started || m_ended) {
        return false;
    }
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, g_session.dbc.Get(), SQL_COMMIT))) {
        m_failure = NoteFailure(odbc::ReadDiagnostic(SQL_HANDLE_DBC, g_session.dbc.Get()));
        ErrorStep();
        End(SQL_ROLLBACK);
        return false;
    }
    m_ended = true;
    SQLSetConnectAttr(g_session.dbc.Get(), SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    return true;
}

void StoreTransaction::End(SQLSMALLINT completion) {
    if (!m_started || m_ended) {
        return;
    }
    m_ended = true;
    // The reason a write failed stays the one to report: the rollback's own diagnostics, if
    // any, are not read.
    SQLEndTran(SQL_HANDLE_DBC, g_session.dbc.Get(), completion);
    // Every later statement is durable on its own again, as the program's other writes expect.
    SQLSetConnectAttr(g_session.dbc.Get(), SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

StoreOperation::StoreOperation(const std::string& statementText) {
    m_hasStatement = OpenStatement();
    if (!m_hasStatement) {
        m_failure = g_session.lastFailure;
        return;
    }
    std::vector<SQLCHAR> text(statementText.begin(), statementText.end());
    text.push_back(0);
    if (!SQL_SUCCEEDED(SQLPrepare(g_session.stmt.Get(), text.data(),
                                  static_cast<SQLINTEGER>(statementText.size())))) {
        // Not executed: executing an unprepared statement would only add the driver manager's
        // sequence error. The trace still shows the driver's reason, as for a rejected one.
        Fail(NoteStatementFailure());
        ErrorStep();
        WriteTrace(ErrorRecordMessage().c_str());
        return;
    }
    m_executeResult = ExecuteStatement();
    if (m_executeResult == SQL_ERROR) {
        m_failure = g_session.lastFailure;
    } else if (m_executeResult == SQL_INVALID_HANDLE) {
        Fail(odbc::Diagnostic::Of("HY000", "The statement's handle was not valid."));
    }
}

StoreOperation::~StoreOperation() {
    CloseStatement();
}

void StoreOperation::Fail(odbc::Diagnostic diagnostic) {
    if (m_failure.Empty()) {
        m_failure = std::move(diagnostic);
        if (m_failure.Empty()) {
            m_failure = odbc::Diagnostic::Of("HY000", "The driver gave no reason.");
        }
        NoteFailure(m_failure);
    }
}

bool StoreOperation::Executed() const {
    return m_hasStatement && (SQL_SUCCEEDED(m_executeResult) || m_executeResult == SQL_NO_DATA);
}

void StoreOperation::BindColumn(SQLUSMALLINT column, char* buffer, SQLLEN* indicator) {
    buffer[0] = '\0';
    *indicator = 0;
    if (!m_hasStatement) {
        return;
    }
    if (!SQL_SUCCEEDED(SQLBindCol(g_session.stmt.Get(), column, SQL_C_CHAR, buffer,
                                  kColumnBufferSize, indicator))) {
        Fail(odbc::ReadDiagnostic(SQL_HANDLE_STMT, g_session.stmt.Get()));
    }
}

bool StoreOperation::FetchRow() {
    if (!m_hasStatement) {
        return false;
    }
    SQLRETURN rc = SQLFetch(g_session.stmt.Get());
    // After a failed call no row counts: a column that could not be bound would read as
    // empty text. The first failure stays the reason.
    if (!m_failure.Empty()) {
        return false;
    }
    if (SQL_SUCCEEDED(rc)) {
        return true; // a value cut to its buffer (success with information) is a row too
    }
    if (rc == SQL_INVALID_HANDLE) {
        Fail(odbc::Diagnostic::Of("HY000", "The statement's handle was not valid."));
    } else if (rc != SQL_NO_DATA) {
        // Reads end with what they have, but the reason is kept for whoever asks.
        Fail(odbc::ReadDiagnostic(SQL_HANDLE_STMT, g_session.stmt.Get()));
        NoteLostConnection(m_failure);
    }
    return false;
}

std::string ColumnText(const char* buffer, SQLLEN indicator) {
    if (indicator == SQL_NULL_DATA) {
        return {};
    }
    return std::string(buffer, strnlen(buffer, kColumnBufferSize));
}

std::string FormatStatement(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

} // namespace brevicor
