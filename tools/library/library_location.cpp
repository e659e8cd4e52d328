/*
 * Builds the connection string for a library path and checks that the path names a file before it
 * is opened. On systems other than Windows, it may point ODBCSYSINI at a driver registration
 * folder beside the program.
 */
#include "tools/library/library_location.h"

#include "store/text/library_facts.h"
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace brevicor::library {

std::string ProgramConnectionString(const std::string& path) {
    // The path is put in braces when it is empty, holds ; { or }, or starts or ends with a space.
    // Inside the braces each } is doubled, so a}b becomes DBQ={a}}b}.
    const bool plain = !path.empty() && path.find_first_of(";{}") == std::string::npos &&
                       path.front() != ' ' && path.back() != ' ';
    std::string text = "DBQ=";
    if (plain) {
        text += path;
    } else {
        text += '{';
        for (char c : path) {
            text += c;
            if (c == '}') {
                text += '}';
            }
        }
        text += '}';
    }
    text.append(";DRIVER={").append(text::kDriverName).append("}");
    return text;
}

std::optional<std::string> MissingLibrary(const std::string& path) {
    std::error_code ec;
    // With an error code passed, a failed status call returns a status that does not exist instead
    // of throwing, so the library is then reported as missing.
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        return "there is no library at " + path +
               " (a new library is made with brevicor-newlib, not by this tool)";
    }
    if (fs::is_directory(status)) {
        return path + " is a folder, not a library file";
    }
    return std::nullopt;
}

void UseBundledEngineRegistration([[maybe_unused]] const std::string& connectionString) {
#ifndef _WIN32
    if (std::getenv("ODBCSYSINI") != nullptr ||
        connectionString.find(text::kDriverName) == std::string::npos) {
        return;
    }
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return;
    }
    // The folder is two levels above the executable, so for /opt/app/dist/bin/tool it is
    // /opt/app/dist/odbc. ODBCSYSINI is set only when odbcinst.ini is there.
    const fs::path registration = program.parent_path().parent_path() / "odbc";
    if (fs::exists(registration / "odbcinst.ini", ec)) {
        setenv("ODBCSYSINI", registration.c_str(), 1);
    }
#endif
}

} // namespace brevicor::library
