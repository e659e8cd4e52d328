// The team library's driver: PostgreSQL's ODBC driver with its connection settings taken from
// the team folder's odbcinst.ini.
//
// The program's connection string is fixed ("DBQ=...;DRIVER={...}") and names no server. The
// PostgreSQL driver reads a data source's settings only for a DSN, never for a driver section,
// so a DSN-less connection would go to the default local socket. This library adds the settings
// of the driver's own odbcinst.ini section to the string, and is otherwise that driver: every
// other entry point passes the call on to it (entry_points.cpp).
#include "connection_string.hpp"
#include "postgres_driver.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace {

// Settings a team folder may give, in the names the PostgreSQL driver reads from a DSN.
constexpr std::array<const char*, 7> kSettings = {"Servername", "Port",  "Database",    "Username",
                                                  "SSLmode",    "pqopt", "ConnSettings"};

// A value in braces, so that a ';' inside it (ConnSettings holds SQL) does not end it.
std::string Braced(const std::string& value) {
    if (value.find_first_of(";{}") == std::string::npos) {
        return value;
    }
    return "{" + value + "}";
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// The connection string read by the engine's own rules (keys without case, braces stripped,
// the first of two the one that counts), with the team folder's settings added.
std::string WithTeamSettings(const std::string& connection) {
    const std::map<std::string, std::string> given =
        brevicor::engine::parse_connection_string(connection);
    std::string result(connection);
    auto driver = given.find("DRIVER");
    if (driver == given.end() || driver->second.empty()) {
        return result;
    }
    const std::string& section = driver->second;
    for (const char* key : kSettings) {
        if (given.count(Upper(key)) != 0) {
            continue; // the caller's own value wins
        }
        char value[1024] = {};
        int length = SQLGetPrivateProfileString(section.c_str(), key, "", value, sizeof(value),
                                                "odbcinst.ini");
        if (length <= 0) {
            continue;
        }
        if (!result.empty() && result.back() != ';') {
            result += ';';
        }
        result += std::string(key) + "=" + Braced(value);
    }
    return result;
}

} // namespace

extern "C" __attribute__((visibility("default"))) SQLRETURN SQL_API SQLDriverConnect(
    SQLHDBC connection, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLength, SQLCHAR* out,
    SQLSMALLINT outMax, SQLSMALLINT* outLength, SQLUSMALLINT completion) {
    static const auto real =
        brevicor::team::PostgresDriver::Get().Find<decltype(&SQLDriverConnect)>("SQLDriverConnect");
    if (real == nullptr) {
        return SQL_ERROR; // psqlODBC could not be loaded: SQLGetDiagRec says why
    }
    // The program passes its string with a fixed length and NULs after the text.
    std::string full = WithTeamSettings(brevicor::engine::text_argument(in, inLength));
    return real(connection, window, reinterpret_cast<SQLCHAR*>(full.data()), SQL_NTS, out, outMax,
                outLength, completion);
}
