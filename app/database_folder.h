#pragma once

#include <string>

namespace brevicor {

// The folder of an executable's full path, up to and including its last backslash; empty for a
// path without one.
std::string ProgramFolder(const std::string& executablePath);

// Makes the program's folder the current directory and tells whether its `database` subfolder
// holds at least one .mdb file. When the folder itself could not be found or entered, `reason`
// (if given) says why; it stays empty when only the library is missing.
bool CheckDatabaseFolder(std::string* reason = nullptr);

} // namespace brevicor
