/*
 * Decodes and encodes UTF-8 and UTF-16 one code point at a time, and the whole-string helpers loop
 * over these steps. DecodeUtf8 rejects a sequence without moving its cursor, which FindInvalidUtf8
 * relies on to report where the bad sequence starts. DecodeUtf16 passes lone surrogates through,
 * so Utf8FromUtf16 can replace them.
 */
#include "store/text/utf8.h"

namespace brevicor::text {

namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

} // namespace

// The caller must keep at below text.size(), because the lead byte is read without a check.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5..0xFF only code
    // points above U+10FFFF. Both fall to the else as invalid, as do bare continuation bytes
    // 0x80..0xBF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of text is invalid, and this is checked before any
    // continuation byte is read.
    if (at + length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(byte(at + i))) {
            return std::nullopt;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // minimum catches overlong forms the lead test lets through; e.g. E0 80 80 decodes to 0, which
    // is below 0x800.
    if (c < minimum || c > 0x10FFFF || IsSurrogate(c)) {
        return std::nullopt;
    }
    at += length;
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // E.g. U+00E9 gives 0xC0 | 0x03 = C3 and 0x80 | 0x29 = A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<std::size_t> FindInvalidUtf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (!DecodeUtf8(text, at)) {
            return at;
        }
    }
    return std::nullopt;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    // Only one mark is removed, and only at the very start.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    return text;
}

char32_t DecodeUtf16(std::u16string_view text, std::size_t& at) {
    const char32_t c = text[at++];
    if (c >= 0xD800 && c <= 0xDBFF && at < text.size() && text[at] >= 0xDC00 &&
        text[at] <= 0xDFFF) {
        // E.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A high surrogate at the
        // end or before a non-low unit is returned alone, as is any low surrogate reached first.
        return 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[at++]) - 0xDC00);
    }
    return c;
}

void AppendUtf16(std::u16string& out, char32_t c) {
    // This inverts the pair formula in DecodeUtf16; below 0x10000 the unit is the code point
    // itself, lone surrogates included.
    if (c >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const char32_t c = DecodeUtf16(text, at);
        // Encoding the surrogate itself would give bytes that DecodeUtf8 rejects, so U+FFFD takes
        // its place.
        AppendUtf8(out, IsSurrogate(c) ? char32_t(0xFFFD) : c);
    }
    return out;
}

} // namespace brevicor::text
