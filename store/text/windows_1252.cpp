/*
 * Converts between Windows-1252 bytes and Unicode through the 32-entry table for 0x80..0x9F; every
 * other byte stands for the code point of equal value. The byte-to-text helpers build on
 * Windows1252ToUnicode and never fail. Windows1252FromUtf8 goes the other way through DecodeUtf8
 * and UnicodeToWindows1252, and stops at the first character it cannot take, naming it with
 * CodePointName. CrLfLineBreaks and FoldedKey work on bytes alone.
 */
#include "store/text/windows_1252.h"

#include "store/text/case_fold.h"
#include "store/text/utf8.h"

#include <cstdio>

namespace brevicor::text {

namespace {

// Unicode code points of bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char32_t kHighBytes[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

char32_t Windows1252ToUnicode(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kHighBytes[byte - 0x80] : char32_t(byte);
}

std::optional<unsigned char> UnicodeToWindows1252(char32_t c) {
    // Code points below 0x80 and 0xA0..0xFF equal their byte. U+0080..U+009F and everything above
    // U+00FF are found only by searching the table, so such a character has a byte exactly when
    // the table lists it.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<unsigned char>(c);
    }
    for (unsigned b = 0; b < 32; ++b) {
        if (kHighBytes[b] == c) {
            return static_cast<unsigned char>(0x80 + b);
        }
    }
    return std::nullopt;
}

std::string CodePointName(char32_t c) {
    char buffer[16];
    // %04X pads to at least four hex digits, so U+00E9 and U+1F600 both print in full; 16 bytes
    // fit any 32-bit value.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

std::string Utf8FromWindows1252(std::string_view bytes) {
    std::string out;
    // The reserve is only a hint: ASCII bytes take one UTF-8 byte each and the others take more.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char b : bytes) {
        AppendUtf8(out, Windows1252ToUnicode(static_cast<unsigned char>(b)));
    }
    return out;
}

std::u16string Utf16FromWindows1252(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        AppendUtf16(out, Windows1252ToUnicode(static_cast<unsigned char>(b)));
    }
    return out;
}

std::string QuotedUtf8(std::string_view bytes) {
    std::string out = "\"";
    out.append(Utf8FromWindows1252(bytes)).append("\"");
    return out;
}

Narrowed Windows1252FromUtf8(std::string_view utf8) {
    Narrowed result;
    result.bytes.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        // start keeps the sequence's offset, because a successful DecodeUtf8 moves at past the
        // sequence and a failed one leaves the error to report from here.
        const std::size_t start = at;
        const auto c = DecodeUtf8(utf8, at);
        if (!c) {
            char buffer[80];
            // The offset in the message counts from 1; e.g. a stray 0xFF as the third byte reads
            // "byte 0xFF at byte 3".
            std::snprintf(buffer, sizeof buffer, "is not valid UTF-8 (byte 0x%02X at byte %zu)",
                          static_cast<unsigned char>(utf8[start]), start + 1);
            // On a problem, bytes keeps what was converted before it, so callers must check
            // problem rather than bytes.
            result.problem = buffer;
            return result;
        }
        // NUL decodes as valid UTF-8 and has a Windows-1252 byte, so it needs its own refusal.
        if (*c == 0) {
            result.problem = "holds a NUL character, which library text cannot hold";
            return result;
        }
        const auto b = UnicodeToWindows1252(*c);
        if (!b) {
            // The message quotes the character's own UTF-8 bytes, taken from the input between
            // start and at.
            result.problem = "holds " + CodePointName(*c) + " (" +
                             std::string(utf8.substr(start, at - start)) +
                             "), which Windows-1252 cannot hold";
            return result;
        }
        result.bytes += static_cast<char>(*b);
    }
    return result;
}

std::string CrLfLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // E.g. "a\rb" and "a\nb" become "a\r\nb". "a\r\nb" stays as is, because the LF after a CR
        // is skipped. "\n\r" becomes two breaks.
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string FoldedKey(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) {
        // Folding works byte for byte, so the key has the input's length, and two names match
        // exactly when their folded bytes do.
        c = static_cast<char>(FoldCase1252(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace brevicor::text
