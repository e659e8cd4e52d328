/*
 * Keeps what a driver recorded about a failed call and turns it into text. ReadDiagnostic collects
 * a handle's records in order with SQLGetDiagRec; the accessors answer from the first record, and
 * Text joins them all.
 */
#include "store/odbc/diagnostic.h"

namespace brevicor::odbc {

namespace {
// A lasting empty string, so the accessors can return a reference when there are no records.
const std::string kNone;
} // namespace

Diagnostic Diagnostic::Of(std::string sqlstate, std::string message) {
    return Diagnostic({DiagnosticRecord{std::move(sqlstate), 0, std::move(message)}});
}

const std::string& Diagnostic::SqlState() const {
    return m_records.empty() ? kNone : m_records.front().sqlstate;
}

SQLINTEGER Diagnostic::NativeError() const {
    return m_records.empty() ? 0 : m_records.front().native;
}

const std::string& Diagnostic::Message() const {
    return m_records.empty() ? kNone : m_records.front().message;
}

std::string Diagnostic::Text() const {
    std::string text;
    for (const DiagnosticRecord& record : m_records) {
        if (!text.empty()) {
            text += "; ";
        }
        // Records 08001 "a" and 01000 "b" give "[08001] a; [01000] b".
        text.append("[").append(record.sqlstate).append("] ").append(record.message);
    }
    return text;
}

Diagnostic ReadDiagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<DiagnosticRecord> records;
    // A null handle yields an empty diagnostic without asking the driver.
    if (handle == SQL_NULL_HANDLE) {
        return Diagnostic(std::move(records));
    }
    // Drivers keep a handful of records at most; the bound only guards against one that
    // answers every record number.
    for (SQLSMALLINT number = 1; number < 64; ++number) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[SQL_MAX_MESSAGE_LENGTH + 512] = {};
        SQLSMALLINT length = 0;
        // Stops at the first record number that is not answered, which ends the list after the
        // last record.
        if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, number, state, &native, message,
                                         sizeof message, &length))) {
            break;
        }
        records.push_back(
            {reinterpret_cast<const char*>(state), native, reinterpret_cast<const char*>(message)});
    }
    return Diagnostic(std::move(records));
}

} // namespace brevicor::odbc
