/*
 * Converts text between the phrase store's stored form and ordinary strings, keeping no state.
 * ParseDecimal reads a leading integer and clamps it to the int range. EncodeApostrophes and
 * DecodeApostrophes swap each apostrophe with the two-byte kApostropheMarker and back, so Decode
 * undoes Encode for text that holds no marker pair.
 */
#include "store/sql_text.h"

#include <climits>

namespace brevicor {

int ParseDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Accumulation stops once value passes INT_MAX + 1, so the long long never overflows
        // however many digits follow; e.g. "99999999999" ends above INT_MAX and clamps to INT_MAX.
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (text[i] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    // "-2147483648" builds exactly INT_MAX + 1, negates to INT_MIN and returns it unclamped.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

std::string EncodeApostrophes(std::string_view content) {
    std::string encoded;
    encoded.reserve(content.size());
    for (char c : content) {
        if (c == '\'') {
            encoded += kApostropheMarker;
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::string DecodeApostrophes(std::string_view content) {
    std::string decoded;
    decoded.reserve(content.size());
    for (size_t i = 0; i < content.size(); ++i) {
        // A marker's first byte without its second, including one at the very end, is copied as
        // is.
        if (content[i] == kApostropheMarker[0] && i + 1 < content.size() &&
            content[i + 1] == kApostropheMarker[1]) {
            decoded += '\'';
            ++i;
        } else {
            decoded += content[i];
        }
    }
    return decoded;
}

} // namespace brevicor
