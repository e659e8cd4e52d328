/*
 * Wraps ODBC calls so that a failed call is thrown as an Error carrying the records left on the
 * handle it was made on. A Connection allocates an ODBC 3 environment, then a connection handle on
 * it, then connects without prompting. A Statement allocates its handle on a Connection's handle
 * and prepares its SQL at once, so the Connection must outlive it. Parameters are bound by address
 * through a fixed array of length words, and results are read after Fetch, column by column, with
 * SQLGetData.
 */
#include "store/odbc/checked.h"

#include <algorithm>
#include <vector>

namespace brevicor::odbc {

namespace {

// With no records the description stands alone; otherwise it reads, for example, "the library
// could not be opened: [08001] ...".
std::string Described(const std::string& what, const Diagnostic& diagnostic) {
    std::string text = diagnostic.Text();
    return text.empty() ? what : what + ": " + text;
}

// A handle that must exist: its failed allocation is thrown with the parent's reason.
odbc::Handle Allocated(SQLSMALLINT type, SQLHANDLE parent) {
    odbc::Handle handle(type, parent);
    if (!handle) {
        // An environment has no parent whose records could explain the failure, so its error
        // carries none.
        if (type == SQL_HANDLE_ENV) {
            throw Error("the ODBC driver manager could not be started", {});
        }
        // Other handle types report the records their parent kept about the failed allocation.
        throw Error("no ODBC handle could be allocated", handle.AllocFailure());
    }
    return handle;
}

odbc::Handle Odbc3Environment() {
    odbc::Handle env = Allocated(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    // Set before any connection handle is allocated on this environment, as ODBC 3 requires.
    Check(SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(SQL_OV_ODBC3)),
                        SQL_IS_INTEGER),
          env, "the ODBC driver manager refused ODBC 3");
    return env;
}

} // namespace

Error::Error(const std::string& what, Diagnostic diagnostic)
    : std::runtime_error(Described(what, diagnostic)), m_diagnostic(std::move(diagnostic)) {}

void Check(SQLRETURN rc, const odbc::Handle& handle, const std::string& what) {
    if (!SQL_SUCCEEDED(rc)) {
        throw Error(what, handle.ReadDiagnostic());
    }
}

// m_env must stay declared before m_dbc: members are built in declaration order, and m_dbc is
// allocated on m_env's handle.
Connection::Connection(const std::string& connectionString, std::optional<SQLSMALLINT> length)
    : m_env(Odbc3Environment()), m_dbc(Allocated(SQL_HANDLE_DBC, m_env.Get())) {
    std::vector<SQLCHAR> text(connectionString.begin(), connectionString.end());
    // Pads with NULs to at least `length` bytes and always keeps one terminator: "DSN=x" with a
    // length of 255 becomes 255 bytes, text then 250 NULs; without a length it becomes 6 bytes,
    // passed as SQL_NTS.
    text.resize(std::max<std::size_t>(text.size() + 1, length.value_or(0)), 0);
    SQLCHAR completed[1024] = {};
    SQLSMALLINT completedLength = 0;
    const SQLRETURN rc =
        SQLDriverConnect(m_dbc.Get(), nullptr, text.data(), length.value_or(SQL_NTS), completed,
                         sizeof completed, &completedLength, SQL_DRIVER_NOPROMPT);
    Check(rc, m_dbc, "the library could not be opened");
    // Set only after success, so the destructor disconnects only a connection that came up.
    m_connected = true;
}

Connection::~Connection() {
    // Ends an open transaction first, so that the disconnect is not refused for it.
    Rollback();
    if (m_connected) {
        SQLDisconnect(m_dbc.Get());
    }
}

void Connection::BeginTransaction() {
    Check(SQLSetConnectAttr(m_dbc.Get(), SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)),
                            SQL_IS_UINTEGER),
          m_dbc, "the library's driver cannot run the import as one transaction");
    // Set only once the switch succeeded, so Rollback never ends a transaction that never began.
    m_inTransaction = true;
}

void Connection::Commit() {
    Check(SQLEndTran(SQL_HANDLE_DBC, m_dbc.Get(), SQL_COMMIT), m_dbc,
          "the library did not keep the import");
    m_inTransaction = false;
}

void Connection::Rollback() noexcept {
    if (m_inTransaction) {
        // Its result is ignored: this runs from the destructor and must not throw.
        SQLEndTran(SQL_HANDLE_DBC, m_dbc.Get(), SQL_ROLLBACK);
        m_inTransaction = false;
    }
}

Statement::Statement(const Connection& connection, const std::string& sql)
    : m_stmt(Allocated(SQL_HANDLE_STMT, connection.Handle())) {
    // A copy, because SQLPrepare takes a writable buffer; the length is passed explicitly, so the
    // trailing NUL is never read as text.
    std::vector<SQLCHAR> text(sql.begin(), sql.end());
    text.push_back(0);
    Check(SQLPrepare(m_stmt.Get(), text.data(), static_cast<SQLINTEGER>(sql.size())), m_stmt,
          "the library refused the statement " + sql);
}

// Parameters are numbered from 1: number 3 uses m_indicators[2]; 0 or anything above 8 fails with
// 07009 before the driver is called.
SQLLEN& Statement::IndicatorOf(SQLUSMALLINT number) {
    if (number == 0 || number > m_indicators.size()) {
        throw Error("parameter " + std::to_string(number) + " is out of range",
                    Diagnostic::Of("07009", "Invalid descriptor index"));
    }
    return m_indicators[number - 1];
}

void Statement::BindText(SQLUSMALLINT number, const std::string& value, bool longText) {
    SQLLEN& indicator = IndicatorOf(number);
    // The length word holds the value's byte count, and the column size is at least 1, so an empty
    // string is bound with size 1 and length 0.
    indicator = static_cast<SQLLEN>(value.size());
    const SQLULEN columnSize = std::max<SQLULEN>(value.size(), 1);
    Check(SQLBindParameter(m_stmt.Get(), number, SQL_PARAM_INPUT, SQL_C_CHAR,
                           longText ? SQL_LONGVARCHAR : SQL_VARCHAR, columnSize, 0,
                           const_cast<char*>(value.data()), indicator, &indicator),
          m_stmt, "a value could not be passed to the library");
}

void Statement::BindInteger(SQLUSMALLINT number, const SQLINTEGER& value) {
    SQLLEN& indicator = IndicatorOf(number);
    // A fixed-size value needs no length; the integer itself is read from its address when Execute
    // runs.
    indicator = 0;
    Check(SQLBindParameter(m_stmt.Get(), number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                           const_cast<SQLINTEGER*>(&value), 0, &indicator),
          m_stmt, "a value could not be passed to the library");
}

bool Statement::Execute() {
    const SQLRETURN rc = SQLExecute(m_stmt.Get());
    // Not an error: a searched update or delete that matched no row.
    if (rc == SQL_NO_DATA) {
        return false;
    }
    Check(rc, m_stmt, "the library refused a statement");
    return true;
}

bool Statement::Fetch() {
    const SQLRETURN rc = SQLFetch(m_stmt.Get());
    if (rc == SQL_NO_DATA) {
        return false;
    }
    Check(rc, m_stmt, "a row could not be read from the library");
    return true;
}

void Statement::CloseCursor() {
    // Its result is not checked.
    SQLFreeStmt(m_stmt.Get(), SQL_CLOSE); // closing a finished result cannot lose anything
}

std::optional<std::string> Statement::Text(SQLUSMALLINT column) {
    std::string value;
    char piece[16384];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(m_stmt.Get(), column, SQL_C_CHAR, piece, sizeof piece, &indicator);
        // Reached when earlier calls already returned the whole value; what was gathered so far,
        // possibly nothing, is the value.
        if (rc == SQL_NO_DATA) {
            return value;
        }
        Check(rc, m_stmt, "a value could not be read from the library");
        // NULL is reported on the first piece, before any text is appended.
        if (indicator == SQL_NULL_DATA) {
            return std::nullopt;
        }
        // A piece that did not fit fills the buffer but for its terminating zero.
        const bool more =
            rc == SQL_SUCCESS_WITH_INFO &&
            (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof piece));
        // For a 40000-byte value: the first two calls each append 16383 bytes, the third reports
        // 7234 and returns with all 40000.
        const std::size_t got = more ? sizeof piece - 1 : static_cast<std::size_t>(indicator);
        value.append(piece, got);
        if (!more) {
            return value;
        }
    }
}

SQLINTEGER Statement::Integer(SQLUSMALLINT column) {
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    Check(SQLGetData(m_stmt.Get(), column, SQL_C_SLONG, &value, sizeof value, &indicator), m_stmt,
          "a number could not be read from the library");
    // A NULL reads as 0, the same as a stored zero.
    return indicator == SQL_NULL_DATA ? 0 : value;
}

} // namespace brevicor::odbc
