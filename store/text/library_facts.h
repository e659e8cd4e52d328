#pragma once

// The facts about a phrase library that every part of Brevicor must agree on: where the
// program finds it, which driver it asks for, how much a field holds, and the phrases a new
// library starts with.

#include <cstddef>
#include <span>
#include <string_view>

namespace brevicor::text {

// The library, relative to the program's folder, as the connection string names it; and the
// same path in Windows' own spelling, for file calls and messages.
inline constexpr char kLibraryPath[] = "database/phrases.mdb";
inline constexpr char kLibraryWindowsPath[] = "database\\phrases.mdb";
inline constexpr char kLibraryFolder[] = "database";

// The driver the program asks for; our engine and the team driver are registered under it.
inline constexpr char kDriverName[] = "Microsoft Access Driver (*.mdb)";

// The program's connection string, passed in a buffer of kConnectionStringLength bytes with
// NUL bytes after the text.
inline constexpr char kConnectionString[] =
    "DBQ=database/phrases.mdb;DRIVER={Microsoft Access Driver (*.mdb)}";
inline constexpr short kConnectionStringLength = 255;
namespace detail {
constexpr bool Contains(std::string_view text, std::string_view part) {
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
        if (text.substr(at, part.size()) == part) {
            return true;
        }
    }
    return false;
}
} // namespace detail
static_assert(detail::Contains(kConnectionString, kLibraryPath));
static_assert(detail::Contains(kConnectionString, kDriverName));
static_assert(sizeof kConnectionString <= kConnectionStringLength);

// A category name or a shortcut holds at most this many bytes (an Access TEXT(255) field).
inline constexpr std::size_t kNameMaxBytes = 255;
// At most this many bytes of a phrase text are read (and so typed or imported).
inline constexpr std::size_t kContentMaxBytes = 9215;

// A phrase as the library stores it: Windows-1252 bytes, an apostrophe as the pair AC 60,
// line breaks as CR LF.
struct SamplePhrase {
    const char* category;
    const char* code;
    const char* content;
};

// The phrases a new library starts with.
std::span<const SamplePhrase> SamplePhrases();

} // namespace brevicor::text
