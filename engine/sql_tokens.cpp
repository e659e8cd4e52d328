/*
 * Splits SQL text into tokens for a translation, keeping each token's byte offsets and, for quoted
 * strings and names, the unquoted value. split_tokens is one left-to-right scan in which the first
 * byte decides the token kind. Blanks, NUL bytes and comments yield no tokens. On an unclosed
 * quote or name, or a binary literal broken by a non-hex byte, it stops and returns the tokens
 * read so far together with the error text and its offset. quote_string and quote_name build
 * literals and identifiers that the scan reads back as the same value.
 */
#include "sql_tokens.hpp"

namespace brevicor::engine {

namespace {

// ASCII blanks only: bytes above 127 are never blanks, since they start words.
bool is_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(unsigned char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Names may hold letters of any Windows-1252 byte above 127 (é, ß...), as SQLite's own do.
bool starts_word(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool in_word(unsigned char c) {
    // Digits and '$' continue a word but never start one, so "a$1" is one word while "$x" is a
    // parameter.
    return starts_word(c) || is_digit(c) || c == '$';
}

// What may stand between the #s of a date literal: digits, letters of month names and AM/PM,
// and the separators Access reads. Anything else means the # is not a date.
bool in_date(unsigned char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' ||
           c == '/' || c == '-' || c == ':' || c == '.' || c == ',';
}

// Two-byte operators become one Symbol; "->" and "->>" are checked apart from this list, after it.
constexpr std::string_view kTwoByteSymbols[] = {"<=", ">=", "<>", "!=", "==", "||", "<<", ">>"};

} // namespace

// Only ASCII a-z are folded, so "select" matches "SELECT". A word holding bytes above 127 matches
// only when those bytes are equal, and `upper` written in lower case never matches.
bool Token::is(std::string_view upper) const {
    if (kind != Kind::Word || text.size() != upper.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != upper[i]) {
            return false;
        }
    }
    return true;
}

// Bytes above 127 (Windows-1252 letters) keep their case.
std::string upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// Example: it's becomes 'it''s', which split_tokens reads back as a String token holding it's.
std::string quote_string(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    return out + "'";
}

// Example: a"b becomes "a""b".
std::string quote_name(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

Tokens split_tokens(std::string_view sql) {
    Tokens out;
    // Returns a copy of `out`, holding the tokens read so far plus the error.
    const auto fail = [&out](std::string why, std::size_t at) {
        out.error = std::move(why);
        out.error_at = at;
        return out;
    };
    std::size_t i = 0;
    const std::size_t n = sql.size();
    // Reads past the end give 0, which matches no class or quote, so look-ahead needs no bounds
    // checks.
    const auto at = [&sql, n](std::size_t k) -> unsigned char {
        return k < n ? static_cast<unsigned char>(sql[k]) : 0;
    };
    while (i < n) {
        const unsigned char c = at(i);
        const std::size_t start = i;
        Token t;
        t.begin = start;
        // NUL bytes inside the text are passed over like blanks.
        if (is_space(c) || c == '\0') {
            ++i;
            continue;
        }
        // The comment ends before its newline, which the next round skips as a blank.
        if (c == '-' && at(i + 1) == '-') {
            while (i < n && sql[i] != '\n') {
                ++i;
            }
            continue;
        }
        if (c == '/' && at(i + 1) == '*') {
            const auto close = sql.find("*/", i + 2);
            // An unclosed comment runs to the end, as SQLite reads it.
            i = close == std::string_view::npos ? n : close + 2;
            continue;
        }
        // Checked before words, so X' does not start a word. Example: X'0A1B' gives a Blob token
        // with text "0A1B", while X'0G' fails at the X.
        if ((c == 'x' || c == 'X') && at(i + 1) == '\'') {
            std::size_t k = i + 2;
            while (k < n && is_hex(at(k))) {
                ++k;
            }
            if (at(k) != '\'') {
                return fail("a binary literal holds only hexadecimal digits", start);
            }
            t.kind = Token::Kind::Blob;
            t.text = std::string(sql.substr(i + 2, k - i - 2));
            i = k + 1;
        } else if (starts_word(c)) {
            while (i < n && in_word(at(i))) {
                ++i;
            }
            t.kind = Token::Kind::Word;
            t.text = std::string(sql.substr(start, i - start));
        } else if (is_digit(c) || (c == '.' && is_digit(at(i + 1)))) {
            // The hex form needs a hex digit after the x, so "0x" alone gives the Number "0"
            // followed by the Word "x".
            if (c == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X') && is_hex(at(i + 2))) {
                i += 2;
                while (i < n && is_hex(at(i))) {
                    ++i;
                }
            } else {
                while (i < n && is_digit(at(i))) {
                    ++i;
                }
                if (at(i) == '.') {
                    ++i;
                    while (i < n && is_digit(at(i))) {
                        ++i;
                    }
                }
                // An exponent is taken only with digits after it: "1e+5" is one Number, but "1e"
                // is the Number "1" followed by the Word "e".
                if ((at(i) == 'e' || at(i) == 'E') &&
                    (is_digit(at(i + 1)) ||
                     ((at(i + 1) == '+' || at(i + 1) == '-') && is_digit(at(i + 2))))) {
                    i += 2;
                    while (i < n && is_digit(at(i))) {
                        ++i;
                    }
                }
            }
            t.kind = Token::Kind::Number;
            t.text = std::string(sql.substr(start, i - start));
        } else if (c == '\'') {
            // A doubled quote inside adds one quote to the value and the scan goes on.
            std::string value;
            std::size_t k = i + 1;
            for (;;) {
                if (k >= n) {
                    return fail("a text in quotes is not closed", start);
                }
                if (sql[k] == '\'') {
                    if (at(k + 1) == '\'') {
                        value += '\'';
                        k += 2;
                        continue;
                    }
                    break;
                }
                value += sql[k++];
            }
            t.kind = Token::Kind::String;
            t.text = std::move(value);
            i = k + 1;
        } else if (c == '"' || c == '`' || c == '[') {
            // Double and back quotes close with the same byte and may be doubled inside the name;
            // a bracketed name ends at its first ']' because brackets cannot be doubled.
            const char close = c == '[' ? ']' : static_cast<char>(c);
            std::string name;
            std::size_t k = i + 1;
            for (;;) {
                if (k >= n) {
                    return fail("a quoted name is not closed", start);
                }
                if (sql[k] == close) {
                    if (close != ']' && at(k + 1) == static_cast<unsigned char>(close)) {
                        name += close;
                        k += 2;
                        continue;
                    }
                    break;
                }
                name += sql[k++];
            }
            t.kind = Token::Kind::Name;
            t.text = std::move(name);
            i = k + 1;
        } else if (c == '#') {
            std::size_t k = i + 1;
            // The scan looks at most 64 bytes past the # and only at date bytes. Example:
            // "#1/31/2027#" gives a Date token "1/31/2027", while "##" or "#a+b#" gives a lone "#"
            // Symbol and the scan resumes just after it.
            while (k < n && k - i <= 64 && in_date(at(k))) {
                ++k;
            }
            if (at(k) == '#' && k > i + 1) {
                t.kind = Token::Kind::Date;
                t.text = std::string(sql.substr(i + 1, k - i - 1));
                i = k + 1;
            } else {
                t.kind = Token::Kind::Symbol;
                t.text = "#";
                ++i;
            }
        } else if (c == '?' || c == ':' || c == '@' || c == '$') {
            std::size_t k = i + 1;
            // "?" takes any digits after it, and a bare "?" is still a parameter. ":", "@" and "$"
            // need word bytes after them, or they are plain symbols.
            if (c == '?') {
                while (k < n && is_digit(at(k))) {
                    ++k;
                }
            } else {
                while (k < n && in_word(at(k))) {
                    ++k;
                }
            }
            if (c != '?' && k == i + 1) {
                t.kind = Token::Kind::Symbol;
                t.text = std::string(1, static_cast<char>(c));
                i = k;
            } else {
                t.kind = Token::Kind::Parameter;
                t.text = std::string(sql.substr(start, k - start));
                i = k;
            }
        } else {
            // Every other byte, ';' included, becomes a Symbol; this branch never fails.
            t.kind = Token::Kind::Symbol;
            std::size_t width = 1;
            for (std::string_view two : kTwoByteSymbols) {
                if (sql.substr(i, 2) == two) {
                    width = 2;
                    break;
                }
            }
            // Tested after the two-byte list and overriding it.
            if (sql.substr(i, 3) == "->>") {
                width = 3;
            } else if (sql.substr(i, 2) == "->") {
                width = 2;
            }
            t.text = std::string(sql.substr(i, width));
            i += width;
        }
        // `end` is one past the token's last byte, so the token's text in the statement is [begin,
        // end).
        t.end = i;
        out.list.push_back(std::move(t));
    }
    return out;
}

} // namespace brevicor::engine
