#pragma once

// What a driver said about a failed ODBC call: every diagnostic record on the handle the call
// was made on, read with SQLGetDiagRec.

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace brevicor::odbc {

struct DiagnosticRecord {
    std::string sqlstate;
    SQLINTEGER native = 0;
    std::string message;
};

// Every record of one call, first record first. Empty when the driver gave none.
class Diagnostic {
public:
    Diagnostic() = default;
    explicit Diagnostic(std::vector<DiagnosticRecord> records) : m_records(std::move(records)) {}

    // A diagnostic of our own, for a failure no driver could describe (an invalid handle).
    static Diagnostic Of(std::string sqlstate, std::string message);

    bool Empty() const { return m_records.empty(); }
    const std::vector<DiagnosticRecord>& Records() const { return m_records; }

    // The first record's SQLSTATE, native code and message; empty or 0 when there is none.
    const std::string& SqlState() const;
    SQLINTEGER NativeError() const;
    const std::string& Message() const;

    // "[SQLSTATE] message" of every record, joined with "; ".
    std::string Text() const;

private:
    std::vector<DiagnosticRecord> m_records;
};

// Reads every diagnostic record on a handle. Reading does not clear them.
Diagnostic ReadDiagnostic(SQLSMALLINT type, SQLHANDLE handle);

} // namespace brevicor::odbc
