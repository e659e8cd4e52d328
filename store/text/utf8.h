#pragma once

// The one UTF-8 codec, strict: overlong forms, surrogates and code points above U+10FFFF are
// not UTF-8. And UTF-16, as ODBC's wide calls carry text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brevicor::text {

// Reads one UTF-8 sequence at `at`, advancing it; nothing (and `at` unchanged) when invalid.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at);
void AppendUtf8(std::string& out, char32_t c);

// The byte offset of the first sequence that is not valid UTF-8, or nothing when all of it is.
std::optional<std::size_t> FindInvalidUtf8(std::string_view text);

// The UTF-8 byte order mark, accepted at the start of every file read.
std::string_view WithoutByteOrderMark(std::string_view text);

// Reads one character of UTF-16 at `at`, advancing it: a surrogate pair gives its code
// point, a lone surrogate itself.
char32_t DecodeUtf16(std::u16string_view text, std::size_t& at);
void AppendUtf16(std::u16string& out, char32_t c);

// UTF-8 of UTF-16 text; a lone surrogate, which UTF-8 cannot hold, becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

} // namespace brevicor::text
