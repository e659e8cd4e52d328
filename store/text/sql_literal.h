#pragma once

// Values written into SQL statement text, as the program has always written them: between
// single quotes, each quote of their own doubled, so that no value can end its literal or
// change the statement. One rule for the store, the tools that write library SQL and the tests.

#include <string>
#include <string_view>

namespace brevicor::text {

// The value with every single quote doubled and nothing else changed, for a statement that puts
// the quotes around it.
std::string QuoteLiteral(std::string_view value);

// The value as a whole literal: QuoteLiteral between single quotes.
std::string SqlLiteral(std::string_view value);

} // namespace brevicor::text
