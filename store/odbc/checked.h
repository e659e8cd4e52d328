#pragma once

// Checked ODBC calls for the tools: a connection and prepared statements whose every call is
// checked, a failure thrown as an Error with the driver's diagnostic. The phrase store, which
// throws nothing, uses the handles and diagnostics beneath them directly.

#include "store/odbc/handle.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

namespace brevicor::odbc {

// A failed ODBC call: what was being done, then every diagnostic record of the call.
class Error : public std::runtime_error {
public:
    Error(const std::string& what, Diagnostic diagnostic);
    const std::string& SqlState() const { return m_diagnostic.SqlState(); }
    const Diagnostic& Diag() const { return m_diagnostic; }

private:
    Diagnostic m_diagnostic;
};

// Throws an Error with the handle's diagnostic unless `rc` succeeded.
void Check(SQLRETURN rc, const Handle& handle, const std::string& what);

// A connection made from a full ODBC connection string.
class Connection {
public:
    // Throws Error with the driver's reason when the connection is refused. With a `length`,
    // the text is passed in a buffer of that many bytes, NUL bytes after it, as the program
    // passes its own connection string; otherwise NUL-terminated.
    explicit Connection(const std::string& connectionString,
                        std::optional<SQLSMALLINT> length = std::nullopt);
    // Rolls back a transaction still open (nothing half-done is ever kept), then disconnects.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Switches to manual commit: what follows is one transaction until Commit or Rollback.
    void BeginTransaction();
    void Commit();
    void Rollback() noexcept;

    SQLHDBC Handle() const { return m_dbc.Get(); }

private:
    odbc::Handle m_env;
    odbc::Handle m_dbc;
    bool m_connected = false;
    bool m_inTransaction = false;
};

// One prepared statement. Parameters are bound by address: a bound value must stay alive and
// unchanged until Execute has run.
class Statement {
public:
    Statement(const Connection& connection, const std::string& sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // A character parameter, passed as bytes (SQL_C_CHAR). Long texts are bound as
    // SQL_LONGVARCHAR, the type of a Memo column.
    void BindText(SQLUSMALLINT number, const std::string& value, bool longText = false);
    void BindInteger(SQLUSMALLINT number, const SQLINTEGER& value);

    // Runs the prepared statement; false when a searched update or delete matched no row.
    bool Execute();
    bool Fetch();
    void CloseCursor();

    // A whole character value of the current row, however long; nothing for NULL.
    std::optional<std::string> Text(SQLUSMALLINT column);
    SQLINTEGER Integer(SQLUSMALLINT column);

private:
    SQLLEN& IndicatorOf(SQLUSMALLINT number);

    odbc::Handle m_stmt;
    // The driver keeps the address of each parameter's length word until the statement goes:
    // a fixed array, so no binding can move them.
    std::array<SQLLEN, 8> m_indicators{};
};

} // namespace brevicor::odbc
