/*
 * Shared helpers for the library commands. Errors go to the console's error stream with a fixed
 * program prefix. The connection string comes from --connect, or is built from the library path.
 * Opening a library and reading a file each report their own failure and return empty, so callers
 * only have to choose an exit status.
 */
#include "tools/library/command_support.h"

#include "store/text/library_facts.h"
#include "tools/library/library_location.h"

#include <cerrno>
#include <cstring>

namespace brevicor::library {

void SayError(const Console& console, const std::string& message) {
    std::fprintf(console.err, "brevicor-library: %s\n", message.c_str());
}

std::string ConnectionStringFor(const Options& options) {
    if (options.connectionString) {
        return *options.connectionString;
    }
    return ProgramConnectionString(options.libraryPath.value_or(text::kLibraryPath));
}

std::unique_ptr<odbc::Connection> OpenLibrary(const Options& options, const Console& console) {
    // A --connect string skips the file check. Otherwise a missing library file is reported here,
    // before the driver is ever asked to connect.
    if (!options.connectionString) {
        if (auto missing = MissingLibrary(options.libraryPath.value_or(text::kLibraryPath))) {
            SayError(console, *missing);
            return nullptr;
        }
    }
    try {
        return std::make_unique<odbc::Connection>(ConnectionStringFor(options));
    } catch (const odbc::Error& error) {
        SayError(console, error.what());
        return nullptr;
    }
}

std::optional<std::string> ReadWholeFile(const std::string& path, const Console& console) {
    OwnedFile file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        SayError(console, "cannot read " + path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, got);
        // A short read means end of file or an error, and ferror below tells the two apart. A file
        // of exactly 65536 bytes takes one more read, which returns 0.
        if (got < sizeof buffer) {
            break;
        }
    }
    if (std::ferror(file.get()) != 0) {
        SayError(console, "cannot read " + path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    return bytes;
}

} // namespace brevicor::library
