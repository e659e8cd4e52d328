#pragma once

// An owning ODBC handle: allocated on construction, freed on destruction, move-only. It never
// throws: a failed allocation leaves it empty, with the result and the parent's diagnostic
// there to read.

#include "store/odbc/diagnostic.h"

namespace brevicor::odbc {

class Handle {
public:
    Handle() = default;
    // Allocates a handle of `type` (SQL_HANDLE_ENV, _DBC or _STMT) on `parent`.
    Handle(SQLSMALLINT type, SQLHANDLE parent);
    ~Handle();
    Handle(Handle&& other) noexcept;
    Handle& operator=(Handle&& other) noexcept;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE Get() const { return m_handle; }
    SQLSMALLINT Type() const { return m_type; }
    explicit operator bool() const { return m_handle != SQL_NULL_HANDLE; }

    // What SQLAllocHandle returned.
    SQLRETURN AllocResult() const { return m_allocResult; }
    // Why the allocation failed, as the parent handle records it (an environment has no
    // parent to ask, so its failure has no records).
    Diagnostic AllocFailure() const;
    // The diagnostic records on this handle.
    Diagnostic ReadDiagnostic() const;

    // Frees the handle now; the object is empty afterwards. A connection must be
    // disconnected first.
    void Reset();

private:
    SQLSMALLINT m_type = 0;
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
    SQLHANDLE m_parent = SQL_NULL_HANDLE;
    SQLRETURN m_allocResult = SQL_ERROR;
};

} // namespace brevicor::odbc
