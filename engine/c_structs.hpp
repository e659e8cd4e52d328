// ODBC's C structures for dates, times, timestamps, exact numbers and GUIDs, and SQL_C_BIT:
// reading them from a parameter and filling them from a column's value, by ODBC's conversion
// rules. A conversion that cannot be made gives its SQLSTATE (07006, 22003, 22007, 22008,
// 22018), never a changed value; one that loses only a fraction gives 01S07 with the value.
#pragma once

#include "diagnostics.hpp"
#include "field_values.hpp"
#include "result_set.hpp"

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <optional>

namespace brevicor::engine {

// Whether `c_type` is one of the structures (or SQL_C_BIT) handled here.
bool struct_c_type(SQLSMALLINT c_type);

// Bytes one value of such a C type takes in the application's buffer.
std::size_t struct_size(SQLSMALLINT c_type);

// The value a parameter of such a type stands for, as the library holds it: a date as
// 'YYYY-MM-DD HH:MM:SS', an exact number or a GUID as its text, a bit as 0 or 1.
bool parameter_value(SQLSMALLINT c_type, const char* buffer, Value& out, Refusal& why);

// Writes `value` of `column` into the application's structure. `value` is not Null.
SQLRETURN deliver_struct(const Value& value, const ColumnInfo& column, SQLSMALLINT c_type,
                         SQLPOINTER target, SQLLEN* indicator, Diagnostics& diag);

} // namespace brevicor::engine
