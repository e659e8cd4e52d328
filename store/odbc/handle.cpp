/*
 * Owns one ODBC handle from SQLAllocHandle to SQLFreeHandle, keeping its type, parent and
 * allocation result so that a failure can still be explained. A move hands over the handle and
 * empties the source, so a handle is freed by one owner only.
 */
#include "store/odbc/handle.h"

#include <utility>

namespace brevicor::odbc {

Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type), m_parent(parent) {
    m_allocResult = SQLAllocHandle(type, parent, &m_handle);
    if (!SQL_SUCCEEDED(m_allocResult)) {
        // An empty object tests false, and Reset then frees nothing.
        m_handle = SQL_NULL_HANDLE;
    }
}

Handle::~Handle() {
    Reset();
}

Handle::Handle(Handle&& other) noexcept
    : m_type(other.m_type), m_handle(std::exchange(other.m_handle, nullptr)),
      m_parent(other.m_parent), m_allocResult(other.m_allocResult) {}

Handle& Handle::operator=(Handle&& other) noexcept {
    if (this != &other) {
        // Frees this object's own handle before taking the other's.
        Reset();
        m_type = other.m_type;
        m_handle = std::exchange(other.m_handle, nullptr);
        m_parent = other.m_parent;
        m_allocResult = other.m_allocResult;
    }
    return *this;
}

Diagnostic Handle::AllocFailure() const {
    switch (m_type) {
    case SQL_HANDLE_DBC:
        // A connection's allocation failure is recorded on its environment, a statement's on its
        // connection.
        return odbc::ReadDiagnostic(SQL_HANDLE_ENV, m_parent);
    case SQL_HANDLE_STMT:
        return odbc::ReadDiagnostic(SQL_HANDLE_DBC, m_parent);
    default:
        return {};
    }
}

Diagnostic Handle::ReadDiagnostic() const {
    return odbc::ReadDiagnostic(m_type, m_handle);
}

void Handle::Reset() {
    // Forgotten at once, so that no later call can hand a freed handle to the driver manager.
    if (SQLHANDLE handle = std::exchange(m_handle, nullptr); handle != SQL_NULL_HANDLE) {
        SQLFreeHandle(m_type, handle);
    }
}

} // namespace brevicor::odbc
