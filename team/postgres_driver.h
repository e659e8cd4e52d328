#pragma once

// PostgreSQL's ODBC driver (psqlODBC), which the team driver is apart from the settings it adds.
//
// It is loaded at run time, not linked: a team driver linked against it could itself not be
// loaded where psqlODBC or one of its libraries is missing, and the driver manager would then
// say only that our library was "not found". Loaded here, the team driver always loads, and a
// connection it cannot make says why, in the loader's own words.

#include <sql.h>

#include <string>

namespace brevicor::team {

// The SQLSTATE of every call made while psqlODBC could not be loaded: "Specified driver could
// not be loaded".
inline constexpr char kNotLoadedState[] = "IM003";

class PostgresDriver {
public:
    // The one driver of the process, loaded on first use from where the build found it. A
    // failed load is not tried again while this library stays loaded.
    static const PostgresDriver& Get();

    bool Loaded() const { return m_library != nullptr; }

    // Why psqlODBC could not be loaded, as the user reads it; empty when it was.
    const std::string& Failure() const { return m_failure; }

    // psqlODBC's own entry point of that name, or null when it is not loaded or has none.
    template <class Function> Function Find(const char* name) const {
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    PostgresDriver();
    void* Symbol(const char* name) const;

    void* m_library = nullptr;
    std::string m_failure;
};

// Handles the team driver gives out while psqlODBC could not be loaded: an environment and a
// connection, so that the driver manager gets as far as the connection and reads why it failed
// (SQLGetDiagRec). Every other call on them fails with the same reason.
namespace unloaded {

SQLRETURN AllocHandle(SQLSMALLINT type, SQLHANDLE* output);
SQLRETURN FreeHandle(SQLHANDLE handle);
SQLRETURN GetDiagRec(SQLSMALLINT record, SQLCHAR* state, SQLINTEGER* native, SQLCHAR* text,
                     SQLSMALLINT textMax, SQLSMALLINT* textLength);

} // namespace unloaded

} // namespace brevicor::team
