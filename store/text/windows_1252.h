#pragma once

// Text as the library holds it (Windows-1252 bytes) and as files and wide ODBC calls hold it
// (UTF-8, UTF-16): the one code page table and the conversions over it.

#include <optional>
#include <string>
#include <string_view>

namespace brevicor::text {

// The character of a Windows-1252 byte. Every byte has one: the five bytes the code page
// leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the control characters of the same
// number, as Windows converts them, so that no byte is lost on the way out and back.
char32_t Windows1252ToUnicode(unsigned char byte);

// The Windows-1252 byte of a character, or nothing when the code page has none.
std::optional<unsigned char> UnicodeToWindows1252(char32_t c);

// UTF-8 and UTF-16 of Windows-1252 bytes.
std::string Utf8FromWindows1252(std::string_view bytes);
std::u16string Utf16FromWindows1252(std::string_view bytes);

// The UTF-8 of Windows-1252 bytes between double quotes, for messages.
std::string QuotedUtf8(std::string_view bytes);

// Windows-1252 bytes of UTF-8 text, or why there are none.
struct Narrowed {
    std::string bytes;
    // Empty when the text converted; otherwise what stopped it, e.g. "holds U+4E2D (中), which
    // Windows-1252 cannot hold".
    std::string problem;
};
Narrowed Windows1252FromUtf8(std::string_view utf8);

// "U+20AC": how messages name a character.
std::string CodePointName(char32_t c);

// Every line break as CR LF, the way a Windows edit box hands text over: a lone LF or a lone
// CR becomes CR LF, and CR LF stays.
std::string CrLfLineBreaks(std::string_view text);

// The library's comparison of names: each byte case-folded (text/case_fold.h).
std::string FoldedKey(std::string_view bytes);

} // namespace brevicor::text
