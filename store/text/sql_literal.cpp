/*
 * Escapes values for SQL string literals by doubling each single quote: "it's" becomes it''s from
 * QuoteLiteral, and 'it''s' from SqlLiteral, which builds on it.
 */
#include "store/text/sql_literal.h"

namespace brevicor::text {

std::string QuoteLiteral(std::string_view value) {
    std::string quoted;
    quoted.reserve(value.size());
    for (char c : value) {
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    return quoted;
}

std::string SqlLiteral(std::string_view value) {
    std::string literal(1, '\'');
    literal += QuoteLiteral(value);
    literal += '\'';
    return literal;
}

} // namespace brevicor::text
