/*
 * Loads the PostgreSQL ODBC driver library once per process with dlopen and hands out its entry
 * points by name through Get and Find. If the load fails, the loader's reason is kept as a
 * user-facing message. The `unloaded` functions then hand out empty environment and connection
 * handles. Their single diagnostic record reports that message under kNotLoadedState.
 */
#include "postgres_driver.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace brevicor::team {

PostgresDriver::PostgresDriver() {
    // Kept for the life of the process: connections may outlive any use we could count.
    m_library = dlopen(BREVICOR_PG_DRIVER, RTLD_NOW | RTLD_LOCAL);
    if (m_library == nullptr) {
        const char* why = dlerror();
        m_failure = std::string("[Brevicor][Team library driver] The PostgreSQL ODBC driver ") +
                    BREVICOR_PG_DRIVER + " could not be loaded: " + (why ? why : "no reason given");
    }
}

const PostgresDriver& PostgresDriver::Get() {
    // A function-local static is built once, and thread-safely, so dlopen runs on the first Get
    // and a failed load is never retried.
    static const PostgresDriver driver;
    return driver;
}

void* PostgresDriver::Symbol(const char* name) const {
    // With no library, every name yields null, so each caller takes its error path.
    return m_library == nullptr ? nullptr : dlsym(m_library, name);
}

namespace unloaded {

namespace {

// Nothing to hold: every such handle says the same thing.
struct Handle {};

} // namespace

SQLRETURN AllocHandle(SQLSMALLINT type, SQLHANDLE* output) {
    if (output == nullptr) {
        return SQL_ERROR;
    }
    if (type != SQL_HANDLE_ENV && type != SQL_HANDLE_DBC) {
        *output = SQL_NULL_HANDLE;
        return SQL_ERROR; // no connection was made, so there is nothing under one
    }
    *output = new Handle;
    return SQL_SUCCESS;
}

SQLRETURN FreeHandle(SQLHANDLE handle) {
    if (handle == SQL_NULL_HANDLE) {
        return SQL_INVALID_HANDLE;
    }
    delete static_cast<Handle*>(handle);
    return SQL_SUCCESS;
}

SQLRETURN GetDiagRec(SQLSMALLINT record, SQLCHAR* state, SQLINTEGER* native, SQLCHAR* text,
                     SQLSMALLINT textMax, SQLSMALLINT* textLength) {
    if (record < 1 || textMax < 0) {
        return SQL_ERROR;
    }
    if (record > 1) {
        return SQL_NO_DATA;
    }
    const std::string& message = PostgresDriver::Get().Failure();
    if (state != nullptr) {
        std::memcpy(state, kNotLoadedState, sizeof kNotLoadedState);
    }
    if (native != nullptr) {
        *native = 0;
    }
    if (textLength != nullptr) {
        *textLength = static_cast<SQLSMALLINT>(message.size());
    }
    if (text != nullptr && textMax > 0) {
        // Leaves room for the terminator. With textMax 10 and a 40-byte message, 9 bytes are
        // copied, text[9] becomes NUL, and the call returns SQL_SUCCESS_WITH_INFO.
        std::size_t copied = std::min(message.size(), static_cast<std::size_t>(textMax) - 1);
        std::memcpy(text, message.data(), copied);
        text[copied] = '\0';
        if (copied < message.size()) {
            return SQL_SUCCESS_WITH_INFO;
        }
    }
    return SQL_SUCCESS;
}

} // namespace unloaded

} // namespace brevicor::team
