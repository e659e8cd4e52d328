/*
 * Turns facts about the phrase library into one warning for the user: ReportLibraryProblem gathers
 * them from the store's last failure, the server name and the file system, and LibraryProblemText
 * picks a reason and advice, or nothing. A library on a server is judged only by whether it was
 * read; a local file is judged, in order, by being unread, read-only or on a nearly full drive.
 */
#include "app/library_check.h"

#include "store/odbc_session.h"
#include "store/text/library_facts.h"

#include <windows.h>

namespace brevicor {

namespace {

// Whether the library's driver, or what it needs, could not be loaded: the driver manager's
// own complaints (no driver registered, or its library missing) carry its name, and a driver
// that could not load what it needs says IM003; everything else comes from a driver that runs.
bool DriverCannotBeLoaded(const LibraryFacts& facts) {
    // rfind from position 0 is a prefix test: "IM002" matches, "HYT00" does not.
    return facts.driverState.rfind("IM", 0) == 0 ||
           facts.driverMessage.find("Driver Manager]") != std::string::npos;
}

// The reason and the advice for a library that could not be read.
std::string UnreadAdvice(const LibraryFacts& facts) {
    // The order decides the advice when several facts hold: a driver that cannot load is named
    // even when the file is missing too, and a timeout comes before any look at the file.
    if (DriverCannotBeLoaded(facts)) {
        return "The phrase library driver is not installed or cannot be loaded. Install "
               "Brevicor again, then start Brevicor again.";
    }
    if (facts.driverState == "HYT00") {
        return "Another program is using the library and did not let go in time. Close that "
               "program (or wait until it has finished), then start Brevicor again.";
    }
    if (!facts.exists) {
        return "The library file is missing. Put your library back in that place (from a "
               "backup), or make a new one with the library tool, then start Brevicor again.";
    }
    if (facts.isFolder) {
        return "A folder is in the place of the library file. Move the folder away and put "
               "your library file there, then start Brevicor again.";
    }
    return "The file is damaged or is not a phrase library. Brevicor has not changed it. "
           "Replace it with a copy from a backup, or make a new library with the library "
           "tool, then start Brevicor again.";
}

// The driver's reason with its SQLSTATE, or `fallback` when the driver gave none.
std::string DriverReason(const LibraryFacts& facts, const char* fallback) {
    // Three shapes: the fallback when no message came, the message alone when no state came, or
    // the message followed by, for example, "(SQLSTATE HYT00)".
    if (facts.driverMessage.empty()) {
        return fallback;
    }
    if (facts.driverState.empty()) {
        return facts.driverMessage;
    }
    return facts.driverMessage + " (SQLSTATE " + facts.driverState + ")";
}

std::string FormatKilobytes(std::uint64_t bytes) {
    // Whole kilobytes rounded down: 1,500 bytes reads "1 KB", anything under 1,024 reads "0 KB".
    return std::to_string(bytes / 1024) + " KB";
}

} // namespace

std::optional<std::string> LibraryProblemText(const std::string& fullPath,
                                              const LibraryFacts& facts) {
    if (!facts.server.empty()) {
        if (facts.read) {
            return std::nullopt; // the file beside the program is not the library then
        }
        std::string reason = DriverReason(facts, "The server could not be reached.");
        std::string advice =
            DriverCannotBeLoaded(facts)
                ? "The team library's driver cannot be loaded on this computer. Install the "
                  "PostgreSQL ODBC driver (the odbc-postgresql package) and set up the team "
                  "library again (scripts/install --team), then start Brevicor again."
                : "Check that the server runs and that this computer can reach it, and, if the "
                  "server asks for a password, that your password file holds it. Brevicor "
                  "connects again by itself once the server is back.";
        return "Brevicor could not reach its team library on the server " + facts.server +
               ".\n\nReason: " + reason + "\n\n" + advice +
               "\n\nUntil then the tray menu holds no phrases and nothing can be saved.";
    }
    std::string reason;
    std::string advice;
    // The checks run in order and only the first that holds is reported: an unread library never
    // gets the read-only or disk-space text, and a read-only file is reported even on a nearly
    // full drive.
    if (!facts.read) {
        reason = DriverReason(facts, "The library could not be opened.");
        advice = UnreadAdvice(facts) +
                 "\n\nUntil then the tray menu holds no phrases and nothing can be saved.";
    } else if (facts.readOnly) {
        reason = "The library file is read-only.";
        advice = "Phrases can be used, but not added, changed or deleted. Clear the file's "
                 "read-only attribute (in its Properties), then start Brevicor again.";
    } else if (facts.freeBytes && *facts.freeBytes < kLowDiskSpaceBytes) {
        reason = "The drive that holds the library is nearly full (" +
                 FormatKilobytes(*facts.freeBytes) + " free).";
        advice = "Phrases can be used, but saving one may fail. Free some space on that drive.";
    } else {
        return std::nullopt;
    }
    return "Brevicor could not use its phrase library:\n" + fullPath + "\n\nReason: " + reason +
           "\n\n" + advice;
}

void ReportLibraryProblem(bool read) {
    LibraryFacts facts;
    facts.read = read;
    // The driver's state and message are filled in only for a failed read; a library that was read
    // keeps them empty.
    if (!read) {
        facts.driverState = LastFailure().SqlState();
        facts.driverMessage = LastFailure().Message();
    }
    facts.server = LibraryServerName();
    char fullPath[MAX_PATH] = {};
    DWORD length = GetFullPathNameA(text::kLibraryWindowsPath, MAX_PATH, fullPath, nullptr);
    // GetFullPathNameA returns 0 on failure and the needed size, at least MAX_PATH, when the
    // buffer is short; both cases keep the relative path as it stands.
    std::string path = length > 0 && length < MAX_PATH ? std::string(fullPath, length)
                                                       : std::string(text::kLibraryWindowsPath);
    DWORD attributes = GetFileAttributesA(path.c_str());
    facts.exists = attributes != INVALID_FILE_ATTRIBUTES;
    facts.isFolder = facts.exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Read-only is noted only for an existing file, never for a folder or a missing path.
    facts.readOnly = facts.exists && !facts.isFolder && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // Everything up to and including the last backslash; with none, npos + 1 wraps to 0 and the
    // folder is empty.
    std::string folder = path.substr(0, path.find_last_of('\\') + 1);
    ULARGE_INTEGER available{};
    // The first output is the space free to this user, which under disk quotas can be less than
    // the drive's free space.
    if (GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) {
        facts.freeBytes = available.QuadPart;
    }
    if (std::optional<std::string> text = LibraryProblemText(path, facts)) {
        // Owned by nothing: the main window is hidden, and the box must be seen on its own.
        MessageBoxA(nullptr, text->c_str(), kLibraryMessageCaption,
                    MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    }
}

} // namespace brevicor
