#include "app/database_folder.h"

#include "framework/system_error.h"

#include <windows.h>

namespace brevicor {

std::string ProgramFolder(const std::string& executablePath) {
    // Cut at the last backslash rather than deleting the program's name from the path: a folder
    // whose name contains it ("brevicor.exe files\") would otherwise be cut as well.
    size_t slash = executablePath.find_last_of('\\');
    return slash == std::string::npos ? std::string() : executablePath.substr(0, slash + 1);
}

bool CheckDatabaseFolder(std::string* reason) {
    // A buffer that holds the longest path Windows has; a path cut to it would name another
    // folder.
    std::string path(32768, '\0');
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) {
        if (reason != nullptr) {
            *reason = "Brevicor could not read where it was started from: " +
                      SystemErrorText(length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER);
        }
        return false;
    }
    std::string folder = ProgramFolder(path.substr(0, length));
    // Every relative path of the program, the library's among them, relies on this.
    if (!SetCurrentDirectoryA(folder.c_str())) {
        if (reason != nullptr) {
            *reason = "Brevicor could not work in its folder " + folder + ": " +
                      SystemErrorText(GetLastError());
        }
        return false;
    }

    std::string pattern = folder + "database\\*.mdb";
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    // A folder that happens to be named *.mdb is no database.
    bool fileFound = false;
    do {
        fileFound = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    } while (!fileFound && FindNextFileA(search, &found));
    FindClose(search);
    return fileFound;
}

} // namespace brevicor
