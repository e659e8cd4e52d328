// Statement text split into tokens. Each token keeps where it lies in the text, so that a
// translation copies every part it leaves alone byte for byte: blanks, comments and the
// names SQLite derives from the text of a result column stay exactly as the client wrote them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevicor::engine {

struct Token {
    enum class Kind {
        Word,      // a bare name or keyword
        Name,      // a [bracketed], "double-quoted" or `back-quoted` name; `text` is unquoted
        String,    // 'text'; `text` holds the value, quotes undoubled
        Number,    // 12, 1.5, .5, 1e3, 0x1F
        Blob,      // X'0A1B'
        Date,      // #...#: `text` holds what lies between the #s
        Parameter, // ?, ?3, :name, @name, $name
        Symbol,    // operators and punctuation; `text` holds them ("<>", "(", "{" ...)
    };
    Kind kind = Kind::Symbol;
    std::size_t begin = 0; // offsets into the statement text
    std::size_t end = 0;
    std::string text;

    // Whether this is the bare word `upper` (given in capitals), in any case.
    bool is(std::string_view upper) const;
    bool is_symbol(std::string_view s) const { return kind == Kind::Symbol && text == s; }
};

struct Tokens {
    std::vector<Token> list;
    // Set when the text cannot be split: an unclosed quote, bracket or comment, or a byte
    // that starts nothing. `error_at` is where.
    std::optional<std::string> error;
    std::size_t error_at = 0;
};

// Splits one statement (or a script's worth of text: ';' is a symbol like any other).
// Comments are skipped.
Tokens split_tokens(std::string_view sql);

// `s` in capitals (ASCII letters only; other bytes unchanged).
std::string upper_ascii(std::string_view s);

// A string literal for `value`, quotes doubled.
std::string quote_string(std::string_view value);

// `name` as an SQLite identifier in double quotes, quotes doubled.
std::string quote_name(std::string_view name);

} // namespace brevicor::engine
